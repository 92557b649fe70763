// loaddump [-v VENDOR] [--symbols-only] [--image OUT] FILE
//
// Loads FILE with the vendor format number VENDOR (0 by default: OMF-51 of
// the Keil tools; 8 is Intel HEX), prints the debug tables one record a line
// and ends with "result N", the loader's result code. Exits 0 when the load
// succeeded, 1 otherwise (2 for a wrong command line). --image OUT writes
// the 65536 bytes of code space, 0xFF where nothing was loaded.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "debug/loader/tools/TableDump.h"

namespace {

int Usage() {
  std::cerr << "usage: loaddump [-v VENDOR] [--symbols-only] [--image OUT] FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long vendor = 0;
  bool symbolsOnly = false;
  const char* image = nullptr;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-v" && i + 1 < argc) {
      char* end = nullptr;
      vendor = std::strtol(argv[++i], &end, 10);
      if (*end != '\0') return Usage();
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
  std::cout << "result " << static_cast<int>(result) << "\n";
  bool loaded = result == EC_OK || result == EC_OVERLAP || result == EC_HEXLOADED;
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
