// libFuzzer target: any bytes as an Intel HEX file, through all three readers.
#include <vector>

#include "debug/loader/Loader.h"
#include "debug/loader/fuzz/FuzzInputFile.h"

namespace {

ERRORCODE DropContent(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_OK; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzInputFile file(".hex");
  if (!file.Write(data, size)) return 0;
  InitCallBackSymbolFunc(DropContent);
  TTypeTable types(nullptr, VF_INTELHEX, LS_ASM);
  TLoader loader(&types);
  loader.LoadPGM(file.Path(), nullptr, VF_INTELHEX, 0, LS_ASM);
  THexFormat hex;
  hex.LoadHexDump(file.Path(), LOC_XDATA, nullptr);
  std::vector<unsigned char> memory(0x4000);
  hex.FillHexFileMem(file.Path(), memory.data(), static_cast<unsigned short>(memory.size()));
  ResetLoaderRegistrations();
  return 0;
}
