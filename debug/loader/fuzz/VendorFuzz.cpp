// libFuzzer target of one vendor reader, chosen by FUZZ_VENDOR at build
// time (1 UBROF, 2 banked UBROF, 10 IEEE-695, 15 2500AD). Each input is
// written to a file of this process and loaded as a program of that vendor;
// a successful load is fixed up and its tables are walked, as the debugger
// would. The content goes to a code image in memory.
#include <cstdint>
#include <sstream>

#include "debug/loader/fuzz/FuzzInputFile.h"
#include "debug/loader/tools/TableDump.h"

#ifndef FUZZ_VENDOR
#error "FUZZ_VENDOR names the vendor format to read"
#endif

namespace {

struct Session {
  DebugControls controls{};
  TBufferClass target;
  TTypeTable types{&target, static_cast<VENDORFORMAT>(FUZZ_VENDOR), LS_C};
  FuzzInputFile file{""};
  Session() {
    InitCallBackSymbolFunc(CodeImageSink);
    Set_SYMB_Ref(&controls);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Session session;
  if (!session.file.Write(data, size)) return 0;
  TheCodeImage().Clear();
  TLoader loader(&session.types);
  ERRORCODE result = loader.LoadPGM(session.file.Path(), nullptr, static_cast<VENDORFORMAT>(FUZZ_VENDOR), 0, LS_C);
  if (result == EC_OK || result == EC_OVERLAP) loader.FixupSymbolTable();
  std::ostringstream tables;
  DumpTables(loader, tables);
  return 0;
}
