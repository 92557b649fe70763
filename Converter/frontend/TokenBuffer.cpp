// Token records, delivery and reopen. Records are plain values in one
// growable array, reused from index 0 whenever every buffered token has been
// delivered; insertion and removal move the later records as a block.
//
// Delivery of one token: refill when drained, reopen after a boundary token,
// run the declaration lookahead when a restart was asked for, classify the
// token and let the lookahead driver observe it, then hand it over.
#include "Converter/frontend/TokenBuffer.h"

#include <algorithm>

#include "Converter/frontend/Library.h"
#include "Converter/frontend/LookaheadDriver.h"
#include "Converter/frontend/MemberTypeScan.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/frontend/Scanner.h"
#include "Converter/frontend/TokenCodes.h"

namespace {

// Codes that reopen re-codes or stops at.
bool isRecodable(int32_t code) {
  return code == CpppTok::Enum || (code >= 355 && code <= 358) || code == 361 || (code >= 364 && code <= 367) ||
         code == CpppTok::OtherName || code == CpppTok::Identifier;
}

}  // namespace

CpppTokenBuffer::CpppTokenBuffer()
    : driver_(std::make_unique<CpppLookaheadDriver>(*this)), memberTypes_(std::make_unique<CpppMemberTypeScan>(*this)) {}

CpppTokenBuffer::~CpppTokenBuffer() = default;

void CpppTokenBuffer::reset() {
  read_ = 0;
  count_ = 0;
  recodable_.clear();
  recodableStart_ = 0;
  boundary_ = false;
  restart_ = true;
  delivered_ = false;
  fault_.clear();
  holding_ = false;  // dropped like the records not delivered
  driver_->reset();
  memberTypes_->reset();
  CpppScanner::clearValue();
}

CpppToken CpppTokenBuffer::scan() {
  if (holding_) {
    holding_ = false;
    return held_;
  }
  CpppToken token;
  token.code = CpppScanner::CPPP_real_yylex();
  token.value = CpppScanner::takeValue();
  token.position = CpppScanner::currentSourcePosition();
  token.textAt = static_cast<uint32_t>(CpppScanner::lastTextOffset());
  token.textLength = static_cast<uint32_t>(CpppScanner::lastText().size());
  return token;
}

int32_t CpppTokenBuffer::fill() {
  CpppToken scanned = scan();
  // "a" "b" is the one literal "ab"; the first token that is no string
  // literal is held for the next fill.
  while (scanned.code == CpppTok::String) {
    CpppToken next = scan();
    if (next.code != CpppTok::String) {
      held_ = next;
      holding_ = true;
      break;
    }
    CpppParserNodes::joinStringLiterals(scanned.value.node, next.value.node);
    scanned.textLength = next.textAt + next.textLength - scanned.textAt;
  }
  int32_t code = scanned.code;
  // A scanner fault (a token over its limit) ends the parse with its text,
  // whichever read met it.
  if (code == -2 && fault_.empty()) fault_ = CpppScanner::errorText();
  CpppToken& token = records_[count_];
  token = scanned;
  ++count_;
  noteCode(count_ - 1);
  return code;
}

void CpppTokenBuffer::noteCode(int32_t index) {
  CpppToken& token = records_[index];
  if (token.indexed || !isRecodable(token.code)) return;
  token.indexed = true;
  auto at = std::lower_bound(recodable_.begin() + static_cast<std::ptrdiff_t>(recodableStart_), recodable_.end(), index);
  recodable_.insert(at, index);
}

CpppToken* CpppTokenBuffer::scanUpTo(int32_t offset) {
  int32_t index = read_ + offset;
  if (index < 0) {
    if (fault_.empty()) fault_ = "negative token record index";
    return nullptr;
  }
  while (index >= count_) {
    fill();
  }
  return &records_[index];
}

void CpppTokenBuffer::retag(int32_t offset, int32_t code) {
  if (CpppToken* token = record(offset)) {
    token->code = code;
    noteCode(read_ + offset);
  }
}

void CpppTokenBuffer::replace(int32_t offset, int32_t code, const CpppParseValue& value) {
  if (CpppToken* token = record(offset)) {
    token->code = code;
    token->value = value;
    noteCode(read_ + offset);
  }
}

int32_t CpppTokenBuffer::insert(int32_t offset, int32_t code) {
  singleEdit_.assign(1, {offset, code, true});
  applyEdits(singleEdit_);
  return count_;
}

// The edits, ascending by offset (equal offsets in the order given), land in
// one walk over the records between the read index and the highest edit, or
// between the lowest edit and the end, whichever is shorter. Walking the
// front uses the delivered records before the read index as room for the
// markers, so an edit near the read index costs the few tokens up to it and
// not the whole scanned-ahead tail (a class body of n members scanned once
// cost n squared when every commit moved the rest of the body).
void CpppTokenBuffer::applyEdits(const std::vector<CpppTokenEdit>& edits) {
  if (edits.empty()) return;
  std::vector<std::size_t>& order = editOrder_;
  order.resize(edits.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (order.size() > 1)
    std::stable_sort(order.begin(), order.end(),
                     [&edits](std::size_t a, std::size_t b) { return edits[a].offset < edits[b].offset; });
  int32_t lowest = edits[order.front()].offset, highest = edits[order.back()].offset;
  if (!record(lowest) || !record(highest)) return;
  int32_t first = read_ + lowest, last = read_ + highest;
  int32_t inserts = 0;
  for (const CpppTokenEdit& edit : edits) inserts += edit.insert ? 1 : 0;
  ++editCount_;
  // A marker copies the token then at its offset; a re-code changes that
  // token. Markers at one offset stand before it, the later one first.
  auto place = [&](int32_t index, std::size_t& next, std::vector<CpppToken>& group) {
    group.assign(1, records_[index]);
    for (; next < order.size() && read_ + edits[order[next]].offset == index; ++next) {
      const CpppTokenEdit& edit = edits[order[next]];
      if (edit.insert) {
        CpppToken marker = group.front();
        marker.code = edit.code;
        marker.indexed = false;
        group.insert(group.begin(), marker);
      } else {
        group.front().code = edit.code;
      }
    }
  };
  std::vector<CpppToken>& group = editGroup_;
  while (recodableStart_ < recodable_.size() && recodable_[recodableStart_] < read_) ++recodableStart_;
  if (inserts == 0 || (inserts <= read_ && last - read_ <= count_ - first)) {
    // Front: the records from the read index to the last edit move down by
    // the markers placed before them; the records after it stay.
    int32_t from = inserts == 0 ? first : read_;
    int32_t out = from - inserts;
    std::size_t next = 0;
    for (int32_t i = from; i <= last; ++i) {
      if (next == order.size() || read_ + edits[order[next]].offset != i) {
        if (out != i) records_[out] = records_[i];
        ++out;
        continue;
      }
      place(i, next, group);
      for (const CpppToken& token : group) records_[out++] = token;
    }
    read_ -= inserts;
    inserted_ += inserts;
    reindex(from, last + 1, from - inserts, last + 1);
    return;
  }
  // Tail: the records from the first edit on move up, the last one first.
  records_.ensureIndex(count_ + inserts - 1);
  int32_t out = count_ + inserts;
  std::size_t next = order.size();
  for (int32_t i = count_ - 1; i >= first; --i) {
    if (next == 0 || read_ + edits[order[next - 1]].offset != i) {
      records_[--out] = records_[i];
      continue;
    }
    while (next > 0 && read_ + edits[order[next - 1]].offset == i) --next;
    std::size_t at = next;
    place(i, at, group);
    for (auto it = group.rbegin(); it != group.rend(); ++it) records_[--out] = *it;
  }
  count_ += inserts;
  inserted_ += inserts;
  reindex(first, count_ - inserts, first, count_);
}

// The re-code index after the records that stood in [from, to) came to
// stand in [newFrom, newTo): their entries give way to those of the records
// now there. The entries before and after stay (both ranges lie between the
// same neighbours).
void CpppTokenBuffer::reindex(int32_t from, int32_t to, int32_t newFrom, int32_t newTo) {
  auto begin = recodable_.begin() + static_cast<std::ptrdiff_t>(recodableStart_);
  auto low = std::lower_bound(begin, recodable_.end(), from);
  auto high = std::lower_bound(low, recodable_.end(), to);
  std::vector<int32_t>& entries = reindexEntries_;
  entries.clear();
  for (int32_t i = newFrom; i < newTo; ++i) {
    CpppToken& token = records_[i];
    if (!token.indexed && !isRecodable(token.code)) continue;
    token.indexed = true;
    entries.push_back(i);
  }
  if (static_cast<std::size_t>(high - low) == entries.size()) {
    std::copy(entries.begin(), entries.end(), low);
    return;
  }
  auto at = recodable_.erase(low, high);
  recodable_.insert(at, entries.begin(), entries.end());
}

void CpppTokenBuffer::remove(int32_t offset) {
  int32_t index = read_ + offset;
  if (index < 0 || index >= count_) return;
  ++editCount_;
  for (int32_t i = index; i + 1 < count_; ++i) records_[i] = records_[i + 1];
  --count_;
  auto write = recodable_.begin() + static_cast<std::ptrdiff_t>(recodableStart_);
  for (auto it = write; it != recodable_.end(); ++it) {
    if (*it == index) continue;
    *write++ = *it > index ? *it - 1 : *it;
  }
  recodable_.erase(write, recodable_.end());
}

void CpppTokenBuffer::reopen() {
  while (recodableStart_ < recodable_.size() && recodable_[recodableStart_] < read_) ++recodableStart_;
  std::size_t k = recodableStart_;
  while (k < recodable_.size()) {
    int32_t index = recodable_[k];
    CpppToken& token = records_[index];
    int32_t code = token.code;
    if (code == CpppTok::Identifier) break;
    if (code == CpppTok::Enum) {
      token.classified = false;
    } else if ((code >= 355 && code <= 358) || code == CpppTok::OtherName) {
      token.code = CpppTok::Identifier;
      token.classified = false;
    } else if (code == 361) {
      token.code = CpppTok::Scope;
      token.classified = false;
    } else if (code >= 364 && code <= 367) {
      remove(index - read_);
      continue;  // the entry at k is now the next record's
    }
    ++k;
  }
}

int CpppTokenBuffer::nextToken(CpppParseValue& value) {
  if (read_ >= count_) {
    read_ = 0;
    count_ = 0;
    recodable_.clear();
    recodableStart_ = 0;
    fill();
  }
  if (boundary_) {
    reopen();
    boundary_ = false;
  }
  if (restart_) {
    classify(0);
    driver_->startDeclaration(0);
    restart_ = false;
  }
  classify(0);
  driver_->observe(0, peek(0));
  if (!fault_.empty()) return -2;
  CpppToken& token = records_[read_];
  ++read_;
  value = token.value;
  int32_t code = token.code;
  boundary_ = code == ',' || code == ';' || code == '{' || code == '}';
  lastPosition_ = token.position;
  lastTextAt_ = token.textAt;
  lastTextLength_ = token.textLength;
  lastCode_ = code;
  delivered_ = true;
  cpppState().tokenPosition = token.position;
  if (tap) tap(token, spelling());
  return code;
}

// The text of the token last delivered (the parser's current token).
std::string CpppTokenBuffer::spelling() {
  if (!delivered_) return CpppScanner::lastText();
  return CpppScanner::inputText(lastTextAt_, lastTextLength_);
}

CpppPosition CpppTokenBuffer::position() { return tokenPosition(); }

CpppPosition CpppTokenBuffer::tokenPosition() const {
  return delivered_ ? lastPosition_ : CpppScanner::currentSourcePosition();
}
