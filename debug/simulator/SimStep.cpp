// The instruction step: fetch at the PC, the power-down, interrupt-entry
// and idle decisions, the predicted direct write and its SFR side effects,
// the dispatch of the opcode to its family member, and the peripheral tail.
//
// Speed: the step is the simulator's inner loop, and every access is a
// virtual host call, so the step avoids calls that cannot change a result:
// the value of the predicted write is read only when the write reaches the
// serial buffer or the watchdog register (the only effects that use it), an
// SFR write to internal RAM skips every SFR rule at once, PCON is written
// only when an interrupt request actually changes it, and the parity flag
// only when it differs. The chip traits are found once, at registration.
// Each model tests first whether it has anything to do and keeps its work
// out of line, so a model with nothing to do costs no frame. The benchmark
// counts the host calls that remain: 17 per instruction on the CPU-bound
// fixture, trace and breakpoint slots included; each costs some 35
// machine instructions of its own (the latch test, the virtual-base
// adjustment, the call, the host's thunk and body), which is most of a step.
#include "debug/simulator/SimStep.h"

#include "common/Opcodes8051.h"
#include "debug/simulator/SimRegs.h"

using namespace sim;

namespace {

// What a predicted write to an SFR address sets off.
enum SfrEffect : uint8_t {
  kNoEffect = 0,
  kSerialBuffer = 1,   // SBUF: starts a transmission; the instruction is skipped
  kWatchdogReset = 2,  // 0xA6: the restart sequence; the instruction is skipped
  kCompareLow = 3,     // 0xCA, 0xC2, 0xC4, 0xC6, 0xCE: compare/reload low byte written
  kPcaLow = 4,         // 0xEA-0xEE: a PCA capture low byte
  kPcaHigh = 5,        // 0xFA-0xFE: a PCA capture high byte
  kTimerRegister = 6,  // TCON, TMOD, TL0-TH1, T2CON, TL2, TH2: the write waits for the count
};

constexpr int CompareLowIndex(uint8_t address) {
  switch (address) {
    case 0xCA: return 0;
    case 0xC2: return 1;
    case 0xC4: return 2;
    case 0xC6: return 3;
    case 0xCE: return 4;
    default: return -1;
  }
}

constexpr SfrEffect EffectOf(uint8_t address) {
  if (address == kSBUF) return kSerialBuffer;
  if (address == kWDTRST) return kWatchdogReset;
  if (CompareLowIndex(address) >= 0) return kCompareLow;
  if (address >= 0xEA && address <= 0xEE) return kPcaLow;
  if (address >= 0xFA && address <= 0xFE) return kPcaHigh;
  if ((address >= kTCON && address <= kTH1) || address == kT2CON || address == kTL2 || address == kTH2)
    return kTimerRegister;
  return kNoEffect;
}

struct EffectTable {
  SfrEffect effect[256];
};

constexpr EffectTable BuildEffects() {
  EffectTable t{};
  for (unsigned a = 0; a < 256; ++a) t.effect[a] = EffectOf(static_cast<uint8_t>(a));
  return t;
}

constexpr EffectTable kEffects = BuildEffects();

inline unsigned ParityOf(uint8_t value) {
  return static_cast<unsigned>(__builtin_parity(value));
}

}  // namespace

TSimStep::TSimStep() : lastEntryVector(0), entryCount(0), cycleCount(0), stepTmod(-1) {}

unsigned char TSimStep::GetOpCycle(unsigned char*) { return 0; }

bool TSimStep::WriteWithoutEffects(uint8_t address) { return kEffects.effect[address] == kNoEffect; }

uint32_t TSimStep::TabledNext(uint32_t pc, uint8_t opcode) { return (pc + i8051::kOpcodes[opcode].length) & 0xFFFFu; }

// The peripheral tail runs this inline, without a call and a frame of its own
// (callgrind on the benchmark: 741 to 729 instructions a step).
inline void TSimStep::ParityAndBank() {
  const uint8_t a = ReadRByteMem(kACC);
  const uint8_t psw = ReadRByteMem(kPSW);
  const unsigned parity = ParityOf(a);
  if ((psw & 1u) != parity) WriteRBitMem(kBitP, static_cast<uint8_t>(parity));
  bankBase = static_cast<uint8_t>(psw & 0x18u);
}

void TSimStep::UpdateCycle() { ParityAndBank(); }

uint8_t TSimStep::PredictedWriteAddress(uint8_t opcode, uint8_t op1, uint8_t op2) {
  switch (opcode) {
    case 0x05: case 0x15: case 0xD5:                       // INC, DEC, DJNZ direct
    case 0x42: case 0x52: case 0x62: case 0xC5: case 0xF5:  // ORL/ANL/XRL direct,A; XCH; MOV direct,A
    case 0x43: case 0x53: case 0x63: case 0x75:             // ORL/ANL/XRL direct,#data; MOV direct,#data
    case 0x88: case 0x89: case 0x8A: case 0x8B:
    case 0x8C: case 0x8D: case 0x8E: case 0x8F:             // MOV direct,Rn
    case 0xD0:                                              // POP direct
      return op1;
    case 0x85:                                              // MOV direct,direct: destination second
      return op2;
    default:
      return 0;
  }
}

uint8_t TSimStep::PredictedWriteValue(uint8_t opcode, uint8_t op1, uint8_t op2) {
  switch (opcode) {
    case 0x05: return static_cast<uint8_t>(ReadDirectByteMem(op1) + 1);
    case 0x15: case 0xD5: return static_cast<uint8_t>(ReadDirectByteMem(op1) - 1);
    case 0x43: case 0x53: case 0x63: case 0x75: return op2;
    case 0x85: return ReadDirectByteMem(op1);
    case 0xD0: return ReadByteMem(ReadRByteMem(kSP));
    case 0x42: case 0x52: case 0x62: case 0xC5: case 0xF5: return ReadA(*this);
    default: return ReadByteMem(RegisterAddress(*this, opcode));  // MOV direct,Rn
  }
}

bool TSimStep::ApplyWriteEffects(uint8_t address, uint8_t opcode, uint8_t op1, uint8_t op2) {
  switch (kEffects.effect[address]) {
    case kSerialBuffer:
      StartTransmitter();
      txData = PredictedWriteValue(opcode, op1, op2);
      return true;
    case kWatchdogReset: {
      const uint8_t value = PredictedWriteValue(opcode, op1, op2);
      if (value == 0x1E) {
        wdtArmed = 1;
      } else if (value == 0xE1 && wdtArmed == 1) {
        wdtResetRequest = 1;
        wdtArmed = 0;
      }
      // On the 80C517 family 0xA6 is CLRMSK, the clear-compare mask that the
      // set/clear compare reads: the write still counts in the restart
      // sequence (the chip's own refresh bits are not modelled, so it is
      // the only restart there is), but the register keeps the value.
      return CurrentChipTraits().compareTimerKind != 4;
    }
    case kCompareLow: compareLowWritten[CompareLowIndex(address)] = 1; return false;
    case kPcaLow: pcaCompareMode = 0; return false;
    case kPcaHigh: pcaCompareMode = 1; return false;
    case kTimerRegister: return false;  // held by ExecuteStep
    case kNoEffect: return false;
  }
  return false;
}

void TSimStep::MarkPortRow(uint8_t address, const ChipTraits& chip) {
  switch (address & 0xF8u) {
    case 0x80: portRowChanged[0] = 1; break;
    case 0x90: portRowChanged[1] = 1; break;
    case 0xA0: if (address != 0xA5) portRowChanged[2] = 1; break;
    case 0xB0: portRowChanged[3] = 1; break;
    case 0xC0: portRowChanged[4] = 1; break;
    case 0xE8:
      if (chip.compareTimerKind != 0) {
        portRowChanged[4] = 1;
      } else if (gGlimmer.chip != nullptr && gGlimmer.chip->chipType >= 181 && gGlimmer.chip->chipType <= 183) {
        portRowChanged[5] = 1;
      }
      break;
    case 0xF8: if (chip.compareTimerKind != 0) portRowChanged[5] = 1; break;
    default: break;
  }
}

uint32_t TSimStep::MakeSimStep(uint32_t pc) {
  // Without a registered chip the step is refused: nothing runs and a Go
  // run stops with a failure the host sees through IsGoSim.
  if (gGlimmer.chip == nullptr) {
    goRunning = 0;
    if (accessError == EC_OK) accessError = EC_FAIL;
    return RetPC();
  }
  const ChipTraits& chip = CurrentChipTraits();

  uint8_t code[3];
  ReadCodeBlock(pc, 3, code);
  const uint8_t opcode = code[0], op1 = code[1], op2 = code[2];

  const uint8_t pcon = ReadRByteMem(kPCON);
  const bool entryPowerDown = (pcon & 0x02u) != 0;
  const bool entryIdle = (pcon & 0x01u) != 0;

  uint32_t priorityLow, priorityHigh;
  const uint32_t mask = PollInterrupt(priorityLow, priorityHigh);
  if (mask != 0) {
    // A request ends idle; external interrupt 0 or 1 (positions 0 and 2) ends power-down.
    uint8_t woken = static_cast<uint8_t>(pcon & ~0x01u);
    if (mask & 0x05u) woken = static_cast<uint8_t>(woken & ~0x02u);
    if (woken != pcon) WriteRByteMem(kPCON, woken);
  }
  if (entryPowerDown) return RetPC();

  const uint32_t taken = TakenRequests(mask, priorityLow, priorityHigh);
  if (interruptHold == 0 && taken != 0) {
    for (int level = 3; level >= 0; --level) {
      if (levelInService[level] != 0) break;  // an equal or higher level is being served
      if (level == 0 || levelRequest[level] != 0) {
        ++levelInService[level];
        ServiceInterrupt(pc, taken, priorityLow, priorityHigh);
        lastInstructionPc = kNoInstruction;
        PeripheralsFor(kEntryCycles, chip);
        return RetPC();
      }
    }
  }
  lastInstructionPc = kNoInstruction;
  if (entryIdle) {
    Peripherals(opcode, chip);
    return RetPC();
  }
  if (interruptHold == 1) interruptHold = 0;

  // Over the direct view the host's lengths and existence are the shared
  // opcode table's (for addresses up to 0xFFFF), and so is the next
  // address, but where the instruction reaches the end of a code view that
  // ends below 0x10000 (a chip's smaller code space: the host wraps there).
  const bool tabled = directView != nullptr && pc <= 0xFFFFu &&
                      directView->NextUnwrapped(pc, i8051::kOpcodes[opcode].length);
  if ((directView != nullptr ? (i8051::kOpcodes[opcode].exists ? 1 : 0) : HereInstExist(code)) == 0) {
    goRunning = 0;
    SetPC(tabled ? TabledNext(pc, opcode) : HereNewAddress(pc, opcode));
    Peripherals(opcode, chip);
    return RetPC();
  }
  const uint32_t next = tabled ? TabledNext(pc, opcode) : HereNewAddress(pc, opcode);
  lastInstructionPc = pc;
  SetPC(ExecuteStep(pc, next, opcode, op1, op2, chip));
  Peripherals(opcode, chip);
  return RetPC();
}

bool TSimStep::IsTimerRegister(uint8_t address) { return kEffects.effect[address] == kTimerRegister; }

uint8_t TSimStep::TimerRegisterWrite(uint8_t opcode, uint8_t op1, uint8_t predicted, uint8_t& mask) {
  uint8_t address = predicted;
  mask = 0xFF;
  switch (opcode) {
    case 0x10: case 0x92: case 0xB2: case 0xC2: case 0xD2:  // JBC, MOV bit,C, CPL, CLR, SETB bit
      if (op1 < 0x80) return 0;
      address = static_cast<uint8_t>(op1 & 0xF8u);
      mask = static_cast<uint8_t>(1u << (op1 & 7u));
      break;
    case 0x86: case 0x87: address = op1; break;  // MOV direct,@Ri
    default: break;
  }
  return address >= 0x80 && IsTimerRegister(address) ? address : 0;
}

void TSimStep::HoldTimerWrite(uint8_t address, uint8_t before, uint8_t mask, uint8_t opcode) {
  if (opcode == 0x10 && (before & mask) == 0) return;  // JBC on a clear bit writes nothing
  heldTimerValue = ReadRByteMem(address);
  heldTimerMask = mask;
  heldTimerAddress = address;
  WriteRByteMem(address, before);
}

void TSimStep::ReleaseTimerWrite() {
  const uint8_t address = heldTimerAddress;
  heldTimerAddress = 0;
  const uint8_t counted = ReadRByteMem(address);
  WriteRByteMem(address, static_cast<uint8_t>((counted & ~heldTimerMask) | (heldTimerValue & heldTimerMask)));
}

uint32_t TSimStep::ExecuteStep(uint32_t pc, uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2,
                               const ChipTraits& chip) {
  uint32_t newPc;
  const uint8_t writeAddress = PredictedWriteAddress(opcode, op1, op2);
  uint8_t timerMask;
  const uint8_t timerAddress = TimerRegisterWrite(opcode, op1, writeAddress, timerMask);
  const uint8_t timerBefore = timerAddress != 0 ? ReadRByteMem(timerAddress) : 0;
  if (writeAddress >= 0x80 && ApplyWriteEffects(writeAddress, opcode, op1, op2)) {
    // SBUF and 0xA6: the written value goes to the transmitter or the
    // watchdog, not into the SFR; the rest of the instruction (the stack
    // pointer of POP, A of XCH, the branch of DJNZ) still takes place.
    const uint8_t kept = ReadRByteMem(writeAddress);
    newPc = Execute(pc, next, opcode, op1, op2);
    WriteRByteMem(writeAddress, kept);
  } else {
    newPc = Execute(pc, next, opcode, op1, op2);
    if (writeAddress >= 0x80) AfterPredictedWrite(writeAddress, chip);
    // MOV SBUF,@Ri writes SBUF and starts the transmitter as well.
    if ((opcode == 0x86 || opcode == 0x87) && op1 == kSBUF) {
      StartTransmitter();
      txData = ReadRByteMem(kSBUF);
    }
  }
  if (timerAddress != 0) HoldTimerWrite(timerAddress, timerBefore, timerMask, opcode);
  return newPc;
}

void TSimStep::Peripherals(uint8_t opcode, const ChipTraits& chip) {
  PeripheralsFor(directView != nullptr ? i8051::kOpcodes[opcode].cycles : GetOpCycle(&opcode), chip);
}

void TSimStep::PeripheralsFor(uint8_t cycles, const ChipTraits& chip) {
  ParityAndBank();  // UpdateCycle
  cycleCount += cycles;
  lateCount = earlyCount = 0;
  timerFlagsAt = cycleCount;  // the flags below belong to this step only
  if (chip.watchdogKind != 0) {
    if (wdtResetRequest) ResetWatchdog();
    UpdateWatchdog(cycles, chip.watchdogKind);
  }
  UpdateTimers(cycles);
  if (heldTimerAddress != 0) ReleaseTimerWrite();
  UpdateExtInt();
  if (txBusy || txDone || timer1Overflowed || timer2Overflowed) UpdateTransmitter(cycles);
  if (chip.pca || chip.captureCompareUnit) UpdatePCA(cycles);
  if (chip.adcKind != 0) PerformADC(cycles, chip.adcKind);
}

// The transmitter. Modes 1 and 3 take their bit clock from the serial
// port's divide-by-16 counter (divide-by-32 with SMOD 0 on timer 1), which
// counts the overflows of timer 1 in mode 2, or of timer 2 with TCLK, all
// the time: every carry of a step reaches it, transmitting or not. As on
// the chip, TI is set at the 10th rollover of that counter after the write
// to SBUF (the 11th in mode 3): the start bit waits for the next rollover,
// so a program that polls TI and writes the next byte within a bit time
// sends one character every ten bit times (960 cycles at TH1 = 0xFD).
// Modes 0 and 2 count the machine cycles after the writing instruction
// (the write lands in its last state, S6P2): mode 0 sets TI at S1P1 of the
// 10th machine cycle after the write, so the instruction that starts 9
// cycles after it is the first to read TI set (TxFrameCycles).
void TSimStep::UpdateTransmitter(uint8_t cycles) {
  const uint8_t scon = ReadRByteMem(kSCON);
  const unsigned mode = scon >> 6;
  unsigned rollovers = 0;
  if (timer1Overflowed || timer2Overflowed) {
    const bool tclk =
        Has8052T2con(CurrentChipTraits(), RegisteredTimerCount()) && (ReadRByteMem(kT2CON) & 0x10u) != 0;
    const bool smod = (ReadRByteMem(kPCON) & 0x80u) != 0;
    const unsigned events = static_cast<unsigned>(tclk ? timer2Overflowed : timer1Overflowed);
    const unsigned divide = tclk || smod ? 16u : 32u;
    rollovers = ((baudDivider & (divide - 1u)) + events) / divide;
    baudDivider = static_cast<uint8_t>((baudDivider + events) & 31u);
    timer1Overflowed = 0;
    timer2Overflowed = 0;
  }
  if (txBusy) {
    const bool writtenNow = txBusy == kTxWritten;
    txBusy = 1;
    unsigned frame;
    if (mode == 0 || mode == 2) {
      // The writing instruction's own cycles come before the write.
      if (!writtenNow) txBitTimes = static_cast<uint16_t>(txBitTimes + cycles);
      frame = mode == 0 ? 9u : TxMode2Cycles(cycleCount - txBitTimes, (ReadRByteMem(kPCON) & 0x80u) != 0);
    } else {
      txBitTimes = static_cast<uint16_t>(txBitTimes + rollovers);
      frame = mode == 1 ? 10 : 11;
    }
    if (txBitTimes >= frame) {
      txDone = 1;
      txBusy = 0;
    }
  }
  if (txDone) {
    WriteRBitMem(kBitTI, 1);
    txDone = 0;
  }
}

// Modes 0 and 2 count machine cycles from the end of the writing
// instruction: the mark keeps its tail from counting that instruction's.
// (Modes 1 and 3 count rollovers, of that step as well.)
void TSimStep::StartTransmitter() {
  txBitTimes = 0;
  const unsigned mode = ReadRByteMem(kSCON) >> 6;
  txBusy = mode == 0 || mode == 2 ? kTxWritten : 1;
}

// Mode 2 shifts at a rollover of a divide-by-16 counter clocked by every
// phase-2 clock (fosc/2) with SMOD 1 and every second one with SMOD 0, free
// running from reset: it rolls over at the last oscillator period of every
// 32nd (64th) one, and TI is set at the 11th rollover after the write (at
// the last period of the writing instruction's last machine cycle). The
// first instruction to read TI set is the one that starts after that
// rollover: 27 to 30 machine cycles after the write with SMOD 1, 54 to 59
// with SMOD 0, by the counter's phase.
unsigned TSimStep::TxMode2Cycles(uint32_t writtenAt, bool smod) {
  const uint64_t period = smod ? 32u : 64u;  // oscillator periods between rollovers
  const uint64_t written = 12u * static_cast<uint64_t>(writtenAt);  // one period past the write
  const uint64_t eleventh = (written / period + 11u) * period;  // one period past the 11th rollover
  return static_cast<unsigned>((eleventh + 11u) / 12u - writtenAt);
}

uint32_t TSimStep::Execute(uint32_t pc, uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2) {
  switch (opcode) {
    // clang-format off
    case 0x00: return next;                                   // NOP
    case 0x01: case 0x21: case 0x41: case 0x61:
    case 0x81: case 0xA1: case 0xC1: case 0xE1: return DoAjmp(next, opcode, op1);
    case 0x11: case 0x31: case 0x51: case 0x71:
    case 0x91: case 0xB1: case 0xD1: case 0xF1:
    case 0x12: return DoCall(next, opcode, op1, op2);
    case 0x02: return DoLjmp(next, op1, op2);
    case 0x03: return DoRr(next);
    case 0x04 ... 0x0F: return DoInc(next, opcode, op1);
    case 0x10: return DoJbc(next, op1, op2);
    case 0x13: return DoRrc(next);
    case 0x14 ... 0x1F: return DoDec(next, opcode, op1);
    case 0x20: return DoJb(next, op1, op2);
    case 0x22: case 0x32: return DoRet(next, opcode);
    case 0x23: return DoRl(next);
    case 0x24 ... 0x2F: return DoAdd(next, opcode, op1);
    case 0x30: return DoJnb(next, op1, op2);
    case 0x33: return DoRlc(next);
    case 0x34 ... 0x3F: return DoAddC(next, opcode, op1);
    case 0x40: return DoJc(next, op1);
    case 0x42: case 0x43: return DoOrl2(next, opcode, op1, op2);
    case 0x44 ... 0x4F: return DoOrl1(next, opcode, op1);
    case 0x50: return DoJnc(next, op1);
    case 0x52: case 0x53: return DoAnl2(next, opcode, op1, op2);
    case 0x54 ... 0x5F: return DoAnl1(next, opcode, op1);
    case 0x60: return DoJz(next, op1);
    case 0x62: case 0x63: return DoXrl2(next, opcode, op1, op2);
    case 0x64 ... 0x6F: return DoXrl1(next, opcode, op1);
    case 0x70: return DoJnz(next, op1);
    case 0x72: return DoOrlC(next, op1);
    case 0x73: return DoJmp(next);
    case 0x74: return DoMov2(next, opcode, op1);
    case 0x75: return DoMov7(next, opcode, op1, op2);
    case 0x76: case 0x77: return DoMov1(next, opcode, op1);
    case 0x78 ... 0x7F: return DoMov5(next, opcode, op1);
    case 0x80: return DoSjmp(next, op1);
    case 0x82: return DoAnlC(next, op1);
    case 0x83: return DoMovC(next, opcode);
    case 0x84: return DoDiv(next);
    case 0x85 ... 0x8F: return DoMov7(next, opcode, op1, op2);
    case 0x90: return DoMov4(next, op1, op2);
    case 0x92: return DoMov6(next, op1);
    case 0x93: return DoMovC(next, opcode);
    case 0x94 ... 0x9F: return DoSubb(next, opcode, op1);
    case 0xA0: return DoOrlNC(next, op1);
    case 0xA2: return DoMov3(next, op1);
    case 0xA3: return DoIncD(next);
    case 0xA4: return DoMul(next);
    case 0xA5: return pc;                                    // reserved: the step repeats it
    case 0xA6: case 0xA7: return DoMov1(next, opcode, op1);
    case 0xA8 ... 0xAF: return DoMov5(next, opcode, op1);
    case 0xB0: return DoAnlNC(next, op1);
    case 0xB2: return DoCplB(next, op1);
    case 0xB3: return DoCplC(next);
    case 0xB4 ... 0xBF: return DoCjne(next, opcode, op1, op2);
    case 0xC0: return DoPush(next, op1);
    case 0xC2: return DoClrB(next, op1);
    case 0xC3: return DoClrC(next);
    case 0xC4: return DoSwap(next);
    case 0xC5 ... 0xCF: return DoXch(next, opcode, op1);
    case 0xD0: return DoPop(next, op1);
    case 0xD2: return DoSetB(next, op1);
    case 0xD3: return DoSetBC(next);
    case 0xD4: return DoDa(next);
    case 0xD5: return DoDjnz(next, opcode, op1, op2);
    case 0xD6: case 0xD7: return DoXchD(next, opcode);
    case 0xD8 ... 0xDF: return DoDjnz(next, opcode, op1, op2);
    case 0xE0: case 0xE2: case 0xE3: return DoMovX2(next, opcode);
    case 0xE4: return DoClr(next);
    case 0xE5 ... 0xEF: return DoMov2(next, opcode, op1);
    case 0xF0: case 0xF2: case 0xF3: return DoMovX1(next, opcode);
    case 0xF4: return DoCpl(next);
    case 0xF5: return DoMov7(next, opcode, op1, op2);
    case 0xF6: case 0xF7: return DoMov1(next, opcode, op1);
    case 0xF8 ... 0xFF: return DoMov5(next, opcode, op1);
    // clang-format on
  }
  return next;
}
