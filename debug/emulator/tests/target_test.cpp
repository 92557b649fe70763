// The user's program on the virtual emulator's target, driven through the
// host side (CTarvelEmu) over a real pseudo-terminal as the device drives
// it: the monitor placed through the relayed boot loader, the program
// written into code memory, the halt mechanism of external interrupt 0 set
// up (its vector, the trampolines, the enable bits), software breakpoints
// as calls of 0, go, halt, reset and the trace. The program is sdcc's
// start-up code plus a small C program, built by sdcc at test time; s51 is
// the peer for the state at a breakpoint.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "common/Opcodes8051.h"
#include "debug/emulator/tests/LinkFixture.h"
#include "debug/emulator/tests/virtual/VirtualTarget.h"
#include "debug/simulator/tests/FlatHost.h"
#include "debug/simulator/tests/S51Output.h"

namespace linktest {
namespace {

constexpr uint16_t kMonitor = 0x0800;
constexpr uint8_t kIE = 0xA8, kTCON = 0x88, kIP = 0xB8, kSP = 0x81;

// monitor_run.c built by sdcc: its code and the addresses the tests need.
struct Program {
  std::string ihx;
  std::vector<unsigned char> code;  // from 0 to the last byte of the program
  std::map<std::string, uint16_t> symbols;
  uint16_t Symbol(const std::string& name) const { return symbols.at(name); }
};

std::string SourceDir() {
  return std::string(NORVANE_SOURCE_DIR) + "/debug/emulator/tests/fixtures";
}

// Builds the program in `dir`; the symbols come from the linker map.
Program BuildProgram(const std::string& dir) {
  Program program;
  std::string command = "cd '" + dir + "' && sdcc -mmcs51 --std-sdcc99 -o monitor_run.ihx '" + SourceDir() +
                        "/monitor_run.c' > sdcc.log 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "sdcc failed; see " << dir << "/sdcc.log";
  program.ihx = dir + "/monitor_run.ihx";
  FlatHost image;
  std::string error;
  EXPECT_TRUE(image.LoadIntelHex(program.ihx, error)) << error;
  std::size_t end = 0x10000;
  while (end > 0 && image.Code(static_cast<uint16_t>(end - 1)) == 0) --end;
  for (std::size_t a = 0; a < end; ++a) program.code.push_back(image.Code(static_cast<uint16_t>(a)));
  std::ifstream map(dir + "/monitor_run.map");
  for (std::string line; std::getline(map, line);) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    for (std::size_t i = 1; i < w.size(); ++i)
      if (w[i][0] == '_' && w[i - 1].find_first_not_of("0123456789ABCDEF") == std::string::npos)
        program.symbols[w[i]] = static_cast<uint16_t>(std::stoul(w[i - 1], nullptr, 16));
  }
  return program;
}

unsigned Length(unsigned char opcode) { return i8051::kOpcodes[opcode].length; }

// A halt mechanism with its own vector (the program leaves it empty): the
// configuration code, the vector, and the run or type bit and the enable
// bit that the reset trampoline sets with EA and the priority bit.
struct Mechanism {
  const char* name;
  unsigned char code;
  uint16_t vector;
  unsigned char runBit, enableBit;
  unsigned char iph;  // the bit it sets in SFR 0xB7
};
constexpr Mechanism kInt0{"external interrupt 0", 0x00, 0x03, 0x88, 0xA8, 0x01};
constexpr Mechanism kTimer0{"timer 0", 0x02, 0x0B, 0x8C, 0xA9, 0x00};

class TargetTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    program_ = BuildProgram(dir_);
    ASSERT_GT(program_.code.size(), 0x90u);
    for (const char* name : {"_checkpoint", "_halt_loop", "_timer1_isr", "_ticks"})
      ASSERT_TRUE(program_.symbols.count(name)) << name;
    Connect();
  }

  std::vector<unsigned char> Read(LOCATE space, uint16_t start, uint16_t end) {
    std::vector<unsigned char> bytes(std::size_t(end) - start + 1);
    EXPECT_EQ(link_->ReadSpace(space, start, end, bytes.data()), 0);
    return bytes;
  }
  void Write(LOCATE space, uint16_t address, const std::vector<unsigned char>& bytes) {
    for (std::size_t done = 0; done < bytes.size(); done += 100) {
      std::size_t n = std::min<std::size_t>(100, bytes.size() - done);
      ASSERT_EQ(link_->WriteSpace(space, static_cast<uint16_t>(address + done), static_cast<uint16_t>(address + done + n - 1),
                                  bytes.data() + done),
                0);
    }
  }
  // Bytes of the whole instructions at `address` covering at least 3 bytes.
  unsigned Covered(uint16_t address) {
    unsigned n = 0;
    while (n < 3) n += Length(program_.code[address + n]);
    return n;
  }

  // What the device does before a run: the monitor through the relayed boot
  // loader, the program, and a halt mechanism whose vector the program
  // leaves empty (RETI as the interrupt trampoline).
  void Prepare(const Mechanism& m = kInt0) {
    ASSERT_EQ(link_->SendMonitorToSlave(kMonitor), 0);
    Write(static_cast<LOCATE>(20), 0, program_.code);
    ASSERT_EQ(link_->SystemConfig(0x05, m.code, 0xFF), 0);
    const unsigned vectorLength = Covered(m.vector);
    std::vector<unsigned char> vector{0x02, (kMonitor + 6) >> 8, (kMonitor + 6) & 0xFF};
    vector.resize(vectorLength, 0);
    Write(LOC_CODEDUMP, m.vector, vector);
    Write(static_cast<LOCATE>(20), kMonitor + 58, {0x32});
    const unsigned resetLength = Covered(0);
    std::vector<unsigned char> reset{0x02, (kMonitor + 12) >> 8, (kMonitor + 12) & 0xFF};
    reset.resize(resetLength, 0);
    Write(static_cast<LOCATE>(20), 0, reset);
    const unsigned char bits[] = {0xAF, m.runBit, m.enableBit, static_cast<unsigned char>(m.enableBit + 16)};
    std::vector<unsigned char> trampoline{0xD2, bits[0], 0xD2, bits[1], 0xD2, bits[2], 0xD2, bits[3]};
    trampoline.insert(trampoline.end(), program_.code.begin(), program_.code.begin() + resetLength);
    trampoline.insert(trampoline.end(), {0x02, 0x00, static_cast<unsigned char>(resetLength)});
    Write(static_cast<LOCATE>(20), kMonitor + 16, trampoline);
    for (unsigned char bit : bits) Write(LOC_SFRBIT, bit, {1});
    std::vector<unsigned char> iph = Read(static_cast<LOCATE>(18), 0xB7, 0xB7);
    Write(static_cast<LOCATE>(18), 0xB7, {static_cast<unsigned char>(iph[0] | m.iph)});
  }

  void PlaceBreakpoint(uint16_t address) {
    std::vector<unsigned char> call{0x12, 0x00, 0x00};
    call.resize(Covered(address), 0);
    Write(static_cast<LOCATE>(20), address, call);
  }
  void RemoveBreakpoint(uint16_t address) {
    Write(static_cast<LOCATE>(20), address,
          std::vector<unsigned char>(program_.code.begin() + address, program_.code.begin() + address + Covered(address)));
  }

  // Go from `pc`; from 0 the run enters the reset trampoline, as the device
  // starts a run from reset.
  void GoFrom(uint16_t pc) {
    ASSERT_EQ(link_->WritePCCounter(pc == 0 ? kMonitor + 16 : pc), 0);
    ASSERT_EQ(link_->GoHWBPMode(), 0);
    ASSERT_EQ(link_->GoOrder(), 0);
  }
  // Reads the status until the running bit clears; false when it stays set.
  bool Halted(int seconds = 60) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (link_->ReadStatus() != 0) return false;
      if ((link_->Status() & emulink::ST_RUNNING) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  uint16_t Pc() {
    uint16_t pc = 0xFFFF;
    EXPECT_EQ(link_->ReadPCOnly(&pc), 0);
    return pc;
  }
  void RunToCheckpoint() {
    PlaceBreakpoint(program_.Symbol("_checkpoint"));
    GoFrom(0);
    ASSERT_TRUE(Halted());
    ASSERT_EQ(Pc(), program_.Symbol("_checkpoint"));
  }

  // Three go and halt rounds of a program waiting in its loop.
  void HaltRounds(const Mechanism& m);

  Program program_;
};

// The stop at a software breakpoint against s51's stop at the same address,
// started from the reset trampoline as the device does, or from 0 through
// the monitor's reset entry. The registers, internal RAM, the standard SFRs
// and external RAM agree, except what the breakpoint and the halt mechanism
// change: the breakpoint's call left its return address above SP, and the
// reset trampoline set EA, IT0, EX0 and PX0.
TEST_F(TargetTest, BreakpointStopAgreesWithS51) {
  const uint16_t checkpoint = program_.Symbol("_checkpoint");
  std::ostringstream breakCommand;
  breakCommand << "break 0x" << std::hex << checkpoint;
  auto output = RunS51(S51Commands(program_.ihx, {breakCommand.str(), "run", "dump iram 0 0x7f 16",
                                                  "dump sfr 0x80 0xff 16", "dump xram 0 0x3ff 16"}));
  ASSERT_TRUE(output.has_value()) << "s51 did not run";
  auto s51 = ParseS51Final(*output);
  ASSERT_TRUE(s51.has_value()) << *output;
  ASSERT_EQ(s51->stop.pc, checkpoint);

  Prepare();
  PlaceBreakpoint(checkpoint);
  struct Start {
    const char* name;
    bool throughResetEntry;
  };
  for (Start start : {Start{"reset trampoline", false}, Start{"reset entry", true}}) {
    SCOPED_TRACE(start.name);
    ASSERT_EQ(link_->ResetOrder(), 0);
    EXPECT_EQ(Pc(), 0) << "a reset leaves the target at 0";
    std::vector<unsigned char> zero(0x100, 0);
    Write(LOC_DEFDATA, 0, std::vector<unsigned char>(zero.begin(), zero.begin() + 0x80));
    Write(LOC_XDATA, 0, std::vector<unsigned char>(0x400, 0));
    if (start.throughResetEntry) {
      ASSERT_EQ(link_->GoOrder(), 0);  // from 0: the jump to the monitor's reset entry
    } else {
      GoFrom(0);
    }
    ASSERT_TRUE(Halted());
    EXPECT_EQ(Pc(), checkpoint);

    unsigned char fast[7];
    ASSERT_EQ(link_->ReadFastReg(fast), 0);
    const S51Stop& s = s51->stop;
    EXPECT_EQ(fast[0], s.a) << "A";
    EXPECT_EQ(fast[1] << 8 | fast[2], checkpoint) << "PC";
    EXPECT_EQ(fast[3], s.psw) << "PSW";
    EXPECT_EQ(fast[4] << 8 | fast[5], s.dptr) << "DPTR";
    EXPECT_EQ(fast[6], s.sp) << "SP, with the breakpoint's return address popped";
    auto iram = Read(LOC_DEFDATA, 0, 0x7F);
    for (unsigned a = 0; a < 0x80; ++a) {
      if (a == s.sp + 1u || a == s.sp + 2u) continue;
      EXPECT_EQ(iram[a], s51->iram.at(a)) << "iram 0x" << std::hex << a;
    }
    for (unsigned r = 0; r < 8; ++r) EXPECT_EQ(iram[(s.psw & 0x18) + r], s.r[r]) << "R" << r;
    auto sfr = Read(LOC_SFR, 0x80, 0xFF);
    for (uint8_t a : {0x80, 0x81, 0x82, 0x83, 0x87, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x90, 0x98, 0xA0, 0xB0, 0xD0, 0xE0, 0xF0})
      EXPECT_EQ(sfr[a - 0x80], s51->sfr.at(a)) << "sfr 0x" << std::hex << +a;
    EXPECT_EQ(sfr[kIE - 0x80], s51->sfr.at(kIE) | 0x81) << "EA and EX0 from the reset trampoline";
    EXPECT_EQ(sfr[kIP - 0x80], s51->sfr.at(kIP) | 0x01) << "PX0";
    EXPECT_EQ(sfr[kTCON - 0x80], s51->sfr.at(kTCON) | 0x01) << "IT0";
    auto xram = Read(LOC_XDATA, 0, 0x3FF);
    for (unsigned a = 0; a < 0x400; ++a) EXPECT_EQ(xram[a], s51->xram.at(a)) << "xram 0x" << std::hex << a;
  }
}

// A halt of a program that loops stops through the halt interrupt at the
// looping instruction, with the interrupt's return address popped and its
// level released: the next halt is taken again (a level left in service
// would block it, and SP would grow by two each time). After the first
// halt, which may meet timer 1's handler, its interrupt is switched off
// (ET1) so that every later halt meets the loop. With timer 0 as the
// mechanism its own overflows enter the monitor too, without a halt
// request, and go on through the RETI at +58.
TEST_F(TargetTest, HaltInterruptStopsAtTheInterruptedInstruction) {
  for (const Mechanism& m : {kInt0, kTimer0}) {
    SCOPED_TRACE(m.name);
    Connect();
    Prepare(m);
    RunToCheckpoint();
    RemoveBreakpoint(program_.Symbol("_checkpoint"));
    GoFrom(program_.Symbol("_checkpoint"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(link_->HaltOrder(), 0);
    ASSERT_TRUE(Halted(1));
    Write(LOC_SFRBIT, 0xAB, {0});
    HaltRounds(m);
  }
}

void TargetTest::HaltRounds(const Mechanism& m) {
  uint8_t sp = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    GoFrom(Pc());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(link_->ReadStatus(), 0);
    EXPECT_NE(link_->Status() & emulink::ST_RUNNING, 0);
    ASSERT_EQ(link_->HaltOrder(), 0);
    EXPECT_EQ(link_->Status() & emulink::ST_RUNNING, 0) << "the halt wait saw the target stop";
    EXPECT_EQ(Pc(), program_.Symbol("_halt_loop"));
    auto sfr = Read(LOC_SFR, 0x80, 0xFF);
    if (round == 0) sp = sfr[kSP - 0x80];
    EXPECT_EQ(sfr[kSP - 0x80], sp);
    const unsigned char flag = m.code == kInt0.code ? 0x02 : 0x20;  // IE0 or TF0
    EXPECT_EQ(sfr[kTCON - 0x80] & flag, 0) << "the halt interrupt was taken";
  }
}

// Timer 1 interrupts while the program waits. A breakpoint on the RETI of
// its handler stops with the handler's level in service; the host carries
// out the RETI over the emulator's memory (as a simulated step does) and
// only the execute-control order lets the timer interrupt again.
TEST_F(TargetTest, ExecuteControlReleasesTheLevelOfASimulatedReti) {
  Prepare();
  RunToCheckpoint();
  RemoveBreakpoint(program_.Symbol("_checkpoint"));
  uint16_t reti = program_.Symbol("_timer1_isr");
  while (program_.code[reti] != 0x32) reti = static_cast<uint16_t>(reti + Length(program_.code[reti]));
  PlaceBreakpoint(reti);
  GoFrom(program_.Symbol("_checkpoint"));
  ASSERT_TRUE(Halted());
  ASSERT_EQ(Pc(), reti);
  RemoveBreakpoint(reti);
  const uint8_t ticks = static_cast<uint8_t>(program_.Symbol("_ticks"));
  EXPECT_EQ(Read(LOC_DEFDATA, ticks, ticks)[0], 1);

  struct Case {
    const char* name;
    bool release;
  };
  for (Case c : {Case{"no release", false}, Case{"released", true}}) {
    SCOPED_TRACE(c.name);
    // the RETI, over the emulator's memory
    uint8_t sp = Read(LOC_SFR, kSP, kSP)[0];
    auto stack = Read(LOC_DEFDATA, static_cast<uint16_t>(sp - 1), sp);
    Write(LOC_SFR, kSP, {static_cast<unsigned char>(sp - 2)});
    const uint16_t back = static_cast<uint16_t>(stack[1] << 8 | stack[0]);
    if (c.release) {
      ASSERT_EQ(link_->ExecuteControl(1), 0);
    }
    Write(LOC_DEFDATA, ticks, {1});
    GoFrom(back);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(link_->HaltOrder(), 0);
    ASSERT_TRUE(Halted(1));
    const unsigned char now = Read(LOC_DEFDATA, ticks, ticks)[0];
    if (c.release) {
      EXPECT_GT(now, 1) << "timer 1 interrupts again";
    } else {
      EXPECT_EQ(now, 1) << "its level is still in service";
    }
    if (!c.release) {
      // stop again inside the handler for the second case
      PlaceBreakpoint(reti);
      ASSERT_EQ(link_->ExecuteControl(1), 0);
      GoFrom(Pc());
      ASSERT_TRUE(Halted());
      ASSERT_EQ(Pc(), reti);
      RemoveBreakpoint(reti);
    }
  }
}

// The trace of a run from the breakpoint at checkpoint() to one on its RET:
// exactly the PCs of the instructions between, as two-byte points or, with
// the emulator's bank switch, three-byte points (status bit 0x04).
TEST_F(TargetTest, TraceHoldsTheExecutedPcs) {
  for (bool bank : {false, true}) {
    SCOPED_TRACE(bank ? "three-byte points" : "two-byte points");
    tarvel::VirtualOptions options;
    options.traceBank = bank;
    link_.reset();
    emulator_.reset();
    Connect(options);
    Prepare();
    RunToCheckpoint();
    const uint16_t checkpoint = program_.Symbol("_checkpoint");
    std::vector<uint16_t> expected;
    uint16_t ret = checkpoint;
    for (; program_.code[ret] != 0x22; ret = static_cast<uint16_t>(ret + Length(program_.code[ret]))) expected.push_back(ret);
    RemoveBreakpoint(checkpoint);
    PlaceBreakpoint(ret);
    GoFrom(checkpoint);
    ASSERT_TRUE(Halted());
    ASSERT_EQ(Pc(), ret);
    ASSERT_EQ(link_->ReadStatus(), 0);
    const unsigned size = (link_->Status() & emulink::ST_TRACE3) ? 3 : 2;
    EXPECT_EQ(size, bank ? 3u : 2u);
    uint16_t lines = 0;
    ASSERT_EQ(link_->ReadTraceLines(&lines), 0);
    ASSERT_EQ(lines, expected.size());
    std::vector<unsigned char> points(lines * size);
    ASSERT_EQ(link_->ReadTraceData(0, static_cast<unsigned char>(lines), size, points.data()), 0);
    for (std::size_t i = 0; i < lines; ++i) {
      EXPECT_EQ(points[i * size] << 8 | points[i * size + 1], expected[i]) << "point " << i;
      if (size == 3) {
        EXPECT_EQ(points[i * size + 2], 0) << "bank";
      }
    }
  }
}

// Trace control while the program runs: 2 stops recording (the count stays
// and status bit 0x08 clears), 3 re-arms it, 1 restarts it.
TEST_F(TargetTest, TraceControlStopsAndRearmsRecording) {
  Prepare();
  RunToCheckpoint();
  RemoveBreakpoint(program_.Symbol("_checkpoint"));
  GoFrom(program_.Symbol("_checkpoint"));
  ASSERT_EQ(link_->ReadStatus(), 0);
  EXPECT_NE(link_->Status() & emulink::ST_TRACING, 0);
  ASSERT_EQ(link_->TraceControl(2), 0);
  ASSERT_EQ(link_->ReadStatus(), 0);
  EXPECT_EQ(link_->Status() & emulink::ST_TRACING, 0);
  uint16_t before = 0, after = 0;
  ASSERT_EQ(link_->ReadTraceLines(&before), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(link_->ReadTraceLines(&after), 0);
  EXPECT_EQ(after, before) << "nothing recorded while stopped";
  for (unsigned char op : {3, 1}) {
    SCOPED_TRACE(+op);
    ASSERT_EQ(link_->TraceControl(op), 0);
    ASSERT_EQ(link_->ReadStatus(), 0);
    EXPECT_NE(link_->Status() & emulink::ST_TRACING, 0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(link_->ReadStatus(), 0);
  EXPECT_NE(link_->Status() & emulink::ST_TRACEFULL, 0) << "the wait loop fills the buffer";
  ASSERT_EQ(link_->ReadTraceLines(&after), 0);
  EXPECT_EQ(after, tarvel::VirtualTarget::kTraceCapacity);
  ASSERT_EQ(link_->HaltOrder(), 0);
}

}  // namespace
}  // namespace linktest

namespace linktest {
namespace {

// The chip switch chooses the chip the simulator emulates: timer 2 counts
// on the 80C52 (type code 5) and does not exist on the 80C51 (4, also the
// default). Without a halt mechanism the halt order stops the target at
// once, here on the program's loop.
TEST_F(LinkTest, ChipSwitchChoosesTheSimulatedChip) {
  struct Case {
    int chip;
    bool timer2;
  };
  for (Case c : {Case{0, false}, Case{4, false}, Case{5, true}}) {
    SCOPED_TRACE(c.chip);
    tarvel::VirtualOptions options;
    options.chip = c.chip;
    Connect(options);
    const unsigned char program[] = {0x75, 0xC8, 0x04, 0x80, 0xFE};  // mov T2CON,#4 (TR2); sjmp $
    ASSERT_EQ(link_->WriteSpace(LOC_CODE, 0, sizeof program - 1, program), 0);
    ASSERT_EQ(link_->WritePCCounter(0), 0);
    ASSERT_EQ(link_->GoOrder(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(link_->HaltOrder(), 0);
    EXPECT_EQ(link_->Status() & emulink::ST_RUNNING, 0);
    uint16_t pc = 0;
    ASSERT_EQ(link_->ReadPCOnly(&pc), 0);
    EXPECT_EQ(pc, 3);
    unsigned char t2[2];
    ASSERT_EQ(link_->ReadSpace(LOC_SFR, 0xCC, 0xCD, t2), 0);
    EXPECT_EQ(t2[0] != 0 || t2[1] != 0, c.timer2) << "TL2 " << +t2[0] << " TH2 " << +t2[1];
  }
  EXPECT_TRUE(tarvel::VirtualEmulator::KnownChip(5));
  EXPECT_FALSE(tarvel::VirtualEmulator::KnownChip(0x7FFF));
}

// A call of 0 is a breakpoint only where a memory write placed it: the same
// LCALL 0 written by the boot loader is the program's own and runs on
// through the monitor's reset entry into the reset trampoline (here a jump
// to a loop at 0x200).
TEST_F(LinkTest, OnlyAPlacedCallOfZeroIsABreakpoint) {
  struct Case {
    const char* name;
    bool placed;
    uint16_t stop;
  };
  for (Case c : {Case{"boot-loader record", false, 0x200}, Case{"memory write", true, 0x100}}) {
    SCOPED_TRACE(c.name);
    Connect();
    const unsigned char call[] = {0x12, 0x00, 0x00}, jump[] = {0x02, 0x08, 0x0C}, trampoline[] = {0x02, 0x02, 0x00},
                        loop[] = {0x80, 0xFE};
    ASSERT_EQ(link_->StartISPSequence(), 0);
    ASSERT_EQ(link_->ISP_WriteData(0, jump, 3, 1), 0);
    if (!c.placed) {
      ASSERT_EQ(link_->ISP_WriteData(0x100, call, 3, 1), 0);
    }
    link_->TerminateSlaveISP();
    if (c.placed) {
      ASSERT_EQ(link_->WriteSpace(static_cast<LOCATE>(20), 0x100, 0x102, call), 0);
    }
    ASSERT_EQ(link_->WriteSpace(static_cast<LOCATE>(20), 0x810, 0x812, trampoline), 0);
    ASSERT_EQ(link_->WriteSpace(static_cast<LOCATE>(20), 0x200, 0x201, loop), 0);
    ASSERT_EQ(link_->WritePCCounter(0x100), 0);
    ASSERT_EQ(link_->GoOrder(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(link_->ReadStatus(), 0);
    EXPECT_EQ(link_->Status() & emulink::ST_RUNNING, c.placed ? 0 : emulink::ST_RUNNING);
    ASSERT_EQ(link_->HaltOrder(), 0);
    uint16_t pc = 0;
    ASSERT_EQ(link_->ReadPCOnly(&pc), 0);
    EXPECT_EQ(pc, c.stop);
    unsigned char sp = 0;
    ASSERT_EQ(link_->ReadSpace(LOC_SFR, 0x81, 0x81, &sp), 0);
    EXPECT_EQ(sp, c.placed ? 0x07 : 0x09) << "a breakpoint pops its return address";
  }
}

}  // namespace
}  // namespace linktest
