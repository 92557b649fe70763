// The options-file mode of quillon: under µVision2, quillon stands in for
// the Keil C51 compiler and is called with '@' and the name of an options
// file holding the source and C51 directives. The mode turns them, with the
// µVision2 project of the current folder, into two vectors for Convert: the
// compile of the one EC++ source, and the rebuild of the project's link
// object from all its EC++ files, made when the object was.
//
// Exit code: 0 when the object was made and the link object rebuilt; else
// the result of the call that failed, or 1 when nothing could be compiled
// (no options file, no project file, a malformed project line, no Keil
// installation, no source) or a call made no object although it reported
// success, after one line on standard output naming what is missing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cmdline/ProjectFile.h"

// The whole mode; argv[1] is '@' + the options file. Returns the exit code.
int optionsFileMode(int argc, char** argv);

// Pre-scans of the options file: whether some line holds the word NOPRINT
// or NOPR (PREPRINT or PP), any case; false when it cannot be opened.
bool optionsHaveNoPrint(const std::string& optionsFile);
bool optionsHavePrePrint(const std::string& optionsFile);
// The folders of the first INCDIR(a;b) of the options file, in their own
// letter case and with '/' separators.
std::vector<std::string> readIncludeFolders(const std::string& optionsFile);

// `line` with a blank inserted before every '('.
std::string spaceBeforeParenthesis(const std::string& line);

// The facts of the pre-scans.
struct OptionsFacts {
  bool noPrint = false;                     // NOPRINT: no listing of any kind
  bool prePrint = false;                    // PREPRINT: keep the preprocessed file
  std::vector<std::string> includeFolders;  // from INCDIR
};

// The first-pass list of the options file's lines: "quillon", then each
// token turned by the C51 token rules (listing controls, DEFINE, and the
// controls dropped because the mode sets them itself).
std::vector<std::string> firstPass(const std::vector<std::string>& lines, bool noPrint);

// Appends the directives the mode always gives: the first path of the Keil
// tools in `binFolder`, no hash prefixes, no second preprocessing by C51,
// the include folders, the extended linker, the listing and PREPRINT's file.
void completeArguments(std::vector<std::string>& list, const OptionsFacts& facts, const ProjectFile& project,
                       const std::string& binFolder);

// The first-pass list as Convert's vector: "-EC" + directive becomes
// "-" + directive, the source and "-h" stay, all else goes to the back-end
// compiler as "-CC" + element.
struct ConvertVector {
  std::vector<std::string> arguments;
  size_t sourceIndex = 0;  // the (last) ".cpp" element; 0 when there is none
  std::string objectFile;  // the current folder + '/' + its base name + ".obj"
};
ConvertVector convertArguments(const std::vector<std::string>& list, const std::string& currentFolder);

// The vector of the second call: the source replaced by "-LLIB:" + OutName
// (a library project) or "-LLINK:project", the project's files appended.
std::vector<std::string> linkObjectArguments(const ConvertVector& compile, const ProjectFile& project);

// The link object the second call makes, relative to the current folder.
std::string linkObjectFile(const ProjectFile& project);

// Everything the mode decides before anything runs.
struct OptionsPlan {
  std::string failure;  // the line naming what is missing; empty when the plan holds
  ConvertVector compile;
  std::vector<std::string> linkObject;
  std::string linkObjectFile;
};
// The plan for the options-file argument (with its '@') in `currentFolder`,
// for the Keil root read from the registry (nothing when it is missing).
OptionsPlan planOptionsFile(const std::string& argument, const std::string& currentFolder,
                            const std::optional<std::string>& keilRoot);
