// The program a debug session loads, named from the project: one function
// serves the enabling of "&Start Debug" and the worker's load.
#pragma once

#include <string>
#include <vector>

#include "common/DebugRecords.h"

namespace ide {

class CPrjInfo;

// What of the project the debugger reads.
struct DebugProject {
  bool open = false;
  std::string folder;            // ends with '/'
  int sdccOutputFormat = 1;      // 1 OMF-51, else Intel HEX
  std::string outputFile;        // CPrjInfo::GetOutputFile
  std::string hexFile;           // CPrjInfo::GetHexFile
  std::vector<std::string> files;  // the project files' paths, in list order
};

DebugProject DebugProjectOf(const CPrjInfo& project, bool open);

struct DebugProgram {
  std::string path;                     // the file to load
  VENDORFORMAT vendor = VF_KEIL;        // 0 the OMF-51 file, 8 Intel HEX
  std::vector<std::string> sourcePaths; // the project folder, then every project file
};

// The OMF-51 output cut before its last '.' (only a dot after the last
// '/'), or the HEX file; a relative name is taken in the project folder.
// Source paths pass as they are (the engine compares them without case).
DebugProgram ProgramOf(const DebugProject& project);
// The program file exists (a regular file), for an open project.
bool OutputFileExists(const DebugProject& project);
bool HexFileExists(const DebugProject& project);
bool CanStartDebug(const DebugProject& project);
// Why a session cannot load the project's program (no project, the file
// the output format names is missing); empty when it can.
std::string StartDebugRefusal(const DebugProject& project);

}  // namespace ide
