// The chip variant predicates and the module-wide state of the simulator
// library: the registered chip record, the instance handle and the step
// counts the prescalers share.
//
// Every per-derivative fact the predicates answer lives in one constexpr
// table indexed by the chip type code (ChipTraits), built at compile time
// from lists of codes; a code outside the table, or no registered record,
// reads as a plain 8051 with no peripherals beyond timer 0. Set_SIM_Ref
// looks the record's traits and timer count up once, so the step and the
// peripheral models read them without a test or a look-up (callgrind on the
// benchmark: 869 to 843 instructions a step); a record changed after its
// registration takes effect when it is registered again.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "common/ChipRecords.h"

// Interrupt source list of a chip family.
enum class InterruptFamily : uint8_t {
  Default,    // 80C51: six sources, two levels
  I8052,      // 8052: six sources, four levels with IPH 0xB7
  I8052TwoLevel,  // 8052 without IPH (codes 151, 152)
  C451,       // 80C451: five sources, one level
  C751,       // 8xC751
  C750,       // 8xC750
  Pca,        // 8xC51FA and relatives: seven sources with the PCA
  C575,       // 8xC575
  C752,       // 8xC752
  C524,       // 87C524
  C550,       // 87C550 group
  C453,       // 8xC453
  C66x,       // 89C66x
  C552,       // 80C552 family, two levels
  C552Ext,    // 80CE558, 83CE558, 89CE558: INT1 also from 0xF9.5
  C552Four,   // 80C591 family: four levels
  C562,       // 8xC562
  C366,       // 8xC366
  Dallas,     // DS87C520 family: thirteen sources
  Dallas320,  // DS80C320: twelve sources
  C515,       // 80C515 family
  C504,       // 8xC504 family
  C517,       // 80C517 family
  C508,       // 8xC508
};

// What starts a chip's watchdog.
enum class WatchdogStart : uint8_t {
  FirstRefresh,  // the first 0x1E, 0xE1 sequence written to 0xA6
  StartBit,      // a start bit (SWDT); once set the watchdog runs until a reset
  EnableBit,     // an enable bit (EWT); the watchdog runs while it is set
};

struct ChipTraits {
  uint8_t captureCompareUnit;  // 80C552-style capture/compare unit with PWM outputs
  uint8_t pwmKind;             // 0, 1, 2
  uint8_t compareTimerKind;    // 0, 3, 4, 5, 6
  uint8_t watchdogKind;        // 0 to 7
  uint8_t pca;                 // programmable counter array
  uint8_t adcKind;             // 0 to 5
  InterruptFamily interrupts;
  WatchdogStart watchdogStart;
  uint8_t watchdogStartSfr, watchdogStartBit;  // the bit of StartBit and EnableBit
  // Derived from the interrupt family for the external-interrupt sampling.
  uint8_t intPort;             // port of the INT0 and INT1 pins: 3, or 1 (8xC752, 8xC366)
  uint8_t int0Bit, int1Bit;    // their bit numbers
  uint8_t extraInputs;         // the family samples further inputs after INT0 and INT1
};

inline constexpr unsigned kChipTraitsTableSize = 256;
extern const std::array<ChipTraits, kChipTraitsTableSize> kChipTraitsTable;
extern const ChipTraits kNoChipTraits;

// Module-wide state, one copy for the process.
struct GlimmerModuleState {
  const ChipInfo* chip = nullptr;  // registered by Set_SIM_Ref; the caller keeps it alive
  const ChipTraits* traits = &kNoChipTraits;  // the registered chip's traits, found by Set_SIM_Ref
  uint8_t timerCount = 2;          // the registered record's number of timers (2 when none)
  void* instance = nullptr;        // returned by GetSimDLLInstance; never filled
  uint8_t timer2Prescale = 0;      // steps counted for the timer 2 and compare timer prescalers
  uint8_t pwmPrescale = 0;         // steps counted for the PWM and second compare timer prescalers
  uint8_t unitPrescale = 0;        // steps of the capture/compare unit's divide-by-two clock
  int32_t captureCompareMatched[9] = {};  // match latches: unit channels 0-3, PCA modules 0-4
  int32_t compareMatched[5] = {};  // match latches of the timer 2 compare channels 0-4
  int32_t cmMatched[8] = {};       // match latches of the concurrent compare registers CM0-CM7
  int32_t comSetMatched = 0;       // 80C517 set compare
  int32_t comClrMatched = 0;       // 80C517 clear compare
  int32_t pwmPeriodMatched = 0;    // 8xC752 PWM period
  uint8_t compareTimerPrescale = 0;  // steps counted for the 80C517 compare timer's divided clocks
  uint8_t periodCount = 0;         // 8xC504/508 second timer: periods (up) or bottoms (up and down)
  int32_t countDown = 0;           // the second timer counts down
  int32_t trapLatched = 0;         // the outputs are trapped
};

extern GlimmerModuleState gGlimmer;

// Clears the module-wide state (no chip registered); for tests.
void ResetGlimmerModuleState();

void Set_SIM_Ref(const ChipInfo* chip);

// The registration is process-wide, and a simulator may run on a thread of
// its own (the virtual emulator's target) beside the device that registered
// its record. Set_SIM_Ref and Withdraw_SIM_Ref take this lock; a
// SimChipScope holds it while that thread steps, so the registered record
// stays registered and alive meanwhile (its owner withdraws it under the
// lock before the record goes); with none registered, the scope registers
// its fallback until its end.
std::mutex& SimRegistrationLock();
// No record registered any more if `chip` is the registered one.
void Withdraw_SIM_Ref(const ChipInfo* chip);

class SimChipScope {
 public:
  explicit SimChipScope(const ChipInfo* fallback);
  ~SimChipScope();
  SimChipScope(const SimChipScope&) = delete;
  SimChipScope& operator=(const SimChipScope&) = delete;

 private:
  std::lock_guard<std::mutex> hold_;
  const ChipInfo* previous_;
};
void* GetSimDLLInstance();

// Traits of a chip type code.
inline const ChipTraits& TraitsOfChipType(uint16_t chipType) {
  return chipType < kChipTraitsTableSize ? kChipTraitsTable[chipType] : kNoChipTraits;
}
// Traits of the registered chip (those of a plain 8051 when none is registered).
inline const ChipTraits& CurrentChipTraits() { return *gGlimmer.traits; }
// Number of timers of the registered chip (2 when none is registered).
inline unsigned RegisteredTimerCount() { return gGlimmer.timerCount; }
// The 80C552 families keep TM2IR, CTH0/CTH1 and CMH0-CMH2 where an 8052 has
// T2CON, TL2/TH2 and RCAP2: the 80C552 and 83C552 too, whose capture/compare
// unit is not modelled.
inline bool HasTm2irAtT2con(const ChipTraits& c) {
  using F = InterruptFamily;
  return c.captureCompareUnit || c.interrupts == F::C552 || c.interrupts == F::C552Ext ||
         c.interrupts == F::C552Four || c.interrupts == F::C562;
}
// Whether SFR 0xC8 is an 8052 T2CON, whose TCLK makes timer 2 the serial
// port's baud clock: with two timers there is no T2CON, and on the 80C552
// families (TM2IR) and the compare-timer variants bit 4 means something else.
inline bool Has8052T2con(const ChipTraits& c, unsigned timers) {
  return timers > 2 && !HasTm2irAtT2con(c) && c.compareTimerKind != 3 && c.compareTimerKind != 4 &&
         c.compareTimerKind != 5;
}

int HasCaptureCompareUnit();
int PwmKind();
int CompareTimerKind();
int WatchdogKind();
int HasTimer2();
int HasPca();
int AdcKind();
