// libFuzzer target: any bytes as a fix-up file. A file the decoder accepts
// must encode to the same bytes (the map ids aside, which are never saved),
// and each of its maps must read back through the engine's readers within
// its block; every other file is refused without a fault. Each input is
// also tried with its checksum and body length made right, so that mutations
// reach the module records instead of stopping at the checksum.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/rowmend/AsmMap.h"
#include "libs/rowmend/FixupFile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void CheckDecoded(const std::vector<uint8_t>& bytes);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  CheckDecoded(bytes);
  constexpr std::size_t kHeader = 44;
  if (bytes.size() >= kHeader) {
    Put32(bytes, 36, static_cast<uint32_t>(bytes.size() - kHeader));
    Put32(bytes, 40, rowmend::Crc32(bytes.data() + kHeader, bytes.size() - kHeader));
    CheckDecoded(bytes);
  }
  return 0;
}

namespace {

void CheckDecoded(const std::vector<uint8_t>& bytes) {
  rowmend::FixupContents contents;
  if (!rowmend::DecodeFixup(bytes, contents)) return;
  bool idsClear = true;
  for (const auto& module : contents.modules) idsClear = idsClear && module.info.mapId == 0;
  if (idsClear) Check(rowmend::EncodeFixup(contents) == bytes);
  for (const auto& module : contents.modules) {
    if (module.info.language != 'A' || module.count < 0) continue;
    platform::HGLOBAL block = platform::GlobalAlloc(module.map.size());
    Check(block != nullptr);
    std::memcpy(platform::GlobalLock(block), module.map.data(), module.map.size());
    platform::GlobalUnlock(block);
    uint16_t a = 0, b = 0;
    uint32_t lines = 0;
    while (rowmend::ReadAsmLine(block, lines, a, b) == 1) ++lines;
    Check(lines <= static_cast<uint32_t>(module.count));
    platform::GlobalFree(block);
  }
}

}  // namespace
