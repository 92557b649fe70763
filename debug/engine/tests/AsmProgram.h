// A program of two sdas8051 modules linked by sdcc with a C main (the
// fix-up library's fixtures): written as an OMF-51 absolute file with the
// loader tests' builder, its code taken from the linked .ihx and the
// assembler modules' line records naming listing lines, as assemblers that
// record listing lines write them. sdcc's own OMF output leaves assembler
// modules out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "debug/loader/tests/OmfBuilder.h"

namespace asmprogram {

namespace fs = std::filesystem;

inline std::string RowmendFixture(const std::string& name) {
  return std::string(ENGINE_SOURCE_DIR) + "/../../libs/rowmend/tests/fixtures/" + name;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The code bytes of an Intel HEX file by address.
inline std::map<uint32_t, uint8_t> HexBytes(const std::string& path) {
  std::map<uint32_t, uint8_t> bytes;
  std::ifstream in(path);
  for (std::string row; std::getline(in, row);) {
    if (row.size() < 11 || row[0] != ':' || row.substr(7, 2) != "00") continue;
    unsigned count = static_cast<unsigned>(std::stoul(row.substr(1, 2), nullptr, 16));
    uint32_t address = static_cast<uint32_t>(std::stoul(row.substr(3, 4), nullptr, 16));
    for (unsigned i = 0; i < count; ++i)
      bytes[address + i] = static_cast<uint8_t>(std::stoul(row.substr(9 + 2 * i, 2), nullptr, 16));
  }
  return bytes;
}

inline std::vector<uint8_t> Code(const std::map<uint32_t, uint8_t>& bytes, uint32_t from, uint32_t to) {
  std::vector<uint8_t> code;
  for (uint32_t a = from; a <= to; ++a) code.push_back(bytes.at(a));
  return code;
}

// A module of the program: its code ranges and the line records the
// assembler wrote, which name listing lines (here only its labels' rows).
struct AsmModule {
  std::string name;
  std::vector<std::pair<uint32_t, uint32_t>> code;
  std::vector<OmfBuilder::Line> listingLines;
  std::vector<OmfBuilder::Symbol> labels;
};

inline const std::vector<AsmModule>& LinkedModules() {
  static const std::vector<AsmModule> modules = {
      {"tw", {{0x7E, 0x84}, {0x92, 0x9A}}, {{0, 0x7E, 5}, {0, 0x92, 11}}, {{"_twice", 0, 0x7E}, {"_thrice", 0, 0x92}}},
      {"one", {{0x85, 0x8D}}, {{0, 0x85, 4}}, {{"_four", 0, 0x85}}},
  };
  return modules;
}

// The program as an OMF-51 absolute file: the two assembler modules whose
// source file is recorded as `sourceFolder` + NAME.asm, and main (without
// line records, so without a file to be found).
inline void WriteProgram(const std::string& path, const std::string& sourceFolder = "") {
  const auto bytes = HexBytes(RowmendFixture("main.ihx"));
  OmfBuilder omf;
  omf.ModuleHeader("PROG");
  for (const AsmModule& module : LinkedModules()) {
    omf.Scope(0, module.name).SourceName(sourceFolder + module.name + ".asm").Symbols(1, module.labels);
    for (const auto& [from, to] : module.code) omf.Content(0, static_cast<uint16_t>(from), Code(bytes, from, to));
    omf.Lines(module.listingLines).Scope(3, module.name);
  }
  omf.Scope(0, "main").Content(0, 0x62, Code(bytes, 0x62, 0x7D)).Scope(3, "main");
  omf.ModuleEnd("PROG");
  ASSERT_TRUE(omf.Write(path));
}

// Copies the modules' sources and listings into `folder`; with
// `relocated` also the .rst listings the link left.
inline void CopySources(const std::string& folder, bool relocated = true) {
  fs::create_directories(folder);
  for (const AsmModule& module : LinkedModules())
    for (const char* extension : {".asm", ".lst", ".rst"})
      if (relocated || std::string(extension) != ".rst")
        fs::copy_file(RowmendFixture(module.name + extension), folder + module.name + extension);
}

}  // namespace asmprogram
