// Bad input: random bytes, very long names, huge lengths and dimensions
// and deep nesting all give 0 in bounded time, and nothing is written past
// the 256-byte buffer (a guard zone after it must stay untouched).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "libs/demangle/Demangle.h"

namespace {

// demangle into a 256-byte buffer followed by a guard zone.
int Guarded(const std::string& name, std::string* text = nullptr) {
  char buffer[256 + 64];
  std::memset(buffer, 0x5A, sizeof buffer);
  const char* in[2] = {"", name.c_str()};
  int length = demangle(2, in, buffer, 256);
  for (std::size_t i = 256; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0x5A) << "written past the buffer";
  EXPECT_LT(length, 256);
  if (length > 0) {
    EXPECT_EQ(std::strlen(buffer), static_cast<std::size_t>(length));
  }
  if (text != nullptr) *text = length > 0 ? buffer : "";
  return length;
}

}  // namespace

TEST(DemangleBadInput, RandomBytes) {
  std::mt19937 random(1027);
  const std::string letters = "_0123456789QFSPRCVAMOXYZWJHKbcsilfdvegjkhU";
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    int length = 1 + static_cast<int>(random() % 60);
    bool fromLetters = i % 2 == 0;  // half from the code letters, so the parser goes deep
    for (int j = 0; j < length; ++j)
      name += fromLetters ? letters[random() % letters.size()] : static_cast<char>(1 + random() % 255);
    Guarded(name);
  }
}

TEST(DemangleBadInput, OversizedForms) {
  const std::string cases[] = {
      std::string(10000, 'a'),
      std::string(5000, '_') + "Fi",
      "a" + std::string(9998, '_') + "Fi",
      "Q9",
      "Q_99999_",
      "99999999Foo",
      "f__F99999999999999999999Foo",
      "f__FA99999999999_i",
      "f__FA4294967296_i",
      "_1sm" + std::string(3000, 'x') + "__3Foo",
      std::string(500, 'a') + "__Fi",
      // A module initialiser whose escaped file name holds a zero byte.
      "_2destr_lib__x0080674_2destr_lib__xb__",
      "_2destr_lib__x00",
  };
  for (const std::string& name : cases) EXPECT_LE(Guarded(name), 0) << name.substr(0, 40);
  std::string text;
  EXPECT_GT(Guarded("f__FA4294967295_i", &text), 0);
  EXPECT_EQ(text, "f(int [4294967295])");
}

TEST(DemangleBadInput, DeepNesting) {
  for (const char* unit : {"P", "R", "C", "PFv_", "A1_", "PM1XF", "PO1X_", "Fi_"}) {
    std::string name = "f__F";
    for (int i = 0; i < 10000; ++i) name += unit;
    name += "i";
    EXPECT_LE(Guarded(name), 0) << unit;
  }
  // Deep, but a text that still fits: demangled.
  std::string name = "f__F" + std::string(100, 'P') + "i";
  std::string text;
  EXPECT_GT(Guarded(name, &text), 0);
  EXPECT_EQ(text, "f(int" + std::string(100, '*') + ")");
}
