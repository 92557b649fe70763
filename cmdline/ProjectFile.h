// The µVision2 project file (".uv2") as the options-file mode reads it: the
// include folder of the environment (EnvInc), the output name (OutName),
// whether the target is a library (GenLib=1), and the EC++ sources and
// "ecpp" libraries of its File lines in project order.
#pragma once

#include <string>
#include <vector>

struct ProjectFile {
  std::string path;                // the ".uv2" file read
  bool hasEnvInc = false;          // an "EnvInc (" line was seen
  std::string envInc;              // its text up to the first ')'
  std::string outName;             // the text of "OutName (" up to the first ')'
  bool genLib = false;             // a line "GenLib=1": the target is a library
  std::vector<std::string> files;  // ".cpp" files and "ecpp*.lib" libraries, '/' separated
};

// The first ".uv2" file (extension in any case) of `folder` in byte order
// of the names; empty when there is none.
std::string findProjectFile(const std::string& folder);

// Reads `path` into `project`. False when the file cannot be opened or a
// line is malformed (an EnvInc or OutName line without ')', a File line
// without two commas, '<' and a '>' after it); `problem` then names it.
bool readProjectFile(const std::string& path, ProjectFile& project, std::string& problem);
