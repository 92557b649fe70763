// libFuzzer target: any bytes as an OMF-51 file, loaded and fixed up.
#include "debug/loader/Loader.h"
#include "debug/loader/fuzz/FuzzInputFile.h"

namespace {

ERRORCODE DropContent(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_OK; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzInputFile file(".omf");
  if (!file.Write(data, size)) return 0;
  InitCallBackSymbolFunc(DropContent);
  DebugControls controls{};
  Set_SYMB_Ref(&controls);
  TBufferClass target;
  TTypeTable types(&target, VF_KEIL, LS_C);
  for (VENDORFORMAT vendor : {VF_KEIL, VF_METALINK, VF_FRANKLIN}) {
    TLoader loader(&types);
    ERRORCODE result = loader.LoadPGM(file.Path(), nullptr, vendor, 0, LS_C);
    if (result == EC_OK || result == EC_OVERLAP) loader.FixupSymbolTable();
  }
  ResetLoaderRegistrations();
  return 0;
}
