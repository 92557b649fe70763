// What the source view asks the debugger for its margin: the module of a
// file, the lines that have code, the program counter's line and the line
// breakpoints, and a toggle. The debugger's frame implements it over the
// live engine; without one the view shows no debugger marks.
#pragma once

#include <string>
#include <vector>

namespace ide {

class ISourceDebugger {
 public:
  virtual ~ISourceDebugger() = default;
  virtual bool IsDebugSessionActive() = 0;
  // The debug-table module whose file is `path`; 0 for none.
  virtual unsigned short ModuleOf(const std::string& path) = 0;
  // 1-based source lines of the module.
  virtual bool IsLineExecutable(int line, unsigned short module) = 0;
  // The program counter's exact line in the module; 0 when it is elsewhere.
  virtual int PCLine(unsigned short module) = 0;
  // The source lines of the module's line breakpoints, one per record.
  virtual std::vector<int> BreakpointLines(unsigned short module) = 0;
  // Toggles a line breakpoint; a line without code is refused.
  virtual void ToggleBreakpoint(int line, unsigned short module) = 0;
};

}  // namespace ide
