// One run of a user tool: the argument vector from the tool's command line
// (no shell, no expansion), started as a child in a process group of its
// own, waited for on a worker thread so the user-interface thread never
// blocks. A background tool's standard output and standard error come
// through one pipe and are split into lines (CR LF or LF; the last line is
// flushed at the end; a line longer than kMaxLine is cut there), handed in
// batches of at most kBatchLines to the line sink on the worker; the worker
// hands the next batch only after the receiver called Consumed(), so a tool
// that prints fast cannot flood the user-interface thread (the pipe then
// holds the tool back). Other tools get the null device.
// Destroying the run ends the tool's group and joins the worker.
#pragma once

#include <atomic>
#include <condition_variable>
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

struct UserToolRequest {
  std::string name;        // the menu text, for the message
  std::string executable;  // as the command line names it
  std::vector<std::string> arguments;  // without argument 0
  bool background = false;
  std::string folder;      // the tool's current folder; empty: the IDE's
};

// The request of tool command line `command` ("EXE PARAMS").
UserToolRequest MakeUserToolRequest(const std::string& name, const std::string& command, bool background);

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
  bool Start(const UserToolRequest& request, LineSink lines, DoneSink done, std::string& error);
  // Measured with bench/user_tool_output (Release): 10 000 lines a batch,
  // each batch one insertion into the Build list, brought about 2 000 000
  // lines/s with the user-interface timer at most 16-34 ms late.
  static constexpr std::size_t kBatchLines = 10000;
  bool Finished() const { return finished_; }
  // The receiver has written the last batch it was handed.
  void Consumed();
  // Ends the tool's process group (the worker then sees the pipe's end).
  void Stop();

 private:
  void Work(int readEnd, LineSink lines, DoneSink done);
  // Hands a batch and waits until it was consumed or the run is stopped.
  void Hand(const LineSink& sink, std::vector<std::string>& lines);
  platform::ChildProcess child_;
  pid_t pid_ = -1;
  std::mutex mutex_;  // between Stop and the worker's reaping
  std::mutex handMutex_;
  std::condition_variable handed_;
  bool pending_ = false;   // a batch was handed and not consumed yet
  bool stopping_ = false;  // Stop or the destructor: no more waiting
  std::thread worker_;
  std::atomic<bool> finished_{false};
};

}  // namespace ide
