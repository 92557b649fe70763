// Banked code addresses (the value classes and the model's bank operations
// over the loader's bank layout) and the trace dump's points and stamps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libs/vaultcell/tests/RecordingDevice.h"

namespace {

using namespace vaultcell;

// With 4 banks the last address is 0x4FFFF and the address under test 0x39234, which splits into
// segment number 3 and offset 0x9234. RetSegment gives the segment's base address, so base plus
// offset restores the input, while Segment gives the bare number.
TEST(AddressExtend, SegmentBasePlusOffsetForBankedAndUnbanked) {
  for (uint32_t banks : {0u, 4u, 8u, 16u}) {
    SCOPED_TRACE(banks);
    uint32_t last = banks == 0 ? 0xFFFF : (banks << 16) | 0xFFFF;
    uint32_t address = banks == 0 ? 0x9234 : ((banks - 1) << 16) | 0x9234;
    TAddressExtend x(last, 0x7FFF, address);
    EXPECT_EQ(x.RetSegment() + x.RetOffset(), address);
    EXPECT_EQ(x.RetSegmentRange(), 0x10000u);
    EXPECT_EQ(x.Segment(), banks == 0 ? 0u : banks - 1);
    // The offset is reduced by the 0x10000 range, so 0x10010 becomes 0x10 and the carry does not
    // reach the segment number.
    x.SetOffset(0x10010);  // wraps inside the segment
    EXPECT_EQ(x.RetOffset(), 0x10u);
    EXPECT_EQ(x.RetAddress(), x.RetSegment() + 0x10);
    TOffsetExpr offset(x.RetSegmentRange(), 1);
    offset.SetValue(0x0002);
    // Going below zero wraps within the range: 2 - 5 gives 0xFFFD. Adding 0x10004 then makes
    // 0x20001, which reduces to 1.
    offset -= 5;
    EXPECT_EQ(offset.RetValue(), 0xFFFDu);
    offset += 0x10004;
    EXPECT_EQ(offset.RetValue(), 0x0001u);
  }
}

TEST(AddressExtend, DegenerateLastAddressesAreOneSegment) {
  // The range has to stay usable for odd last addresses. A last address of 0 or 0x07FF takes its
  // range from the chip's last address, so 0x0FFF gives 0x1000, and two zeros give 1. For
  // 0xFFFFFFFF, adding one would overflow to 0, yet the range is 0x10000.
  struct Case { uint32_t last, chipLast, address, range; } cases[] = {
      {0, 0, 0x1234, 1}, {0, 0x0FFF, 0x1234, 0x1000}, {0x07FF, 0x0FFF, 0x0123, 0x1000}, {0xFFFFFFFF, 0, 5, 0x10000}};
  for (const auto& c : cases) {
    TAddressExtend x(c.last, c.chipLast, c.address);
    EXPECT_EQ(x.RetSegmentRange(), c.range);
    EXPECT_EQ(x.RetSegment() + x.RetOffset(), c.address);
  }
  // A range of 0 leaves nothing to reduce by, so the value stays 0 whatever is set or added.
  TOffsetExpr empty(0, 1);
  empty.SetValue(7);
  empty += 3;
  EXPECT_EQ(empty.RetValue(), 0u);
}

class BankTest : public ::testing::Test {
 protected:
  // The loader's bank fixture: a window 8000-FFFF switched by SFR 0x90 bits 1-0.
  void SetUp() override {
    // The bank layout is set through a free function, not through the model, so it outlives the
    // fixture's object. Resetting both here and in TearDown keeps one test's layout out of the
    // next.
    ResetVaultcell();
    BankInfoStruct bank{};
    bank.banking = 1;
    bank.userBankCount = 4;
    bank.areaStart = 0x8000;
    bank.areaStop = 0xFFFF;
    bank.registerSpace = LOC_SFR;
    bank.registerAddress = 0x90;
    bank.selectMask = 0x03;
    bank.maskShift = 0;
    SetUserBankInfo(bank);
    chip = TestChip(5, 0xFF, 0x1FFF);
    m.InitChart(&chip);
    m.SetEmuMode(EM_SIMULATOR);
  }
  void TearDown() override { ResetVaultcell(); }
  ChipInfo chip{};
  RecordingDevice m;
};

TEST_F(BankTest, FullAddressesAndDebugInfoAddresses) {
  EXPECT_EQ(m.GetFullBankAddr(0x9000, 1), 0x9000u) << "no banks set up yet";
  unsigned char count = 4;
  ASSERT_EQ(m.InitBankMemory(&count, 2), EC_OK);
  EXPECT_EQ(m.IsBankEnable(), 1);
  EXPECT_EQ(m.GetCurBank(), 2);
  // Bits 16 and up hold the bank number plus one, because 0 there stands for an address without a
  // bank. Banks 0 to 3 therefore use 1 to 4, and the last address is 0x4FFFF.
  EXPECT_EQ(m.LastMemAddr(LOC_CODE), 0x4FFFFu);
  // The current bank is 2, so 0x9000 in the window gains 3 in its upper bits and becomes 0x39000.
  // An address that already names a bank keeps it when the flag is 1 and loses it when the flag is
  // 0.
  struct Case { uint32_t in; int flag; uint32_t out; } cases[] = {
      {0x9000, 1, 0x39000}, {0x1234, 1, 0x1234}, {0x21234, 1, 0x1234},  // common code has no bank part
      {0x28100, 1, 0x28100}, {0x28100, 0, 0x8100},
  };
  for (const auto& c : cases) EXPECT_EQ(m.GetFullBankAddr(c.in, c.flag), c.out) << std::hex << c.in;
  EXPECT_EQ(m.GetDebugInfoAddr(0x9000), 0x39000u);
  EXPECT_EQ(m.GetDebugInfoAddr(0x0100), 0x0100u);
  EXPECT_EQ(m.FormatFullBankAddr(0, 0x8000), 0x18000u);
  // The offset in the window is 0x7FFE; adding 4 gives 0x8002, which wraps at the window's 0x8000
  // bytes to 2. The bank part stays 2, where plain addition would have moved on to 0x30002.
  EXPECT_EQ(m.GetFullWrapAddr(0x2FFFE, 4, LOC_CODE), 0x28002u) << "wraps inside the window";
  EXPECT_EQ(m.GetFullWrapAddr(0xFFFE, 4, LOC_XDATA), 0x0002u);
  EXPECT_EQ(m.IsEqualBank(0x18000, 0x1FFFF), 1);
  EXPECT_EQ(m.IsEqualBank(0x18000, 0x28000), 0);
  EXPECT_EQ(m.IsEqualBank(0x18000, 0x0100), 1) << "common code is in every bank";
  // The position in the image is the first 64 KB, then one whole 0x8000 window for bank 0, then
  // offset 0x10 in the window of bank 1.
  EXPECT_EQ(m.GetSpacePhAddr(0x28010), 0x10000u + 0x8000 + 0x10);
  // The image keeps one window per bank.
  unsigned char a = 0xA1, b = 0xB2, read = 0;
  ASSERT_EQ(m.WriteLogicBlock(LOC_CODE, 0x18000, 1, &a, -1, DIRECT_IMAGE), EC_OK);
  ASSERT_EQ(m.WriteLogicBlock(LOC_CODE, 0x28000, 1, &b, -1, DIRECT_IMAGE), EC_OK);
  ASSERT_EQ(m.ReadLogicBlock(LOC_CODE, 0x18000, 1, &read, -1, DIRECT_IMAGE), EC_OK);
  EXPECT_EQ(read, 0xA1);
  EXPECT_EQ(m.ReadLogicBlock(LOC_CODE, 0x58000, 1, &read, -1, DIRECT_IMAGE), 15) << "bank 5 of 4";
  // Selecting bank 1 through the bank register makes 8000 show its byte.
  ASSERT_EQ(m.PrepareBankToWrite(0x28000), EC_OK);
  EXPECT_EQ(m.GetCurBank(), 1);
  unsigned char p1 = 0;
  m.ReadLogicBlock(LOC_SFR, 0x90, 1, &p1, -1, DIRECT_TARGET);
  EXPECT_EQ(p1 & 3, 1);
  ASSERT_EQ(m.ReadLogicBlock(LOC_CODE, 0x8000, 1, &read, -1, DIRECT_IMAGE), EC_OK);
  EXPECT_EQ(read, 0xB2);
  // The select mask is 0x03, so 0xFC reads as bank 0 although its other bits are set.
  // DefineCurrentBank is what brings the model's current bank in line with the register.
  p1 = 0xFC;  // bank 0 selected by the program
  m.WriteLogicBlock(LOC_SFR, 0x90, 1, &p1, -1, DIRECT_TARGET);
  ASSERT_EQ(m.DefineCurrentBank(), EC_OK);
  EXPECT_EQ(m.GetCurBank(), 0);
  m.FreeBankMemory();
  EXPECT_EQ(m.IsBankEnable(), 0);
  EXPECT_EQ(m.LastMemAddr(LOC_CODE), 0xFFFFu);
}

TEST_F(BankTest, EightAndSixteenBanksAndTooMany) {
  // A request for 20 banks is cut to 16 and the reduced count is written back through the pointer,
  // so callers must use the count after the call. Writing the very last address, 0x10FFFF for 16
  // banks, shows that the image reaches that far.
  for (unsigned char banks : {8, 16, 20}) {
    unsigned char count = banks;
    ASSERT_EQ(m.InitBankMemory(&count, 0), EC_OK);
    EXPECT_EQ(count, banks > 16 ? 16 : banks);
    EXPECT_EQ(m.LastMemAddr(LOC_CODE), (uint32_t{count} << 16) | 0xFFFF);
    unsigned char v = banks;
    uint32_t last = (uint32_t{count} << 16) | 0xFFFF;
    ASSERT_EQ(m.WriteLogicBlock(LOC_CODE, last, 1, &v, -1, DIRECT_IMAGE), EC_OK);
  }
  EXPECT_EQ(m.InitBankMemory(nullptr, 0), EC_FAIL);
}

// The top byte is widened to unsigned before its shift, since a value of 0x80 or more would
// otherwise be shifted into the sign bit of an int.
uint32_t Le(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

TEST(TraceDump, SimulatedPointsCarryTheirCycles) {
  RecordingDevice m;
  ChipInfo chip = TestChip(5, 0xFF, 0x1FFF);
  m.InitChart(&chip);
  m.SetXtal(12.0e6f);  // 1 us a machine cycle
  const uint32_t pcs[] = {0x0000, 0x0003, 0x0105, 0x0107};
  const uint32_t cycles[] = {10, 12, 13, 17};
  for (int i = 0; i < 4; ++i) {
    // NewTracePoint receives only the address, so its cycle stamp comes from the device's counter,
    // which must be set before the call.
    m.cycleCount = cycles[i];
    unsigned char pc[4] = {static_cast<unsigned char>(pcs[i]), static_cast<unsigned char>(pcs[i] >> 8), 0, 0};
    ASSERT_EQ(Le(pc), pcs[i]);
    m.NewTracePoint(pc);
  }
  ASSERT_EQ(m.GetTracePointsNumber(), 4);
  unsigned char point[3] = {};
  ASSERT_NE(m.ReadTracePoint(2, point), nullptr);
  // Starting from EC_FAIL proves that a successful call writes the result itself.
  ERRORCODE error = EC_FAIL;
  EXPECT_EQ(m.GetTraceAddress(point, 0, 1, 2, &error), 0x0105u);
  EXPECT_EQ(error, EC_OK);
  EXPECT_EQ(m.ReadTracePoint(4, point), nullptr);
  char text[255];
  // Modes 1 and 2 count from the first point, 17 - 10 = 7, and modes 3 and 4 from the point
  // before, 17 - 13 = 4, in cycles and in microseconds. Point 0 has no predecessor, so its
  // relative stamp is 0.
  struct Case { int mode; unsigned short index; const char* expected; } cases[] = {
      {1, 3, "7"}, {2, 3, "7.000 us"}, {3, 3, "4"}, {4, 3, "4.000 us"}, {3, 0, "0"}, {1, 0, "0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(m.IsTimeStamp(c.mode), 1);
    bool relative = c.mode >= 3;
    ASSERT_NE(m.GetTraceTimeStamps(text, point, relative ? 0 : c.index, relative, 2, c.mode, c.index, 1), nullptr)
        << c.mode;
    EXPECT_STREQ(text, c.expected) << c.mode;
  }
  // Index 9 lies past the four points held, and the next call asks for 4 bytes a point, which is
  // not a valid point size. Both give a null pointer instead of text.
  EXPECT_EQ(m.GetTraceTimeStamps(text, point, 0, 0, 2, 1, 9, 1), nullptr);
  EXPECT_EQ(m.GetTraceTimeStamps(text, point, 0, 0, 4, 1, 0, 1), nullptr);
  EXPECT_EQ(m.IsTimeStamp(5), 0);
  m.ResetTrace();
  EXPECT_EQ(m.GetTracePointsNumber(), 0);
  EXPECT_EQ(m.IsTimeStamp(1), 0);
}

TEST(TraceDump, TheRingKeepsTheNewestPoints) {
  RecordingDevice m;
  for (uint32_t i = 0; i < kTraceCapacity + 5; ++i) {
    unsigned char pc[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 0, 0};
    m.NewTracePoint(pc);
  }
  EXPECT_EQ(m.IsTraceFull(), 1);
  EXPECT_EQ(m.GetTracePointsNumber(), kTraceCapacity);
  unsigned char point[3];
  ASSERT_NE(m.ReadTracePoint(0, point), nullptr);
  // Points 0 to 4 were overwritten, so index 0 now means the sixth point taken. The error pointer
  // may be null.
  EXPECT_EQ(m.GetTraceAddress(point, 0, 1, 2, nullptr), 5u);
}

// A run that writes its points into the ring in place ends as the same
// points taken one at a time: held before it, the ring filled to the end
// exactly, one past it, and a run that goes round the ring three times.
TEST(TraceDump, PointsWrittenInPlaceEqualPointsTakenOneAtATime) {
  struct Case { uint32_t before, written; } cases[] = {
      {0, 5}, {10, kTraceCapacity - 10}, {10, kTraceCapacity - 9}, {kTraceCapacity - 3, 7}, {100, 3 * kTraceCapacity + 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " held, " << c.written << " written");
    RecordingDevice single, ring;
    ChipInfo chip = TestChip(5, 0xFF, 0x1FFF);
    single.InitChart(&chip);
    ring.InitChart(&chip);
    // PCs in banks (bit 16 up) so that the third byte is seen too.
    auto pcOf = [](uint32_t i) { return (i * 7u) & 0x3FFFFu; };
    for (uint32_t i = 0; i < c.before; ++i) {
      single.NewSimulatedPoint(pcOf(i), i);
      ring.NewSimulatedPoint(pcOf(i), i);
    }
    // The slots' start position is taken once and does not move during the run, so the loop adds
    // the number of points written so far. Masking with the capacity minus one wraps correctly
    // only while the capacity is a power of two.
    const TTraceDump::SimulatedRing slots = ring.BeginSimulatedPoints();
    for (uint32_t i = c.before; i < c.before + c.written; ++i) {
      single.NewSimulatedPoint(pcOf(i), i);
      const uint32_t slot = (slots.next + (i - c.before)) & (kTraceCapacity - 1);
      slots.pcs[slot] = pcOf(i);
      slots.cycles[slot] = i;
    }
    // The argument is the total written, even when that exceeds the capacity, because the ring
    // needs it to find its new end and the number of points held.
    ring.EndSimulatedPoints(c.written);
    ASSERT_EQ(ring.GetTracePointsNumber(), single.GetTracePointsNumber());
    EXPECT_EQ(ring.IsTraceFull(), single.IsTraceFull());
    ASSERT_EQ(ring.SetTracePointSize(3), EC_OK);
    ASSERT_EQ(single.SetTracePointSize(3), EC_OK);
    const uint32_t held = single.GetTracePointsNumber();
    // With 10 points before and capacity - 9 written, the total is one above capacity, so the
    // oldest point held is number 1 and index 0 must return its PC.
    const uint32_t oldest = c.before + c.written - held;
    for (uint32_t index : {0u, 1u, held / 2, held - 1}) {
      unsigned char a[3], b[3];
      ASSERT_NE(ring.ReadTracePoint(static_cast<unsigned short>(index), a), nullptr);
      ASSERT_NE(single.ReadTracePoint(static_cast<unsigned short>(index), b), nullptr);
      EXPECT_EQ(std::memcmp(a, b, 3), 0) << index;
      EXPECT_EQ(ring.GetTraceAddress(a, 0, 1, 3, nullptr), pcOf(oldest + index)) << index;
      char ringText[255], singleText[255];
      ASSERT_NE(ring.GetTraceTimeStamps(ringText, a, 0, 0, 3, 1, static_cast<unsigned short>(index), 1), nullptr);
      ASSERT_NE(single.GetTraceTimeStamps(singleText, b, 0, 0, 3, 1, static_cast<unsigned short>(index), 1), nullptr);
      EXPECT_STREQ(ringText, singleText) << index;
    }
  }
}

TEST(TraceDump, AnEmulatorTraceGetsCyclesFromItsInstructions) {
  RecordingDevice m;
  ChipInfo chip = TestChip(5, 0xFF, 0x1FFF);
  m.InitChart(&chip);
  m.SetEmuMode(EM_EMULATOR);
  // NOP (1 cycle), LCALL (2 cycles), MUL AB (4 cycles)
  unsigned char code[] = {0x00, 0x12, 0x01, 0x00, 0xA4};
  ASSERT_EQ(m.WriteLogicBlock(LOC_CODE, 0, 5, code, -1, DIRECT_IMAGE), EC_OK);
  EXPECT_EQ(m.SetTracePointSize(4), EC_FAIL);
  ASSERT_EQ(m.SetTracePointSize(3), EC_OK);
  unsigned char* buffer = m.TraceBufferHandleLock();
  // Emulator points have the high address byte first, then the low byte, then a third byte. These
  // three are the instruction starts 0, 1 and 4.
  const unsigned char raw[] = {0x00, 0x00, 0, 0x00, 0x01, 0, 0x00, 0x04, 0};
  std::memcpy(buffer, raw, sizeof raw);
  m.TraceBufferHandleUnlock();
  ASSERT_EQ(m.SetTraceNumber(3), EC_OK);
  m.SetTraceRead(1);
  EXPECT_EQ(m.IsTimeStamp(1), 0) << "no cycle marks yet";
  ASSERT_EQ(m.DefineTraceCycle(), EC_OK);
  EXPECT_EQ(m.IsTraceCycles(), 1);
  char text[255];
  unsigned char point[3];
  m.ReadTracePoint(2, point);
  ASSERT_NE(m.GetTraceTimeStamps(text, point, 2, 0, 3, 1, 2, 1), nullptr);
  // A stamp covers the instructions before the point: NOP 1 plus LCALL 2 gives 3, without the MUL
  // at the point itself. The relative stamp below counts just the LCALL, 2.
  EXPECT_STREQ(text, "3");
  ASSERT_NE(m.GetTraceTimeStamps(text, point, 0, 1, 3, 3, 2, 1), nullptr);
  EXPECT_STREQ(text, "2");
  m.ClearTraceFlags();
  EXPECT_EQ(m.IsTraceRead(), 0);
  EXPECT_EQ(m.IsTimeStamp(1), 0);
  // Two-byte points are spread to the dump's slots when the buffer is unlocked.
  ASSERT_EQ(m.SetTracePointSize(2), EC_OK);
  buffer = m.TraceBufferHandleLock();
  const unsigned char packed[] = {0x12, 0x34, 0x56, 0x78};
  std::memcpy(buffer, packed, sizeof packed);
  // The number of points is set before the unlock here, because the unlock spreads the packed
  // points and depends on how many there are.
  ASSERT_EQ(m.SetTraceNumber(2), EC_OK);
  m.TraceBufferHandleUnlock();
  ASSERT_NE(m.ReadTracePoint(1, point), nullptr);
  EXPECT_EQ(m.GetTraceAddress(point, 0, 1, 2, nullptr), 0x5678u);
  ERRORCODE error = EC_OK;
  m.GetTraceAddress(point, 0, 1, 5, &error);
  EXPECT_EQ(error, EC_FAIL);
}

}  // namespace
