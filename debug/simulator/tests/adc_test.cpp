// The A/D converter: conversions in floating point, cycles per bit, the
// start and completion flags, idle.
#include "debug/simulator/tests/SimFixture.h"

namespace {

using Adc = SimFixture;

// Starts a conversion on channel `channel` and steps NOPs until ADCI or a
// cycle limit; returns the cycles it took.
uint32_t Convert(FlatHost& host, uint8_t channel, uint8_t instruction = 0x00) {
  host.Sfr(0xC5) = static_cast<uint8_t>(0x08 | channel);
  host.Poke(0, {instruction});
  const uint32_t start = host.cycleCount;
  while (!(host.Sfr(0xC5) & 0x10) && host.cycleCount - start < 500) {
    host.pc = 0;
    host.SimStep();
  }
  return host.cycleCount - start;
}

TEST_F(Adc, TenBitConversionOfHalfTheReference) {
  UseChip(45, 3);  // kind 4
  host->analogInput[3] = 2.5f;
  Convert(*host, 3);
  EXPECT_EQ(host->Sfr(0xC6), 0x7F);
  EXPECT_EQ(host->Sfr(0xC5) & 0xC0, 0xC0);
  EXPECT_EQ(host->Sfr(0xC5) & 0x18, 0x10) << "ADCI set, ADCS clear";
  EXPECT_EQ(host->adcResult, 0x1FF);
}

TEST_F(Adc, ResultsAcrossTheRange) {
  struct Case {
    float volts;
    uint16_t result;
  };
  for (const Case c : {Case{0.0f, 0x000}, Case{5.0f, 0x3FF}, Case{7.0f, 0x3FF}, Case{1.0f, 0x0CC},
                       Case{3.3f, 0x2A3}}) {
    UseChip(45, 3);
    host->analogInput[0] = c.volts;
    Convert(*host, 0);
    // The reference: the largest n whose trial voltage 5 n / 1024 is below the input.
    unsigned expected = 0;
    for (unsigned bit = 0x200; bit != 0; bit >>= 1)
      if (5.0f * static_cast<float>(expected | bit) / 1024.0f < c.volts) expected |= bit;
    EXPECT_EQ(expected, c.result) << c.volts;
    EXPECT_EQ(host->adcResult, c.result) << c.volts;
    EXPECT_EQ(host->Sfr(0xC6), c.result >> 2);
  }
}

TEST_F(Adc, CyclesPerBitByKind) {
  UseChip(45, 3);  // kind 4: 10 bits of 4 cycles after 10: ends at 50
  host->analogInput[0] = 1.0f;
  // The start step, then 50 steps to bring adcCycles to 50, then the step
  // that determines the last bit.
  EXPECT_EQ(Convert(*host, 0), 1u + 50u + 1u);
  UseChip(16, 3);  // kind 2: 8 bits of 2 cycles: ends at 26
  host->analogInput[0] = 1.0f;
  EXPECT_EQ(Convert(*host, 0), 1u + 26u + 1u);
  EXPECT_EQ(host->adcResult & 3u, 0u) << "8-bit result";
}

TEST_F(Adc, LongInstructionsSkipResultBitsButTheConversionEnds) {
  UseChip(16, 3);  // kind 2, 2 cycles a bit
  host->analogInput[0] = 5.0f;
  Convert(*host, 0, 0xA4);  // MUL AB: 4 cycles a step, bit indexes 1, 3, 5, 7, then past 8
  EXPECT_EQ(host->Sfr(0xC5) & 0x10, 0x10) << "a step past the last bit index ends the conversion";
  // Bits of indexes 1, 3, 5, 7 and the last (8) are found; 2, 4, 6 stay 0.
  EXPECT_EQ(host->adcResult, 0x200 | 0x080 | 0x020 | 0x008 | 0x004);
}

TEST_F(Adc, NoStartWhileAdciIsSetAndNoConversionUnasked) {
  UseChip(45, 3);
  host->Sfr(0xC5) = 0x18;  // ADCS with ADCI still set
  for (int i = 0; i < 100; ++i) host->SimStep();
  EXPECT_EQ(host->adcIdle, 1);
  UseChip(45, 3);
  for (int i = 0; i < 100; ++i) host->SimStep();
  EXPECT_EQ(host->Sfr(0xC5), 0) << "a converter nobody started sets nothing";
}

TEST_F(Adc, IdleAbandonsAConversionOfKind1) {
  UseChip(71, 2);
  host->analogInput[0] = 2.0f;
  host->Sfr(0xC5) = 0x08;
  host->SimStep();  // starts
  host->SimStep();
  EXPECT_EQ(host->adcIdle, 0);
  host->Sfr(0x87) = 0x01;
  for (int i = 0; i < 100; ++i) host->SimStep();
  EXPECT_EQ(host->adcIdle, 1);
  EXPECT_EQ(host->Sfr(0xC5) & 0x10, 0);
}

}  // namespace
