/*
 * Checks which pieces a content block accepts and how gathered pieces reach the registered sink as
 * larger blocks. The table test asks Fits first and then calls Append with the same piece, so the
 * answer and the effect must agree. The gathering tests share one list of delivered blocks, which
 * is cleared before each of them. GatherContent holds bytes back until a later piece forces them
 * out, so FlushContent has to follow the last piece.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "debug/loader/Loader.h"

// These declarations stay outside the unnamed namespace: inside it they would declare new
// functions with internal linkage.
std::vector<std::vector<unsigned char>>& DeliveredBlocks();
ERRORCODE TestRecordingSink(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes);

namespace {

struct FitsCase {
  const char* name;
  uint16_t capacity;
  uint16_t filled;     // bytes already in the block
  uint32_t start;      // its start address
  uint32_t address;    // the piece asked about
  uint8_t length;
  bool fits;
};

class ContentBlockFits : public ::testing::TestWithParam<FitsCase> {};

TEST_P(ContentBlockFits, AnswersByRoomAndContinuity) {
  const FitsCase& c = GetParam();
  TContentBlock block;
  block.Init(c.capacity);
  std::vector<unsigned char> fill(c.filled, 0x5A);
  // An empty block gets no first Append, so the start address of such a case is not used.
  if (c.filled != 0) {
    ASSERT_TRUE(block.Append(c.start, fill.data(), static_cast<uint8_t>(c.filled)));
  }
  EXPECT_EQ(block.Fits(c.address, c.length), c.fits);
  std::vector<unsigned char> piece(c.length, 0xA5);
  EXPECT_EQ(block.Append(c.address, piece.data(), c.length), c.fits);
  // A refused piece must leave the fill count as it was, with no partial copy counted.
  EXPECT_EQ(block.fillCount, c.fits ? c.filled + c.length : c.filled);
}

// A filled block accepts data only at its end: 0x1000 plus 10 bytes continues at 0x100A, not at
// 0x1009 or 0x100B. A block may end exactly at the top of the address space, but 16 bytes at
// 0xFFFFFFF0 do not continue at address 0, although the 32-bit sum wraps there. A zero-length
// piece fits at an unrelated address, yet not in a block without capacity.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentBlockFits,
    ::testing::Values(FitsCase{"empty_128_of_128", 128, 0, 0, 0x2000, 128, true},
                      FitsCase{"empty_129_of_128", 128, 0, 0, 0x2000, 129, false},
                      FitsCase{"continues", 128, 10, 0x1000, 0x100A, 4, true},
                      FitsCase{"gap", 128, 10, 0x1000, 0x100B, 4, false},
                      FitsCase{"overlap", 128, 10, 0x1000, 0x1009, 4, false},
                      FitsCase{"exactly_full", 128, 120, 0x1000, 0x1078, 8, true},
                      FitsCase{"one_too_many", 128, 120, 0x1000, 0x1078, 9, false},
                      FitsCase{"zero_length_anywhere", 128, 10, 0x1000, 0x5000, 0, true},
                      FitsCase{"zero_capacity", 0, 0, 0, 0, 0, false},
                      FitsCase{"top_of_space", 128, 0, 0, 0xFFFFFF80u, 128, true},
                      FitsCase{"address_limit", 128, 16, 0xFFFFFFF0u, 0x00000000u, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentBlock, InitAndFreeSpace) {
  TContentBlock block;
  block.Init(128);
  EXPECT_EQ(block.FreeSpace(), 128);
  unsigned char bytes[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(block.Append(0x40, bytes, 5));
  EXPECT_EQ(block.startAddress, 0x40u);
  EXPECT_EQ(block.FreeSpace(), 123);
  block.Init(128);
  EXPECT_EQ(block.fillCount, 0);
  EXPECT_EQ(block.startAddress, 0u);
  block.Init(1000);
  EXPECT_EQ(block.capacity, TContentBlock::kRoom) << "capacity never exceeds the room";
}

class Gathering : public ::testing::Test {
 protected:
  void SetUp() override {
    DeliveredBlocks().clear();
    InitCallBackSymbolFunc(TestRecordingSink);
  }
  void TearDown() override { ResetLoaderRegistrations(); }
};

TEST_F(Gathering, ContinuousPiecesBecomeFullBlocksThenTheRest) {
  TContentBlock block;
  block.Init(128);
  std::vector<unsigned char> image(300);
  std::iota(image.begin(), image.end(), 0);
  // 300 bytes make 18 pieces of 16 and a last one of 12.
  for (uint32_t at = 0; at < image.size(); at += 16) {
    uint8_t length = static_cast<uint8_t>(std::min<std::size_t>(16, image.size() - at));
    ASSERT_EQ(GatherContent(block, LOC_CODE, 0x100 + at, image.data() + at, length), EC_OK);
  }
  ASSERT_EQ(FlushContent(block, LOC_CODE), EC_OK);
  // The blocks hold 128 + 128 + 44 = 300 data bytes. Each is recorded with two address bytes in
  // front, high byte first.
  ASSERT_EQ(DeliveredBlocks().size(), 3u);
  EXPECT_EQ(DeliveredBlocks()[0].size(), 2u + 128);
  EXPECT_EQ(DeliveredBlocks()[1][0], 0x01);
  EXPECT_EQ(DeliveredBlocks()[1][1], 0x80) << "second block starts at 0x180";
  EXPECT_EQ(DeliveredBlocks()[2].size(), 2u + 44);
  std::vector<unsigned char> joined;
  for (const auto& b : DeliveredBlocks()) joined.insert(joined.end(), b.begin() + 2, b.end());
  EXPECT_EQ(joined, image) << "no byte lost or doubled";
  EXPECT_EQ(FlushContent(block, LOC_CODE), EC_OK) << "flushing an empty block delivers nothing";
  EXPECT_EQ(DeliveredBlocks().size(), 3u);
}

TEST_F(Gathering, GapStartsANewBlockAndLongPieceGoesAlone) {
  TContentBlock block;
  block.Init(8);
  unsigned char bytes[200] = {};
  ASSERT_EQ(GatherContent(block, LOC_CODE, 0x0000, bytes, 4), EC_OK);
  ASSERT_EQ(GatherContent(block, LOC_CODE, 0x0010, bytes, 4), EC_OK);  // gap: first block goes
  // The 4 waiting bytes go out before the long piece, so the blocks keep the order in which the
  // pieces came.
  ASSERT_EQ(GatherContent(block, LOC_CODE, 0x0100, bytes, 200), EC_OK);  // longer than the block
  ASSERT_EQ(FlushContent(block, LOC_CODE), EC_OK);
  ASSERT_EQ(DeliveredBlocks().size(), 3u);
  EXPECT_EQ(DeliveredBlocks()[0].size(), 2u + 4);
  EXPECT_EQ(DeliveredBlocks()[1].size(), 2u + 4);
  EXPECT_EQ(DeliveredBlocks()[2].size(), 2u + 200);
}

TEST_F(Gathering, SinkErrorEndsGathering) {
  ResetLoaderRegistrations();
  TContentBlock block;
  block.Init(4);
  unsigned char bytes[4] = {};
  // Four bytes fill the block exactly but are not delivered yet, so the absent sink goes unnoticed
  // here. The next piece finds no room, forces the delivery and gets its error back.
  ASSERT_EQ(GatherContent(block, LOC_CODE, 0, bytes, 4), EC_OK);
  EXPECT_EQ(GatherContent(block, LOC_CODE, 4, bytes, 4), EC_FAIL) << "no sink registered: refused";
}

}  // namespace
