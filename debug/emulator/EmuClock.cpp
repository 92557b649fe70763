// Clock-synthesizer program words. The synthesizer multiplies its reference
// by 2P/Q in a VCO and divides by 2^M; frequencies below the VCO range are
// first doubled d times (undone by a pre-divider of the board, coded in the
// top bits of the word). The search tries, for every Q of the range, the two
// P next to the exact ratio and keeps the first closest. Values are in units
// of 10 Hz with truncating integer division, as the synthesizer's maker
// computes them. The packed word puts the index bit at 3, Q - 2 at bits
// 4-10, M at 11-13 and P - 3 at 15-21 (bit 14, the duty-cycle bit, stays 0);
// the serial interface then needs a 0 after every three 1 bits in a row.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "debug/emulator/EmuLink.h"

namespace emulink {

namespace {

constexpr double kMinFrequency = 50000.0;     // reported to the IDE
constexpr double kMaxFrequency = 40000000.0;  // reported to the IDE

}  // namespace

uint32_t SynthReference(int chipTypeCode) { return chipTypeCode == 10 ? kReferenceType10 : kReference; }

ClockWord StuffClockWord(uint32_t packed) {
  unsigned index = (packed >> 3) & 1;
  ClockWord out{index << 3, 22, 0};
  unsigned run = index, position = 4;
  for (unsigned bit = 4; bit <= 21; ++bit, ++position) {
    if (((packed >> bit) & 1) == 0) {
      run = 0;
      continue;
    }
    out.word |= 1u << position;
    if (++run == 3) {
      ++position;  // the inserted 0
      run = 0;
      ++out.bits;
    }
  }
  return out;
}

std::optional<ClockWord> ComputeClockWord(float hz, uint32_t referenceHz) {
  if (!(hz > 0) || !std::isfinite(hz)) return std::nullopt;
  double f = hz;
  unsigned doublings = 0;
  while (f < 390625.0) {
    f *= 2;
    ++doublings;
  }
  if (doublings >= 4) return std::nullopt;  // below 48828.125 Hz: no pre-divider code
  int64_t target10 = static_cast<int64_t>(f) / 10;
  int64_t ref10 = referenceHz / 10;
  if (ref10 < 100000 || ref10 > 2500000) return std::nullopt;
  if (target10 < 39062 || target10 > 9000000) return std::nullopt;

  int64_t v = target10, c = 1, m = 0;
  while (v < 5000000) {
    v *= 2, c *= 2, ++m;
  }
  if (m > 7) return std::nullopt;  // the M field has three bits
  int64_t qMin = std::max<int64_t>(ref10 * 4 * 2 / v, 3);
  int64_t qMax = std::min<int64_t>(ref10 * 130 * 2 / v + 1, 129);
  int64_t bestP = 4, bestQ = 3, best = ref10 * 4 * 2 / 3;
  int64_t bestDiff = v - best;
  for (int64_t q = qMin; q <= qMax; ++q) {
    int64_t p0 = v * q / (2 * ref10);
    if (p0 < 4 || p0 > 130) continue;
    for (int64_t p = p0; p <= p0 + 1 && p <= 130; ++p) {
      int64_t fp = ref10 * p * 2 / q;
      if (std::llabs(v - fp) < std::llabs(bestDiff)) {
        bestP = p, bestQ = q, best = fp, bestDiff = v - fp;
      }
    }
  }
  unsigned index = best > 8000000 ? 1 : 0;
  uint32_t packed = static_cast<uint32_t>(((bestP * 2048 + m * 128 + bestQ - 6146) * 16) + 8 * index);
  ClockWord word = StuffClockWord(packed);
  if (doublings & 1) word.word |= 0x40u << 24;
  if (doublings & 2) word.word |= 0x80u << 24;
  int64_t actual = best / c * 10;
  for (unsigned i = 0; i < doublings; ++i) actual /= 2;
  word.actual = static_cast<int32_t>(actual);
  return word;
}

int HWQuery(HWQType type, void* data, unsigned size, uint32_t referenceHz) {
  if (data == nullptr || size != 4) return 0;
  float value;
  std::memcpy(&value, data, 4);
  switch (type) {
    case HWQ_PROGRAMMABLE: {
      int one = 1;
      std::memcpy(data, &one, 4);
      return 1;
    }
    case HWQ_MINTEST: return value >= kMinFrequency ? 1 : 0;
    case HWQ_MAXTEST: return value <= kMaxFrequency ? 1 : 0;
    case HWQ_MINVALUE: value = static_cast<float>(kMinFrequency); break;
    case HWQ_MAXVALUE: value = static_cast<float>(kMaxFrequency); break;
    case HWQ_ACHIEVABLE: {
      auto word = ComputeClockWord(value, referenceHz);
      if (!word) return 0;
      value = static_cast<float>(word->actual);
      break;
    }
    default: return 0;
  }
  std::memcpy(data, &value, 4);
  return 1;
}

unsigned char EETIMValue(float hz, unsigned char sfr8F) {
  long megahertz = static_cast<long>(hz * 1e-6);
  return static_cast<unsigned char>(megahertz * ((sfr8F & 1) ? 10 : 5));
}

}  // namespace emulink
