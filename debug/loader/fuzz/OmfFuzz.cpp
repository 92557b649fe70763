// libFuzzer target: any bytes as an OMF-51 file, loaded and fixed up.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "debug/loader/Loader.h"

namespace {

ERRORCODE DropContent(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_OK; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/loader_omf_fuzz_" + std::to_string(::getpid()) + ".omf";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  InitCallBackSymbolFunc(DropContent);
  DebugControls controls{};
  Set_SYMB_Ref(&controls);
  TBufferClass target;
  TTypeTable types(&target, VF_KEIL, LS_C);
  for (VENDORFORMAT vendor : {VF_KEIL, VF_METALINK, VF_FRANKLIN}) {
    TLoader loader(&types);
    ERRORCODE result = loader.LoadPGM(path.c_str(), nullptr, vendor, 0, LS_C);
    if (result == EC_OK || result == EC_OVERLAP) loader.FixupSymbolTable();
  }
  ResetLoaderRegistrations();
  return 0;
}
