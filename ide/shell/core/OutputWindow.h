// The output window's contents and its message routing, without widgets:
// the four tabs' lines, the queue through which any thread writes to them,
// the forms of `msg_out`, the tool-line writer and the rules of a double
// click, Copy and Save to....
//
// A write from the user-interface thread is applied at once (after what is
// queued, so the order holds); a write from another thread goes into a
// locked queue, and the first write into an empty queue posts a wake-up to
// the user-interface thread, where the Qt bar drains the queue at most every
// 50 ms (`FlushFor`, in slices of bounded time, so that a flood of lines
// never holds the view's next update back). Return values never wait for
// the drain.
//
// Paths shown in lines are relative to the project folder ("..", "/", in
// their own case); nothing changes the process's current folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ide/shell/core/OutputLines.h"
#include "ide/shell/core/UiThread.h"

namespace ide {

// First argument of form D: 0 warning, 1 error; other values print no prefix.
enum ErrType : int { ERR_WARNING = 0, ERR_ERROR = 1 };
// First argument of forms E and F.
enum MsgType : int {
  MSG_WARNING = 1,
  MSG_ERROR = 2,
  MSG_FATAL = 3,
  MSG_INTERNAL = 4,
  MSG_TEXT = 5,  // form F only: the display path and the text
};

// A message of the form file ":" line ":" text, split as the tool-line
// writer and form C split it.
struct ToolLineParts {
  bool empty = false;   // three characters or fewer: an empty line
  std::string file;     // the file part; empty for none
  std::string line;     // the line part as written
  std::string text;     // the message, leading blanks removed
};
ToolLineParts SplitToolLine(const std::string& message);
// The line part read as a decimal number; 0 when it does not start with a digit.
int ToolLineNumber(const std::string& linePart);

// How a form shows a file's path; none shows it as given.
using ShownPathFn = std::function<std::string(const std::string& file)>;
// The output window's display form of a path from the project folder.
using OutputPathForm = std::function<std::string(const std::string& file, const std::string& projectFolder)>;

// What a double click on a line opens.
struct OutputTarget {
  std::string path;  // the full path
  int line = 0;
  bool goToLine = false;  // Build and the Find in Files tabs; not Debug
  bool mark = false;      // the error mark: Build only
};
// Nothing for a line without a record, file or line number, and for the
// object, absolute, HEX, options, library and AOF files. A relative file is
// found in the project folder without regard to case.
std::optional<OutputTarget> OutputLineTarget(const OutputLine& line, int tab,
                                             const std::string& projectFolder);

// Copy and Copy All: the lines, each followed by CR LF.
std::string LinesWithCrLf(const COutputLines& lines, std::size_t first, std::size_t count);
// Save to...: every line followed by one CR LF, written atomically (a
// temporary file beside the target, then a rename). False with the reason.
bool SaveOutputLines(const COutputLines& lines, const std::string& path, std::string* error);

class COutputWindow {
 public:
  explicit COutputWindow(IUiThread& ui);
  ~COutputWindow();
  COutputWindow(const COutputWindow&) = delete;
  COutputWindow& operator=(const COutputWindow&) = delete;

  COutputLines& Tab(int tab) { return tabs_[tab]; }
  std::array<COutputLines, kOutputTabs>& Tabs() { return tabs_; }

  // Any thread.
  int AddText(int tab, const std::string& text);  // -1 for a tab outside 0..3
  void AddLine(int tab, const std::string& text, const std::string& file = {}, int line = 0);
  // A batch of lines in one go: on the user-interface thread one model
  // insertion, so a tool's fast output costs in proportion to its lines.
  void AddLines(int tab, std::vector<OutputLine>&& lines);
  void ClearTab(int tab);
  void SelectTab(int tab);
  std::string ProjectFolder() const;
  void SetProjectFolder(const std::string& folder);
  // The display form forms C and F give a file (the frame sets the
  // project's path formatter); without one a path shows as given.
  void SetPathForm(OutputPathForm form);
  std::string ShownPath(const std::string& file) const;

  // The user-interface thread: applies what is queued.
  void Flush();
  // The user-interface thread: applies what is queued in slices until
  // `budget` has passed; true when lines are left for the next call.
  bool FlushFor(std::chrono::microseconds budget);
  // Told on the user-interface thread when the queue turns non-empty.
  std::function<void()> onQueued;
  // Told (on the user-interface thread) when a tab is to be shown.
  std::function<void(int tab)> onSelectTab;
  // Lines waiting in the queue (tests, benchmarks).
  std::size_t QueuedCount() const;

 private:
  struct Entry {
    enum Kind { Add, Clear, Select } kind;
    int tab;
    OutputLine line;
  };
  void Apply(std::vector<Entry>&& entries);
  void Put(Entry&& entry);

  IUiThread& ui_;
  std::array<COutputLines, kOutputTabs> tabs_;
  mutable std::mutex mutex_;  // guards the queue, the project folder and the path form
  std::vector<Entry> queue_;
  // Taken from the queue and not yet applied (user-interface thread only):
  // the entries from `takenAt_` on come before anything in the queue.
  std::vector<Entry> taken_;
  std::size_t takenAt_ = 0;
  std::string projectFolder_;
  OutputPathForm pathForm_;
  std::shared_ptr<COutputWindow*> self_;
};

// The window that msg_out and AddToolOutputLine write to (the main
// frame's); none: their lines are dropped, their results still come.
void SetOutputWindow(COutputWindow* window);
COutputWindow* GetOutputWindow();

// The six forms of msg_out (a null text counts as empty).
// A: tab 0..3 through AddText; the tab, -1 for another.
int msg_out(int tab, const char* text, int unused);
// B: as A.
int msg_out(int tab, const std::string& text);
// C: a tool message, split, with the shown path; "Build", no record. 0.
int msg_out(const char* message);
// D: "%s %d IN %d (%s, LINE %d): %s" to "Build" with {file, line}. 0.
int msg_out(ErrType type, long number, const char* file, long line, const char* text);
// E: "%s(%i): %s %s: %s" (file, line, word, code, text) to "Build". 0.
int msg_out(MsgType type, const char* notPrinted, const char* code, const char* file, long line,
            const char* text);
// F: the tool's form (an id of 0 or less shows as 777) to "Build". 0.
int msg_out(MsgType type, const char* tool, int id, const char* file, long line, const char* text);

// One line of tool output to "Build" with its record; a line holding
// "ASlink" as it is and without one.
void AddToolOutputLine(const char* message);
inline void WriteBuildLine(const char* message) { AddToolOutputLine(message); }

// The shown line and record of the writers above, for tests and tools.
OutputLine ToolOutputLine(const std::string& message);
// A user tool's lines as the Build tab shows them: a line that names a file
// and a line ("FILE:LINE: message") keeps its record and message; any other
// non-empty line stays as the tool wrote it; empty lines are left out.
std::vector<OutputLine> UserToolOutputLines(const std::vector<std::string>& lines);
OutputLine FormCLine(const std::string& message, const ShownPathFn& shown);
OutputLine FormDLine(int type, long number, const char* file, long line, const char* text);
OutputLine FormELine(int type, const char* code, const char* file, long line, const char* text);
OutputLine FormFLine(int type, const char* tool, int id, const char* file, long line,
                     const char* text, const ShownPathFn& shown);

// The base of the build's collector of outside-tool output.
class CToolOutputSink {
 public:
  CToolOutputSink() = default;
  virtual ~CToolOutputSink() = default;
  // One line of the tool's output.
  virtual void AddLine(const std::string& line) = 0;
  // The tool ended; the base does nothing.
  virtual void Flush() {}

 protected:
  int32_t m_nCounters[5] = {0, 0, 0, 0, 0};  // the derived collector's own counts
};
using CLineCollector = CToolOutputSink;

}  // namespace ide
