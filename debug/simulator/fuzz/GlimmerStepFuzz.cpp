// Fuzz target of the simulator's step: any chip type code and timer count,
// any SFR contents, pin images, data size and program run for a bounded
// number of steps on the flat host, so every peripheral model meets
// register values and programs no test thought of. Each input runs twice,
// by SimStep over the host's calls and by the fast run over its arrays
// (with the step where the fast run stops), and the two must end in the
// same state: any difference aborts as a finding.
//
// Input: bytes 0-1 the chip type code (low byte first), byte 2 the timer
// count (1 + byte mod 3), byte 3 the data size answer (a zero byte gives
// 256), bytes 4-131 the SFRs 0x80-0xFF after the reset, bytes 132-139 the
// pin images P0-P7, the rest the program at code address 0. Missing bytes
// read as zero.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "debug/simulator/tests/FlatHost.h"

namespace {

constexpr int kSteps = 3000;
constexpr size_t kHeader = 140;

struct Run {
  std::unique_ptr<FlatHost> host = std::make_unique<FlatHost>();
  GlimmerModuleState module;
};

// The state both ways must share after the run.
bool SameState(Run& a, Run& b) {
  FlatHost& x = *a.host;
  FlatHost& y = *b.host;
  for (unsigned i = 0; i < 256; ++i)
    if (x.Data(static_cast<uint8_t>(i)) != y.Data(static_cast<uint8_t>(i))) return false;
  for (unsigned i = 0x80; i < 0x100; ++i)
    if (x.Sfr(static_cast<uint8_t>(i)) != y.Sfr(static_cast<uint8_t>(i))) return false;
  if (std::memcmp(&x.XData(0), &y.XData(0), 0x10000) != 0) return false;
  const TMemoryAcc& m = x;
  const TMemoryAcc& n = y;
  return x.pc == y.pc && x.prevPc == y.prevPc && x.cycleCount == y.cycleCount && x.entryCount == y.entryCount &&
         x.lastEntryVector == y.lastEntryVector && m.accessError == n.accessError && m.bankBase == n.bankBase &&
         m.goRunning == n.goRunning && m.interruptHold == n.interruptHold &&
         std::memcmp(m.levelInService, n.levelInService, sizeof m.levelInService) == 0 &&
         std::memcmp(m.levelRequest, n.levelRequest, sizeof m.levelRequest) == 0 &&
         std::memcmp(m.portRowChanged, n.portRowChanged, sizeof m.portRowChanged) == 0 &&
         std::memcmp(m.lastPinLevel, n.lastPinLevel, sizeof m.lastPinLevel) == 0 && m.txBitTimes == n.txBitTimes &&
         m.baudDivider == n.baudDivider && m.txBusy == n.txBusy && m.txDone == n.txDone &&
         m.timer0Overflowed == n.timer0Overflowed && m.timer1Overflowed == n.timer1Overflowed &&
         m.timer2Overflowed == n.timer2Overflowed && m.wdtCount == n.wdtCount && m.wdtPrescale == n.wdtPrescale &&
         m.wdtArmed == n.wdtArmed && m.wdtRunning == n.wdtRunning && m.adcIdle == n.adcIdle &&
         m.adcResult == n.adcResult && m.pcaCompareMode == n.pcaCompareMode && m.pwmRequest == n.pwmRequest &&
         x.callDepth == y.callDepth && std::memcmp(x.callers, y.callers, sizeof x.callers) == 0 &&
         x.executionControlCount == y.executionControlCount && a.module.timer2Prescale == b.module.timer2Prescale &&
         a.module.pwmPrescale == b.module.pwmPrescale && a.module.compareTimerPrescale == b.module.compareTimerPrescale;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  ChipInfo chip = MakeChip(static_cast<uint16_t>(byte(0) | byte(1) << 8), static_cast<uint8_t>(1 + byte(2) % 3));
  Run runs[2];
  for (int way = 0; way < 2; ++way) {
    Run& run = runs[way];
    ResetGlimmerModuleState();
    Set_SIM_Ref(&chip);
    FlatHost& host = *run.host;
    host.dataSize = byte(3) == 0 ? 256 : byte(3);
    for (size_t i = kHeader; i < size && i - kHeader < 0x10000; ++i)
      host.Code(static_cast<uint16_t>(i - kHeader)) = data[i];
    host.SimReset();
    for (unsigned a = 0; a < 128; ++a) host.Sfr(static_cast<uint8_t>(0x80 + a)) = byte(4 + a);
    for (unsigned p = 0; p < 8; ++p) host.portPins[p] = byte(132 + p);
    // A reserved opcode ends a Go run, not these steps: both ways go on.
    host.BeginGo();
    if (way == 0) {
      for (int step = 0; step < kSteps; ++step) {
        host.goRunning = 1;
        host.SimStep();
        if (host.accessError != EC_OK) break;
      }
    } else {
      // The same steps as a Go run of the fast path: SimStep is SimGo.
      host.AttachDirectView(host.DirectView());
      int step = 0;
      while (step < kSteps) {
        host.goRunning = 1;
        const uint32_t ran = host.RunFast(static_cast<uint32_t>(kSteps - step), nullptr);
        step += static_cast<int>(ran);
        if (step >= kSteps || host.accessError != EC_OK) break;
        host.goRunning = 1;
        host.SimStep();
        ++step;
        if (host.accessError != EC_OK) break;
      }
      host.DetachDirectView();
    }
    run.module = gGlimmer;
  }
  Set_SIM_Ref(nullptr);
  if (!SameState(runs[0], runs[1])) {
    std::fprintf(stderr, "the fast run and the step differ: PC %X and %X, cycles %u and %u\n", runs[1].host->pc,
                 runs[0].host->pc, runs[1].host->cycleCount, runs[0].host->cycleCount);
    std::abort();
  }
  return 0;
}
