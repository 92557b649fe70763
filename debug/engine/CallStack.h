// The call stack of the stopped program, read from internal RAM: frame 0
// is the PC; walking down from SP, a byte pair (high byte at i, low byte at
// i - 1) whose address follows an LCALL (three bytes before it) or an
// ACALL (two) is a return address and gives the next frame. In an
// interrupt handler (a procedure an interrupt vector jumps to) the next
// frame is the interrupted instruction, the return address below the bytes
// the handler's prologue pushed. main is the outermost frame. It needs no
// help from the simulator, so it serves on the emulator as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/DebugRecords.h"

class TDebugClass;
class TLineElement;

struct CallFrame {
  uint32_t address = 0;          // the PC, or the return address
  unsigned stackIndex = 0xFFFF;  // where its high byte is in internal RAM; 0xFFFF for frame 0
  bool interrupted = false;      // the return address an interrupt pushed
  std::string procedure;         // the scope's name, "-" when unknown
  TLineElement* line = nullptr;  // the nearest line record, null when none
};

// The frames, innermost first; empty when SP or internal RAM cannot be read.
// The walk ends at the first read of the target that fails, with the frames
// found before it; that read's result goes to *failure (EC_OK when every
// read succeeded).
std::vector<CallFrame> WalkCallStack(TDebugClass& debug, ERRORCODE* failure = nullptr);

// The name of the procedure whose scope holds address; "-" when none.
std::string ProcedureAt(TDebugClass& debug, uint32_t address);
