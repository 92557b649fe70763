// s51 (sdcc-ucsim's simulator) as a peer: it runs a HEX file to a list of
// addresses in turn, a breakpoint at each, and dumps its internal RAM,
// SFRs and external RAM there; this reads the bytes back per stop.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/DebugRecords.h"
#include "debug/engine/tests/TempFolder.h"
#include "debug/loader/tests/RunProgram.h"

// s51's memory at one stop.
struct PeerMemory {
  std::vector<int> iram = std::vector<int>(256, -1), sfr = std::vector<int>(256, -1),
                   xram = std::vector<int>(0x200, -1);
  int Byte(int space, unsigned address) const {
    switch (space) {
      case LOC_DATA: return address < 0x80 ? iram[address] : sfr[address & 0xFF];
      case LOC_DEFDATA:
      case LOC_IDATA: return iram[address & 0xFF];
      case LOC_SFR: return sfr[address & 0xFF];
      case LOC_XDATA: return address < xram.size() ? xram[address] : -1;
      case 8: {  // a register of the bank PSW selects
        const int psw = sfr[0xD0];
        return psw < 0 ? -1 : iram[(psw & 0x18) + (address & 7)];
      }
      default: return -1;
    }
  }
  // The value of `size` bytes at `address`, stored low byte first (sdcc's
  // order).
  uint32_t LowFirst(int space, unsigned address, unsigned size) const {
    uint32_t value = 0;
    for (unsigned i = size; i-- > 0;) value = value << 8 | static_cast<uint32_t>(Byte(space, address + i));
    return value;
  }
  int Bit(unsigned bitAddress) const {
    const int byte = bitAddress < 0x80 ? iram[0x20 + bitAddress / 8] : sfr[bitAddress & 0xF8];
    return byte < 0 ? -1 : byte >> (bitAddress & 7) & 1;
  }
};

// The peer's memory at each stop: the sections of s51's dumps, as it
// echoes the commands of its -C file.
inline std::vector<PeerMemory> PeerStops(const std::string& out) {
  std::vector<PeerMemory> stops;
  std::regex byteLine(R"(^0x([0-9a-f]+) +(?:[A-Z0-9_]+: +0b[01]+ 0x([0-9a-f]{2})|([0-9a-f]{2}) ))");
  std::vector<int>* section = nullptr;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("dump iram", 0) == 0) {
      stops.emplace_back();
      section = &stops.back().iram;
    } else if (line.rfind("dump sfr", 0) == 0 && !stops.empty()) {
      section = &stops.back().sfr;
    } else if (line.rfind("dump xram", 0) == 0 && !stops.empty()) {
      section = &stops.back().xram;
    } else if (std::smatch m; section != nullptr && std::regex_search(line, m, byteLine)) {
      const unsigned at = std::stoul(m[1], nullptr, 16);
      const std::string byte = m[2].matched ? m[2].str() : m[3].str();
      if (at < section->size()) (*section)[at] = static_cast<int>(std::stoul(byte, nullptr, 16));
    } else if (line.rfind("delete", 0) == 0) {
      section = nullptr;
    }
  }
  return stops;
}

// Runs s51 on the HEX file to each address in turn; the memory at each stop.
// With `clearRam` internal and external RAM start at zero, as the
// simulator's do, instead of s51's random bytes.
inline std::vector<PeerMemory> RunS51To(const std::string& hexFile, const std::vector<unsigned>& pcs,
                                        const TempFolder& folder, bool clearRam = false) {
  std::string commands = clearRam ? "fill iram 0 0xff 0\nfill xram 0 0xffff 0\n" : "";
  commands += "file \"" + hexFile + "\"\n";
  for (unsigned pc : pcs) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "break 0x%04x\nrun\ndump iram 0 0xff 1\ndump sfr 0x80 0xff 1\ndump xram 0 0x1ff 1\ndelete\n", pc);
    commands += text;
  }
  commands += "quit\n";
  const std::string file = folder.Write("s51.cmd", commands);
  RunProgram({"sh", "-c", "timeout 60 s51 -t 8051 -C '" + file + "' < /dev/null"}, folder.path + "peer",
             folder.path + "peer.err");
  std::ifstream in(folder.path + "peer");
  return PeerStops(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}
