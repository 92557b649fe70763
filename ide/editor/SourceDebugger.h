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

  // The view's debugger commands.
  // The program runs (Go): the view does not move the program counter's mark.
  virtual bool IsProgramRunning() = 0;
  // The module of the program counter's exact line record, with that
  // record's 1-based source line; 0 when no record starts at the counter.
  virtual unsigned short PCModule(int& line) = 0;
  // Makes the module the debugger's current one (the view gained the focus).
  virtual void SelectModule(unsigned short module) = 0;
  // The code address of a 1-based source line of the module; false for a
  // line without code.
  virtual bool FindExactExeLine(int line, unsigned short module, unsigned long& address) = 0;
  // Moves the program counter; the debugger's windows show it.
  virtual bool SetNewPCCounter(unsigned long address) = 0;
  // Opens the CPU window, or redraws it when it is open.
  virtual void ShowCpuWindow() = 0;
  // Opens the source file of the module.
  virtual void OpenModuleSource(unsigned short module) = 0;
  // Adds an expression to the watch window.
  virtual void AddWatch(const std::string& expression) = 0;
};

}  // namespace ide
