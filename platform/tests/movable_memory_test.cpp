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
  EXPECT_NE(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(MovableMemory, RefusesHandlesThatAreNoBlock) {
  alignas(std::max_align_t) unsigned char notABlock[64] = {};
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalLock(notABlock), nullptr);
  EXPECT_EQ(GlobalSize(notABlock), 0u);
  EXPECT_EQ(GlobalFree(notABlock), static_cast<HGLOBAL>(notABlock)) << "failure returns the handle";
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(MovableMemory, HugeRequestFailsCleanly) {
  EXPECT_EQ(GlobalAlloc(static_cast<std::size_t>(-1)), nullptr);
}

}  // namespace
