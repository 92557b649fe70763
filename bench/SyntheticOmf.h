// The loader benchmark's synthetic program, shared by the benchmarks that
// load it: one OMF-51 file of 50 modules (MOD0 to MOD49) of 2 procedures
// each (MODn_proc0, MODn_proc1); 100 symbols per module, every second one
// public ("sym0" to "sym4999"; every third in code, the others in data) and
// the rest local to the module; 200 lines per procedure (20000 in all, 3
// bytes of code each); 64 KB of code in records of up to 1 KB.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "debug/loader/tests/OmfBuilder.h"

namespace synthetic_omf {

inline constexpr int kModules = 50;
inline constexpr int kSymbolsPerModule = 100;
inline constexpr int kLinesPerProcedure = 200;
inline constexpr uint32_t kCodePerModule = 0x10000 / kModules & ~0xFu;

// The code address of line `line` (1-based within the module) of module m.
inline uint16_t LineAddress(int module, int line) {
  int procedure = (line - 1) / kLinesPerProcedure;
  int index = (line - 1) % kLinesPerProcedure;
  return static_cast<uint16_t>(module * kCodePerModule + procedure * (kCodePerModule / 2) + index * 3);
}

inline bool Write(const std::string& path) {
  OmfBuilder omf;
  omf.ModuleHeader("SYNTH");
  for (int m = 0; m < kModules; ++m) {
    uint16_t base = static_cast<uint16_t>(m * kCodePerModule);
    std::string name = "MOD" + std::to_string(m);
    omf.Scope(0, name);
    std::vector<OmfBuilder::Symbol> publics, locals;
    for (int s = 0; s < kSymbolsPerModule; ++s) {
      OmfBuilder::Symbol symbol{"sym" + std::to_string(m * kSymbolsPerModule + s),
                                static_cast<uint8_t>(s % 3 == 0 ? 0x00 : 0x02),
                                static_cast<uint16_t>(s % 3 == 0 ? base + s * 4 : 0x08 + s)};
      (s % 2 == 0 ? publics : locals).push_back(symbol);
    }
    omf.Symbols(1, publics).Symbols(0, locals);
    for (int p = 0; p < 2; ++p) {
      omf.Scope(2, name + "_proc" + std::to_string(p));
      std::vector<OmfBuilder::Line> lines;
      for (int l = 0; l < kLinesPerProcedure; ++l) {
        int line = p * kLinesPerProcedure + l + 1;
        lines.push_back({0, LineAddress(m, line), static_cast<uint16_t>(line)});
      }
      omf.Lines(lines);
      omf.Scope(5, name + "_proc" + std::to_string(p));
    }
    for (uint32_t done = 0; done < kCodePerModule; done += 1024) {
      uint32_t n = std::min<uint32_t>(1024, kCodePerModule - done);
      omf.Content(0, static_cast<uint16_t>(base + done), std::vector<uint8_t>(n, static_cast<uint8_t>(m)));
    }
    omf.Scope(3, name);
  }
  omf.ModuleEnd("SYNTH");
  return omf.Write(path);
}

}  // namespace synthetic_omf
