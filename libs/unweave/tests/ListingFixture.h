// Readers for the committed sdas/sdld fixtures: the linked listing (.rst),
// whose instruction lines carry address, bytes and source text and whose
// label lines give label addresses, and the Intel HEX image.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fixture {

inline std::string Path(const std::string& name) {
  return std::string(NORVANE_SOURCE_DIR) + "/libs/unweave/tests/fixtures/" + name;
}

struct ListedInstruction {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
  std::string mnemonic;  // lower case as written (".db" for data)
  std::string operands;  // the rest of the source text
  std::string scope;     // the last label before it that is not local
};

// Local labels ("00105$") are known only between two other labels; they are
// kept under "scope:label".
inline std::string LabelKey(const std::string& scope, const std::string& label) {
  return !label.empty() && label.back() == '$' ? scope + ":" + label : label;
}

struct Listing {
  std::vector<ListedInstruction> instructions;
  std::map<std::string, uint32_t> labels;
  bool ok = false;
};

inline bool IsHex(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Lines "      AAAAAA BB BB BB   [tt]  line<TAB>source" and "      AAAAAA   line label:".
inline Listing ReadListingFile(const std::string& path) {
  Listing out;
  std::ifstream in(path);
  if (!in) return out;
  std::string line, scope;
  while (std::getline(in, line)) {
    if (line.size() < 13 || line.compare(0, 6, "      ") != 0 || !IsHex(line.substr(6, 6)) || line[12] != ' ')
      continue;
    const uint32_t address = static_cast<uint32_t>(std::stoul(line.substr(6, 6), nullptr, 16));
    std::vector<uint8_t> bytes;
    std::istringstream byteText(line.substr(13, 17));
    std::string token;
    while (byteText >> token && token.size() == 2 && IsHex(token))
      bytes.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    const std::size_t tab = line.find('\t');
    if (bytes.empty()) {
      std::istringstream rest(line.substr(30));
      std::string number, label;
      if (rest >> number >> label && label.size() > 1 && label.back() == ':') {
        label.pop_back();
        if (label.back() != '$') scope = label;
        out.labels[LabelKey(scope, label)] = address;
      }
      continue;
    }
    ListedInstruction instruction;
    instruction.address = address;
    instruction.bytes = bytes;
    instruction.scope = scope;
    if (tab != std::string::npos) {
      std::istringstream source(line.substr(tab + 1));
      source >> instruction.mnemonic;
      std::getline(source, instruction.operands);
      const std::size_t first = instruction.operands.find_first_not_of(" \t");
      instruction.operands = first == std::string::npos ? "" : instruction.operands.substr(first);
    }
    out.instructions.push_back(instruction);
  }
  out.ok = !out.instructions.empty();
  return out;
}
inline Listing ReadListing(const std::string& name) { return ReadListingFile(Path(name)); }

// The 64 KB code image of an Intel HEX file, unwritten bytes 0.
inline std::vector<uint8_t> ReadHex(const std::string& name) {
  std::vector<uint8_t> image(0x10000, 0);
  std::ifstream in(Path(name));
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 11 || line[0] != ':') continue;
    const unsigned count = std::stoul(line.substr(1, 2), nullptr, 16);
    const unsigned address = std::stoul(line.substr(3, 4), nullptr, 16);
    const unsigned type = std::stoul(line.substr(7, 2), nullptr, 16);
    if (type != 0 || line.size() < 11 + 2 * count) continue;
    for (unsigned i = 0; i < count; ++i)
      image[(address + i) & 0xFFFF] = static_cast<uint8_t>(std::stoul(line.substr(9 + 2 * i, 2), nullptr, 16));
  }
  return image;
}

}  // namespace fixture
