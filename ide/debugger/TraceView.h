// The plain contents of the trace window: the newest window of the
// device's trace records, each as a disassembly row and, when chosen, the
// source row that begins at its address, with an optional time stamp;
// the menu's display and stamp modes and the scrolling by whole records.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ide/debugger/WatchBars.h"

class TDebugClass;

namespace ide {

constexpr int kTraceListId = 12019;
constexpr int kTraceMenuId = 4185;
enum : int {
  ID_TRACE_GOTO = 2454,
  ID_TRACE_ORIGIN = 2455,
  ID_TRACE_INSPECT = 2456,
  ID_TRACE_DISASSEMBLER = 2457,
  ID_TRACE_SOURCE = 2458,
  ID_TRACE_BOTH = 2459,
  ID_TRACE_NONE = 2460,
  ID_TRACE_ABSOLUTE_CYCLE = 2461,
  ID_TRACE_ABSOLUTE_TIME = 2462,
  ID_TRACE_RELATIVE_CYCLE = 2463,
  ID_TRACE_RELATIVE_TIME = 2464,
  ID_TRACE_CLEAR = 2465,
  ID_TRACE_PRINT = 2466,
};
constexpr std::size_t kLargestTraceRecord = 16;  // a record size above it ends a fill

// Scroll codes of a vertical scroll bar.
enum class TraceScrollCode { LineUp, LineDown, PageUp, PageDown, Top, Bottom, ThumbPosition, ThumbTrack, EndScroll };

class CTraceView : public CWatchList {
 public:
  CTraceView() { CreateWithColumns({"Frame", "Address", "Instruction"}, 3, 400); }

  int ApplyFontAndFill(TDebugClass* debug);
  void Fill(TDebugClass* debug);
  void AddCodeRow(TDebugClass& debug, int recordCount, int index, uint32_t address, unsigned char* record);
  void AddSourceRow(TDebugClass& debug, int frame, uint32_t address);
  void TimeStampText(TDebugClass& debug, int mode, std::string& text, unsigned char* record, int index);
  void UpdateMenuChecks();
  int RowsPerPage() const { return std::max(1, clientHeight / RowHeight()); }
  int RowHeight() const { return fontHeight > 0 ? fontHeight : 1; }
  int TotalRecords(TDebugClass* debug) const;
  // Moves the first record to target, directly or in steps; each step's
  // scroll in pixels is kept in scrolledBy.
  void ScrollTo(int target, bool direct, bool setPosition);
  void SetScrollPosition() { scrollPosition = firstRecord; }
  void OnVScroll(TDebugClass* debug, TraceScrollCode code, int trackPosition, int page);
  // A command of menu 4185; false for an id of another menu.
  bool OnCommand(int id, TDebugClass* debug);

  // ---- state ----
  int firstRecord = -1;
  int lastRecordCount = -1;
  int lastPageSize = -1;
  unsigned char displayMode = 3;    // bit 0 disassembly, bit 1 source
  unsigned char timeStampMode = 0;  // 0 none, 1/2 absolute cycle/time, 3/4 relative
  std::set<int> checked{ID_TRACE_BOTH, ID_TRACE_NONE};  // the menu's check marks
  int clientHeight = 0;  // the list's client height, from the window
  int fontHeight = 16;   // the "Trace Window" font's height
  int scrollPosition = 0;
  bool scrollToLastRow = false;  // "Origin" asked the window to show its last row
  std::vector<int> scrolledBy;   // pixels of each content scroll
  std::function<void()> showCpuWindow;  // "Inspect": the main frame's CPU window
  unsigned fills = 0;                   // the fills made so far (each reads the trace)
};

class CTraceBar {
 public:
  CTraceView view;
  DebugBarKeys keys{std::nullopt, 59419, 0};
  void RefreshTrace(TDebugClass* debug) { view.ApplyFontAndFill(debug); }
  void UpdateFont(TDebugClass* debug) { view.ApplyFontAndFill(debug); }
  void LoadState(IProfile& profile, const std::string& name = "Trace") {
    keys = LoadDebugBarKeys(profile, name, DebugWindowKind::Trace);
  }
  void SaveState(IProfile& profile, const std::string& name = "Trace") { SaveDebugBarKeys(profile, name, keys); }
};

}  // namespace ide
