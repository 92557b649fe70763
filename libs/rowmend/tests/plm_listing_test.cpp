// The PL/M listing reader on hand-made listings, since no PL/M compiler is
// here: rows in the README's columns, mixed with the titles, headers and
// messages a listing carries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libs/rowmend/PlmListing.h"

namespace {

using namespace rowmend;

// A row: statement number (0 for blank), source line, nesting depth, text.
std::string Row(unsigned statement, unsigned line, unsigned depth, const std::string& text) {
  // The widths 6 + 6 + 5 put the source text at column 17, counted from 0. Even three 10-digit
  // numbers, 30 characters and the zero, fit into the 32 bytes.
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%6s%6u%5s", statement == 0 ? "" : std::to_string(statement).c_str(), line,
                depth == 0 ? "" : std::to_string(depth).c_str());
  return std::string(prefix) + text + "\n";
}

const std::string kTitle =
    "PL/M-51 COMPILER    DEMO\n\nOBJECT MODULE PLACED IN DEMO.OBJ\n\n  STMT  LINE NEST SOURCE TEXT\n\n";

TEST(PlmListing, SourceLinesMapToTheRowsThatStartStatements) {
  // Listing file lines 1-6 are the title; the rows begin at line 7.
  std::string text = kTitle + Row(1, 1, 0, "DEMO: DO;") + Row(2, 2, 1, "DECLARE X BYTE;") +
                     Row(0, 3, 1, "/* a comment */") + Row(3, 4, 1, "X = X +") + Row(0, 5, 1, "    1;") +
                     "*** WARNING 12 IN 4, SOMETHING\n" + Row(4, 6, 1, "END DEMO;") + "\nMODULE INFORMATION:\n";
  PlmListing listing;
  ASSERT_TRUE(ReadPlmListing(text, listing));
  EXPECT_EQ(listing.module, "DEMO");
  ASSERT_EQ(listing.entries.size(), 6u);
  const uint16_t expected[6] = {7, 8, 0, 10, 0, 13};
  for (uint16_t k = 0; k < 6; ++k) {
    EXPECT_EQ(listing.entries[k].a, k) << k;
    EXPECT_EQ(listing.entries[k].b, expected[k]) << "source line " << k + 1;
  }
  platform::HGLOBAL block = StorePlmMap(listing);
  // 6 entries of 4 bytes make up the whole block; unlike the assembler map it has no header in
  // front.
  ASSERT_EQ(platform::GlobalSize(block), 24u);
  auto* bytes = static_cast<const unsigned char*>(platform::GlobalLock(block));
  const unsigned char entry3[4] = {3, 0, 10, 0};
  EXPECT_EQ(std::memcmp(bytes + 12, entry3, 4), 0) << "entry {a, b} as 16-bit little-endian halves";
  platform::GlobalUnlock(block);
  platform::GlobalFree(block);
}

TEST(PlmListing, UnlistedSourceLinesGetEntriesWithoutListingLine) {
  // Source lines 2 and 3 (an include's lines, say) are not listed.
  std::string text = Row(1, 1, 0, "M: DO;") + Row(2, 4, 1, "END M;");
  PlmListing listing;
  ASSERT_TRUE(ReadPlmListing(text, listing));
  // The highest source line, 4, sets the number of entries, not the two rows that were read.
  ASSERT_EQ(listing.entries.size(), 4u);
  EXPECT_EQ(listing.entries[1].a, 1);
  EXPECT_EQ(listing.entries[1].b, 0);
  EXPECT_EQ(listing.entries[2].b, 0);
  EXPECT_EQ(listing.entries[3].b, 2);
}

// `entries` is the highest source line accepted, so rows 3 and 1 give 3 entries. `hasMap` is the
// reader's return value.
struct BadPlm {
  const char* what;
  std::string text;
  bool hasMap;
  std::size_t entries;
};

class PlmListingBadInput : public ::testing::TestWithParam<BadPlm> {};

TEST_P(PlmListingBadInput, GivesWhatCouldBeRead) {
  PlmListing listing;
  EXPECT_EQ(ReadPlmListing(GetParam().text, listing), GetParam().hasMap);
  EXPECT_EQ(listing.entries.size(), GetParam().entries);
  // Holds for repeated and backward rows as well: an entry's place follows from its source line,
  // not from the order of the rows.
  for (std::size_t k = 0; k < listing.entries.size(); ++k) EXPECT_EQ(listing.entries[k].a, k);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlmListingBadInput,
    ::testing::Values(BadPlm{"empty", "", false, 0},
                      BadPlm{"titles_only", kTitle, false, 0},
                      BadPlm{"truncated_row", (Row(1, 1, 0, "M: DO;") + Row(2, 2, 1, "X = 1;")).substr(0, 27), true, 1},
                      BadPlm{"overlong_row", Row(1, 1, 0, std::string(9000, 'y')) + Row(2, 2, 0, "END;"), true, 2},
                      BadPlm{"repeated_line_keeps_first", Row(1, 2, 0, "A;") + Row(2, 2, 0, "B;"), true, 2},
                      BadPlm{"lines_backwards", Row(1, 3, 0, "A;") + Row(2, 1, 0, "B;"), true, 3},
                      BadPlm{"line_beyond_16_bits", Row(1, 70000, 0, "A;") + Row(2, 2, 0, "B;"), true, 2},
                      BadPlm{"letters_in_columns", "   1X     2    A;\n  12     x     B;\n", false, 0}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
