// The plain core of the workspace tree: its project-file table (target,
// groups, file entries) and the µVision2 project files that carry the table
// and the Keil options (NAME.uv2 and NAME.opt), with the SDCC settings in
// NAME.sdcc beside them. Reading never changes an environment option: the
// tool folders and the linker input file a project names are recorded in
// CProjectToolConsent, which the build commands ask about.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ide/project/CommonPrjSettings.h"

namespace ide {

// The four folders of the environment options (COptions).
struct EnvFolders {
  std::string m_strBinaries, m_strInclude, m_strLibs, m_strRegFiles;
  bool operator==(const EnvFolders&) const = default;
};

struct ProjectFileEntry {
  int group = 0;   // 1 to 10
  int type = 0;    // 1 source, 2 assembler, 3 object, 4 library, 5 text, 6 other
  std::string path;  // as stored
  bool operator==(const ProjectFileEntry&) const = default;
};

struct ProjectFileTable {
  static constexpr std::size_t kMaxGroups = 10, kMaxEntries = 100;
  std::string targetName;
  std::vector<std::string> groups;
  std::vector<ProjectFileEntry> entries;
  bool operator==(const ProjectFileTable&) const = default;
};

// What a project file named of tools outside the project, and the user's answer.
struct CProjectToolConsent {
  enum class Answer { NotAsked, Accepted, Declined };
  // The texts of the "EnvBin", "EnvInc", "EnvLib" and "EnvReg" lines, when present.
  std::optional<std::string> envBin, envInc, envLib, envReg;
  std::string linkerInputFile;  // "LX51LFI"
  bool useLinkerInputFile = false;  // "LX51FL" bit 0
  // The misc controls and the output paths the file gives the tools, each
  // "what: text" ("C51 misc controls: OBJECT(/x)"), for the question; the
  // project folder's own ".\" and empty texts are left out.
  std::vector<std::string> toolSettings;
  Answer answer = Answer::NotAsked;

  bool NamesFolders() const { return envBin || envInc || envLib || envReg; }
  // The environment folders the file names, as the reader gives them
  // (the register files are the include folder followed by the "EnvReg" text).
  EnvFolders Folders(const EnvFolders& current) const;
};

class CWorkspaceTreeCore {
 public:
  // Writes NAME.sdcc, NAME.opt and NAME.uv2 atomically. 1 on success; 0 with
  // the reason in message, every old file left as it was. After the first
  // save of a foreign file, message says where the old pair was copied.
  int WriteProjectFiles(const std::string& projectFile, CCommonPrjSettings& settings,
                        const EnvFolders& env, std::string& message);
  // Reads the pair (and NAME.sdcc when present). 1 on success (message may
  // report a damaged .sdcc, whose fields then take their defaults); 0 with
  // the reason, nothing changed.
  int ReadProjectFiles(const std::string& projectFile, CCommonPrjSettings& settings,
                       std::string& message);
  // The same from texts: the .uv2, the .opt and the .sdcc image (none when absent).
  int ReadProjectTexts(const std::string& uv2Text, const std::string& optText,
                       const std::optional<std::string>& sdccImage, const std::string& projectFolder,
                       CCommonPrjSettings& settings, std::string& message);
  // keilFound: the IDE found a Keil installation (else the SDCC tools are chosen).
  void SetNewProjectDefaults(const std::string& projectName, CCommonPrjSettings& settings,
                             bool keilFound);

  // The text of the two files as the writer forms them (CR LF line ends).
  struct Texts {
    std::string uv2, opt;
  };
  std::optional<Texts> Render(const std::string& projectFolder, CCommonPrjSettings& settings,
                              const EnvFolders& env, std::string& message) const;

  ProjectFileTable table;
  CProjectToolConsent consent;
  // The opened file holds lines the writer would not write (µVision2's own,
  // a second target): the first save copies the old pair aside.
  bool foreign = false;
};

// Reads a project text file whole: refused, with the reason naming the
// file and the line, when it holds a NUL byte or an overlong line, when its
// last line has no line end (the file is cut short), or, for a .uv2
// (projectFile), when no line is a "Target" line.
bool ReadProjectText(const std::string& path, bool projectFile, std::string& text, std::string& reason);

// The folder of a project file, without trailing separator.
std::string ProjectFolderOf(const std::string& projectFile);
// The project file's path with its extension replaced (".opt", ".sdcc").
std::string SiblingPath(const std::string& projectFile, const char* ext);

// Writes text to path through a temporary file beside it that is flushed and
// renamed over path (the old file's mode kept). False with the reason.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& reason);

}  // namespace ide
