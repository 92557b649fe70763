// The successive-approximation A/D converter. ADCS with ADCI clear starts a
// conversion; after 10 machine cycles each result bit takes 2 or 4 cycles,
// found by comparing the trial voltage (computed in floating point from the
// reference voltages) with the channel's input; the last bit sets ADCI and
// clears ADCS. A step reaches at most one bit: when a long instruction
// passes two bit indexes, the skipped bit stays 0; a step past the last
// index determines the last bit, so a conversion always ends. CPU idle abandons a
// conversion, except on kind 3 where 0xA2 bit 6 lets it go on.
#include <algorithm>

#include "debug/simulator/SimRegs.h"
#include "debug/simulator/SimStep.h"

using namespace sim;

void TSimStep::CompareAdcBit(TMemoryAcc& core, unsigned index, float input) {
  core.adcBits = static_cast<uint8_t>(index);
  const unsigned trial = core.adcResult | (1u << (10 - index));
  core.adcTrial = (core.adcRefHigh - core.adcRefLow) * static_cast<float>(trial) / 1024.0f + core.adcRefLow;
  if (core.adcTrial < input) core.adcResult = static_cast<uint16_t>(trial);
}

void TSimStep::PerformADC(uint8_t cycles, int kind) {
  if (ReadRByteMem(kPCON) & 0x01u) {
    if (kind != 3) {
      adcIdle = 1;
      return;
    }
    if ((ReadRByteMem(0xA2) & 0x40u) == 0) return;  // frozen in idle
  }
  const uint8_t adcon = ReadRByteMem(kADCON);
  const float input = analogInput[adcon & 7u];
  if (adcIdle) {
    if ((adcon & 0x08u) && !(adcon & 0x10u)) {
      adcIdle = 0;
      adcCycles = 0;
      adcResult = 0;
      adcBits = 0;
    }
    return;
  }
  if (adcon & 0x10u) return;
  const bool eightBit = kind == 1 || kind == 2 || (kind == 3 && (ReadRByteMem(0xA2) & 0x80u));
  const unsigned cyclesPerBit = (kind == 2 || (kind == 3 && eightBit)) ? 2 : 4;
  if (adcCycles > 10) {
    // A step that passes the last bit index determines the last bit: the
    // conversion always ends, whatever the instruction lengths.
    const unsigned lastIndex = eightBit ? 8 : 10;
    const unsigned index = std::min((adcCycles - 10u) / cyclesPerBit, lastIndex);
    if (index > adcBits) {
      CompareAdcBit(*this, index, input);
      WriteRByteMem(kADCH, static_cast<uint8_t>(adcResult >> 2));
      uint8_t control = ReadRByteMem(kADCON);
      if (!eightBit) {
        control = static_cast<uint8_t>((control & 0x3Fu) | ((adcResult & 3u) << 6));
        WriteRByteMem(kADCON, control);
      }
      if (index == lastIndex) {
        WriteRByteMem(kADCON, static_cast<uint8_t>(control | 0x10u));           // ADCI
        WriteRByteMem(kADCON, static_cast<uint8_t>((control | 0x10u) & ~0x08u));  // then ADCS clear
        adcIdle = 1;
      }
    }
  }
  adcCycles = static_cast<uint8_t>(adcCycles + cycles);
}
