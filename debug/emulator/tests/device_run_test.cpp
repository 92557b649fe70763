// Run control, trace, program counter and the halt mechanism of the device:
// in simulation over sdcc-built fixtures, and on virtual emulators on
// pseudo-terminals (the emulator hardware cannot run here).
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "debug/emulator/tests/DeviceFixture.h"
#include "debug/loader/Loader.h"
#include "debug/simulator/tests/S51Output.h"

namespace {

using devicetest::DeviceTest;

const std::string kFixtures = devicetest::SourceDir() + "/debug/simulator/tests/fixtures";

// The state compared after a stop: PC, cycles, internal RAM and SFRs.
struct Snapshot {
  uint32_t pc = 0;
  uint32_t cycles = 0;
  std::vector<unsigned char> idata, sfr;
  bool operator==(const Snapshot& o) const {
    return pc == o.pc && cycles == o.cycles && idata == o.idata && sfr == o.sfr;
  }
};

class SimRun : public DeviceTest {
 protected:
  CTarvelDevice& Loaded(const std::string& ihx, EMUMODE mode = EM_SIMULATOR) {
    CTarvelDevice& device = MakeDevice(mode);
    EXPECT_EQ(device.InitICE(), EC_OK);
    types_ = std::make_unique<TTypeTable>(&device, VF_KEIL, LS_C);
    TLoader loader(types_.get());
    EXPECT_EQ(loader.LoadPGM(ihx.c_str(), nullptr, VF_INTELHEX, 0, LS_C), EC_HEXLOADED);
    EXPECT_EQ(device.Reset(), EC_OK);
    return device;
  }
  static Snapshot Take(CTarvelDevice& device) {
    Snapshot s;
    s.pc = device.RetPCCounter();
    s.cycles = device.GetSystemTime();
    s.idata.resize(256);
    s.sfr.resize(128);
    EXPECT_EQ(device.ReadBlock(LOC_IDATA, 0, 256, s.idata.data(), -1), EC_OK);
    EXPECT_EQ(device.ReadBlock(LOC_SFR, 0x80, 128, s.sfr.data(), -1), EC_OK);
    return s;
  }
  // One run from the saved PC to the next stop, by GoAction calls or by
  // the many-instructions call; false when it did not stop within limit.
  static bool RunToStop(CTarvelDevice& device, bool onePerCall, unsigned long limit = 2000000) {
    if (device.FastBPUpdate() != EC_OK || device.PrepareGoMode() != EC_OK || device.Go() != EC_OK) return false;
    unsigned long executed = 1;  // Go ran one instruction
    int running = 1;
    while (running && executed < limit) {
      if (onePerCall) {
        running = device.GoAction();
        executed += running ? 1 : 0;
      } else {
        executed += device.GoActions(1000, running);
      }
    }
    return !running && device.GetErrorState() == EC_OK;
  }
  std::unique_ptr<TTypeTable> types_;
};

// ---- run control in simulation ------------------------------------------

TEST_F(SimRun, BothPollingWaysGiveTheSameStops) {
  // calls.ihx: calls and loops; a breakpoint in its start-up's clearing
  // loop (0x38) stops it on every pass, one on its halt loop (0x62).
  std::vector<std::vector<Snapshot>> runs;
  for (bool onePerCall : {true, false}) {
    CTarvelDevice& device = Loaded(kFixtures + "/calls.ihx");
    for (uint32_t address : {0x0062u, 0x0038u}) EXPECT_EQ(device.AddToggleBP(address), EC_OK);
    std::vector<Snapshot> stops;
    for (int stop = 0; stop < 4; ++stop) {
      if (stop == 3) device.DeleteToggleBP(0x0038);
      ASSERT_TRUE(RunToStop(device, onePerCall)) << "stop " << stop;
      stops.push_back(Take(device));
      device.BPHaltOperation();
    }
    runs.push_back(stops);
    device_.reset();
    ResetLoaderRegistrations();
    ResetHaltkeeper();
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (std::size_t i = 0; i < runs[0].size(); ++i) {
    EXPECT_EQ(runs[0][i].pc, runs[1][i].pc) << "stop " << i;
    EXPECT_EQ(runs[0][i].cycles, runs[1][i].cycles) << "stop " << i;
    EXPECT_TRUE(runs[0][i] == runs[1][i]) << "stop " << i;
  }
  // Each run resumes where the last stopped: the loop's passes, then the
  // halt loop with the cycle count s51 gives (373944 ticks / 12).
  EXPECT_EQ(runs[0][0].pc, 0x0038u);
  EXPECT_EQ(runs[0][2].pc, 0x0038u);
  EXPECT_LT(runs[0][0].cycles, runs[0][1].cycles);
  EXPECT_NE(runs[0][0].idata, runs[0][1].idata);
  EXPECT_EQ(runs[0].back().pc, 0x0062u);
  EXPECT_EQ(runs[0].back().cycles, 373944u / 12);
}

// The chip chosen after SetRefParam reaches the simulator: timer 1 clocks
// the serial port, so the UART programs send all their bytes and reach the
// halt loop (a simulator left with the empty record SetRefParam handed it
// has no timer 1, and TI never comes).
TEST_F(SimRun, TheChosenChipsTimer1ClocksTheSerialPort) {
  struct Program {
    const char* name;
    uint32_t halt, counter;
    unsigned char count;
  } programs[] = {{"uart", 0x62, 0x14, 6}, {"txint", 0x85, 0x21, 8}};
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    CTarvelDevice& device = Loaded(kFixtures + "/" + p.name + ".ihx");
    ASSERT_EQ(device.AddToggleBP(p.halt), EC_OK);
    ASSERT_TRUE(RunToStop(device, false, 200000));
    EXPECT_EQ(device.RetPCCounter(), p.halt);
    unsigned char count = 0;
    ASSERT_EQ(device.ReadBlock(LOC_IDATA, p.counter, 1, &count, -1), EC_OK);
    EXPECT_EQ(count, p.count);
    device_.reset();
    ResetLoaderRegistrations();
    ResetHaltkeeper();
  }
}

TEST_F(SimRun, EveryRunStartsAtTheStoppedPC) {
  CTarvelDevice& device = Loaded(kFixtures + "/calls.ihx");
  ASSERT_EQ(device.AddToggleBP(0x0062), EC_OK);
  ASSERT_TRUE(RunToStop(device, false));
  EXPECT_EQ(device.GetSavedPC(), 0x0062u);
  const uint32_t first = device.GetSystemTime();
  // Stepping off the breakpoint and running again stops at the same
  // place (the halt loop), not at the program's start.
  ASSERT_TRUE(RunToStop(device, false));
  EXPECT_EQ(device.RetPCCounter(), 0x0062u);
  EXPECT_GT(device.GetSystemTime(), first);
  // A reset starts from the reset address and the cycle count again.
  ASSERT_EQ(device.Reset(), EC_OK);
  EXPECT_EQ(device.GetSavedPC(), 0u);
  EXPECT_EQ(device.GetSystemTime(), 0u);
}

TEST_F(SimRun, HaltEndsARunAndStepRunsOneInstruction) {
  CTarvelDevice& device = Loaded(kFixtures + "/cpubound.ihx");
  ASSERT_EQ(device.PrepareGoMode(), EC_OK);
  ASSERT_EQ(device.Go(), EC_OK);
  int running = 0;
  EXPECT_EQ(device.GoActions(50, running), 50u);
  EXPECT_EQ(running, 1);
  EXPECT_EQ(device.Halt(), EC_OK);
  EXPECT_EQ(device.IsGo(), 0);
  const uint32_t pc = device.RetPCCounter();
  EXPECT_NE(pc, 0u);
  const uint32_t cycles = device.GetSystemTime();
  ASSERT_EQ(device.Step(), EC_OK);
  EXPECT_NE(device.pc, pc);
  EXPECT_GT(device.GetSystemTime(), cycles);
}

TEST_F(SimRun, BreakpointActionsOfTheSimulatorTest) {
  CTarvelDevice& device = Loaded(kFixtures + "/cpubound.ihx");
  ASSERT_EQ(device.AddToggleBP(0x0040), EC_OK);
  EXPECT_EQ(device.IsBPSim(0x0040, 0x003E), 1);
  EXPECT_EQ(device.IsBPSim(0x0041, 0x0040), 0) << "no breakpoint there";
  // A trace-on breakpoint restarts the trace and the run goes on.
  ASSERT_EQ(device.SetBPAction(0x0040, AT_TRACEON), EC_OK);
  unsigned char point[4] = {0x10, 0, 0, 0};
  device.NewTracePointSim(point);
  EXPECT_EQ(device.IsBPSim(0x0040, 0x003E), 0);
  unsigned short lines = 9;
  ASSERT_EQ(device.TraceLines(lines), EC_OK);
  EXPECT_EQ(lines, 0);
  ASSERT_EQ(device.SetBPAction(0x0040, AT_RECORD), EC_OK);
  EXPECT_EQ(device.IsBPSim(0x0040, 0x003E), 0);
}

TEST_F(SimRun, SendBPMapOutsideTheEmulatorModesSendsNothing) {
  CTarvelDevice& device = Loaded(kFixtures + "/cpubound.ihx");
  device.SetEMUMode(EM_SIM_ATTACHED);
  ASSERT_EQ(device.AddToggleBP(0x0040), EC_OK);
  EXPECT_EQ(device.SendBPMap(), EC_OK);
  EXPECT_FALSE(device.Driver().Connected());
}

TEST_F(SimRun, AModeWhoseLinkCannotOpenLeavesSimulationWorking) {
  CTarvelDevice& device = Loaded(kFixtures + "/calls.ihx");
  EXPECT_EQ(device.ChangeMode(EM_EMULATOR), EC_COMMFAIL);
  EXPECT_EQ(device.GetEMUMode(), EM_SIMULATOR);
  ASSERT_EQ(device.AddToggleBP(0x0062), EC_OK);
  EXPECT_TRUE(RunToStop(device, false));
  EXPECT_EQ(device.RetPCCounter(), 0x0062u);
}

// ---- trace and PC in simulation -----------------------------------------

TEST_F(SimRun, TheSimulatedTraceHoldsTheExecutedPCs) {
  CTarvelDevice& device = Loaded(kFixtures + "/cpubound.ihx");
  ASSERT_EQ(device.ClearTrace(), EC_OK);
  std::vector<uint32_t> executed;
  for (int i = 0; i < 40; ++i) {
    executed.push_back(device.pc);
    ASSERT_EQ(device.Step(), EC_OK);
  }
  unsigned short lines = 0, size = 0;
  ASSERT_EQ(device.TraceLines(lines), EC_OK);
  ASSERT_EQ(device.TracePointSize(size), EC_OK);
  ASSERT_EQ(lines, 40);
  ASSERT_EQ(size, 2);
  std::vector<unsigned char> points(40 * 2);
  ASSERT_EQ(device.ReadTrace(0, 40, 2, points.data()), EC_OK);
  for (std::size_t i = 0; i < executed.size(); ++i)
    EXPECT_EQ(static_cast<uint32_t>(points[2 * i] << 8 | points[2 * i + 1]), executed[i]) << "point " << i;
  EXPECT_EQ(device.ReadTrace(39, 2, 2, points.data()), EC_FAIL) << "a read past the recorded count";

  TRACESTATUS status{};
  ASSERT_EQ(device.FillTraceStatus(status), EC_OK);
  EXPECT_STREQ(status.buffer, "Not Full");
  EXPECT_STREQ(status.run, "Halted");
  EXPECT_STREQ(status.recording, "Recording");
  EXPECT_STREQ(status.lines, "0x28");
  ASSERT_EQ(device.ClearTrace(), EC_OK);
  ASSERT_EQ(device.TraceLines(lines), EC_OK);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(device.SetTraceCtrl(TO_STOP), EC_NOACCESS) << "no trace control in simulation";
}

// The many-instructions call writes its trace points itself: the same
// points and cycle marks as GoAction's, also once the ring is full and its
// oldest points are overwritten (the run is longer than its 0x8000 slots).
TEST_F(SimRun, BothPollingWaysRecordTheSameTrace) {
  constexpr unsigned long kSteps = 40000;
  struct Trace {
    std::string lines, full;
    std::vector<unsigned char> points;
    std::vector<std::string> stamps;
  };
  std::vector<Trace> traces;
  for (bool onePerCall : {true, false}) {
    CTarvelDevice& device = Loaded(kFixtures + "/cpubound.ihx");
    ASSERT_EQ(device.ClearTrace(), EC_OK);
    ASSERT_EQ(device.PrepareGoMode(), EC_OK);
    ASSERT_EQ(device.Go(), EC_OK);
    int running = 1;
    if (onePerCall) {
      for (unsigned long i = 1; i < kSteps && running; ++i) running = device.GoAction();
    } else {
      EXPECT_EQ(device.GoActions(kSteps - 1, running), kSteps - 1);
    }
    ASSERT_EQ(running, 1);
    ASSERT_EQ(device.Halt(), EC_OK);
    Trace t;
    TRACESTATUS status{};
    ASSERT_EQ(device.FillTraceStatus(status), EC_OK);
    t.lines = status.lines;
    t.full = status.buffer;
    unsigned short lines = 0, size = 0;
    ASSERT_EQ(device.TraceLines(lines), EC_OK);
    ASSERT_EQ(device.TracePointSize(size), EC_OK);
    ASSERT_EQ(size, 2);
    t.points.resize(std::size_t{lines} * size);
    ASSERT_EQ(device.ReadTrace(0, lines, size, t.points.data()), EC_OK);
    for (unsigned short i = 0; i < lines; i += 997) {
      char text[64] = {};
      ASSERT_NE(device.GetTraceTimeStamps(text, nullptr, 0, 0, 3, 1, i, 0), nullptr) << "point " << i;
      t.stamps.push_back(text);
    }
    // The newest point is the instruction the run executed last.
    ASSERT_GE(lines, 1);
    EXPECT_EQ(static_cast<uint32_t>(t.points[(lines - 1u) * 2] << 8 | t.points[(lines - 1u) * 2 + 1]), device.prevPc);
    // Reading the whole trace in simulation keeps the wrapped ring as it
    // is: the same points in the same order, with their cycle marks.
    ASSERT_EQ(device.ReadAllTrace(1), EC_OK);
    std::vector<unsigned char> again(t.points.size());
    ASSERT_EQ(device.ReadTrace(0, lines, size, again.data()), EC_OK);
    EXPECT_TRUE(again == t.points) << "the trace after ReadAllTrace";
    for (unsigned short i = 0, n = 0; i < lines; i += 997, ++n) {
      char text[64] = {};
      ASSERT_NE(device.GetTraceTimeStamps(text, nullptr, 0, 0, 3, 1, i, 0), nullptr) << "point " << i;
      EXPECT_EQ(t.stamps[n], text) << "point " << i;
    }
    // A caller's point size other than the dump's is refused.
    std::vector<unsigned char> small(std::size_t{lines} * 2);
    EXPECT_EQ(device.ReadTrace(0, lines, 3, small.data()), EC_FAIL);
    EXPECT_EQ(device.ReadTrace(0, 1, 1, small.data()), EC_FAIL);
    traces.push_back(t);
    device_.reset();
    ResetLoaderRegistrations();
    ResetHaltkeeper();
  }
  EXPECT_EQ(traces[0].lines, "0x8000");
  EXPECT_EQ(traces[0].full, "Full");
  EXPECT_EQ(traces[1].lines, traces[0].lines);
  EXPECT_EQ(traces[1].full, traces[0].full);
  EXPECT_TRUE(traces[1].points == traces[0].points);
  EXPECT_EQ(traces[1].stamps, traces[0].stamps);
  EXPECT_NE(traces[0].stamps.front(), traces[0].stamps.back()) << "the marks follow the cycles";
}

TEST_F(SimRun, PCTransfersInSimulation) {
  CTarvelDevice& device = Loaded(kFixtures + "/cpubound.ihx");
  ASSERT_EQ(device.WritePCCounter(0x1234), EC_OK);
  EXPECT_EQ(device.pc, 0x1234u);
  ASSERT_EQ(device.ReadPCCounter(), EC_OK);
  EXPECT_EQ(device.GetPCCounter(), 0x1234u);
  unsigned char regs[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(device.CommReadFastReg(regs), EC_OK);
  EXPECT_EQ(regs[0], 1) << "nothing is read in simulation";
}

// ---- on the virtual emulator ---------------------------------------------

class EmuRun : public DeviceTest {
 protected:
  void Start(tarvel::VirtualOptions options = {}) {
    emulator_ = &StartEmulator(1, options);
    device_ = &MakeDevice(EM_EMULATOR);
    ASSERT_EQ(device_->CheckMachineState(), MS_READY);
    emulator_->ClearLog();
  }
  std::vector<std::string> Sent(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : Requests(*emulator_))
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  // Code as the program has it: written through the image and the target.
  void Code(uint16_t address, const std::vector<unsigned char>& bytes) {
    std::vector<unsigned char> copy = bytes;
    ASSERT_EQ(device_->WriteBlock(LOC_CODE, address, static_cast<int32_t>(copy.size()), copy.data(), -1), EC_OK);
  }
  // A run the set-up prepared, 100 ms long, then a halt order: its result,
  // the target stopped and the vectors given the program's bytes back.
  ERRORCODE GoThenHalt() {
    device_->SetGoMode(1);
    if (ERRORCODE e = device_->Go(); e != EC_OK) return e;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(device_->GoAction(), 1) << "running before the halt";
    const ERRORCODE halt = device_->Halt();
    EXPECT_EQ(device_->IsGo(), 0);
    device_->SetGoMode(0);
    EXPECT_EQ(device_->FixupMonitor(0), EC_OK);
    return halt;
  }
  tarvel::VirtualEmulator* emulator_ = nullptr;
  CTarvelDevice* device_ = nullptr;
};

TEST_F(EmuRun, TraceReadsGoInPiecesThatFit64Bytes) {
  tarvel::VirtualOptions options;
  options.traceBank = true;
  Start(options);
  unsigned short size = 0;
  ASSERT_EQ(device_->TracePointSize(size), EC_OK);
  EXPECT_EQ(size, 3) << "status bit 0x04";
  std::vector<unsigned char> buffer(300);
  emulator_->ClearLog();
  ASSERT_EQ(device_->ReadTrace(0, 0, 3, buffer.data()), EC_OK);
  EXPECT_TRUE(Sent("> 07").empty()) << "count 0 sends nothing";
  ASSERT_EQ(device_->ReadTrace(0, 100, 3, buffer.data()), EC_OK);
  // Each piece is read twice: its answer is taken when the two agree.
  std::vector<std::string> reads = Sent("> 07");
  ASSERT_EQ(reads.size(), 10u);
  const char* const pieces[] = {"> 07 03 00 00 00 15", "> 07 03 00 00 15 15", "> 07 03 00 00 2A 15",
                                "> 07 03 00 00 3F 15", "> 07 03 00 00 54 10"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(reads[2 * i], pieces[i]);
    EXPECT_EQ(reads[2 * i + 1], pieces[i]);
  }
}

// Three-byte points read from the emulator are copied at their own size:
// a caller's two-byte buffer is refused, not written past its end.
TEST_F(EmuRun, ThreeBytePointsAreNotCopiedIntoTwoByteSlots) {
  tarvel::VirtualOptions options;
  options.traceBank = true;
  Start(options);
  Code(0, {0x00, 0x00, 0x80, 0xFE});  // NOP, NOP, SJMP $
  ASSERT_EQ(device_->WritePCCounter(0), EC_OK);
  ASSERT_EQ(device_->Go(), EC_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(device_->Halt(), EC_OK);
  ASSERT_EQ(device_->ReadAllTrace(0), EC_OK);
  unsigned short lines = 0;
  ASSERT_EQ(device_->TraceLines(lines), EC_OK);
  ASSERT_GE(lines, 2);
  unsigned char two[2 * 2] = {};
  EXPECT_EQ(device_->ReadTrace(static_cast<unsigned short>(lines - 2), 2, 2, two), EC_FAIL);
  unsigned char three[2 * 3] = {};
  ASSERT_EQ(device_->ReadTrace(static_cast<unsigned short>(lines - 2), 2, 3, three), EC_OK);
  EXPECT_EQ(three[3] << 8 | three[4], 0x0002);
}

TEST_F(EmuRun, TheEmulatorsTraceIsReadIntoTheDump) {
  Start();
  Code(0, {0x00, 0x00, 0x80, 0xFE});  // NOP, NOP, SJMP $
  ASSERT_EQ(device_->WritePCCounter(0), EC_OK);
  ASSERT_EQ(device_->Go(), EC_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(device_->Halt(), EC_OK);
  EXPECT_EQ(device_->IsGo(), 0);
  ASSERT_EQ(device_->ReadAllTrace(0), EC_OK);
  unsigned short lines = 0;
  ASSERT_EQ(device_->TraceLines(lines), EC_OK);
  ASSERT_GE(lines, 3);
  // The loop ran long enough to fill the ring: its newest points are the
  // SJMP's.
  unsigned char last[2] = {};
  ASSERT_EQ(device_->ReadTrace(static_cast<unsigned short>(lines - 1), 1, 2, last), EC_OK);
  EXPECT_EQ(last[0] << 8 | last[1], 0x0002);
  EXPECT_EQ(device_->ReadTrace(lines, 1, 2, last), EC_FAIL) << "past the recorded count";
  TRACESTATUS status{};
  EXPECT_EQ(device_->FillTraceStatus(status), EC_OK);
  EXPECT_STREQ(status.run, "Halted");
  char expected[16];
  std::snprintf(expected, sizeof expected, "0x%X", lines);
  EXPECT_STREQ(status.lines, expected);
}

TEST_F(EmuRun, PCTransfersOverTheLink) {
  Start();
  ASSERT_EQ(device_->WritePCCounter(0x1234), EC_OK);
  EXPECT_EQ(Sent("> 05").back(), "> 05 03 00 03 12 34");
  device_->SetPCCounter(0);
  ASSERT_EQ(device_->ReadPCCounter(), EC_OK);
  EXPECT_EQ(device_->RetPCCounter(), 0x1234u);
  unsigned char regs[7] = {};
  ASSERT_EQ(device_->CommReadFastReg(regs), EC_OK);
  EXPECT_FALSE(Sent("> 86").empty());
}

TEST_F(EmuRun, StepOnDeviceType10IsSimulatedOverItsMemory) {
  Start();
  ASSERT_EQ(device_->GetDevice(), 10);
  Code(0, {0x74, 0x05, 0x04, 0x80, 0xFE});  // MOV A,#5; INC A; SJMP $
  ASSERT_EQ(device_->WritePCCounter(0), EC_OK);
  device_->SetEMUMode(EM_SIM_STEP);
  ASSERT_EQ(device_->PrepareSimFastMode(), EC_OK);
  device_->SetEMUMode(EM_EMULATOR);
  emulator_->ClearLog();
  ASSERT_EQ(device_->Step(), EC_OK);
  EXPECT_TRUE(Sent("> 81").empty()) << "no go order";
  EXPECT_FALSE(Sent("> 04").empty()) << "the code was read from the emulator";
  // The caller's mode 3 ends when the simulator reports the stop.
  device_->SetEMUMode(EM_SIM_STEP);
  EXPECT_EQ(device_->IsGo(), 0);
  EXPECT_EQ(device_->GetEMUMode(), EM_EMULATOR);
}

TEST_F(EmuRun, HaltOnAClosedPortGivesNoAnswer) {
  Start();
  emulator_->Stop();
  MapPort(1, dir_ + "/gone");
  device_->ClosePort();
  EXPECT_EQ(device_->Halt(), EC_NOANSWER);
  // A run polled on it ends with the failure latched, never hangs.
  EXPECT_EQ(device_->IsGo(), 0);
  EXPECT_EQ(device_->GetErrorState(), EC_COMMFAIL);
}

TEST_F(EmuRun, ABreakpointIsALongCallOverTheWholeInstructions) {
  Start();
  device_->SetNewMonitor(0xF000);
  // MOV A,#1 and INC A at 0x100 cover exactly 3 bytes; MOV A,#1 and
  // MOV 30h,#1 at 0x1FF cover 5.
  Code(0x100, {0x74, 0x01, 0x04, 0x04});
  Code(0x1FF, {0x74, 0x01, 0x75, 0x30, 0x01});
  ASSERT_EQ(device_->WriteBPVector(0x1FF), EC_OK);
  std::vector<unsigned char> code = emulator_->Memory(1);
  EXPECT_EQ(std::vector<unsigned char>(code.begin() + 0x1FF, code.begin() + 0x204),
            (std::vector<unsigned char>{0x12, 0x00, 0x00, 0x00, 0x00}));
  ASSERT_EQ(device_->WriteBPVector(0x100), EC_OK);
  code = emulator_->Memory(1);
  EXPECT_EQ(std::vector<unsigned char>(code.begin() + 0x100, code.begin() + 0x104),
            (std::vector<unsigned char>{0x12, 0x00, 0x00, 0x04})) << "the second INC A is not covered";
  // 4 covered bytes: 12 00 00 00.
  Code(0x300, {0x04, 0x75, 0x30, 0x01});
  ASSERT_EQ(device_->WriteBPVector(0x300), EC_OK);
  code = emulator_->Memory(1);
  EXPECT_EQ(std::vector<unsigned char>(code.begin() + 0x300, code.begin() + 0x304),
            (std::vector<unsigned char>{0x12, 0x00, 0x00, 0x00}));
}

TEST_F(EmuRun, BreakpointsWhereNoPatchMayGoAreRefused) {
  Start();
  device_->SetNewMonitor(0xF000);
  Code(0, {0x02, 0x01, 0x00});     // LJMP 0100h
  Code(0x23, {0x02, 0x03, 0x00});  // the program's serial handler
  unsigned char link = 0;
  ASSERT_EQ(device_->SetHaltMechanism(HM_SERIAL, link, 0), EC_OK);
  emulator_->ClearLog();
  struct Case {
    uint32_t address;
    const char* where;
  } cases[] = {{0xFFFE, "the last bytes of code space"}, {0xF000, "the monitor"}, {0xEFFF, "into the monitor"},
               {0x0000, "the patched reset vector"},      {0x0023, "the patched serial vector"},
               {0x0021, "over the patched serial vector"}};
  for (const Case& c : cases) EXPECT_NE(device_->WriteBPVector(c.address), EC_OK) << c.where;
  // A vector whose instructions could not be measured: neither jump nor
  // trampoline.
  EXPECT_NE(device_->WriteIntVector({0x23, 0}), EC_OK);
  EXPECT_NE(device_->WriteIntVector({0x0B, 2}), EC_OK);
  EXPECT_TRUE(Sent("> 02").empty()) << "nothing written";
}

// The halt mechanism's vector checks and enable bits, per operation.
TEST_F(EmuRun, HaltMechanismVectorsAndEnableBits) {
  Start();
  device_->SetNewMonitor(0xF000);
  Code(0, {0x02, 0x01, 0x00});  // LJMP 0x100
  unsigned char link = 0;
  // External interrupt 0 shared, its vector empty: no handler.
  EXPECT_EQ(device_->SetHaltMechanism(HM_EXT0_CHAINED, link, 0), tarveldevice::kHandlerMissing);
  // Exclusive, with an unused vector's RETI there: the vector is in use.
  Code(3, {0x32, 0x00, 0x00});
  EXPECT_EQ(device_->SetHaltMechanism(HM_EXT0_EMPTY, link, 0), tarveldevice::kVectorInUse);
  // With the program's handler there: its code occupies the vector.
  Code(3, {0x02, 0x02, 0x00});
  EXPECT_EQ(device_->SetHaltMechanism(HM_EXT0_EMPTY, link, 0), tarveldevice::kVectorInCode);

  // Serial: ES, PS and SFR 0xB7 bit 0x10 set, EA left alone.
  Code(0x23, {0x02, 0x03, 0x00});
  unsigned char ea = 0;
  ASSERT_EQ(device_->WriteBlock(LOC_SFRBIT, 0xAF, 1, &ea, -1), EC_OK);
  emulator_->PokeMemory(5, 0xB7, {0x00});
  ASSERT_EQ(device_->SetHaltMechanism(HM_SERIAL, link, 0), EC_OK);
  std::vector<std::string> configs = Sent("> 01 03 00 05 05 FF");
  EXPECT_EQ(configs.size(), 1u) << "the serial mechanism's configuration";
  std::vector<unsigned char> sfr = emulator_->Memory(5);
  EXPECT_EQ(sfr[0xA8] & 0x80, 0) << "EA";
  EXPECT_EQ(sfr[0xA8] & 0x10, 0x10) << "ES";
  EXPECT_EQ(sfr[0xB8] & 0x10, 0x10) << "PS";
  EXPECT_EQ(sfr[0xB7] & 0x10, 0x10);
  // The vectors jump into the monitor; the trampolines hold the program's
  // instructions and jump back after them.
  std::vector<unsigned char> code = emulator_->Memory(1);
  EXPECT_EQ(std::vector<unsigned char>(code.begin(), code.begin() + 3), (std::vector<unsigned char>{0x02, 0xF0, 0x0C}));
  EXPECT_EQ(std::vector<unsigned char>(code.begin() + 0x23, code.begin() + 0x26),
            (std::vector<unsigned char>{0x02, 0xF0, 0x0A}));
  EXPECT_EQ(std::vector<unsigned char>(code.begin() + 0xF010, code.begin() + 0xF016),
            (std::vector<unsigned char>{0x02, 0x01, 0x00, 0x02, 0x00, 0x03}));
  EXPECT_EQ(std::vector<unsigned char>(code.begin() + 0xF03A, code.begin() + 0xF040),
            (std::vector<unsigned char>{0x02, 0x03, 0x00, 0x02, 0x00, 0x26}));
  // Reads see the program; the restore puts its bytes back on the target.
  unsigned char seen[3] = {};
  ASSERT_EQ(device_->ReadBlock(LOC_CODE, 0, 3, seen, -1), EC_OK);
  EXPECT_EQ(seen[2], 0x00);
  ASSERT_EQ(device_->FixupMonitor(0), EC_OK);
  code = emulator_->Memory(1);
  EXPECT_EQ(std::vector<unsigned char>(code.begin(), code.begin() + 3), (std::vector<unsigned char>{0x02, 0x01, 0x00}));
  EXPECT_EQ(std::vector<unsigned char>(code.begin() + 0x23, code.begin() + 0x26),
            (std::vector<unsigned char>{0x02, 0x03, 0x00}));
}

TEST_F(EmuRun, ARelativeJumpMovedFromTheResetVectorIsAWarning) {
  Start();
  device_->SetNewMonitor(0xF000);
  Code(0, {0x80, 0x10, 0x00});  // SJMP
  EXPECT_EQ(device_->CheckValidResetVector(0), tarveldevice::kMovedRelJump);
  Code(0, {0x02, 0x01, 0x00});
  EXPECT_EQ(device_->CheckValidResetVector(0), EC_OK);
}

TEST_F(EmuRun, HaltMechanismMapping) {
  Start();
  struct Case {
    int mech, variant;
    HaltMechOp op;
  } cases[] = {{0, 0, HM_SERIAL},        {1, 1, HM_EXT0_EMPTY},     {1, 0, HM_EXT0_CHAINED},
               {2, 1, HM_EXT1_EMPTY},    {2, 0, HM_EXT1_CHAINED},   {3, 1, HM_TIMER0_EMPTY},
               {3, 0, HM_TIMER0_CHAINED}, {4, 1, HM_TIMER1_EMPTY},  {4, 0, HM_TIMER1_CHAINED},
               {5, 0, HM_NOVECTOR9},     {6, 0, HM_NOVECTOR10},     {9, 0, HM_EXT0_EMPTY}};
  for (const Case& c : cases) {
    device_->SetHaltMech(static_cast<HaltMechOp>(c.mech));
    device_->SetHaltVariant(c.variant);
    EXPECT_EQ(device_->GetHaltMechEnum(), c.op) << c.mech << "/" << c.variant;
  }
  Addr_Vector none = device_->GetHaltMechIntVector(HM_NOVECTOR9);
  EXPECT_EQ(none.address, 0u);
  EXPECT_EQ(none.length, 0u);
}

}  // namespace

// A program stepped one instruction at a time on the emulator (each step
// simulated in EMUMODE 3 over the emulator's memory) and in EMUMODE 2 gives
// the same registers and memory after every step.
TEST_F(EmuRun, StepsInMode3EqualStepsInMode2) {
  const std::vector<unsigned char> program = {
      0x74, 0x05,              // MOV A,#5
      0x24, 0x03,              // ADD A,#3
      0xF8,                    // MOV R0,A
      0x75, 0x30, 0x07,        // MOV 30h,#7
      0x05, 0x30,              // INC 30h
      0x90, 0x12, 0x34,        // MOV DPTR,#1234h
      0xF0,                    // MOVX @DPTR,A
      0x12, 0x00, 0x20,        // LCALL 0020h
      0x80, 0xFE,              // SJMP $
  };
  const std::vector<unsigned char> called = {0x06, 0x22};  // INC @R0; RET
  struct State {
    uint32_t pc;
    unsigned char sfr[0x80], low[0x40], x;
  };
  auto take = [](CTarvelDevice& device) {
    State s{};
    s.pc = device.RetPCCounter();
    EXPECT_EQ(device.ReadBlock(LOC_SFR, 0x80, 0x80, s.sfr, -1), EC_OK);
    EXPECT_EQ(device.ReadBlock(LOC_IDATA, 0, 0x40, s.low, -1), EC_OK);
    EXPECT_EQ(device.ReadBlock(LOC_XDATA, 0x1234, 1, &s.x, -1), EC_OK);
    return s;
  };
  const int kSteps = 10;
  std::vector<State> emulated, simulated;
  std::vector<std::size_t> requests;

  Start();
  Code(0, program);
  Code(0x20, called);
  ASSERT_EQ(device_->Reset(), EC_OK);
  device_->SetSavedPC(0);
  for (int i = 0; i < kSteps; ++i) {
    const std::size_t before = Requests(*emulator_).size();
    ASSERT_EQ(device_->AdditionalStep(), EC_OK) << "step " << i;
    EXPECT_EQ(device_->IsGo(), 0);
    ASSERT_EQ(device_->GetEMUMode(), EM_EMULATOR);
    requests.push_back(Requests(*emulator_).size() - before);
    device_->SetSavedPC(device_->RetPCCounter());
    emulated.push_back(take(*device_));
  }
  std::string perStep;
  for (std::size_t n : requests) perStep += " " + std::to_string(n);
  std::printf("link requests per simulated step:%s\n", perStep.c_str());

  CTarvelDevice& sim = MakeDevice(EM_SIMULATOR);
  device_ = &sim;
  ASSERT_EQ(sim.InitICE(), EC_OK);
  Code(0, program);
  Code(0x20, called);
  ASSERT_EQ(sim.Reset(), EC_OK);
  for (int i = 0; i < kSteps; ++i) {
    ASSERT_EQ(sim.Step(), EC_OK);
    EXPECT_EQ(sim.IsGo(), 0);
    simulated.push_back(take(sim));
  }
  for (int i = 0; i < kSteps; ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(emulated[i].pc, simulated[i].pc);
    for (unsigned sfr : {0xE0u, 0xD0u, 0x81u, 0x82u, 0x83u, 0xF0u})
      EXPECT_EQ(emulated[i].sfr[sfr - 0x80], simulated[i].sfr[sfr - 0x80]) << std::hex << sfr;
    // Internal RAM up to SP: above it the monitor's entry pushes its return.
    const unsigned sp = simulated[i].sfr[1];
    for (unsigned a = 0; a <= sp && a < 0x40; ++a) EXPECT_EQ(emulated[i].low[a], simulated[i].low[a]) << a;
    EXPECT_EQ(emulated[i].x, simulated[i].x);
  }
  // R0 = 8 points at the return address the LCALL pushed (0x11): INC @R0
  // in the called code makes it 0x12.
  EXPECT_EQ(simulated.back().low[8], 0x12);
}

// On the emulator the many-instructions call is one GoAction: one status
// read per call, whatever the count asked for.
TEST_F(EmuRun, TheManyInstructionsCallPollsOnceOnTheEmulator) {
  Start();
  Code(0, {0x80, 0xFE});  // SJMP $
  ASSERT_EQ(device_->WritePCCounter(0), EC_OK);
  ASSERT_EQ(device_->Go(), EC_OK);
  emulator_->ClearLog();
  int running = 0;
  EXPECT_EQ(device_->GoActions(100000, running), 1u);
  EXPECT_EQ(running, 1);
  // One status read: two status orders whose answers agree.
  EXPECT_EQ(Sent("> 80").size(), 2u);
  EXPECT_EQ(Requests(*emulator_).size(), 2u);
}

// A halt order stops a program that loops with interrupts enabled, through
// the serial halt mechanism; at the halt the vectors hold the program's bytes.
TEST_F(EmuRun, ABreakStopsALoopWithEASet) {
  Start();
  Code(0, {0x02, 0x01, 0x00});                  // LJMP 0100h
  Code(0x23, {0x32});                           // the program's serial handler: RETI
  Code(0x100, {0xD2, 0xAF, 0x05, 0x30, 0x80, 0xFC});  // SETB EA; INC 30h; SJMP back to the INC
  ASSERT_EQ(device_->Reset(), EC_OK);
  ASSERT_EQ(device_->PrepareGoMode(), EC_OK);
  ASSERT_EQ(GoThenHalt(), EC_OK);
  const uint32_t pc = device_->RetPCCounter();
  EXPECT_TRUE(pc >= 0x102 && pc <= 0x105) << std::hex << pc;
  std::vector<unsigned char> code = emulator_->Memory(1);
  EXPECT_EQ(std::vector<unsigned char>(code.begin(), code.begin() + 3), (std::vector<unsigned char>{0x02, 0x01, 0x00}));
  EXPECT_EQ(code[0x23], 0x32);
  unsigned char counter = 0;
  ASSERT_EQ(device_->ReadBlock(LOC_IDATA, 0x30, 1, &counter, -1), EC_OK);
  EXPECT_NE(counter, 0);
}

// With no mechanism set, the device takes one that can halt the program:
// the serial mechanism leaves EA to the program, so a program whose code
// never sets it gets the first other one the program leaves free (here
// external interrupt 0 on its own vector, whose set-up sets EA), and one
// whose code clears EA the one without a vector; a halt order then stops
// its loop. One that sets EA keeps the serial mechanism. Before, the loop
// without EA kept the serial mechanism, whose interrupt the chip never
// took: the halt did not stop it.
TEST_F(EmuRun, ThePickedHaltMechanismCanHaltTheProgram) {
  struct Case {
    const char* what;
    std::vector<unsigned char> loop;  // at 0x100: ends in SJMP back to its INC 30h
    int mech;                         // the mechanism picked
  } cases[] = {
      {"EA never set", {0x05, 0x30, 0x80, 0xFC}, 1},                      // INC 30h; SJMP
      {"EA set by SETB", {0xD2, 0xAF, 0x05, 0x30, 0x80, 0xFC}, 0},         // SETB EA; INC 30h; SJMP
      {"EA set by MOV IE,#90h", {0x75, 0xA8, 0x90, 0x05, 0x30, 0x80, 0xFC}, 0},
      {"EA cleared by MOV IE,#10h", {0x75, 0xA8, 0x10, 0x05, 0x30, 0x80, 0xFC}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    Code(0, {0x02, 0x01, 0x00});  // LJMP 0100h
    Code(0x23, {0x32});           // the program's serial handler: RETI
    Code(0x100, c.loop);
    ASSERT_EQ(device_->Reset(), EC_OK);
    ASSERT_EQ(device_->PrepareGoMode(), EC_OK);
    EXPECT_EQ(static_cast<int>(device_->GetHaltMech()), c.mech);
    EXPECT_EQ(GoThenHalt(), EC_OK);
    const uint32_t pc = device_->RetPCCounter();
    EXPECT_TRUE(pc >= 0x100 && pc < 0x100 + c.loop.size()) << std::hex << pc;
  }
}

// ---- runs, halts and resets on the virtual emulator ----------------------

namespace {

class EmuSession : public EmuRun {
 protected:
  // The program loaded as a session loads it: code cleared, the load-code
  // flag set around the load; then the reset that places the monitor. A
  // negative `mech` sets no halt mechanism, as a new user's session.
  void Load(const std::string& ihx, int mech, int variant) {
    Start();
    if (mech >= 0) {
      device_->SetHaltMech(static_cast<HaltMechOp>(mech));
      device_->SetHaltVariant(variant);
    }
    ASSERT_EQ(device_->ClearCode(), EC_OK);
    types_ = std::make_unique<TTypeTable>(device_, VF_KEIL, LS_C);
    TLoader loader(types_.get());
    device_->SetMapCodeFlag(1);
    device_->SetLoadCode(1);
    ASSERT_EQ(loader.LoadPGM(ihx.c_str(), nullptr, VF_INTELHEX, 0, LS_C), EC_HEXLOADED);
    device_->SetLoadCode(0);
    ASSERT_EQ(device_->LoadFlushResult(), EC_OK);
    image_ = ObjcopyImage(ihx);
    image_.resize(0x10000, tarveldevice::kErasedCode);
    ERRORCODE reset = device_->Reset();
    EXPECT_TRUE(reset == EC_OK || (reset >= 12 && reset <= 14)) << reset;
  }
  // A run as the debugger starts and completes it, polled every 50 ms; the
  // target is halted after `limit`. The result of the run.
  ERRORCODE RunToStop(std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    int again = 0;
    if (ERRORCODE e = device_->StepOffBreakpoint(again); e != EC_OK || again) return e;
    if (ERRORCODE e = device_->FastBPUpdate(); e != EC_OK && e != EC_FAIL) return e;
    if (ERRORCODE e = device_->PrepareGoMode(); e != EC_OK && (e < 12 || e > 14)) return e;
    device_->SetGoMode(1);
    ERRORCODE result = device_->Go();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (result == EC_OK && device_->GoAction()) {
      if (std::chrono::steady_clock::now() > deadline) {
        // The halt stops the target; the poll after it reads the PC.
        result = device_->Halt();
        if (result == EC_OK && device_->IsGo() != 0) result = EC_FAIL;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    device_->SetGoMode(0);
    if (result == EC_OK) result = device_->GetErrorState();
    device_->FixupMonitor(0);
    device_->ClearBufferFlags();
    device_->BPHaltOperation();
    return result;
  }
  // The emulator's own code memory equals the program outside the monitor,
  // whose area the device chose at the reset.
  void ExpectProgramIntact(const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_FALSE(emulator_->Running());
    const std::vector<unsigned char> code = emulator_->Memory(1);
    const uint32_t monitor = static_cast<uint32_t>(device_->GetNewMonitor());
    ASSERT_NE(monitor, 0u);
    std::size_t differences = 0;
    uint32_t first = 0;
    for (uint32_t a = 0; a < 0x10000; ++a) {
      if (a >= monitor && a < monitor + 0xC00) continue;
      if (code[a] != image_[a] && differences++ == 0) first = a;
    }
    EXPECT_EQ(differences, 0u) << "first at 0x" << std::hex << first;
  }
  std::unique_ptr<TTypeTable> types_;
  std::vector<unsigned char> image_;
};

const std::string kPolled = devicetest::SourceDir() + "/debug/emulator/tests/fixtures/polled.ihx";
constexpr uint32_t kPolledCount = 0x94, kPolledHalt = 0xAF;

}  // namespace

// After every run, step, halt and reset the emulator's code memory is the
// program's outside the monitor area: the breakpoints and the vector
// patches are gone whenever the target is halted.
TEST_F(EmuSession, CodeMemoryStaysTheProgramsThroughRunsStepsHaltsAndResets) {
  Load(kPolled, 3, 1);  // timer 0, its vector the monitor's (a RETI of sdcc's there)
  ExpectProgramIntact("after the reset");
  ASSERT_EQ(device_->AddToggleBP(kPolledCount), EC_OK);
  for (int stop = 0; stop < 2; ++stop) {
    ASSERT_EQ(RunToStop(), EC_OK);
    EXPECT_EQ(device_->RetPCCounter(), kPolledCount);
    ExpectProgramIntact("at breakpoint stop " + std::to_string(stop));
  }
  for (int step = 0; step < 3; ++step) {
    ASSERT_EQ(device_->AdditionalStep(), EC_OK);
    EXPECT_EQ(device_->IsGo(), 0);
    ExpectProgramIntact("after step " + std::to_string(step));
  }
  device_->SetSavedPC(device_->RetPCCounter());
  // To the halt loop, where a halt order stops it (the reset trampoline of
  // the timer 0 mechanism set EA).
  device_->DeleteToggleBP(kPolledCount);
  ASSERT_EQ(RunToStop(std::chrono::milliseconds(300)), EC_OK);
  const uint32_t halted = device_->RetPCCounter();
  EXPECT_TRUE(halted >= kPolledHalt && halted < kPolledHalt + 4) << std::hex << halted;
  ExpectProgramIntact("after the halt order");
  unsigned char sent = 0;
  ASSERT_EQ(device_->ReadBlock(LOC_IDATA, 0x08, 1, &sent, -1), EC_OK);
  EXPECT_EQ(sent, 7) << "every byte counted";
  // A reset order while the program runs.
  ASSERT_EQ(device_->AddToggleBP(kPolledCount), EC_OK);
  ASSERT_EQ(device_->FastBPUpdate(), EC_OK);
  device_->SetSavedPC(0);
  ERRORCODE go = device_->PrepareGoMode();
  ASSERT_TRUE(go == EC_OK || go == tarveldevice::kVectorInUse) << go;
  ASSERT_EQ(device_->Go(), EC_OK);
  EXPECT_EQ(device_->Reset(), EC_OK);
  EXPECT_EQ(device_->IsGo(), 0);
  EXPECT_EQ(device_->GetSavedPC(), 0u);
  device_->BPHaltOperation();
  ExpectProgramIntact("after a reset during a run");
  // And the program runs from there to the breakpoint again.
  ASSERT_EQ(RunToStop(), EC_OK);
  EXPECT_EQ(device_->RetPCCounter(), kPolledCount);
  ExpectProgramIntact("at the breakpoint after the reset");
}

// With no halt mechanism set, the one the device picked at the reset (the
// serial one would refuse an sdcc program, whose start-up code covers its
// vector) stays the picked one through the set-ups every run makes again,
// until the user sets one. Before, the next set-up found the picked
// mechanism acceptable and took it as the user's.
TEST_F(EmuSession, APickedHaltMechanismStaysPickedThroughSetUpsMadeAgain) {
  // emu_crc: main's loop start at 0x62, each pass a stop.
  const std::string program = devicetest::SourceDir() + "/debug/emulator/tests/fixtures/emu/emu_crc.ihx";
  constexpr uint32_t kLoop = 0x62;
  Load(program, -1, 0);
  ASSERT_TRUE(device_->HaltMechPicked());
  const HaltMechOp picked = device_->GetHaltMech();
  const int variant = device_->GetHaltVariant();
  ASSERT_EQ(device_->AddToggleBP(kLoop), EC_OK);
  for (int stop = 0; stop < 2; ++stop) {
    ASSERT_EQ(RunToStop(), EC_OK);
    EXPECT_EQ(device_->RetPCCounter(), kLoop);
    EXPECT_TRUE(device_->HaltMechPicked()) << "after run " << stop;
    EXPECT_EQ(device_->GetHaltMech(), picked);
    EXPECT_EQ(device_->GetHaltVariant(), variant);
  }
  // The user's choice, the same mechanism: no longer the device's pick.
  device_->SetHaltMech(picked);
  ASSERT_EQ(RunToStop(), EC_OK);
  EXPECT_FALSE(device_->HaltMechPicked());
}

// The program's MOVC reads of code see its own bytes whatever the host
// wrote over them for itself: when the line spoilt one of the host's writes
// of the reset jump into the monitor or of a breakpoint (once, or its
// second try too) and the host, reading it back, wrote it again, and after
// the user's own change of code over all or part of a breakpoint's range,
// which the breakpoint's patch then covers. emu_crc's CRC over the first
// 4 KB of code, the patches placed there while it reads, equals the CRC of
// the file's bytes (with the user's change) at its halt loop 0xC7
// (SJMP $, then a RET that never runs, under the patch's three bytes).
TEST_F(EmuSession, TheProgramReadsItsOwnCodeWhateverTheHostPlacedOverIt) {
  const std::string program = devicetest::SourceDir() + "/debug/emulator/tests/fixtures/emu/emu_crc.ihx";
  constexpr uint16_t kHaltLoop = 0xC7, kCrc = 0x08;
  const std::vector<unsigned char> kLoopByLjmp = {0x02, 0x00, 0xC7}, kNopForRet = {0x00};
  const struct {
    const char* name;
    int spoilt;     // writes spoilt
    uint16_t at;    // the writes spoilt start here
    uint32_t skip;  // after this many writes there
    uint16_t changeAt;  // the user's change of code (none when empty)
    std::vector<unsigned char> change;
  } cases[] = {{"a sound line", 0, 0, 0, 0, {}},
               // The go writes the program's own reset vector first.
               {"the reset jump spoilt", 1, 0, 1, 0, {}},
               {"the breakpoint spoilt", 1, kHaltLoop, 0, 0, {}},
               {"the breakpoint spoilt twice", 2, kHaltLoop, 0, 0, {}},
               {"the loop changed under the breakpoint", 0, 0, 0, kHaltLoop, kLoopByLjmp},
               {"the loop changed, then its breakpoint spoilt", 1, kHaltLoop, 0, kHaltLoop, kLoopByLjmp},
               {"the last byte under the breakpoint changed", 0, 0, 0, kHaltLoop + 2, kNopForRet},
               {"the last byte changed, then the breakpoint spoilt twice", 2, kHaltLoop, 0, kHaltLoop + 2, kNopForRet}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(program, 5, 0);
    if (!c.change.empty()) {
      Code(c.changeAt, c.change);
      std::copy(c.change.begin(), c.change.end(), image_.begin() + c.changeAt);
    }
    // Spoils writes of the run to come.
    for (int k = 0; k < c.spoilt; ++k) emulator_->AddFault({tarvel::Fault::FlipWrite, c.at, 0, c.skip});
    ASSERT_EQ(device_->AddToggleBP(kHaltLoop), EC_OK);
    ASSERT_EQ(RunToStop(std::chrono::seconds(60)), EC_OK);  // half a million instructions
    EXPECT_EQ(device_->RetPCCounter(), kHaltLoop);
    const std::vector<std::string> log = emulator_->Log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("flip write", 0) == 0; }),
              c.spoilt);
    unsigned crc = 0xFFFF;  // CRC-16 CCITT, as the program computes it
    for (std::size_t a = 0; a < 0x1000; ++a) {
      crc ^= unsigned(image_[a]) << 8;
      for (int k = 0; k < 8; ++k) crc = (crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1) & 0xFFFF;
    }
    unsigned char got[2] = {};
    ASSERT_EQ(device_->ReadBlock(LOC_IDATA, kCrc, 2, got, -1), EC_OK);
    EXPECT_EQ(unsigned(got[0] | got[1] << 8), crc) << std::hex << "file's CRC 0x" << crc;
    types_.reset();
    DeviceTest::device_.reset();
    emulators_.clear();
    ResetHaltkeeper();
  }
}

// Every halt mechanism stops a loop with EA set by a halt order, and at the
// halt the vectors hold the program's bytes. A chained mechanism runs the
// program's own handler (a RETI at its vector; the program enables it), an
// exclusive one needs the vector empty (the monitor enables it), the
// mechanisms without a vector stop the target at once.
TEST_F(EmuSession, EveryHaltMechanismStopsALoopWithEASet) {
  struct Case {
    int mech, variant;
    unsigned char vector, enable;  // the program's vector (0: none) and its enable bit (0: none)
  } cases[] = {{0, 0, 0x23, 0},    {1, 1, 0, 0},    {1, 0, 0x03, 0xA8}, {2, 1, 0, 0}, {2, 0, 0x13, 0xAA},
               {3, 1, 0, 0},       {3, 0, 0x0B, 0xA9}, {4, 1, 0, 0},    {4, 0, 0x1B, 0xAB}, {5, 0, 0, 0},
               {6, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("HALTMECH " + std::to_string(c.mech) + " variant " + std::to_string(c.variant));
    Start();
    device_->SetHaltMech(static_cast<HaltMechOp>(c.mech));
    device_->SetHaltVariant(c.variant);
    image_.assign(0x10000, 0);  // the fresh emulator's memory: the code is written, not loaded
    std::vector<unsigned char> program = {0x02, 0x01, 0x00};  // LJMP 0100h
    std::copy(program.begin(), program.end(), image_.begin());
    if (c.vector != 0) image_[c.vector] = 0x32;  // RETI
    // SETB EA; SETB enable (or NOP NOP); loop: INC 30h; SJMP loop
    program = {0xD2, 0xAF, c.enable ? static_cast<unsigned char>(0xD2) : static_cast<unsigned char>(0x00),
               c.enable, 0x05, 0x30, 0x80, 0xFC};
    std::copy(program.begin(), program.end(), image_.begin() + 0x100);
    Code(0, std::vector<unsigned char>(image_.begin(), image_.begin() + 0x108));
    ERRORCODE reset = device_->Reset();
    ASSERT_TRUE(reset == EC_OK || (reset >= 12 && reset <= 14)) << reset;
    ExpectProgramIntact("after the reset");
    ERRORCODE go = device_->PrepareGoMode();
    ASSERT_TRUE(go == EC_OK || (go >= 12 && go <= 14)) << go;
    ASSERT_EQ(device_->Go(), EC_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(device_->GoAction(), 1);
    ASSERT_EQ(device_->Halt(), EC_OK);
    EXPECT_EQ(device_->IsGo(), 0);
    ASSERT_EQ(device_->FixupMonitor(0), EC_OK);
    const uint32_t pc = device_->RetPCCounter();
    EXPECT_TRUE(pc >= 0x104 && pc <= 0x107) << std::hex << pc;
    ExpectProgramIntact("at the halt");
    unsigned char counter = 0;
    ASSERT_EQ(device_->ReadBlock(LOC_IDATA, 0x30, 1, &counter, -1), EC_OK);
    EXPECT_NE(counter, 0);
    DeviceTest::device_.reset();
    emulators_.clear();
    ResetHaltkeeper();
  }
}

// A halt order the program cannot take (the serial mechanism, EA never set)
// ends in the reset, and Halt says so.
TEST_F(EmuSession, AHaltTheProgramCannotTakeEndsInAResetAndSaysSo) {
  Load(kPolled, 0, 0);
  ASSERT_EQ(device_->PrepareGoMode(), EC_OK);
  ASSERT_EQ(device_->Go(), EC_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(device_->Halt(), EC_DEVICE);
  EXPECT_EQ(device_->IsGo(), 0);
  EXPECT_EQ(device_->RetPCCounter(), 0u) << "reset";
}

// A reset or a halt whose answer the line spoilt (here: the error of a
// malformed request pending after the order, as a byte the line added
// leaves it) is no failure of the emulator. The reset is sent again (a
// reset twice is one reset), and a reset that never gets a sound answer
// gives 17; the halt holds when the status shows the target stopped.
// Before, both ended with 34, the halt after resetting the target.
TEST_F(EmuRun, AResetOrHaltTheLineSpoiltIsNoDeviceError) {
  struct Case {
    const char* what;
    uint32_t spoiltResets;  // the reset orders after which the error is pending
    ERRORCODE result;
    std::size_t resets;  // reset orders Reset sends
  } cases[] = {{"once", 1, EC_OK, 2}, {"every time", 1000, EC_COMMFAIL, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    emulator_->AddFault({tarvel::Fault::ResetFail, c.spoiltResets});
    emulator_->ClearLog();
    EXPECT_EQ(device_->Reset(), c.result);
    // Reset sends one more reset of its own (ResetAction) after a sound one.
    EXPECT_EQ(Sent("> 83").size(), c.result == EC_OK ? c.resets + 1 : c.resets);
    DeviceTest::device_.reset();
    emulators_.clear();
  }
  Start();
  Code(0x100, {0x80, 0xFE});  // SJMP $
  ASSERT_EQ(device_->WritePCCounter(0x100), EC_OK);
  ASSERT_EQ(device_->Go(), EC_OK);
  ASSERT_EQ(device_->GoAction(), 1);
  emulator_->AddFault({tarvel::Fault::Error, 0x52});
  EXPECT_EQ(device_->Halt(), EC_OK);
  emulator_->ClearFaults();
  EXPECT_TRUE(Sent("> 83").empty()) << "the target was reset";
  EXPECT_EQ(device_->ReadPCCounter(), EC_OK);
  EXPECT_EQ(device_->RetPCCounter(), 0x100u);
}

// An emulator that hangs up, stays busy, goes silent or answers garbage
// while the program runs: the polls (50 ms apart) end the run with 17 latched, in bounded
// time (busy or silent past an order's time-out, 2.57 s; a silent poll
// itself lasts two waits of 567 ms, so silence ends the run after about 4.7 s).
TEST_F(EmuRun, ALinkThatFailsDuringARunEndsItWith17) {
  struct Case {
    const char* what;
    tarvel::Fault fault;
    uint32_t arg;
    int boundSeconds;
  } cases[] = {{"hang-up", tarvel::Fault::HangUp, 0, 5},
               {"busy", tarvel::Fault::Busy, 60000, 5},
               {"silence", tarvel::Fault::Silence, 0, 10},
               // every answer changed (a running status 01 reads A4: busy,
               // powered up again)
               {"garbage", tarvel::Fault::Garbage, 0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    Code(0, {0x80, 0xFE});  // SJMP $
    ASSERT_EQ(device_->WritePCCounter(0), EC_OK);
    ASSERT_EQ(device_->Go(), EC_OK);
    ASSERT_EQ(device_->GoAction(), 1);
    emulator_->AddFault({c.fault, c.arg});
    const auto start = std::chrono::steady_clock::now();
    int polls = 0;
    while (device_->GoAction() != 0 && polls++ < 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LT(polls, 200) << "the run never ended";
    EXPECT_EQ(device_->GetErrorState(), EC_COMMFAIL);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(c.boundSeconds));
    DeviceTest::device_.reset();
    emulators_.clear();
  }
}

// The vector checks follow the program's code from reset over sdcc's
// start-up code, which runs through every vector above the highest the
// program uses: a patch that would cut an instruction of it, move a
// relative jump of it or stand where an exclusive mechanism needs the
// vector gives 16; start-up code that passes through a chained vector whole
// warns 14. Either way the program's bytes come back with the restore.
TEST_F(EmuSession, TheVectorChecksFollowTheProgramsStartUpCode) {
  const std::string dir = devicetest::SourceDir() + "/debug/emulator/tests/fixtures/emu/";
  struct Case {
    const char* program;
    int mech, variant;
    ERRORCODE expected;
    const char* why;
  } cases[] = {
      {"emu_timer0.ihx", 0, 0, tarveldevice::kVectorInCode, "a JZ of the start-up code at 0x23"},
      {"emu_timer0.ihx", 2, 0, tarveldevice::kVectorInCode, "MOV SP,#0x0A at 0x11 reaches into 0x13"},
      {"emu_timer0.ihx", 3, 1, tarveldevice::kVectorInCode, "the program's timer 0 handler at 0x0B"},
      {"emu_timer0.ihx", 3, 0, EC_OK, "the program's handler chained"},
      {"emu_fptr.ihx", 0, 0, tarveldevice::kVectorInUse, "MOV P2,#0 whole at 0x23"},
      {"emu_bank1.ihx", 2, 0, tarveldevice::kVectorInUse, "start-up code whole at 0x13"},
      {"emu_bank1.ihx", 5, 0, EC_OK, "no vector"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " HALTMECH " + std::to_string(c.mech) + ": " + c.why);
    Load(dir + c.program, c.mech, c.variant);
    device_->SetSavedPC(0);
    EXPECT_EQ(device_->PrepareGoMode(), c.expected);
    ASSERT_EQ(device_->FixupMonitor(0), EC_OK);
    ExpectProgramIntact("after the checks");
    DeviceTest::device_.reset();
    emulators_.clear();
    ResetLoaderRegistrations();
    ResetHaltkeeper();
  }
}

// A breakpoint whose patch cannot be placed is refused when it is set: on
// the SJMP $ that ends main before a function the program calls (its patch
// would cover that function's start), the last bytes of code space, the
// monitor area and the patched vectors. (A function reached only through a
// pointer is known by the debugger engine's symbols.)
TEST_F(EmuSession, BreakpointsThatCannotBePatchedAreRefusedWhenSet) {
  Load(kFixtures + "/calls.ihx", 5, 0);
  device_->DefineGuardedBP();
  const uint32_t monitor = static_cast<uint32_t>(device_->GetNewMonitor());
  struct Case {
    uint32_t address;
    bool accepted;
    const char* what;
  } cases[] = {
      {0x64, true, "the called function's first instruction"},
      {0x62, false, "main's SJMP $, the called function at 0x64"},
      {0xFFFF, false, "the last byte of code space"},
      {0xFFFE, false, "the last two bytes of code space"},
      {monitor + 0x10, false, "inside the monitor"},
      {monitor - 1, false, "into the monitor"},
      {0x0000, false, "the patched reset vector"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(device_->AddToggleBP(c.address) == EC_OK, c.accepted);
    EXPECT_EQ(device_->AddExecuteBP({c.address, LOC_CODE}) == EC_OK, c.accepted);
  }
  // The run starts with the accepted one placed and stops there.
  ASSERT_EQ(RunToStop(), EC_OK);
  EXPECT_EQ(device_->RetPCCounter(), 0x64u);
  ExpectProgramIntact("at the stop");
  // A halt loop with nothing of the program after it takes a breakpoint.
  DeviceTest::device_.reset();
  emulators_.clear();
  ResetLoaderRegistrations();
  ResetHaltkeeper();
  Load(devicetest::SourceDir() + "/debug/emulator/tests/fixtures/emu/emu_recur.ihx", 5, 0);
  EXPECT_EQ(device_->AddToggleBP(0x9D), EC_OK) << "SJMP $ before main's own RET";
}

// A halt the program cannot take (the serial mechanism, EA never set) resets
// the target, and the device follows: the PC read after it is the reset's.
TEST_F(EmuSession, AFailedHaltLeavesTheDeviceAtTheReset) {
  // A breakpoint on main's call through the table of pointers.
  Load(devicetest::SourceDir() + "/debug/emulator/tests/fixtures/emu/emu_fptr.ihx", 0, 0);
  ASSERT_EQ(device_->AddToggleBP(0x7C), EC_OK);
  ASSERT_EQ(RunToStop(), EC_OK);
  ASSERT_EQ(device_->RetPCCounter(), 0x7Cu);
  ASSERT_EQ(device_->DeleteToggleBP(0x7C), EC_OK);
  device_->SetSavedPC(device_->RetPCCounter());
  ASSERT_EQ(device_->FastBPUpdate(), EC_OK);
  ASSERT_EQ(device_->PrepareGoMode(), tarveldevice::kVectorInUse);
  ASSERT_EQ(device_->Go(), EC_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(device_->Halt(), EC_DEVICE);
  EXPECT_EQ(device_->RetPCCounter(), 0u) << "the PC of the reset, without a poll";
  EXPECT_EQ(device_->GetSavedPC(), 0u);
  device_->SetGoMode(0);
  ASSERT_EQ(device_->FixupMonitor(0), EC_OK);
  ExpectProgramIntact("after the reset");
}

// An emulator that hangs up, stays silent or answers garbage just as the
// target is halted: the halt ends with a failure (never done), in bounded
// time; over a link that is gone the poll after it says the run is over
// with the error latched, and the machine is no longer ready. (Garbage
// statuses may read as running: the caller's halt failure ends its run.)
TEST_F(EmuSession, AHaltOverAFailingLinkEndsWithAResult) {
  struct Case {
    const char* what;
    tarvel::Fault fault;
    uint32_t arg;
    bool gone;
  } cases[] = {{"hang-up", tarvel::Fault::HangUp, 0, true},
               {"silence", tarvel::Fault::Silence, 0, true},
               {"garbage", tarvel::Fault::Garbage, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(devicetest::SourceDir() + "/debug/emulator/tests/fixtures/emu/emu_fptr.ihx", 5, 0);
    ASSERT_EQ(device_->AddToggleBP(0x7C), EC_OK);  // main's call through the table
    ASSERT_EQ(RunToStop(), EC_OK);
    ASSERT_EQ(device_->DeleteToggleBP(0x7C), EC_OK);
    device_->SetSavedPC(device_->RetPCCounter());
    ASSERT_EQ(device_->PrepareGoMode(), EC_OK);
    ASSERT_EQ(device_->Go(), EC_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    emulator_->AddFault({c.fault, c.arg});
    EXPECT_NE(device_->Halt(), EC_OK);
    if (c.gone) {
      EXPECT_EQ(device_->IsGo(), 0);
      EXPECT_EQ(device_->GetErrorState(), EC_COMMFAIL);
      EXPECT_NE(device_->CheckMachineState(), MS_READY) << "the session learns the link is lost";
    }
    DeviceTest::device_.reset();
    emulators_.clear();
    ResetLoaderRegistrations();
    ResetHaltkeeper();
  }
}

// The virtual emulator deleted while its target runs a program (the device
// still logged in over the terminal it served, a run polled): the thread
// ends before the memories it runs over are freed, and the device's halt
// and poll after it end with the lost link's result, in bounded time.
TEST_F(EmuSession, AnEmulatorDeletedWhileTheTargetRunsLeavesTheDeviceALostLink) {
  Load(kPolled, 5, 0);
  ASSERT_EQ(device_->PrepareGoMode(), EC_OK);
  device_->SetGoMode(1);
  ASSERT_EQ(device_->Go(), EC_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(emulator_->Running());
  emulators_.clear();
  emulator_ = nullptr;
  EXPECT_EQ(device_->GoAction(), 0);
  EXPECT_EQ(device_->GetErrorState(), EC_COMMFAIL);
  EXPECT_NE(device_->Halt(), EC_OK);
  device_->SetGoMode(0);
  EXPECT_NE(device_->CheckMachineState(), MS_READY);
}

// The device deleted while the virtual emulator of its process runs a
// program that reads DPTR (the CRC over code memory), and a new device made
// meanwhile: the target never steps on the freed device's record (before,
// AddressSanitizer saw a heap-use-after-free in the target's thread); with
// no record registered it steps on its own chip's, and runs on.
TEST_F(EmuSession, ADeviceDeletedWhileTheTargetRunsLeavesItRunning) {
  Load(devicetest::SourceDir() + "/debug/emulator/tests/fixtures/emu/emu_crc.ihx", 5, 0);
  ASSERT_EQ(device_->PrepareGoMode(), EC_OK);
  device_->SetGoMode(1);
  ASSERT_EQ(device_->Go(), EC_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(emulator_->Running());
  for (int round = 0; round < 3; ++round) {
    const uint64_t before = emulator_->StepsRun();
    DeviceTest::device_.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(emulator_->Running());
    EXPECT_GT(emulator_->StepsRun(), before);
    MakeDevice(EM_SIMULATOR);  // registers a record of its own
  }
  device_ = nullptr;
}
