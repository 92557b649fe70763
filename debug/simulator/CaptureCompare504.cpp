// The capture/compare unit of the 8xC504 family (kind 6) and the 8xC508
// (kind 5): a first timer driving P1.0 against its period and compare
// value, and a second timer (up, or up and down) with three channels of two
// outputs each (P1.2/P1.3, P1.4/P1.5, P1.6/P1.7): fixed levels outside the
// offset..period+offset window, compare outputs, match flags once per
// crossing, captures on the first output's pin, a trap input (P1.1) that
// forces programmed levels, and block commutation from the hall inputs.
//
// Timer-driven block commutation (0xD7 bits 6-5 not 00) and the fixed
// levels of hall sub-modes 0 and 3 follow a model that is not settled for
// the chips: they are approximate.
#include "debug/simulator/SimRegs.h"
#include "debug/simulator/SimStep.h"

using namespace sim;

namespace {

// Builds a 16-bit value from a register pair whose low byte sits at the lower address and whose
// high byte follows it: 0x34 at 0xD2 and 0x12 at 0xD3 give 0x1234.
uint16_t Read16(TMemoryAcc& m, uint8_t low) {
  const uint8_t l = m.ReadRByteMem(low);
  return static_cast<uint16_t>(m.ReadRByteMem(static_cast<uint8_t>(low + 1)) << 8 | l);
}

// Low-byte addresses of the three channels' compare/capture pairs; each high byte is at the next
// address. The order must match the first three entries of kShadowLow, or a shadow load would fill
// the wrong channel.
constexpr uint8_t kChannelRegister[3] = {0xF2, 0xF4, 0xF6};

// Output bit addresses of channel k: P1.(2 + 2k) and P1.(3 + 2k).
constexpr uint8_t FirstOutput(unsigned k) { return static_cast<uint8_t>(0x92 + 2 * k); }
constexpr uint8_t SecondOutput(unsigned k) { return static_cast<uint8_t>(0x93 + 2 * k); }

}  // namespace

// Advances the count held in compareTimerHigh/Low by the elapsed ticks, restarts it at the period
// in 0xD2/0xD3 and sets P1.0 by comparing it with 0xD4/0xD5. Kind 6 and the other kind differ only
// in where the control register lies.
void TSimStep::ClockUnitFirstTimer(uint8_t kind, uint8_t ticks) {
  const uint8_t controlAddress = kind == 6 ? 0xC1 : 0xF1;
  const uint8_t control = ReadRByteMem(controlAddress);
  // Starts from the stored flag, not from false: while bit 7 is still set from an earlier period,
  // the test below keeps P1.0 at the inverted level even when the count is under the compare
  // value.
  bool overflow = (control & 0x80u) != 0;
  unsigned count = static_cast<unsigned>(compareTimerHigh << 8 | compareTimerLow);
  count = (count + ticks) & 0xFFFFu;
  // The restart is at 0 and drops the overshoot: with period 100, a count of 98 and 4 ticks give
  // 102, which becomes 0 and not 2. A period of 0 restarts the timer on each call.
  if (count >= Read16(*this, 0xD2)) {
    count = 0;
    overflow = true;
  }
  compareTimerLow = static_cast<uint8_t>(count);
  compareTimerHigh = static_cast<uint8_t>(count >> 8);
  const uint8_t level = static_cast<uint8_t>((ReadRByteMem(0xE2) >> 6) & 1u);
  if (count < Read16(*this, 0xD4) && !overflow) {
    WriteRBitMem(0x90, level);
  } else {
    WriteRBitMem(0x90, static_cast<uint8_t>(level ^ 1u));
    portRowChanged[1] = 1;
  }
  if (overflow) WriteRByteMem(controlAddress, static_cast<uint8_t>(control | 0x80u));
}

// Sets both outputs of one channel from a commutation pattern: a and b are the patterns that make
// the first output active, c and d those for the second. levels packs two passive levels per
// channel, so channel 1 uses bits 2 and 3; active is the inverse of passive.
void TSimStep::BlkComTable(uint8_t levels, unsigned& pattern, unsigned channel, unsigned a, unsigned b, unsigned c,
                           unsigned d, int timerDriven, bool modulated, bool invertModulation) {
  const uint8_t passiveFirst = static_cast<uint8_t>((levels >> (2 * channel)) & 1u);
  const uint8_t passiveSecond = static_cast<uint8_t>((levels >> (2 * channel + 1)) & 1u);
  uint8_t modulation = static_cast<uint8_t>(ReadPortBit(portPins[1], 0));
  if (invertModulation) modulation ^= 1u;
  unsigned secondPattern = pattern;
  // In a timer-driven row a pair of zeros means the output does not take part, so it is left
  // untouched. Hall rows skip this test and have both outputs written each time.
  if (!(timerDriven && a == 0 && b == 0)) {
    // Timer-driven sources test "a multiple of a" (a of 0 never matches) or b.
    const bool first = timerDriven ? ((a != 0 && pattern % a == 0 && pattern != 0) || pattern == b)
                                   : (pattern == a || pattern == b);
    // A match through a multiple of a makes the second output compare 0 instead of the pattern.
    // With the row 2, 3, 1, 2 and pattern 2, the first output turns active; without this step the
    // pattern would also match d and turn on the second.
    if (timerDriven && a != 0 && pattern != 0 && pattern % a == 0) secondPattern = 0;
    WriteRBitMem(FirstOutput(channel), first ? static_cast<uint8_t>(passiveFirst ^ 1u) : passiveFirst);
    portRowChanged[1] = 1;
  }
  if (!(timerDriven && c == 0 && d == 0)) {
    const bool second = secondPattern == c || secondPattern == d;
    uint8_t value = passiveSecond;
    // Modulation replaces only the active level: the output then follows P1.0, inverted on
    // request, while the passive phase keeps its fixed level.
    if (second) value = modulated ? modulation : static_cast<uint8_t>(passiveSecond ^ 1u);
    WriteRBitMem(SecondOutput(channel), value);
    portRowChanged[1] = 1;
  }
}

// Counts first, then loads the shadows, then runs the channels on the new count, and last writes
// the collected flags back. Period and offset are read before the shadow load, so newly loaded
// ones count from the next call, whereas each channel's compare value is read after it and applies
// at once.
void TSimStep::ClockUnitSecondTimer(uint8_t kind, uint8_t ticks) {
  GlimmerModuleState& g = gGlimmer;
  const uint8_t trapAddress = kind == 6 ? 0xCF : 0xFF;
  const uint8_t control = ReadRByteMem(0xE1);
  const unsigned period = Read16(*this, 0xDE), offset = Read16(*this, 0xE6);
  const uint8_t levels = ReadRByteMem(0xE2), modes01 = ReadRByteMem(0xE3), modes2 = ReadRByteMem(0xE4);
  const uint8_t flagsIn = ReadRByteMem(0xE5), commutation = ReadRByteMem(0xD7), trapLevels = ReadRByteMem(0xF9);
  const uint8_t trapControl = ReadRByteMem(trapAddress);
  const bool upDown = (control & 0x80u) != 0;

  // 1-2. Counting.
  compareShadowCopy = 0;
  unsigned count = static_cast<unsigned>(secondTimerHigh << 8 | secondTimerLow);
  // The period flag is bit 6 when counting up and down, bit 7 when only counting up. It starts
  // from the stored value, so a flag not yet cleared also satisfies the trap release in compare
  // form.
  bool periodFlag = ((flagsIn >> (upDown ? 6 : 7)) & 1u) != 0;
  if (!upDown || !g.countDown) {
    count = (count + ticks) & 0xFFFFu;
    // With period 100, count 98 and 4 ticks, up-only mode returns to 0, while up/down mode keeps
    // 102 and only turns round. There periodCount advances at the bottom, once for each full up
    // and down cycle, though both ends allow a shadow load.
    if (count >= period) {
      if (upDown) {
        g.countDown = 1;
      } else {
        ++g.periodCount;
        periodFlag = true;
        count = 0;
      }
      compareShadowCopy = 1;
    }
  } else {
    // The comparison comes before the subtraction because count is unsigned: 3 minus 4 would wrap
    // to a huge value instead of stopping at the bottom.
    count = count > ticks ? count - ticks : 0;  // the bottom is 0 (approximate below it)
    if (count == 0) {
      ++g.periodCount;
      periodFlag = true;
      g.countDown = 0;
      compareShadowCopy = 1;
    }
  }
  secondTimerLow = static_cast<uint8_t>(count);
  secondTimerHigh = static_cast<uint8_t>(count >> 8);

  // 3. Shadow load at a period event, each high byte before its low byte.
  if (compareShadowCopy && (control & 0x20u)) {
    // Entry i pairs with ccHighShadow[i] and ccLowShadow[i]: the three channels, then the offset,
    // then the period.
    static constexpr uint8_t kShadowLow[5] = {0xF2, 0xF4, 0xF6, 0xE6, 0xDE};
    for (unsigned i = 0; i < 5; ++i) {
      WriteRByteMem(static_cast<uint8_t>(kShadowLow[i] + 1), ccHighShadow[i]);
      WriteRByteMem(kShadowLow[i], ccLowShadow[i]);
    }
    // Bit 5 is a one-time request. Clearing it here keeps later period events from loading the
    // shadows again until the bit is set once more.
    WriteRByteMem(0xE1, static_cast<uint8_t>(control & ~0x20u));
  }

  // Trap input: a falling edge against the level of the previous clocking.
  const int trapPin = ReadPortBit(portPins[1], 1);
  // The previous level is kept in a local, and the latch is updated only after the loop, so all
  // three channels judge the same edge.
  const int trapEntry = lastPinLevel[kLatchTrap];
  const bool trapEnabled = (trapControl & 0x80u) != 0;
  const bool trapFalls = trapEntry != 0 && trapPin == 0;

  // 4. The channels.
  uint8_t flags = 0;
  const unsigned top = period + offset;
  const bool hall = (commutation & 0x60u) == 0;
  // One nibble per channel: bit 3 asks for modulation and the low three bits are the mode. Mode 1
  // drives the first output, 2 the second, 3 both; 5 captures on a rising edge, 6 on a falling
  // one, 7 on both.
  const uint8_t channelModes[3] = {static_cast<uint8_t>(modes01 & 0x0Fu), static_cast<uint8_t>(modes01 >> 4),
                                   static_cast<uint8_t>(modes2 & 0x0Fu)};
  for (unsigned k = 0; k < 3; ++k) {
    const unsigned m = channelModes[k] & 7u;
    const bool modulated = (channelModes[k] & 8u) != 0;
    const uint8_t passiveFirst = static_cast<uint8_t>((levels >> (2 * k)) & 1u);
    const uint8_t passiveSecond = static_cast<uint8_t>((levels >> (2 * k + 1)) & 1u);
    const unsigned cc = Read16(*this, kChannelRegister[k]);

    // With period 100 and offset 10, a compare value of 111 or more holds the driven outputs
    // passive and a value of exactly 10 holds them active. The continue at the end also skips trap
    // handling and match flags for this channel.
    if (m <= 3 && (cc > top || cc == offset)) {  // fixed levels
      const bool passive = cc > top;
      if (m & 1u) WriteRBitMem(FirstOutput(k), passive ? passiveFirst : static_cast<uint8_t>(passiveFirst ^ 1u));
      if (m & 2u) WriteRBitMem(SecondOutput(k), passive ? passiveSecond : static_cast<uint8_t>(passiveSecond ^ 1u));
      portRowChanged[1] = 1;
      continue;
    }

    if (commutation & 0x04u) {
      // Trap, commutation form.
      if (trapEnabled && (trapControl >> (2 * k) & 1u)) {
        if (trapFalls) {
          WriteRBitMem(FirstOutput(k), static_cast<uint8_t>((trapLevels >> (2 * k)) & 1u));
          g.trapLatched = 1;
        } else if (trapEntry == 1) {
          g.trapLatched = 0;
          WriteRBitMem(FirstOutput(k), static_cast<uint8_t>(ReadPortBit(portPins[1], static_cast<uint8_t>(2 + 2 * k))));
        }
        portRowChanged[1] = 1;
      }
      if (trapEnabled && (trapControl >> (2 * k + 1) & 1u)) {
        if (trapFalls) {
          WriteRBitMem(SecondOutput(k), static_cast<uint8_t>((trapLevels >> (2 * k + 1)) & 1u));
          g.trapLatched = 1;
        } else if (trapEntry == 1) {
          WriteRBitMem(SecondOutput(k), passiveSecond);
        }
        portRowChanged[1] = 1;
      }
      // trapLatched is one flag for all channels. Once a channel sets it, the commutation or
      // compare writes of the channels after it are held back in the same pass, so forced levels
      // are not overwritten.
      if (!g.trapLatched) {
        const unsigned subMode = commutation & 3u;
        if (hall) {
          // The three hall inputs form a number with P3.2 as 4, P3.3 as 2 and P5.4 as 1, so high,
          // low, high gives 5.
          unsigned pattern = static_cast<unsigned>(ReadPortBit(portPins[3], 2) * 4 + ReadPortBit(portPins[3], 3) * 2 +
                                                   ReadPortBit(portPins[5], 4));
          const bool modesOk = (modes01 & 7u) == 3 && ((modes01 >> 4) & 7u) == 3 && (modes2 & 7u) == 3;
          if (modesOk && (subMode == 1 || subMode == 2)) {
            // Each row lists a, b, c, d for BlkComTable. Patterns 1 to 6 activate one first output
            // and one second output on different channels: in sub-mode 1, pattern 5 activates
            // channel 1's first and channel 2's second. Patterns 0 and 7 match nothing and leave
            // all outputs passive.
            static constexpr uint8_t kHall[3][3][4] = {
                {{4, 6, 1, 3}, {1, 5, 2, 6}, {2, 3, 4, 5}},   // sub-mode 1
                {{1, 3, 4, 6}, {2, 6, 1, 5}, {4, 5, 2, 3}},   // sub-mode 2, 0xF9 bit 7 clear
                {{2, 3, 4, 5}, {4, 6, 1, 3}, {1, 5, 2, 6}}};  // sub-mode 2, 0xF9 bit 7 set
            const unsigned table = subMode == 1 ? 0 : (trapLevels & 0x80u) ? 2 : 1;
            const uint8_t* row = kHall[table][k];
            BlkComTable(levels, pattern, k, row[0], row[1], row[2], row[3], 0, modulated, (levels & 0x40u) != 0);
          } else if (modesOk) {
            // Sub-modes 0 and 3: fixed levels (approximate).
            const uint8_t first = static_cast<uint8_t>((levels >> k) & 1u);
            WriteRBitMem(FirstOutput(k), first);
            WriteRBitMem(SecondOutput(k), static_cast<uint8_t>(((levels >> (k + 1)) & 1u) ^ 1u));
            portRowChanged[1] = 1;
          }
        } else if (subMode == 1 || subMode == 2) {
          // Timer-driven sources (approximate): the pattern is periodCount.
          static constexpr uint8_t kTimerTable[3][2][3][4] = {
              {{{0, 1, 0, 0}, {0, 0, 3, 0}, {2, 3, 1, 2}}, {{0, 1, 0, 0}, {0, 0, 1, 2}, {2, 3, 3, 0}}},
              {{{0, 1, 2, 3}, {0, 0, 0, 4}, {3, 4, 1, 2}}, {{0, 1, 3, 4}, {0, 0, 1, 2}, {2, 3, 4, 0}}},
              {{{0, 1, 3, 4}, {2, 3, 0, 5}, {4, 5, 1, 2}}, {{0, 1, 3, 4}, {4, 5, 1, 2}, {2, 3, 5, 0}}}};
          // Channel modes each source needs. They agree with the zero pairs in kTimerTable: source
          // 0 wants mode 1 on channel 0, whose c and d are both 0, and mode 2 on channel 1, whose
          // a and b are.
          static constexpr uint8_t kRequiredModes[3][3] = {{1, 2, 3}, {3, 2, 3}, {3, 3, 3}};
          // Maps bits 6-5 from 1..3 to 0..2. The hall test has already taken the value 0, so the
          // subtraction cannot wrap.
          const unsigned source = ((commutation >> 5) & 3u) - 1;
          const bool modesOk = (modes01 & 7u) == kRequiredModes[source][0] &&
                               ((modes01 >> 4) & 7u) == kRequiredModes[source][1] &&
                               (modes2 & 7u) == kRequiredModes[source][2];
          unsigned pattern = g.periodCount;
          if (pattern == 4 + source) g.periodCount = 0;
          if (modesOk) {
            const uint8_t* row = kTimerTable[source][subMode == 1 ? 0 : 1][k];
            BlkComTable(levels, pattern, k, row[0], row[1], row[2], row[3], 1,
                        modulated && (commutation & 0x80u) != 0, (levels & 0x40u) != 0);
          }
        }
      }
    } else {
      // Trap, compare form.
      if (trapEnabled && (m == 1 || m == 3) && (trapControl >> (2 * k) & 3u)) {
        if (trapFalls) {
          WriteRBitMem(FirstOutput(k), static_cast<uint8_t>((trapLevels >> (2 * k)) & 1u));
          if (m == 3) WriteRBitMem(SecondOutput(k), static_cast<uint8_t>((trapLevels >> (2 * k + 1)) & 1u));
          g.trapLatched = 1;
          portRowChanged[1] = 1;
        } else if (trapEntry == 1 && periodFlag) {
          // Reached only when P1.1 was high at the last call and still is, and the period flag is
          // set. Clearing the latch lets the compare code below set the outputs again in this same
          // pass.
          g.trapLatched = 0;
          WriteRBitMem(FirstOutput(k), passiveFirst);
          if (m == 3) WriteRBitMem(SecondOutput(k), passiveSecond);
          portRowChanged[1] = 1;
        }
      }
      if (trapEnabled && m == 2 && (trapControl >> (2 * k + 1) & 1u)) {
        if (trapFalls) {
          WriteRBitMem(SecondOutput(k), static_cast<uint8_t>((trapLevels >> (2 * k + 1)) & 1u));
          g.trapLatched = 1;
          portRowChanged[1] = 1;
        } else if (trapEntry == 1 && periodFlag) {
          g.trapLatched = 0;
          WriteRBitMem(SecondOutput(k), passiveSecond);
          portRowChanged[1] = 1;
        }
      }
      // Compare outputs.
      if (!g.trapLatched && (m == 1 || m == 3)) {
        WriteRBitMem(FirstOutput(k), count >= cc ? static_cast<uint8_t>(passiveFirst ^ 1u) : passiveFirst);
        portRowChanged[1] = 1;
      }
      if (!g.trapLatched && (m == 2 || m == 3)) {
        uint8_t value = passiveSecond;
        // Adding the offset makes the second output switch earlier on the way up and later on the
        // way down. With compare value 50 and offset 10 it is active from 40, the first output
        // from 50, which leaves a gap between the two.
        if (count + offset >= cc) {
          value = static_cast<uint8_t>(passiveSecond ^ 1u);
          if (modulated) value = static_cast<uint8_t>(ReadPortBit(portPins[1], 0) ^ ((levels >> 6) & 1u));
        }
        WriteRBitMem(SecondOutput(k), value);
        portRowChanged[1] = 1;
      }
    }

    // Match flags, once per crossing of cc in each direction.
    if (!g.trapLatched) {
      int32_t& latch = g.compareMatched[k];
      // Rearms the match when the count is below the compare value on the way up, or at the top as
      // the direction turns. With compare value 50, a step from 48 to 52 sets the flag once and 56
      // sets nothing.
      if ((!g.countDown && count < cc) || (g.countDown && count >= period)) latch = 0;
      if (!g.countDown && count >= cc && !latch) {
        latch = 1;
        flags |= static_cast<uint8_t>(1u << (2 * k));
      } else if (g.countDown && count <= cc && !latch) {
        latch = 1;
        flags |= static_cast<uint8_t>(1u << (2 * k + 1));
      }
    }

    // Capture on the first output's pin.
    if (m >= 5) {
      const int pin = ReadPortBit(portPins[1], static_cast<uint8_t>(2 + 2 * k));
      int32_t& latch = lastPinLevel[kLatchChannelCapture + k];
      // An edge needs a known previous level of 0 or 1. The latch is refreshed only while the
      // channel is in a capture mode, so the first look after a mode change compares with the
      // level last seen there.
      const bool rising = latch == 0 && pin == 1, falling = latch == 1 && pin == 0;
      latch = pin;
      if (rising && m != 6) flags |= static_cast<uint8_t>(1u << (2 * k));
      if (falling && m != 5) flags |= static_cast<uint8_t>(1u << (2 * k + 1));
      if ((rising && m != 6) || (falling && m != 5)) {
        // Stores the count after this call's ticks were added, so a capture is no finer than one
        // clocking step.
        WriteRByteMem(kChannelRegister[k], static_cast<uint8_t>(count));
        WriteRByteMem(static_cast<uint8_t>(kChannelRegister[k] + 1), static_cast<uint8_t>(count >> 8));
      }
    }
  }
  if (trapEnabled) lastPinLevel[kLatchTrap] = trapPin;

  // 5. Write-back of the flags and the trap flag.
  uint8_t flagsOut = static_cast<uint8_t>(flagsIn | flags);
  if (upDown) {
    if (periodFlag) flagsOut |= 0x40u;
    if (g.countDown) flagsOut |= 0x80u;
  } else if (periodFlag) {
    flagsOut |= 0x80u;
  }
  WriteRByteMem(0xE5, flagsOut);
  if (g.trapLatched) WriteRByteMem(trapAddress, static_cast<uint8_t>(ReadRByteMem(trapAddress) | 0x40u));
}
