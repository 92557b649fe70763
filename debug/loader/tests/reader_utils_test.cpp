/*
 * Table-driven checks of the loader's small helpers: pointer tags to memory spaces, byte order,
 * hex text, file names, address text and pattern search. Most cases are plain calls whose result
 * depends on the arguments alone. Address printing is different: it asks a registered access
 * object for the space letter and the language, so that test registers a stub through SetAccessPtr
 * and clears the registration before the stub goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>

#include "debug/loader/Loader.h"

namespace {

struct PointerCase {
  unsigned char tag;
  unsigned char scheme;
  LOCATE space;
};

TEST(DefPointerSpace, MapsTagsPerScheme) {
  const PointerCase cases[] = {
      {0, 1, LOC_NONE}, {1, 1, LOC_IDATA}, {2, 1, LOC_XDATA}, {3, 1, LOC_PDATA}, {4, 1, LOC_DEFDATA},
      {5, 1, LOC_CODE}, {6, 1, LOC_NONE},  {255, 1, LOC_NONE},
      {0, 2, LOC_DEFDATA}, {1, 2, LOC_XDATA}, {2, 2, LOC_PDATA}, {3, 2, LOC_CODE}, {5, 2, LOC_XDATA},
      {0xFE, 2, LOC_PDATA},
      {0, 3, LOC_IDATA}, {1, 3, LOC_XDATA}, {2, 3, LOC_NONE},
      {1, 0, LOC_NONE}, {1, 4, LOC_NONE},
  };
  for (const PointerCase& c : cases)
    EXPECT_EQ(DefPointerSpace(c.tag, c.scheme), c.space) << "tag " << int(c.tag) << " scheme " << int(c.scheme);
}

TEST(ByteOrder, ReadsBothOrders) {
  const unsigned char bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(ReadLittleEndian(bytes, 2), 0x3412u);
  EXPECT_EQ(ReadLittleEndian(bytes, 4), 0x78563412u);
  EXPECT_EQ(ReadLittleEndian(bytes, 0), 0u);
  // 258 modulo 256 is 2, so two bytes are read, 0x12 + (0x34 << 8) = 0x3412, and the call stays
  // inside the five-byte array.
  EXPECT_EQ(ReadLittleEndian(bytes, 258), 0x3412u) << "count taken modulo 256";
  EXPECT_EQ(ReadBigEndian(bytes, 2), 0x1234u);
  EXPECT_EQ(ReadBigEndian(bytes, 3), 0x123456u);
  EXPECT_EQ(ReadBigEndian(bytes, 5), 0x12345678u) << "at most four bytes count";
  EXPECT_EQ(ReadWord(bytes), 0x3412u);
}

TEST(HexDigits, ValuesAndCharacters) {
  // Letters go on counting past F: g is 10 + 6 = 16 and Z is 10 + 25 = 35. A character that is no
  // letter or digit gives 0, the same as '0', so the value alone does not tell a valid digit;
  // IsHexDigit does.
  const std::pair<char, int> values[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', 16}, {'Z', 35}, {'-', 0}};
  for (auto [c, v] : values) EXPECT_EQ(HexDigitValue(c), v) << c;
  for (char c : std::string("0123456789abcdefABCDEF")) EXPECT_EQ(IsHexDigit(c), 1) << c;
  for (char c : std::string("gG -x")) EXPECT_EQ(IsHexDigit(c), 0) << c;
  EXPECT_EQ(NibbleChar(0), '0');
  EXPECT_EQ(NibbleChar(9), '9');
  EXPECT_EQ(NibbleChar(10), 'A');
  EXPECT_EQ(NibbleChar(15), 'F');
  // Out of range gives the NUL character, not the digit '0'.
  EXPECT_EQ(NibbleChar(16), 0);
  char text[] = "02FFa5";
  // The conversion works in place: six digits become three bytes at the front of the same buffer.
  // The casts below matter where char is signed, since 0xFF would otherwise compare as -1.
  HexTextToBytes(text, 6);
  EXPECT_EQ(static_cast<unsigned char>(text[0]), 0x02);
  EXPECT_EQ(static_cast<unsigned char>(text[1]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(text[2]), 0xA5);
}

TEST(FileNameOf, TakesTheLastComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Keil\\C51\\MAIN.C", "MAIN.C"}, {"/home/user/prog.c", "prog.c"}, {"C:prog.c", "prog.c"},
      {"dir/sub\\mixed.c", "mixed.c"},     {"dir\\sub/mixed2.c", "mixed2.c"}, {"plain.c", "plain.c"},
      {"trailing/", ""},                    {"", ""}};
  for (auto [path, name] : cases) EXPECT_STREQ(FileNameOf(path), name) << path;
}

class LetteredTarget : public TBufferClass {
 public:
  LANGSTATE language = LS_C;
  char RetMemorySpaceCh(LOCATE space) override { return space == LOC_CODE ? 'C' : 'X'; }
  LANGSTATE RetLangType() override { return language; }
};

TEST(PrintAddress, FormatsByLanguage) {
  LetteredTarget target;
  // The registration outlives this call and points at a local object, so it has to be reset before
  // the test returns.
  SetAccessPtr(&target, nullptr);
  char text[32];
  struct Case {
    LANGSTATE language;
    uint32_t address;
    LOCATE space;
    const char* expected;
  } cases[] = {{LS_C, 0x1234, LOC_CODE, "C:0x1234"},   {LS_ASM, 0x1234, LOC_CODE, "C:01234h"},
               {LS_PLM, 0xFFFF, LOC_XDATA, "X:0FFFFh"}, {LS_C, 0, LOC_XDATA, "X:0x0"},
               {LS_C, 0xFFFFFFFFu, LOC_CODE, "C:0xFFFFFFFF"}};
  for (const Case& c : cases) {
    target.language = c.language;
    EXPECT_EQ(PrintAddress(c.address, c.space, text), 0);
    EXPECT_STREQ(text, c.expected);
    EXPECT_EQ(PrintAddressG(c.address, c.space, text), 0);
    EXPECT_STREQ(text, c.expected);
  }
  ResetLoaderRegistrations();
  PrintAddress(0x10, LOC_CODE, text);
  EXPECT_STREQ(text, " :0x10") << "no access object: blank letter, C syntax";
}

TEST(FindPattern, HitsAndMisses) {
  const std::string data = "LJMP main; MOV A,#12h; RET";
  // RETI fails although the data ends in RET: a match would need a character past the end. The
  // last case is one character longer than the data itself.
  struct Case {
    std::string pattern;
    bool found;
  } cases[] = {{"LJMP", true}, {"RET", true}, {"MOV A", true}, {"#12h", true}, {"RETI", false},
               {"ljmp", false}, {data, true}, {data + "!", false}};
  for (const Case& c : cases)
    EXPECT_EQ(FindPattern(data.data(), data.size(), c.pattern.data(), c.pattern.size()), c.found) << c.pattern;
  EXPECT_FALSE(FindPattern(data.data(), data.size(), "x", 0)) << "empty pattern is not found and ends";
  EXPECT_FALSE(FindPattern(data.data(), 0, "L", 1)) << "empty data";
}

}  // namespace
