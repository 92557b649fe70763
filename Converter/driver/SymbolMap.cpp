// The symbol map writer over the name map's keys.
#include "Converter/driver/SymbolMap.h"

#include "Converter/output/Output.h"

bool SymbolMapWriter(const std::string& outputBase, std::string* error) {
  std::string text;
  for (const auto& [mangled, cName] : nameMap().entries()) {
    text += mangled;
    text += '\n';
  }
  return writeFileAtomically(outputBase + ".sym", text, error);
}
