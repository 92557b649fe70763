// Line entries in address order and in line groups, and the address finds.
//
// Adding walks the address list from the nearer of the head and the
// insertion cursor, so a reader that adds lines in rising address order pays
// one step per line. The finds reproduce the walks from the line cursor, but
// jump through a sorted vector of the entries (rebuilt after a change) to the
// entry the walk would stop on; only the choice among entries of one address
// walks the list.
#include "debug/loader/LineTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

#include "debug/loader/TableHolder.h"

TLineElement* TLineElement::FindLine(unsigned short wanted) {
  if (wanted < LineNumber()) return nullptr;
  for (TLineElement* entry = this; entry != nullptr; entry = entry->nextInGroup)
    if (entry->LineNumber() >= wanted) return entry;
  return nullptr;
}

void TLineElement::Return_line_info(Info_Union& info) const {
  info.line.blockId = blockId;
  info.line.moduleId = moduleId;
  info.line.address = address;
  info.line.line = line;
}

TLineTable::~TLineTable() {
  // The entries go with the pool.
  head_line_address = nullptr;
  head_module = nullptr;
}

void TLineTable::AttachHolder(TTableHolder* holder) { lineCount_ = holder != nullptr ? &holder->lineCount : nullptr; }

void TLineTable::Restart() {
  groupTail_ = nullptr;
  insertCursor_ = lineCursor_ = head_line_address;
  groupHead_ = head_module;
}

TLineElement* TLineTable::Line_belong_block(unsigned short moduleId, unsigned short blockId) const {
  if (!MayHaveGroup(moduleId, blockId)) return nullptr;
  for (TLineElement* group = groupHead_; group != nullptr; group = group->prevGroup)
    if (group->moduleId == moduleId && group->blockId == blockId) return group;
  return nullptr;
}

void TLineTable::LinkGroupAfter(TLineElement* at, TLineElement* head) {
  NoteGroup(head);
  head->prevGroup = at;
  head->nextGroup = at != nullptr ? at->nextGroup : head_module;
  if (head->nextGroup != nullptr) head->nextGroup->prevGroup = head;
  if (at != nullptr) at->nextGroup = head;
  else head_module = head;
}

void TLineTable::LinkGroupBefore(TLineElement* at, TLineElement* head) {
  LinkGroupAfter(at != nullptr ? at->prevGroup : nullptr, head);
}

// Takes over the group links of `from` (a head) for `to`.
static void HandOverGroupLinks(TLineElement* from, TLineElement* to, TLineElement*& firstGroup) {
  to->prevGroup = from->prevGroup;
  to->nextGroup = from->nextGroup;
  if (to->prevGroup != nullptr) to->prevGroup->nextGroup = to;
  if (to->nextGroup != nullptr) to->nextGroup->prevGroup = to;
  if (firstGroup == from) firstGroup = to;
  from->prevGroup = from->nextGroup = nullptr;
}

void TLineTable::PlaceInGroup(TLineElement* entry, TLineElement*& head, TLineElement*& tail, ERRORCODE& result) {
  uint16_t line = entry->LineNumber();
  if (line < head->LineNumber()) {
    HandOverGroupLinks(head, entry, head_module);
    entry->nextInGroup = head;
    head->prevInGroup = entry;
    head = entry;
    return;
  }
  if (line >= tail->LineNumber()) {
    tail->nextInGroup = entry;
    entry->prevInGroup = tail;
    tail = entry;
    return;
  }
  TLineElement* after = tail;
  while (after != nullptr && after->LineNumber() > line) after = after->prevInGroup;
  if (after == nullptr) {
    result = EC_INCONSISTENT;
    return;
  }
  entry->nextInGroup = after->nextInGroup;
  entry->prevInGroup = after;
  if (after->nextInGroup != nullptr) after->nextInGroup->prevInGroup = entry;
  after->nextInGroup = entry;
}

ERRORCODE TLineTable::AddLines(const LineInfo* lines, std::size_t count, std::size_t& added) {
  return AddLinesFrom(count, [lines](std::size_t i) { return lines[i]; }, added);
}

// ---- The index of address runs ----
//
// A walk over the address list is one step per entry passed: lines that go
// in among many entries of their own or nearby addresses (procedures whose
// lines share addresses, a reader meeting modules out of address order) made
// every insertion a walk over most of the table, and a synthetic load of
// 20000 symbols spent three quarters of its instructions in those walks
// (callgrind). A walk therefore goes only a few steps; a longer one is
// answered by an ordered map of each address to the first and last entry of
// its run. The map is built on the first long walk and kept up to date from
// then on, so a reader that adds in rising order never pays for it.

namespace {
constexpr int kWalkSteps = 16;
}  // namespace

bool TLineTable::BuildRuns() {
  if (runsBuilt_) return true;
  try {
    runs_.clear();
    for (TLineElement* entry = head_line_address; entry != nullptr; entry = entry->nextAddress) {
      auto at = runs_.emplace_hint(runs_.end(), entry->address, AddressRun{entry, entry});
      at->second.last = entry;
    }
    runsBuilt_ = true;
  } catch (const std::bad_alloc&) {
    runs_.clear();  // the walks go the whole way instead
  }
  return runsBuilt_;
}

void TLineTable::NoteInRuns(TLineElement* entry) {
  try {
    auto [at, made] = runs_.try_emplace(entry->address, AddressRun{entry, entry});
    if (made) return;
    if (entry->prevAddress == at->second.last) at->second.last = entry;
    if (entry->nextAddress == at->second.first) at->second.first = entry;
  } catch (const std::bad_alloc&) {
    runs_.clear();  // built again from the list when next needed
    runsBuilt_ = false;
  }
}

void TLineTable::NoteAppendedInRuns(TLineElement* first) {
  for (TLineElement* entry = first; entry != nullptr && runsBuilt_; entry = entry->nextAddress) NoteInRuns(entry);
}

void TLineTable::DropFromRuns(const TLineElement* entry) {
  auto at = runs_.find(entry->address);
  if (at == runs_.end()) return;
  AddressRun& run = at->second;
  if (run.first == entry && run.last == entry) {
    runs_.erase(at);
    return;
  }
  if (run.first == entry) run.first = entry->nextAddress;
  if (run.last == entry) run.last = entry->prevAddress;
}

TLineElement* TLineTable::LastNotAbove(uint32_t address, TLineElement* from) {
  TLineElement* last = from;
  for (int step = 0;; ++step) {
    if (last->nextAddress == nullptr || last->nextAddress->address > address) return last;
    if (step == kWalkSteps && BuildRuns()) break;  // without the map the walk goes on
    last = last->nextAddress;
  }
  auto after = runs_.upper_bound(address);
  return after != runs_.begin() ? std::prev(after)->second.last : nullptr;
}

TLineElement* TLineTable::LastBelow(uint32_t address, TLineElement* from) {
  TLineElement* walk = from;
  for (int step = 0;; ++step) {
    if (walk == nullptr || walk->address < address) return walk;
    if (step == kWalkSteps && BuildRuns()) break;
    walk = walk->prevAddress;
  }
  auto at = runs_.lower_bound(address);
  return at != runs_.begin() ? std::prev(at)->second.last : nullptr;
}

ERRORCODE TLineTable::AddAnywhere(const LineInfo& info) {
  TLineElement* entry = pool_.New();
  if (entry == nullptr) return EC_NOMEMORY;
  entry->blockId = info.blockId;
  entry->moduleId = info.moduleId;
  entry->address = info.address;
  entry->line = info.line;
  Changed();

  // 1. The address order: after the entry found by a walk from the head or
  // the insertion cursor, whichever is nearer. Walking forward places the
  // entry behind every entry of its address, walking back before them.
  TLineElement* previous = nullptr;  // null: the new head
  if (head_line_address != nullptr && entry->address >= head_line_address->address) {
    if (insertCursor_ == nullptr || entry->address >= insertCursor_->address) {
      previous = LastNotAbove(entry->address, insertCursor_ != nullptr ? insertCursor_ : head_line_address);
    } else if (insertCursor_->address - entry->address <= entry->address - head_line_address->address) {
      previous = LastBelow(entry->address, insertCursor_);
    } else {
      previous = LastNotAbove(entry->address, head_line_address);
    }
  }
  TLineElement* next = previous != nullptr ? previous->nextAddress : head_line_address;
  entry->prevAddress = previous;
  entry->nextAddress = next;
  if (next != nullptr) next->prevAddress = entry;
  if (previous != nullptr) previous->nextAddress = entry;
  else head_line_address = entry;
  if (runsBuilt_) NoteInRuns(entry);
  insertCursor_ = entry;
  if (lineCount_ != nullptr) ++*lineCount_;

  // 2. The group.
  ERRORCODE result = EC_OK;
  if (groupHead_ == nullptr) {
    head_module = groupHead_ = groupTail_ = entry;
    NoteGroup(entry);
    return EC_OK;
  }
  if (entry->moduleId == groupHead_->moduleId) {
    if (entry->blockId == groupHead_->blockId) {
      if (groupTail_ == nullptr) {
        groupTail_ = groupHead_;
        while (groupTail_->nextInGroup != nullptr) groupTail_ = groupTail_->nextInGroup;
      }
      PlaceInGroup(entry, groupHead_, groupTail_, result);
      return result;
    }
    for (TLineElement* group = groupHead_->prevGroup; group != nullptr && group->moduleId == entry->moduleId;
         group = group->prevGroup) {
      if (group->blockId != entry->blockId) continue;
      TLineElement* head = group;
      TLineElement* tail = group;
      while (tail->nextInGroup != nullptr) tail = tail->nextInGroup;
      PlaceInGroup(entry, head, tail, result);
      return result;
    }
  }
  // A new group after the current one.
  if (groupTail_ != nullptr) groupTail_->nextInGroup = nullptr;
  LinkGroupAfter(groupHead_, entry);
  groupHead_ = groupTail_ = entry;
  return EC_OK;
}

const std::vector<TLineElement*>& TLineTable::ByAddress() {
  if (!indexValid_) {
    byAddress_.clear();
    for (TLineElement* entry = head_line_address; entry != nullptr; entry = entry->nextAddress)
      byAddress_.push_back(entry);
    indexValid_ = true;
  }
  return byAddress_;
}

namespace {

auto LowerBound(const std::vector<TLineElement*>& entries, uint32_t address) {
  return std::lower_bound(entries.begin(), entries.end(), address,
                          [](const TLineElement* e, uint32_t a) { return e->address < a; });
}

auto UpperBound(const std::vector<TLineElement*>& entries, uint32_t address) {
  return std::upper_bound(entries.begin(), entries.end(), address,
                          [](uint32_t a, const TLineElement* e) { return a < e->address; });
}

}  // namespace

ERRORCODE TLineTable::FindLineAddress(uint32_t address) {
  const auto& entries = ByAddress();
  if (entries.empty()) return EC_FAIL;
  TLineElement* from = lineCursor_ != nullptr ? lineCursor_ : head_line_address;
  bool backward = address < from->address;
  TLineElement* reached;
  if (backward) {
    auto upper = UpperBound(entries, address);  // the walk back stops on the last entry not above
    if (upper == entries.begin()) return EC_FAIL;
    reached = *(upper - 1);
  } else {
    auto lower = LowerBound(entries, address);  // forward (or back to the run's first) stops here
    if (lower == entries.end()) return EC_FAIL;
    reached = *lower;
  }
  lineCursor_ = reached;
  if (reached->address != address) return EC_FAIL;
  // The tie rule: among the run of entries with this address, scanning in
  // the walk's direction from the entry first reached (module m, line L),
  // an entry of module m whose line is above L takes the cursor; an entry of
  // another module takes it, and m becomes its module, when it has a
  // follower in its group, a next entry by address exists and that entry
  // has a follower in its group. L stays the first reached entry's line
  // throughout, also after m changed: so the cursor ends on the last entry
  // in the scan that passes, not on the highest line.
  uint16_t module = reached->moduleId;
  const uint16_t line = reached->LineNumber();
  for (TLineElement* entry = backward ? reached->prevAddress : reached->nextAddress;
       entry != nullptr && entry->address == address; entry = backward ? entry->prevAddress : entry->nextAddress) {
    if (entry->moduleId == module) {
      if (entry->LineNumber() > line) lineCursor_ = entry;
    } else if (entry->nextInGroup != nullptr && entry->nextAddress != nullptr &&
               entry->nextAddress->nextInGroup != nullptr) {
      lineCursor_ = entry;
      module = entry->moduleId;
    }
  }
  return EC_OK;
}

ERRORCODE TLineTable::FindNearestLineAddress(uint32_t address) {
  const auto& entries = ByAddress();
  if (entries.empty() || address < entries.front()->address) return EC_FAIL;
  auto upper = UpperBound(entries, address);
  if (upper == entries.end()) return EC_FAIL;
  lineCursor_ = *upper;
  return EC_OK;
}

ERRORCODE TLineTable::FindNearestLineAddressBack(uint32_t address) {
  const auto& entries = ByAddress();
  if (entries.empty()) return EC_FAIL;
  TLineElement* from = lineCursor_ != nullptr ? lineCursor_ : head_line_address;
  if (address < from->address) {
    auto upper = UpperBound(entries, address);
    if (upper == entries.begin()) return EC_FAIL;
    lineCursor_ = *(upper - 1);
    return EC_OK;
  }
  auto lower = LowerBound(entries, address);
  if (lower == entries.end()) return EC_FAIL;
  TLineElement* entry = *lower;
  if (entry->address != address && entry->prevAddress != nullptr) entry = entry->prevAddress;
  lineCursor_ = entry;
  return EC_OK;
}

ERRORCODE TLineTable::Return_line_find(Info_Union& info) const {
  if (lineCursor_ == nullptr) return EC_FAIL;
  lineCursor_->Return_line_info(info);
  return EC_OK;
}

ERRORCODE TLineTable::ExcludeLine(TLineElement* entry) {
  if (entry == nullptr) return EC_FAIL;
  Changed();
  if (runsBuilt_) DropFromRuns(entry);
  // Address order.
  if (entry->prevAddress != nullptr) entry->prevAddress->nextAddress = entry->nextAddress;
  else head_line_address = entry->nextAddress;
  if (entry->nextAddress != nullptr) entry->nextAddress->prevAddress = entry->prevAddress;
  // Line order. A head is recognised by having no predecessor in its group.
  bool isHead = entry->prevInGroup == nullptr;
  TLineElement* follower = entry->nextInGroup;
  if (!isHead) {
    entry->prevInGroup->nextInGroup = follower;
    if (follower != nullptr) follower->prevInGroup = entry->prevInGroup;
    if (groupTail_ == entry) groupTail_ = entry->prevInGroup;
  } else if (follower == nullptr) {
    if (entry->prevGroup != nullptr) entry->prevGroup->nextGroup = entry->nextGroup;
    if (entry->nextGroup != nullptr) entry->nextGroup->prevGroup = entry->prevGroup;
    if (head_module == entry) head_module = entry->nextGroup;
    if (groupHead_ == entry) {
      groupHead_ = entry->prevGroup != nullptr ? entry->prevGroup : entry->nextGroup;
      groupTail_ = nullptr;  // found again from the head when needed
    }
  } else {
    follower->prevInGroup = nullptr;
    HandOverGroupLinks(entry, follower, head_module);
    if (groupHead_ == entry) groupHead_ = follower;
  }
  if (groupTail_ == entry) groupTail_ = nullptr;
  if (insertCursor_ == entry) insertCursor_ = entry->prevAddress != nullptr ? entry->prevAddress : head_line_address;
  if (lineCursor_ == entry) lineCursor_ = nullptr;
  *entry = TLineElement{};  // unlinked; its memory goes with the pool
  return EC_OK;
}

TLineElement* TLineTable::PLMLines(TLineElement* head, unsigned short moduleId) {
  if (head == nullptr) return head;
  TLineElement* last = head;
  while (last->nextInGroup != nullptr) last = last->nextInGroup;
  uint32_t lastAddress = last->address;
  // The run at the end of the list that shares the last entry's address.
  while (last != nullptr && last != head && last->address == lastAddress) {
    TLineElement* before = last->prevInGroup;
    if (ExcludeLine(last) != EC_OK) return head;
    last = before;
  }
  if (last == head && head->address == lastAddress) {
    TLineElement* follower = head->nextInGroup;
    if (ExcludeLine(head) != EC_OK) return head;
    head = follower;
    if (head == nullptr) return nullptr;
  }
  if (moduleId >= 2) {
    TLineElement* follower = head->nextInGroup;
    if (ExcludeLine(head) != EC_OK) return head;
    head = follower;
  }
  return head;
}
