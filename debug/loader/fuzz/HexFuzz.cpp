// libFuzzer target: any bytes as an Intel HEX file, through all three readers.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "debug/loader/Loader.h"

namespace {

// Reports success for every block, so the sink never gives a load a reason to stop.
ERRORCODE DropContent(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_OK; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process id keeps parallel fuzzing processes from overwriting each other's input.
  static const std::string path = "/tmp/loader_hex_fuzz_" + std::to_string(::getpid()) + ".hex";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  InitCallBackSymbolFunc(DropContent);
  TTypeTable types(nullptr, VF_INTELHEX, LS_ASM);
  TLoader loader(&types);
  loader.LoadPGM(path.c_str(), nullptr, VF_INTELHEX, 0, LS_ASM);
  THexFormat hex;
  hex.LoadHexDump(path.c_str(), LOC_XDATA, nullptr);
  // 0x4000 is 16384, so the cast to unsigned short below keeps the full size; above 0xFFFF it
  // would wrap.
  std::vector<unsigned char> memory(0x4000);
  hex.FillHexFileMem(path.c_str(), memory.data(), static_cast<unsigned short>(memory.size()));
  // The early return above precedes the registration, so it has nothing to undo.
  ResetLoaderRegistrations();
  return 0;
}
