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

  // A filter of the (module id, block id) pairs that ever headed a group:
  // Line_belong_block walks the group chain only for a pair it may find.
  // A module scope whose lines all sit in its procedures asks for a pair
  // that has no group, and the walk over every group head, one cache miss
  // each, was the largest cost of closing scopes (perf, synthetic OMF).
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
};
