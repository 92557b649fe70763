// The source-file table and the frame table. Frame arithmetic is done in 64
// bits, so a range ending at 0xFFFFFFFF never wraps to address 0.
#include "debug/loader/FileFrameTables.h"

#include <cstring>
#include <new>

namespace {

// Keeps two linked lists, the source files in order of arrival and the code ranges in ascending
// order. In both tables a find call sets a cursor and the matching Return call copies the entry
// under it into the caller's record, so the find comes first. File names are cut to fit that
// record and always terminated. New ranges are refused if they overlap a recorded one and merged
// if they touch one.
void CopyName(char* to, std::size_t room, const std::string& from) {
  std::size_t n = std::min(from.size(), room - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

// ---- Files ----

TFileTable::~TFileTable() {
  for (TFileElement* entry = first_; entry != nullptr;) {
    TFileElement* next = entry->next;
    delete entry;
    entry = next;
  }
}

// A null name is stored as an empty one. Ids and indexes are not checked for duplicates.
ERRORCODE TFileTable::Append(const char* name, uint16_t id, uint16_t index) {
  TFileElement* entry = new (std::nothrow) TFileElement;
  if (entry == nullptr) return EC_NOMEMORY;
  entry->name = name != nullptr ? name : "";
  entry->fileId = id;
  entry->fileIndex = index;
  // The first entry also becomes the cursor, so Return_file_find has an answer before any search.
  if (last_ != nullptr) last_->next = entry;
  else first_ = cursor_ = entry;
  last_ = entry;
  return EC_OK;
}

ERRORCODE TFileTable::Abs_file(const char* path) { return Append(path, 0, 0); }

ERRORCODE TFileTable::Add_New_Element(const FileInfo& info) {
  // The name is copied and terminated here because a name that fills its array may lack a
  // terminator, and Append needs one.
  char name[kFileNameLength];
  std::memcpy(name, info.name, sizeof name);
  name[sizeof name - 1] = '\0';
  return Append(name, info.fileId, info.fileIndex);
}

// With duplicate ids the entry added first wins.
TFileElement* TFileTable::FilePointer(unsigned short id) const {
  for (TFileElement* entry = first_; entry != nullptr; entry = entry->next)
    if (entry->fileId == id) return entry;
  return nullptr;
}

TFileElement* TFileTable::GetFilePtrByIndex(unsigned short index) const {
  for (TFileElement* entry = first_; entry != nullptr; entry = entry->next)
    if (entry->fileIndex == index) return entry;
  return nullptr;
}

// Returns 0 for found and 1 for not found. A miss clears the cursor, so Return_file_find then
// fails until a later search hits or Restart is called.
int TFileTable::Find_file_in_module(unsigned short id) {
  cursor_ = FilePointer(id);
  return cursor_ != nullptr ? 0 : 1;
}

ERRORCODE TFileTable::Return_file_find(Info_Union& info) const {
  if (cursor_ == nullptr) return EC_FAIL;
  info.file.fileId = cursor_->fileId;
  CopyName(info.file.name, sizeof info.file.name, cursor_->name);
  return EC_OK;
}

// ---- Frames ----

TFrameElement* TFrameElement::FindFrame(uint32_t address) {
  // Both ends belong to the range, so start equal to end holds one address.
  for (TFrameElement* range = this; range != nullptr; range = range->next)
    if (range->start <= address && address <= range->end) return range;
  return nullptr;
}

void TFrameElement::Flush(TFrameElement* chain) {
  while (chain != nullptr) {
    TFrameElement* next = chain->next;
    delete chain;
    chain = next;
  }
}

void TFrameElement::Return_frame_info(Info_Union& info) const {
  info.frame.start = start;
  info.frame.end = end;
}

ERRORCODE TFrameTable::Add_New_Element(const FrameInfo& info, TFrameElement** list, int useList) {
  // A nonzero useList with a null list falls back to the table's own list.
  TFrameElement** head = useList != 0 && list != nullptr ? list : &first_;
  const uint64_t s = info.start;
  const uint64_t e = info.end;
  if (e < s) return EC_OVERLAP;  // an inverted range cannot be recorded
  auto make = [&](TFrameElement* next) -> TFrameElement* {
    TFrameElement* range = new (std::nothrow) TFrameElement;
    if (range == nullptr) return nullptr;
    range->start = info.start;
    range->end = info.end;
    range->next = next;
    return range;
  };
  TFrameElement* first = *head;
  if (first == nullptr) {
    TFrameElement* range = make(nullptr);
    if (range == nullptr) return EC_NOMEMORY;
    *head = range;
    return EC_OK;
  }
  if (s <= first->start) {
    // With a first range from 0x100, a new 0x000-0x0FF touches it and moves its start to 0, while
    // 0x000-0x100 shares an address and is refused.
    if (s == first->start || e + 1 > first->start) return EC_OVERLAP;
    if (e + 1 == first->start) {
      first->start = info.start;
      return EC_OK;
    }
    TFrameElement* range = make(first);
    if (range == nullptr) return EC_NOMEMORY;
    *head = range;
    return EC_OK;
  }
  // The first range starts below s here, so the loop stops at the last range that does. Only it
  // and its successor can conflict with or touch the new one.
  TFrameElement* previous = first;
  while (previous->next != nullptr && previous->next->start < s) previous = previous->next;
  TFrameElement* following = previous->next;
  if (uint64_t{previous->end} >= s) return EC_OVERLAP;             // starts inside P
  if (following != nullptr && e >= following->start) return EC_OVERLAP;  // reaches into N
  // Closing a gap joins three ranges: adding 0x100-0x1FF between 0x000-0x0FF and 0x200-0x2FF
  // leaves one range, 0x000-0x2FF.
  if (uint64_t{previous->end} + 1 == s) {
    previous->end = info.end;
    if (following != nullptr && uint64_t{following->start} == e + 1) {
      previous->end = following->end;
      previous->next = following->next;
      delete following;
    }
    return EC_OK;
  }
  if (following != nullptr && uint64_t{following->start} == e + 1) {
    following->start = info.start;
    return EC_OK;
  }
  // Allocated before any link changes, so running out of memory leaves the list as it was.
  TFrameElement* range = make(following);
  if (range == nullptr) return EC_NOMEMORY;
  previous->next = range;
  return EC_OK;
}

// Returns 0 for found, like Find_file_in_module; an empty table gives 1.
int TFrameTable::Find_frame(uint32_t address) {
  cursor_ = first_ != nullptr ? first_->FindFrame(address) : nullptr;
  return cursor_ != nullptr ? 0 : 1;
}

ERRORCODE TFrameTable::Return_frame_find(Info_Union& info) const {
  if (cursor_ == nullptr) return EC_FAIL;
  cursor_->Return_frame_info(info);
  return EC_OK;
}
