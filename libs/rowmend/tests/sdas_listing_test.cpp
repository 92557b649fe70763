// The sdas8051 listing reader on small hand-made listings in the assembler's
// columns, and on damaged ones.
#include <gtest/gtest.h>

#include <string>

#include "libs/rowmend/AsmMap.h"
#include "libs/rowmend/SdasListing.h"

namespace {

using namespace rowmend;

// One listing row: address (empty for none), bytes text, line number, source.
std::string Row(const std::string& address, const std::string& bytes, unsigned line, const std::string& source) {
  // Columns counted from 0: address at 6 to 11, bytes from 13, line number right-aligned in 34 to
  // 38, source from 40. The resize to 34 pads short byte texts and would cut longer ones, so the
  // line number keeps its place.
  std::string row(6, ' ');
  row += address.empty() ? std::string(6, ' ') : address;
  row += ' ';
  row += bytes;
  row.resize(34, ' ');
  std::string number = std::to_string(line);
  row += std::string(number.size() < 5 ? 5 - number.size() : 0, ' ') + number + " " + source + "\n";
  return row;
}

// Starts with a form feed, as a page break does. The test below also puts it in the middle of an
// area, where it must not disturb the rows around it.
const std::string kPageHeader = "\fASxxxx Assembler V02.00 + NoICE + SDCC mods  (Intel 8051), page 1.\nHexadecimal [24-Bits]\n\n\n\n";

TEST(SdasListing, ReadsAreasLabelsContinuationsAndPageHeaders) {
  std::string text = kPageHeader + Row("", "", 1, "\t.module demo") + Row("", "", 2, "\t.area CSEG (CODE)") +
                     Row("000000", "", 3, "start::") + Row("000000", "01 02 03 04 05 06 07", 4, "\t.db 1,2,3,4,5,6,7,8,9") +
                     "             08 09\n" + kPageHeader + Row("000009", "02r00r00         [24]", 5, "\tljmp start") +
                     Row("", "", 6, "\t.area OTHER (CODE)") + Row("000000", "22               [24]", 7, "\tret") +
                     Row("", "", 8, "\t.area CSEG (CODE)") + Row("00000C", "00               [12]", 9, "\tnop");
  SdasListing listing;
  ASSERT_TRUE(ReadSdasListing(text, listing));
  EXPECT_EQ(listing.module, "demo");
  ASSERT_EQ(listing.lines.size(), 4u);
  EXPECT_EQ(listing.lines[0].line, 4u);
  EXPECT_EQ(listing.lines[0].size, 9u) << "the continuation row's bytes count for line 4";
  EXPECT_EQ(listing.lines[1].address, 9u);
  EXPECT_EQ(listing.lines[1].size, 3u) << "relocation flags and the cycle count are no bytes";
  EXPECT_EQ(listing.lines[2].area, listing.lines[0].area + 1);
  EXPECT_EQ(listing.lines[3].area, listing.lines[0].area) << "a reopened area continues";
  EXPECT_EQ(listing.areas[listing.lines[0].area].firstGlobal, "start");

  AsmMap map = BuildAsmMap(listing, nullptr, nullptr);
  // Three runs of code but two areas, since the reopened CSEG extends its first segment. That one
  // ends at the one-byte nop at 0x0C, and OTHER, with a single byte, ends at offset 0.
  ASSERT_EQ(map.segments.size(), 2u);
  EXPECT_EQ(map.segments[0].start, 0);
  EXPECT_EQ(map.segments[0].end, 0x0C);
  EXPECT_EQ(map.segments[1].end, 0);
}

TEST(SdasListing, BaseFromTheFirstGlobalLabelOffset) {
  // The global label sits 2 bytes into its area; its address 0x1002 puts the
  // area at 0x1000.
  std::string text = Row("", "", 1, "\t.globl entry") + Row("", "", 2, "\t.area CODE2 (CODE)") +
                     Row("000000", "00               [12]", 3, "\tnop") + Row("000001", "00               [12]", 4, "\tnop") +
                     Row("000002", "", 5, "entry:") + Row("000002", "22               [24]", 6, "\tret");
  SdasListing listing;
  ASSERT_TRUE(ReadSdasListing(text, listing));
  // The return value alone tells whether the name was found; the address is written for other
  // names too. The lambda captures nothing, so it can also serve as a plain function pointer.
  auto find = [](const char* name, uint16_t* address) {
    *address = 0x1002;
    return std::string(name) == "entry" ? 1 : 0;
  };
  AsmMap map = BuildAsmMap(listing, nullptr, find);
  platform::HGLOBAL block = StoreAsmMap(map);
  uint16_t line = 0, address = 0;
  ASSERT_EQ(ReadAsmLine(block, 2, line, address), 1);
  EXPECT_EQ(line, 6);
  EXPECT_EQ(address, 0x1002);
  ASSERT_EQ(ReadAsmLine(block, 0, line, address), 1);
  EXPECT_EQ(address, 0x1000);
  platform::GlobalFree(block);
}

// `lines` counts the entries of the built map, after the unusable and repeated lines have dropped
// out, not the rows in the text.
struct BadListing {
  const char* what;
  std::string text;
  bool hasMap;
  std::size_t lines;
};

class SdasListingBadInput : public ::testing::TestWithParam<BadListing> {};

TEST_P(SdasListingBadInput, GivesWhatCouldBeRead) {
  SdasListing listing;
  bool read = ReadSdasListing(GetParam().text, listing);
  EXPECT_EQ(read, GetParam().hasMap);
  // The map is built even when the reader returned false, so a listing without usable rows must
  // give an empty map and not a failure.
  AsmMap map = BuildAsmMap(listing, nullptr, nullptr);
  EXPECT_EQ(map.lines.size(), GetParam().lines);
  // Strictly ascending, so a source line appears once. Starting at 1 leaves maps of no or one
  // entry without a comparison.
  for (std::size_t i = 1; i < map.lines.size(); ++i) EXPECT_LT(map.lines[i - 1].line, map.lines[i].line);
}

const std::string kTwoLines = Row("000000", "E5 82            [12]", 1, "\tmov a,dpl") +
                              Row("000002", "22               [24]", 2, "\tret");

INSTANTIATE_TEST_SUITE_P(
    Cases, SdasListingBadInput,
    ::testing::Values(
        BadListing{"empty", "", false, 0},
        BadListing{"no_listing_columns", "just some text\nand more\n", false, 0},
        BadListing{"truncated_mid_row", kTwoLines.substr(0, kTwoLines.size() - 30), true, 1},
        BadListing{"overlong_row", kTwoLines + Row("000003", "00", 3, std::string(10000, 'x')) +
                                        std::string(5000, ' ') + "\n", true, 3},
        BadListing{"addresses_out_of_order", Row("000010", "00", 1, "nop") + Row("000000", "00", 2, "nop"), true, 2},
        BadListing{"line_numbers_repeated_and_backwards",
                   Row("000000", "00", 5, "nop") + Row("000001", "00", 5, "nop") + Row("000002", "00", 3, "nop"), true, 2},
        BadListing{"line_number_beyond_16_bits", Row("000000", "00", 70000, "nop") + kTwoLines, true, 2},
        BadListing{"garbage_in_columns", Row("00ZZ00", "00", 1, "nop") + Row("000000", "GG", 2, "nop"), false, 0}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
