// Test helpers of the parser tests: parse a preprocessed text in a freshly
// loaded library and collect the result, the delivered tokens, the text
// dump (stable ids) and the diagnostic lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Converter/frontend/Parser.h"
#include "Converter/frontend/TokenBuffer.h"
#include "Converter/frontend/tests/FrontendFixture.h"

struct ParseOutcome {
  int result = -1;
  std::vector<int> codes;       // tokens as the parser received them
  std::vector<std::string> spellings;
  std::string dump;             // empty when no root
  std::string messages;
  CpppAst* root = nullptr;
};

inline ParseOutcome parseSource(const std::string& text, const char* fileName = "test.c") {
  ParseOutcome out;
  std::ostringstream messages;
  CpppDiag diag(messages);
  CpppTokenBuffer& buffer = CpppParser::tokenBuffer();
  buffer.tap = [&out](const CpppToken& token, const std::string& spelling) {
    out.codes.push_back(token.code);
    out.spellings.push_back(spelling);
  };
  CpppParser holder;
  out.result = CpppParser::parseText(holder, CpppDiagSink(&diag), text, fileName);
  buffer.tap = nullptr;
  out.root = holder.root;
  if (holder.root) {
    std::ostringstream dump;
    holder.dumpText(dump);
    out.dump = dump.str();
  }
  out.messages = messages.str();
  return out;
}

// The delivered codes as one line ("291 368 373 59 0").
inline std::string codeLine(const ParseOutcome& outcome) {
  std::string line;
  for (int code : outcome.codes) line += (line.empty() ? "" : " ") + std::to_string(code);
  return line;
}

inline int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class ParserTest : public FrontendTest {};
