// The calls of the engine. The library's state (the call-backs, the fix-up
// file read for UpdateModuleInfo, the file being written) lives in one
// struct. A module's listing is looked up by the record's file name without
// regard to case, first in the record's folder, then in the folder that
// FileFind gives; a name that is not a listing is tried with its extension
// replaced by ".lst" first.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "libs/rowmend/AsmMap.h"
#include "libs/rowmend/FixupFile.h"
#include "libs/rowmend/ListingFiles.h"
#include "libs/rowmend/PlmListing.h"
#include "libs/rowmend/Rowmend.h"

namespace rowmend {
namespace {

// Serves two passes that share one state struct. When reading, FixupBegin sets the call-backs and
// forgets any earlier file, IsFixupFileExist may load a matching fix-up file, and UpdateModuleInfo
// then takes maps from it or falls back to BuildMap, which parses the listing. When writing,
// CreateFixupFile stamps the target, SaveModuleInfo collects copies of map blocks in memory, and
// CloseFixupFile puts them on disk. Maps are handed out as movable blocks named by mapId, where 0
// stands for no map.
struct FixupState {
  SegmentFindProc segmentFind = nullptr;
  FileFindProc fileFind = nullptr;
  bool haveFile = false;  // a fix-up file was read
  FixupContents read;
  bool writing = false;
  bool writeFailed = false;
  std::string writePath;
  FixupContents written;
};

FixupState& State() {
  static FixupState state;
  return state;
}

// Looks for a zero within the field's own size, so that strcmp and the std::string conversions
// used later cannot run past a full field.
bool Terminated(const char* field, std::size_t size) { return std::memchr(field, 0, size) != nullptr; }

bool NamesTerminated(const ModuleInfo& info) {
  return Terminated(info.fileName, kFileNameSize) && Terminated(info.moduleName, kModuleNameSize) &&
         Terminated(info.folder, kFolderSize);
}

// Copies `text` into a field of `size` bytes, cut to fit and terminated.
void CopyField(char* field, std::size_t size, const std::string& text) {
  std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  // The whole rest is zeroed, not just one byte, because EncodeFixup writes the record's raw bytes
  // and leftovers of a longer name would go with them.
  std::memset(field + n, 0, size - n);
}

// `name` in `folder`, matched without regard to case; empty when absent.
std::string FindInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || name.empty()) return {};
  // Trailing separators are dropped, but a lone "/" stays because the loop stops at one character.
  std::string dir = folder;
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  std::string exact = dir + "/" + name;
  struct stat status;
  // The exact spelling is tried first, which saves the directory scan; where the file system tells
  // case apart, only the scan finds MAIN.LST for main.lst.
  if (::stat(exact.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return exact;
  std::string found;
  if (DIR* listing = ::opendir(dir.c_str())) {
    while (dirent* entry = ::readdir(listing)) {
      if (strcasecmp(entry->d_name, name.c_str()) == 0) {
        found = dir + "/" + entry->d_name;
        break;
      }
    }
    ::closedir(listing);
  }
  return found;
}

std::string FindListing(const ModuleInfo& info) {
  std::string name = info.fileName;
  std::size_t slash = name.find_last_of("/\\:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // A name that is not a listing (the tables may name the source) is tried
  // as its listing first: the source itself is no listing.
  std::string names[2] = {name, {}};
  std::size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  if (strcasecmp(extension.c_str(), ".lst") != 0) {
    // Without a dot, substr keeps the whole name: MAIN gives MAIN.lst and then MAIN. A name that
    // already ends in .lst leaves names[1] empty, and the loop finds nothing for it.
    names[0] = name.substr(0, dot) + ".lst";
    names[1] = name;
  }
  for (const std::string& candidate : names) {
    std::string path = FindInFolder(info.folder, candidate);
    if (path.empty() && State().fileFind != nullptr && !candidate.empty()) {
      // One byte longer than the folder field, so a result that fills all kFolderSize characters
      // can still be terminated after the call.
      char folder[kFolderSize + 1] = {};
      if (State().fileFind(candidate.c_str(), folder) == 0) {
        folder[kFolderSize] = 0;
        path = FindInFolder(folder, candidate);
      }
    }
    if (!path.empty()) return path;
  }
  return {};
}

// Builds the map of a module from its listing: the count, or -1.
int32_t BuildMap(ModuleInfo& info) {
  // Cleared before any check, so every -1 return leaves the record without a map.
  info.mapId = 0;
  if (!NamesTerminated(info) || (info.language != 'A' && info.language != 'P')) return -1;
  std::string path = FindListing(info);
  if (path.empty()) return -1;
  platform::HGLOBAL block = nullptr;
  int32_t count = -1;
  if (info.language == 'A') {
    AsmMap map;
    if (!LoadAsmMap(path, info.moduleName, State().segmentFind, map)) return -1;
    block = StoreAsmMap(map);
    count = static_cast<int32_t>(map.lines.size());
  } else {
    std::string text;
    PlmListing listing;
    if (!ReadWholeFile(path, text) || !ReadPlmListing(text, listing)) return -1;
    // The names are compared only when both are known; for assembler modules LoadAsmMap makes the
    // same test itself.
    if (info.moduleName[0] != 0 && !listing.module.empty() &&
        strcasecmp(info.moduleName, listing.module.c_str()) != 0)
      return -1;
    block = StorePlmMap(listing);
    count = static_cast<int32_t>(listing.entries.size());
  }
  if (block == nullptr) return -1;
  // The block is passed on by its id and nothing here keeps or frees it, so its lifetime is up to
  // whoever holds the record.
  info.mapId = platform::GlobalBlockId(block);
  return count;
}

}  // namespace

// Must come before IsFixupFileExist, since it drops a file already read. A file being written is
// left alone.
void FixupBegin(SegmentFindProc segmentFind, FileFindProc fileFind) {
  FixupState& state = State();
  state.segmentFind = segmentFind;
  state.fileFind = fileFind;
  state.haveFile = false;
  state.read = FixupContents{};
}

int IsFixupFileExist(const char* absolutePath, int32_t vendorFormat) {
  FixupState& state = State();
  state.haveFile = false;
  if (absolutePath == nullptr) return 0;
  uint64_t size = 0;
  int64_t time = 0;
  std::string text;
  if (!AbsoluteStamp(absolutePath, size, time) || !ReadWholeFile(FixupPathOf(absolutePath), text)) return 0;
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // Decoded into a local because DecodeFixup can leave some modules behind when it fails; the
  // shared state is replaced only after every check has passed.
  FixupContents contents;
  if (!DecodeFixup(bytes, contents) || contents.vendorFormat != vendorFormat || contents.absoluteSize != size ||
      contents.absoluteTime != time)
    return 0;
  state.read = std::move(contents);
  state.haveFile = true;
  return 1;
}

int32_t CreateModuleInfo(ModuleInfo* info) {
  if (info == nullptr) return -1;
  return BuildMap(*info);
}

int32_t UpdateModuleInfo(ModuleInfo* info) {
  if (info == nullptr) return -1;
  if (!NamesTerminated(*info)) {
    info->mapId = 0;
    return -1;
  }
  FixupState& state = State();
  if (state.haveFile) {
    for (const SavedModule& saved : state.read.modules) {
      // The module name must match in case here, unlike in BuildMap, and the first record with the
      // same language and name wins.
      if (saved.info.language != info->language || std::strcmp(saved.info.moduleName, info->moduleName) != 0)
        continue;
      info->mapId = 0;
      // A saved count of -1 means the module had no map when it was saved: the call then returns
      // -1 with mapId 0 and does not try the listing again.
      if (saved.count >= 0) {
        platform::HGLOBAL block = platform::GlobalAlloc(saved.map.size());
        if (block == nullptr) return -1;
        if (!saved.map.empty()) {
          std::memcpy(platform::GlobalLock(block), saved.map.data(), saved.map.size());
          platform::GlobalUnlock(block);
        }
        info->mapId = platform::GlobalBlockId(block);
      }
      CopyField(info->fileName, kFileNameSize, saved.info.fileName);
      CopyField(info->folder, kFolderSize, saved.info.folder);
      info->fixedLocation = saved.info.fixedLocation;
      info->fileFound = saved.info.fileFound;
      return saved.count;
    }
  }
  return BuildMap(*info);
}

// Drops only the file that was read. The call-backs stay, so later UpdateModuleInfo calls build
// their maps from the listings.
void CloseFixup() {
  FixupState& state = State();
  state.haveFile = false;
  state.read = FixupContents{};
}

int CreateFixupFile(const char* absolutePath, SegmentFindProc segmentFind, FileFindProc fileFind,
                    int32_t vendorFormat) {
  FixupState& state = State();
  state.segmentFind = segmentFind;
  state.fileFind = fileFind;
  state.writing = false;
  state.written = FixupContents{};
  if (absolutePath == nullptr) return 0;
  // The stamp is taken here and not at closing, so if the absolute file changes in between, the
  // finished fix-up file no longer matches it and is refused.
  if (!AbsoluteStamp(absolutePath, state.written.absoluteSize, state.written.absoluteTime)) return 0;
  state.written.vendorFormat = vendorFormat;
  state.writePath = FixupPathOf(absolutePath);
  state.writing = true;
  state.writeFailed = false;
  return 1;
}

int SaveModuleInfo(const ModuleInfo* info, int32_t count) {
  FixupState& state = State();
  if (!state.writing) return 0;
  auto fail = [&state] {
    // One failed module spoils the whole file: CloseFixupFile then writes nothing and returns 0,
    // even if later modules are saved without error.
    state.writeFailed = true;
    return 0;
  };
  if (info == nullptr || !NamesTerminated(*info)) return fail();
  SavedModule saved{};
  saved.info = *info;
  saved.info.mapId = 0;
  saved.count = count < 0 ? -1 : count;
  if (count >= 0) {
    platform::HGLOBAL block = platform::GlobalFromId(info->mapId);
    if (block == nullptr) return fail();
    auto* bytes = static_cast<const uint8_t*>(platform::GlobalLock(block));
    if (bytes == nullptr) return fail();
    saved.map.assign(bytes, bytes + platform::GlobalSize(block));
    platform::GlobalUnlock(block);
  }
  // A map that does not hold its count would be refused when read back.
  FixupContents probe;
  probe.modules.push_back(saved);
  // EncodeFixup has returned its bytes before DecodeFixup empties probe, so one object can be both
  // source and result.
  if (!DecodeFixup(EncodeFixup(probe), probe)) return fail();
  state.written.modules.push_back(std::move(saved));
  return 1;
}

int CloseFixupFile() {
  FixupState& state = State();
  if (!state.writing) return 0;
  // Cleared before the write, so a second close returns 0, as does SaveModuleInfo until the next
  // CreateFixupFile.
  state.writing = false;
  bool ok = !state.writeFailed && WriteFileReplacing(state.writePath, EncodeFixup(state.written));
  state.written = FixupContents{};
  return ok ? 1 : 0;
}

void ResetFixupState() { State() = FixupState{}; }

}  // namespace rowmend
