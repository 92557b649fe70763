// One run of a user tool: the argument vector from the tool's command line
// (no shell, no expansion), started as a child in a process group of its
// own, waited for on a worker thread so the user-interface thread never
// blocks. A background tool's standard output and standard error come
// through one pipe and are split into lines (CR LF or LF; the last line is
// flushed at the end; a line longer than kMaxLine is cut there), handed in
// batches to the line sink on the worker; other tools get the null device.
// Destroying the run ends the tool's group and joins the worker.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Process.h"

namespace ide {

// Splits bytes into lines as they arrive.
class CToolLineSplitter {
 public:
  static constexpr std::size_t kMaxLine = 1u << 20;
  // Appends the complete lines of `data` to `lines`.
  void Feed(const char* data, std::size_t size, std::vector<std::string>& lines);
  // The text after the last line end, as a last line (when there is one).
  void Flush(std::vector<std::string>& lines);

 private:
  std::string pending_;
};

struct ToolRunRequest {
  std::string name;        // the menu text, for the message
  std::string executable;  // as the command line names it
  std::vector<std::string> arguments;  // without argument 0
  bool background = false;
};

// The request of tool command line `command` ("EXE PARAMS").
ToolRunRequest MakeToolRunRequest(const std::string& name, const std::string& command, bool background);

class CToolRun {
 public:
  using LineSink = std::function<void(std::vector<std::string> lines)>;
  using DoneSink = std::function<void()>;
  CToolRun() = default;
  CToolRun(const CToolRun&) = delete;
  CToolRun& operator=(const CToolRun&) = delete;
  ~CToolRun();

  // Starts the tool; false with "Cannot run NAME: REASON" in `error`. The
  // sinks are called on the worker; `done` once, after the last lines.
  bool Start(const ToolRunRequest& request, LineSink lines, DoneSink done, std::string& error);
  bool Finished() const { return finished_; }
  // Ends the tool's process group (the worker then sees the pipe's end).
  void Stop();

 private:
  void Work(int readEnd, LineSink lines, DoneSink done);
  platform::ChildProcess child_;
  pid_t pid_ = -1;
  std::mutex mutex_;  // between Stop and the worker's reaping
  std::thread worker_;
  std::atomic<bool> finished_{false};
};

}  // namespace ide
