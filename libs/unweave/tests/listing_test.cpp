// The disassembler against real tools: the sdas8051/sdld listing of every
// opcode, s51's tick counts, and the listing of an sdcc-built program for the
// backward boundary search and the branch destinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

#include "libs/unweave/tests/ListingFixture.h"
#include "libs/unweave/tests/TestHost.h"

namespace {

// The cast to unsigned char matters: toupper is undefined for a negative char value.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Each listed instruction is decoded from a buffer holding just its own bytes, so a decoder that
// wants one byte more than the listing shows, or takes one less, returns a different length.
TEST(AgainstSdas, EveryListedInstructionHasTheListingsLengthBytesAndMnemonic) {
  const fixture::Listing listing = fixture::ReadListing("all_forms.rst");
  ASSERT_TRUE(listing.ok);
  const std::vector<uint8_t> image = fixture::ReadHex("all_forms.ihx");
  TAsmClass asmClass;
  std::set<int> opcodesSeen;
  for (const fixture::ListedInstruction& in : listing.instructions) {
    SCOPED_TRACE(testing::Message() << std::hex << in.address << " " << in.mnemonic << " " << in.operands);
    std::vector<unsigned char> bytes(in.bytes.begin(), in.bytes.end());
    // The image covers the full 64 KB, so a listing address is also its index. A mismatch ends the
    // test, since fixtures from different builds would make the later comparisons meaningless.
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), image.begin() + in.address)) << "listing and HEX file agree";
    opcodesSeen.insert(bytes[0]);
    char text[255];
    // The instruction sits at position 0 of its buffer, while its real code address is passed
    // separately.
    const int length =
        asmClass.AsmCommand(0, bytes.data(), text, 0, in.address, static_cast<unsigned short>(bytes.size()));
    EXPECT_EQ(length, static_cast<int>(bytes.size()));
    EXPECT_EQ(asmClass.AsmCommandSize(bytes.data()), static_cast<int>(bytes.size()));
    // For a text without a space find gives npos, and substr then keeps the whole text, as an
    // instruction without operands needs.
    const std::string mnemonic = std::string(text).substr(0, std::string(text).find(' '));
    EXPECT_EQ(mnemonic, in.mnemonic == ".db" ? "DB" : Upper(in.mnemonic));
  }
  // A set counts each opcode once however many operand forms are listed.
  EXPECT_EQ(opcodesSeen.size(), 256u) << "the fixture holds every opcode";
}

// A classic 8051 machine cycle lasts 12 clock ticks, so DIV AB with its 4 cycles must show 48
// ticks.
TEST(AgainstS51, MachineCyclesAreS51TicksOverTwelve) {
  std::ifstream in(fixture::Path("s51_ticks.txt"));
  ASSERT_TRUE(in);
  const std::vector<uint8_t> image = fixture::ReadHex("all_forms.ihx");
  TAsmClass asmClass;
  std::string address, opcode;
  int ticks = 0, checked = 0;
  std::set<int> opcodes;
  // Reading stops at the end of the file or at the first malformed field; the two counts after the
  // loop reveal a stop that came too early.
  while (in >> address >> opcode >> ticks) {
    const uint32_t at = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
    unsigned char code = static_cast<unsigned char>(std::stoul(opcode, nullptr, 16));
    ASSERT_EQ(code, image[at]);
    // Only the opcode byte is handed over, so the cycle count has to come from that byte alone.
    EXPECT_EQ(asmClass.GetOpCycle(&code) * 12, ticks) << std::hex << int{code} << " at " << at;
    opcodes.insert(code);
    ++checked;
  }
  EXPECT_EQ(opcodes.size(), 255u) << "every opcode but 0xA5 was stepped";
  EXPECT_GT(checked, 500);
}

// Instruction runs of the sdcc program: listed instructions that follow each
// other without a gap.
std::vector<std::vector<fixture::ListedInstruction>> Runs(const fixture::Listing& listing) {
  std::vector<std::vector<fixture::ListedInstruction>> runs;
  for (const fixture::ListedInstruction& in : listing.instructions) {
    // A three-byte instruction at 0100H is continued only by a line at 0103H; another address
    // opens a new run. The empty test must come first, because back() needs an element.
    if (runs.empty() || runs.back().back().address + runs.back().back().bytes.size() != in.address)
      runs.emplace_back();
    runs.back().push_back(in);
  }
  return runs;
}

// Every listed line (the reserved 0xA5 of all_forms is a one-byte ".db"
// line) is an instruction start the backward search must find.
class FindAddressBackAgainstSdcc : public ::testing::TestWithParam<const char*> {};

// Each instruction end in a run serves as the end of a block, and the search must return the start
// of the instruction that lies count lines back.
TEST_P(FindAddressBackAgainstSdcc, FindsTheListedBoundaries) {
  const std::string name = GetParam();
  const fixture::Listing listing = fixture::ReadListing(name + ".rst");
  ASSERT_TRUE(listing.ok);
  std::vector<uint8_t> image = fixture::ReadHex(name + ".ihx");
  TAsmClass asmClass;
  int checked = 0;
  for (const auto& run : Runs(listing)) {
    for (int count : {1, 3, 10, 20}) {
      // The block is sized for count plus GetCommNum instructions of the longest form. Its start
      // may therefore fall inside an instruction, and the search must still arrive at the listed
      // boundaries.
      const int size = asmClass.GetMaxAsmSize() * (count + asmClass.GetCommNum());
      for (std::size_t end = 0; end < run.size(); ++end) {
        const uint32_t endAddress = run[end].address + static_cast<uint32_t>(run[end].bytes.size());
        // The first test also keeps blockStart from wrapping below zero, the second keeps the
        // index end + 1 - count from doing so.
        if (endAddress < run.front().address + static_cast<uint32_t>(size) || end + 1 < static_cast<std::size_t>(count))
          continue;  // the block would reach before the listed code
        const uint32_t blockStart = endAddress - static_cast<uint32_t>(size);
        const unsigned short position =
            asmClass.FindAddressBack(static_cast<unsigned short>(size), count, image.data() + blockStart);
        // With end 9 and count 3 the expected start is that of run[7], as 7, 8 and 9 are the three
        // instructions.
        EXPECT_EQ(blockStart + position, run[end + 1 - count].address)
            << std::hex << "end " << endAddress << " count " << std::dec << count;
        ++checked;
      }
    }
  }
  // Short runs are skipped entirely, so without this minimum the test could pass having compared
  // nothing.
  EXPECT_GT(checked, 200);
}

INSTANTIATE_TEST_SUITE_P(Listings, FindAddressBackAgainstSdcc, ::testing::Values("blinker", "all_forms"));

TEST(AgainstSdcc, BranchAndCallDestinationsAreTheListedLabels) {
  const fixture::Listing listing = fixture::ReadListing("blinker.rst");
  ASSERT_TRUE(listing.ok);
  TAsmClass asmClass;
  int branches = 0, calls = 0;
  for (const fixture::ListedInstruction& in : listing.instructions) {
    std::vector<unsigned char> bytes(in.bytes.begin(), in.bytes.end());
    // The destination is the last operand: "acc.7,00105$" gives "00105$", and operands without a
    // comma are taken whole.
    const std::string label = in.operands.substr(in.operands.rfind(',') == std::string::npos ? 0 : in.operands.rfind(',') + 1);
    auto it = listing.labels.find(fixture::LabelKey(in.scope, label));
    // Instructions that carry no destination are passed over. RET and JMP @A+DPTR belong to them:
    // they need registers, which this bare TAsmClass cannot read.
    if (!asmClass.FindRetCommand(bytes.data())) continue;
    SCOPED_TRACE(in.mnemonic + " " + in.operands);
    uint32_t target = 0;
    ASSERT_EQ(asmClass.GetBranchAddr(bytes.data(), in.address, target, static_cast<unsigned short>(bytes.size())), 1);
    // An operand that is not a listed label has no address to compare with, so it is decoded but
    // not counted.
    if (it != listing.labels.end()) {
      EXPECT_EQ(target, it->second);
      ++branches;
    }
    uint32_t callTarget = 0;
    if (asmClass.IsCall(bytes.data())) {
      ASSERT_EQ(asmClass.ExtractCallAddr(bytes.data(), in.address, callTarget, static_cast<unsigned short>(bytes.size())), 1);
      EXPECT_EQ(callTarget, target);
      if (it != listing.labels.end()) ++calls;
    } else {
      EXPECT_EQ(asmClass.ExtractCallAddr(bytes.data(), in.address, callTarget), 0);
    }
  }
  EXPECT_GE(branches, 12);
  EXPECT_GE(calls, 2);
}

}  // namespace
