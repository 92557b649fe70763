/*
 * Checks how the common project settings are turned into a binary archive and back, down to single
 * bytes. Serialize works in both directions, chosen by the reader or writer it is given, and most
 * tests write an image, inspect it, then load it into a fresh object. The image is two 32-bit
 * words, twenty 32-bit numbers and ten strings, an order the fixed offsets in these tests rely on.
 * Other tests cover the archive's length encodings, the folder lists and the number parsing that
 * the settings use.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ide/project/CommonPrjSettings.h"

namespace ide {
namespace {

// Stand for the program's own include and library folders. They are handled purely as text here,
// so neither has to exist on disk.
const std::string kInc = "/opt/w/Include", kLib = "/opt/w/Lib";

// The settings are not const because writing also leaves the texts it stored in imageTexts, which
// the folder list test reads afterwards.
std::vector<std::uint8_t> Image(CCommonPrjSettings& s) {
  CArchiveWriter w;
  s.Serialize(w);
  return w.Bytes();
}

CCommonPrjSettings Load(const std::vector<std::uint8_t>& bytes) {
  CCommonPrjSettings s(kInc, kLib);
  CArchiveReader r(bytes);
  EXPECT_TRUE(s.Serialize(r)) << r.Reason();
  // Catches a reader that stops early: the load must use up every byte of the image.
  EXPECT_TRUE(r.AtEnd());
  return s;
}

std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Puts four bytes together with the lowest first; the caller must make sure that at + 3 is
  // inside the vector. The top byte is cast before shifting because a byte of 0x80 or more would
  // not fit a signed int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(ArchiveEncoding, StringsAndListsUseTheLibraryLengthForms) {
  struct Case {
    std::size_t length;
    std::vector<std::uint8_t> head;
  } cases[] = {{0, {0}}, {254, {254}}, {255, {0xFF, 0xFF, 0}}, {1023, {0xFF, 0xFF, 3}},
               {0xFFFD, {0xFF, 0xFD, 0xFF}}, {0x10000, {0xFF, 0xFF, 0xFF, 0, 0, 1, 0}}};
  // Lengths up to 254 take one byte. From 255 on, 0xFF announces a 16-bit length, low byte first,
  // so 1023 is FF FF 03. A length of 0x10000 needs the marker FF FF FF and then four bytes.
  for (const Case& c : cases) {
    CArchiveWriter w;
    w.WriteString(std::string(c.length, 'a'));
    ASSERT_EQ(w.Bytes().size(), c.head.size() + c.length);
    EXPECT_EQ(std::vector<std::uint8_t>(w.Bytes().begin(), w.Bytes().begin() + c.head.size()), c.head)
        << c.length;
    CArchiveReader r(w.Bytes());
    EXPECT_EQ(r.ReadString().size(), c.length);
    EXPECT_TRUE(r.AtEnd() && !r.Failed());
  }
  CArchiveWriter w;
  // A list starts with a 16-bit count even when it is small, here 3, 0, unlike a string, whose
  // short length is a single byte.
  w.WriteStringList({"x", "", "yz"});
  EXPECT_EQ(w.Bytes(), (std::vector<std::uint8_t>{3, 0, 1, 'x', 0, 2, 'y', 'z'}));
  CArchiveReader r(w.Bytes());
  EXPECT_EQ(r.ReadStringList(), (std::vector<std::string>{"x", "", "yz"}));
}

TEST(ArchiveEncoding, DamagedInputFailsWithoutReadingPastTheEnd) {
  const std::vector<std::vector<std::uint8_t>> damaged = {
      {}, {5, 'a'}, {0xFF, 0x10}, {0xFF, 0xFE, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}};
  // In turn: no length at all, fewer characters than announced, a cut 16-bit length, the length
  // value 0xFFFE, which is refused, and a length of 0x7FFFFFFF with no data behind it.
  for (const auto& bytes : damaged) {
    CArchiveReader r(bytes);
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_TRUE(r.Failed());
    EXPECT_FALSE(r.Reason().empty());
  }
  // Announces 0x0FFFFFFF entries and then ends, so the count must not be trusted before the
  // entries have been read.
  std::vector<std::uint8_t> hugeList = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  CArchiveReader r(hugeList);
  EXPECT_TRUE(r.ReadStringList().empty());
  EXPECT_TRUE(r.Failed());
}

TEST(CommonSettings, DefaultImageValues) {
  CCommonPrjSettings s(kInc, kLib);
  auto bytes = Image(s);
  ASSERT_EQ(bytes.size(), 8u + 80u + 10u);
  // Bits 13, 18, 19, 20, 22 and 23 are set, six in all, which matches the six options that the
  // bit-by-bit test clears to get a zero word.
  EXPECT_EQ(Word(bytes, 0), 0x00DC2000u);
  EXPECT_EQ(Word(bytes, 4), 0u);
  // The memory settings begin at index 10: 128 at index 12 loads as the idata address 0x80, and
  // the sizes 65535, 255 and 65535 follow from index 15.
  const std::int32_t values[20] = {1, 2, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 128, 0, 0, 65535, 255, 65535, 0, 0};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(static_cast<std::int32_t>(Word(bytes, 8 + 4 * i)), values[i]) << i;

  CCommonPrjSettings loaded = Load(bytes);
  EXPECT_EQ(loaded.sdccCodeLoc, "0x0000");
  EXPECT_EQ(loaded.sdccDataLoc, "0x00");
  EXPECT_EQ(loaded.sdccIdataLoc, "0x80");
  EXPECT_EQ(loaded.sdccStackLoc, "0x00");
  EXPECT_EQ(loaded.sdccXramLoc, "0x0000");
  EXPECT_EQ(loaded.sdccCodeSize, "0xFFFF");
  EXPECT_EQ(loaded.sdccIramSize, "0xFF");
  EXPECT_EQ(loaded.sdccXramSize, "0xFFFF");
  EXPECT_EQ(loaded.includeDirs, kInc);

  // The committed image of a default object.
  std::ifstream in(std::string(NORVANE_SOURCE_DIR) + "/ide/project/tests/golden/default-image.sdcc",
                   std::ios::binary);
  std::vector<std::uint8_t> golden((std::istreambuf_iterator<char>(in)), {});
  // Any change to a default, the field order or the encoding shows up here, even one that writer
  // and reader agree on.
  EXPECT_EQ(bytes, golden);
}

TEST(CommonSettings, MemoryStringsAreStoredAsNumbers) {
  struct Case {
    std::string text;
    std::int32_t stored;
    std::string loaded;  // as sdccCodeLoc (4 digits)
  } cases[] = {{"128", 128, "0x0080"}, {"0x1F", 31, "0x001F"}, {"12G", 18, "0x0012"},
               {"", 0, "0x0000"},     {"0X8000", 0x8000, "0x8000"}, {"0x12345", 0x12345, "0x12345"},
               {"zz", 0, "0x0000"}};
  for (const Case& c : cases) {
    CCommonPrjSettings s(kInc, kLib);
    s.sdccCodeLoc = c.text;
    auto bytes = Image(s);
    // Skips the two leading words and ten numbers of four bytes. "12G" is stored as 18 because the
    // stray letter makes the text count as hexadecimal, read up to the G; ParseNumber gives 12 for
    // the same text. Four digits is a minimum width, so 0x12345 loads uncut.
    EXPECT_EQ(static_cast<std::int32_t>(Word(bytes, 8 + 40)), c.stored) << c.text;
    EXPECT_EQ(Load(bytes).sdccCodeLoc, c.loaded) << c.text;
  }
}

TEST(CommonSettings, FolderListsStoreWithoutTheIdeFolder) {
  struct Case {
    std::string list, stored, loaded;
  } cases[] = {{kInc + ";/k/c51/Inc", "/k/c51/Inc", kInc + ";/k/c51/Inc"},
               {kInc, "", kInc},
               {"/a;" + kInc + ";/b", "/a;/b", kInc + ";/a;/b"},
               {"/a", "/a", kInc + ";/a"}};
  for (const Case& c : cases) {
    CCommonPrjSettings s(kInc, kLib);
    s.includeDirs = c.list;
    auto bytes = Image(s);
    EXPECT_EQ(s.includeDirs, c.list);
    // The program's own folder is left out of the stored text and put first again on loading. Its
    // place in the list is therefore not kept: "/a", own folder, "/b" comes back with the own
    // folder in front. The live list is not touched by writing.
    EXPECT_EQ(s.imageTexts[3], c.stored);
    CCommonPrjSettings loaded = Load(bytes);
    EXPECT_EQ(loaded.includeDirs, c.loaded);
    // Loading again gives the same list, not a longer one.
    CArchiveReader again(bytes);
    ASSERT_TRUE(loaded.Serialize(again));
    EXPECT_EQ(loaded.includeDirs, c.loaded);
  }
}

TEST(CommonSettings, RemoveStdDirectory) {
  CCommonPrjSettings s(kInc, kLib);
  struct Case {
    std::string in, out;
  } cases[] = {{"/a;" + kLib + ";/b", "/a;/b"}, {kLib, ""}, {kLib + ";/b", "/b"},
               {"/a;/b", "/a;/b"}, {"/a;" + kLib, "/a;"}};
  for (const Case& c : cases) {
    std::string list = c.in;
    // With false the library folder is the one removed. The separator behind it goes too, but a
    // folder at the end of the list leaves the separator before it, giving "/a;". The comparison
    // is case-sensitive.
    s.RemoveStdDirectory(list, false);
    EXPECT_EQ(list, c.out) << c.in;
  }
  std::string caseDiffers = "/opt/w/lib";
  s.RemoveStdDirectory(caseDiffers, false);
  EXPECT_EQ(caseDiffers, "/opt/w/lib");
}

TEST(CommonSettings, KeilDirectoriesIgnoreTrailingSeparators) {
  struct Case {
    std::string root, bin, inc, includeList;
  } cases[] = {
      {"C:\\Keil", "C:\\Keil\\c51\\Bin", "C:\\Keil\\c51\\Inc", kInc + ";C:\\Keil\\c51\\Inc"},
      {"C:\\Keil\\\\", "C:\\Keil\\c51\\Bin", "C:\\Keil\\c51\\Inc", kInc + ";C:\\Keil\\c51\\Inc"},
      {"/opt/keil/", "/opt/keil/c51/Bin", "/opt/keil/c51/Inc", kInc + ";/opt/keil/c51/Inc"},
  };
  for (const Case& c : cases) {
    CCommonPrjSettings s(kInc, kLib);
    s.extraPath1 = "x";
    // Trailing separators are dropped, even two of them, and the new parts are joined with the
    // kind of separator the root uses.
    s.SetKeilDirectories(c.root);
    EXPECT_EQ(s.GetBinariesDirs(), c.bin);
    EXPECT_EQ(s.GetRegFileDirs(), c.inc);
    EXPECT_EQ(s.GetIncludeDirs(), c.includeList);
    EXPECT_EQ(s.GetSourceDirs(), "");
  }
  // With no folder of its own, the list holds just the Keil folder and no leading semicolon.
  CCommonPrjSettings noStd;
  noStd.SetKeilDirectories("/k");
  EXPECT_EQ(noStd.libraryDirs, "/k/c51/Lib");
}

TEST(CommonSettings, ResetKeepsToolSetAssemblerAndRecords) {
  CCommonPrjSettings s(kInc, kLib);
  s.toolSet = 1;
  s.sdccAsmRadix = 0;
  s.sdccDebug = 0;
  s.sdccCodeLoc = "0x100";
  s.includeDirs = "/x";
  s.keilBinDir = "/k/bin";
  s.c51.floatFuzzy = 5;
  // Restores the SDCC build options and the folder list, using the include folder given to the
  // constructor, while the Keil folder and the option records survive.
  s.Reset();
  EXPECT_EQ(s.toolSet, 1);
  EXPECT_EQ(s.sdccAsmRadix, 0);
  EXPECT_EQ(s.sdccDebug, 1);
  EXPECT_EQ(s.sdccCodeLoc, "0x0000");
  EXPECT_EQ(s.includeDirs, kInc);
  EXPECT_EQ(s.keilBinDir, "/k/bin");
  EXPECT_EQ(s.c51.floatFuzzy, 5);
}

TEST(CommonSettings, LongTextsAreCutTo1023) {
  CCommonPrjSettings s(kInc, kLib);
  s.sdccDefine = std::string(2000, 'd');
  auto bytes = Image(s);
  EXPECT_EQ(Load(bytes).sdccDefine, std::string(1023, 'd'));
  // A longer text in an archive is cut on the way in as well.
  CArchiveWriter w;
  // Builds an archive by hand, since the writer would already shorten the text. The define is the
  // second of the ten strings, so one empty string goes before it and eight after.
  w.WriteDword(0);
  w.WriteDword(0);
  for (int i = 0; i < 20; ++i) w.WriteDword(0);
  w.WriteString("");
  w.WriteString(std::string(2000, 'e'));
  for (int i = 0; i < 8; ++i) w.WriteString("");
  EXPECT_EQ(Load(w.Bytes()).sdccDefine, std::string(1023, 'e'));
}

TEST(CommonSettings, FlagsRoundTripBitByBit) {
  for (int bit = 0; bit < 25; ++bit) {
    CCommonPrjSettings s(kInc, kLib);
    // These six are on by default; clearing them leaves a zero word, so the one bit set below is
    // alone.
    s.sdccDebug = s.sdccAsmListing = s.sdccAsmObject = s.sdccAsmUndefinedGlobal = 0;
    s.sdccAsmUserGlobal = s.sdccAsmNoPagination = 0;
    auto bytes = Image(s);
    ASSERT_EQ(Word(bytes, 0), 0u);
    // Bit 13, for example, is bit 5 of byte 1. Loading and writing again must return that same
    // bit, which shows that no two options share a bit and none is lost.
    bytes[bit / 8] |= 1 << (bit % 8);
    CCommonPrjSettings loaded = Load(bytes);
    CArchiveWriter again;
    loaded.Serialize(again);
    EXPECT_EQ(Word(again.Bytes(), 0), 1u << bit);
  }
}

TEST(CommonSettings, ShortArchiveChangesNothing) {
  CCommonPrjSettings s(kInc, kLib);
  auto bytes = Image(s);
  // Takes away the last three strings, each a single zero byte, so reading fails only after all
  // the numbers were accepted. The target must still be unchanged, so values may be assigned only
  // once everything has been read.
  bytes.resize(bytes.size() - 3);
  CCommonPrjSettings target(kInc, kLib);
  target.sdccDefine = "keep";
  CArchiveReader r(bytes);
  EXPECT_FALSE(target.Serialize(r));
  EXPECT_EQ(target.sdccDefine, "keep");
}

TEST(NumberFunctions, Table) {
  // A bare prefix passes as a hexadecimal number though it has no digits, and ParseNumber turns it
  // into 0.
  EXPECT_TRUE(IsHexNumber("0x"));
  EXPECT_FALSE(IsHexNumber("0x1g"));
  EXPECT_FALSE(IsHexNumber(""));
  EXPECT_TRUE(IsHexNumber("0XaF"));
  EXPECT_FALSE(IsDecimalNumber(""));
  EXPECT_TRUE(IsDecimalNumber("019"));
  EXPECT_FALSE(IsDecimalNumber("1a"));
  struct Case {
    std::string text;
    std::uint32_t value;
  } cases[] = {{"0X1F", 31}, {"019", 19}, {"", 0}, {"x", 0}, {"0x", 0}, {"12G", 12},
               {"99999999999", 0xFFFFFFFFu}, {"1x10", 1}};
  // A leading zero does not mean octal, so "019" is 19. A number too large for 32 bits stops at
  // 0xFFFFFFFF instead of wrapping, and "1x10" ends at the x.
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
  for (char c : std::string("09afAF")) EXPECT_TRUE(IsHexDigit(c));
  // These characters sit right next to the valid ranges, such as '/' before '0' and ':' after '9',
  // where a wrong comparison would show.
  for (char c : std::string("gG/:")) EXPECT_FALSE(IsHexDigit(c));
  EXPECT_TRUE(IsDigitChar('7'));
  EXPECT_FALSE(IsDigitChar('a'));
}

}  // namespace
}  // namespace ide
