// Feeds arbitrary bytes to the PE version reader as a whole file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Converter/driver/toolinfo/PeVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  toolinfo::readProductVersion(std::span<const uint8_t>(data, size));
  return 0;
}
