// libFuzzer target: any bytes as an sdcc module's relocated listing. Read
// alone (every bit it gives lies in the bit RAM), then as work.rst beside a
// real two-module sdcc program (tests/fixtures/sdccbits), loaded and fixed
// up as the debugger loads it.
#include <cstdlib>
#include <string>
#include <string_view>

#include "debug/loader/SdccListing.h"
#include "debug/loader/fuzz/SdccProgramFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SdccListing listing;
  std::string error;
  if (ReadSdccListing(std::string_view(reinterpret_cast<const char*>(data), size), listing, error))
    for (const ListedBit& bit : listing.bits)
      if (bit.address > 0x7F || bit.name.empty() || bit.name.size() > 255) std::abort();

  static const SdccProgramFolder folder("sdcc", {"main.omf", "main.rst"}, "work.rst");
  folder.LoadWith(data, size);
  return 0;
}
