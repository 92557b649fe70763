// The clock-synthesizer word: the divider search, the stuffing of the
// serial word, the pre-divider code, the IDE's queries and the EETIM value.
#include <gtest/gtest.h>

#include <cstring>

#include "debug/emulator/EmuLink.h"

namespace {

TEST(ClockWord, KnownFrequencies) {
  struct Case {
    float hz;
    uint32_t reference;
    uint32_t word;
    unsigned bits;
    int32_t actual;
  };
  const Case cases[] = {
      // M 3, P 12, Q 3, index bit set, nothing stuffed
      {11059200.0f, 11059200, 0x00049818, 22, 11059200},
      // doubled three times (0x40 and 0x80), M 7, P 125, Q 54, two zeros stuffed
      {50000.0f, 11059200, 0xC0BA3B40, 24, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    auto word = emulink::ComputeClockWord(c.hz, c.reference);
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(word->word, c.word);
    EXPECT_EQ(word->bits, c.bits);
    EXPECT_EQ(word->actual, c.actual);
  }
}

TEST(ClockWord, NoWord) {
  const std::pair<float, uint32_t> cases[] = {
      {100e6f, 11059200},      // above 90 MHz
      {48000.0f, 11059200},    // four doublings: no pre-divider code
      {48828.2f, 11059200},    // the VCO would need eight doublings
      {11059200.0f, 900000},   // reference below 1 MHz
      {11059200.0f, 26000000}, // reference above 25 MHz
      {0.0f, 11059200},
      {-5.0f, 11059200},
  };
  for (auto [hz, reference] : cases) EXPECT_FALSE(emulink::ComputeClockWord(hz, reference).has_value()) << hz << " " << reference;
}

TEST(ClockWord, ActualIsNearTheTargetAcrossTheRange) {
  for (float hz : {50000.0f, 1e6f, 3.579545e6f, 12e6f, 14.7456e6f, 24e6f, 33e6f, 40e6f}) {
    auto word = emulink::ComputeClockWord(hz, emulink::kReference);
    ASSERT_TRUE(word.has_value()) << hz;
    EXPECT_NEAR(word->actual, hz, hz * 0.005) << hz;  // Q stops at its range
    EXPECT_GE(word->bits, 22u);
  }
  EXPECT_EQ(emulink::SynthReference(10), 14745600u);
  EXPECT_EQ(emulink::SynthReference(3), 11059200u);
}

TEST(ClockWord, StuffingAfterThreeOnes) {
  struct Case {
    uint32_t packed, word;
    unsigned bits;
  };
  const Case cases[] = {
      {0x38, 0x38, 23},        // index bit, bits 4 and 5: a 0 after output bit 5
      {0x78, 0xB8, 23},        // the next source bit lands one position up
      {0x30, 0x30, 22},        // no index bit: two ones only
      {0x3FFFF0, 0x7777770, 28},  // all eighteen bits: a 0 after every third
  };
  for (const Case& c : cases) {
    auto word = emulink::StuffClockWord(c.packed);
    EXPECT_EQ(word.word, c.word) << std::hex << c.packed;
    EXPECT_EQ(word.bits, c.bits) << std::hex << c.packed;
  }
}

TEST(HWQuery, Answers) {
  auto query = [](emulink::HWQType type, float value, float* out = nullptr) {
    float data = value;
    int answered = emulink::HWQuery(type, &data, 4, emulink::kReference);
    if (out) *out = data;
    return answered;
  };
  EXPECT_EQ(query(emulink::HWQ_MINTEST, 49999.0f), 0);
  EXPECT_EQ(query(emulink::HWQ_MINTEST, 50000.0f), 1);
  EXPECT_EQ(query(emulink::HWQ_MAXTEST, 40000000.0f), 1);
  EXPECT_EQ(query(emulink::HWQ_MAXTEST, 40000100.0f), 0);
  float out = 0;
  EXPECT_EQ(query(emulink::HWQ_MINVALUE, 0, &out), 1);
  EXPECT_EQ(out, 50000.0f);
  EXPECT_EQ(query(emulink::HWQ_MAXVALUE, 0, &out), 1);
  EXPECT_EQ(out, 40000000.0f);
  EXPECT_EQ(query(emulink::HWQ_ACHIEVABLE, 11059200.0f, &out), 1);
  EXPECT_EQ(out, 11059200.0f);
  EXPECT_EQ(query(emulink::HWQ_ACHIEVABLE, 100e6f, &out), 0);
  EXPECT_EQ(out, 100e6f);  // left as it was
  int flag = 0;
  EXPECT_EQ(emulink::HWQuery(emulink::HWQ_PROGRAMMABLE, &flag, 4, emulink::kReference), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(query(static_cast<emulink::HWQType>(7), 1.0f), 0);
  float data = 50000.0f;
  EXPECT_EQ(emulink::HWQuery(emulink::HWQ_MINTEST, &data, 3, emulink::kReference), 0);
  EXPECT_EQ(emulink::HWQuery(emulink::HWQ_MINTEST, nullptr, 4, emulink::kReference), 0);
}

TEST(EETIM, ValuePerClockAndDivider) {
  EXPECT_EQ(emulink::EETIMValue(11059200.0f, 0x01), 110);
  EXPECT_EQ(emulink::EETIMValue(11059200.0f, 0x00), 55);
  EXPECT_EQ(emulink::EETIMValue(40e6f, 0x01), 400 & 0xFF);  // the low byte
  EXPECT_EQ(emulink::EETIMValue(999999.0f, 0x01), 0);
}

}  // namespace
