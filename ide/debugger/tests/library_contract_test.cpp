// What the debugger's windows and commands rely on in the breakpoint
// manager, the memory model and the disassembler, each operation on a
// real session over the loaded pulse sample.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "debug/engine/DebugClass.h"
#include "debug/engine/tests/TempFolder.h"

namespace {

std::string Source(const std::string& relative) {
  return std::string(NORVANE_SOURCE_DIR) + "/" + relative;
}

struct Pulse {
  TempFolder trace;
  TDebugClass d{DT_EMULATOR, trace.path};
  Pulse() {
    d.SetEMUMode(EM_SIMULATOR);
    d.SetRefParam();
    d.Init();
    d.InitSimulator();
    d.SetGoMode(0);
    d.SetPCCounter(d.ResetPCCounter());
    d.PrepareLoad(0);
    EXPECT_EQ(d.CreateSourceLevelDebug(), EC_OK);
    d.vendorFormat = VF_KEIL;
    std::vector<std::string> paths{Source("samples/pulse/")};
    EXPECT_EQ(d.SLDLoadProgram(Source("samples/pulse/pulse.omf").c_str(), nullptr, 0, paths), EC_OK);
  }
  std::vector<long> Addresses() {
    std::vector<long> out;
    for (int i = d.GetBPLineIndx(BPKIND(0));; ++i) {
      long a = d.GetToggleBPAddr(i, BPKIND(0));
      if (a == -1) break;
      out.push_back(a);
    }
    return out;
  }
};

TEST(BreakpointManagerContract, WalksTogglesAndHaltQueries) {
  Pulse p;
  TDebugClass& d = p.d;
  EXPECT_TRUE(p.Addresses().empty());
  // Two breakpoints: one by address, one by line; both walks see both.
  d.ToggleBP(0xA3, 1);
  d.SLDLoadModuleFile("pulse.c");
  d.ToggleBP(27, 0);
  std::vector<long> addresses = p.Addresses();
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), 0xA3), addresses.end());
  for (long a : addresses) EXPECT_NE(d.IsAddrInBP(static_cast<unsigned long>(a)), 0);
  EXPECT_EQ(d.IsAddrInBP(0xA4), 0);
  int lines = 0;
  for (int i = d.GetBPLineIndx(BPKIND(0)); TLineElement* line = d.GetLineElements(i, BPKIND(0)); ++i) {
    EXPECT_NE(line->moduleId, 0xFFFF);
    ++lines;
  }
  EXPECT_EQ(lines, 2);
  // Halt information: a user halt; no assembler step while stopped.
  d.UserHalt();
  EXPECT_EQ(d.IsUserHalt(), 1);
  EXPECT_EQ(d.IsAsmStep(), 0);
  EXPECT_EQ(d.IsAddrInReserved(0xA3), 0);  // simulation reserves nothing
  // Internal breakpoints go with DeleteNonVisibleBP; the user's stay.
  EXPECT_EQ(d.AddInternalBP(0xC6, d.GetAddressBPStyle(0xC6, 1)), EC_OK);
  EXPECT_NE(d.IsAddrInBP(0xC6), 0);
  d.DeleteNonVisibleBP();
  EXPECT_EQ(d.IsAddrInBP(0xC6), 0);
  EXPECT_EQ(p.Addresses().size(), 2u);
  // Delete All: FreeUserBP_Filters, then FastBPUpdate.
  d.FreeUserBP_Filters();
  d.FastBPUpdate();
  EXPECT_TRUE(p.Addresses().empty());
  EXPECT_EQ(d.IsAddrInBP(0xA3), 0);
}

TEST(MemoryModelContract, AddressArithmeticWraps) {
  TAddressExtend a(0xFFFF, 0x0FFF, 0x1234);
  EXPECT_EQ(a.RetAddress(), 0x1234u);
  EXPECT_EQ(a.RetSegment() + a.RetOffset(), 0x1234u);
  const uint32_t range = a.RetSegmentRange();
  ASSERT_GT(range, 0u);
  a.SetOffset(range + 5);  // wraps inside the segment
  EXPECT_EQ(a.RetOffset(), 5u);
  EXPECT_EQ(a.RetAddress(), a.RetSegment() + 5);
  TOffsetExpr o(0x100, 1);
  o.SetValue(0x10);
  o -= 0x20;
  EXPECT_EQ(o.RetValue(), 0xF0u);
  o += 0x20;
  EXPECT_EQ(o.RetValue(), 0x10u);
  Pulse p;
  EXPECT_EQ(p.d.IsBankEnable(), 0);
  EXPECT_EQ(p.d.GetFullBankAddr(0xA3, 1), 0xA3u);  // unbanked: the address itself
}

TEST(DisassemblerContract, DecodesForwardsAndFindsBack) {
  Pulse p;
  unsigned char code[32] = {};
  ASSERT_EQ(p.d.ReadBlock(LOC_CODE, 0xA0, sizeof code, code, -1), EC_OK);
  char text[256] = {};
  unsigned long position = 0;
  std::vector<unsigned long> starts;
  while (position < 24) {
    starts.push_back(position);
    const int length = p.d.AsmCommand(position, code, text, 0, 0xA0 + position, sizeof code);
    ASSERT_GE(length, 1);
    EXPECT_GT(std::strlen(text), 0u);
    EXPECT_LT(std::strlen(text), 256u);
    position += static_cast<unsigned long>(length);
  }
  // Back over the last three whole instructions of the block that ends
  // at the last decoded start.
  const unsigned short end = static_cast<unsigned short>(starts.back());
  ASSERT_GE(starts.size(), 4u);
  EXPECT_EQ(p.d.FindAddressBack(end, 3, code), starts[starts.size() - 4]);
}

}  // namespace
