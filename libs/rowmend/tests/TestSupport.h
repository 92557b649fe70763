// Helpers of the library's tests: the fixture folder and a stand-in for the
// engine's code-symbol call-back, which is not built yet. The stand-in
// answers from the linked program's map file, as the engine would from its
// symbol table.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace rowmend::test {

inline std::string FixtureDir() {
  return std::string(NORVANE_SOURCE_DIR) + "/libs/rowmend/tests/fixtures/";
}

// Code symbols "C:   0000007E  _twice   tw" of an sdld map file.
inline std::map<std::string, uint16_t>& CodeSymbols() {
  static std::map<std::string, uint16_t> symbols;
  return symbols;
}

inline void LoadCodeSymbols(const std::string& mapFile) {
  CodeSymbols().clear();
  std::ifstream in(mapFile);
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream fields(row);
    std::string kind, address, name;
    if (fields >> kind >> address >> name && kind == "C:")
      CodeSymbols()[name] = static_cast<uint16_t>(std::stoul(address, nullptr, 16));
  }
}

inline int SegmentFindFromMap(const char* name, uint16_t* address) {
  auto found = CodeSymbols().find(name);
  if (found == CodeSymbols().end()) return 0;
  *address = found->second;
  return 1;
}

}  // namespace rowmend::test
