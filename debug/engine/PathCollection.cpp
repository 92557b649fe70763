// The source search paths. Entries keep their order: user source paths at
// the front, then the program folder, the root placeholder and the module
// path. A relative source path is resolved lexically against the module
// path (or the current folder when there is none): the process's folder is
// never changed. The root placeholder ("X:\\") names no folder here, so
// lookups pass it by.
#include "debug/engine/PathCollection.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <type_traits>

#include "debug/engine/EngineState.h"
#include "debug/engine/FileNames.h"
#include "debug/engine/SLDClass.h"
#include "libs/rowmend/Rowmend.h"
#include "platform/ProgramPath.h"

// Both are handed to the line fix-up library as its call-backs.
static_assert(std::is_same_v<decltype(&FileFind), rowmend::FileFindProc>);
static_assert(std::is_same_v<decltype(&SegmentFind), rowmend::SegmentFindProc>);

namespace {

constexpr char kRootPlaceholder[] = "X:\\\\";

// The current folder, ending in the separator; empty when it cannot be read.
std::string CurrentFolder() {
  std::string folder(256, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return {};
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// `path` made absolute against `base` (an absolute folder) and its "." and
// ".." parts removed; both separators accepted. Empty when it cannot be done.
std::string AbsoluteFolder(std::string_view path, const std::string& base) {
  std::string joined;
  if (!path.empty() && pathwise::IsSeparator(path.front())) {
    joined = path;
  } else {
    if (base.empty()) return {};
    joined = base + std::string(path);
  }
  std::vector<std::string_view> parts;
  std::string_view rest(joined);
  while (!rest.empty()) {
    std::size_t cut = rest.find_first_of("\\/");
    std::string_view part = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string folder = "/";
  for (std::string_view part : parts) {
    folder += part;
    folder += '/';
  }
  if (folder.size() >= PATH_MAX) return {};
  return folder;
}

}  // namespace

void TPathCollection::InitColl() {
  AddNewPath(platform::RunningProgramFolder(), PT_PROGRAM);
  AddNewPath(kRootPlaceholder, PT_ROOT);
}

ERRORCODE TPathCollection::SetSourcePath(const char* text) {
  FreeSourcePath();
  const FindPathStruct* module = GetPathByType(PT_MODULE);
  const std::string base = module != nullptr ? AbsoluteFolder(module->folder, CurrentFolder()) : CurrentFolder();
  sourcePath_ = text != nullptr ? text : "";
  // Pieces are taken whole: an empty piece is skipped, every other one kept.
  std::vector<std::string> folders;
  std::string_view rest(sourcePath_);
  while (true) {
    std::size_t cut = rest.find(';');
    std::string_view piece = rest.substr(0, cut);
    std::size_t lead = piece.find_first_not_of(" \t");
    piece = lead == std::string_view::npos ? std::string_view() : piece.substr(lead);
    if (!piece.empty()) {
      std::string folder = AbsoluteFolder(piece, base);
      if (folder.empty()) {
        DeletePathByType(PT_SOURCE);
        return static_cast<ERRORCODE>(7);
      }
      folders.push_back(std::move(folder));
    }
    if (cut == std::string_view::npos) break;
    rest = rest.substr(cut + 1);
  }
  for (std::size_t i = 0; i < folders.size(); ++i) InsertNewPath(i, std::move(folders[i]), PT_SOURCE);
  return EC_OK;
}

ERRORCODE TPathCollection::SetAbsModulePath(std::string& folder) {
  if (folder.empty()) return EC_FAIL;
  if (!pathwise::IsSeparator(folder.back())) folder += pathwise::kSeparator;
  DeletePathByType(PT_MODULE);
  AddNewPath(folder, PT_MODULE);
  return EC_OK;
}

void TPathCollection::FreeSourcePath() { DeletePathByType(PT_SOURCE); }

void TPathCollection::RemoveAllPathes() {
  entries_.clear();
  sourcePath_.clear();
}

ERRORCODE TPathCollection::GetPathOfFindFile(const char* name, std::string& folder, std::string* diskName,
                                             pathwise::FolderCache* cache) const {
  folder.clear();
  if (diskName != nullptr) diskName->clear();
  if (name == nullptr) return EC_FAIL;
  const std::string_view file = pathwise::FileNamePart(name);
  std::string found;
  const FindPathStruct* entry = firstThat([&](const FindPathStruct& path) {
    if (path.type == PT_ROOT) return 0;
    found = cache != nullptr ? cache->Find(path.folder, file) : pathwise::FindInFolder(path.folder, file);
    return found.empty() ? 0 : 1;
  });
  if (entry == nullptr) return EC_FAIL;
  folder = entry->folder;
  if (diskName != nullptr) *diskName = found;
  return EC_OK;
}

const char* TPathCollection::GetPathToFind(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return nullptr;
  return entries_[static_cast<std::size_t>(index)].folder.c_str();
}

const char* TPathCollection::GetWorkingPath() const {
  const FindPathStruct* root = GetPathByType(PT_ROOT);
  return root != nullptr ? root->folder.c_str() : nullptr;
}

void TPathCollection::MakeFindPath(char* buffer, std::size_t size) const {
  if (buffer == nullptr || size == 0) return;
  std::size_t length = std::min(sourcePath_.size(), size - 1);
  std::memcpy(buffer, sourcePath_.data(), length);
  buffer[length] = '\0';
}

void TPathCollection::AddNewPath(std::string folder, PathType type) {
  entries_.push_back(FindPathStruct{std::move(folder), type});
}

void TPathCollection::InsertNewPath(std::size_t position, std::string folder, PathType type) {
  position = std::min(position, entries_.size());
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), FindPathStruct{std::move(folder), type});
}

void TPathCollection::DeletePathByType(PathType type) {
  std::erase_if(entries_, [type](const FindPathStruct& entry) { return entry.type == type; });
  if (type == PT_SOURCE) sourcePath_.clear();
}

const FindPathStruct* TPathCollection::GetPathByType(PathType type) const {
  return firstThat([type](const FindPathStruct& entry) { return entry.type == type ? 1 : 0; });
}

template <class Test>
const FindPathStruct* TPathCollection::firstThat(Test test) const {
  for (const FindPathStruct& entry : entries_) {
    if (test(entry) == 1) return &entry;
  }
  return nullptr;
}

int32_t FileFind(const char* fileName, char* folder) {
  std::string found;
  ERRORCODE result = pathwise::PathCollection().GetPathOfFindFile(fileName, found);
  if (folder == nullptr) return EC_FAIL;
  // The fix-up library's folder field holds 259 characters and a terminator.
  constexpr std::size_t kFolderRoom = 259;
  if (result != EC_OK || found.size() > kFolderRoom) {
    folder[0] = '\0';
    return EC_FAIL;
  }
  std::memcpy(folder, found.c_str(), found.size() + 1);
  return EC_OK;
}

int SegmentFind(const char* name, uint16_t* address) {
  TSLDClass* sld = pathwise::CurrentSLD();
  if (sld == nullptr || name == nullptr) return 0;
  Info_Union info;
  if (sld->FindPublicSymbol(name, info) != EC_OK &&
      sld->FindLocalSymbol(name, pathwise::CurrentFixupModule(), info) != EC_OK)
    return 0;
  if (address != nullptr) *address = static_cast<uint16_t>(info.symbol.address);
  return info.symbol.space == LOC_CODE ? 1 : 0;
}
