// libFuzzer target: any bytes as an sdcc module's relocated listing. Read
// alone (every bit it gives lies in the bit RAM), then as work.rst beside a
// real two-module sdcc program (tests/fixtures/sdccbits), loaded and fixed
// up as the debugger loads it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "debug/loader/Loader.h"
#include "debug/loader/SdccListing.h"
#include "debug/loader/fuzz/FuzzTables.h"

namespace {

// The program's folder, one per process, removed when the process ends.
class ProgramFolder {
 public:
  ProgramFolder() {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    folder_ = std::string(base) + "/loader_fuzz_" + std::to_string(::getpid()) + "_sdcc";
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    const std::string fixture = std::string(LOADER_SOURCE_DIR) + "/tests/fixtures/sdccbits/";
    for (const char* name : {"main.omf", "main.rst"})
      std::filesystem::copy_file(fixture + name, folder_ + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing, error);
  }
  ~ProgramFolder() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  std::string Program() const { return folder_ + "/main.omf"; }
  bool WriteListing(const uint8_t* data, size_t size) const {
    std::ofstream out(folder_ + "/work.rst", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
  }

 private:
  std::string folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SdccListing listing;
  std::string error;
  if (ReadSdccListing(std::string_view(reinterpret_cast<const char*>(data), size), listing, error))
    for (const ListedBit& bit : listing.bits)
      if (bit.address > 0x7F || bit.name.empty() || bit.name.size() > 255) std::abort();

  static const ProgramFolder folder;
  if (!folder.WriteListing(data, size)) return 0;
  FuzzTables tables;
  TLoader loader(&tables.types);
  const std::string program = folder.Program();
  ERRORCODE result = loader.LoadPGM(program.c_str(), nullptr, VF_KEIL, 0, LS_C);
  if (result == EC_OK || result == EC_OVERLAP) loader.FixupSymbolTable();
  return 0;
}
