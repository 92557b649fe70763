// Fuzz target of the virtual emulator's device side: any bytes as the
// host's requests, handed over without a port (a real line cannot be driven
// at fuzzing speed). The first byte chooses the start mode (bit 0: the own
// boot loader) and the trace point size (bit 1); the rest comes in pieces
// of at most 64 bytes, each followed by a slice of the target's run, so
// frames, records, memory writes and go orders meet a running program.
// The whole input is also read as a fault's text (the tool's --fault).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "debug/emulator/tests/virtual/VirtualEmulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  tarvel::FaultSpec fault;
  tarvel::ParseFault(std::string(reinterpret_cast<const char*>(data), size), fault);
  tarvel::VirtualOptions options;
  options.bootLoader = (data[0] & 1) != 0;
  options.traceBank = (data[0] & 2) != 0;
  tarvel::VirtualEmulator emulator(options);
  for (std::size_t at = 1; at < size;) {
    std::size_t n = std::min<std::size_t>(64, size - at);
    emulator.Feed(data + at, n);
    at += n;
  }
  return 0;
}
