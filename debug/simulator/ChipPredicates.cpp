// Chip variant predicates: a 256-entry table of ChipTraits built at compile
// time from the code lists of each trait, and the module-wide state.
#include "debug/simulator/ChipPredicates.h"

#include <array>
#include <initializer_list>
#include <mutex>

// Shared by the whole simulator: it holds the registered chip as well as running state such as the
// second timer's direction, period count, trap latch and match latches.
GlimmerModuleState gGlimmer;

// Puts every member back to its default, so the chip registration goes together with the timer
// state. It does not take the registration lock itself.
void ResetGlimmerModuleState() { gGlimmer = GlimmerModuleState{}; }

namespace {

// Expects the caller to hold SimRegistrationLock; locking here would block, as std::mutex is not
// recursive. The chip pointer is stored without ownership, so the chip must outlive its
// registration. Null selects kNoChipTraits and two timers.
void Register(const ChipInfo* chip) {
  gGlimmer.chip = chip;
  gGlimmer.traits = chip != nullptr ? &TraitsOfChipType(chip->chipType) : &kNoChipTraits;
  gGlimmer.timerCount = chip != nullptr ? chip->timerCount : 2;
}

}  // namespace

// A local static is built at first use and thread-safely, so the lock works even when called
// during the start-up of other static objects.
std::mutex& SimRegistrationLock() {
  static std::mutex lock;
  return lock;
}

void Set_SIM_Ref(const ChipInfo* chip) {
  std::lock_guard<std::mutex> hold(SimRegistrationLock());
  Register(chip);
}

// Acts only if this chip is still the registered one: after registering A and then B, withdrawing
// A leaves B in place.
void Withdraw_SIM_Ref(const ChipInfo* chip) {
  std::lock_guard<std::mutex> hold(SimRegistrationLock());
  if (gGlimmer.chip == chip) Register(nullptr);
}

// Registers the fallback only when no chip is registered. The lock is held through hold_ for the
// scope's lifetime, so the same thread must not call Set_SIM_Ref, Withdraw_SIM_Ref or open a
// second scope meanwhile.
SimChipScope::SimChipScope(const ChipInfo* fallback) : hold_(SimRegistrationLock()), previous_(gGlimmer.chip) {
  if (previous_ == nullptr) Register(fallback);
}

// Undoes the fallback. hold_ is a member and is destroyed after this body, so the restore is done
// before it goes.
SimChipScope::~SimChipScope() {
  if (gGlimmer.chip != previous_) Register(previous_);
}

void* GetSimDLLInstance() { return gGlimmer.instance; }

namespace {

constexpr unsigned kTableSize = kChipTraitsTableSize;

// Both ends are included; a single code is written with first equal to last.
struct CodeRange {
  uint16_t first;
  uint16_t last;
};

using Table = std::array<ChipTraits, kTableSize>;

// The external-interrupt pins of a family and whether it samples more inputs.
constexpr void DeriveInputs(ChipTraits& c) {
  using F = InterruptFamily;
  // Default inputs are P3.2 and P3.3. Two families move them to port 1: C752 to P1.5 and P1.6,
  // C366 to P1.3 and P1.1.
  c.intPort = 3;
  c.int0Bit = 2;
  c.int1Bit = 3;
  if (c.interrupts == F::C752) {
    c.intPort = 1;
    c.int0Bit = 5;
    c.int1Bit = 6;
  } else if (c.interrupts == F::C366) {
    c.intPort = 1;
    c.int0Bit = 3;
    c.int1Bit = 1;
  }
  switch (c.interrupts) {
    case F::C515: case F::C508: case F::C504: case F::Dallas: case F::Dallas320: case F::C366:
      c.extraInputs = 1;
      break;
    default:
      c.extraInputs = 0;
      break;
  }
}

// Runs the setter on each table entry in the ranges. A code beyond the table would stop the build,
// since an out-of-range access is not allowed in constant evaluation.
template <typename Setter>
constexpr void ForCodes(Table& table, std::initializer_list<CodeRange> ranges, Setter set) {
  for (const CodeRange& r : ranges)
    for (unsigned code = r.first; code <= r.last; ++code) set(table[code]);
}

// Each setter touches only its own fields, so one code collects traits from several lists: code 16
// gets the capture/compare unit, PWM kind 2, watchdog kind 6, ADC kind 2 and family C562.
// DeriveInputs has to run last because it reads the family.
constexpr Table BuildTraits() {
  Table t{};
  // clang-format off
  ForCodes(t, {{16, 17}, {43, 46}, {72, 75}, {81, 84}, {153, 155}, {160, 162}},
           [](ChipTraits& c) { c.captureCompareUnit = 1; c.pwmKind = 2; });
  ForCodes(t, {{14, 15}}, [](ChipTraits& c) { c.pwmKind = 2; });
  ForCodes(t, {{42, 42}, {96, 96}}, [](ChipTraits& c) { c.pwmKind = 1; });

  ForCodes(t, {{33, 35}, {170, 173}}, [](ChipTraits& c) { c.compareTimerKind = 3; });
  ForCodes(t, {{37, 37}, {39, 40}}, [](ChipTraits& c) { c.compareTimerKind = 4; });
  // Kinds 5 and 6 select the register addresses in the capture/compare unit: the first timer's
  // control is at 0xF1 for 5 and at 0xC1 for 6.
  ForCodes(t, {{120, 121}}, [](ChipTraits& c) { c.compareTimerKind = 5; });
  ForCodes(t, {{63, 64}, {125, 125}}, [](ChipTraits& c) { c.compareTimerKind = 6; });

  ForCodes(t, {{136, 148}, {157, 159}}, [](ChipTraits& c) { c.watchdogKind = 1; });
  ForCodes(t, {{10, 11}, {65, 67}}, [](ChipTraits& c) { c.watchdogKind = 2; });
  ForCodes(t, {{71, 71}, {76, 78}, {102, 102}, {114, 114}}, [](ChipTraits& c) { c.watchdogKind = 3; });
  ForCodes(t, {{107, 109}, {123, 124}}, [](ChipTraits& c) { c.watchdogKind = 4; });
  ForCodes(t, {{33, 35}, {37, 37}, {39, 40}, {63, 64}, {120, 121}, {125, 125}},
           [](ChipTraits& c) { c.watchdogKind = 5; });
  ForCodes(t, {{14, 17}, {43, 46}, {72, 75}, {81, 84}, {153, 155}}, [](ChipTraits& c) { c.watchdogKind = 6; });
  ForCodes(t, {{176, 183}}, [](ChipTraits& c) { c.watchdogKind = 7; });
  // Watchdog start rules: SWDT in IEN1 (0xB8, or 0xA9 on the 8xC504); EWT in WDCON 0xD8.
  auto start = [](WatchdogStart rule, uint8_t sfr, uint8_t bit) {
    // Captures by copy because the returned setter outlives the parameters of start.
    return [=](ChipTraits& c) { c.watchdogStart = rule; c.watchdogStartSfr = sfr; c.watchdogStartBit = bit; };
  };
  ForCodes(t, {{33, 35}, {37, 37}, {39, 40}, {120, 121}}, start(WatchdogStart::StartBit, 0xB8, 6));
  ForCodes(t, {{63, 64}}, start(WatchdogStart::StartBit, 0xA9, 6));
  ForCodes(t, {{107, 109}, {123, 125}}, start(WatchdogStart::EnableBit, 0xD8, 1));

  ForCodes(t, {{27, 27}, {50, 52}, {54, 56}, {76, 78}, {136, 148}, {163, 166}, {181, 183}},
           [](ChipTraits& c) { c.pca = 1; });

  // PerformADC branches on these numbers: kinds 1 and 2 convert 8 bits, kind 3 chooses 8 or 10 by
  // bit 7 of 0xA2, and the others convert 10.
  ForCodes(t, {{71, 71}, {102, 102}, {114, 114}}, [](ChipTraits& c) { c.adcKind = 1; });
  ForCodes(t, {{16, 17}}, [](ChipTraits& c) { c.adcKind = 2; });
  ForCodes(t, {{14, 15}, {72, 72}}, [](ChipTraits& c) { c.adcKind = 3; });
  ForCodes(t, {{45, 46}, {81, 84}}, [](ChipTraits& c) { c.adcKind = 4; });
  ForCodes(t, {{43, 44}, {73, 73}}, [](ChipTraits& c) { c.adcKind = 5; });

  using F = InterruptFamily;
  auto family = [](F f) { return [f](ChipTraits& c) { c.interrupts = f; }; };
  ForCodes(t, {{2, 2}, {5, 5}, {57, 61}, {149, 150}, {176, 180}}, family(F::I8052));
  ForCodes(t, {{151, 152}}, family(F::I8052TwoLevel));
  ForCodes(t, {{8, 9}, {62, 62}}, family(F::C451));
  ForCodes(t, {{21, 21}, {95, 95}}, family(F::C751));
  ForCodes(t, {{93, 94}}, family(F::C750));
  ForCodes(t, {{27, 27}, {50, 52}, {54, 56}, {78, 78}, {136, 148}, {157, 159}, {181, 183}}, family(F::Pca));
  ForCodes(t, {{76, 77}}, family(F::C575));
  ForCodes(t, {{42, 42}, {96, 96}}, family(F::C752));
  ForCodes(t, {{66, 66}}, family(F::C524));
  ForCodes(t, {{71, 71}, {102, 102}, {114, 114}}, family(F::C550));
  ForCodes(t, {{117, 119}}, family(F::C453));
  ForCodes(t, {{163, 166}}, family(F::C66x));
  ForCodes(t, {{14, 15}, {72, 72}, {153, 155}, {45, 46}, {74, 75}, {81, 84}}, family(F::C552));
  ForCodes(t, {{43, 44}, {73, 73}}, family(F::C552Ext));
  ForCodes(t, {{160, 162}}, family(F::C552Four));
  ForCodes(t, {{16, 17}}, family(F::C562));
  ForCodes(t, {{127, 128}}, family(F::C366));
  ForCodes(t, {{108, 109}, {123, 124}}, family(F::Dallas));
  ForCodes(t, {{107, 107}}, family(F::Dallas320));
  ForCodes(t, {{33, 35}, {169, 173}}, family(F::C515));
  ForCodes(t, {{63, 64}, {125, 125}}, family(F::C504));
  ForCodes(t, {{37, 37}, {39, 40}}, family(F::C517));
  ForCodes(t, {{120, 121}}, family(F::C508));
  // clang-format on
  for (ChipTraits& c : t) DeriveInputs(c);
  return t;
}

}  // namespace

constexpr std::array<ChipTraits, kChipTraitsTableSize> kChipTraitsTable = BuildTraits();
// Goes through DeriveInputs like the table entries, so the interrupt pins are filled in even with
// no chip registered.
constexpr ChipTraits kNoChipTraits = [] {
  ChipTraits c{};
  DeriveInputs(c);
  return c;
}();


// This and the queries below look up the traits at each call, so their answers change as soon as
// another chip is registered.
int HasCaptureCompareUnit() { return CurrentChipTraits().captureCompareUnit; }
int PwmKind() { return CurrentChipTraits().pwmKind; }
int CompareTimerKind() { return CurrentChipTraits().compareTimerKind; }
int WatchdogKind() { return CurrentChipTraits().watchdogKind; }
// Timers 0 and 1 make up a count of 2, so only a count of 3 or more means timer 2 is present.
int HasTimer2() { return RegisteredTimerCount() > 2 ? 1 : 0; }
int HasPca() { return CurrentChipTraits().pca; }
int AdcKind() { return CurrentChipTraits().adcKind; }
