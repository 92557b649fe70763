// The chip variant predicates over the registered chip record.
#include <gtest/gtest.h>

#include "debug/simulator/tests/FlatHost.h"

namespace {

// A chip record is built for a type code, registered with Set_SIM_Ref, and the predicates are then
// asked about it; they take no argument, so the registration must come first. The expected answers
// are mostly kind numbers rather than yes or no. Each test resets the module state, so that no
// record local to a test stays registered after it.
struct Expected {
  uint16_t code;
  int ccu, pwm, compareTimer, watchdog, pca, adc;
};

TEST(ChipPredicates, AnswersOfListedAndUnlistedCodes) {
  // Neighbouring variants can differ in a single column: codes 14 and 72 share the PWM, watchdog
  // and converter kinds, and only 72 has the capture/compare unit.
  const Expected cases[] = {
      {4, 0, 0, 0, 0, 0, 0},     // 80C51: nothing
      {14, 0, 2, 0, 6, 0, 3},    // 80C552: no capture/compare unit
      {72, 1, 2, 0, 6, 0, 3},    // 87C552
      {16, 1, 2, 0, 6, 0, 2},    // 80C562
      {43, 1, 2, 0, 6, 0, 5},    // 80CE558
      {45, 1, 2, 0, 6, 0, 4},    // 80C592
      {42, 0, 1, 0, 0, 0, 0},    // 83C752
      {35, 0, 0, 3, 5, 0, 0},    // 80C515
      {37, 0, 0, 4, 5, 0, 0},    // 80C517
      {120, 0, 0, 5, 5, 0, 0},   // 83C508
      {125, 0, 0, 6, 5, 0, 0},   // DS87C550
      {136, 0, 0, 0, 1, 1, 0},   // 80C51RA+
      {10, 0, 0, 0, 2, 0, 0},    // 80C528
      {71, 0, 0, 0, 3, 0, 1},    // 87C550
      {76, 0, 0, 0, 3, 1, 0},    // 80C575
      {107, 0, 0, 0, 4, 0, 0},   // DS80C320
      {176, 0, 0, 0, 7, 0, 0},   // TS80C31X2
      {181, 0, 0, 0, 7, 1, 0},   // TS8xC51RB2
      {183, 0, 0, 0, 7, 1, 0},   // TS8xC51RD2
      {27, 0, 0, 0, 0, 1, 0},    // 80C51FA
      {1000, 0, 0, 0, 0, 0, 0},  // beyond the table
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.code);
    ChipInfo chip = MakeChip(e.code);
    Set_SIM_Ref(&chip);
    EXPECT_EQ(HasCaptureCompareUnit(), e.ccu);
    EXPECT_EQ(PwmKind(), e.pwm);
    EXPECT_EQ(CompareTimerKind(), e.compareTimer);
    EXPECT_EQ(WatchdogKind(), e.watchdog);
    EXPECT_EQ(HasPca(), e.pca);
    EXPECT_EQ(AdcKind(), e.adc);
  }
  ResetGlimmerModuleState();
}

TEST(ChipPredicates, Timer2FollowsTheTimerCount) {
  // The type code stays 4 throughout, so only the timer count can change the answer: 2 gives 0, 3
  // gives 1.
  for (uint8_t timers : {1, 2, 3}) {
    ChipInfo chip = MakeChip(4, timers);
    Set_SIM_Ref(&chip);
    EXPECT_EQ(HasTimer2(), timers > 2 ? 1 : 0) << +timers;
  }
  ResetGlimmerModuleState();
}

TEST(ChipPredicates, NoRegisteredChipReadsAsNoPeripherals) {
  // Reset first, so the result does not depend on which tests ran before.
  ResetGlimmerModuleState();
  EXPECT_EQ(WatchdogKind() + HasPca() + AdcKind() + PwmKind() + CompareTimerKind() + HasCaptureCompareUnit() +
                HasTimer2(),
            0);
  EXPECT_EQ(GetSimDLLInstance(), nullptr);
}

}  // namespace
