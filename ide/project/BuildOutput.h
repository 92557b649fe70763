// The builder's seams to the shell: where its lines go, how it is told to
// stop, and the lock it shares with the debug session's program load.
// The builder runs on a worker thread and touches no widget: everything
// it shows is a BuildMessage handed to an IBuildOutput, which the Qt side
// posts to the user-interface thread (the output window's Build tab, a
// warning box through IPrompt, the class view).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace ide {

// One thing the builder shows.
struct BuildMessage {
  enum class Form {
    Plain,       // a Build line without a link (COutputBar::AddText tab 0)
    Linked,      // a Build line with its file and line (COutputList::AddLine)
    Record,      // a compiler record, msg_out form D (ErrType): type, id = number, file, line, text
    Tool,        // msg_out form F (MsgType): type 1..5, tool, id, file, line, text
    Warning,     // a warning box with text (posted; the build goes on)
    ReloadBrowse,  // the class view loads the project's browse files again
  };
  Form form = Form::Plain;
  std::string text;
  std::string file;  // empty: none
  int line = 0;
  int type = 0;      // Record: 0 warning, 1 error; Tool: 1 warning .. 4 internal, 5 announce
  std::string tool;  // Tool form only
  int id = 0;        // Record: the number (column); Tool: the message number

  static BuildMessage Make(Form form, std::string text = {}, std::string file = {}, int line = 0, int type = 0,
                           std::string tool = {}, int id = 0) {
    BuildMessage m;
    m.form = form;
    m.text = std::move(text);
    m.file = std::move(file);
    m.line = line;
    m.type = type;
    m.tool = std::move(tool);
    m.id = id;
    return m;
  }
};

class IBuildOutput {
 public:
  virtual ~IBuildOutput() = default;
  // Messages in the order given; a batch is one post to the UI thread.
  virtual void Show(const std::vector<BuildMessage>& batch) = 0;
  void Show(BuildMessage message) { Show(std::vector<BuildMessage>{std::move(message)}); }
  void Line(const std::string& text) { Show(BuildMessage::Make(BuildMessage::Form::Plain, text)); }
};

// Stop for one build: set from the UI thread, read by the worker between
// steps and while it waits for a tool (the descriptor becomes readable
// when the token is cancelled, so a poll on a tool's pipe wakes at once).
class CBuildCancelToken {
 public:
  CBuildCancelToken();
  ~CBuildCancelToken();
  CBuildCancelToken(const CBuildCancelToken&) = delete;
  CBuildCancelToken& operator=(const CBuildCancelToken&) = delete;

  // True the first time only.
  bool Cancel();
  bool IsCancelled() const { return cancelled_.load(); }
  // Readable once cancelled; -1 when the system gave no descriptor (then
  // waits fall back to short poll time-outs).
  int WakeDescriptor() const { return wake_; }

 private:
  std::atomic<bool> cancelled_{false};
  int wake_ = -1;
};

// The global lock of the build and the debug session's program load.
class IGlobalLock {
 public:
  virtual ~IGlobalLock() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

// A lock of its own, for a builder run without the shell (tests, the
// command-line build).
class CLocalLock : public IGlobalLock {
 public:
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

}  // namespace ide
