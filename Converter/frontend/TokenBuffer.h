// The token buffer between the scanner and the parser. It scans ahead as
// far as anybody looks, lets the name classification and the lookahead
// re-code tokens and insert marker tokens, and hands the parser one token
// at a time. Offsets are counted from the read index: offset 0 is the
// token the parser gets next.
//
// Adjacent string literals are joined into one token as they are scanned
// (also across lines, line markers and macro expansions): the token after
// a string literal is scanned at once and held until the next fill.
//
// After a ",", ";", "{" or "}" is delivered, tokens scanned ahead are
// classified again (reopen), since the declaration just finished may have
// made a name a type name. To keep that linear on long initializer lists,
// the buffer keeps an ascending index of the records whose code reopen may
// change; reopen walks that index instead of every record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Converter/frontend/ParseValue.h"
#include "Converter/frontend/ParserEngine.h"

class CpppLookaheadDriver;
class CpppMemberTypeScan;

// 32 bytes: the code sits in the value's tail padding. A declaration is
// scanned ahead whole, so a 65 536-entry table holds 131 072 records at
// once; at 40 bytes they were a third of the pages the run touched.
struct CpppToken {
  [[no_unique_address]] CpppParseValue value;  // node, or the token's position
  int32_t code = 0;         // token code
  CpppPosition position;    // source position when the token was scanned
  uint32_t textAt = 0;      // the token's text in the scanner's input
  uint32_t textLength = 0;
  bool classified = false;  // classified once until reopen clears it
  bool indexed = false;     // listed in the re-code index
};

// The buffer's growable array of token records, in blocks of a fixed
// number of records. Every record access goes through ensureIndex, which
// adds blocks as the index needs; records never move, and a block is
// touched only when a record in it is. (A contiguous array doubled as it
// grew: on a 65 536-entry table, whose declaration is scanned ahead whole,
// clearing the unused half of each doubling and copying the used one took
// about a sixth of the run.) Blocks are kept when the buffer empties, so
// later declarations reuse them.
class CpppTokenArray {
 public:
  static constexpr int32_t kBlockShift = 10;
  static constexpr int32_t kBlockRecords = 1 << kBlockShift;

  // Makes index i usable and returns it; a negative index is a broken
  // caller and ends the program.
  int32_t ensureIndex(int32_t i) {
    if (i < 0) std::abort();
    while (static_cast<std::size_t>(i >> kBlockShift) >= blocks_.size())
      blocks_.push_back(std::make_unique<CpppToken[]>(kBlockRecords));
    if (i >= size_) size_ = i + 1;
    return i;
  }

  CpppToken& operator[](int32_t i) {
    ensureIndex(i);
    return stored(i);
  }
  // A record below size(), which ensureIndex has made usable already.
  CpppToken& stored(int32_t i) { return blocks_[static_cast<std::size_t>(i >> kBlockShift)][i & (kBlockRecords - 1)]; }
  // Records usable without adding a block.
  std::size_t capacity() const { return blocks_.size() * kBlockRecords; }
  int32_t size() const { return size_; }

 private:
  std::vector<std::unique_ptr<CpppToken[]>> blocks_;
  int32_t size_ = 0;
};

// One insertion or re-code, at an offset counted before any of a batch.
struct CpppTokenEdit {
  int32_t offset;
  int32_t code;
  bool insert;  // insert a marker with this code before the offset, else re-code
};

class CpppTokenBuffer : public CpppTokenSource {
 public:
  CpppTokenBuffer();
  ~CpppTokenBuffer() override;

  // Empties the buffer and the lookahead driver's state (start of a parse).
  void reset();

  // The parser's token source.
  int nextToken(CpppParseValue& value) override;
  std::string spelling() override;
  CpppPosition position() override;

  // Editing, at offsets from the read index.
  // Inline for a record already scanned, as record() is.
  int32_t peek(int32_t offset, CpppParseValue* value = nullptr) {
    CpppToken* token = read_ + offset < 0 ? nullptr : record(offset);
    if (!token) return -1;
    if (value) *value = token->value;
    return token->code;
  }
  void retag(int32_t offset, int32_t code);
  void replace(int32_t offset, int32_t code, const CpppParseValue& value);
  int32_t insert(int32_t offset, int32_t code);  // returns the count
  void remove(int32_t offset);
  // Applies the edits as if one at a time from the highest offset down
  // (edits at one offset in the order given), in one pass over the records.
  void applyEdits(const std::vector<CpppTokenEdit>& edits);
  void reopen();

  // Name classification.
  // A token classified before answers inline: the parser, the lookahead
  // and the classification itself ask for most tokens several times.
  int32_t classify(int32_t offset) {
    int32_t index = read_ + offset;
    if (index >= 0 && index < count_) {
      const CpppToken& token = records_.stored(index);
      if (token.classified) return token.code;
    }
    return classifyToken(offset);
  }
  int32_t classifyToken(int32_t offset);  // classify() of a token not classified yet
  int32_t classifyName(int32_t offset);
  int32_t classifyTemplateArgs(int32_t offset);
  void classifyExtern(int32_t offset);
  void classifyOperatorNew(int32_t offset);
  void classifyClassHead(int32_t offset);
  void classifyEnumHead(int32_t offset);
  int32_t skipQualifiedName(int32_t offset);

  // Called with every token as it is delivered (tools and tests).
  std::function<void(const CpppToken& token, const std::string& spelling)> tap;

  void setRestart() { restart_ = true; }
  CpppLookaheadDriver& driver() { return *driver_; }
  CpppMemberTypeScan& memberTypes() { return *memberTypes_; }
  // The record at an offset, scanned as far as needed; null on a fault.
  const CpppToken* tokenAt(int32_t offset) { return record(offset); }
  // The code and input offset of the last token delivered (0 before any).
  int32_t lastCode() const { return delivered_ ? lastCode_ : 0; }
  uint32_t lastTextAt() const { return lastTextAt_; }
  int32_t count() const { return count_; }
  int32_t readIndex() const { return read_; }
  // Grows with every insertion or removal, which moves tokens between
  // offsets (an insertion may move the ones before it into delivered room).
  uint64_t editCount() const { return editCount_; }
  // Markers inserted since the buffer was made.
  uint64_t markersInserted() const { return inserted_; }
  // The last delivered token's position (or the scanner's, before any).
  CpppPosition tokenPosition() const;

  // Set when an internal fault (a record index below 0) was met; the next
  // delivery then asks the parser to abandon the parse.
  const std::string& fault() const { return fault_; }

 private:
  // Fills from the scanner as needed; null on a fault. A record already
  // scanned is read inline: the parser and the classification ask for one
  // about five times a token (callgrind: 37 instructions a call out of line).
  CpppToken* record(int32_t offset) {
    int32_t index = read_ + offset;
    return index >= 0 && index < count_ ? &records_.stored(index) : scanUpTo(offset);
  }
  CpppToken* scanUpTo(int32_t offset);  // record() of a record not scanned yet
  int32_t fill();
  CpppToken scan();                   // the next scanned token (the held one first)
  void noteCode(int32_t index);       // lists a record whose code reopen may change
  void reindex(int32_t from, int32_t to, int32_t newFrom, int32_t newTo);

  CpppTokenArray records_;
  CpppToken held_;                    // scanned after a string literal, not yet filled
  bool holding_ = false;
  int32_t read_ = 0;
  int32_t count_ = 0;
  std::vector<int32_t> recodable_;    // ascending record indices
  // Scratch of applyEdits and reindex, kept between calls: a declaration's
  // commit edits the buffer a few times, and each allocated these afresh.
  std::vector<std::size_t> editOrder_;
  std::vector<CpppToken> editGroup_;
  std::vector<int32_t> reindexEntries_;
  std::vector<CpppTokenEdit> singleEdit_;  // insert's one edit
  std::size_t recodableStart_ = 0;    // first entry not below the read index
  uint64_t editCount_ = 0;
  uint64_t inserted_ = 0;
  std::unique_ptr<CpppLookaheadDriver> driver_;
  std::unique_ptr<CpppMemberTypeScan> memberTypes_;
  bool boundary_ = false;
  bool restart_ = true;
  bool delivered_ = false;
  CpppPosition lastPosition_;
  uint32_t lastTextAt_ = 0;
  int32_t lastCode_ = 0;
  uint32_t lastTextLength_ = 0;
  std::string fault_;
  static constexpr int kTemplateDepthLimit = 200;
  int templateDepth_ = 0;  // nesting of classifyTemplateArgs
};
