// Fuzz target of the symbol texts: any bytes as a text for the number
// readers of every language, and for FindSymbol and ValidateLineNumber of a
// session on the simulator with the fixture program loaded (once, kept for
// the whole run). The text is cut at its first NUL, as the callers' C
// strings are.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "debug/engine/DebugClass.h"
#include "debug/engine/NumberFormat.h"

namespace {

TDebugClass* Session() {
  static std::unique_ptr<TDebugClass> debug = [] {
    // The serial trace into a folder of its own.
    char folder[] = "/tmp/engine-symbol-fuzz-XXXXXX";
    auto session = std::make_unique<TDebugClass>(DT_EMULATOR, mkdtemp(folder) != nullptr ? folder : "/tmp");
    session->SetEMUMode(EM_SIMULATOR);
    session->SetRefParam();
    session->Init();
    session->InitSimulator();
    session->CreateSourceLevelDebug();
    std::string program = std::string(ENGINE_SOURCE_DIR) + "/tests/fixtures/twomod/main.omf";
    std::vector<std::string> project;
    session->vendorFormat = VF_KEIL;
    session->SLDLoadProgram(program.c_str(), nullptr, 0, project);
    return session;
  }();
  return debug.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(std::min(text.find('\0'), text.size()));
  for (int language = -1; language <= 4; ++language) {
    pathwise::ParseNumber(language, text, 16);
    pathwise::ParseNumber(language, text, 32);
  }
  TDebugClass* debug = Session();
  for (LANGSTATE language : {LS_C, LS_PLM, LS_ASM}) {
    debug->langState = language;
    Info_Union out{};
    char bit = -1;
    std::string copy = text;
    ERRORCODE result = debug->FindSymbol(copy.data(), out, bit);
    if (result != EC_OK && result != EC_FAIL && result != static_cast<ERRORCODE>(20)) std::abort();
    if (result == EC_OK && (bit < -1 || bit > 7)) std::abort();
    unsigned long address = 0;
    unsigned short module = 0;
    debug->ValidateLineNumber(text.c_str(), &address, &module);
  }
  return 0;
}
