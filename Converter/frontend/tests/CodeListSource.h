// A token source over a list of token codes, for feeding the parser engine
// directly (engine tests and the engine benchmark). Names and integer
// literals get fresh nodes, as the scanner would make; the spelling is the
// character of a single-character token or the code's number.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Converter/frontend/ParserEngine.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/frontend/TokenCodes.h"

class CodeListSource : public CpppTokenSource {
 public:
  explicit CodeListSource(std::vector<int> codes) : codes_(std::move(codes)) {}
  int nextToken(CpppParseValue& value) override {
    value = CpppParseValue();
    if (at_ >= codes_.size()) return 0;  // the last token stays current
    int code = codes_[at_++];
    if (code == CpppTok::OtherName) value.node = new CpppAst_SimpleName(CpppIdent("n"));
    if (code == CpppTok::Integer) value.node = new CpppAst_Integer(1);
    return last_ = code;
  }
  std::string spelling() override {
    return last_ > 0 && last_ < 256 ? std::string(1, static_cast<char>(last_)) : std::to_string(last_);
  }
  CpppPosition position() override { return CpppPosition("list.c", 1); }

 private:
  std::vector<int> codes_;
  std::size_t at_ = 0;
  int last_ = 0;
};
