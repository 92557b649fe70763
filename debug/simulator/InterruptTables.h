// The interrupt source lists of every chip family as constexpr data: per
// polling position the request condition over SFR bits, the enable bit,
// the two priority bits, the vector and the flag cleared on entry. The poll
// and the entry (Interrupts.cpp) only interpret these rows. Private to the
// simulator library.
#pragma once

#include <array>
#include <cstdint>

#include "debug/simulator/ChipPredicates.h"
#include "debug/simulator/SimRegs.h"

namespace sim::irq {

inline constexpr unsigned kMaxSources = 19;

// How a request condition combines its SFR bits.
enum class Test : uint8_t {
  Any,        // any bit of maskA in sfrA
  Either,     // any bit of maskA in sfrA, or any bit of maskB in sfrB
  Both,       // a bit of maskA in sfrA and a bit of maskB in sfrB
  All,        // every bit of maskA in sfrA
  AllOrAny,   // every bit of maskA in sfrA, or any bit of maskB in sfrB
  I2cTimer,   // the I2C timer request flag of the shared state
  Pwm,        // the PWM request flag of the shared state
  Pca,        // a PCA module 0-3 with its CCON flag and CCAPMn bit 0, or CF with CMOD bit 0
  T2Of552,    // 0xC8.7 with 0xEA.7 set, or 0xEA bits 6 and 4 both set
};

struct Request {
  Test test;
  uint8_t sfrA, maskA, sfrB, maskB;
};

struct Bit {
  uint8_t sfr;  // 0: none
  uint8_t bit;
};

enum class SharedFlag : uint8_t { None, I2cTimer, Pwm };

struct Source {
  Request request;
  Bit enable;
  uint8_t vector;
  Bit clear;           // SFR flag cleared on entry
  SharedFlag shared;   // shared-state flag cleared on entry
  Bit low;             // priority bit of weight 1
  Bit high;            // priority bit of weight 2
};

struct Family {
  uint8_t count;
  Source source[kMaxSources];
};

constexpr uint8_t kIPH = 0xB7;  // the high priority register of the four-level chips
constexpr Bit kNone{0, 0};

constexpr Request R(uint8_t sfr, uint8_t bit) { return {Test::Any, sfr, static_cast<uint8_t>(1u << bit), 0, 0}; }
constexpr Request Either(uint8_t sfrA, uint8_t bitA, uint8_t sfrB, uint8_t bitB) {
  return {Test::Either, sfrA, static_cast<uint8_t>(1u << bitA), sfrB, static_cast<uint8_t>(1u << bitB)};
}
constexpr Request AnyOf(uint8_t sfr, uint8_t mask) { return {Test::Any, sfr, mask, 0, 0}; }
constexpr Request AllOf(uint8_t sfr, uint8_t mask) { return {Test::All, sfr, mask, 0, 0}; }
constexpr Request BothOf(uint8_t sfrA, uint8_t maskA, uint8_t sfrB, uint8_t maskB) {
  return {Test::Both, sfrA, maskA, sfrB, maskB};
}
constexpr Request Special(Test test) { return {test, 0, 0, 0, 0}; }

constexpr Bit B(uint8_t sfr, uint8_t bit) { return {sfr, bit}; }
constexpr Bit IE(uint8_t bit) { return {kIE, bit}; }

// The standard requests.
constexpr Request kIE0 = R(kTCON, 1), kTF0 = R(kTCON, 5), kIE1 = R(kTCON, 3), kTF1 = R(kTCON, 7);
constexpr Request kSerial = Either(kSCON, 0, kSCON, 1);
constexpr Request kTimer2 = Either(kT2CON, 7, kT2CON, 6);
// The flags their entry clears.
constexpr Bit kClearIE0{kTCON, 1}, kClearTF0{kTCON, 5}, kClearIE1{kTCON, 3}, kClearTF1{kTCON, 7};

constexpr Source S(Request request, Bit enable, uint8_t vector, Bit clear = kNone,
                   SharedFlag shared = SharedFlag::None) {
  return {request, enable, vector, clear, shared, kNone, kNone};
}

// Priority bits of each position.
enum class Levels : uint8_t {
  One,          // a single level: no priority bits
  SameBit,      // IP (and IPH) at the enable bit's number; IEN1 0xE8 pairs with 0xF8 (and 0xF7)
  SameBitFour,  // as SameBit with the high bits from 0xB7 / 0xF7: four levels
  EnableIsLow,  // the enable mask is the low priority: every enabled source has level 1
  Explicit,     // the rows carry their own bits
};

constexpr Family WithLevels(Family family, Levels levels) {
  for (unsigned n = 0; n < family.count; ++n) {
    Source& s = family.source[n];
    switch (levels) {
      case Levels::One:
      case Levels::Explicit:
        break;
      case Levels::EnableIsLow:
        s.low = s.enable;
        break;
      case Levels::SameBit:
      case Levels::SameBitFour:
        s.low = {static_cast<uint8_t>(s.enable.sfr == kIE ? kIP : 0xF8), s.enable.bit};
        if (levels == Levels::SameBitFour) s.high = {static_cast<uint8_t>(s.enable.sfr == kIE ? kIPH : 0xF7), s.enable.bit};
        break;
    }
  }
  return family;
}

// Priority group k of the 80C515, 80C517 and 8xC508: low bit 0xA9.k, high bit 0xB9.k.
constexpr Source G(Source s, uint8_t group) {
  s.low = {0xA9, group};
  s.high = {0xB9, group};
  return s;
}

constexpr Source kDefault0 = S(kIE0, IE(0), 0x03, kClearIE0);
constexpr Source kDefault1 = S(kTF0, IE(1), 0x0B, kClearTF0);
constexpr Source kDefault2 = S(kIE1, IE(2), 0x13, kClearIE1);
constexpr Source kDefault3 = S(kTF1, IE(3), 0x1B, kClearTF1);
constexpr Source kDefault4 = S(kSerial, IE(4), 0x23);
constexpr Source kDefault5 = S(kTimer2, IE(5), 0x2B);

// clang-format off
constexpr Family kDefaultFamily = WithLevels(
    {6, {kDefault0, kDefault1, kDefault2, kDefault3, kDefault4, kDefault5}}, Levels::SameBit);
constexpr Family k8052 = WithLevels(
    {6, {kDefault0, kDefault1, kDefault2, kDefault3, kDefault4, kDefault5}}, Levels::SameBitFour);
constexpr Family kC451 = {5, {kDefault0, kDefault1, kDefault2, kDefault3, kDefault4}};
constexpr Family kC750 = {3, {kDefault0, kDefault1, kDefault2}};
constexpr Family kC751 = {5, {
    kDefault0, kDefault1, kDefault2,
    S(Special(Test::I2cTimer), IE(3), 0x1B),
    S(R(kSCON, 6), IE(4), 0x1B, kNone, SharedFlag::I2cTimer)}};
constexpr Source kPcaSource = S(Special(Test::Pca), IE(6), 0x33);
constexpr Family kPca = WithLevels({7, {
    kDefault0, kDefault1, kDefault2, kDefault3,
    kPcaSource,
    S(kSerial, IE(4), 0x23),
    S(kTimer2, IE(5), 0x2B)}}, Levels::SameBit);
constexpr Family kC575 = WithLevels({7, {
    kDefault0, kDefault1, kDefault2, kDefault3, kDefault4, kDefault5, kPcaSource}}, Levels::SameBit);
constexpr Family kC752 = {7, {
    kDefault0, kDefault1, kDefault2,
    S(Special(Test::Pwm), IE(3), 0x33, kNone, SharedFlag::Pwm),
    S(Special(Test::I2cTimer), IE(5), 0x1B, kNone, SharedFlag::I2cTimer),
    S(R(kSCON, 6), IE(4), 0x23),
    S(R(0xA0, 4), IE(6), 0x2B)}};
constexpr Family kC524 = WithLevels({7, {
    kDefault0,
    S(kTimer2, IE(5), 0x53),
    S(R(0xDA, 7), IE(6), 0x53, B(0xDA, 7)),
    kDefault1, kDefault2, kDefault3,
    S(kSerial, IE(4), 0x23)}}, Levels::SameBit);
constexpr Family kC550 = WithLevels({7, {
    kDefault0, kDefault1, kDefault2, kDefault3, kDefault4,
    S(R(0xC5, 4), IE(5), 0x2B),
    S(R(0xC0, 0), IE(6), 0x33, B(0xC0, 0))}}, Levels::SameBit);
constexpr Family kC453 = WithLevels({7, {
    kDefault0, kDefault1, kDefault2, kDefault3,
    S(R(0xE8, 1), IE(6), 0x33),
    S(kSerial, IE(4), 0x23),
    S(R(0xE8, 0), IE(5), 0x2B)}}, Levels::SameBit);
constexpr Family k66x = [] {
  Family f = WithLevels({8, {
      kDefault0,
      S(R(0xD8, 3), IE(5), 0x53),
      kDefault1, kDefault2, kDefault3,
      S(kSerial, IE(4), 0x23),
      S(kTimer2, B(0xE8, 0), 0x2B),
      kPcaSource}}, Levels::SameBitFour);
  f.source[6].low = {kIP, 7};
  f.source[6].high = {kIPH, 7};
  return f;
}();
constexpr Family Make552(Request int1, Levels levels) {
  return WithLevels({15, {
      kDefault0,
      S(R(0xD8, 3), IE(5), 0x53),
      S(R(0xC5, 4), IE(6), 0x53),
      kDefault1,
      S(R(0xC8, 0), B(0xE8, 0), 0x33),
      S(R(0xC8, 4), B(0xE8, 4), 0x5B),
      S(int1, IE(2), 0x13, kClearIE1),
      S(R(0xC8, 1), B(0xE8, 1), 0x3B),
      S(R(0xC8, 5), B(0xE8, 5), 0x63),
      kDefault3,
      S(R(0xC8, 2), B(0xE8, 2), 0x43),
      S(R(0xC8, 6), B(0xE8, 6), 0x6B),
      S(kSerial, IE(4), 0x23),
      S(R(0xC8, 3), B(0xE8, 3), 0x4B),
      S(Special(Test::T2Of552), B(0xE8, 7), 0x73)}}, levels);
}
constexpr Family k552 = Make552(kIE1, Levels::SameBit);
constexpr Family k552Ext = Make552(Either(kTCON, 3, 0xF9, 5), Levels::SameBit);
constexpr Family k552Four = Make552(kIE1, Levels::SameBitFour);
// The 8xC562: the 80C552 list without the SIO1 source (position 1), its
// converter source vectoring to 0x2B.
constexpr Family k562 = [] {
  Family f = k552;
  for (unsigned n = 1; n + 1 < f.count; ++n) f.source[n] = f.source[n + 1];
  --f.count;
  f.source[1].vector = 0x2B;
  return f;
}();
constexpr Family k366 = WithLevels({12, {
    kDefault0,
    S(R(0xD8, 3), IE(5), 0x53),
    kDefault1,
    S(R(0xC0, 0), B(0xE8, 0), 0x33),
    S(R(0xC0, 4), B(0xE8, 4), 0x5B),
    kDefault2,
    S(R(0xC0, 1), B(0xE8, 1), 0x3B),
    S(R(0xC0, 5), B(0xE8, 5), 0x63),
    kDefault3,
    S(R(0xC0, 2), B(0xE8, 2), 0x43),
    S(R(0xC0, 3), B(0xE8, 3), 0x4B),
    S(R(0xC0, 7), B(0xE8, 7), 0x73)}}, Levels::SameBit);
constexpr Family MakeDallas(uint8_t count) {
  return WithLevels({count, {
      kDefault0, kDefault1, kDefault2, kDefault3,
      S(kSerial, IE(4), 0x23),
      S(kTimer2, IE(5), 0x2B),
      S(Either(0xC0, 0, 0xC0, 1), IE(6), 0x3B),
      S(R(0x91, 4), B(0xE8, 0), 0x43, B(0x91, 4)),
      S(R(0x91, 5), B(0xE8, 1), 0x4B, B(0x91, 5)),
      S(R(0x91, 6), B(0xE8, 2), 0x53, B(0x91, 6)),
      S(R(0x91, 7), B(0xE8, 3), 0x5B, B(0x91, 7)),
      S(R(0xD8, 3), B(0xE8, 4), 0x63, B(0xD8, 3)),
      S(R(0xF9, 1), B(0xE8, 5), 0x6B)}}, Levels::SameBit);
}
constexpr Family kDallas = MakeDallas(13);
constexpr Family kDallas320 = MakeDallas(12);
constexpr Family k515 = {12, {
    G(kDefault0, 0),
    G(S(R(0xC0, 0), B(0xB8, 0), 0x43), 0),
    G(kDefault1, 1),
    G(S(R(0xC0, 1), B(0xB8, 1), 0x4B, B(0xC0, 1)), 1),
    G(kDefault2, 2),
    G(S(R(0xC0, 2), B(0xB8, 2), 0x53, B(0xC0, 2)), 2),
    G(kDefault3, 3),
    G(S(R(0xC0, 3), B(0xB8, 3), 0x5B, B(0xC0, 3)), 3),
    G(S(kSerial, IE(4), 0x23), 4),
    G(S(R(0xC0, 4), B(0xB8, 4), 0x63, B(0xC0, 4)), 4),
    G(S(Either(0xC0, 6, 0xC0, 7), IE(5), 0x2B), 5),
    G(S(R(0xC0, 5), B(0xB8, 5), 0x6B, B(0xC0, 5)), 5)}};
constexpr Family k504 = WithLevels({12, {
    kDefault0,
    S(R(0xD8, 0), B(0xA9, 0), 0x43),
    kDefault1,
    S(R(0x9A, 6), B(0xA9, 1), 0x4B, B(0x9A, 6)),
    kDefault2,
    S(Either(0xCF, 6, 0xD7, 3), B(0xA9, 2), 0x53),
    kDefault3,
    S(R(0xC1, 7), B(0xA9, 3), 0x5B),
    S(kSerial, IE(4), 0x23),
    S(AnyOf(0xE5, 0x3F), B(0xA9, 4), 0x63),
    S(kTimer2, IE(5), 0x2B),
    S(AnyOf(0xE5, 0xC0), B(0xA9, 5), 0xAB)}}, Levels::EnableIsLow);
constexpr Family k517 = {17, {
    G(kDefault0, 0),
    G(S(Either(0x9B, 0, 0x9B, 1), B(0x9A, 0), 0x83), 0),
    G(S(R(0xC0, 0), B(0xB8, 0), 0x43), 0),
    G(kDefault1, 1),
    G(S(R(0xC0, 1), B(0xB8, 1), 0x4B, B(0xC0, 1)), 1),
    G(kDefault2, 2),
    G(S(AnyOf(0xD1, 0xFF), B(0x9A, 2), 0x93), 2),
    G(S(R(0xC0, 2), B(0xB8, 2), 0x53, B(0xC0, 2)), 2),
    G(kDefault3, 3),
    G(S(R(0xE1, 3), B(0x9A, 3), 0x9B, B(0xE1, 3)), 3),
    G(S(R(0xC0, 3), B(0xB8, 3), 0x5B, B(0xC0, 3)), 3),
    G(S(kSerial, IE(4), 0x23), 4),
    G(S(R(0xE1, 4), B(0x9A, 4), 0xA3, B(0xE1, 4)), 4),
    G(S(R(0xC0, 4), B(0xB8, 4), 0x63, B(0xC0, 4)), 4),
    G(S(Either(0xC0, 6, 0xC0, 7), IE(5), 0x2B), 5),
    G(S(R(0xE1, 5), B(0x9A, 5), 0xAB, B(0xE1, 5)), 5),
    G(S(R(0xC0, 5), B(0xB8, 5), 0x6B, B(0xC0, 5)), 5)}};
constexpr Family k508 = {19, {
    G(kDefault0, 0),
    G(S(R(0xC0, 0), B(0xB8, 0), 0x43), 0),
    G(kDefault1, 1),
    G(S(R(0xC0, 1), B(0xB8, 1), 0x4B, B(0xC0, 1)), 1),
    G(kDefault2, 2),
    G(S({Test::AllOrAny, 0xD7, 0x18, 0xFF, 0x40}, B(0x9A, 2), 0x93), 2),
    G(S(R(0xC0, 2), B(0xB8, 2), 0x53, B(0xC0, 2)), 2),
    G(S(R(0xFB, 1), B(0xBE, 2), 0xD3, B(0xFB, 1)), 2),
    G(kDefault3, 3),
    G(S(R(0xF1, 7), B(0x9A, 3), 0x9B), 3),
    G(S(R(0xC0, 3), B(0xB8, 3), 0x5B, B(0xC0, 3)), 3),
    G(S(R(0xFB, 3), B(0xBE, 3), 0xDB, B(0xFB, 3)), 3),
    G(S(kSerial, IE(4), 0x23), 4),
    G(S(BothOf(0xE5, 0x3F, 0xD6, 0x3F), B(0x9A, 4), 0xA3), 4),
    G(S(R(0xC0, 4), B(0xB8, 4), 0x63, B(0xC0, 4)), 4),
    G(S(R(0xFB, 5), B(0xBE, 4), 0xE3, B(0xFB, 5)), 4),
    G(S(R(0xC0, 6), IE(5), 0x2B), 5),
    G(S(BothOf(0xE5, 0xC0, 0xD6, 0xC0), B(0x9A, 5), 0xAB), 5),
    G(S(R(0xC0, 5), B(0xB8, 5), 0x6B, B(0xC0, 5)), 5)}};
// clang-format on

constexpr const Family& FamilyOf(InterruptFamily family) {
  using F = InterruptFamily;
  switch (family) {
    case F::Default: return kDefaultFamily;
    case F::I8052: return k8052;
    case F::I8052TwoLevel: return kDefaultFamily;
    case F::C451: return kC451;
    case F::C751: return kC751;
    case F::C750: return kC750;
    case F::Pca: return kPca;
    case F::C575: return kC575;
    case F::C752: return kC752;
    case F::C524: return kC524;
    case F::C550: return kC550;
    case F::C453: return kC453;
    case F::C66x: return k66x;
    case F::C552: return k552;
    case F::C552Ext: return k552Ext;
    case F::C552Four: return k552Four;
    case F::C562: return k562;
    case F::C366: return k366;
    case F::Dallas: return kDallas;
    case F::Dallas320: return kDallas320;
    case F::C515: return k515;
    case F::C504: return k504;
    case F::C517: return k517;
    case F::C508: return k508;
  }
  return kDefaultFamily;
}

// The rows as the poll reads them: every SFR a family names has a slot in
// the poll's cache, and each row names slots instead of addresses, so the
// cache needs no address arithmetic. Slot 0 is IE, which the poll has read
// before it looks at the rows.
inline constexpr unsigned kMaxPollSfrs = 32;
inline constexpr uint8_t kNoSlot = 0xFF;

struct SlotBit {
  uint8_t slot;  // kNoSlot: no bit
  uint8_t mask;
};

struct PolledSource {
  Test test;
  uint8_t slotA, maskA, slotB, maskB;
  SlotBit enable, low, high;
};

// The positions the bits of a few SFRs give, for a poll that starts from
// the enable (or priority) registers instead of the rows: the bits of
// `sfr` in `bits` give `positions[bit]`.
inline constexpr unsigned kMaxBitSfrs = 4;  // the 8xC508's enables: IE, 0xB8, 0x9A, 0xBE

struct BitSpread {
  uint8_t sfr;
  uint8_t bits;
  uint32_t positions[8];
};

struct BitSpreads {
  uint8_t count;
  BitSpread spread[kMaxBitSfrs];
};

struct PolledFamily {
  uint8_t count;
  uint8_t sfrCount;
  uint8_t sfr[kMaxPollSfrs];  // the SFR of each slot
  uint8_t readBits[kMaxPollSfrs];  // the bits of each slot's SFR a row (or EA) reads
  uint8_t pcaSlot[6];         // CCON 0xD8, CCAPM0-CCAPM3 0xDA-0xDD, CMOD 0xD9 of the PCA request
  uint8_t t2Slot[2];          // 0xEA and TM2IR 0xC8 of the 80C552 timer 2 request
  PolledSource source[kMaxSources];
  BitSpreads enable, low, high;  // the rows' enable and priority bits by SFR
};

constexpr void AddSpread(BitSpreads& spreads, const Bit& b, unsigned position) {
  if (b.sfr == 0) return;
  unsigned i = 0;
  while (i < spreads.count && spreads.spread[i].sfr != b.sfr) ++i;
  if (i == spreads.count) spreads.spread[spreads.count++].sfr = b.sfr;  // more than kMaxBitSfrs do not compile
  spreads.spread[i].bits = static_cast<uint8_t>(spreads.spread[i].bits | 1u << b.bit);
  spreads.spread[i].positions[b.bit] |= 1u << position;
}

constexpr uint8_t SlotOf(PolledFamily& p, uint8_t sfr) {
  for (uint8_t i = 0; i < p.sfrCount; ++i)
    if (p.sfr[i] == sfr) return i;
  p.sfr[p.sfrCount] = sfr;  // more than kMaxPollSfrs SFRs do not compile
  return p.sfrCount++;
}

constexpr SlotBit SlotBitOf(PolledFamily& p, const Bit& b) {
  if (b.sfr == 0) return {kNoSlot, 0};
  const SlotBit slotBit{SlotOf(p, b.sfr), static_cast<uint8_t>(1u << b.bit)};
  p.readBits[slotBit.slot] = static_cast<uint8_t>(p.readBits[slotBit.slot] | slotBit.mask);
  return slotBit;
}

// The slot of `sfr`, noting the bits of it a row reads.
constexpr uint8_t ReadSlotOf(PolledFamily& p, uint8_t sfr, uint8_t bits) {
  const uint8_t slot = SlotOf(p, sfr);
  p.readBits[slot] = static_cast<uint8_t>(p.readBits[slot] | bits);
  return slot;
}

constexpr PolledFamily Polled(const Family& f) {
  PolledFamily p{};
  p.count = f.count;
  ReadSlotOf(p, kIE, 0x80);  // EA
  for (unsigned n = 0; n < f.count; ++n) {
    const Source& s = f.source[n];
    PolledSource& q = p.source[n];
    q.test = s.request.test;
    q.maskA = s.request.maskA;
    q.maskB = s.request.maskB;
    q.slotA = s.request.sfrA != 0 ? ReadSlotOf(p, s.request.sfrA, s.request.maskA) : kNoSlot;
    q.slotB = s.request.sfrB != 0 ? ReadSlotOf(p, s.request.sfrB, s.request.maskB) : kNoSlot;
    q.enable = SlotBitOf(p, s.enable);
    q.low = SlotBitOf(p, s.low);
    q.high = SlotBitOf(p, s.high);
    AddSpread(p.enable, s.enable, n);
    AddSpread(p.low, s.low, n);
    AddSpread(p.high, s.high, n);
    if (s.request.test == Test::Pca) {
      // CCON's flags of modules 0-3 and CF; bit 0 of CCAPM0-CCAPM3 and CMOD.
      constexpr uint8_t kPcaSfrs[6] = {0xD8, 0xDA, 0xDB, 0xDC, 0xDD, 0xD9};
      for (unsigned i = 0; i < 6; ++i) p.pcaSlot[i] = ReadSlotOf(p, kPcaSfrs[i], i == 0 ? 0x8F : 0x01);
    }
    if (s.request.test == Test::T2Of552) {
      p.t2Slot[0] = ReadSlotOf(p, 0xEA, 0xD0);
      p.t2Slot[1] = ReadSlotOf(p, 0xC8, 0x80);
    }
  }
  return p;
}

inline constexpr unsigned kFamilyCount = static_cast<unsigned>(InterruptFamily::C508) + 1;

inline constexpr std::array<PolledFamily, kFamilyCount> kPolledFamilies = [] {
  std::array<PolledFamily, kFamilyCount> t{};
  for (unsigned i = 0; i < kFamilyCount; ++i) t[i] = Polled(FamilyOf(static_cast<InterruptFamily>(i)));
  return t;
}();

constexpr const PolledFamily& PolledFamilyOf(InterruptFamily family) {
  return kPolledFamilies[static_cast<unsigned>(family)];
}

}  // namespace sim::irq
