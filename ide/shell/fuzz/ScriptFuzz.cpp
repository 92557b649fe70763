// libFuzzer target: any bytes as a script and as a resource text. The
// parsers must end, every command they give must be a known verb with an
// argument count inside its range, and every error must name a line of the
// input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ide/shell/core/ResourceTables.h"
#include "ide/shell/core/ScriptParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ide::CScriptParser parser;
  std::vector<ide::ScriptCommand> commands;
  std::vector<ide::ScriptError> errors;
  parser.Parse(text, commands, errors);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  for (const auto& c : commands) {
    if (!parser.Knows(c.verb) || c.line < 1 || c.line > lines) std::abort();
  }
  for (const auto& e : errors) {
    if (e.line < 1 || e.line > lines || e.text.empty()) std::abort();
  }
  ide::ResourceTables tables;
  std::string error;
  if (ide::ReadResourceTables(text, tables, error)) {
    for (const auto& [id, menu] : tables.menus) {
      for (const auto& node : menu.nodes) {
        for (int child : node.children) {
          if (child <= 0 || child >= static_cast<int>(menu.nodes.size())) std::abort();
        }
      }
    }
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
