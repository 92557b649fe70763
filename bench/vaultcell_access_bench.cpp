// Memory-model access speed: nanoseconds per single-byte logical read and
// write of data, SFR, bit and code space in EMUMODE 2 (host buffers), beside
// the flat test host's HereReadBlock/HereWriteBlock on the same spaces in
// the same run, and their ratio. The simulator reaches memory through the
// device and so through this path on every operand; the target is at most
// twice the flat host per access.
//
// Measured (Release, this machine, shared with other builds): through the
// checked path alone the model took 13-50 ns against the flat host's 2-4 ns
// (4.4 to 11.8 times); with the single-byte fast path over the host buffers
// (TLogicView::ReadLogicBlock/WriteLogicBlock in the header) 2.9-3.3 ns
// against 1.9-2.7 ns, ratios 1.17 to 1.53.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "debug/simulator/tests/FlatHost.h"
#include "libs/vaultcell/Vaultcell.h"

namespace {

// The memory model with the physical slots of a device that has no target.
class HostOnlyModel : public TLogicView {};

constexpr int kRounds = 5;
constexpr uint32_t kAccesses = 4'000'000;

template <typename Access>
double NanosecondsPerAccess(Access access) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < kAccesses; ++i) access(i);
    auto stop = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(stop - start).count() / kAccesses;
    if (ns < best) best = ns;
  }
  return best;
}

struct Space {
  const char* name;
  LOCATE space;
  uint32_t base, mask;  // addresses base + (i & mask)
};

}  // namespace

int main() {
  auto model = std::make_unique<HostOnlyModel>();
  ChipInfo chip{};
  chip.chipType = 5;
  chip.value3to5 = 0xFF;
  chip.codeTop = 0x1FFF;
  model->InitChart(&chip);
  model->SetEmuMode(EM_SIMULATOR);
  auto flat = std::make_unique<FlatHost>();
  TViewSpace* view = model.get();  // called through the view, as the device does
  TMemoryAcc* host = flat.get();

  const Space spaces[] = {{"data", LOC_DEFDATA, 0x00, 0x7F},
                          {"sfr", LOC_SFR, 0x80, 0x7F},
                          {"bit", LOC_BIT, 0x00, 0xFF},
                          {"code", LOC_CODE, 0x0000, 0xFFFF}};
  volatile unsigned char sink = 0;
  std::printf("%-6s %-6s %12s %12s %8s\n", "space", "op", "model ns", "flat ns", "ratio");
  for (const Space& s : spaces) {
    for (bool write : {false, true}) {
      unsigned char byte = 1;
      double m = NanosecondsPerAccess([&](uint32_t i) {
        uint32_t a = s.base + (i & s.mask);
        if (write) view->WriteLogicBlock(s.space, a, 1, &byte, -1, DIRECT_TARGET);
        else view->ReadLogicBlock(s.space, a, 1, &byte, -1, DIRECT_TARGET);
        sink = byte;
      });
      double f = NanosecondsPerAccess([&](uint32_t i) {
        uint32_t a = s.base + (i & s.mask);
        if (write) host->HereWriteBlock(s.space, a, 1, &byte);
        else host->HereReadBlock(s.space, a, 1, &byte);
        sink = byte;
      });
      std::printf("%-6s %-6s %12.2f %12.2f %8.2f\n", s.name, write ? "write" : "read", m, f, m / f);
    }
  }
  (void)sink;
  return 0;
}
