// The commands of pathwise-debug: a script is split into commands (one per
// line, or separated by ";"), and each command is parsed into a Command
// before anything runs, so a malformed one is reported without touching
// the session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/DebugRecords.h"

namespace pathwise_debug {

enum class CommandKind {
  Modules,  // modules
  Line,     // line FILE:N
  Where,    // where ADDR
  List,     // list FILE:N[-M]
  Pc,       // pc ADDR
  Print,    // print NAME
  Symbols,  // symbols
  Locals,   // locals
  Asm,      // asm ADDR TEXT
  Mem,      // mem SPACE:START:LENGTH
  Regs,     // regs
  Go,       // go
  Step,     // step: a source line, into calls
  Next,     // next: a source line, over calls
  Out,      // out: to the caller
  Stepi,    // stepi: one instruction
  Nexti,    // nexti: one instruction, over calls
  RunTo,    // run-to LOCATION
  Reset,    // reset
  Break,    // break LOCATION
  Clear,    // clear LOCATION
  Stack,    // stack
  Trace,    // trace N
};

struct Command {
  CommandKind kind = CommandKind::Modules;
  std::string text;       // the command as written, trimmed
  std::string file;       // line, list
  unsigned first = 0;     // line, list: the (first) source line, 1-based
  unsigned last = 0;      // list: the last line
  uint32_t address = 0;   // where, pc, asm; mem: the start
  uint32_t length = 0;    // mem
  std::string argument;   // print: the name; asm: the assembler text; mem: the space name
  LOCATE space = LOC_NONE;  // mem
  // run-to, break, clear: a code address (0xADDR), else the line `first`
  // of `file` ("" the current module).
  bool byAddress = false;
};

// A LOCATION: FILE:LINE, LINE of the current module, or 0xADDR.
bool ParseLocation(const std::string& text, Command& command, std::string& error);

// The commands of a script, trimmed, empty ones left out.
std::vector<std::string> SplitCommands(std::string_view script);

// false with a short explanation when the command is unknown or an
// argument is malformed.
bool ParseCommand(const std::string& text, Command& command, std::string& error);

}  // namespace pathwise_debug
