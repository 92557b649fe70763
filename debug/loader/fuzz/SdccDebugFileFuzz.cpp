// libFuzzer target: any bytes as an sdcc program's debug file (.cdb). Read
// alone (every symbol and struct member it gives has a name, and every type
// text that parses has arrays of elements), then as main.cdb beside a real two-module sdcc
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
  std::vector<CdbStruct> structs;
  std::string error;
  ReadSdccDebugFile(std::string_view(reinterpret_cast<const char*>(data), size), symbols, structs, error);
  std::vector<std::string> types;
  for (const CdbSymbol& symbol : symbols) {
    if (symbol.name.empty() || symbol.name.size() > 255) std::abort();
    types.push_back(symbol.type);
  }
  for (const CdbStruct& record : structs)
    for (const CdbMember& member : record.members) {
      if (member.name.empty() || member.name.size() > 255) std::abort();
      types.push_back(member.type);
    }
  for (const std::string& text : types) {
    CdbType type;
    if (!ParseCdbType(text, type)) continue;
    for (const CdbDeclarator& declarator : type.declarators)
      if (declarator.kind == 'A' && declarator.count == 0) std::abort();
    if (type.base == 'T' && type.tag.empty()) std::abort();
  }

  static const SdccProgramFolder folder("cdb", {"main.omf", "main.rst"}, "main.cdb");
  folder.LoadWith(data, size);
  return 0;
}
