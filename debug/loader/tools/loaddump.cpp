// loaddump [-v VENDOR] [--symbols-only] [--image OUT] FILE
//
// Loads FILE with the vendor format number VENDOR (without -v: 8, Intel HEX,
// for a file ending in .hex or .ihx, else 0, OMF-51 of the Keil tools),
// prints the debug tables one record a line and ends with the loader's
// result and its name ("result 4 (format error)"). Exits 0 when the load
// succeeded, 1 otherwise, with the result on standard error too (2 for a
// wrong command line). --image OUT writes the 65536 bytes of code space,
// 0xFF where nothing was loaded. --help explains the numbers.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "debug/loader/tools/TableDump.h"

namespace {

constexpr const char* kUsage = "usage: loaddump [-v VENDOR] [--symbols-only] [--image OUT] FILE\n";

int Usage() {
  std::cerr << kUsage << "       loaddump --help\n";
  return 2;
}

int Help() {
  std::cout << kUsage << R"help(
Loads an absolute object file as the debugger does and prints its debug
tables, one record a line, then the loader's result: "result 0 (success)".

  -v VENDOR       the vendor format number; without it a file ending in .hex
                  or .ihx is read as Intel HEX (8), any other as Keil OMF-51 (0)
                     0  OMF-51, Keil               1  IAR UBROF
                     2  IAR UBROF, banked          3  OMF-51, BSO/Tasking
                     4  OMF-51, Intel ASM51/PL/M   5  OMF-51, MCC
                     6  OMF-51, Metalink           7  OMF-51, plain
                     8  Intel HEX (code only)     10  IEEE-695, BSO/Tasking
                    15  2500AD                    16  OMF-51, old BSO
                    19  OMF-51, Franklin
  --symbols-only  reads the tables and no code
  --image OUT     writes the 65536 bytes of code space, 0xFF where nothing
                  was loaded

Lines (addresses in hexadecimal with 0x, 0xFFFFFFFF when unset; other numbers decimal):
  module NAME                      a top-level module
  scope NAME START END             a scope (global, module, procedure,
                                   block; "-" when unnamed) and its code range
  symbol NAME SPACE ADDRESS TYPE   a symbol of the scope above it; SPACE is
                                   the memory space number: 1 constant, 2 data,
                                   3 bit, 4 data (default), 5 idata, 6 pdata,
                                   7 xdata, 8 and 15 register, 10 SFR,
                                   11 SFR bit, 13 code, 14 stack offset
  line MODULE NUMBER ADDRESS       a source line and its code address
  file NAME                        the absolute file and the source files
  frame START END                  a code range the program occupies
  result N (NAME)                  the loader's result: 0 success, 4 format
                                   error, 6 file cannot be opened, 19 code
                                   ranges overlap (loaded), 21 HEX file loaded

Exit status: 0 when the load succeeded (results 0, 19, 21), 1 when it did
not, 2 for a wrong command line.
)help";
  return 0;
}

// True for a name ending in .hex or .ihx, in any case.
bool IsHexName(const std::string& path) {
  if (path.size() < 4) return false;
  const char* suffix = path.c_str() + path.size() - 4;
  return ::strcasecmp(suffix, ".hex") == 0 || ::strcasecmp(suffix, ".ihx") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  long vendor = -1;
  bool symbolsOnly = false;
  const char* image = nullptr;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      return Help();
    } else if (arg == "-v" && i + 1 < argc) {
      char* end = nullptr;
      vendor = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || end == argv[i] || vendor < 0) return Usage();
    } else if (arg == "--symbols-only") {
      symbolsOnly = true;
    } else if (arg == "--image" && i + 1 < argc) {
      image = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && file == nullptr) {
      file = argv[i];
    } else {
      return Usage();
    }
  }
  if (file == nullptr) return Usage();
  if (vendor < 0) vendor = IsHexName(file) ? VF_INTELHEX : VF_KEIL;

  TheCodeImage().Clear();
  InitCallBackSymbolFunc(CodeImageSink);
  DebugControls controls{};
  Set_SYMB_Ref(&controls);
  TBufferClass target;
  TTypeTable types(&target, static_cast<VENDORFORMAT>(vendor), LS_C);
  TLoader loader(&types);
  ERRORCODE result = loader.LoadPGM(file, nullptr, static_cast<VENDORFORMAT>(vendor), symbolsOnly ? 1 : 0, LS_C);
  if (result == EC_OK || result == EC_OVERLAP) loader.FixupSymbolTable();
  DumpTables(loader, std::cout);
  std::cout << ResultLine(result) << "\n";
  bool loaded = result == EC_OK || result == EC_OVERLAP || result == EC_HEXLOADED;
  if (!loaded) std::cerr << "loaddump: " << file << ": " << ResultLine(result) << " as vendor " << vendor << "\n";
  if (!loader.FormatErrorText().empty()) std::cerr << "loaddump: " << file << ": " << loader.FormatErrorText() << "\n";
  for (const std::string& note : loader.LoadNotes()) std::cerr << "loaddump: " << note << "\n";
  if (image != nullptr) {
    std::ofstream out(image, std::ios::binary);
    out.write(reinterpret_cast<const char*>(TheCodeImage().bytes), sizeof TheCodeImage().bytes);
    if (!out) {
      std::cerr << "loaddump: cannot write " << image << "\n";
      return 1;
    }
  }
  return loaded ? 0 : 1;
}
