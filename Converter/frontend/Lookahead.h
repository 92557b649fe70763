// CpppLookahead: a small recursive-descent recogniser of declarations that
// reads ahead in the token buffer where EC++ text can be read both as a
// declaration and as an expression. Edits (marker insertions and re-codes)
// are logged by level, not applied: a failed alternative rejects its level
// and costs nothing in the buffer; commit applies the accepted edits, the
// highest offset first so that the offsets still to apply stay valid.
// The commit hands all edits to the token buffer at once, which places them
// in one pass over the records.
//
// Every recogniser returns the offset just after what it recognised, or -1.
// Recursion is bounded (kDepthLimit): a nesting deeper than that fails the
// recognition, and the parser then reports it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Converter/frontend/ParseValue.h"
#include "Converter/frontend/Scratch.h"

class CpppDeclContext;
class CpppTokenBuffer;

struct CpppLookaheadEdit {
  int32_t offset;
  int32_t code;
  int32_t level;  // -1 rejected, -2 applied
  bool insert;    // insert a token with the code before the offset, else re-code
};

class CpppLookahead {
 public:
  static constexpr int kDepthLimit = 200;

  explicit CpppLookahead(CpppTokenBuffer& buffer) : buffer_(buffer) {}
  CpppLookahead(const CpppLookahead&) = delete;
  CpppLookahead& operator=(const CpppLookahead&) = delete;

  // Edit log.
  int newLevel() {
    ++level_;
    if (levelStart_.size() <= static_cast<std::size_t>(level_)) levelStart_.resize(static_cast<std::size_t>(level_) + 1);
    levelStart_[static_cast<std::size_t>(level_)] = edits_.size();
    return level_;
  }
  void recordInsert(int32_t offset, int32_t code) { edits_.push_back({offset, code, level_, true}); }
  void recordRetag(int32_t offset, int32_t code) { edits_.push_back({offset, code, level_, false}); }
  void accept(int level);
  void reject(int level);
  void commit();

  // Recognisers used by the driver.
  int32_t scanDeclaration(int32_t at, bool ctorInitAllowed, bool specifiersRequired, bool bitFieldsAllowed);
  int32_t paramDecl(int32_t at);
  int32_t typeId(int32_t at);
  int32_t typeInParens(int32_t at);
  // The end of the declaration specifiers from `at` (at itself when there
  // are none, -1 when they are malformed).
  int32_t specifiersEnd(int32_t at) {
    int32_t lastName = -1;
    return declSpecifiers(at, lastName);
  }

  int32_t peek(int32_t offset);
  CpppParseValue peekValue(int32_t offset);

 private:
  int32_t declSpecifiers(int32_t at, int32_t& lastName);
  int32_t typeSpecifiers(int32_t at);
  int32_t skipTypeName(int32_t at);
  int32_t passToEnumName(int32_t at);
  int32_t classSpecifier(int32_t at);
  int32_t declarator(int32_t at);
  int32_t skipPtrOperators(int32_t at);
  int32_t declaratorId(int32_t at);
  CpppDeclContext* qualifiedMemberScope(int32_t id, int32_t end);
  int32_t operatorSymbol(int32_t at);
  int32_t conversionType(int32_t at);
  int32_t declaratorSuffixes(int32_t at);
  int32_t paramList(int32_t at);
  int32_t abstractDeclarator(int32_t at);
  int32_t initializer(int32_t at);
  int32_t skipInitializer(int32_t at, bool parenthesised);
  int32_t skipSpecArgs(int32_t at);
  // 8051 attributes: the keyword at `at`, then its argument; -1 when the
  // keyword is not there or the argument is malformed.
  int32_t atSpec(int32_t at);
  int32_t taskSpec(int32_t at);
  int32_t usingSpec(int32_t at);
  int32_t interruptSpec(int32_t at);
  int32_t specAfter(int32_t at, int32_t keyword);
  int32_t bitField(int32_t at);
  int32_t ctorInitializer(int32_t at);
  int32_t declaratorList(int32_t at, bool bitFieldsAllowed);

  bool enter() {
    if (++depth_ <= kDepthLimit) return true;
    ++depthHits_;
    return false;
  }
  void leave() { --depth_; }

  CpppTokenBuffer& buffer_;
  // The log and the level starts are borrowed lists: a look-ahead runs for
  // every declaration, and its own lists cost three allocations each time
  // (callgrind, 10k lines of overloads: 36 000).
  CpppScratch<CpppLookaheadEdit, CpppLookahead> editLog_;
  std::vector<CpppLookaheadEdit>& edits_ = *editLog_;
  // Where each open level began in the edit log: an edit of level L or
  // higher was logged after level L opened, so accept and reject look at
  // that tail only (a walk over the whole log made a parameter list of n
  // parameters cost n squared).
  CpppScratch<std::size_t, CpppLookahead> levelStarts_;
  std::vector<std::size_t>& levelStart_ = *levelStarts_;
  int level_ = 0;
  int32_t cachedOffset_ = -1;
  int32_t cachedCode_ = 0;
  uint64_t cachedEdits_ = ~uint64_t{0};  // the buffer's edit count when cached (an insertion moves tokens)
  int depth_ = 0;
  int depthHits_ = 0;  // recognitions cut short by kDepthLimit
  // Offsets where a parameter list failed, valid while the buffer's edit
  // count stays failedListsEdits_ (an insertion moves the offsets), with
  // the depth it failed at: a failure the depth limit caused holds only at
  // that depth or deeper (nearer the top the same list may pass), any
  // other holds at every depth (0).
  std::unordered_map<int32_t, int> failedLists_;
  uint64_t failedListsEdits_ = ~uint64_t{0};
};
