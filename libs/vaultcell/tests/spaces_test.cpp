// The space table and the derived spaces: letters, starts, sizes and paths
// for three chips, the 8051 bit mapping, direct data, pdata, R0-R7, DPTR and
// the stack, and the refusals of the range check.
#include <gtest/gtest.h>

#include "libs/splicer/Splicer.h"
#include "libs/vaultcell/tests/RecordingDevice.h"

namespace {

using namespace vaultcell;

// What the one-byte read in emulator mode must show: Target means EC_OK with at least one recorded
// device call, Model means EC_OK with none, and Refused means a result other than EC_OK.
enum class Path { Target, Model, NoAccess, Refused };

struct SpaceCase {
  int space;
  char letter;
  uint32_t start;
  // One size for each chip, picked through Chip::column. The three differ just for space 5, where
  // the first chip has 0x80 bytes and the others 0x100.
  uint32_t size51, size52, size515c;
  Path path;  // a one-byte read at the start in mode 0
};

// A letter of 0 marks a space that has no letter of its own. Rows with size 0 still carry a start,
// because LastMemAddr is expected to fall back to it.
const SpaceCase kSpaceCases[] = {
    {2, 'D', 0x00, 0x100, 0x100, 0x100, Path::Target},
    {3, 'B', 0x00, 0x100, 0x100, 0x100, Path::Target},
    {4, 'D', 0x00, 0x80, 0x80, 0x80, Path::Target},
    {5, 'I', 0x00, 0x80, 0x100, 0x100, Path::Target},
    {6, 'P', 0x00, 0x100, 0x100, 0x100, Path::Target},
    {7, 'X', 0x00, 0x10000, 0x10000, 0x10000, Path::Target},
    {8, 'R', 0x00, 8, 8, 8, Path::Target},
    {10, 'S', 0x80, 0x80, 0x80, 0x80, Path::Target},
    {11, 'B', 0x80, 0x80, 0x80, 0x80, Path::Target},
    {13, 'C', 0x00, 0x10000, 0x10000, 0x10000, Path::Target},
    {14, 0, 0x00, 0, 0, 0, Path::Refused},  // nothing pushed: SP at its reset value
    {16, 0, 0x00, 0x10000, 0x10000, 0x10000, Path::Target},
    {17, 0, 0x00, 0x100, 0x100, 0x100, Path::Target},
    {18, 0, 0x80, 0x80, 0x80, 0x80, Path::Target},
    {19, 0, 0x00, 0x10000, 0x10000, 0x10000, Path::Target},
    {20, 0, 0x00, 0x10000, 0x10000, 0x10000, Path::Target},
    {21, 0, 0x00, 0x10000, 0x10000, 0x10000, Path::Target},
    {22, 0, 0x00, 0x10000, 0x10000, 0x10000, Path::Target},
    {23, 0, 0x00, 0x10000, 0x10000, 0x10000, Path::Target},
    {24, 0, 0x00, 0x10000, 0x10000, 0x10000, Path::Target},
    {29, 0, 0x00, 2, 2, 2, Path::Model},
    {30, 0, 0x00, 2, 2, 2, Path::Target},
    {32, 0, 0x00, 0, 0, 0, Path::Refused},
    {33, 0, 0x00, 0x10000, 0x10000, 0x10000, Path::Target},
    {34, 0, 0x00, 4, 4, 4, Path::Refused},  // written only
};

TEST(SpaceTable, EveryLocateForThreeChips) {
  struct Chip { const char* name; ChipInfo info; int column; };
  const Chip chips[] = {{"80C51", TestChip(4, 0x7F, 0xFFF), 0},
                        {"80C52", TestChip(5, 0xFF, 0x1FFF), 1},
                        {"C515C", TestChip(0xAE, 0x8FF, 0xFFFF, 0x800), 2}};
  for (const Chip& chip : chips) {
    for (const SpaceCase& c : kSpaceCases) {
      SCOPED_TRACE(std::string(chip.name) + " space " + std::to_string(c.space));
      RecordingDevice m;
      // InitChart takes a pointer to a non-const ChipInfo, so each round passes a fresh copy and
      // the shared table entry stays as it was.
      ChipInfo info = chip.info;
      ASSERT_NE(m.InitChart(&info), 0);
      // The size of space 14 follows SP. With 0x07 the stack is empty, which gives the row's size
      // of 0 and its refused read.
      m.Memory(LOC_SFR)[0x81] = 0x07;  // SP after reset
      LOCATE space = static_cast<LOCATE>(c.space);
      uint32_t size = chip.column == 0 ? c.size51 : chip.column == 1 ? c.size52 : c.size515c;
      EXPECT_EQ(m.MemorySpaceCh(space), c.letter);
      EXPECT_EQ(m.SpaceStart(space), c.start);
      m.SetEmuMode(EM_EMULATOR);
      EXPECT_EQ(m.SizeMem(space), static_cast<int32_t>(size));
      // The last address is inclusive: start 0x80 with size 0x80 gives 0xFF. Without the test for
      // size 0 the unsigned sum would wrap to 0xFFFFFFFF.
      EXPECT_EQ(m.LastMemAddr(space), size ? c.start + size - 1 : c.start);
      // Cleared right before the read, so that calls made by the size queries cannot count as the
      // read reaching the device.
      m.calls.clear();
      unsigned char byte = 0;
      // The -1 asks for a whole byte; 0 to 7 in that position would select a single bit.
      ERRORCODE e = m.ReadLogicBlock(space, c.start, 1, &byte, -1, DIRECT_TARGET);
      switch (c.path) {
        case Path::Target: EXPECT_EQ(e, EC_OK); EXPECT_FALSE(m.calls.empty()); break;
        case Path::Model: EXPECT_EQ(e, EC_OK); EXPECT_TRUE(m.calls.empty()); break;
        case Path::NoAccess: EXPECT_EQ(e, EC_NOACCESS); break;
        // Space 14 may have recorded calls although the read is refused, since its extent depends
        // on the SP register.
        case Path::Refused: EXPECT_NE(e, EC_OK); EXPECT_TRUE(m.calls.empty() || c.space == 14); break;
      }
      // The host path: simulation never asks the device, and the emulator's
      // own memories are not there.
      m.SetEmuMode(EM_SIMULATOR);
      m.calls.clear();
      e = m.ReadLogicBlock(space, c.start, 1, &byte, -1, DIRECT_TARGET);
      EXPECT_TRUE(m.calls.empty());
      // Spaces 17 to 24 belong to the emulator and answer EC_NOACCESS here, while the other Target
      // rows are served by the model. For Model and Refused rows just the absence of device calls
      // is checked.
      if (c.path == Path::Target) { EXPECT_EQ(e, c.space >= 17 && c.space <= 24 ? EC_NOACCESS : EC_OK); }
    }
  }
}

// Where spaces share a letter, the lowest number wins: D stands for 2 and 4 but gives 2, B for 3
// and 11 but gives 3. Lower case is accepted, and an unknown letter gives 0.
TEST(SpaceTable, LettersNameTheirFirstSpace) {
  RecordingDevice m;
  struct Case { char letter; int space; } cases[] = {
      {'D', 2}, {'d', 2}, {'B', 3}, {'I', 5}, {'P', 6}, {'X', 7}, {'R', 8}, {'S', 10}, {'C', 13}, {'Q', 0}};
  for (auto c : cases) EXPECT_EQ(m.MemorySpaceType(c.letter), c.space) << c.letter;
  EXPECT_EQ(m.DumpChar(LOC_DEFDATA), 'D');
  // For display a space without a letter becomes a blank, whereas MemorySpaceCh returns 0 for the
  // same space.
  EXPECT_EQ(m.DumpChar(static_cast<LOCATE>(22)), ' ');
}

TEST(SpaceTable, ChipsWithoutExternalBusesShrinkXdataAndCode) {
  RecordingDevice m;
  // The RAM limit 0x4FF means 0x500 bytes in total; 0x400 of them are XRAM, which leaves the 0x100
  // of idata expected below. The code limit 0x1FFF likewise gives 0x2000 bytes.
  ChipInfo info = TestChip(99, 0x4FF, 0x1FFF, 0x400, true);
  info.descriptor16 = 1;
  ASSERT_NE(m.InitChart(&info), 0);
  EXPECT_EQ(m.SizeMem(LOC_XDATA), 0x400);
  EXPECT_EQ(m.SizeMem(LOC_CODE), 0x2000);
  EXPECT_EQ(m.SizeMem(LOC_IDATA), 0x100);
  // pdata through a page beyond the 1 KB of XRAM, and an SP beyond RAM.
  m.SetEmuMode(EM_EMULATOR);
  // P2 supplies the high address byte, so page 4 begins at 0x0400, one past the last XRAM byte.
  // Page 3 with offset 0xFF below is 0x03FF, the last valid one.
  m.Memory(LOC_SFR)[0xA0] = 0x04;
  unsigned char b = 0;
  EXPECT_EQ(m.ReadLogicBlock(LOC_PDATA, 0, 1, &b, -1, DIRECT_TARGET), 15);
  m.Memory(LOC_SFR)[0xA0] = 0x03;
  EXPECT_EQ(m.ReadLogicBlock(LOC_PDATA, 0xFF, 1, &b, -1, DIRECT_TARGET), EC_OK);
  ChipInfo small = TestChip(4, 0x7F, 0xFFF);
  // The same device takes a second chip, so the limits checked from here on must be those of the
  // new chart.
  m.InitChart(&small);
  // SP lies above this chip's last RAM address 0x7F, so the stack counts as empty instead of
  // reaching beyond RAM. At 0x7F itself the size is 0x7F - 0x07 = 0x78.
  m.Memory(LOC_SFR)[0x81] = 0x90;
  EXPECT_EQ(m.SizeMem(LOC_STACK), 0);
  m.Memory(LOC_SFR)[0x81] = 0x7F;
  EXPECT_EQ(m.SizeMem(LOC_STACK), 0x78);
  EXPECT_EQ(m.InitChart(nullptr), 0);
}

// Bit addresses 00-7F are the bits of data 20-2F, 80-FF those of the SFRs
// whose address ends in 0 or 8.
TEST(BitSpaces, All256BitAddressesFollowThe8051Rule) {
  RecordingDevice m;
  m.SetEmuMode(EM_SIMULATOR);
  // Space 3 covers the full bit range and space 11 its upper half, so the SFR bits are tested
  // through both.
  for (int space : {3, 11}) {
    for (uint32_t bit = space == 3 ? 0 : 0x80; bit < 0x100; ++bit) {
      SCOPED_TRACE(bit);
      // Bit 0x2B lies in data byte 0x20 + 5 = 0x25 as bit 3; bit 0x93 lies in SFR 0x90, also as
      // bit 3.
      uint32_t byteAddress = bit < 0x80 ? 0x20 + bit / 8 : bit & 0xF8;
      LOCATE byteSpace = bit < 0x80 ? LOC_DEFDATA : LOC_SFR;
      unsigned char one = 1;
      ASSERT_EQ(m.WriteLogicBlock(static_cast<LOCATE>(space), bit, 1, &one, -1, DIRECT_TARGET), EC_OK);
      unsigned char byte = 0;
      ASSERT_EQ(m.ReadLogicBlock(byteSpace, byteAddress, 1, &byte, -1, DIRECT_TARGET), EC_OK);
      // Comparing the whole byte also shows that the seven neighbouring bits stayed clear.
      EXPECT_EQ(byte, 1u << (bit & 7));
      unsigned char read = 0;
      ASSERT_EQ(m.ReadLogicBlock(static_cast<LOCATE>(space), bit, 1, &read, -1, DIRECT_TARGET), EC_OK);
      EXPECT_EQ(read, 1);
      // The same bit through a bit access of its byte.
      ASSERT_EQ(m.ReadLogicBlock(byteSpace, byteAddress, 1, &read, static_cast<short>(bit & 7), DIRECT_TARGET),
                EC_OK);
      EXPECT_EQ(read, 1);
      LOCATE bitSpace = LOC_NONE;
      uint32_t back = 0;
      // The way back from byte and bit number to the bit address: byte 0x25, bit 3 must give 5 * 8
      // + 3 = 0x2B again.
      ASSERT_EQ(m.CalcRealBitAddr(byteSpace, byteAddress, bit & 7, bitSpace, back), EC_OK);
      EXPECT_EQ(back, bit);
      unsigned char zero = 0;
      // Eight successive bit addresses share this byte, so it must be zero again before the next
      // one, or the comparison with a single set bit would fail.
      ASSERT_EQ(m.WriteLogicBlock(byteSpace, byteAddress, 1, &zero, -1, DIRECT_TARGET), EC_OK);
    }
  }
}

TEST(DerivedSpaces, DirectDataBelowAndAbove0x80) {
  RecordingDevice m;
  // This chip has idata up to 0xFF; on one that ends at 0x7F the idata read at 0x80 would be
  // refused by the range check.
  ChipInfo info = TestChip(5, 0xFF, 0x1FFF);
  m.InitChart(&info);
  m.SetEmuMode(EM_SIMULATOR);
  unsigned char in[4] = {1, 2, 3, 4};
  // The block straddles the border: 1 and 2 go to data 0x7E and 0x7F, 3 and 4 to SFRs 0x80 and
  // 0x81.
  ASSERT_EQ(m.WriteLogicBlock(LOC_DATA, 0x7E, 4, in, -1, DIRECT_TARGET), EC_OK);
  unsigned char b = 0;
  m.ReadLogicBlock(LOC_IDATA, 0x7F, 1, &b, -1, DIRECT_TARGET);
  EXPECT_EQ(b, 2);
  m.ReadLogicBlock(LOC_SFR, 0x80, 1, &b, -1, DIRECT_TARGET);
  EXPECT_EQ(b, 3) << "direct 0x80 is P0";
  m.ReadLogicBlock(LOC_IDATA, 0x80, 1, &b, -1, DIRECT_TARGET);
  EXPECT_EQ(b, 0) << "idata 0x80 is RAM, not P0";
  // On the emulator the range is split into data and SFR requests.
  m.SetEmuMode(EM_EMULATOR);
  m.calls.clear();
  unsigned char out[4];
  ASSERT_EQ(m.ReadLogicBlock(LOC_DATA, 0x7E, 4, out, -1, DIRECT_TARGET), EC_OK);
  // Order, start and length of both requests matter, as the whole call list is compared.
  std::vector<PhysicalCall> expected = {{'R', LOC_DEFDATA, 0x7E, 2}, {'R', LOC_SFR, 0x80, 2}};
  EXPECT_EQ(m.calls, expected);
}

TEST(DerivedSpaces, PdataRegisterBanksDptrAndStack) {
  RecordingDevice m;
  ChipInfo info = TestChip(5, 0xFF, 0x1FFF);
  m.InitChart(&info);
  m.SetEmuMode(EM_SIMULATOR);
  // Writes drop their result, so a failed poke shows up only through a later peek or check.
  auto poke = [&](LOCATE s, uint32_t a, unsigned char v) { m.WriteLogicBlock(s, a, 1, &v, -1, DIRECT_TARGET); };
  auto peek = [&](LOCATE s, uint32_t a) {
    unsigned char v = 0;
    EXPECT_EQ(m.ReadLogicBlock(s, a, 1, &v, -1, DIRECT_TARGET), EC_OK);
    return v;
  };
  // pdata: the page in P2.
  poke(LOC_SFR, 0xA0, 0x12);
  poke(LOC_PDATA, 0x34, 0x5A);
  EXPECT_EQ(peek(LOC_XDATA, 0x1234), 0x5A);
  // R0-R7 of each bank: PSW bits 4-3.
  for (unsigned bank = 0; bank < 4; ++bank) {
    // The bank number sits in bits 3 and 4, so bank 2 is written as 0x10 and its R0 is idata 0x10.
    poke(LOC_SFR, 0xD0, static_cast<unsigned char>(bank << 3));
    for (uint32_t r = 0; r < 8; ++r) poke(LOC_REGBANK, r, static_cast<unsigned char>(0x40 + bank * 8 + r));
  }
  // The four banks fill idata 0 to 31 without gaps: R5 of bank 2 is address 21 and holds 0x40 + 21
  // = 0x55.
  for (uint32_t a = 0; a < 32; ++a) EXPECT_EQ(peek(LOC_IDATA, a), 0x40 + a) << a;
  // DPTR: one 16-bit value, high byte first.
  unsigned char dptr[2] = {0xBE, 0xEF};
  ASSERT_EQ(m.WriteLogicBlock(LOC_DPTR, 0, 2, dptr, -1, DIRECT_TARGET), EC_OK);
  // The high byte lives at the higher SFR address, so the block order of DPTR is the reverse of
  // the register order.
  EXPECT_EQ(peek(LOC_SFR, 0x83), 0xBE);
  EXPECT_EQ(peek(LOC_SFR, 0x82), 0xEF);
  // The stack after three pushes: SP 07 -> 0A; offset 0 is the last push.
  poke(LOC_SFR, 0x81, 0x07);
  EXPECT_EQ(m.SizeMem(LOC_STACK), 0);
  for (unsigned char v : {0x11, 0x22, 0x33}) {
    unsigned char sp = peek(LOC_SFR, 0x81);
    // A push raises SP first and then stores, so the first byte lands at 0x08 and SP ends up
    // pointing at the last one.
    poke(LOC_IDATA, sp + 1u, v);
    poke(LOC_SFR, 0x81, static_cast<unsigned char>(sp + 1));
  }
  ASSERT_EQ(m.SizeMem(LOC_STACK), 3);
  unsigned char stack[3] = {};
  ASSERT_EQ(m.ReadStackBlock(0, 3, stack), EC_OK);
  EXPECT_EQ(stack[0], 0x33);
  EXPECT_EQ(stack[1], 0x22);
  EXPECT_EQ(stack[2], 0x11);
  // Three bytes are on the stack, so a fourth is out of range and gives the same 15 as other range
  // errors.
  EXPECT_EQ(m.ReadStackBlock(0, 4, stack), 15);
  // The PC space is the model's PC store.
  m.SetPCCounter(0x1234);
  unsigned char pc[2] = {};
  ASSERT_EQ(m.ReadLogicBlock(LOC_PC, 0, 2, pc, -1, DIRECT_TARGET), EC_OK);
  EXPECT_EQ(pc[0], 0x12);
  EXPECT_EQ(pc[1], 0x34);
}

// In both modes: the simulator's single-byte fast path refuses the same requests.
TEST(RangeCheck, BadRequestsTouchNothing) {
  for (EMUMODE mode : {EM_EMULATOR, EM_SIMULATOR}) {
  SCOPED_TRACE(mode);
  RecordingDevice m;
  ChipInfo info = TestChip(4, 0x7F, 0xFFF);
  m.InitChart(&info);
  m.SetEmuMode(mode);
  unsigned char buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // Result 1 marks a malformed or unserved request, 15 a well-formed one whose addresses leave the
  // space.
  struct Case { int space; uint32_t address; int32_t length; short bit; bool nullBuffer; int result; } cases[] = {
      {4, 0, 0, -1, false, 1},        // no length
      {4, 0, -3, -1, false, 1},       // negative length
      {99, 0, 1, -1, false, 1},       // unknown space
      {34, 0, 1, -1, false, 1},       // the clock synthesizer is written only
      {4, 0, 1, 8, false, 1},         // bit number above 7
      {4, 0, 1, -1, true, 1},         // no buffer
      {4, 0x7F, 2, -1, false, 15},    // past the end of data
      {5, 0x80, 1, -1, false, 15},    // the 80C51 has 128 bytes of idata
      {7, 0xFFFF, 2, -1, false, 15},  // no wrap at 0xFFFF
      {10, 0x7F, 1, -1, false, 15},   // below the SFRs
      {13, 0x20000, 1, -1, false, 15},  // a bank without banking
      {32, 0, 1, -1, false, 1},       // listed, not served
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space * 1000 + c.length);
    m.calls.clear();
    unsigned char* b = c.nullBuffer ? nullptr : buffer;
    LOCATE s = static_cast<LOCATE>(c.space);
    EXPECT_EQ(m.ReadLogicBlock(s, c.address, c.length, b, c.bit, DIRECT_TARGET), c.result);
    // Space 34 is skipped because it can be written, so the refusal expected of the read does not
    // apply.
    if (c.space != 34) { EXPECT_EQ(m.WriteLogicBlock(s, c.address, c.length, b, c.bit, DIRECT_TARGET), c.result); }
    // A fill takes a value and no buffer, so the null-buffer row would be an ordinary valid
    // request here.
    if (!c.nullBuffer && c.space != 34) { EXPECT_EQ(m.FillLogicBlock(s, c.address, c.length, 0, c.bit, DIRECT_TARGET), c.result); }
    EXPECT_TRUE(m.calls.empty());
    // The 0xEE pattern reveals a refused read that still stored something.
    for (unsigned char x : buffer) EXPECT_EQ(x, 0xEE);
  }
  }
}

// With a bit number, OperandType also rewrites the address to the bit address: data 0x21 bit 3
// becomes 8 + 3 = 0x0B. Data 0x30 is not bit-addressable, so it comes back as a plain number with
// its address unchanged.
TEST(Operands, KindsTheAssemblerUnderstands) {
  RecordingDevice m;
  struct Case { int space; uint32_t address; int bit; unsigned char kind; uint32_t after; } cases[] = {
      {13, 0x1234, -1, AOK_CODE, 0x1234}, {4, 0x30, -1, AOK_DATA, 0x30},   {10, 0x90, -1, AOK_DATA, 0x90},
      {3, 0x07, -1, AOK_BIT, 0x07},       {5, 0x90, -1, AOK_IDATA, 0x90},  {7, 0x8000, -1, AOK_XDATA, 0x8000},
      {6, 0x10, -1, AOK_XDATA, 0x10},     {4, 0x21, 3, AOK_BIT, 0x0B},     {10, 0x90, 1, AOK_BIT, 0x91},
      {4, 0x30, 1, AOK_NUMBER, 0x30},     {1, 5, -1, AOK_NUMBER, 5},
  };
  for (const auto& c : cases) {
    uint32_t address = c.address;
    EXPECT_EQ(m.OperandType(&address, static_cast<LOCATE>(c.space), c.bit), c.kind) << c.space << " " << c.address;
    EXPECT_EQ(address, c.after);
  }
  EXPECT_EQ(m.CPUEndian(), 1) << "the 8051 stores high bytes first, this host low bytes first";
}

}  // namespace
