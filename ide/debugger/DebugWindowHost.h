// The seam between the debug windows (CPU window, memory windows) and the
// debug session of the main frame: the session's debugger object, the error
// box, the breakpoint marks of all views, the watch window and the window
// fonts and colours of the environment options.
#pragma once

#include <cstdint>
#include <string>

#include "common/DebugRecords.h"
#include "ide/shell/core/Options.h"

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
  // The font of a window category of the environment options ("Cpu
  // Window", "Memory Window"); false where there are no options.
  virtual bool GetWindowFont(int category, LOGFONT& font) {
    (void)category;
    (void)font;
    return false;
  }
};

// A host with a fixed debugger object that shows nothing and asks nothing
// (benchmarks, fuzz targets); EnterValue answers `enteredValue`.
class CQuietDebugWindowHost : public IDebugWindowHost {
 public:
  explicit CQuietDebugWindowHost(TDebugClass* debug, unsigned long enteredValue = 0)
      : debug_(debug), entered_(enteredValue) {}
  TDebugClass* DebugObject() override { return debug_; }
  void ShowDebugError(ERRORCODE) override {}
  void ShowMessage(const std::string&) override {}
  void RefreshBreakpointMarks() override {}
  void AddWatch(const std::string&) override {}
  void GetWindowColors(int, int, uint32_t&, uint32_t&) override {}
  bool EnterValue(const std::string&, unsigned long& value) override {
    value = entered_;
    return true;
  }

 private:
  TDebugClass* debug_;
  unsigned long entered_;
};

// The colour of a text view's colour index in a window category: indexes
// 0, 1 and 3 to 5 the item's background, 12 to 17 red, the others its text.
inline uint32_t DebugWindowColor(IDebugWindowHost& host, int category, int index) {
  uint32_t back = 0xFFFFFF, text = 0;
  host.GetWindowColors(category, index, back, text);
  if (index == 0 || index == 1 || (index >= 3 && index <= 5)) return back;
  if (index >= 12 && index <= 17) return 0x0000FF;
  return text;
}

}  // namespace ide
