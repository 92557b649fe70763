// libFuzzer target: any bytes as an OMF-51 file, loaded and fixed up.
#include "debug/loader/Loader.h"
#include "debug/loader/fuzz/FuzzInputFile.h"
#include "debug/loader/fuzz/FuzzTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzInputFile file(".omf");
  if (!file.Write(data, size)) return 0;
  FuzzTables tables;
  for (VENDORFORMAT vendor : {VF_KEIL, VF_METALINK, VF_FRANKLIN}) {
    TLoader loader(&tables.types);
    ERRORCODE result = loader.LoadPGM(file.Path(), nullptr, vendor, 0, LS_C);
    if (result == EC_OK || result == EC_OVERLAP) loader.FixupSymbolTable();
  }
  return 0;
}
