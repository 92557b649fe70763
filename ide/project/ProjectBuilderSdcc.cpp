// The builder's SDCC tool set: sdcc compiles each C source into
// OBJDIR/N.rel, sdas8051 each assembler source (sdas syntax), and sdcc
// links the objects into PROJDIR/NAME.ihx with its OMF-51 twin NAME.omf,
// which becomes the record's output file NAME (no extension, as the
// debugger loads it); or sdar makes OBJDIR/NAME.lib. sdcc, sdas8051 and
// sdar come from PATH only.
#include <sys/stat.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "ide/project/CommandFiles.h"
#include "ide/project/EcppConvert.h"
#include "ide/project/PathParts.h"
#include "ide/project/ProjectBuilder.h"
#include "ide/project/SdccTools.h"
#include "platform/Process.h"

namespace ide {

namespace {

bool IsRegular(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// With --debug sdcc writes the source's name into its assembler's symbols,
// and its assembler refuses most signs there (sdcc 4.2 was tried with each):
// a name with one is refused with a line that says why, before sdcc runs.
// Letters (any byte above 127 too), digits, blanks and "_-.$" are taken.
char SignSdccDebugRefuses(const std::string& path) {
  for (char c : SplitPath(path).name + SplitPath(path).ext) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || std::isalnum(u) || std::strchr("_-.$ ", c)) continue;
    return c;
  }
  return 0;
}

}  // namespace

std::string CProjectBuilder::SdccName() const {
  CPrjInfo* p = project_ ? project_ : home_;
  if (!p) return {};
  std::string name = p->settings.sdccOutputName;
  TrimInPlace(name);
  if (name.empty()) name = p->GetProjectName();
  if (name.empty()) name = SplitPath(p->GetProjectPath()).name;
  return name;
}

std::string CProjectBuilder::SdccProgram(const char* name) {
  std::optional<std::string> found = platform::FindProgram(name);
  if (!found) {
    Error(std::string("Cannot start ") + name + ": it is not on PATH");
    return {};
  }
  return *found;
}

int CProjectBuilder::SdccCompile(const std::string& path) {
  CPrjInfo* p = project_ ? project_ : home_;
  if (p->settings.sdccDebug) {
    if (const char sign = SignSdccDebugRefuses(path)) {
      Error(path + ": sdcc cannot write debug information for a name with '" + std::string(1, sign) +
            "'; rename the file or turn the debug information off");
      return 0;
    }
  }
  const std::string sdcc = SdccProgram("sdcc");
  if (sdcc.empty()) return 0;
  CSdccOutputFilter filter("sdcc");
  return RunTool(sdcc, SdccCompileArguments(p->settings, ObjectFolder(), path), filter, false);
}

int CProjectBuilder::SdccAssemble(const std::string& path) {
  const std::string sdas = SdccProgram("sdas8051");
  if (sdas.empty()) return 0;
  CPrjInfo* p = project_ ? project_ : home_;
  CSdccOutputFilter filter("sdas");
  return RunTool(sdas, SdasArguments(p->settings, ObjectFolder(), path), filter, false);
}

int CProjectBuilder::SdccLink() {
  CPrjInfo* p = project_ ? project_ : home_;
  const std::string sdcc = SdccProgram("sdcc");
  if (sdcc.empty()) return 0;
  std::vector<std::string> errors;
  const std::string name = SdccName();
  const std::vector<std::string> args =
      SdccLinkArguments(p->settings, ProjectFolder(), name, LinkInputFiles(), errors);
  for (const std::string& error : errors) Error("SDCC linker setting " + error);
  if (!errors.empty()) return 0;
  Line("Linking...");
  CSdccOutputFilter filter("sdcc");
  std::vector<std::string> sources;
  for (const std::string& path : ProjectFiles()) {
    if (EndsWithNoCase(path, ".c") || EndsWithNoCase(path, ".a51")) sources.push_back(path);
  }
  filter.SetModuleSources(sources);
  if (!RunTool(sdcc, args, filter, false)) return 0;
  const std::string base = ProjectFolder() + name;
  if (p->settings.sdccOutputFormat == 1) {
    // The OMF-51 file is the program the debugger loads, under the name without extension.
    if (std::rename((base + ".omf").c_str(), base.c_str()) != 0) {
      Error("sdcc wrote no " + base + ".omf");
      return 0;
    }
  }
  SetSdccOutputNames(*p);
  return 1;
}

// The program the link writes: NAME without extension for OMF-51, else NAME.ihx.
void CProjectBuilder::SetSdccOutputNames(CPrjInfo& project) const {
  const std::string base = ProjectFolder() + SdccName();
  project.SetOutputFile(project.settings.sdccOutputFormat == 1 ? base : base + ".ihx");
  project.SetHexFile(base + ".ihx");
}

int CProjectBuilder::SdccLibrary() {
  CPrjInfo* p = project_ ? project_ : home_;
  const std::string sdar = SdccProgram("sdar");
  if (sdar.empty()) return 0;
  std::vector<std::string> objects;
  for (const std::string& path : LinkInputFiles()) {
    if (!EndsWithNoCase(path, ".lib")) objects.push_back(path);
  }
  const std::string library = ObjectFolder() + SdccName() + ".lib";
  CSdccOutputFilter filter("plib");
  const int ran = RunTool(sdar, SdarArguments(ObjectFolder(), SdccName(), objects), filter, false);
  if (ran && IsRegular(library)) {
    Line(SdccName() + ".lib - 0 error(s), 0 warning(s)");
    return 1;
  }
  (void)p;
  Line("Failed to create a library...");
  return 0;
}

int LoadProjectForBuild(const std::string& projectFile, CPrjInfo& project, CWorkspaceTreeCore& tree,
                        std::string& message) {
  std::string path = projectFile;
  if (path.empty() || path[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd) {
      path = std::string(cwd) + "/" + path;
      std::free(cwd);
    }
  }
  if (!tree.ReadProjectFiles(path, project.settings, message)) return 0;
  const PathParts parts = SplitPath(path);
  const std::string folder = ProjectFolderOf(path);
  project.SetProjectPath(path);
  project.SetProjectFolder(folder);
  project.SetProjectFileName(parts.name, parts.ext.empty() ? "uv2" : parts.ext.substr(1));
  std::string name = project.settings.toolSet == 1 ? project.settings.sdccOutputName : project.settings.output.executableName;
  TrimInPlace(name);
  project.SetOutputName(name.empty() ? parts.name : name);
  project.files.clear();
  for (const ProjectFileEntry& entry : tree.table.entries) {
    std::string file = entry.path;
    for (char& c : file)
      if (c == '\\') c = '/';
    if (file.rfind("./", 0) == 0) file.erase(0, 2);
    if (file.empty() || file[0] != '/') file = folder + "/" + file;
    project.AddFile(file);
  }
  return 1;
}

}  // namespace ide
