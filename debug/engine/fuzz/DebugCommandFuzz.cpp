// Fuzz target of pathwise-debug's command parsing: any bytes as a script,
// split into commands and each parsed; a parsed command's fields must stay
// within what the commands allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "debug/engine/tools/DebugCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  for (const std::string& text : pathwise_debug::SplitCommands(script)) {
    pathwise_debug::Command command;
    std::string error;
    if (!pathwise_debug::ParseCommand(text, command, error)) {
      if (error.empty()) std::abort();
      continue;
    }
    if (command.first > command.last || command.last > 0xFFFF) std::abort();
    if (command.kind == pathwise_debug::CommandKind::Mem && command.address + command.length > 0x10000) std::abort();
  }
  return 0;
}
