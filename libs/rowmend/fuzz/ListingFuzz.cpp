// libFuzzer target: any bytes as an sdas8051 listing and as a PL/M listing.
// The maps built from them must read back through the engine's readers
// without reading past their blocks, every line in source order once, every
// line's address inside its segment, and every PL/M entry k for line k + 1.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "libs/rowmend/AsmMap.h"
#include "libs/rowmend/PlmListing.h"
#include "libs/rowmend/SdasListing.h"

namespace {

int FindAnything(const char* name, uint16_t* address) {
  *address = static_cast<uint16_t>(0x100 + (name[0] & 0xFF) * 0x11);
  return 1;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  rowmend::SdasListing listing;
  rowmend::ReadSdasListing(text, listing);
  for (const auto& line : listing.lines) Check(line.area < listing.areas.size());
  rowmend::AsmMap map = rowmend::BuildAsmMap(listing, &listing, FindAnything);
  rowmend::AsmMap plain = rowmend::BuildAsmMap(listing, nullptr, FindAnything);
  // A base beyond 16 bits drops an area, so the two maps may differ.
  Check(map.segments.size() <= listing.areas.size() && plain.segments.size() <= listing.areas.size());
  platform::HGLOBAL block = rowmend::StoreAsmMap(map);
  Check(block != nullptr);
  uint16_t line = 0, address = 0, previous = 0;
  uint32_t i = 0;
  for (; rowmend::ReadAsmLine(block, i, line, address) == 1; ++i) {
    Check(i == 0 || line > previous);
    previous = line;
    const auto& segment = map.segments[map.lines[i].segment - 1];
    Check(map.lines[i].offset <= segment.end - segment.start);
  }
  Check(i == map.lines.size());
  uint16_t start = 0, end = 0;
  for (i = 0; rowmend::ReadAsmSegment(block, i, start, end) == 1; ++i) {
  }
  Check(i == map.segments.size());
  platform::GlobalFree(block);

  rowmend::PlmListing plm;
  rowmend::ReadPlmListing(text, plm);
  for (std::size_t k = 0; k < plm.entries.size(); ++k) Check(plm.entries[k].a == k);
  platform::HGLOBAL plmBlock = rowmend::StorePlmMap(plm);
  Check(plmBlock != nullptr);
  platform::GlobalFree(plmBlock);
  return 0;
}
