// The number formats of the four expression languages and the engine's
// text operations.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "debug/engine/EngineText.h"
#include "debug/engine/NumberFormat.h"

namespace {

using pathwise::NF_DEC;
using pathwise::NF_HEX;
using pathwise::NF_NONE;
using pathwise::NumberFormat;

struct NumberCase {
  int language;
  const char* text;
  NumberFormat format;
  std::optional<uint32_t> value;  // the 32-bit reading
};

const NumberCase kNumbers[] = {
    // language 0: "0X" prefix
    {0, "0x1234", NF_HEX, 0x1234},
    {0, "0x1", NF_NONE, std::nullopt},  // too short for the prefix, and no decimal
    {0, "12", NF_DEC, 12},
    {0, "12abc", NF_NONE, std::nullopt},
    {0, "0X00FF", NF_HEX, 0xFF},
    {0, "0xG1", NF_NONE, std::nullopt},
    {0, "  0x10", NF_HEX, 0x10},
    {0, "12.5", NF_DEC, 5},  // the digits after the point
    {0, "1E3", NF_DEC, 3},
    {0, "-12", NF_DEC, 12},  // the sign does not count
    {0, "0x12345678", NF_HEX, 0x12345678},
    {0, "0x123456789", NF_HEX, std::nullopt},  // hexadecimal, but more digits than 32 bits hold
    {0, "0x0000000012345678", NF_HEX, 0x12345678},  // leading zeros are not significant
    {0, "4294967295", NF_DEC, 0xFFFFFFFFu},
    {0, "4294967296", NF_DEC, std::nullopt},
    {0, "99999999999999999999999", NF_DEC, std::nullopt},
    {0, "12 34", NF_NONE, std::nullopt},  // the blank stays
    {0, "0x10,", NF_NONE, std::nullopt},
    {0, "", NF_NONE, std::nullopt},
    {0, " \t", NF_NONE, std::nullopt},
    {0, "INF", NF_DEC, 0},  // no digit first: counts as decimal, no digits to read
    // language 1: "H" suffix
    {1, "0FFH", NF_HEX, 0xFF},
    {1, "FFH", NF_NONE, std::nullopt},
    {1, "1fh", NF_HEX, 0x1F},
    {1, "12", NF_DEC, 12},
    {1, "H", NF_NONE, std::nullopt},
    {1, "-1FH", NF_NONE, std::nullopt},  // signed: only decimal
    // language 2: "H" and "D" suffixes
    {2, "0FFH", NF_HEX, 0xFF},
    {2, "FFH", NF_NONE, std::nullopt},
    {2, "99D", NF_DEC, 99},
    {2, "99", NF_DEC, 99},
    {2, "0ABCDH", NF_HEX, 0xABCD},
    {2, "9XD", NF_NONE, std::nullopt},
    // language 3: "$" prefix
    {3, "$1F", NF_HEX, 0x1F},
    {3, "$1", NF_DEC, 1},  // too short for the prefix: counts as decimal
    {3, "$1G", NF_NONE, std::nullopt},
    {3, "31", NF_DEC, 31},
    // no language
    {4, "12", NF_NONE, std::nullopt},
    {-1, "-12", NF_NONE, std::nullopt},
};

TEST(NumberFormat, FormatsAndValuesOfEveryLanguage) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(std::string("language ") + std::to_string(c.language) + " text '" + c.text + "'");
    std::string text = c.text;
    EXPECT_EQ(pathwise::DetectNumberFormat(c.language, text), c.format);
    EXPECT_EQ(pathwise::ParseNumber(c.language, c.text, 32), c.value);
  }
}

TEST(NumberFormat, DetectionStripsTheSuffixInPlace) {
  std::string text = " 99d";
  EXPECT_EQ(pathwise::DetectNumberFormat(2, text), NF_DEC);
  EXPECT_EQ(text, "99");
  text = "0ffh";
  EXPECT_EQ(pathwise::DetectNumberFormat(1, text), NF_HEX);
  EXPECT_EQ(text, "0FF");
  text = "12 34";
  EXPECT_EQ(pathwise::DetectNumberFormat(0, text), NF_NONE);
  EXPECT_EQ(text, "12 ");
}

TEST(NumberFormat, SixteenBitReaderRefusesWiderValues) {
  EXPECT_EQ(pathwise::ParseNumber(0, "0xFFFF", 16), 0xFFFFu);
  EXPECT_EQ(pathwise::ParseNumber(0, "0x10000", 16), std::nullopt);
  EXPECT_EQ(pathwise::ParseNumber(0, "65535", 16), 0xFFFFu);
  EXPECT_EQ(pathwise::ParseNumber(0, "65536", 16), std::nullopt);
  EXPECT_EQ(pathwise::ParseNumber(3, "$0000FFFF", 16), 0xFFFFu);
}

TEST(EngineText, TrimsCutsAndBlanks) {
  std::string text = " \t a b";
  pathwise::LeftTrim(text);
  EXPECT_EQ(text, "a b");
  text = "\t ";
  pathwise::LeftTrim(text);
  EXPECT_EQ(text, "");
  text = "ab,cd ef";
  pathwise::CutAfterFirstOf(text, " ,");
  EXPECT_EQ(text, "ab,");
  text = "x = 1;\r\n";
  pathwise::BlankLineEnds(text);
  EXPECT_EQ(text, "x = 1;  ");
}

}  // namespace
