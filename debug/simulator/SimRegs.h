// SFR and flag addresses of the 8051 core, and the register helpers that the
// instruction families share (accumulator, PSW, Rn, @Ri, DPTR, stack size).
// Private to the simulator library.
#pragma once

#include <cstdint>

#include "debug/simulator/MemoryAcc.h"

namespace sim {

// SFR byte addresses.
inline constexpr uint8_t kSP = 0x81, kDPL = 0x82, kDPH = 0x83, kDPL1 = 0x84, kDPH1 = 0x85;
inline constexpr uint8_t kAUXR1 = 0x86, kPCON = 0x87, kTCON = 0x88, kTMOD = 0x89;
inline constexpr uint8_t kTL0 = 0x8A, kTL1 = 0x8B, kTH0 = 0x8C, kTH1 = 0x8D;
inline constexpr uint8_t kP0 = 0x80, kP1 = 0x90, kP2 = 0xA0, kP3 = 0xB0;
inline constexpr uint8_t kSCON = 0x98, kSBUF = 0x99, kIE = 0xA8, kWDTRST = 0xA6, kIP = 0xB8;
inline constexpr uint8_t kT2CON = 0xC8, kT2MOD = 0xC9, kRCAP2L = 0xCA, kRCAP2H = 0xCB;
inline constexpr uint8_t kTL2 = 0xCC, kTH2 = 0xCD;
inline constexpr uint8_t kPSW = 0xD0, kACC = 0xE0, kB = 0xF0;
// The PCA.
inline constexpr uint8_t kCCON = 0xD8, kCMOD = 0xD9, kCL = 0xE9, kCH = 0xF9, kCCAPM0 = 0xDA;
inline constexpr uint8_t kCCAP0L = 0xEA, kCCAP0H = 0xFA;
// The 80C552-style capture/compare unit.
inline constexpr uint8_t kTM2CON = 0xEA, kCTCON = 0xEB, kTML2 = 0xEC, kTMH2 = 0xED, kSTE = 0xEE, kRTE = 0xEF;
// The A/D converter.
inline constexpr uint8_t kADCON = 0xC5, kADCH = 0xC6;

// Flag bit addresses.
inline constexpr uint8_t kBitCY = 0xD7, kBitAC = 0xD6, kBitOV = 0xD2, kBitP = 0xD0, kBitTI = 0x99;

inline uint8_t ReadA(TMemoryAcc& m) { return m.ReadRByteMem(kACC); }
inline void WriteA(TMemoryAcc& m, uint8_t value) { m.WriteRByteMem(kACC, value); }
inline unsigned CarryOf(TMemoryAcc& m) { return m.ReadRByteMem(kPSW) >> 7; }

// Data address of Rn in the current bank.
inline uint8_t RegisterAddress(const TMemoryAcc& m, uint8_t opcode) {
  return static_cast<uint8_t>(m.bankBase + (opcode & 7u));
}
// Data address that @Ri points at.
inline uint8_t IndirectAddress(TMemoryAcc& m, uint8_t opcode) {
  return m.ReadByteMem(static_cast<uint8_t>(m.bankBase + (opcode & 1u)));
}

// Operand of the "A, operand" forms, selected by the opcode's low nibble:
// 4 #data, 5 direct, 6-7 @Ri, 8-F Rn.
inline uint8_t ReadSourceOperand(TMemoryAcc& m, uint8_t opcode, uint8_t op1) {
  const unsigned form = opcode & 0x0Fu;
  if (form >= 8) return m.ReadByteMem(RegisterAddress(m, opcode));
  if (form >= 6) return m.ReadByteMem(IndirectAddress(m, opcode));
  if (form == 5) return m.ReadDirectByteMem(op1);
  return op1;
}

// The data pointer in use: DPH/DPL, or DPH1/DPL1 when the second is selected.
struct DptrAddresses {
  uint8_t low, high;
};
inline DptrAddresses SelectedDptr(TMemoryAcc& m) {
  return m.IsSecondDptrSelected(nullptr) ? DptrAddresses{kDPL1, kDPH1} : DptrAddresses{kDPL, kDPH};
}
inline uint16_t ReadDptr(TMemoryAcc& m) {
  const DptrAddresses d = SelectedDptr(m);
  const uint8_t low = m.ReadRByteMem(d.low);
  return static_cast<uint16_t>(m.ReadRByteMem(d.high) << 8 | low);
}

// Size of internal data for the stack arithmetic; a host that answers 0 or
// less gets the full 256 bytes instead of a division by zero.
inline uint32_t StackSpace(TMemoryAcc& m) {
  const int32_t size = m.directView != nullptr ? m.directView->dataSize : m.HereSizeMem(LOC_DEFDATA);
  return size > 0 ? static_cast<uint32_t>(size) : 256u;
}

}  // namespace sim

namespace sim {

// Indexes of lastPinLevel, one per monitored input.
enum PinLatch : unsigned {
  kLatchInt0 = 0,      // INT0 pin
  kLatchInt1 = 1,      // INT1 pin
  kLatchT0 = 2,        // timer 0 counter input P3.4
  kLatchT1 = 3,        // timer 1 counter input P3.5
  kLatchT2 = 4,        // timer 2 counter input P1.0 (P1.7 on the compare-timer variants)
  kLatchT2ex = 5,      // T2EX P1.1
  kLatchReload = 6,    // external reload input P1.5 of the compare-timer variants
  kLatchCapture = 7,   // P1.4 (80C515) or P5.4 (8xC508) setting 0xC1
  kLatchP57 = 8,       // 8xC508 P5.7 setting 0xFC
  kLatchP36 = 9,       // 8xC504 P3.6 setting 0x9A.6
  kLatchDallas = 10,   // Dallas P1.4-P1.7: latches 10 to 13
  kLatchC9 = 14,       // 8xC366 SFR bit 0xC9.0 setting 0xC0.5
  kLatchUnitCount = 15,   // capture/compare unit count input P1.4
  kLatchUnitReset = 16,   // capture/compare unit reset input P1.5
  kLatchUnitCapture = 17, // capture inputs P1.0-P1.3: latches 17 to 20
  kLatchPcaCount = 21,    // PCA count input ECI P1.2
  kLatchPcaModule = 22,   // PCA module pins CEX0-CEX4 P1.3-P1.7: latches 22 to 26
  kLatchCompareCapture = 27,  // timer 2 channel pins P1.0-P1.4 (P5 on kind 5): latches 27 to 31
  // The 8xC504/508 unit shares the latches of the 80C552 unit (no chip has both).
  kLatchTrap = kLatchUnitCount,          // trap input P1.1
  kLatchChannelCapture = kLatchUnitCapture,  // capture inputs P1.2, P1.4, P1.6: latches 17 to 19
};

}  // namespace sim
