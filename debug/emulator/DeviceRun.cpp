// Run control of the device: go, step, halt, the poll while a run goes on,
// reset, and the switches between simulation and the emulator. In the
// simulator modes the device is the simulator's host and each poll runs one
// instruction; on the emulator each poll is one status order.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include "debug/emulator/TarvelDevice.h"

using namespace tarveldevice;

namespace {

constexpr uint16_t kResetTrampoline = 16;  // offset of the reset trampoline in the monitor
constexpr int kStepOffLimit = 64;          // steps to leave a breakpoint's patch
constexpr uint32_t kSerialBuffer = 0x99;   // SBUF

// The simulator's levels in service all set for the life of the object, so
// that it enters no interrupt; the levels it had come back afterwards.
struct HeldEntries {
  int32_t (&levels)[4];
  int32_t saved[4];
  explicit HeldEntries(int32_t (&l)[4]) : levels(l) {
    std::copy(std::begin(levels), std::end(levels), saved);
    std::fill(std::begin(levels), std::end(levels), 1);
  }
  ~HeldEntries() { std::copy(std::begin(saved), std::end(saved), levels); }
};

}  // namespace

ERRORCODE CTarvelDevice::Go() {
  ClearBufferFlags();
  if (SimulatorRuns(GetEmuMode())) {
    FindFlatCode();
    SimGo();
    SetRun(1);
    return EC_OK;
  }
  if (CheckMachineState() != MS_READY) return EC_OK;
  // From the address 0 the target enters the program through the monitor's
  // reset trampoline (PrepareMonVector).
  if (!HaltedAsLeft()) {
    errorState_ = EC_COMMFAIL;
    return EC_COMMFAIL;
  }
  // The device error of a run's stop is that run's; the link's latches.
  ownCallOfZero_.reset();
  if (errorState_ == EC_DEVICE) errorState_ = EC_OK;
  runStart_ = savedPC_ != 0 ? savedPC_ : newMonitor_ + kResetTrampoline;
  if (monitorStop_ && monitorStop_->program == savedPC_) runStart_ = monitorStop_->target;
  monitorStop_.reset();
  haltSent_ = false;
  busySince_.reset();
  silentSince_.reset();
  programRan_ = true;
  if (LinkFailed(Record(GoOrder()))) return EC_COMMFAIL;
  SetRun(1);
  return EC_OK;
}

ERRORCODE CTarvelDevice::Step() {
  ClearBufferFlags();
  EMUMODE mode = GetEmuMode();
  int type = GetDevice();
  if (mode == EM_SIM_ATTACHED || mode == EM_SIMULATOR || type == 3 || type == 6 || type == 10) {
    FindFlatCode();
    if (mode != EM_SIM_STEP) {
      SimStep();
      return EC_OK;
    }
    // One instruction of the emulator's program, simulated over its
    // memory. When an interrupt is taken is the emulation chip's business:
    // the simulator knows nothing of the levels the chip serves (stopped in
    // a handler whose request is still set, it would enter the handler
    // again from within itself), so its entries are held for the step and
    // the chip takes any request at the next run. A RETI stepped so
    // releases the chip's level.
    const HeldEntries held(levelInService);
    // The chip's own serial port sends what the instruction writes to SBUF
    // (the host's model of the transmitter takes no part): the byte goes
    // to the target's SBUF, whose write starts the transmission there.
    txBusy = txDone = 0;
    SimStep();
    if (txBusy == 0) return EC_OK;
    txBusy = 0;
    const unsigned char sent = txData;
    return WriteBlockEmu(LOC_SFR, kSerialBuffer, 1, &sent);
  }
  if (CheckMachineState() != MS_READY) return EC_OK;
  if (!HaltedAsLeft()) {
    errorState_ = EC_COMMFAIL;
    return EC_COMMFAIL;
  }
  return LinkFailed(Record(GoOrder())) ? EC_COMMFAIL : EC_OK;
}

ERRORCODE CTarvelDevice::Halt() {
  if (SimulatorRuns(GetEmuMode())) {
    // The simulator stops at its next poll, which clears the run flag.
    HaltSim();
    return EC_OK;
  }
  // An emulator that cannot be reached gives no answer to the halt.
  if (CheckMachineState() != MS_READY) return EC_NOANSWER;
  haltSent_ = true;
  unsigned char result = Record(HaltOrder());
  if (result == emulink::LR_CLOSED) return EC_NOANSWER;
  // A halt whose answers the line spoilt: the status tells whether the
  // target stopped, and a target still running is halted again.
  for (int attempt = 1; LineSpoilt(result) && attempt < kAnswerTries; ++attempt) {
    result = Record(ReadStatus());
    if (result == 0 && (Status() & emulink::ST_RUNNING) != 0) result = Record(HaltOrder());
  }
  if (LineSpoilt(result)) {
    errorState_ = EC_COMMFAIL;
    return EC_COMMFAIL;
  }
  // The halt wait answers done also when the running bit outlasted it (a
  // program that keeps the halt interrupt off): that is no halt.
  if (result == 0 && (Status() & emulink::ST_RUNNING) == 0) {
    SetRun(0);
    return EC_OK;
  }
  // The target did not stop: it is reset, and the caller learns that the
  // program's state is lost. The device follows the reset (its PC the reset
  // address, no cached memory), so nothing after it reads the old run's state.
  runStart_.reset();
  if (Record(ResetOrder()) != 0) return EC_COMMFAIL;
  ClearBufferFlags();
  StoppedAt();
  return EC_DEVICE;
}

int CTarvelDevice::IsGo() {
  EMUMODE mode = GetEmuMode();
  if (SimulatorRuns(mode)) {
    ERRORCODE error = EC_OK;
    int running = IsGoSim(error);
    if (error != EC_OK) errorState_ = error;
    if (running) return running;
    StoppedAt();
    if (mode == EM_SIM_STEP) SetEmuMode(EM_EMULATOR);
    return 0;
  }
  // An emulator that stays busy or silent past an order's time-out has
  // stopped serving the link, and the run ends with the error latched.
  const auto servingLimit = std::chrono::milliseconds(CalculateTimeOut(0, emulink::AccessTimeConst().orderWait));
  if (Record(ReadStatus()) != 0) {
    busySince_.reset();
    // No status within the read's waits: the run may go on (a board, or on
    // a loaded machine a virtual emulator, slow to answer for a while), and
    // the next poll asks again; a port that failed, or a run whose error
    // latched (a halt that got no answer), ends at once. Before, one such
    // read ended a clean run with 17.
    const bool waitMore = StatusSilent() && errorState_ == EC_OK;
    const auto now = std::chrono::steady_clock::now();
    if (waitMore && !silentSince_) silentSince_ = now;
    if (waitMore && now - *silentSince_ <= servingLimit) return 1;
    silentSince_.reset();
    errorState_ = EC_COMMFAIL;
    SetRun(0);
    return 0;
  }
  silentSince_.reset();
  if ((Status() & emulink::ST_BUSY) != 0) {
    // Busy, the status says nothing of the run: ask again.
    const auto now = std::chrono::steady_clock::now();
    if (!busySince_) busySince_ = now;
    if (now - *busySince_ <= servingLimit) return 1;
    busySince_.reset();
    errorState_ = EC_COMMFAIL;
    SetRun(0);
    return 0;
  }
  busySince_.reset();
  if ((Status() & emulink::ST_RUNNING) != 0) return 1;
  const unsigned char stopStatus = Status();
  StoppedAt();
  if (GetES() != 0) errorState_ = EC_COMMFAIL;
  if (runStart_ && errorState_ == EC_OK) {
    TraceMark mark;
    // A target stops by itself only in a breakpoint's patch; anywhere else
    // a halt order the host never sent stopped it (a status order the line
    // changed, 80 into 82). A full trace has lost its first points: only its
    // mark is kept then.
    const uint32_t stopPc = static_cast<uint32_t>(RetPCCounter());
    const bool unasked = !haltSent_ && IsAddrInSoftBPArea(stopPc) == 0;
    if (unasked && ProgramCallsZeroAt(stopPc) && ReadTraceMark(mark) &&
        ((stopStatus & emulink::ST_TRACEFULL) != 0 || RunStartedAsSent(mark))) {
      // The emulator takes any LCALL 0 that a memory write left in code for
      // a breakpoint's, the program's own too: it halted the target there.
      ownCallOfZero_ = static_cast<uint16_t>(stopPc);
      errorState_ = EC_DEVICE;
    } else if (unasked || !ReadTraceMark(mark) ||
               ((stopStatus & emulink::ST_TRACEFULL) == 0 && !RunStartedAsSent(mark))) {
      errorState_ = EC_COMMFAIL;
    } else {
      haltTrace_ = mark;
      haltTraceOrders_ = TraceOrders();
      haltPc_ = static_cast<uint16_t>(RetPCCounter());
      StopInMonitor();
    }
  }
  runStart_.reset();
  return 0;
}

bool CTarvelDevice::ProgramCallsZeroAt(uint32_t address) {
  unsigned char code[3] = {};
  if (address > 0xFFFD || ReadCodeBlock(LOC_CODE, address, 3, code, DIRECT_IMAGE) != EC_OK) return false;
  return code[0] == 0x12 && code[1] == 0 && code[2] == 0;
}

void CTarvelDevice::StopInMonitor() {
  monitorStop_.reset();
  const uint32_t pc = static_cast<uint32_t>(RetPCCounter());
  if (!InMonitor(pc)) return;
  // A halt taken while the target ran a trampoline (a program that runs
  // over 0xFFFF into its reset, or keeps interrupts off until the reset
  // trampoline enables them) stops among the monitor's copy of the
  // program's instructions.
  if (const std::optional<uint16_t> program = TrampolineProgramAddress(pc)) {
    monitorStop_ = MonitorStop{*program, static_cast<uint16_t>(pc)};
    SetPCCounter(*program);
    savedPC_ = *program;
    return;
  }
  errorState_ = EC_DEVICE;
}

bool CTarvelDevice::ReadTraceMark(TraceMark& mark) {
  mark = TraceMark{};
  if (Record(ReadTraceLines(&mark.lines)) != 0) return false;
  if (mark.lines == 0) return true;
  if (LinkFailed(Record(ReadStatus()))) return false;
  const unsigned size = (Status() & emulink::ST_TRACE3) != 0 ? 3 : 2;
  unsigned char point[3] = {};
  if (Record(ReadTraceData(0, 1, size, point)) != 0) return false;
  mark.first = static_cast<uint16_t>(point[0] << 8 | point[1]);
  return true;
}

bool CTarvelDevice::RunStartedAsSent(const TraceMark& mark) {
  if (mark.lines == 0) return RetPCCounter() == *runStart_;
  return mark.first == *runStart_;
}

bool CTarvelDevice::HaltedAsLeft() {
  if (!haltTrace_) return true;
  const TraceMark left = *haltTrace_;
  haltTrace_.reset();
  if (haltTraceOrders_ != TraceOrders()) return true;
  TraceMark now;
  if (!ReadTraceMark(now) || now != left) return false;
  // A reset order keeps the trace but puts the PC at the reset address.
  uint16_t pcNow = 0;
  if (Record(ReadPCOnly(&pcNow)) != 0 || pcNow != haltPc_) return false;
  haltTrace_ = left;
  return true;
}

bool CTarvelDevice::ConfirmHaltAfterFaults(uint32_t faultsBefore) {
  if (LineFaults() == faultsBefore || HaltedAsLeft()) return true;
  errorState_ = EC_COMMFAIL;
  return false;
}

void CTarvelDevice::StoppedAt() {
  SetRun(0);
  // The next run starts where this one stopped.
  if (ReadPCCounter() == EC_OK) savedPC_ = RetPCCounter();
}

int CTarvelDevice::GoAction() {
  int running = IsGo();
  if (running && SimulatorRuns(GetEmuMode())) SimGo();
  return running;
}

unsigned long CTarvelDevice::GoActions(unsigned long count, int& running) {
  running = 1;
  if (!SimulatorRuns(GetEmuMode())) {
    running = GoAction();
    return running ? 1 : 0;
  }
  // As count calls of GoAction: the simulator's Go test (IsGoSim, here
  // with the device's own breakpoint test called directly), then one
  // instruction, until the test answers that the run is over.
  unsigned long done = 0;
  // IsBPSim's cheapest answer, taken here: without banks and memory-cycle
  // conditions an address the manager's index does not hold stops nothing.
  const bool plain = IsBankEnable() == 0 && HasMemoryConditions() == 0;
  // The simulator's state lives in a virtual base: found once here rather
  // than through the table at every test.
  const TMemoryAcc& core = *this;
  // Over the host buffers the simulator runs the instructions between two
  // addresses the manager holds in its fast run, which stops before each of
  // them and before anything it leaves to the step below, and writes each
  // instruction's trace point as GoStep does.
  TDirectView* view = plain ? SimDirectView() : nullptr;
  if (view != nullptr) AttachDirectView(view);
  struct Detach {
    CTarvelDevice& device;
    ~Detach() { device.DetachDirectView(); }
  } detach{*this};
  while (done < count) {
    if (view != nullptr && core.accessError == EC_OK && core.goRunning != 0) {
      const unsigned long chunk = std::min<unsigned long>(count - done, 1ul << 30);
      // GoStep's trace points, written by the fast run into the dump's ring.
      uint32_t ran;
      if (GetTraceEnable() != 0) {
        const SimulatedRing ring = BeginSimulatedPoints();
        static_assert(vaultcell::kTraceCapacity == kFastTraceSlots, "the dump's ring is the fast run's");
        FastTraceRing trace{ring.pcs, ring.cycles, ring.next};
        ran = RunFast(static_cast<uint32_t>(chunk), BreakAddressMap(), &trace);
        EndSimulatedPoints(ran);
      } else {
        ran = RunFast(static_cast<uint32_t>(chunk), BreakAddressMap());
      }
      done += ran;
      if (done >= count) break;
    }
    if (core.accessError == EC_OK && core.goRunning != 0 && plain && MayBreakAt(pc) == 0) {
      GoStep();
      ++done;
      continue;
    }
    if (accessError != EC_OK || goRunning == 0 || IsBPSim(pc, prevPc) != 0) {
      goRunning = 0;
      if (accessError != EC_OK) errorState_ = accessError;
      StoppedAt();
      if (GetEmuMode() == EM_SIM_STEP) SetEmuMode(EM_EMULATOR);
      running = 0;
      return done;
    }
    GoStep();
    ++done;
  }
  return done;
}

TDirectView* CTarvelDevice::SimDirectView() {
  FindFlatCode();
  if (GetEmuMode() != EM_SIMULATOR) return nullptr;
  // One code segment: 64 KB, or a chip's smaller code space (no external
  // code), whose top the next address wraps at; the fast run leaves the
  // instructions that reach the view's end to the step.
  const uint32_t lastCode = TLogicView::LastMemAddr(LOC_CODE);
  if (!flatCode_ && (lastCode > 0xFFFF || GetChipLastCode() > 0xFFFF)) return nullptr;
  const uint32_t segment = std::max(lastCode, GetChipLastCode()) + 1;
  TDirectView& view = simView_;
  const std::pair<LOCATE, TDirectView::Block*> blocks[] = {
      {LOC_DEFDATA, &view.data}, {LOC_SFR, &view.sfr}, {LOC_XDATA, &view.xdata}, {LOC_CODE, &view.code}};
  for (const auto& [space, block] : blocks) HostBlock(space, block->bytes, block->start, block->size);
  if (view.code.start >= segment) view.code.size = 0;
  else view.code.size = std::min(view.code.size, segment - view.code.start);
  // Every bit address has its byte in mode 2 (spaces 3 and 11 alike).
  for (uint32_t bit = 0; bit < 256; ++bit) {
    view.bitByte[bit] = HostBitByteOf(LOC_BIT, bit);
    if (view.bitByte[bit] == nullptr || view.bitByte[bit] != HostBitByteOf(LOC_SFRBIT, bit)) return nullptr;
  }
  view.bitWriteNonzero = false;  // the slot sets a bit for bit 0 of the value
  view.codeWritable = false;     // code is written by the logical path (the monitor's patches)
  view.dataSize = HereSizeMem(LOC_DEFDATA);
  return &view;
}

ERRORCODE CTarvelDevice::PrepareGoMode() {
  if (SimulatorRuns(GetEmuMode())) {
    ERRORCODE result = WritePCCounter(savedPC_);
    BeginGo();
    return result;
  }
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  if (LinkFailed(Record(GoHWBPMode()))) return EC_COMMFAIL;
  // A stop in a trampoline goes on there, unless the PC was moved since.
  if (monitorStop_ && monitorStop_->program == savedPC_) {
    if (ERRORCODE e = WritePCCounter(monitorStop_->target); e != EC_OK) return e;
  } else {
    monitorStop_.reset();
    if (ERRORCODE e = WritePCCounter(savedPC_); e != EC_OK) return e;
    if (ERRORCODE e = PrepareMonVector(savedPC_); e != EC_OK) return e;
  }
  return ChangeHaltMech(1);
}

ERRORCODE CTarvelDevice::PrepareSimFastMode() { return WritePCCounter(savedPC_); }

ERRORCODE CTarvelDevice::AdditionalStep() {
  EMUMODE mode = GetEmuMode();
  if (mode == EM_EMULATOR) {
    SetEmuMode(EM_SIM_STEP);
    if (ERRORCODE e = PrepareSimFastMode(); e != EC_OK) return e;
  } else if (mode == EM_ANIMATE) {
    SetES(static_cast<unsigned char>(PrepareSingleStep()));
  }
  return Step();
}

ERRORCODE CTarvelDevice::StepOffBreakpoint(int& again) {
  again = 0;
  if (GetEmuMode() != EM_EMULATOR || IsAddrInBPArea(static_cast<uint32_t>(savedPC_)) == 0) return EC_OK;
  // Each step is simulated with the chip's interrupt entries held (Step).
  // A patch covers a few instructions; a program looping among them without
  // passing the breakpoint never leaves it.
  for (int step = 0; step < kStepOffLimit; ++step) {
    if (ERRORCODE e = AdditionalStep(); e != EC_OK) return e;
    // One simulated step ends at once; IsGo sees that and returns to mode 0.
    for (int poll = 0; IsGo() != 0 && poll < 2; ++poll) HaltSim();
    if (GetEmuMode() != EM_EMULATOR) SetEmuMode(EM_EMULATOR);
    if (errorState_ != EC_OK) return errorState_;
    const uint32_t pc = static_cast<uint32_t>(savedPC_);
    if (IsAddrInBP(pc) != 0) {
      again = 1;
      return EC_OK;
    }
    if (IsAddrInBPArea(pc) == 0) return EC_OK;
  }
  return EC_FAIL;
}

ERRORCODE CTarvelDevice::PrepareMonVector(unsigned long address) {
  if (address != 0) return EC_OK;
  const uint16_t entry = static_cast<uint16_t>(newMonitor_ + kResetTrampoline);
  const unsigned char order[] = {0x03, static_cast<unsigned char>(entry >> 8), static_cast<unsigned char>(entry)};
  if (LinkFailed(Record(CommonGoMode(sizeof order, order)))) return EC_COMMFAIL;
  haltPc_ = entry;  // the order sets the program counter
  return EC_OK;
}

ERRORCODE CTarvelDevice::ResetAction() {
  ClearBufferFlags();
  if (Record(ResetOrder()) != 0) return EC_COMMFAIL;
  if (goMode_ != 0) return EC_OK;
  ERRORCODE first = ReadPCCounter();
  ERRORCODE copied = CopyUpdatesBlock();
  if (first == EC_OK) first = copied;
  // The target halts at the reset: its vectors hold the program's bytes, as
  // at every halt (the next run's PrepareGoMode writes the patches afresh).
  ERRORCODE fixed = FixupMonitor(0);
  return first != EC_OK ? first : fixed;
}

ERRORCODE CTarvelDevice::Reset() {
  SetRun(0);
  runStart_.reset();
  EMUMODE mode = GetEmuMode();
  if (mode == EM_SIM_ATTACHED || mode == EM_SIMULATOR) {
    SetEmuMode(EM_SIMULATOR);
    SimReset();
    savedPC_ = pc;
    SetEmuMode(mode);
    if (mode == EM_SIMULATOR) return EC_OK;
  }
  if (mode != EM_EMULATOR && mode != EM_SIM_ATTACHED && mode != EM_ANIMATE) return EC_OK;
  if (loginState_ == kNotLoggedIn || loginState_ == kBootLoaderRewritten) {
    MACHINESTATE state = CheckMachineState();
    if (state == MS_LOGINFAILED) return EC_DEVICE;
    if (state == MS_READY) return InitICE();
    return EC_COMMFAIL;
  }
  if (CheckMachineState() == MS_LINKFAIL) CheckResetComm();
  if (OpenCommunicationPort() != EC_OK || GetES() != 0) return EC_COMMFAIL;
  if (goMode_ == 0) {
    if (Record(ReadStatus()) == 0 && (Status() & emulink::ST_RUNNING) != 0 && Halt() == EC_COMMFAIL)
      return EC_COMMFAIL;
  }
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  if (goMode_ == 0) {
    monitorAddress_ = MonitorAddress();
    if (identity_.clockSynth == 1) {
      if (SetFrequency() != 0) return EC_COMMFAIL;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ispBaud = static_cast<unsigned short>(kLinkBaud);
    if (SendResetAddress(monitorAddress_) != 0) return EC_COMMFAIL;
    SetNewMonitor(monitorAddress_);
    if (SetForceReset() != 0 || CheckMachineState() != MS_READY) return EC_COMMFAIL;
    if (ERRORCODE e = ResetOrderOf(); e != EC_OK) return e;
    if (CheckMachineState() != MS_READY || CheckMachineState() != MS_READY) return EC_COMMFAIL;
    savedPC_ = ResetPCCounter();
    if (ERRORCODE e = PrepareMonVector(savedPC_); e != EC_OK) return e;
    ERRORCODE mech = ChangeHaltMech(0);
    if (mech != EC_OK && !VectorCheck(mech)) return mech;
  }
  if (CheckMachineState() == MS_READY) {
    if (ERRORCODE e = ResetAction(); e != EC_OK) return e;
    if (goMode_ == 0) BPHaltOperation();
  }
  return EC_OK;
}

ERRORCODE CTarvelDevice::ResetOrderOf() {
  for (int attempt = 0; attempt < kAnswerTries; ++attempt) {
    const unsigned char result = Record(ResetOrder());
    if (result == 0) return EC_OK;
    if (!LineSpoilt(result)) return EC_DEVICE;
  }
  return EC_COMMFAIL;
}

ERRORCODE CTarvelDevice::ChangeEmuMode(EMUMODE mode) {
  if (GetEmuMode() == EM_SIMULATOR && (mode == EM_EMULATOR || mode == EM_SIM_ATTACHED || mode == EM_SIM_STEP)) {
    ChangeEmuBuffer(mode);
    if (ERRORCODE e = InitICE(); e != EC_OK) {
      // The link cannot be had: simulation goes on as it was.
      ChangeEmuBuffer(EM_SIMULATOR);
      InitICE();
      return e;
    }
  } else if (ERRORCODE e = ChangeEmuBuffer(mode); e != EC_OK) {
    return e;
  }
  if (ERRORCODE e = WritePCCounter(savedPC_); e != EC_OK) return e;
  ClearTrace();
  return EC_OK;
}

ERRORCODE CTarvelDevice::ChangeMode(EMUMODE mode) {
  ERRORCODE result = ChangeEmuMode(mode);
  InitBP();
  return result;
}

void CTarvelDevice::ToggleBPExecuteMode(EMUMODE mode) {
  EMUMODE before = GetEmuMode();
  SetEMUMode(mode);
  ChangeMode(before);
}

ERRORCODE CTarvelDevice::SetExecutionControl(unsigned char, int value) {
  EMUMODE mode = GetEmuMode();
  if (GetDevice() != 10 || mode == EM_SIMULATOR || (mode == EM_SIM_ATTACHED && value != 0)) return EC_OK;
  unsigned char result = SetExeControlHW(1);
  SetES(result);
  return result != 0 ? EC_COMMFAIL : EC_OK;
}

ERRORCODE CTarvelDevice::SetTargetWAIT(int) { return EC_OK; }
