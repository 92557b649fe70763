// The program file of a debug session, from the project.
#include "ide/debugger/DebugProgram.h"

#include <sys/stat.h>

#include "ide/project/PrjInfo.h"

namespace ide {

// Copies the settings the debugger needs out of the project, then derives from that copy the file
// to load and whether it exists. ProgramOf alone builds the path, and the existence checks and the
// refusal text all go through it, so they name the same file.
DebugProject DebugProjectOf(const CPrjInfo& project, bool open) {
  DebugProject p;
  p.open = open;
  p.folder = project.GetProjectFolder();
  if (!p.folder.empty() && p.folder.back() != '/') p.folder += '/';
  p.sdccOutputFormat = project.settings.sdccOutputFormat;
  p.outputFile = project.GetOutputFile();
  p.hexFile = project.GetHexFile();
  for (const CFileInfo& file : project.files) p.files.push_back(file.GetPath());
  return p;
}

namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
  // The join adds no separator; it relies on the trailing '/' that DebugProjectOf gives the
  // folder.
  if (name.empty() || name.front() == '/' || folder.empty()) return name;
  return folder + name;
}

bool RegularFileExists(const std::string& path) {
  // Because stat follows symbolic links, a link to a regular file counts, while a directory does
  // not.
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

DebugProgram ProgramOf(const DebugProject& project) {
  DebugProgram program;
  if (project.sdccOutputFormat == 1) {
    std::string name = project.outputFile;
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // "out/main.omf" becomes "out/main", but "v1.2/main" stays whole because its dot belongs to a
    // folder.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    program.path = InFolder(project.folder, name);
    program.vendor = VF_KEIL;
  } else {
    program.path = InFolder(project.folder, project.hexFile);
    program.vendor = VF_INTELHEX;
  }
  program.sourcePaths.push_back(project.folder);
  for (const std::string& file : project.files) program.sourcePaths.push_back(file);
  return program;
}

bool OutputFileExists(const DebugProject& project) {
  if (!project.open) return false;
  DebugProject omf = project;
  // The format is forced on a copy, so the answer does not depend on which output the project has
  // chosen.
  omf.sdccOutputFormat = 1;
  return RegularFileExists(ProgramOf(omf).path);
}

bool HexFileExists(const DebugProject& project) {
  if (!project.open) return false;
  DebugProject hex = project;
  hex.sdccOutputFormat = 0;
  return RegularFileExists(ProgramOf(hex).path);
}

bool CanStartDebug(const DebugProject& project) {
  if (!project.open) return false;
  return project.sdccOutputFormat == 1 ? OutputFileExists(project) : HexFileExists(project);
}

std::string StartDebugRefusal(const DebugProject& project) {
  if (!project.open) return "Start Debug: no project is open";
  // Past this point the project is open, so the only reason left is that the program file is
  // missing.
  if (CanStartDebug(project)) return {};
  const std::string kind = project.sdccOutputFormat == 1 ? "OMF-51 output " : "HEX file ";
  return "Start Debug: no program to load, build the project first (the " + kind + ProgramOf(project).path +
         " does not exist)";
}

}  // namespace ide
