// The symbol map writer over the name map's keys.
#include "Converter/driver/SymbolMap.h"

#include "Converter/output/Output.h"

bool SymbolMapWriter(const std::string& outputBase, std::string* error) {
  std::string text;
  for (std::string_view mangled : nameMap().keysInOrder()) {
    text += mangled;
    text += '\n';
  }
  return writeFileAtomically(outputBase + ".sym", text, error);
}
