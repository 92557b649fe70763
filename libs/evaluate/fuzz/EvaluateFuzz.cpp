// Fuzz target: watch texts and typed new values on a program with types.
// The input up to its first newline is the watch text, the rest the new
// value; both go through SetWatchString, FormatValue, CanChange and
// Calculate on a simulator session of the typed test program. Nothing is
// written to the target.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "debug/engine/DebugClass.h"
#include "libs/evaluate/Evaluate.h"
#include "libs/evaluate/tests/SessionStart.h"
#include "libs/evaluate/tests/TypedProgram.h"

namespace {

struct Session {
  TempFolder folder;
  TDebugClass debug{DT_EMULATOR, folder.path};
  bool ready = false;

  Session() {
    StartSimulator(debug);
    const std::string path = WriteTypedProgram(folder);
    ready = !path.empty() && LoadProgram(debug, path) == EC_OK;
    std::vector<unsigned char> bytes(0x100);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    debug.WriteBlock(LOC_XDATA, 0, 0x100, bytes.data(), -1);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Session* session = new Session;
  if (!session->ready) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  std::string watch = input.substr(0, newline);
  std::string entry = newline == std::string::npos ? "1" : input.substr(newline + 1);
  watch = watch.c_str();  // up to a zero byte, as a C string reaches the element
  entry = entry.c_str();
  EvalWatchInspectElement element;
  element.SetWatchString(watch.data());
  char text[256];
  int result = 0;
  element.FormatValue(text, &result, 0);
  if (std::strlen(text) > 255) __builtin_trap();
  element.CanChange();
  EvalValueStruct value{};
  AddressInfo where{};
  if (TChangeParserClass().Calculate(entry.data(), &value, &element, where) != 0 && value.length > 8) __builtin_trap();
  return 0;
}
