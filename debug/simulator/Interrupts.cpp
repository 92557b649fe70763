// The interrupt controller: the poll, the entry and the external inputs.
//
// The poll interprets the chip family's rows of InterruptTables.h. It reads
// IE first and stops there when EA is clear (the common case costs one host
// call); otherwise each SFR a row names is read once per poll, at its first
// use, through a small cache indexed by the slots of the polled rows. The entry picks, from the highest level with a request, the
// lowest polling position, clears the row's flag (a bit write where the SFR
// is bit-addressable, else a read-modify-write of the byte) and calls the
// vector as LCALL does. External inputs are sampled from the pin images
// wired with the port latches (PinLevels); with both INT pins high and
// their edge latches high nothing can be set, so TCON is not read.
#include <cstring>

#include "debug/simulator/InterruptTables.h"
#include "debug/simulator/SimRegs.h"
#include "debug/simulator/SimStep.h"

using namespace sim;
using namespace sim::irq;

namespace {

// SFRs read once per poll, each at its first use, in the slots of the
// family's polled rows (slots instead of a bit set over SFR addresses took
// the timer-0 benchmark from 1566 to 1492 instructions a step in callgrind).
class SfrCache {
 public:
  // Starts with IE (slot 0), which the poll has read already.
  SfrCache(TMemoryAcc& memory, const PolledFamily& family, uint8_t ie) : memory_(memory), family_(family) {
    value_[0] = ie;
  }
  // Inline: out of line it was a call for each SFR a row names (245.5 to
  // 241.9 host instructions a simulated one, the same program).
  [[gnu::always_inline]] uint8_t operator()(uint8_t slot) {
    if ((valid_ >> slot & 1u) == 0) {
      value_[slot] = memory_.ReadRByteMem(family_.sfr[slot]);
      valid_ |= 1u << slot;
    }
    return value_[slot];
  }
  bool BitSet(SlotBit b) { return b.slot != kNoSlot && ((*this)(b.slot) & b.mask) != 0; }

 private:
  TMemoryAcc& memory_;
  const PolledFamily& family_;
  uint32_t valid_ = 1;
  uint8_t value_[kMaxPollSfrs];
};

// A fast run's SFR bytes (SFR 0x80 first), read by slot.
struct ViewSfrs {
  const uint8_t* bytes;
  const PolledFamily& family;
  uint8_t operator()(uint8_t slot) const { return bytes[family.sfr[slot] - 0x80u]; }
};

template <class Sfrs>
bool Requested(const PolledSource& r, const PolledFamily& family, Sfrs& sfr, const TMemoryAcc& state) {
  switch (r.test) {
    case Test::Any: return (sfr(r.slotA) & r.maskA) != 0;
    case Test::Either: return (sfr(r.slotA) & r.maskA) != 0 || (sfr(r.slotB) & r.maskB) != 0;
    case Test::Both: return (sfr(r.slotA) & r.maskA) != 0 && (sfr(r.slotB) & r.maskB) != 0;
    case Test::All: return (sfr(r.slotA) & r.maskA) == r.maskA;
    case Test::AllOrAny: return (sfr(r.slotA) & r.maskA) == r.maskA || (sfr(r.slotB) & r.maskB) != 0;
    case Test::I2cTimer: return state.i2cTimerRequest != 0;
    case Test::Pwm: return state.pwmRequest != 0;
    case Test::Pca: {
      const uint8_t ccon = sfr(family.pcaSlot[0]);
      for (uint8_t n = 0; n < 4; ++n)
        if ((ccon >> n & 1u) && (sfr(family.pcaSlot[1 + n]) & 1u)) return true;
      return (ccon & 0x80u) && (sfr(family.pcaSlot[5]) & 1u);
    }
    case Test::T2Of552: {
      const uint8_t t2ie = sfr(family.t2Slot[0]);
      return ((sfr(family.t2Slot[1]) & 0x80u) && (t2ie & 0x80u)) || (t2ie & 0x50u) == 0x50u;
    }
  }
  return false;
}

unsigned LevelOf(uint32_t position, uint32_t priorityLow, uint32_t priorityHigh) {
  return ((priorityLow >> position) & 1u) | (((priorityHigh >> position) & 1u) << 1);
}

void ClearFlag(TMemoryAcc& memory, const Bit& flag) {
  if (flag.sfr == 0) return;
  if ((flag.sfr & 7u) == 0) {
    memory.WriteRBitMem(static_cast<uint8_t>(flag.sfr + flag.bit), 0);
  } else {
    const uint8_t value = memory.ReadRByteMem(flag.sfr);
    memory.WriteRByteMem(flag.sfr, static_cast<uint8_t>(value & ~(1u << flag.bit)));
  }
}

}  // namespace

uint32_t TSimStep::PollInterrupt(uint32_t& priorityLow, uint32_t& priorityHigh) {
  priorityLow = 0;
  priorityHigh = 0;
  const uint8_t ie = ReadRByteMem(kIE);
  if ((ie & 0x80u) == 0) return 0;  // EA clear: levelRequest stays as it was
  return PollSources(ie, priorityLow, priorityHigh);
}

uint32_t TSimStep::PollSources(uint8_t ie, uint32_t& priorityLow, uint32_t& priorityHigh) {
  const PolledFamily& family = PolledFamilyOf(CurrentChipTraits().interrupts);
  SfrCache sfr(*this, family, ie);
  uint32_t mask = 0;
  for (uint32_t n = 0; n < family.count; ++n) {
    const PolledSource& s = family.source[n];
    // The enable bit first: IE is read already, and a disabled source's
    // flags need not be looked at (callgrind, two timer handlers: 241.9 to
    // 236.5 host instructions a simulated instruction).
    if (sfr.BitSet(s.enable) && Requested(s, family, sfr, *this)) mask |= 1u << n;
  }
  std::memset(levelRequest, 0, sizeof levelRequest);  // one store; byte stores reload the base offset
  if (mask == 0) return 0;
  for (uint32_t n = 0; n < family.count; ++n) {
    if (sfr.BitSet(family.source[n].low)) priorityLow |= 1u << n;
    if (sfr.BitSet(family.source[n].high)) priorityHigh |= 1u << n;
  }
  for (uint32_t n = 0; n < family.count; ++n)
    if (mask >> n & 1u) ++levelRequest[LevelOf(n, priorityLow, priorityHigh)];
  return mask;
}

// From the enable registers first: a chip with many rows and few of them
// enabled (the 80C552 family's fifteen) tests only those rows' requests,
// and the priority bits are spread by SFR, not gathered by row. The SFRs
// are the view's bytes: a fast run holds every SFR there, with no error
// latched. The step keeps PollSources, which reads the rows one by one, so
// the two polls are held equal by the fast run's differential tests.
// (callgrind, the 8xC562's A/D converter restarted by its interrupt:
// PollSources took 497 host instructions a call.)
uint32_t TSimStep::PollSourcesOnView(const uint8_t* sfr, uint32_t& priorityLow, uint32_t& priorityHigh) {
  const PolledFamily& family = PolledFamilyOf(CurrentChipTraits().interrupts);
  auto spread = [sfr](const BitSpreads& spreads) {
    uint32_t positions = 0;
    for (unsigned i = 0; i < spreads.count; ++i) {
      const BitSpread& s = spreads.spread[i];
      for (unsigned bits = sfr[s.sfr - 0x80u] & s.bits; bits != 0; bits &= bits - 1)
        positions |= s.positions[__builtin_ctz(bits)];
    }
    return positions;
  };
  ViewSfrs view{sfr, family};
  uint32_t mask = 0;
  for (uint32_t rows = spread(family.enable); rows != 0; rows &= rows - 1) {
    const unsigned n = static_cast<unsigned>(__builtin_ctz(rows));
    if (Requested(family.source[n], family, view, *this)) mask |= 1u << n;
  }
  std::memset(levelRequest, 0, sizeof levelRequest);
  if (mask == 0) return 0;
  priorityLow = spread(family.low);
  priorityHigh = spread(family.high);
  for (uint32_t bits = mask; bits != 0; bits &= bits - 1)
    ++levelRequest[LevelOf(static_cast<unsigned>(__builtin_ctz(bits)), priorityLow, priorityHigh)];
  return mask;
}

namespace {

// A source whose request reads the flag bit `bit` (a bit address).
bool SourceReadsBit(const PolledSource& s, const PolledFamily& family, uint8_t bit) {
  const uint8_t sfr = static_cast<uint8_t>(bit & 0xF8u), mask = static_cast<uint8_t>(1u << (bit & 7u));
  auto reads = [&](uint8_t slot, uint8_t m) { return slot != kNoSlot && family.sfr[slot] == sfr && (m & mask) != 0; };
  switch (s.test) {
    case Test::Any: case Test::All: return reads(s.slotA, s.maskA);
    case Test::Either: case Test::Both: case Test::AllOrAny: return reads(s.slotA, s.maskA) || reads(s.slotB, s.maskB);
    default: return false;
  }
}

// The SFR byte an instruction (opcode | op1 << 8 | op2 << 16) writes
// directly or through one of its bits; 0 for none.
uint8_t WrittenSfr(uint32_t instruction) {
  const uint8_t opcode = static_cast<uint8_t>(instruction), op1 = static_cast<uint8_t>(instruction >> 8);
  const uint8_t op2 = static_cast<uint8_t>(instruction >> 16);
  uint8_t address = 0;
  switch (opcode) {
    case 0x05: case 0x15: case 0xD5: case 0x42: case 0x43: case 0x52: case 0x53: case 0x62: case 0x63:
    case 0x75: case 0x86: case 0x87: case 0x88 ... 0x8F: case 0xC5: case 0xD0: case 0xF5:
      address = op1;  // INC, DEC, DJNZ, ORL, ANL, XRL, MOV, XCH, POP direct
      break;
    case 0x85: address = op2; break;  // MOV direct,direct: the destination second
    case 0x10: case 0x92: case 0xB2: case 0xC2: case 0xD2:  // JBC, MOV bit,C, CPL, CLR, SETB bit
      address = op1 >= 0x80 ? static_cast<uint8_t>(op1 & 0xF8u) : 0;
      break;
    default: break;
  }
  return address >= 0x80 ? address : 0;
}

}  // namespace

// A request the poll finds new is taken once the chip has polled it, so
// many cycles after the poll: a timer flag set before the step's last cycle
// was polled in it (0), one set in that cycle is polled in the next (1); a
// flag the instruction wrote, and the INT flag of a pin it wrote, are
// latched in the next cycle and polled in the one after (2); the INT flag
// of a pin an outside driver changed before the step was latched in the
// step's first cycle and polled in its second; a request that a write to
// IE or IP let through waits for the next instruction's last cycle (1).
// Anything else (the host's writes while stopped, the serial port, the
// other units) is taken at once. And whatever a request's age, the call
// waits while the instruction just run wrote IE or IP: the data sheet
// blocks it while the instruction in progress is such a write (as after
// RETI), so one more instruction runs first.
uint32_t TSimStep::TakenRequests(uint32_t mask, uint32_t priorityLow, uint32_t priorityHigh) {
  if (mask == 0 && polledRequests == 0) {
    youngRequests = 0;
    return 0;
  }
  const uint32_t fresh = mask & ~polledRequests;
  polledRequests = mask;
  youngRequests &= mask;
  if (fresh != 0) {
    const ChipTraits& chip = CurrentChipTraits();
    const PolledFamily& family = PolledFamilyOf(chip.interrupts);
    // The SFR the last instruction wrote and whether the poll reads it,
    // found once, where a request needs them (callgrind, the 8xC562's
    // converter restarted by its interrupt: ~340 host instructions an
    // entry, read for every one).
    bool known = false, wrotePolled = false;
    uint8_t written = 0;
    auto instruction = [&] {
      if (known) return;
      known = true;
      uint8_t code[3] = {};
      if (lastInstructionPc != kNoInstruction) ReadCodeBlock(lastInstructionPc, 3, code);
      written = WrittenSfr(static_cast<uint32_t>(code[0] | code[1] << 8 | code[2] << 16));
      wrotePolled = written == kIE;
      for (unsigned slot = 0; slot < family.sfrCount; ++slot) wrotePolled = wrotePolled || family.sfr[slot] == written;
    };
    const bool lastStep = timerFlagsAt == cycleCount;  // the timer flags noted by the step just run
    for (uint32_t bits = fresh; bits != 0; bits &= bits - 1) {
      const unsigned n = static_cast<unsigned>(__builtin_ctz(bits));
      const PolledSource& s = family.source[n];
      auto any = [&](const uint8_t* flags, uint8_t count) {
        for (uint8_t i = 0; i < count; ++i)
          if (SourceReadsBit(s, family, flags[i])) return true;
        return false;
      };
      uint32_t delay = 0;
      if (lastStep && any(lateTimerFlags, lateCount)) {
        delay = 1;
      } else if (lastStep && any(earlyTimerFlags, earlyCount)) {
        delay = 0;
      } else if (intRaisedAt == cycleCount && (SourceReadsBit(s, family, 0x89) || SourceReadsBit(s, family, 0x8B))) {
        // The pin the instruction wrote through its latch is latched in the
        // next cycle; one an outside driver changed before the step was
        // latched in the step's first cycle.
        instruction();
        delay = written == 0x80u + 0x10u * chip.intPort ? 2 : stepCycles >= 2 ? 0 : 2 - stepCycles;
      } else {
        instruction();
        if (wrotePolled) delay = written == kIE || written == kIP ? 1 : 2;
      }
      if (delay != 0) {
        youngRequests |= 1u << n;
        youngFrom[n] = cycleCount + delay;
      }
    }
  }
  uint32_t taken = mask;
  // Over the set bits only (all 32 positions at every poll with a young
  // request: callgrind, two timer handlers, 251.4 host instructions a
  // simulated instruction against 245.5).
  for (uint32_t young = youngRequests; young != 0; young &= young - 1) {
    const unsigned n = static_cast<unsigned>(__builtin_ctz(young));
    if (static_cast<int32_t>(cycleCount - youngFrom[n]) >= 0) youngRequests &= ~(1u << n);
    else taken &= ~(1u << n);
  }
  if (taken != 0 && lastInstructionPc != kNoInstruction) {
    // The bytes from the direct view where it holds them (callgrind, timer 0
    // every 100 cycles: the host's read made 131.4 host instructions a
    // simulated one of 129.7 without the test, the view's 130.7).
    uint8_t code[3] = {};
    const uint8_t* bytes = directView != nullptr ? directView->code.At(lastInstructionPc) : nullptr;
    if (bytes != nullptr && lastInstructionPc - directView->code.start + 3 <= directView->code.size)
      std::memcpy(code, bytes, 3);
    else
      ReadCodeBlock(lastInstructionPc, 3, code);
    const uint8_t written = WrittenSfr(static_cast<uint32_t>(code[0] | code[1] << 8 | code[2] << 16));
    if (written == kIE || written == kIP) {
      // Taken after the next instruction, as a young request is.
      youngRequests |= taken;
      for (uint32_t bits = taken; bits != 0; bits &= bits - 1) youngFrom[__builtin_ctz(bits)] = cycleCount + 1;
      taken = 0;
    }
  }
  if (taken != mask) {
    std::memset(levelRequest, 0, sizeof levelRequest);
    for (uint32_t bits = taken; bits != 0; bits &= bits - 1)
      ++levelRequest[LevelOf(static_cast<unsigned>(__builtin_ctz(bits)), priorityLow, priorityHigh)];
  }
  return taken;
}

void TSimStep::MarkPolledSfrs(uint8_t (&watched)[256], uint8_t (&pollBits)[256]) {
  const PolledFamily& family = PolledFamilyOf(CurrentChipTraits().interrupts);
  for (unsigned slot = 0; slot < family.sfrCount; ++slot) {
    watched[family.sfr[slot]] |= TDirectView::kWatchPoll;
    pollBits[family.sfr[slot]] |= family.readBits[slot];
  }
  // Any write of IE or IP holds back the next call (TakenRequests).
  watched[kIE] |= TDirectView::kWatchPoll;
  watched[kIP] |= TDirectView::kWatchPoll;
  const ChipTraits& chip = CurrentChipTraits();
  if (chip.intPort < 4) watched[0x80u + 0x10u * chip.intPort] |= TDirectView::kWatchPins;
}

void TSimStep::ServiceInterrupt(uint32_t pc, uint32_t mask, uint32_t priorityLow, uint32_t priorityHigh) {
  const Family& family = FamilyOf(CurrentChipTraits().interrupts);
  int winner = -1;
  for (int level = 3; level >= 0 && winner < 0; --level) {
    if (levelRequest[level] == 0) continue;
    for (uint32_t n = 0; n < kMaxSources; ++n) {
      if ((mask >> n & 1u) && LevelOf(n, priorityLow, priorityHigh) == static_cast<unsigned>(level)) {
        winner = static_cast<int>(n);
        break;
      }
    }
  }
  if (winner < 0 || static_cast<unsigned>(winner) >= family.count) return;
  const Source& s = family.source[winner];
  ClearFlag(*this, s.clear);
  if (s.shared == SharedFlag::I2cTimer) i2cTimerRequest = 0;
  if (s.shared == SharedFlag::Pwm) pwmRequest = 0;
  lastEntryVector = s.vector;
  ++entryCount;
  SetPC(DoCall(pc, 0x12, 0, s.vector));
}

namespace {

struct Edge {
  bool rising, falling, level;  // level: the pin is now 1
};

Edge Sample(int32_t& latch, int pin) {
  const Edge e{latch == 0 && pin == 1, latch == 1 && pin == 0, pin == 1};
  latch = pin;
  return e;
}

}  // namespace

void TSimStep::UpdateExtInt() {
  const ChipTraits& chip = CurrentChipTraits();
  // With both INT pins and their latches high and no further inputs, there is
  // nothing to sample: the common case stays a few instructions, without the
  // frame the sampling below needs.
  const uint8_t port = PinLevels(chip.intPort);
  if (!chip.extraInputs && ReadPortBit(port, chip.int0Bit) && ReadPortBit(port, chip.int1Bit) &&
      lastPinLevel[kLatchInt0] == 1 && lastPinLevel[kLatchInt1] == 1)
    return;
  SampleExtInt(chip);
}

void TSimStep::SampleExtInt(const ChipTraits& chip) {
  using F = InterruptFamily;
  // INT0 and INT1 pins.
  const uint8_t port = PinLevels(chip.intPort);
  const int pin0 = ReadPortBit(port, chip.int0Bit), pin1 = ReadPortBit(port, chip.int1Bit);
  if (chip.interrupts == F::C366) {
    const Edge e0 = Sample(lastPinLevel[kLatchInt0], pin0);
    const Edge e1 = Sample(lastPinLevel[kLatchInt1], pin1);
    if ((e0.rising || e1.rising) && (ReadRByteMem(0xE9) & 1u)) {
      if (e0.rising) WriteRBitMem(0x89, 1);
      if (e1.rising) WriteRBitMem(0x8B, 1);
      intRaisedAt = cycleCount;
    }
  } else if (!(pin0 && pin1 && lastPinLevel[kLatchInt0] == 1 && lastPinLevel[kLatchInt1] == 1)) {
    const Edge e0 = Sample(lastPinLevel[kLatchInt0], pin0);
    const Edge e1 = Sample(lastPinLevel[kLatchInt1], pin1);
    const uint8_t tcon = ReadRByteMem(kTCON);
    const bool set0 = (tcon & 0x01u) ? e0.falling : pin0 == 0, set1 = (tcon & 0x04u) ? e1.falling : pin1 == 0;
    if (set0) WriteRBitMem(0x89, 1);
    if (set1) WriteRBitMem(0x8B, 1);
    if (set0 || set1) intRaisedAt = cycleCount;
  }
  if (!chip.extraInputs) return;

  // Further inputs of some families; each sets its bit in the current flag register.
  auto setBit = [this](uint8_t sfr, uint8_t bit) {
    if ((sfr & 7u) == 0) {
      WriteRBitMem(static_cast<uint8_t>(sfr + bit), 1);
    } else {
      WriteRByteMem(sfr, static_cast<uint8_t>(ReadRByteMem(sfr) | (1u << bit)));
    }
  };
  switch (chip.interrupts) {
    case F::C515:
    case F::C508: {
      const int pin = chip.interrupts == F::C515 ? ReadPortBit(portPins[1], 4) : ReadPortBit(portPins[5], 4);
      const Edge e = Sample(lastPinLevel[kLatchCapture], pin);
      if ((e.rising || e.falling) && ((ReadRByteMem(kT2CON) & 0x20u) ? e.rising : e.falling)) setBit(0xC0, 1);
      if (chip.interrupts == F::C508) {
        const Edge e7 = Sample(lastPinLevel[kLatchP57], ReadPortBit(portPins[5], 7));
        if ((e7.rising || e7.falling) && ((ReadRByteMem(0xFB) & 1u) ? e7.rising : e7.falling)) setBit(0xF8, 4);
      }
      break;
    }
    case F::C504: {
      const Edge e = Sample(lastPinLevel[kLatchP36], ReadPortBit(portPins[3], 6));
      if (e.rising || e.falling) {
        const uint8_t ien = ReadRByteMem(0x9A);
        if ((e.rising && (ien & 0x10u)) || (e.falling && (ien & 0x20u))) setBit(0x9A, 6);
      }
      break;
    }
    case F::Dallas:
    case F::Dallas320:
      for (uint8_t k = 0; k < 4; ++k) {
        const Edge e = Sample(lastPinLevel[kLatchDallas + k], ReadPortBit(portPins[1], static_cast<uint8_t>(4 + k)));
        if ((k % 2 == 0) ? e.rising : e.falling) setBit(0x91, static_cast<uint8_t>(4 + k));
      }
      break;
    case F::C366: {
      const uint8_t polarity = ReadRByteMem(0xE9);
      for (uint8_t b : {0, 1, 2, 3, 4, 7})
        if (ReadPortBit(portPins[1], b) == ReadPortBit(polarity, b)) setBit(0xC0, b);
      const Edge e = Sample(lastPinLevel[kLatchC9], ReadPortBit(ReadRByteMem(0xC9), 0));
      if ((e.rising || e.falling) && ((ReadRByteMem(0xC1) & 0x08u) ? e.rising : e.falling)) setBit(0xC0, 5);
      break;
    }
    default:
      break;
  }
}
