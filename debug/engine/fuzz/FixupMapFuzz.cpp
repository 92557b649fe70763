// Any bytes as an assembler line map: every line and segment record the
// readers deliver must lie inside the block, and reading stops at the first
// record they cannot deliver.
#include <cstdint>
#include <cstring>

#include "debug/engine/FixupMaps.h"
#include "libs/rowmend/Rowmend.h"
#include "platform/MovableMemory.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::HGLOBAL block = platform::GlobalAlloc(size);
  if (block == nullptr) return 0;
  if (size != 0) std::memcpy(platform::GlobalLock(block), data, size);
  platform::GlobalUnlock(block);
  const uint32_t id = platform::GlobalBlockId(block);
  uint32_t address = 0, start = 0, end = 0;
  uint16_t line = 0;
  uint32_t lines = 0;
  while (pathwise::ReadFixupLine(lines, id, address, line) == 1) ++lines;
  uint32_t segments = 0;
  while (pathwise::ReadFixupSegment(segments, id, start, end) == 1) ++segments;
  const uint64_t lineBytes = sizeof(rowmend::AsmMapHeader) + uint64_t{lines} * sizeof(rowmend::AsmLineRecord);
  Check(lines == 0 || lineBytes <= size);
  Check(segments == 0 || uint64_t{segments} * sizeof(rowmend::AsmSegmentRecord) <= size);
  platform::GlobalFree(block);
  return 0;
}
