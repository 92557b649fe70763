// The accessors of TMemoryAcc: the space each one passes, the latched error
// that skips every later access, and the second data pointer test.
#include <gtest/gtest.h>

#include "debug/simulator/tests/FlatHost.h"

namespace {

// Drives TMemoryAcc through small test hosts that either record what reaches them or fail on
// request. Each accessor turns its call into a one-byte block access in some space, and the host's
// error code ends up in accessError. Once that is set, later accesses return without reaching the
// host, so the order of calls within a test matters and a new host is the way to a clean start.
TEST(MemoryAcc, BaseHostLatchesCode3AndSkipsLaterAccesses) {
  TMemoryAcc memory;
  // The access that fails yields 0, not 0x10; only the accesses skipped after it answer with their
  // address byte.
  EXPECT_EQ(memory.ReadByteMem(0x10), 0);
  EXPECT_EQ(memory.accessError, EC_INCONSISTENT);
  // Skipped reads yield the low byte of their address.
  EXPECT_EQ(memory.ReadRByteMem(0xE0), 0xE0);
  EXPECT_EQ(memory.ReadXData(0x1234), 0x34);
  EXPECT_EQ(memory.ReadCode(0x0042), 0x42);
}

TEST(MemoryAcc, EachAccessorPassesItsSpace) {
  struct Case {
    const char* name;
    void (*access)(TMemoryAcc&);
    HostCall::Kind kind;
    LOCATE space;
    uint32_t address;
  };
  // The pair 0x7F and 0x80 brackets the split in WriteDirectByteMem: below 0x80 it passes
  // LOC_DEFDATA, from 0x80 on LOC_SFR. The ReadCode row uses 0x100FE to show that a code address
  // is not cut to 16 bits.
  const Case cases[] = {
      {"ReadByteMem", [](TMemoryAcc& m) { m.ReadByteMem(0x90); }, HostCall::Read, LOC_DEFDATA, 0x90},
      {"ReadRByteMem", [](TMemoryAcc& m) { m.ReadRByteMem(0xE0); }, HostCall::Read, LOC_SFR, 0xE0},
      {"ReadDirectByteMem", [](TMemoryAcc& m) { m.ReadDirectByteMem(0x30); }, HostCall::Read, LOC_DATA, 0x30},
      {"ReadDirectBitMem", [](TMemoryAcc& m) { m.ReadDirectBitMem(0xD7); }, HostCall::Read, LOC_BIT, 0xD7},
      {"WriteByteMem", [](TMemoryAcc& m) { m.WriteByteMem(0x81, 1); }, HostCall::Write, LOC_DEFDATA, 0x81},
      {"WriteRByteMem", [](TMemoryAcc& m) { m.WriteRByteMem(0xF0, 1); }, HostCall::Write, LOC_SFR, 0xF0},
      {"WriteDirectByteMem 7F", [](TMemoryAcc& m) { m.WriteDirectByteMem(0x7F, 1); }, HostCall::Write, LOC_DEFDATA, 0x7F},
      {"WriteDirectByteMem 80", [](TMemoryAcc& m) { m.WriteDirectByteMem(0x80, 1); }, HostCall::Write, LOC_SFR, 0x80},
      {"WriteRBitMem", [](TMemoryAcc& m) { m.WriteRBitMem(0xD6, 1); }, HostCall::Write, LOC_SFRBIT, 0xD6},
      {"WriteDirectBitMem", [](TMemoryAcc& m) { m.WriteDirectBitMem(0x07, 1); }, HostCall::Write, LOC_BIT, 0x07},
      {"ReadXData", [](TMemoryAcc& m) { m.ReadXData(0xBEEF); }, HostCall::Read, LOC_XDATA, 0xBEEF},
      {"WritePData", [](TMemoryAcc& m) { m.WritePData(0x12, 1); }, HostCall::Write, LOC_XDATA, 0x12},
      {"ReadCode", [](TMemoryAcc& m) { m.ReadCode(0x100FE); }, HostCall::Read, LOC_CODE, 0x100FE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A host per case keeps the call list at one entry and stops a latched error from silencing
    // the next case.
    RecordingFlatHost host;
    c.access(host);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].kind, c.kind);
    EXPECT_EQ(host.calls[0].space, c.space);
    EXPECT_EQ(host.calls[0].address, c.address);
    EXPECT_EQ(host.calls[0].length, 1);
  }
}

TEST(MemoryAcc, ReadDirectBitMemAnswersOneForAnyNonzeroByte) {
  // A host whose bit space answers whole bytes.
  struct ByteBits : FlatHost {
    // Only the bit space is answered here, with 0x40; returning that byte unchanged would fail,
    // since the accessor must reduce it to 1.
    ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override {
      if (space == LOC_BIT) {
        *buffer = 0x40;
        return EC_OK;
      }
      return FlatHost::HereReadBlock(space, address, length, buffer);
    }
  } host;
  EXPECT_EQ(host.ReadDirectBitMem(0x20), 1);
}

TEST(MemoryAcc, FirstFailureIsLatchedAndLaterAccessesSkipped) {
  RecordingFlatHost host;
  host.failSpace = {{LOC_XDATA, EC_NOACCESS}};
  host.WriteXData(0x10, 5);
  // From here the host would accept everything again, so the skipped write and read can only come
  // from the latch.
  host.failSpace.reset();
  host.WriteRByteMem(0xE0, 7);
  EXPECT_EQ(host.ReadRByteMem(0xE0), 0xE0);
  EXPECT_EQ(host.accessError, EC_NOACCESS);
  EXPECT_EQ(host.calls.size(), 1u) << "accesses after the failure reached the host";
  EXPECT_EQ(host.Sfr(0xE0), 0);
}

TEST(MemoryAcc, CodeBlockReadWhileLatchedIsZero) {
  FlatHost host;
  host.Poke(0, {0x12, 0x34, 0x56});
  host.accessError = EC_NOACCESS;
  // Buffer and code memory both start nonzero, so the zeros must be written by the call itself.
  uint8_t buffer[3] = {0xAA, 0xBB, 0xCC};
  host.ReadCodeBlock(0, 3, buffer);
  EXPECT_EQ(buffer[0] | buffer[1] | buffer[2], 0);
}

TEST(MemoryAcc, SecondDptrNeedsChipFlagSimulatorModeAndAuxr1Bit) {
  struct ModeHost : FlatHost {
    EMUMODE mode = EM_SIMULATOR;
    EMUMODE SimGetEMUMode() override { return mode; }
  } host;
  host.Sfr(0x86) = 0x01;
  // The two values are complements: bit 0 alone decides, and 0xFE shows that the other seven bits
  // do not count.
  const uint8_t set = 1, clear = 0xFE;
  ChipInfo plain = MakeChip(4), dual = MakeChip(4, 2, 1);

  Set_SIM_Ref(&plain);
  EXPECT_EQ(host.IsSecondDptrSelected(&set), 0);
  Set_SIM_Ref(&dual);
  EXPECT_EQ(host.IsSecondDptrSelected(&set), 1);
  EXPECT_EQ(host.IsSecondDptrSelected(&clear), 0);
  EXPECT_EQ(host.IsSecondDptrSelected(nullptr), 1) << "reads SFR 0x86 itself";
  host.mode = EM_SIM_ATTACHED;
  EXPECT_EQ(host.IsSecondDptrSelected(&set), 0);
  ResetGlimmerModuleState();
  // Back in simulator mode, the absent chip is the only condition left that can give 0.
  host.mode = EM_SIMULATOR;
  EXPECT_EQ(host.IsSecondDptrSelected(&set), 0) << "no chip registered";
}

}  // namespace
