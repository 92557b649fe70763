// Fuzz target of the halt mechanism's vector checks and the breakpoint
// patch check: any bytes as the program's code (its image), walked from the
// reset address through its jumps, branches and calls, for every interrupt
// vector and for breakpoints (a user's and a step's) at the first addresses. Simulation mode: the
// checks read the image only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "debug/emulator/TarvelDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static CTarvelDevice* device = [] {
    auto* d = new CTarvelDevice();
    d->Init();
    *d->GetChip() = 5;
    d->SetEmuMode(EM_SIMULATOR);
    d->InitChip();
    d->InitICE();
    return d;
  }();
  // The input at the bottom of code space, the rest zeros.
  std::vector<unsigned char> code(0x10000, 0);
  std::copy(data, data + std::min<std::size_t>(size, code.size()), code.begin());
  device->WriteBlock(LOC_CODE, 0, static_cast<int32_t>(code.size()), code.data(), -1);
  for (unsigned long vector : {0x03ul, 0x0Bul, 0x13ul, 0x1Bul, 0x23ul}) device->CheckValidIntVector(vector);
  for (uint32_t address = 0; address < 0x40; ++address) {
    const uint32_t n = device->CalculateChangeCode(address, 3);
    if (n != 0) device->IsPatchSafe(address, n);
    if (n != 0) device->IsStepPatchSafe(address, n);
  }
  device->IsPatchSafe(0xFFFE, 3);
  device->IsStepPatchSafe(0xFFFE, 3);
  return 0;
}
