// sdcc's own debug records of a linked program (its .cdb file), the peer of
// the engine's table queries: the code addresses of each source line, the
// address and space of each global, and of each local with its function.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/DebugRecords.h"

struct CdbRecords {
  struct Symbol {
    std::string module;    // for locals: the module (file base name)
    std::string function;  // for locals: the function
    std::string name;
    uint32_t address;
    LOCATE space;
  };
  // (file name, line) to every address sdcc records for it.
  std::map<std::pair<std::string, unsigned>, std::set<uint32_t>> lines;
  // The same for the lines of assembler modules (module name, line).
  std::map<std::pair<std::string, unsigned>, std::set<uint32_t>> asmLines;
  std::vector<Symbol> globals;
  std::vector<Symbol> locals;
  std::map<std::string, uint32_t> functions;  // start address by function name

  // The space letter of an S: record: E internal data, F external data,
  // C code, H bit. Other letters (registers, stack) have no fixed address.
  static bool SpaceOf(char letter, LOCATE& space) {
    switch (letter) {
      case 'E': space = LOC_DATA; return true;
      case 'F': space = LOC_XDATA; return true;
      case 'C': space = LOC_CODE; return true;
      case 'H': space = LOC_BIT; return true;
      default: return false;
    }
  }

  static CdbRecords Read(const std::string& path) {
    CdbRecords cdb;
    std::ifstream in(path);
    std::string text;
    std::map<std::string, char> letters;  // "G$name" or "Lmod.func$name" to the space letter
    std::vector<std::string> linkRecords;
    const std::regex symbolRecord(R"(^S:((?:G|L[^$]+)\$[^$]+)\$.*\),([A-Z]),)");
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, symbolRecord)) letters.emplace(m[1], m[2].str()[0]);
      if (line.rfind("L:", 0) == 0) linkRecords.push_back(line);
    }
    const std::regex lineRecord(R"(^L:C\$([^$]+)\$(\d+)\$[^:]*:([0-9A-F]+)$)");
    const std::regex asmLine(R"(^L:A\$([^$]+)\$(\d+):([0-9A-F]+)$)");
    const std::regex function(R"(^L:(?:G|F[^$]+)\$([^$]+)\$0\$0:([0-9A-F]+)$)");
    const std::regex global(R"(^L:G\$([^$]+)\$\d+_\d+\$\d+:([0-9A-F]+)$)");
    const std::regex local(R"(^L:L([^.]+)\.([^$]+)\$([^$]+)\$[^:]*:([0-9A-F]+)$)");
    for (const std::string& line : linkRecords) {
      std::smatch m;
      LOCATE space;
      if (std::regex_match(line, m, lineRecord)) {
        cdb.lines[{m[1], static_cast<unsigned>(std::stoul(m[2]))}].insert(Hex(m[3]));
      } else if (std::regex_match(line, m, asmLine)) {
        cdb.asmLines[{m[1], static_cast<unsigned>(std::stoul(m[2]))}].insert(Hex(m[3]));
      } else if (std::regex_match(line, m, function)) {
        cdb.functions[m[1]] = Hex(m[2]);
        if (line[2] == 'G' && SpaceOf(letters["G$" + m[1].str()], space))
          cdb.globals.push_back({"", "", m[1], Hex(m[2]), space});
      } else if (std::regex_match(line, m, global)) {
        if (SpaceOf(letters["G$" + m[1].str()], space)) cdb.globals.push_back({"", "", m[1], Hex(m[2]), space});
      } else if (std::regex_match(line, m, local)) {
        if (SpaceOf(letters["L" + m[1].str() + "." + m[2].str() + "$" + m[3].str()], space))
          cdb.locals.push_back({m[1], m[2], m[3], Hex(m[4]), space});
      }
    }
    return cdb;
  }

 private:
  static uint32_t Hex(const std::string& text) { return static_cast<uint32_t>(std::stoul(text, nullptr, 16)); }
};
