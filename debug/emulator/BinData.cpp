// The BINDATA resources of the emulator link, by name. Their bytes are
// generated at build time (tools/MakeImages.cpp from resources/images.txt)
// and compiled in as arrays; this table names them.
#include <cstring>

#include "debug/emulator/EmuLink.h"
#include "platform/Resources.h"

platform::ByteResource BinTarvelEMU();
platform::ByteResource BinTarvelCGEMU();
platform::ByteResource BinTarvelEMUTIG();
platform::ByteResource BinTarvelMON();
platform::ByteResource BinTarvelMONTIG();

namespace emulink {

const BinData* FindBinData(const char* name) {
  struct Entry {
    const char* name;
    platform::ByteResource (*bytes)();
  };
  static const Entry kEntries[] = {
      {"TarvelEMU", BinTarvelEMU},   {"TarvelCGEMU", BinTarvelCGEMU}, {"TarvelEMUTIG", BinTarvelEMUTIG},
      {"TarvelMON", BinTarvelMON},   {"TarvelMONTIG", BinTarvelMONTIG},
  };
  static BinData resources[std::size(kEntries)];
  static const bool filled = [] {
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
      platform::ByteResource bytes = kEntries[i].bytes();
      resources[i] = BinData{bytes.data, bytes.size};
    }
    return true;
  }();
  (void)filled;
  if (name == nullptr) return nullptr;
  for (std::size_t i = 0; i < std::size(kEntries); ++i)
    if (std::strcmp(name, kEntries[i].name) == 0) return &resources[i];
  return nullptr;
}

}  // namespace emulink
