// The builder's sequence. A step that fails says why in the Build tab and
// answers 0; a failed source still lets the others compile, but nothing is
// then linked. Relative names are always taken against the project folder,
// never against the process's current folder, which no step changes.
#include "ide/project/ProjectBuilder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "ide/project/CommandFiles.h"
#include "ide/project/EcppConvert.h"
#include "ide/project/PathParts.h"
#include "ide/project/SdccTools.h"
#include "ide/project/ToolRunner.h"
#include "platform/Process.h"
#include "platform/ProgramPath.h"
#include "rewriter/Unfurl.h"

extern "C" int IsCancelled(char*, long, int, int, int, int, int) { return 0; }

namespace ide {

namespace {

namespace fs = std::filesystem;

using IsCancelledFn = int (*)(char*, long, int, int, int, int, int);
// The address the builder's constructor records.
IsCancelledFn isCancelledHook = nullptr;

bool IsAbsolute(const std::string& p) { return (!p.empty() && IsSeparator(p[0])) || (p.size() >= 2 && p[1] == ':'); }

// An empty folder gives "/".
std::string WithSeparator(std::string folder) {
  if (folder.empty() || !IsSeparator(folder.back())) folder += '/';
  return folder;
}

// A path read from a project or setting, '\' read as '/', made absolute
// against `folder`, "." and ".." resolved.
std::string Absolute(const std::string& path, const std::string& folder) {
  // The text alone is worked on, so the file need not exist: "src\..\main.c" in "/p" gives
  // "/p/main.c". Since project files and outputs both pass through here, they can be compared as
  // strings.
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (!IsAbsolute(p)) p = WithSeparator(folder) + p;
  return fs::path(p).lexically_normal().string();
}

// Follows symbolic links, so times and kinds are those of the file linked to; the code that
// deletes uses lstat instead.
bool Stat(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return Stat(path, st) && S_ISREG(st.st_mode);
}

// Strictly later, down to the nanosecond. Equal times answer false whichever way round they are
// given, and the callers choose the order of arguments to decide what a tie means.
bool Later(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Base(const std::string& path) { return SplitPath(path).name; }

bool IsSource(const std::string& path) {
  return EndsWithNoCase(path, ".a51") || EndsWithNoCase(path, ".c") || EndsWithNoCase(path, ".cpp");
}

// Besides EC++ sources, a library whose name starts with "ecpp" counts, in either case:
// "ECPP1.LIB" does, "my_ecpp.lib" does not.
bool IsEcppInput(const std::string& path) {
  if (EndsWithNoCase(path, ".cpp")) return true;
  return EndsWithNoCase(path, ".lib") && Lower(Base(path)).rfind("ecpp", 0) == 0;
}

std::string Printf(const char* format, int a, int b) {
  char buffer[128];
  // snprintf cuts a text that does not fit the buffer, so a long format loses its end but never
  // writes past it.
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// The file of `name` in `folder` without regard to case, else folder + name.
std::string InFolder(const std::string& folder, const std::string& name) {
  // The folder must end in a separator, since the name is appended directly when no file is found.
  // The answer can therefore name a file that does not exist yet.
  const std::string found = FindNoCase(folder, name);
  return found.empty() ? folder + name : found;
}

// libconvert.so of the running program's folder, or of the library folder
// beside it (bin/ and lib/ of a build tree).
std::string DefaultConvertLibrary() {
  const std::string folder = platform::RunningProgramFolder();
  if (IsRegularFile(folder + "libconvert.so")) return folder + "libconvert.so";
  return folder + "../lib/libconvert.so";
}

}  // namespace

CProjectBuilder::CProjectBuilder(BuildSetup setup) : setup_(std::move(setup)) {
  // The builder works on its own copy, so later changes to the caller's record do not reach a
  // running build. Without a project, home_ points at the empty loose record, which keeps it from
  // being null.
  if (setup_.project) homeCopy_ = *setup_.project;
  home_ = setup_.project ? &homeCopy_ : &looseHome_;
  isCancelledHook = &::IsCancelled;
  // A lock or cancel token the caller left out is replaced by the builder's own, so the rest of
  // the code uses both pointers without testing them.
  if (!setup_.lock) setup_.lock = &ownLock_;
  if (!setup_.cancel) setup_.cancel = &ownToken_;
}

void CProjectBuilder::SetProject(CPrjInfo* project) {
  if (!project) {
    // With no project set, the methods fall back to home_.
    project_ = nullptr;
    return;
  }
  project_ = &projectCopy_;
  // The copy has to be in place before IsSdcc is asked, because that reads the tool set through
  // project_. The SDCC output names go into the caller's record as well as the copy, so both name
  // the same files.
  projectCopy_ = *project;
  if (IsSdcc()) {
    SetSdccOutputNames(*project);
    SetSdccOutputNames(projectCopy_);
  }
}

void CProjectBuilder::SetFile(CFileInfo* file) {
  // Assigning a CFileInfo derives its names again, and the caller may drop its record afterwards.
  if (file) fileCopy_ = *file;
  file_ = file ? &fileCopy_ : nullptr;
}

std::unique_ptr<CProjectBuilder> CreateProjectBuilder(BuildSetup setup) {
  return std::make_unique<CProjectBuilder>(std::move(setup));
}

// --- Output ---

void CProjectBuilder::Show(BuildMessage message) {
  // Without an output the message is dropped, but the error and warning counts are still kept by
  // the callers.
  if (setup_.output) setup_.output->Show(std::move(message));
}

void CProjectBuilder::Line(const std::string& text) { Show(BuildMessage::Make(BuildMessage::Form::Plain, text)); }

void CProjectBuilder::Error(const std::string& text) {
  ++errorCount_;
  Line(text);
}

void CProjectBuilder::Warn(const std::string& text) { Show(BuildMessage::Make(BuildMessage::Form::Warning, text)); }

// A tool that is not there: its box, and a counted error line, so that the
// totals never report a step that could not run as done.
void CProjectBuilder::MissingTool(const std::string& text) {
  Warn(text);
  Error(text + " (the Binaries folder is \"" + setup_.folders.m_strBinaries + "\")");
}

void CProjectBuilder::Announce(const std::string& path) {
  BuildMessage message = BuildMessage::Make(BuildMessage::Form::Tool, "...", path);
  message.type = 5;
  Show(std::move(message));
}

std::string CProjectBuilder::Totals() const {
  return Printf(" - %i error(s), %i warning(s).", errorCount_, warningCount_);
}

void CProjectBuilder::EndBlock(const std::string& line) {
  Line("");
  Line(line);
  Line("");
}

bool CProjectBuilder::Cancelled() const { return setup_.cancel->IsCancelled(); }

void CProjectBuilder::Cancel() {
  // The lines are shown only when the token reports that this call did the cancelling, so repeated
  // requests need not repeat them.
  if (!setup_.cancel->Cancel()) return;
  Line("Cancelled by user...");
  Line("");
}

// --- Paths ---

std::string CProjectBuilder::ProjectFolder() const {
  CPrjInfo* p = project_ ? project_ : home_;
  if (!p) return WithSeparator(fs::current_path().string());
  std::string folder = p->GetProjectFolder();
  // The folder set in the record wins; the project file's own folder is used only when that is
  // empty.
  if (folder.empty()) folder = ProjectFolderOf(p->GetProjectPath());
  return WithSeparator(folder);
}

std::string CProjectBuilder::ObjectFolder() const {
  CPrjInfo* p = project_ ? project_ : home_;
  std::string folder = p ? p->settings.output.objectFolder : std::string();
  const std::size_t first = folder.find_first_not_of(' ');
  // Trims spaces from both ends. " out " in a project at "/p" gives "/p/out/"; a setting that is
  // empty or all spaces means the project folder itself.
  folder = first == std::string::npos ? std::string() : folder.substr(first, folder.find_last_not_of(' ') - first + 1);
  if (folder.empty()) return ProjectFolder();
  return WithSeparator(Absolute(folder, ProjectFolder()));
}

std::string CProjectBuilder::ExecutableName() const {
  CPrjInfo* p = project_ ? project_ : home_;
  if (!p) return {};
  // A copy is trimmed, so the setting keeps its spaces. An empty setting gives way to the project
  // name, and that to the base name of the project path.
  std::string name = p->settings.output.executableName;
  TrimInPlace(name);
  if (name.empty()) name = p->GetProjectName();
  if (name.empty()) name = Base(p->GetProjectPath());
  return name;
}

std::vector<std::string> CProjectBuilder::ProjectFiles() const {
  std::vector<std::string> files;
  CPrjInfo* p = project_ ? project_ : home_;
  if (!p) return files;
  // Made absolute here so that other methods can compare these paths with output names and pass
  // them to tools unchanged.
  for (const CFileInfo& file : p->files) files.push_back(Absolute(file.GetPath(), ProjectFolder()));
  return files;
}

bool CProjectBuilder::IsSdcc() const {
  CPrjInfo* p = project_ ? project_ : home_;
  return p && p->settings.toolSet == 1;
}

std::string CProjectBuilder::ObjectOf(const std::string& source) const {
  // Only the base name is kept, so "/p/a/main.c" and "/p/b/main.c" share the object "main.obj".
  // RefuseSharedBaseNames turns such projects away before a build.
  return InFolder(ObjectFolder(), Base(source) + (IsSdcc() ? ".rel" : ".obj"));
}

// Callers take an empty answer to mean that the tool is not installed.
std::string CProjectBuilder::KeilTool(const char* name) const { return FindNoCase(setup_.folders.m_strBinaries, name); }

bool CProjectBuilder::PrepareObjectFolder() {
  const std::string folder = ObjectFolder();
  std::error_code ec;
  // A folder that already exists is not an error, so this can run before every compile.
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    Error("Cannot make the object folder " + folder + ": " + (ec ? ec.message() : "not a folder"));
    return false;
  }
  return true;
}

// Sources of one base name would write one object: refused before any tool runs.
bool CProjectBuilder::RefuseSharedBaseNames() {
  std::vector<std::pair<std::string, std::string>> seen;  // lower-case base, path
  bool refused = false;
  for (const std::string& path : ProjectFiles()) {
    if (!IsSource(path)) continue;
    const std::string base = Lower(Base(path));
    // The search goes on after a clash, so that one build reports all of them: three sources named
    // "main" give three error lines, one for the second and two for the third.
    for (const auto& [other, otherPath] : seen) {
      if (other == base) {
        Error("Sources " + otherPath + " and " + path + " have one base name: their objects would be one file");
        refused = true;
      }
    }
    seen.emplace_back(base, path);
  }
  return refused;
}

void CProjectBuilder::RemoveOutput(const std::string& path) const {
  // An empty name has to stop here, since Absolute would turn it into the project folder.
  if (path.empty()) return;
  const std::string absolute = Absolute(path, ProjectFolder());
  for (const std::string& own : ProjectFiles()) {
    // Case is ignored, so an output "main.c" also spares a project file "Main.c".
    if (EqualNoCase(own, absolute)) return;  // never a file of the project
  }
  struct stat st;
  // lstat sees a symbolic link as itself, so neither the link nor its target is deleted. A file
  // that cannot be deleted is passed over without a message.
  if (::lstat(absolute.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(absolute.c_str());
}

// --- Actions ---

int CProjectBuilder::CompileFile() {
  int result = 0;
  {
    // The lock covers the compile only and is released before the closing lines are shown.
    std::lock_guard<IGlobalLock> hold(*setup_.lock);
    result = CompileOne(file_);
  }
  // A cancelled action ends without totals, because Cancel has already written its own line.
  if (Cancelled()) return 0;
  // A compile that failed without saying why still counts as a failure.
  if (result == 0 && errorCount_ == 0) Error((file_ ? file_->GetPath() : std::string("The file")) + " was not compiled");
  const std::string object = file_ ? FileName(Base(file_->GetPath()) + (IsSdcc() ? ".rel" : ".obj")) : std::string();
  EndBlock(object + Totals());
  return result;
}

int CProjectBuilder::BuildTarget() {
  // The lock is held for MakeTarget alone. A cancelled build shows no result; otherwise the browse
  // data is reloaded even when the build failed, since some sources may have compiled.
  Line("Build target...");
  int result = 0;
  {
    std::lock_guard<IGlobalLock> hold(*setup_.lock);
    result = MakeTarget();
  }
  if (Cancelled()) return 0;
  Show(BuildMessage::Make(BuildMessage::Form::ReloadBrowse));
  if (result == 0) {
    Line("Target not created");
    return 0;
  }
  CPrjInfo* p = project_ ? project_ : home_;
  std::string name = p ? FileName(p->GetProjectPath()) : std::string();
  // Takes off an ending of three letters and its full stop: "blink.prj" becomes "blink".
  if (name.size() >= 4) name.resize(name.size() - 4);
  EndBlock(name + Totals());
  return result;
}

int CProjectBuilder::CleanTarget() {
  Line("Clean target...");
  {
    std::lock_guard<IGlobalLock> hold(*setup_.lock);
    // Removes what the project record names; DeleteObjects then removes what follows from the
    // sources and the executable name. Both leave the project's own files, as RemoveOutput and
    // DeleteOutputs check for them.
    DeleteProjectOutputs(project_ ? project_ : home_);
    DeleteObjects();
  }
  Line("Intermediate files and output files have been deleted.");
  return 0;
}

int CProjectBuilder::RebuildAll() {
  // The answer of CleanTarget is 0 even when it succeeds, so only the cancel state decides whether
  // to go on. Each of the two actions takes and releases the lock itself.
  CleanTarget();
  if (Cancelled()) return 0;
  return BuildTarget();
}

// --- Steps ---

int CProjectBuilder::CompileOne(CFileInfo* file) {
  // Compiles without asking NeedsCompile, so a single file is built even when its object is up to
  // date. Any ending other than ".cpp" and ".a51" goes to the C compiler.
  if (!file) return 0;
  const std::string path = Absolute(file->GetPath(), ProjectFolder());
  if (!IsRegularFile(path)) {
    Error(path + " - file does not exist!");
    return 0;
  }
  if (!PrepareObjectFolder()) return 0;
  Announce(path);
  if (EndsWithNoCase(path, ".cpp")) return CompileEcpp(path);
  if (EndsWithNoCase(path, ".a51")) return Assemble(path);
  return CompileC(path);
}

int CProjectBuilder::MakeTarget() {
  // Both checks come before the first tool runs, so a refused project loses none of its existing
  // objects.
  if (RefuseSharedBaseNames() || !PrepareObjectFolder()) return 0;
  const std::vector<std::string> files = ProjectFiles();
  int result = 1;
  bool compiled = false;
  for (const std::string& path : files) {
    if (Cancelled()) return 0;
    if (NeedsCompile(path)) {
      compiled = true;
      // One failure settles the result but does not end the loop, so a single build shows the
      // errors of all sources.
      if (BuildFile(path) == 0) result = 0;
    }
  }
  if (Cancelled()) return 0;
  if (!files.empty() && result == 0) return 0;
  CPrjInfo* p = project_ ? project_ : home_;
  if (IsSdcc() && p && p->settings.sdccUseRules) return result;  // the rules link nothing
  // Nothing was compiled and the output is newer than its inputs, so the target counts as made
  // without running the linker.
  if (!compiled && !NeedsLink()) return result;
  const std::string out = ObjectFolder() + ExecutableName();
  // Kind 0 is the library for SDCC, while the Keil tools have a switch of their own.
  const bool library = IsSdcc() ? p && p->settings.sdccOutputKind == 0 : p && p->settings.output.createLibrary;
  if (IsSdcc()) {
    // The SDCC program files lie in the project folder, but its library lies in the object folder
    // with the objects.
    const std::string name = ProjectFolder() + SdccName();
    if (library) {
      RemoveOutput(ObjectFolder() + SdccName() + ".lib");
    } else {
      for (const char* ext : {"", ".ihx", ".omf"}) RemoveOutput(name + ext);
    }
    return library ? MakeLibrary() : Link();
  }
  // The previous results go before the link. If the link fails, no old file remains that NeedsLink
  // could take for a current one.
  RemoveOutput(out + "_lnk.obj");
  if (library) {
    RemoveOutput(out + ".lib");
  } else {
    RemoveOutput(out);
    RemoveOutput(out + ".m51");
  }
  return library ? MakeLibrary() : Link();
}

bool CProjectBuilder::NeedsCompile(const std::string& path) {
  if (!IsSource(path)) return false;
  const std::string absolute = Absolute(path, ProjectFolder());
  // A document changed in the editor is newer than its file on disk, so it needs compiling
  // whatever the file times say.
  if (setup_.documents && setup_.documents->IsModified(absolute)) {
    // Once an action: NeedsCompile runs again in BuildFile.
    if (setup_.saveBeforeRunningTools && saved_.insert(absolute).second) setup_.documents->Save(absolute);
    return true;
  }
  CPrjInfo* p = project_ ? project_ : home_;
  std::string object = ObjectOf(absolute);
  if (IsSdcc() && p && p->settings.sdccUseRules) {
    static const char* const ends[] = {".i", ".asm", ".rel"};
    // A rule outside 0 to 2 is treated as 2, which expects a ".rel" file. Rule 0 expects ".i" and
    // rule 1 ".asm", so "main.c" is compared with "main.asm" under rule 1.
    const int rule = p->settings.sdccRule >= 0 && p->settings.sdccRule <= 2 ? p->settings.sdccRule : 2;
    // An assembler source keeps the ".rel" name from ObjectOf under every rule.
    if (!EndsWithNoCase(absolute, ".a51")) object = InFolder(ObjectFolder(), Base(absolute) + ends[rule]);
  }
  struct stat source, built;
  // When either file cannot be examined the answer is yes, so a missing source reaches its
  // compiler instead of being skipped as up to date.
  if (!Stat(absolute, source) || !Stat(object, built)) return true;
  // Equal times are out of date: a source saved within the file system's
  // time step after its object has the object's time.
  return !Later(built, source);
}

bool CProjectBuilder::NeedsLink() {
  CPrjInfo* p = project_ ? project_ : home_;
  std::string output;
  if (IsSdcc()) {
    output = p && p->settings.sdccOutputKind == 0 ? ObjectFolder() + SdccName() + ".lib"
                                                  : p ? p->GetOutputFile() : std::string();
  } else {
    output = ObjectFolder() + ExecutableName() + (p && p->settings.output.createLibrary ? ".lib" : "");
  }
  struct stat out;
  // An empty output is treated like a missing one.
  if (!Stat(output, out) || out.st_size == 0) return true;
  for (const std::string& path : ProjectFiles()) {
    struct stat input;
    const bool source = IsSource(path);
    // A source is judged by its object, while other project files are judged themselves. A header
    // listed in the project and changed after the last link thus causes a new link.
    const std::string examined = source ? ObjectOf(path) : path;
    if (!Stat(examined, input)) return true;
    // A library or object the user gives, with the output's time, may have
    // been made within the file system's time step after the link: out of
    // date. The objects this build compiles come before the link that reads
    // them, and only a later one counts.
    if (source ? Later(input, out) : !Later(out, input)) return true;
  }
  return false;
}

int CProjectBuilder::BuildFile(const std::string& path) {
  if (!IsSource(path)) {
    const PathParts parts = SplitPath(path);
    Warn("Cannot compile the file \"" + parts.name + parts.ext + "\". No compiler is\nassociated with the extension \"" +
         parts.ext + "\".");
    // Answers 1, so a file that has no compiler does not count as a failed build.
    return 1;
  }
  if (!NeedsCompile(path)) {
    Line(Base(path) + ".obj - 0 error(s), 0 warning(s)");
    return 1;
  }
  // The old object goes first. If the compile fails, the next NeedsCompile finds no object and
  // tries again, and no link can pick up the outdated one.
  RemoveOutput(ObjectOf(path));
  RemoveOutput(ObjectFolder() + Base(path) + ".lst");
  Announce(path);
  if (EndsWithNoCase(path, ".cpp")) return CompileEcpp(path);
  if (EndsWithNoCase(path, ".a51")) return Assemble(path);
  return CompileC(path);
}

// --- Keil steps ---

// A name with a double quote would end its quoted control in a command
// file and let the rest of the name act as controls: such a name is refused.
bool CProjectBuilder::RefuseQuotedNames(const std::vector<std::string>& paths) {
  bool refused = false;
  for (const std::string& path : paths) {
    if (path.find('"') == std::string::npos) continue;
    Error(path + ": a name with a double quote cannot be passed to the Keil tools");
    refused = true;
  }
  return refused;
}

// A new file renamed over the old name: a link named "command.txt" is
// replaced, never followed into the file it names.
bool CProjectBuilder::WriteCommandFile(const std::string& text, const std::string& commandFile) {
  std::string reason;
  if (!WriteFileAtomically(commandFile, text, reason)) {
    Error(reason);
    return false;
  }
  return true;
}

int CProjectBuilder::EmitA51CommandFile(const std::string& source, const std::string& commandFile,
                                        bool& listingWanted) {
  CPrjInfo* p = project_ ? project_ : home_;
  // A51CommandText reports through listingWanted whether the listing is to stay; RunKeilCompiler
  // deletes it after the run when it is not.
  return WriteCommandFile(A51CommandText(p->settings, source, ObjectFolder(), listingWanted), commandFile) ? 1 : 0;
}

int CProjectBuilder::EmitC51CommandFile(const std::string& source, const std::string& commandFile,
                                        bool& listingWanted) {
  CPrjInfo* p = project_ ? project_ : home_;
  return WriteCommandFile(C51CommandText(p->settings, source, ObjectFolder(), setup_.folders, listingWanted),
                          commandFile)
             ? 1
             : 0;
}

std::vector<std::string> CProjectBuilder::LinkInputFiles() const {
  std::vector<std::string> inputs;
  for (const std::string& path : ProjectFiles()) {
    // Sources stand in the list as their objects and libraries as themselves, in project order.
    // Files such as headers are left out.
    if (IsSource(path)) {
      inputs.push_back(ObjectOf(path));
    } else if (EndsWithNoCase(path, ".lib")) {
      inputs.push_back(path);
    }
  }
  return inputs;
}

std::string CProjectBuilder::LinkObject() const { return InFolder(ObjectFolder(), ExecutableName() + "_lnk.obj"); }

int CProjectBuilder::EmitBL51CommandFile(const std::string& commandFile, bool linkObject, bool& listingKept) {
  CPrjInfo* p = project_ ? project_ : home_;
  CCommonPrjSettings& s = p->settings;
  LinkInputs inputs{LinkInputFiles(), linkObject ? LinkObject() : std::string()};
  std::vector<std::string> names = inputs.files;
  names.push_back(ObjectFolder() + ExecutableName());
  // The output name is checked along with the inputs, because it is written into the same command
  // file.
  if (RefuseQuotedNames(names)) return 0;
  // Having no value means that the controls come from the settings. An empty control file still
  // gives a value, the empty text, so the two cases stay apart.
  std::optional<std::string> control;
  const std::string controlFile = TrimInPlace(s.bl51Misc.controlFile);
  if (s.bl51Misc.useControlFile && !controlFile.empty()) {
    const std::string path = Absolute(controlFile, ProjectFolder());
    // Without consent the link still goes ahead with the settings, whereas a confirmed file that
    // cannot be read stops it. In both cases the user is told.
    if (!setup_.toolFoldersConsented) {
      Line("The linker input file " + path +
           " is not used: the project's tool files were not confirmed; the linker controls come from the settings");
    } else {
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      if (!in.is_open() || in.bad()) {
        Error("Cannot read the linker input file " + path);
        return 0;
      }
      control = text.str();
    }
  }
  bool kept = true;
  const std::string text = BL51CommandText(s, inputs, ObjectFolder() + ExecutableName(), control, kept);
  listingKept = kept;
  return WriteCommandFile(text, commandFile) ? 1 : 0;
}

int CProjectBuilder::EmitLIB51CommandFile(const std::string& commandFile, bool linkObject) {
  // The prelinked object takes part only when there are EC++ inputs, as in the linker's command
  // file; an empty name stands for none.
  LinkInputs inputs{LinkInputFiles(), linkObject ? LinkObject() : std::string()};
  std::vector<std::string> names = inputs.files;
  names.push_back(ObjectFolder() + ExecutableName());
  if (RefuseQuotedNames(names)) return 0;
  return WriteCommandFile(LIB51CommandText(inputs, ObjectFolder() + ExecutableName() + ".lib"), commandFile) ? 1 : 0;
}

int CProjectBuilder::RunTool(const std::string& program, const std::vector<std::string>& arguments,
                             CToolLineCollector& filter, bool keilExitCodes) {
  const std::string tool = FileName(program);
  // The tool runs in the project folder, so a relative argument such as "@command.txt" is looked
  // up there.
  const ToolRunOutcome outcome =
      RunToolProcess(ToolRunRequest{program, arguments, ProjectFolder()}, filter, setup_.output, setup_.cancel);
  // Added before the outcome is examined, so that errors a tool printed before it was cancelled or
  // crashed are still in the totals.
  errorCount_ += filter.errorCount;
  warningCount_ += filter.warningCount;
  if (!outcome.started) {
    Error("Cannot start " + tool + ": " + outcome.reason);
    return 0;
  }
  if (outcome.cancelled) return 0;
  const platform::ExitStatus& status = outcome.status;
  // The Keil tools may end with 0 or 1 and still have succeeded, so only 2 and above, or an end by
  // signal, fails. The other tools must report plain success.
  const bool endFails = keilExitCodes ? (!status.exited || status.code >= 2) : !status.success();
  // The exit code gets an error line only when the output held no error, which keeps one failure
  // from being counted twice.
  if (filter.errorCount == 0 && endFails) {
    Error(status.exited ? tool + " ended with exit code " + std::to_string(status.code)
                        : tool + " ended by signal " + std::to_string(status.signal));
  }
  // Both signs must be good: a tool that prints an error and ends with 0 has still failed.
  return filter.errorCount == 0 && !endFails ? 1 : 0;
}

// Assemble and CompileC are twins: the tool, its missing-tool message and
// its command-file writer differ.
int CProjectBuilder::RunKeilCompiler(const std::string& path, const char* toolName, const char* missing,
                                     EmitSourceFile emit) {
  // The tool is looked for first, so nothing is written when it is missing. The order after that
  // is fixed: names are checked, the command file is written, and then the tool reads it.
  const std::string tool = KeilTool(toolName);
  if (tool.empty()) {
    MissingTool(missing);
    return 0;
  }
  if (RefuseQuotedNames({path, ObjectFolder()})) return 0;
  bool listing = true;
  if (!(this->*emit)(path, CommandFilePath(), listing)) return 0;
  CToolOutputFilter filter;
  const int ran = RunTool(tool, {"@command.txt"}, filter, true);
  // Done after the run because the tool is what writes the listing, and done for failed runs too.
  if (!listing) RemoveOutput(ObjectFolder() + Base(path) + ".lst");
  return ran;
}

int CProjectBuilder::Assemble(const std::string& path) {
  if (IsSdcc()) return SdccAssemble(path);
  return RunKeilCompiler(path, "a51.exe", "No back-end assembler was found", &CProjectBuilder::EmitA51CommandFile);
}

int CProjectBuilder::CompileC(const std::string& path) {
  if (IsSdcc()) return SdccCompile(path);
  return RunKeilCompiler(path, "c51.exe", "No back-end C compiler was found", &CProjectBuilder::EmitC51CommandFile);
}

int CProjectBuilder::CountEcppInputs(std::vector<std::string>* inputs) const {
  int count = 0;
  for (const std::string& path : ProjectFiles()) {
    if (!IsEcppInput(path)) continue;
    ++count;
    // A null list asks for the count alone.
    if (inputs) inputs->push_back(path);
  }
  return count;
}

int CProjectBuilder::Link() {
  if (IsSdcc()) return SdccLink();
  std::vector<std::string> ecppInputs;
  // With at least one EC++ input the prelink step runs first, and its "_lnk.obj" is added to the
  // linker's inputs through the same count.
  const int count = CountEcppInputs(&ecppInputs);
  if (count > 0) PrelinkEcpp(count);
  if (Cancelled()) return 0;
  bool listingKept = true;
  if (!EmitBL51CommandFile(CommandFilePath(), count > 0, listingKept)) return 0;
  const std::string tool = KeilTool("bl51.exe");
  if (tool.empty()) {
    MissingTool("No linker was found");
    return 0;
  }
  const std::string absolute = ObjectFolder() + ExecutableName();
  const std::string map = absolute + ".m51";
  Line("Linking...");
  CToolOutputFilter filter;
  if (!RunTool(tool, {"@command.txt"}, filter, true)) {
    // The map file is dropped on failure as well, so an unwanted listing does not stay behind.
    if (!listingKept) RemoveOutput(map);
    return 0;
  }
  CPrjInfo* p = project_ ? project_ : home_;
  if (p->settings.output.debugInfo && count > 0) {
    // Rewrite works on the absolute file in place and answers 0 when it fails. The small margin
    // keeps a version read as 6.2 from falling below 6.2 through rounding: 6.1 passes 1, 6.2
    // passes 0.
    if (::Rewrite(absolute.c_str(), C51VersionNumber(setup_.c51VersionText) < 6.2 - 1e-9 ? 1 : 0) == 0) {
      Warn("Linkage failed");
      Error("Linkage failed: " + absolute + " could not be rewritten");
      return 0;
    }
  }
  if (!listingKept) RemoveOutput(map);
  // The hex file is made last, from the absolute file as Rewrite left it.
  if (p->settings.output.createHex) {
    const std::string oh51 = KeilTool("oh51.exe");
    CToolOutputFilter hexFilter;
    if (oh51.empty() || !RunTool(oh51, {absolute}, hexFilter, true)) {
      Warn("Linkage failed");
      // When oh51 did run and failed, RunTool has already counted an error, so only the missing
      // tool is reported here.
      if (oh51.empty()) Error("Linkage failed: oh51.exe was not found in " + setup_.folders.m_strBinaries);
      return 0;
    }
  }
  // The file is named after the executable name and object folder, which can differ from the
  // output recorded in the project; the user is then told where it went.
  if (!EqualNoCase(Absolute(p->GetOutputFile(), ProjectFolder()), absolute)) {
    Line("The absolute file written is " + absolute);
  }
  return 1;
}

int CProjectBuilder::MakeLibrary() {
  if (IsSdcc()) return SdccLibrary();
  const int count = CountEcppInputs();
  if (count > 0) PrelinkEcpp(count);
  if (Cancelled()) return 0;
  if (!EmitLIB51CommandFile(CommandFilePath(), count > 0)) return 0;
  const std::string tool = KeilTool("lib51.exe");
  if (tool.empty()) {
    MissingTool("No librarian was found");
    return 0;
  }
  CToolOutputFilter filter;
  const int ran = RunTool(tool, {"@command.txt"}, filter, true);
  if (Cancelled()) return 0;
  // The exit code is not enough: the file must be there too. MakeTarget removes the earlier
  // library beforehand, so that an old one is not taken for the result.
  if (ran && IsRegularFile(ObjectFolder() + ExecutableName() + ".lib")) {
    Line(ExecutableName() + ".lib - 0 error(s), 0 warning(s)");
    return 1;
  }
  Line("Failed to create a library...");
  return 0;
}

// --- EC++ ---

int CProjectBuilder::RunConvert(const std::vector<std::string>& vector, std::vector<ErrMsg>& records) {
  std::string failure;
  const int result = CallConvert(setup_.convertLibrary.empty() ? DefaultConvertLibrary() : setup_.convertLibrary,
                                 vector, records, failure);
  // A failed call is shown as a warning box, and the result still goes back to the caller, which
  // judges it by number.
  if (!failure.empty()) Warn(failure);
  return result;
}

EcppVectorInput CProjectBuilder::EcppInput() const {
  return EcppVectorInput{ObjectFolder(), setup_.folders, C51VersionNumber(setup_.c51VersionText)};
}

std::optional<int> CProjectBuilder::ConvertVector(const std::optional<std::vector<std::string>>& vector,
                                                  std::vector<ErrMsg>& records) {
  // A missing vector means that C51.EXE was not found. The empty answer keeps this apart from the
  // converter's own results, where 0 is an ordinary value.
  if (!vector) {
    Warn("C51.EXE was not found in the folder " + setup_.folders.m_strBinaries +
         "\nDefine the BIN folder using Tools->Options.");
    Error("C51.EXE was not found in the folder " + setup_.folders.m_strBinaries);
    return std::nullopt;
  }
  return RunConvert(*vector, records);
}

// The records through msg_out's record form, counted when asked; true when
// one was an error.
bool CProjectBuilder::ShowRecords(const std::vector<ErrMsg>& records, bool count) {
  bool error = false;
  std::vector<BuildMessage> batch;
  for (const ErrMsg& record : records) {
    // Kind 1 is an error and every other kind counts as a warning.
    error = error || record.kind == 1;
    if (count) ++(record.kind == 1 ? errorCount_ : warningCount_);
    batch.push_back(BuildMessage::Make(BuildMessage::Form::Record, record.text, record.file, record.line, record.kind,
                                       "", record.column));
  }
  // The records go out in one call, not one at a time, and an empty batch is not sent.
  if (!batch.empty() && setup_.output) setup_.output->Show(batch);
  return error;
}

int CProjectBuilder::CompileEcpp(const std::string& path) {
  if (IsSdcc()) {
    // Counted by hand because the message is sent in the Tool form, which does not pass through
    // Error.
    ++errorCount_;
    BuildMessage message = BuildMessage::Make(BuildMessage::Form::Tool,
                         "EC++ sources are built with the Norvane EC++ tool set (Tool Set on the Make page)", path, 1,
                         2, "sdcc", 0);
    Show(std::move(message));
    return 0;
  }
  CPrjInfo* p = project_ ? project_ : home_;
  std::vector<ErrMsg> records;
  const std::optional<int> called = ConvertVector(CompileEcppVector(p->settings, EcppInput(), path), records);
  if (!called || Cancelled()) return 0;
  const int result = *called;
  if (result == 13) {
    ++warningCount_;
    Line(path + ":1: warning T13: A BAD ARGUMENT WAS PASSED TO COMPILER");
    return 0;
  }
  // Results 0, 1, 2 and 5 go on to the records, which decide between success and failure. Any
  // other number ends the compile here.
  if (result != 0 && result != 1 && result != 2 && result != 5) {
    Warn("Compilation failed");
    Error(path + ": Compilation failed (result " + std::to_string(result) + ")");
    return 0;
  }
  const bool failed = ShowRecords(records, true);
  const std::string object = ObjectOf(path);
  // With no records there is nothing to tell the user why the object is missing, so an error line
  // is made. When records exist, they have already been shown.
  if (records.empty() && !IsRegularFile(object)) {
    Error(result == 2 ? "Failed to create '" + Base(path) +
                            ".obj' - A BAD PARAMETER WAS PASSED TO COMPILER (SEE PROJ.SETTINGS->C51->MISC.CONTROLS) OR "
                            "AN INTERNAL ERROR OCCURED."
                      : "Failed to create '" + Base(path) + ".obj' - AN INTERNAL ERROR OCCURED.");
    return 0;
  }
  if (failed) {
    // An object written despite errors is removed, so that it is neither linked nor taken as up to
    // date by the next build.
    RemoveOutput(object);
    return 0;
  }
  return 1;
}

int CProjectBuilder::PrelinkEcpp(int) {
  CPrjInfo* p = project_ ? project_ : home_;
  std::vector<std::string> inputs;
  // The inputs are gathered again here, so the count passed in is not used.
  CountEcppInputs(&inputs);
  std::vector<ErrMsg> records;
  const std::optional<int> called = ConvertVector(PrelinkEcppVector(p->settings, EcppInput(), inputs), records);
  if (!called) return 0;
  const int result = *called;
  if (result == 13) {
    ++warningCount_;
    Line(ExecutableName() + ":1: warning T13: BAD ARGUMENT WAS PASSED TO COMPILER");
    return 0;
  }
  if (result != 0 && result != 1 && result != 2 && result != 5) {
    ++errorCount_;
    Warn("Linkage failed");
    return 0;
  }
  // The prelink records are shown but left out of the totals, and errors among them do not change
  // the answer.
  ShowRecords(records, false);
  return 1;
}

// --- Clean ---

void CProjectBuilder::DeleteProjectOutputs(CPrjInfo* project) {
  if (!project) return;
  // Taken once, before anything is deleted, and handed to each DeleteOutputs call as the list of
  // files to spare.
  const std::vector<std::string> own = ProjectFiles();
  // Each source's outputs as its tool writes them, in the object folder;
  // the SDCC tools' files are DeleteObjects' (sdcc writes no .a51).
  for (const CFileInfo& file : project->files) {
    const std::string path = Absolute(file.GetPath(), ProjectFolder());
    if (!IsSource(path) || IsSdcc()) continue;  // a library or object is an input, never an output
    if (EndsWithNoCase(path, ".cpp")) {
      // The EC++ compile's intermediate files.
      CFileInfo(path, ObjectFolder()).DeleteOutputs(own);
      continue;
    }
    // C51: the object, the listing and the preprocessor listing; A51: the object and the listing.
    const std::string base = ObjectFolder() + Base(path);
    for (const char* ext : {".obj", ".lst", ".i"}) {
      // The assembler writes no preprocessor listing, so a ".i" of that base name is not its
      // output and stays.
      if (EndsWithNoCase(path, ".a51") && std::string(ext) == ".i") continue;
      // Found without regard to case, so a tool that wrote "MAIN.OBJ" is cleaned up after as well.
      RemoveOutput(InFolder(ObjectFolder(), FileName(base + ext)));
    }
  }
  for (const std::string& path : {project->GetMapFile(), project->GetHexFile(), project->GetOutputFile(),
                                  project->GetCdbFile(), project->GetLnkFile(), project->GetMemFile()}) {
    RemoveOutput(path);
  }
  CPrjInfo* home = home_ ? home_ : project;
  std::string stem = home->GetProjectFileName();
  if (stem.size() >= 4) stem.resize(stem.size() - 4);
  // This source need not exist: the record serves only to derive names. "blink.prj" gives
  // "blink_lnk.cpp", and from it "blink_lnk.obj", "blink_lnk.lst" and the rest, which the EC++
  // prelink step may have left.
  CFileInfo linkObject(WithSeparator(home->GetProjectFolder()) + stem + "_lnk.cpp", home->GetProjectFolder());
  linkObject.DeleteOutputs(own);
}

void CProjectBuilder::DeleteObjects() {
  const std::string folder = ObjectFolder();
  const std::vector<std::string> files = ProjectFiles();
  CPrjInfo* p = project_ ? project_ : home_;
  if (!p) return;
  if (IsSdcc()) {
    std::vector<std::string> sources;
    for (const std::string& path : files) {
      if (IsSource(path)) sources.push_back(path);
    }
    // The SDCC tools leave more files per source than one object, so the list comes from
    // SdccToolFiles. RemoveOutput still checks each name against the project's files.
    for (const std::string& path : SdccToolFiles(sources, folder, ProjectFolder(), SdccName())) RemoveOutput(path);
    return;
  }
  for (const std::string& path : files)
    if (IsSource(path)) RemoveOutput(InFolder(folder, Base(path) + ".obj"));
  const std::string out = folder + ExecutableName();
  // The empty ending stands for the absolute file itself, which has the executable name and no
  // extension.
  for (const char* ext : {"", ".lib", ".m51", ".hex", "_lnk.obj"}) RemoveOutput(InFolder(folder, FileName(out + ext)));
}

}  // namespace ide
