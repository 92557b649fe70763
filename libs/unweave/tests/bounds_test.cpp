// Buffers of exactly the size the caller gives, on the heap, so that the
// sanitizers see any read past them; random blocks for the backward search.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "libs/unweave/tests/TestHost.h"

namespace {

std::unique_ptr<unsigned char[]> Exact(const unsigned char* bytes, std::size_t n) {
  std::unique_ptr<unsigned char[]> block(new unsigned char[n == 0 ? 1 : n]);
  std::memcpy(block.get(), bytes, n);
  return block;
}

TEST(Bounds, EveryOpcodeInBuffersShorterThanItself) {
  TestHost host;
  host.symbols[{LOC_CODE, 0x0000}] = "origin";
  for (int opcode = 0; opcode < 256; ++opcode) {
    const unsigned char full[3] = {static_cast<unsigned char>(opcode), 0xFF, 0xFF};
    const int length = i8051::kOpcodes[opcode].length;
    for (int n = 1; n <= length; ++n) {
      auto block = Exact(full, static_cast<std::size_t>(n));
      char text[255];
      const int decoded = host.AsmCommand(0, block.get(), text, 1, 0x0100, static_cast<unsigned short>(n));
      EXPECT_EQ(decoded, i8051::kOpcodes[opcode].exists ? n : 1) << std::hex << opcode << " in " << n;
      EXPECT_LE(std::strlen(text), 254u);
      if (n < length) {
        EXPECT_EQ(std::string(text, 3), "DB ") << text;
      }
      uint32_t target = 0, memory = 0;
      const unsigned short available = static_cast<unsigned short>(n);
      const int hasCall = host.ExtractCallAddr(block.get(), 0x0100, target, available);
      const int hasBranch = host.GetBranchAddr(block.get(), 0x0100, target, available);
      host.JumpBackAddr(block.get(), available, target, 0x0100);
      host.AccessMemoryOpcode(block.get(), &memory, available);
      if (n < length) {
        EXPECT_EQ(hasCall, 0);
        EXPECT_EQ(hasBranch, 0);
      }
    }
  }
}

TEST(Bounds, FindAddressBackOnRandomBlocks) {
  TAsmClass asmClass;
  std::mt19937 random(8051);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = 1 + random() % 120;
    std::vector<unsigned char> bytes(size);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    auto block = Exact(bytes.data(), size);
    const int count = 1 + static_cast<int>(random() % 30);
    const unsigned short position = asmClass.FindAddressBack(static_cast<unsigned short>(size), count, block.get());
    ASSERT_LE(position, size);
    // From the position the instructions end exactly at the end of the block,
    // at most count of them, unless no chain ends there at all.
    std::size_t at = position;
    int instructions = 0;
    while (at < size) at += i8051::kOpcodes[block[at]].length, ++instructions;
    if (at == size && instructions <= count) continue;
    EXPECT_EQ(position, size > static_cast<std::size_t>(count) ? size - count : 0) << "the one-byte fallback";
  }
}

}  // namespace
