// libFuzzer target: any bytes as an sdcc program's debug file (.cdb). Read
// alone (every symbol it gives has a name, and every integer array a shape
// that fits its size), then as main.cdb beside a real two-module sdcc
// program (tests/fixtures/sdccbits), loaded and fixed up as the debugger
// loads it.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "debug/loader/SdccDebugFile.h"
#include "debug/loader/fuzz/SdccProgramFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<CdbSymbol> symbols;
  std::string error;
  ReadSdccDebugFile(std::string_view(reinterpret_cast<const char*>(data), size), symbols, error);
  for (const CdbSymbol& symbol : symbols) {
    if (symbol.name.empty() || symbol.name.size() > 255) std::abort();
    CdbIntegerArray array;
    if (!IntegerArrayOf(symbol.type, array)) continue;
    uint64_t count = 1;
    for (uint16_t n : array.dimensions) count *= n;
    if (array.dimensions.empty() || array.dimensions.size() > 4 || count == 0 || count * array.elementSize > 0xFFFF)
      std::abort();
  }

  static const SdccProgramFolder folder("cdb", {"main.omf", "main.rst"}, "main.cdb");
  folder.LoadWith(data, size);
  return 0;
}
