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

CpppTokenBuffer::CpppTokenBuffer() : driver_(std::make_unique<CpppLookaheadDriver>(*this)) {}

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

CpppToken* CpppTokenBuffer::record(int32_t offset) {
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

int32_t CpppTokenBuffer::peek(int32_t offset, CpppParseValue* value) {
  if (read_ + offset < 0) return -1;
  CpppToken* token = record(offset);
  if (!token) return -1;
  if (value) *value = token->value;
  return token->code;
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
  CpppToken* token = record(offset);
  if (!token) return count_;
  int32_t index = read_ + offset;
  CpppToken copy = *token;
  copy.code = code;
  copy.indexed = false;
  records_.ensureIndex(count_);
  // The later records move up by one as a block.
  std::move_backward(records_.begin() + index, records_.begin() + count_, records_.begin() + count_ + 1);
  records_[index] = copy;
  ++count_;
  for (std::size_t k = recodableStart_; k < recodable_.size(); ++k)
    if (recodable_[k] >= index) ++recodable_[k];
  noteCode(index);
  return count_;
}

void CpppTokenBuffer::applyEdits(const std::vector<CpppTokenEdit>& edits) {
  if (edits.empty()) return;
  std::vector<std::size_t> order(edits.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&edits](std::size_t a, std::size_t b) { return edits[a].offset < edits[b].offset; });
  int32_t lowest = edits[order.front()].offset, highest = edits[order.back()].offset;
  if (!record(lowest) || !record(highest)) return;
  int32_t first = read_ + lowest;
  int32_t inserts = 0;
  for (const CpppTokenEdit& edit : edits) inserts += edit.insert ? 1 : 0;
  std::vector<CpppToken> old(records_.begin() + first, records_.begin() + count_);
  if (inserts > 0) records_.ensureIndex(count_ + inserts - 1);
  // Each record, preceded by the markers inserted before it; an insertion
  // copies the token then at the offset, a re-code changes that token.
  int32_t out = first;
  std::size_t next = 0;
  std::vector<CpppToken> group;
  for (int32_t i = first; i < count_; ++i) {
    const CpppToken& original = old[static_cast<std::size_t>(i - first)];
    if (next == order.size() || read_ + edits[order[next]].offset != i) {
      records_[out++] = original;
      continue;
    }
    group.assign(1, original);
    for (; next < order.size() && read_ + edits[order[next]].offset == i; ++next) {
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
    for (const CpppToken& token : group) records_[out++] = token;
  }
  count_ = out;
  // The re-code index from the first record edited on.
  auto from = recodable_.begin() + static_cast<std::ptrdiff_t>(recodableStart_);
  recodable_.erase(std::lower_bound(from, recodable_.end(), first), recodable_.end());
  for (int32_t i = first; i < count_; ++i) {
    CpppToken& token = records_[i];
    if (!token.indexed && !isRecodable(token.code)) continue;
    token.indexed = true;
    recodable_.push_back(i);
  }
}

void CpppTokenBuffer::remove(int32_t offset) {
  int32_t index = read_ + offset;
  if (index < 0 || index >= count_) return;
  std::move(records_.begin() + index + 1, records_.begin() + count_, records_.begin() + index);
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
