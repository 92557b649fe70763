// Fuzz target of the simulator's step: any chip type code and timer count,
// any SFR contents, pin images, data size and program run for a bounded
// number of steps on the flat host, so every peripheral model meets
// register values and programs no test thought of.
//
// Input: bytes 0-1 the chip type code (low byte first), byte 2 the timer
// count (1 + byte mod 3), byte 3 the data size answer (a zero byte gives
// 256), bytes 4-131 the SFRs 0x80-0xFF after the reset, bytes 132-139 the
// pin images P0-P7, the rest the program at code address 0. Missing bytes
// read as zero.
#include <cstddef>
#include <cstdint>

#include "debug/simulator/tests/FlatHost.h"

namespace {

constexpr int kSteps = 3000;
constexpr size_t kHeader = 140;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  ChipInfo chip = MakeChip(static_cast<uint16_t>(byte(0) | byte(1) << 8), static_cast<uint8_t>(1 + byte(2) % 3));
  ResetGlimmerModuleState();
  Set_SIM_Ref(&chip);
  FlatHost host;
  host.dataSize = byte(3) == 0 ? 256 : byte(3);
  for (size_t i = kHeader; i < size && i - kHeader < 0x10000; ++i) host.Code(static_cast<uint16_t>(i - kHeader)) = data[i];
  host.SimReset();
  for (unsigned a = 0; a < 128; ++a) host.Sfr(static_cast<uint8_t>(0x80 + a)) = byte(4 + a);
  for (unsigned p = 0; p < 8; ++p) host.portPins[p] = byte(132 + p);
  for (int step = 0; step < kSteps; ++step) {
    host.SimStep();
    if (host.accessError != EC_OK) break;
  }
  Set_SIM_Ref(nullptr);
  return 0;
}
