// Every one of the 256 opcodes through the step on the recording host:
// which host accesses the instruction itself makes (between the host's
// next-address answer and the new PC), in which space, with length 1; the
// fetch of three code bytes; and the instruction length and machine cycles
// of the shared opcode table against one step of each opcode on s51.
//
// State before each opcode: A, B, PSW, DPTR, R0-R7 and internal RAM 0, SP
// 07, operand bytes 0x30 and 0x40 (so a direct operand is RAM 0x30, a bit
// operand is bit 0x30 = 0, and no predicted write reaches an SFR).
// Pattern letters: rN read in space N, wN write in space N, z the size of
// the data space (stack arithmetic).
#include <fstream>
#include <sstream>

#include "common/Opcodes8051.h"
#include "debug/simulator/tests/S51Output.h"
#include "debug/simulator/tests/SimFixture.h"

namespace {

// Expands a compact table into one expected access string per opcode, runs each opcode for one
// step on a recording host and compares the strings. A row covers count opcodes, stride apart,
// that share a handler and an access sequence; Pattern renders the recorded calls in the same
// notation. A second test leaves the host out and checks the shared opcode table against recorded
// s51 results.
struct Row {
  uint8_t first, count, stride;
  const char* member;
  const char* pattern;
};

// The leading space joins this to a row's own pattern, so a row that takes it must not be empty:
// "r10" for 0x24 becomes "r10 w10 w11 w11 w11".
const char* const kArith = " w10 w11 w11 w11";  // A, then AC, CY, OV

// clang-format off
const Row kRows[] = {
  {0x00, 1, 1, "NOP", ""},
  {0x01, 8, 0x20, "DoAjmp", ""},
  {0x11, 8, 0x20, "DoCall", "z r10 w10 w4 w4"},
  {0x02, 1, 1, "DoLjmp", ""},
  {0x12, 1, 1, "DoCall", "z r10 w10 w4 w4"},
  {0x03, 1, 1, "DoRr", "r10 w10"},
  {0x13, 1, 1, "DoRrc", "r10 r10 w10 w11"},
  {0x23, 1, 1, "DoRl", "r10 w10"},
  {0x33, 1, 1, "DoRlc", "r10 r10 w10 w11"},
  {0x04, 1, 1, "DoInc", "r2 w10"},
  {0x05, 1, 1, "DoInc", "r2 w4"},
  {0x06, 2, 1, "DoInc", "r4 r4 w4"},
  {0x08, 8, 1, "DoInc", "r2 w4"},
  {0x14, 1, 1, "DoDec", "r2 w10"},
  {0x15, 1, 1, "DoDec", "r2 w4"},
  {0x16, 2, 1, "DoDec", "r4 r4 w4"},
  {0x18, 8, 1, "DoDec", "r2 w4"},
  {0x10, 1, 1, "DoJbc", "r3"},
  {0x20, 1, 1, "DoJb", "r3"},
  {0x30, 1, 1, "DoJnb", "r3"},
  {0x22, 1, 1, "DoRet", "z r10 r4 r4 w10"},
  {0x32, 1, 1, "DoRet", "z r10 r4 r4 w10"},
  {0x24, 1, 1, "DoAdd", "r10"},
  {0x25, 1, 1, "DoAdd", "r10 r2"},
  {0x26, 2, 1, "DoAdd", "r10 r4 r4"},
  {0x28, 8, 1, "DoAdd", "r10 r4"},
  {0x34, 1, 1, "DoAddC", "r10 r10"},
  {0x35, 1, 1, "DoAddC", "r10 r10 r2"},
  {0x36, 2, 1, "DoAddC", "r10 r10 r4 r4"},
  {0x38, 8, 1, "DoAddC", "r10 r10 r4"},
  {0x94, 1, 1, "DoSubb", "r10 r10"},
  {0x95, 1, 1, "DoSubb", "r10 r10 r2"},
  {0x96, 2, 1, "DoSubb", "r10 r10 r4 r4"},
  {0x98, 8, 1, "DoSubb", "r10 r10 r4"},
  {0x40, 1, 1, "DoJc", "r10"},
  {0x50, 1, 1, "DoJnc", "r10"},
  {0x60, 1, 1, "DoJz", "r10"},
  {0x70, 1, 1, "DoJnz", "r10"},
  {0x42, 1, 1, "DoOrl2", "r2 r10 w4"},
  {0x43, 1, 1, "DoOrl2", "r2 w4"},
  {0x52, 1, 1, "DoAnl2", "r2 r10 w4"},
  {0x53, 1, 1, "DoAnl2", "r2 w4"},
  {0x62, 1, 1, "DoXrl2", "r2 r10 w4"},
  {0x63, 1, 1, "DoXrl2", "r2 w4"},
  {0x44, 1, 1, "DoOrl1", "r10 w10"},
  {0x45, 1, 1, "DoOrl1", "r10 r2 w10"},
  {0x46, 2, 1, "DoOrl1", "r10 r4 r4 w10"},
  {0x48, 8, 1, "DoOrl1", "r10 r4 w10"},
  {0x54, 1, 1, "DoAnl1", "r10 w10"},
  {0x55, 1, 1, "DoAnl1", "r10 r2 w10"},
  {0x56, 2, 1, "DoAnl1", "r10 r4 r4 w10"},
  {0x58, 8, 1, "DoAnl1", "r10 r4 w10"},
  {0x64, 1, 1, "DoXrl1", "r10 w10"},
  {0x65, 1, 1, "DoXrl1", "r10 r2 w10"},
  {0x66, 2, 1, "DoXrl1", "r10 r4 r4 w10"},
  {0x68, 8, 1, "DoXrl1", "r10 r4 w10"},
  {0x72, 1, 1, "DoOrlC", "r3"},
  {0xA0, 1, 1, "DoOrlNC", "r3 w11"},
  {0x82, 1, 1, "DoAnlC", "r3 w11"},
  {0xB0, 1, 1, "DoAnlNC", "r3"},
  {0x73, 1, 1, "DoJmp", "r10 r10 r10"},
  {0x74, 1, 1, "DoMov2", "w10"},
  {0xE5, 1, 1, "DoMov2", "r2 w10"},
  {0xE6, 2, 1, "DoMov2", "r4 r4 w10"},
  {0xE8, 8, 1, "DoMov2", "r4 w10"},
  {0x75, 1, 1, "DoMov7", "w4"},
  {0x85, 1, 1, "DoMov7", "r2 w4"},
  {0x86, 2, 1, "DoMov7", "r4 r4 w4"},
  {0x88, 8, 1, "DoMov7", "r4 w4"},
  {0xF5, 1, 1, "DoMov7", "r10 w4"},
  {0x76, 2, 1, "DoMov1", "r4 w4"},
  {0xA6, 2, 1, "DoMov1", "r4 r2 w4"},
  {0xF6, 2, 1, "DoMov1", "r4 r10 w4"},
  {0x78, 8, 1, "DoMov5", "w4"},
  {0xA8, 8, 1, "DoMov5", "r2 w4"},
  {0xF8, 8, 1, "DoMov5", "r10 w4"},
  {0x80, 1, 1, "DoSjmp", ""},
  {0x83, 1, 1, "DoMovC", "r10 r13 w10"},
  {0x93, 1, 1, "DoMovC", "r10 r10 r10 r13 w10"},
  {0x84, 1, 1, "DoDiv", "r10 r10 w11 w11"},
  {0xA4, 1, 1, "DoMul", "r10 r10 w10 w10 w11 w11"},
  {0x90, 1, 1, "DoMov4", "w10 w10"},
  {0x92, 1, 1, "DoMov6", "r3 w3"},
  {0xA2, 1, 1, "DoMov3", "r3 w3"},
  {0xA3, 1, 1, "DoIncD", "r10 r10 w10 w10"},
  {0xA5, 1, 1, "rejected", ""},
  {0xB2, 1, 1, "DoCplB", "r3 w3"},
  {0xB3, 1, 1, "DoCplC", "r10 w11"},
  {0xC2, 1, 1, "DoClrB", "w3"},
  {0xC3, 1, 1, "DoClrC", "w11"},
  {0xD2, 1, 1, "DoSetB", "w3"},
  {0xD3, 1, 1, "DoSetBC", "w11"},
  {0xB4, 1, 1, "DoCjne", "r10 w11"},
  {0xB5, 1, 1, "DoCjne", "r10 r2 w11"},
  {0xB6, 2, 1, "DoCjne", "r4 r4 w11"},
  {0xB8, 8, 1, "DoCjne", "r4 w11"},
  {0xC0, 1, 1, "DoPush", "r2 z r10 w10 w4"},
  {0xD0, 1, 1, "DoPop", "r10 r4 w4 z w10"},
  {0xC4, 1, 1, "DoSwap", "r10 w10"},
  {0xC5, 1, 1, "DoXch", "r10 r2 w4 w10"},
  {0xC6, 2, 1, "DoXch", "r10 r4 r4 w4 w10"},
  {0xC8, 8, 1, "DoXch", "r10 r4 w4 w10"},
  {0xD6, 2, 1, "DoXchD", "r10 r4 r4 w4 w10"},
  {0xD4, 1, 1, "DoDa", "r10 r10 w10"},
  {0xD5, 1, 1, "DoDjnz", "r2 w4"},
  {0xD8, 8, 1, "DoDjnz", "r2 w4"},
  {0xE0, 1, 1, "DoMovX2", "r10 r10 r7 w10"},
  {0xE2, 2, 1, "DoMovX2", "r4 r10 r7 w10"},  // Ri, P2, the xdata byte
  {0xF0, 1, 1, "DoMovX1", "r10 r10 r10 w7"},
  {0xF2, 2, 1, "DoMovX1", "r4 r10 r10 w7"},  // Ri, P2, A
  {0xE4, 1, 1, "DoClr", "w10"},
  {0xF4, 1, 1, "DoCpl", "r10 w10"},
};
// clang-format on

bool IsArithmetic(uint8_t op) {
  // True for 0x24-0x2F, 0x34-0x3F and 0x94-0x9F, the ADD, ADDC and SUBB forms. The test on the low
  // nibble keeps out their neighbours, such as JB (0x20), RL (0x23) and MOVC (0x93).
  const uint8_t high = op & 0xF0;
  return (high == 0x20 || high == 0x30 || high == 0x90) && (op & 0x0F) >= 4;
}

// Renders the calls between the first NewAddress and the last SetPc as text in the notation of
// kRows. With NewAddress at index 3 and SetPc at 6, calls 4 and 5 are rendered. If a marker is
// absent, the window stays open on that side, and the extra calls then show up as a mismatch.
std::string Pattern(const std::vector<HostCall>& calls, std::string& problems) {
  size_t begin = 0, end = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    // A begin of 0 doubles as "not found yet", which works because i + 1 is never 0. A later
    // NewAddress does not move the start and would be rendered as '?'.
    if (calls[i].kind == HostCall::NewAddress && begin == 0) begin = i + 1;
    if (calls[i].kind == HostCall::SetPc) end = i;
  }
  std::string pattern;
  for (size_t i = begin; i < end; ++i) {
    const HostCall& c = calls[i];
    if (!pattern.empty()) pattern += ' ';
    switch (c.kind) {
      // The space is written as its LOCATE number, so the numbers in kRows depend on the values of
      // that enumeration.
      case HostCall::Read: pattern += 'r'; pattern += std::to_string(c.space); break;
      case HostCall::Write: pattern += 'w'; pattern += std::to_string(c.space); break;
      case HostCall::SizeMem: pattern += 'z'; break;
      case HostCall::ExecControl: pattern += 'x'; break;
      // No row contains '?', so any other kind of call inside the window fails the comparison.
      default: pattern += '?'; break;
    }
    // Lengths are reported apart from the pattern, so a wrong length does not blur the comparison
    // of order and space.
    if ((c.kind == HostCall::Read || c.kind == HostCall::Write) && c.length != 1) problems += " length>1";
  }
  return pattern;
}

using OpcodeAccess = SimFixtureOf<RecordingFlatHost>;

TEST_F(OpcodeAccess, EveryOpcodeReachesTheHostAsItsRowSays) {
  std::string expected[256];
  // Null marks an opcode that no row has claimed; the checks for overlaps and for gaps both rely
  // on it.
  const char* member[256] = {};
  for (const Row& row : kRows) {
    for (unsigned i = 0; i < row.count; ++i) {
      // The row {0x01, 8, 0x20} gives 0x01, 0x21 and so on up to 0xE1, the AJMP opcodes, whose top
      // three bits carry address bits.
      const uint8_t op = static_cast<uint8_t>(row.first + i * row.stride);
      // Without this check a later row would silently replace the expectation of an earlier one.
      // The unary plus makes the byte print as a number instead of a character.
      ASSERT_EQ(member[op], nullptr) << "opcode in two rows: " << +op;
      member[op] = row.member;
      expected[op] = std::string(row.pattern) + (IsArithmetic(op) ? kArith : "");
    }
  }
  for (unsigned op = 0; op < 256; ++op) {
    SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << op << " " << (member[op] ? member[op] : "none"));
    // Catches a gap in kRows: with the overlap check above, each of the 256 opcodes must be in
    // exactly one row.
    ASSERT_NE(member[op], nullptr);
    // Set up anew for each opcode, because the previous one may have changed registers, stack or
    // PC, and the fetch is expected at address 0.
    UseChip(4, 2);
    host->Poke(0, {static_cast<uint8_t>(op), 0x30, 0x40});
    // Drops whatever the setup recorded, so that calls[0] is the first access of the step.
    host->calls.clear();
    host->SimStep();
    const std::vector<HostCall>& calls = host->calls;
    ASSERT_FALSE(calls.empty());
    // Three bytes are fetched even for a one-byte instruction; the last field is the opcode that
    // Poke placed at address 0.
    EXPECT_EQ(calls[0], (HostCall{HostCall::Read, LOC_CODE, 0, 3, static_cast<uint8_t>(op)})) << "the fetch";
    std::string problems;
    EXPECT_EQ(Pattern(calls, problems), expected[op]);
    EXPECT_EQ(problems, "");
    int cycleQueries = 0;
    // The comparison adds 1 for each OpCycle call. They are counted over the whole step, not only
    // inside the window that Pattern looks at.
    for (const HostCall& c : calls) cycleQueries += c.kind == HostCall::OpCycle;
    EXPECT_EQ(cycleQueries, 1);
    // This also holds for 0xA5, the rejected opcode: it makes no access of its own but is still
    // charged its cycles from the table.
    EXPECT_EQ(host->cycleCount, i8051::kOpcodes[op].cycles);
  }
}

TEST(OpcodeTable, LengthsAndCyclesAgreeWithS51) {
  std::ifstream in(FixtureDir() + "/golden/opcodes.txt");
  unsigned seen = 0;
  std::string opText, pcText;
  unsigned ticks;
  // Each entry holds the opcode in hex, the PC after one step in hex and the clock ticks in
  // decimal.
  while (in >> opText >> pcText >> ticks) {
    const unsigned op = static_cast<unsigned>(std::stoul(opText, nullptr, 16));
    const i8051::Opcode& entry = i8051::kOpcodes[op];
    SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << op << " " << entry.mnemonic);
    // A classic 8051 machine cycle takes 12 oscillator clocks, so 24 ticks stand for 2 cycles.
    EXPECT_EQ(entry.cycles, ticks / 12);
    // The PC after the step equals the length only when execution falls through from address 0. A
    // branch may land elsewhere, so its length is not compared.
    if (entry.branch == i8051::Branch::None) {
      EXPECT_EQ(entry.length, std::stoul(pcText, nullptr, 16));
    }
    ++seen;
  }
  // A file that cannot be opened or an entry that does not parse just ends the loop, so this count
  // is what makes the test fail then.
  EXPECT_EQ(seen, 256u);
}

}  // namespace
