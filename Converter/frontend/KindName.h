// A node's kind name in one byte: the number of its text in the table of
// kind names, which holds every kind of NodeKinds.def and the few names
// that the empty node and test doubles give themselves. A pointer to the
// text took 8 bytes of every node; it reads as that text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

enum CpppKindCode : uint8_t {
  kKindNotSet = 0,
  kKindEmpty = 1,
#define CPPP_KIND(C, K, N, G, P, F) kKind_##C,
#define CPPP_SEM_KIND(C, K, N, G, P, F) kKind_##C,
#include "Converter/frontend/NodeKinds.def"
#undef CPPP_KIND
#undef CPPP_SEM_KIND
  kKindListed,  // the first code of a name given by text
};

// The texts of the codes below kKindListed.
extern const char* const cpppKindTexts[kKindListed];

class CpppKindName {
 public:
  CpppKindName() = default;
  // A name given by its text: one of the table, or a new one added to it
  // (the text must live as long as the process: a literal).
  CpppKindName(const char* text) : code_(codeOf(text)) {}
  static CpppKindName of(CpppKindCode code) {
    CpppKindName name;
    name.code_ = code;
    return name;
  }

  uint8_t code() const { return code_; }
  // The code that every name beyond the table's codes shares.
  static bool isShared(uint8_t code) { return code == 255; }
  const char* c_str() const { return code_ < kKindListed ? cpppKindTexts[code_] : addedText(code_); }
  operator const char*() const { return c_str(); }

  // Names compare by their texts (two kinds share the text "SimpleName").
  friend bool operator==(CpppKindName a, CpppKindName b) {
    return a.code_ == b.code_ || std::strcmp(a.c_str(), b.c_str()) == 0;
  }
  friend bool operator==(CpppKindName a, std::string_view b) { return b == a.c_str(); }
  friend bool operator==(CpppKindName a, const char* b) { return std::strcmp(a.c_str(), b) == 0; }

 private:
  static uint8_t codeOf(const char* text);
  static const char* addedText(uint8_t code);
  uint8_t code_ = kKindNotSet;
};
