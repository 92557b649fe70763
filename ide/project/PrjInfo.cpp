// The project record and its file records. A file record derives the names
// of the files that building it produces: every output lies in the project
// folder (or beside the source when there is none), except the object of an
// assembler source, which lies beside the source.
#include "ide/project/PrjInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ide/project/PathParts.h"

namespace ide {
namespace {

// Looser than SplitPath: "C:main.c" counts as absolute here although SplitPath finds no drive in
// it.
bool IsAbsolute(const std::string& p) {
  return (!p.empty() && IsSeparator(p[0])) || (p.size() >= 2 && p[1] == ':');
}

std::string Resolve(const std::string& path, const std::string& folder) {
  if (IsAbsolute(path) || folder.empty()) return path;
  return folder + (IsSeparator(folder.back()) ? "" : std::string(1, SeparatorOf(folder))) + path;
}

// The comparable form of a path: separators as '/', "." and ".." resolved, lower case.
std::string Comparable(const std::string& path, const std::string& folder) {
  std::string p = Resolve(path, folder);
  for (char& c : p)
    if (c == '\\') c = '/';
  // The normalising is done on the text alone, so names of files that do not exist compare too:
  // "Src\..\Main.c" in "/p" becomes "/p/main.c".
  return Lower(std::filesystem::path(p).lexically_normal().string());
}

}  // namespace

int FileKindOf(const std::string& path) {
  if (EndsWithNoCase(path, ".cpp")) return kCppFile;
  if (EndsWithNoCase(path, ".a51")) return kAsmFile;
  if (EndsWithNoCase(path, ".c")) return kCFile;
  return kOtherFile;
}

CFileInfo::CFileInfo(const std::string& path, const std::string& folder)
    : projectFolder(folder), path_(path) {
  // ReadFileTime resolves a relative path against projectFolder, so the folder has to be set
  // before this call, as the initialiser list does.
  time_ = ReadFileTime(path);
  kind_ = FileKindOf(path);
  DeriveNames(path, kind_);
}

// Kind and derived names are computed again from the path and folder instead of being copied. The
// archive reader relies on this to fill in a record of which only path and time were read.
CFileInfo& CFileInfo::operator=(const CFileInfo& other) {
  if (this == &other) return *this;
  projectFolder = other.projectFolder;
  id_ = other.id_;
  path_ = other.path_;
  kind_ = FileKindOf(path_);
  DeriveNames(path_, kind_);
  time_ = other.time_;
  return *this;
}

void CFileInfo::SetPath(const std::string& path) {
  id_ = -1;
  path_ = path;
  // A path with an unknown ending keeps the kind the record had, and the names below are derived
  // for that kind. The stored time is left as it was.
  if (int kind = FileKindOf(path); kind != kOtherFile) kind_ = kind;
  DeriveNames(path, kind_);
}

std::int32_t CFileInfo::ReadFileTime(const std::string& path) const {
  struct stat st {};
  // A file that cannot be examined has time 0. The time is held in 32 bits, the width the archive
  // stores.
  if (stat(Resolve(path, projectFolder).c_str(), &st) != 0) return 0;
  return static_cast<std::int32_t>(st.st_mtime);
}

void CFileInfo::DeriveNames(const std::string& path, int kind) {
  PathParts out;
  if (!projectFolder.empty()) {
    std::string f = projectFolder;
    if (!IsSeparator(f.back())) f += SeparatorOf(f);
    // Only drive and folder of this split are used. The dummy name stands after the separator so
    // that the project folder's last name is split off as a folder and not as a file name.
    out = SplitPath(f + "Dummy.dmy");
  } else {
    out = SplitPath(path);
  }
  const PathParts src = SplitPath(path);
  auto o = [&](const char* ext) { return MakePath(out.drive, out.folder, src.name, ext); };
  preprocessed = o(".i");
  asmDebug = o(".adb");
  generatedAsm = o(".a51");
  object = kind == kAsmFile ? MakePath(src.drive, src.folder, src.name, ".obj") : o(".obj");
  listing = o(".lst");
  symbols = o(".sym");
  cSource.clear();
  ecppCopy.clear();
  // This comparison regards case, unlike FileKindOf: "MAIN.C" is of kind kCFile but leaves cSource
  // empty.
  if (src.ext == ".cpp") ecppCopy = o(".cpp");
  else if (src.ext == ".c") cSource = path;
  symbolMap = o(".smb");
  symbols2 = o(".sym");
  relocList = o(".rst");
}

int CFileInfo::DeleteOutputs(const std::vector<std::string>& projectFiles) const {
  // Both sides of the later comparison go through Comparable, so a project file is recognised even
  // when it is written with other separators, dots or case.
  std::vector<std::string> keep{Comparable(path_, projectFolder)};
  for (const std::string& p : projectFiles) keep.push_back(Comparable(p, projectFolder));
  struct Output {
    const std::string* name;
    // The kind of record for which this name is left alone; -1 equals no kind.
    int keptForKind;
  } outputs[] = {{&preprocessed, -1}, {&asmDebug, -1},   {&listing, -1},   {&symbols, -1},
                 {&generatedAsm, kAsmFile}, {&object, -1}, {&cSource, kCFile}, {&symbolMap, -1},
                 {&relocList, -1},  {&symbols2, -1},  {&ecppCopy, kCppFile}};
  int deleted = 0;
  for (const Output& out : outputs) {
    if (out.name->empty() || out.keptForKind == kind_) continue;
    std::string comparable = Comparable(*out.name, projectFolder);
    bool own = false;
    for (const std::string& k : keep) own = own || k == comparable;
    if (own) continue;
    std::string real = Resolve(*out.name, projectFolder);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link is not a regular file here and stays.
    // symbols and symbols2 hold the same name: once the first is deleted, the second is no longer
    // found and is not counted again.
    if (lstat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(real.c_str()) == 0) ++deleted;
  }
  return deleted;
}

void CFileInfo::Serialize(CArchiveWriter& ar) const {
  ar.WriteString(path_);
  ar.WriteDword(static_cast<std::uint32_t>(time_));
  // The reader makes the same test on the path it has just read, so both must change together or
  // the fields after it would be read out of step.
  if (!EndsWithNoCase(path_, ".h") && !EndsWithNoCase(path_, ".hpp")) local.Serialize(ar);
}

bool CFileInfo::Serialize(CArchiveReader& ar) {
  std::string path = ar.ReadString();
  std::int32_t time = static_cast<std::int32_t>(ar.ReadDword());
  if (!EndsWithNoCase(path, ".h") && !EndsWithNoCase(path, ".hpp")) local.Serialize(ar);
  // The values are read into locals first, so a failed read leaves path_ and time_ as they were.
  // Kind and derived names are not updated here; the caller's assignment does that.
  if (ar.Failed()) return false;
  path_ = path;
  time_ = time;
  return true;
}

void CPrjInfo::SetProjectFileName(const std::string& name, const std::string& ext) {
  projectFileName_ = name + "." + ext;
}

void CPrjInfo::SetSdccFiles(const std::string& base) {
  // Nothing is put between base and ending, so base brings its own full stop: "main." gives
  // "main.lnk".
  lnkFile_ = base + "lnk";
  cdbFile_ = base + "cdb";
  memFile_ = base + "mem";
}

void CPrjInfo::SetOutputName(const std::string& name) {
  projectName_ = name;
  // The names take drive and folder from the project path, so that path must be set first. With
  // "/p/old.prj" and the name "blink" the hex file is "/p/blink.hex" and the output file
  // "/p/blink", since an empty ending adds no full stop.
  PathParts p = SplitPath(projectPath_);
  auto make = [&](const char* ext) { return MakePath(p.drive, p.folder, name, ext); };
  hexFile_ = make("hex");
  outputFile_ = make("");
  mapFile_ = make("map");
  cdbFile_ = make("cdb");
  lnkFile_ = make("lnk");
  memFile_ = make("mem");
}

CFileInfo& CPrjInfo::AddFile(const std::string& path) {
  CFileInfo record(path, projectFolder_);
  // The reference returned below is valid only until files next grows, because the vector may then
  // move its records.
  record.SetId(static_cast<int>(files.size()));
  files.push_back(record);
  return files.back();
}

void CPrjInfo::Clear() {
  files.clear();
  textFiles.clear();
  libraries.clear();
  relocatables.clear();
  headers.clear();
  // The settings are not cleared; they keep their values for the next project.
  for (std::string* s : {&projectName_, &projectFileName_, &projectPath_, &hexFile_, &outputFile_,
                         &mapFile_, &projectFolder_, &cdbFile_, &lnkFile_, &memFile_})
    s->clear();
}

void CPrjInfo::Serialize(CArchiveWriter& ar) {
  ar.WriteDword(static_cast<std::uint32_t>(files.size()));
  for (const CFileInfo& f : files) f.Serialize(ar);
  // The order of the lists is the archive's format: the reader fills its four lists in this same
  // order. The project's names and paths are not written.
  for (const auto* list : {&headers, &relocatables, &libraries, &textFiles}) ar.WriteStringList(*list);
  settings.Serialize(ar);
}

bool CPrjInfo::Serialize(CArchiveReader& ar) {
  std::uint32_t count = ar.ReadDword();
  // Each record takes at least five bytes.
  if (count > ar.Remaining() / 5) ar.Fail("the archive's file count is larger than the archive");
  std::vector<CFileInfo> loaded;
  for (std::uint32_t i = 0; i < count && !ar.Failed(); ++i) {
    CFileInfo temp;
    // Set before the record is assigned below, because the derived names are built from this
    // folder.
    temp.projectFolder = projectFolder_;
    if (!temp.Serialize(ar)) break;
    temp.SetId(static_cast<int>(i));
    loaded.emplace_back();
    loaded.back() = temp;  // the copy recomputes kind and derived names
  }
  std::vector<std::string> lists[4];
  for (auto& list : lists) list = ar.ReadStringList();
  // Everything is read into locals, and members change only after the last read has succeeded. A
  // damaged archive thus leaves the open project's record whole.
  CCommonPrjSettings next = settings;
  if (ar.Failed() || !next.Serialize(ar)) return false;
  files = std::move(loaded);
  headers = std::move(lists[0]);
  relocatables = std::move(lists[1]);
  libraries = std::move(lists[2]);
  textFiles = std::move(lists[3]);
  settings = std::move(next);
  return true;
}

}  // namespace ide
