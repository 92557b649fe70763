// The queries of the chip database over small tables built in the test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "debug/chipdb/Ledgerly.h"
#include "debug/chipdb/tests/FixtureTable.h"
#include "platform/MovableMemory.h"

namespace {

using ledgerly::ChipDatabase;

// Three chips, two groups besides "All", two probes (ids 1 and 4).
// Chip 1: groups All+Intel, probes 1 and 4, optional records.
// Chip 2: groups All+Philips, empty probe list, 16-character name.
// Chip 3: groups All+Intel+Philips, probe 4, descriptor shorter than 32 bytes.
std::map<uint32_t, std::string> BaseStrings() {
  // The doubled backslashes put escape text into the table, which the queries decode to bytes.
  // Numbers are stored low byte first, so \xFF\x08\0 at bytes 3 to 5 is 0x0008FF. Group g is bit g
  // - 1 of the mask: chip 2's 0x0005 sets bits 0 and 2, which are groups 1 and 3. In the optional
  // records a kind byte is followed by as many data bytes as the string at 20000 + kind says.
  return {
      {1, "C515C"},
      {2, "ABCDEFGHIJKLMNOP"},
      {3, "SHORT"},
      // type 0x00AE, byte2 6, ram 0x0008FF, code 0x00FFFF, byte11 1, timers 3,
      // mask 0x0003, 15..18 = 'A'..'D', 19 = 'E', 20..25 = 'F'..'K',
      // 26..28 0x000800, flags 0x0001 (73 characters: within the load buffer)
      {5001, "\\xAE\\0\\x06\\xFF\\x08\\0\\0\\xFF\\xFF\\0\\0\\x01\\x03\\x03\\0ABCDEFGHIJK\\0\\x08\\0\\0\\x01"},
      {5002, "\\x10\\0\\0\\x7F\\0\\0\\0\\xFF\\x0F\\0\\0\\0\\x02\\x05\\0"},
      {5003, "\\x20\\0\\0\\xFF\\0\\0\\0\\0\\0\\0\\0\\0\\x01\\x07"},  // ends at byte 13
      {10001, "\\x02\\x01\\x04"},
      {10002, "\\0"},
      {10003, "\\x05\\x04"},  // count 5 but only one id: read within the list
      // kind 1 (00 F8 08), kind 11 (unknown, length 2: skipped), kind 10 (4 bytes)
      {15001, "\\x01\\0\\xF8\\x08\\x0B\\x55\\x66\\x0A\\x78\\x56\\x34\\x12\\0"},
      {20001, "\\x03"}, {20002, "\\x03"}, {20010, "\\x04"}, {20011, "\\x02"},
      {21001, "P51"},
      {21002, "P552LONGNAME1"},  // 13 characters: cut at the 11-character field
      {21501, "\\x01\\0\\x01\\x21\\x2D\\x37\\x0A\\xFB\\x0C\\x05"},
      {21502, "\\x04\\0\\x0B\\x80"},
      {22001, "\\x03"}, {22010, "\\x01"}, {22011, "\\x01"}, {22012, "\\x01"},
      {23001, "All"}, {23002, "Intel"}, {23003, "Philips"},
  };
}

// Copies the indexes out and frees the block, so a block can be taken only once. GlobalFree
// returns null on success.
std::vector<uint16_t> TakeIndexes(void* block, unsigned short size) {
  EXPECT_EQ(platform::GlobalSize(block), size);
  std::vector<uint16_t> indexes(size / 2);
  void* data = platform::GlobalLock(block);
  std::memcpy(indexes.data(), data, size);
  platform::GlobalUnlock(block);
  EXPECT_EQ(platform::GlobalFree(block), nullptr);
  return indexes;
}

// Copies the record out of a movable block handed over unlocked, and frees it.
template <typename Record>
Record TakeRecord(void* block) {
  Record record{};
  EXPECT_EQ(platform::GlobalSize(block), sizeof record);
  EXPECT_EQ(platform::GlobalLockCount(block), 0u) << "handed over unlocked";
  std::memcpy(&record, platform::GlobalLock(block), sizeof record);
  platform::GlobalUnlock(block);
  EXPECT_EQ(platform::GlobalFree(block), nullptr);
  return record;
}

struct FilterCase {
  unsigned short group;
  unsigned char probe;
  std::vector<uint16_t> expected;  // empty: the call fails
};

TEST(QueryChipIndex, FiltersByGroupAndProbe) {
  FixtureTable fixture(BaseStrings());
  ChipDatabase db(fixture.table());
  // Chip 2 has an empty probe list, so it appears only in queries without a probe filter. Chip 3's
  // list claims five ids but holds one; probe 0 must find nothing, as zero bytes behind the list
  // are not ids. Group 0 acts like group 1, and groups 7 and 200 select no chip, 200 lying beyond
  // the 16 bits of a mask.
  const FilterCase cases[] = {
      {1, 255, {1, 2, 3}}, {0, 255, {1, 2, 3}}, {2, 255, {1, 3}}, {3, 255, {2, 3}},
      {7, 255, {}},        {1, 1, {1}},          {1, 4, {1, 3}},   {3, 4, {3}},
      {1, 0, {}},          {2, 2, {}},           {200, 255, {}},
  };
  for (const FilterCase& c : cases) {
    // Marker values: the pointer is never dereferenced, it only shows whether a failing call wrote
    // to its output parameters.
    void* block = reinterpret_cast<void*>(0x1234);
    unsigned short size = 77;
    int result = db.QueryChipIndex(c.group, c.probe, &block, size);
    SCOPED_TRACE("group " + std::to_string(c.group) + " probe " + std::to_string(c.probe));
    if (c.expected.empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(block, reinterpret_cast<void*>(0x1234)) << "block untouched";
      EXPECT_EQ(size, 77);
    } else {
      ASSERT_EQ(result, 1);
      EXPECT_EQ(size, 2 * c.expected.size());
      EXPECT_EQ(TakeIndexes(block, size), c.expected);
    }
  }
  unsigned short size = 0;
  EXPECT_EQ(db.QueryChipIndex(1, 255, nullptr, size), 0);
}

TEST(QueryGroups, AllGroupsOrTheGroupsOfAProbe) {
  FixtureTable fixture(BaseStrings());
  ChipDatabase db(fixture.table());
  // Starts with all bits set, so a bit the query failed to clear would show.
  unsigned short mask = 0xFFFF;
  EXPECT_EQ(db.QueryGroups(255, mask), 1);
  EXPECT_EQ(mask, 0x0007);
  EXPECT_EQ(db.QueryGroups(1, mask), 1);
  // The result is the union of the masks of the chips that carry the probe. Probe 1 is only on
  // chip 1, mask 0x0003; probe 4 is on chips 1 and 3, so 0x0003 | 0x0007 gives 0x0007. A probe
  // that no chip carries still succeeds, with mask 0.
  EXPECT_EQ(mask, 0x0003);
  EXPECT_EQ(db.QueryGroups(4, mask), 1);
  EXPECT_EQ(mask, 0x0007);
  EXPECT_EQ(db.QueryGroups(9, mask), 1);
  EXPECT_EQ(mask, 0) << "no chip carries probe 9";
}

TEST(FillChipInfo, SetsEveryDescriptorFieldAndTheOptionalRecords) {
  FixtureTable fixture(BaseStrings());
  ChipDatabase db(fixture.table());
  void* block = nullptr;
  unsigned short size = 0;
  ASSERT_EQ(db.FillChipInfo(1, &block, size), 1);
  EXPECT_EQ(size, 100);
  ChipInfo info = TakeRecord<ChipInfo>(block);

  EXPECT_STREQ(info.name, "C515C");
  EXPECT_EQ(info.chipType, 0x00AE);
  EXPECT_EQ(info.descriptor2, 6);
  EXPECT_EQ(info.value3to5, 0x8FFu);
  EXPECT_EQ(info.codeTop, 0xFFFFu);
  EXPECT_EQ(info.descriptor11, 1);
  EXPECT_EQ(info.timerCount, 3);
  EXPECT_EQ(info.descriptor15, uint32_t('A'));
  EXPECT_EQ(info.descriptor16, uint32_t('B'));
  EXPECT_EQ(info.descriptor17, uint32_t('C'));
  EXPECT_EQ(info.descriptor18, uint32_t('D'));
  EXPECT_EQ(info.descriptor19, uint32_t('E'));
  const uint8_t bytes20to25[6] = {'F', 'G', 'H', 'I', 'J', 'K'};
  EXPECT_EQ(std::memcmp(info.descriptor20to25, bytes20to25, 6), 0);
  EXPECT_EQ(info.value26to28, 0x800u);
  EXPECT_EQ(info.featureFlags, 1);
  const uint8_t kind1[3] = {0x00, 0xF8, 0x08};
  EXPECT_EQ(std::memcmp(info.kindRecords[0], kind1, 3), 0);
  for (int k = 1; k < 9; ++k) EXPECT_EQ(info.kindRecords[k][0] | info.kindRecords[k][1] | info.kindRecords[k][2], 0);
  // The walk takes kind 1 with three bytes, steps over 0x0B and its two bytes 0x55 0x66, and so
  // lands on 0x0A. Its four bytes 78 56 34 12 are read low byte first.
  EXPECT_EQ(info.kind10, 0x12345678u) << "kind 11 was skipped by its length";
}

TEST(FillChipInfo, SixteenCharacterNameIsLeftUnterminated) {
  FixtureTable fixture(BaseStrings());
  ChipDatabase db(fixture.table());
  ChipInfo info;
  ASSERT_TRUE(db.BuildChipInfo(2, info));
  // All 16 bytes of the field are name characters, so the string is built with an explicit length.
  // FillChipName instead keeps 15 characters and terminates them, which fits a 16-byte buffer.
  EXPECT_EQ(std::string(info.name, 16), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(info.chipType, 0x10) << "the name does not run into the type code";
  char name[16];
  ASSERT_EQ(db.FillChipName(2, name), 1);
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNO");
}

TEST(FillChipInfo, ShortDescriptorReadsZerosBeyondItsEnd) {
  FixtureTable fixture(BaseStrings());
  ChipDatabase db(fixture.table());
  // Left uninitialised, so the zeros checked below must have been written by BuildChipInfo. The
  // descriptor has 14 bytes: the timer count at byte 12 is still present, while bytes 14 onwards
  // are missing.
  ChipInfo info;
  ASSERT_TRUE(db.BuildChipInfo(3, info));
  EXPECT_EQ(info.chipType, 0x20);
  EXPECT_EQ(info.timerCount, 1);
  EXPECT_EQ(info.descriptor18, 0u);
  EXPECT_EQ(info.featureFlags, 0);
}

TEST(FillChipInfo, DescriptorIsCutAtItsLoadBuffer) {
  // 33 escapes of four characters: the load keeps 99 characters, that is 24
  // whole escapes and "\x0", which decodes to a zero byte.
  auto strings = BaseStrings();
  std::string text;
  for (int i = 0; i < 33; ++i) text += "\\x01";
  strings[5001] = text;
  FixtureTable fixture(std::move(strings));
  ChipInfo info;
  ASSERT_TRUE(ChipDatabase(fixture.table()).BuildChipInfo(1, info));
  EXPECT_EQ(info.chipType, 0x0101);
  EXPECT_EQ(info.descriptor19, 1u);
  EXPECT_EQ(info.descriptor20to25[3], 1) << "byte 23, the 24th";
  EXPECT_EQ(info.descriptor20to25[4], 0) << "byte 24 came from the cut escape";
  EXPECT_EQ(info.featureFlags, 0);
}

TEST(FillChipInfo, RefusesMissingStrings) {
  struct Case {
    const char* what;
    // Id of the string taken out of the table. A missing length for kind 11 is fatal although that
    // kind is otherwise ignored, because without it the walk cannot tell where the next record
    // starts.
    uint32_t removed;
    unsigned short index;
  };
  const Case cases[] = {
      {"descriptor", 5001, 1}, {"name", 1, 1}, {"length of kind 11", 20011, 1}, {"length of kind 1", 20001, 1},
  };
  for (const Case& c : cases) {
    auto strings = BaseStrings();
    strings.erase(c.removed);
    FixtureTable fixture(std::move(strings));
    ChipDatabase db(fixture.table());
    void* block = reinterpret_cast<void*>(0x99);
    unsigned short size = 5;
    EXPECT_EQ(db.FillChipInfo(c.index, &block, size), 0) << c.what;
    EXPECT_EQ(block, reinterpret_cast<void*>(0x99)) << c.what;
  }
  FixtureTable fixture(BaseStrings());
  ChipDatabase db(fixture.table());
  void* block = nullptr;
  unsigned short size = 0;
  // Index 5001 would address string 5001, the descriptor of chip 1, so a lookup without a range
  // check would take descriptor text for a name.
  for (unsigned short index : {0, 4, 5001, 65535}) EXPECT_EQ(db.FillChipInfo(index, &block, size), 0) << index;
  EXPECT_EQ(db.FillChipInfo(1, nullptr, size), 0);
}

TEST(FillChipInfo, OptionalRecordWalk) {
  struct Case {
    const char* what;
    std::string records;
    std::map<uint32_t, std::string> lengths;
    uint8_t kind2[3];
    uint32_t kind10;
  };
  // In the first case kind 2 has length 4: 11 22 33 fill the field, 44 is dropped, and the walk
  // steps over all four to reach 0x0A. In the second, two bytes of kind 10 give 0x0201 and kind 2
  // follows directly. With length 0 the kind byte is followed at once by the next kind. A record
  // cut off by the end of the string reads zeros for the rest, so 01 gives 1, 0, 0.
  const Case cases[] = {
      {"length over the 3-byte place is clamped; the next record follows the whole length",
       "\\x02\\x11\\x22\\x33\\x44\\x0A\\x01\\x02\\x03\\x04\\0", {{20002, "\\x04"}}, {0x11, 0x22, 0x33}, 0x04030201},
      {"kind 10 with a short length copies only its bytes", "\\x0A\\x01\\x02\\x02\\x05\\x06\\x07\\0",
       {{20010, "\\x02"}}, {5, 6, 7}, 0x0201},
      {"length 0 record", "\\x02\\x0A\\x01\\x02\\x03\\x04", {{20002, "\\0"}}, {0, 0, 0}, 0x04030201},
      {"walk ends at the end of the string", "\\x02\\x01", {}, {1, 0, 0}, 0},
      {"kind 0 ends the walk", "\\0\\x02\\x01\\x02\\x03", {}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    auto strings = BaseStrings();
    strings[15001] = c.records;
    for (const auto& [id, text] : c.lengths) strings[id] = text;
    FixtureTable fixture(std::move(strings));
    ChipInfo info;
    ASSERT_TRUE(ChipDatabase(fixture.table()).BuildChipInfo(1, info)) << c.what;
    EXPECT_EQ(std::memcmp(info.kindRecords[1], c.kind2, 3), 0) << c.what;
    EXPECT_EQ(info.kind10, c.kind10) << c.what;
  }
}

TEST(FillChipInfo, WalkNeverReadsPastTheLoadedString) {
  // Kind 'A' (65) has length 1. 126 records "AB" fill 252 characters; the
  // load keeps 253, so of the kind 2 escape behind them only its backslash
  // arrives, which decodes as a backslash (kind 92, length 1) and the walk
  // then meets the zero fill.
  std::string records;
  for (int i = 0; i < 126; ++i) records += "AB";
  auto strings = BaseStrings();
  strings[15001] = records + "\\x02\\x07\\x07\\x07";
  // Length strings are found at 20000 + kind: 65 for 'A' and 92 for the backslash. Without them
  // the build would fail at a missing length rather than reach the end of the string.
  strings[20065] = "\\x01";
  strings[20092] = "\\x01";
  FixtureTable fixture(std::move(strings));
  ChipInfo info;
  ASSERT_TRUE(ChipDatabase(fixture.table()).BuildChipInfo(1, info));
  EXPECT_EQ(info.kindRecords[1][0], 0);

  // A length that jumps past position 255 ends the walk.
  auto jump = BaseStrings();
  // The bytes behind 'A' are its data. Read as records they would start with kind 1 and put 2 into
  // its first byte, which the check for zero would catch.
  jump[15001] = "A\\x01\\x02\\x03\\x04";
  jump[20065] = "\\xFA";
  FixtureTable jumpFixture(std::move(jump));
  ASSERT_TRUE(ChipDatabase(jumpFixture.table()).BuildChipInfo(1, info));
  EXPECT_EQ(info.kindRecords[0][0], 0);
}

TEST(FillQuickChipInfo, NameAndType) {
  FixtureTable fixture(BaseStrings());
  ChipDatabase db(fixture.table());
  QuickChipInfo quick;
  std::memset(&quick, 'x', sizeof quick);
  ASSERT_EQ(db.FillQuickChipInfo(2, &quick), 1);
  EXPECT_STREQ(quick.name, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(quick.chipType, 0x10);
  EXPECT_EQ(db.FillQuickChipInfo(9, &quick), 0);
  EXPECT_EQ(db.FillQuickChipInfo(1, nullptr), 0);

  auto strings = BaseStrings();
  strings.erase(1);
  FixtureTable noName(std::move(strings));
  std::strcpy(quick.name, "kept");
  // FillChipInfo fails for a chip without a name, but the quick query succeeds on the descriptor
  // alone.
  ASSERT_EQ(ChipDatabase(noName.table()).FillQuickChipInfo(1, &quick), 1);
  EXPECT_STREQ(quick.name, "kept") << "a missing name leaves the field as it was";
  EXPECT_EQ(quick.chipType, 0xAE);
}

TEST(FillGroupAndName, MissingAndPresent) {
  FixtureTable fixture(BaseStrings());
  ChipDatabase db(fixture.table());
  char buffer[16];
  EXPECT_EQ(db.FillGroup(2, buffer), 1);
  EXPECT_STREQ(buffer, "Intel");
  for (unsigned short g : {0, 4, 7, 1000, 65535}) EXPECT_EQ(db.FillGroup(g, buffer), 0) << g;
  EXPECT_EQ(db.FillChipName(0, buffer), 0);
  EXPECT_EQ(db.FillChipName(4, buffer), 0);
  EXPECT_EQ(db.FillChipName(5001, buffer), 0) << "an index past the name range reads no descriptor";
  EXPECT_EQ(db.FillChipName(1, nullptr), 0);
}

TEST(FillProbeInfo, IdRecordsAndSignExtension) {
  FixtureTable fixture(BaseStrings());
  ChipDatabase db(fixture.table());
  void* block = nullptr;
  unsigned short size = 0;
  ASSERT_EQ(db.FillProbeInfo(1, &block, size), 1);
  EXPECT_EQ(size, 52);
  ProbeInfo info = TakeRecord<ProbeInfo>(block);
  EXPECT_STREQ(info.name, "P51");
  EXPECT_EQ(info.probeId, 1);
  const uint8_t kind1[3] = {0x21, 0x2D, 0x37};
  EXPECT_EQ(std::memcmp(info.kindRecords[0], kind1, 3), 0);
  // Kinds 10 to 12 are signed bytes: 0xFB is 251 - 256 = -5, and 0x80 in probe 2 is -128. A kind
  // without a record, here 11, stays 0.
  EXPECT_EQ(info.kind10, -5);
  EXPECT_EQ(info.kind12, 5);
  EXPECT_EQ(info.kind11, 0);

  ProbeInfo longName;
  ASSERT_TRUE(db.BuildProbeInfo(2, longName));
  EXPECT_EQ(std::string(longName.name, 11), "P552LONGNAM");
  // Index 2 carries id 4: unlike the built-in table, the fixture keeps index and id apart, so
  // mixing them up shows.
  EXPECT_EQ(longName.probeId, 4);
  EXPECT_EQ(longName.kindRecords[0][0], 0) << "name characters never spill into the records";
  EXPECT_EQ(longName.kind11, -128);

  EXPECT_EQ(db.FillProbeInfo(0, &block, size), 0);
  EXPECT_EQ(db.FillProbeInfo(3, &block, size), 0);
  EXPECT_EQ(db.FillProbeInfo(500, &block, size), 0) << "an index past the name range";
}

TEST(FillProbeInfo, DescriptorMissingOrLengthMissing) {
  auto strings = BaseStrings();
  strings.erase(21501);
  strings.erase(22011);
  FixtureTable fixture(std::move(strings));
  ChipDatabase db(fixture.table());
  ProbeInfo info;
  // A probe without a descriptor still builds, with id 0, whereas a chip without one is refused.
  // Probe 2 does have a kind 11 record, so the erased length makes it fail.
  ASSERT_TRUE(db.BuildProbeInfo(1, info));
  EXPECT_STREQ(info.name, "P51");
  EXPECT_EQ(info.probeId, 0);
  EXPECT_FALSE(db.BuildProbeInfo(2, info)) << "kind 11 has no length";
}

TEST(ReturnIndex, ByTypeCodeAndProbeId) {
  FixtureTable fixture(BaseStrings());
  ChipDatabase db(fixture.table());
  unsigned short index = 99;
  EXPECT_EQ(db.ReturnChipIndex(0x20, index), 1);
  EXPECT_EQ(index, 3);
  index = 99;
  EXPECT_EQ(db.ReturnChipIndex(0x1234, index), 0);
  EXPECT_EQ(index, 99);
  EXPECT_EQ(db.ReturnProbeIndex(4, index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(db.ReturnProbeIndex(255, index), 0);
  // The low byte of 0x0104 is 4, so a comparison cut to 8 bits would match the probe at index 2.
  EXPECT_EQ(db.ReturnProbeIndex(0x0104, index), 0) << "the id is compared as 16 bits";
}

TEST(ChipList, EndsAtTheFirstMissingName) {
  auto strings = BaseStrings();
  strings.erase(2);
  FixtureTable fixture(std::move(strings));
  ChipDatabase db(fixture.table());
  void* block = nullptr;
  unsigned short size = 0;
  ASSERT_EQ(db.QueryChipIndex(1, 255, &block, size), 1);
  // The scan goes up from chip 1 and stops at the first index without a name, so removing name 2
  // hides chip 3 as well, although all its own strings are there.
  EXPECT_EQ(TakeIndexes(block, size), std::vector<uint16_t>{1});
  unsigned short index = 0;
  EXPECT_EQ(db.ReturnChipIndex(0x20, index), 0) << "chip 3 lies behind the gap";
}

}  // namespace
