// The assembler map's block layout as the engine reads it, and the readers'
// bounds checks on blocks whose header claims more than the block holds.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/rowmend/AsmMap.h"

namespace {

using namespace rowmend;

platform::HGLOBAL OneSegmentMap() {
  AsmMap map;
  AsmSegmentRecord segment{};
  segment.start = 0x10;
  segment.end = 0x2F;
  segment.base = 0x1000;
  map.segments.push_back(segment);
  map.lines.push_back(AsmLineRecord{7, 4, 1});
  return StoreAsmMap(map);
}

TEST(AsmMapLayout, LineAddressIsBasePlusStartPlusOffset) {
  platform::HGLOBAL block = OneSegmentMap();
  ASSERT_NE(block, nullptr);
  uint16_t line = 0, address = 0, start = 0, end = 0;
  ASSERT_EQ(ReadAsmLine(block, 0, line, address), 1);
  EXPECT_EQ(line, 7);
  // 0x1000 (base) + 0x10 (segment start) + 4 (line offset) = 0x1014. The segment's own bounds
  // below get the base added in the same way.
  EXPECT_EQ(address, 0x1014);
  ASSERT_EQ(ReadAsmSegment(block, 0, start, end), 1);
  EXPECT_EQ(start, 0x1010);
  EXPECT_EQ(end, 0x102F);
  // Index 1 is the first one past the end for both tables. Callers loop until a reader stops
  // giving 1, so this 0 is what ends their loops.
  EXPECT_EQ(ReadAsmLine(block, 1, line, address), 0);
  EXPECT_EQ(ReadAsmSegment(block, 1, start, end), 0);
  EXPECT_EQ(platform::GlobalLockCount(block), 0u) << "every read unlocks the block";
  platform::GlobalFree(block);
}

TEST(AsmMapLayout, BytesSitWhereTheEngineReadsThem) {
  platform::HGLOBAL block = OneSegmentMap();
  ASSERT_EQ(platform::GlobalSize(block), 12u + 6u + 44u);
  auto* bytes = static_cast<const unsigned char*>(platform::GlobalLock(block));
  // Three little-endian 32-bit values: one line, one segment, and the segment table's offset, 12
  // header bytes + 1 line of 6 bytes = 18.
  const unsigned char header[12] = {1, 0, 0, 0, 1, 0, 0, 0, 18, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, header, 12), 0);
  const unsigned char line[6] = {7, 0, 4, 0, 1, 0};
  EXPECT_EQ(std::memcmp(bytes + 12, line, 6), 0);
  const unsigned char segment[6] = {0x10, 0, 0x2F, 0, 0x00, 0x10};
  // The segment record starts at 18 and its start, end and base follow 4 bytes in. Base 0x1000 is
  // stored low byte first, as 00 10.
  EXPECT_EQ(std::memcmp(bytes + 18 + 4, segment, 6), 0);
  platform::GlobalUnlock(block);
  platform::GlobalFree(block);
}

struct DamagedHeader {
  const char* what;
  uint32_t lineCount, segmentCount, segmentOffset;
};

class AsmMapBounds : public ::testing::TestWithParam<DamagedHeader> {};

TEST_P(AsmMapBounds, EntriesBeyondTheBlockAreNoEntries) {
  platform::HGLOBAL block = OneSegmentMap();
  auto* bytes = static_cast<unsigned char*>(platform::GlobalLock(block));
  // Only the 12 header bytes change. The block keeps its 62 bytes, so the counts and the offset no
  // longer match what it holds.
  AsmMapHeader header{GetParam().lineCount, GetParam().segmentCount, GetParam().segmentOffset};
  std::memcpy(bytes, &header, sizeof header);
  platform::GlobalUnlock(block);
  uint16_t a = 0, b = 0;
  for (uint32_t i = 1; i < 64; ++i) {
    EXPECT_EQ(ReadAsmLine(block, i, a, b), 0) << i;
    EXPECT_EQ(ReadAsmSegment(block, i, a, b), 0) << i;
  }
  // In 32-bit arithmetic 0xFFFFFFFF * 6 + 12 wraps round to 6, an offset inside the block, so this
  // index catches a bounds check that overflows.
  EXPECT_EQ(ReadAsmLine(block, 0xFFFFFFFFu, a, b), 0);
  platform::GlobalFree(block);
}

// The offsets probe two edges. 0xFFFFFFF0 + 44 wraps to 28 in 32 bits, and a 44-byte segment at 60
// begins 2 bytes before the block's end at 62.
INSTANTIATE_TEST_SUITE_P(Headers, AsmMapBounds,
                         ::testing::Values(DamagedHeader{"huge_counts", 0xFFFFFFFFu, 0xFFFFFFFFu, 18},
                                           DamagedHeader{"offset_past_end", 1, 1, 0xFFFFFFF0u},
                                           DamagedHeader{"offset_inside_last", 100, 100, 60}),
                         [](const auto& info) { return std::string(info.param.what); });

// The line names segment 2 while the map has none, so there is no base to add and the reader must
// refuse an entry that itself lies within the block.
TEST(AsmMapBounds, LineOfAMissingSegmentIsNoEntry) {
  AsmMap map;
  map.lines.push_back(AsmLineRecord{3, 0, 2});
  platform::HGLOBAL block = StoreAsmMap(map);
  uint16_t a = 0, b = 0;
  EXPECT_EQ(ReadAsmLine(block, 0, a, b), 0);
  platform::GlobalFree(block);
  EXPECT_EQ(ReadAsmLine(nullptr, 0, a, b), 0) << "no block cannot be locked";
}

}  // namespace
