/*
 * Checks memory blocks that are reached through a handle or a numeric id: allocation, counted
 * locking, size and id lookup, and the refusal of handles and ids that name no live block. Freeing
 * a block must make its handle and its id useless at once, without the freed memory being read.
 * Failures are expected as plain results: null, zero or false, and from GlobalFree the handle it
 * was given.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Platform.h"

namespace {

using namespace platform;

TEST(MovableMemory, AllocatesZeroedBlockThatLocksAndFrees) {
  HGLOBAL block = GlobalAlloc(100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 100u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(bytes[i], 0) << i;
  std::memset(bytes, 0xAB, 100);
  // The count goes 1, then 2 with the second lock, then 1 and 0 with the unlocks. The false that
  // comes with 0 is the final release; the false after it is a refusal.
  EXPECT_EQ(GlobalLockCount(block), 1u);
  EXPECT_EQ(GlobalLock(block), bytes) << "a second lock gives the same bytes";
  EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block)) << "unlocking an unlocked block fails";
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(MovableMemory, ZeroSizedBlockIsValid) {
  HGLOBAL block = GlobalAlloc(0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  // Null is how a failed lock is reported, so even a block without bytes needs a real pointer.
  EXPECT_NE(GlobalLock(block), nullptr);
  // The block is freed with one lock still held, and that must succeed.
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(MovableMemory, RefusesHandlesThatAreNoBlock) {
  // The strictest ordinary alignment keeps the buffer from being refused merely for a misaligned
  // address.
  alignas(std::max_align_t) unsigned char notABlock[64] = {};
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalLock(notABlock), nullptr);
  EXPECT_EQ(GlobalSize(notABlock), 0u);
  EXPECT_EQ(GlobalFree(notABlock), static_cast<HGLOBAL>(notABlock)) << "failure returns the handle";
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(MovableMemory, FreedHandleIsRefusedWithoutReadingIt) {
  // Under the address sanitizer a read of the freed block would end the test.
  HGLOBAL block = GlobalAlloc(32);
  ASSERT_NE(block, nullptr);
  // The id has to be taken before the free, since afterwards the handle yields 0.
  uint32_t id = GlobalBlockId(block);
  ASSERT_NE(id, 0u);
  ASSERT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(GlobalLockCount(block), 0u);
  EXPECT_EQ(GlobalBlockId(block), 0u);
  EXPECT_EQ(GlobalFromId(id), nullptr);
  EXPECT_EQ(GlobalFree(block), block) << "a second free is refused";
}

TEST(MovableMemory, BlockIdsResolveUntilTheBlockIsFreed) {
  HGLOBAL first = GlobalAlloc(8);
  HGLOBAL second = GlobalAlloc(8);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  uint32_t firstId = GlobalBlockId(first);
  uint32_t secondId = GlobalBlockId(second);
  EXPECT_NE(firstId, 0u);
  EXPECT_NE(secondId, 0u);
  EXPECT_NE(firstId, secondId);
  EXPECT_EQ(GlobalBlockId(first), firstId) << "a block keeps its id";
  EXPECT_EQ(GlobalFromId(firstId), first);
  EXPECT_EQ(GlobalFromId(secondId), second);
  EXPECT_EQ(GlobalFree(first), nullptr);
  EXPECT_EQ(GlobalFromId(firstId), nullptr) << "freeing forgets the id";
  EXPECT_EQ(GlobalFromId(secondId), second);
  HGLOBAL third = GlobalAlloc(8);
  ASSERT_NE(third, nullptr);
  // The new block may land at the freed address, yet a stale firstId must not lead to it.
  EXPECT_NE(GlobalBlockId(third), firstId) << "a forgotten id is not handed out again at once";
  EXPECT_EQ(GlobalFree(second), nullptr);
  EXPECT_EQ(GlobalFree(third), nullptr);
}

TEST(MovableMemory, IdsOfNoBlockAreRefused) {
  alignas(std::max_align_t) unsigned char notABlock[64] = {};
  EXPECT_EQ(GlobalBlockId(nullptr), 0u);
  EXPECT_EQ(GlobalBlockId(notABlock), 0u);
  EXPECT_EQ(GlobalFromId(0), nullptr);
  EXPECT_EQ(GlobalFromId(0xFFFFFFF0u), nullptr);
}

TEST(MovableMemory, HugeRequestFailsCleanly) {
  // The cast gives the largest size_t, so adding even one byte of bookkeeping to it would wrap to
  // a tiny size.
  EXPECT_EQ(GlobalAlloc(static_cast<std::size_t>(-1)), nullptr);
}

}  // namespace
