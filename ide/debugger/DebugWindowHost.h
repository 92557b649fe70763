// The seam between the debug windows (CPU window, memory windows) and the
// debug session of the main frame: the session's debugger object, the error
// box, the breakpoint marks of all views, the watch window and the window
// colours of the environment options.
#pragma once

#include <cstdint>
#include <string>

#include "common/DebugRecords.h"

class TDebugClass;

namespace ide {

class IDebugWindowHost {
 public:
  virtual ~IDebugWindowHost() = default;
  // The session's debugger object; null outside a debug session.
  virtual TDebugClass* DebugObject() = 0;
  // The main frame's error box for a result of the debugger.
  virtual void ShowDebugError(ERRORCODE error) = 0;
  // A message box with OK (texts of the windows' own: a listing not written).
  virtual void ShowMessage(const std::string& text) = 0;
  // After a breakpoint toggled from a window: every source and CPU view
  // refreshes its marks.
  virtual void RefreshBreakpointMarks() = 0;
  // Adds a text to the current watch list.
  virtual void AddWatch(const std::string& text) = 0;
  // Colour item `index` of a window category of the environment options
  // (0x00BBGGRR); the values stay as they are when the category has none.
  virtual void GetWindowColors(int category, int index, uint32_t& back, uint32_t& text) = 0;
  // The value dialog of a memory edit (CEnterValueDlg) preset with a text;
  // false on Cancel or a text it refuses.
  virtual bool EnterValue(const std::string& preset, unsigned long& value) = 0;
};

}  // namespace ide
