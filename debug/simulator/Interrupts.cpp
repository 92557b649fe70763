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
  uint8_t operator()(uint8_t slot) {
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

bool Requested(const PolledSource& r, const PolledFamily& family, SfrCache& sfr, const TMemoryAcc& state) {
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
    if (Requested(s, family, sfr, *this) && sfr.BitSet(s.enable)) mask |= 1u << n;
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

void TSimStep::MarkPolledSfrs(uint8_t (&polled)[256]) {
  const PolledFamily& family = PolledFamilyOf(CurrentChipTraits().interrupts);
  for (uint8_t& entry : polled) entry = 0;
  for (unsigned slot = 0; slot < family.sfrCount; ++slot) polled[family.sfr[slot]] = 1;
  polled[kIE] = 1;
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
    }
  } else if (!(pin0 && pin1 && lastPinLevel[kLatchInt0] == 1 && lastPinLevel[kLatchInt1] == 1)) {
    const Edge e0 = Sample(lastPinLevel[kLatchInt0], pin0);
    const Edge e1 = Sample(lastPinLevel[kLatchInt1], pin1);
    const uint8_t tcon = ReadRByteMem(kTCON);
    if ((tcon & 0x01u) ? e0.falling : pin0 == 0) WriteRBitMem(0x89, 1);
    if ((tcon & 0x04u) ? e1.falling : pin1 == 0) WriteRBitMem(0x8B, 1);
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
