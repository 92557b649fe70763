// The chip database reads and decodes its strings on every call (nothing is
// cached); these figures show what the IDE's chip dialog and the emulator's
// chip selection pay for that.
#include <benchmark/benchmark.h>

#include "debug/chipdb/Ledgerly.h"
#include "platform/MovableMemory.h"

namespace {

// The whole chip list, as the chip dialog asks for "All" vendors.
void BM_QueryAllChips(benchmark::State& state) {
  for (auto _ : state) {
    void* block = nullptr;
    unsigned short size = 0;
    benchmark::DoNotOptimize(QueryChipIndex(1, 255, &block, size));
    platform::GlobalFree(block);
  }
}
BENCHMARK(BM_QueryAllChips);

// One vendor change of the chip dialog: the list of a group and a probe,
// then name and type of every chip in it.
void BM_ChipDialogVendorChange(benchmark::State& state) {
  for (auto _ : state) {
    void* block = nullptr;
    unsigned short size = 0;
    if (!QueryChipIndex(3, 3, &block, size)) continue;
    auto* indexes = static_cast<const unsigned short*>(platform::GlobalLock(block));
    for (unsigned i = 0; i < size / 2u; ++i) {
      QuickChipInfo quick;
      benchmark::DoNotOptimize(FillQuickChipInfo(indexes[i], &quick));
    }
    platform::GlobalUnlock(block);
    platform::GlobalFree(block);
  }
}
BENCHMARK(BM_ChipDialogVendorChange);

// The chip record of the emulator's chip selection.
void BM_FillChipInfo(benchmark::State& state) {
  unsigned short index = 1;
  for (auto _ : state) {
    void* block = nullptr;
    unsigned short size = 0;
    benchmark::DoNotOptimize(FillChipInfo(index, &block, size));
    platform::GlobalFree(block);
    index = static_cast<unsigned short>(index % 167 + 1);
  }
}
BENCHMARK(BM_FillChipInfo);

// The search for the last chip by its type code walks the whole list.
void BM_ReturnChipIndexLast(benchmark::State& state) {
  for (auto _ : state) {
    unsigned short index = 0;
    benchmark::DoNotOptimize(ReturnChipIndex(183, index));
  }
}
BENCHMARK(BM_ReturnChipIndexLast);

}  // namespace
