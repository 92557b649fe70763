// The line table: every line entry sits in two orders at once. The address
// order is one doubly linked list over all entries, ascending by address.
// The line order groups the entries of one (module id, block id) pair, each
// group ascending by line number; only group heads (the lowest line of the
// group) carry the links that chain the groups in the order they opened.
//
// The address finds walk from the line cursor as the tie rules require; a
// sorted vector of the entries, rebuilt after the table changed, lets them
// jump straight to the place the walk would reach (a walk over 20000 lines
// costs tens of microseconds, the jump well under one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "common/DebugRecords.h"
#include "debug/loader/ElementPool.h"

class TTableHolder;

class TLineElement {
 public:
  uint16_t blockId = 0;
  uint16_t moduleId = 0;
  uint32_t address = 0;
  uint32_t line = 0;  // comparisons use the low 16 bits
  // Links.
  TLineElement* nextGroup = nullptr;    // group heads only
  TLineElement* nextAddress = nullptr;
  TLineElement* nextInGroup = nullptr;
  TLineElement* prevAddress = nullptr;
  TLineElement* prevInGroup = nullptr;
  TLineElement* prevGroup = nullptr;    // group heads only

  uint16_t LineNumber() const { return static_cast<uint16_t>(line); }
  TLineElement* NextLineInModule() const { return nextInGroup; }
  int LastLineInModule() const { return nextInGroup == nullptr ? 1 : 0; }
  // On a group head: the first entry whose line is not below `line`.
  TLineElement* FindLine(unsigned short line);
  void Return_line_info(Info_Union& info) const;
};

class TLineTable {
 public:
  TLineTable() = default;
  TLineTable(const TLineTable&) = delete;
  TLineTable& operator=(const TLineTable&) = delete;
  ~TLineTable();

  ERRORCODE Add_New_Element(const LineInfo& info) {
    std::size_t added;
    return AddLines(&info, 1, added);
  }
  // Adds the lines in the order given, as Add_New_Element would one by one;
  // `added` tells how many were taken before a failure.
  ERRORCODE AddLines(const LineInfo* lines, std::size_t count, std::size_t& added);
  // The same for `count` lines that lineAt(i) gives one by one as LineInfo:
  // a reader decodes its entries straight into the table, without an array
  // of LineInfo between (that array cost an OMF load 9 instructions a line,
  // callgrind).
  template <class LineAt>
  ERRORCODE AddLinesFrom(std::size_t count, LineAt lineAt, std::size_t& added);
  TLineElement* Line_belong_block(unsigned short moduleId, unsigned short blockId) const;
  void Restart();

  ERRORCODE FindLineAddress(uint32_t address);
  ERRORCODE FindNearestLineAddress(uint32_t address);
  ERRORCODE FindNearestLineAddressBack(uint32_t address);
  TLineElement* ReturnFindLine() const { return lineCursor_; }
  unsigned short ReturnFindLineModId() const { return lineCursor_ != nullptr ? lineCursor_->moduleId : 0; }
  ERRORCODE Return_line_find(Info_Union& info) const;

  // Removes one entry from both orders and deletes it.
  ERRORCODE ExcludeLine(TLineElement* entry);
  // Trims the line list of a PL/M module; the new head of the list.
  TLineElement* PLMLines(TLineElement* head, unsigned short moduleId);
  // Links a detached group head into the group chain after (or before) `at`.
  void LinkGroupAfter(TLineElement* at, TLineElement* head);
  void LinkGroupBefore(TLineElement* at, TLineElement* head);

  // The first entry in address order and the head of the first group.
  TLineElement* head_line_address = nullptr;
  TLineElement* head_module = nullptr;

  void AttachHolder(TTableHolder* holder);

 private:
  ERRORCODE AddAnywhere(const LineInfo& info);
  void PlaceInGroup(TLineElement* entry, TLineElement*& head, TLineElement*& tail, ERRORCODE& result);
  const std::vector<TLineElement*>& ByAddress();
  void Changed() { indexValid_ = false; }
  // The index of address runs (see LineTable.cpp): the last entry whose
  // address is not above (below) the address, walking from `from`, an entry
  // not above (not below) it.
  TLineElement* LastNotAbove(uint32_t address, TLineElement* from);
  TLineElement* LastBelow(uint32_t address, TLineElement* from);
  bool BuildRuns();
  void NoteInRuns(TLineElement* entry);
  void NoteAppendedInRuns(TLineElement* first);
  void DropFromRuns(const TLineElement* entry);

  // A filter of the (module id, block id) pairs that ever headed a group:
  // Line_belong_block walks the group chain only for a pair it may find.
  // A module scope whose lines all sit in its procedures asks for a pair
  // that has no group, and the walk over every group head, one cache miss
  // each, took 4% of a synthetic OMF load's time (perf).
  static constexpr unsigned kGroupFilterBits = 4096;
  static unsigned GroupFilterBit(uint16_t moduleId, uint16_t blockId) {
    return ((uint32_t{moduleId} << 16 | blockId) * 0x9E3779B1u) >> 20;  // 12 bits
  }
  void NoteGroup(const TLineElement* head) {
    unsigned bit = GroupFilterBit(head->moduleId, head->blockId);
    groupFilter_[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  bool MayHaveGroup(uint16_t moduleId, uint16_t blockId) const {
    unsigned bit = GroupFilterBit(moduleId, blockId);
    return (groupFilter_[bit / 64] >> (bit % 64) & 1) != 0;
  }
  uint64_t groupFilter_[kGroupFilterBits / 64] = {};

  TLineElement* groupTail_ = nullptr;
  TLineElement* groupHead_ = nullptr;
  TLineElement* insertCursor_ = nullptr;
  TLineElement* lineCursor_ = nullptr;
  int32_t* lineCount_ = nullptr;  // the holder's line count; null without a holder
  ElementPool<TLineElement> pool_;
  std::vector<TLineElement*> byAddress_;
  bool indexValid_ = false;
  struct AddressRun {
    TLineElement* first;
    TLineElement* last;
  };
  std::map<uint32_t, AddressRun> runs_;
  bool runsBuilt_ = false;
};

namespace line_links {

// Two adjacent links of a line entry, as the integers of their addresses.
using LinkPair = uintptr_t __attribute__((vector_size(2 * sizeof(uintptr_t))));
inline constexpr uintptr_t kEntry = sizeof(TLineElement);
inline uintptr_t Address(const TLineElement* entry) { return reinterpret_cast<uintptr_t>(entry); }

static_assert(sizeof(TLineElement*) == sizeof(uintptr_t) &&
                  offsetof(TLineElement, nextAddress) == offsetof(TLineElement, nextGroup) + sizeof(uintptr_t) &&
                  offsetof(TLineElement, nextInGroup) == offsetof(TLineElement, nextAddress) + sizeof(uintptr_t) &&
                  offsetof(TLineElement, prevAddress) == offsetof(TLineElement, nextInGroup) + sizeof(uintptr_t) &&
                  offsetof(TLineElement, prevInGroup) == offsetof(TLineElement, prevAddress) + sizeof(uintptr_t) &&
                  offsetof(TLineElement, prevGroup) == offsetof(TLineElement, prevInGroup) + sizeof(uintptr_t),
              "the six links lie side by side in their order");

}  // namespace line_links

template <class LineAt>
ERRORCODE TLineTable::AddLinesFrom(std::size_t count, LineAt lineAt, std::size_t& added) {
  using namespace line_links;
  std::size_t i = 0;
  while (i < count) {
    // The usual case: a reader adds the lines of a group in rising order of
    // address and line, so each goes at the end of the address order and of
    // the current group, where AddAnywhere would place it too. Such a run is
    // made side by side in the pool with its ends kept in registers. An OMF
    // line took 55 instructions, its decoding included, when each was taken
    // from the pool and linked through the table's members, and 29 here
    // (callgrind, synthetic OMF of 20000 lines).
    TLineElement* last = insertCursor_;
    if (last != nullptr && last->nextAddress == nullptr && groupTail_ != nullptr) {
      const uint16_t moduleId = groupHead_->moduleId;
      const uint16_t blockId = groupHead_->blockId;
      TLineElement* tail = groupTail_;
      uint32_t address = last->address;
      uint16_t lineNumber = tail->LineNumber();
      std::size_t first = i;
      for (;;) {
        std::size_t room;
        TLineElement* run = pool_.AllocateRun(count - i, room);
        if (run == nullptr) break;
        TLineElement* entry = run;
        // Inside the run every entry's neighbours in both orders are the
        // entries beside it in memory: the links are written as three pairs
        // that move on by one entry each step, and the run's two ends are
        // mended after the loop.
        LinkPair groupAndNextAddress = {0, Address(run) + kEntry};
        LinkPair nextInGroupAndPrevAddress = {Address(run) + kEntry, Address(run) - kEntry};
        LinkPair prevInGroupAndGroup = {Address(run) - kEntry, 0};
        std::size_t at = i;
        for (TLineElement* stop = run + room; entry != stop; ++entry, ++at) {
          const LineInfo info = lineAt(at);
          if (info.moduleId != moduleId || info.blockId != blockId || info.address < address ||
              static_cast<uint16_t>(info.line) < lineNumber)
            break;
          address = info.address;
          lineNumber = static_cast<uint16_t>(info.line);
          entry->blockId = info.blockId;
          entry->moduleId = info.moduleId;
          entry->address = info.address;
          entry->line = info.line;
          std::memcpy(static_cast<void*>(&entry->nextGroup), &groupAndNextAddress, sizeof(LinkPair));
          std::memcpy(static_cast<void*>(&entry->nextInGroup), &nextInGroupAndPrevAddress, sizeof(LinkPair));
          std::memcpy(static_cast<void*>(&entry->prevInGroup), &prevInGroupAndGroup, sizeof(LinkPair));
          groupAndNextAddress += LinkPair{0, kEntry};
          nextInGroupAndPrevAddress += LinkPair{kEntry, kEntry};
          prevInGroupAndGroup += LinkPair{kEntry, 0};
        }
        std::size_t used = static_cast<std::size_t>(entry - run);
        if (used != 0) {
          run->prevAddress = last;
          run->prevInGroup = tail;
          last->nextAddress = run;
          tail->nextInGroup = run;
          last = tail = entry - 1;
          last->nextAddress = last->nextInGroup = nullptr;
          if (runsBuilt_) NoteAppendedInRuns(run);
        }
        pool_.GiveBackRun(used);
        i += used;
        if (used < room || i == count) break;  // the run ended, or the chunk is full: go on in the next
      }
      if (i != first) {
        Changed();
        insertCursor_ = last;
        groupTail_ = tail;
        if (lineCount_ != nullptr) *lineCount_ += static_cast<int32_t>(i - first);
        continue;  // the line that ended the run, if any, goes the general way
      }
    }
    if (ERRORCODE result = AddAnywhere(lineAt(i)); result != EC_OK) {
      added = i;
      return result;
    }
    ++i;
  }
  added = count;
  return EC_OK;
}
