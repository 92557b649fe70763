// Background tasks and their thread holders. A task (`CBackgroundTask`)
// does the work of a build or a debug start in up to four actions; a holder
// (`CTaskThread`) makes the task with its factory, runs one action on a
// worker thread of its own and reports the end on the user-interface thread.
//
// Each run has a cancel token: a flag, a condition variable that the task's
// waits use, and the process groups of the children the task started under
// it. Stop sets the token, calls the task's Cancel, ends the groups and
// waits (with the user-interface thread's event loop running) until the
// worker returned; no thread is ever ended by force, so the global lock and
// the task's state are never left half-held. A run's end, normal or
// stopped, reaches the user-interface thread exactly once: the build
// holder's completion callback runs there, the debug holder's release
// callback only after its worker ended.
//
// What a task of another subsystem provides:
// - the project builder (`CProjectBuilder`): Action1 compile the chosen
//   file, Action2 build, Action3 clean, Action4 rebuild (clean, then
//   build); Cancel writes "Cancelled by user..." and an empty line to
//   "Build"; Reset forgets the file to compile. Its factory
//   `CreateProjectBuilder` is registered with
//   `RegisterTaskFactory(TaskKind::Build, &CreateProjectBuilder)`; the
//   build holder deletes the task through its virtual destructor on
//   ReleaseTask, so the destructor forgets the builder singleton.
// - the debug session (`CDebugSession`): Action1 initialises the debugger
//   and loads the program; its factory `CreateDebugSession` is registered
//   with `RegisterTaskFactory(TaskKind::Debug, &CreateDebugSession)`; the
//   release callback given to `CDebugThread::Start` (`DestroyDebugSession`)
//   deletes it.
// Both take the global lock (`GlobalLock()`) for the whole of an action and
// start their child processes with `Token().StartChild` and wait for them
// with `Token().WaitChild`, and test `Token().IsCancelled()` between steps.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ide/shell/core/UiThread.h"
#include "platform/Process.h"

namespace ide {

class CCancelToken {
 public:
  bool IsCancelled() const { return cancelled_.load(std::memory_order_acquire); }
  // Sets the flag, wakes every WaitFor and ends the process groups
  // started under the token. Any thread; a second call does nothing more.
  void Cancel();
  // Sleeps up to `timeout`; true (at once) when the token is or becomes
  // cancelled.
  bool WaitFor(std::chrono::milliseconds timeout);
  // Starts a child whose group Cancel ends. Refused (false, "cancelled")
  // once the token is cancelled.
  bool StartChild(platform::ChildProcess& child, const platform::ProcessStart& request,
                  std::string* error = nullptr);
  // Waits for a child started with StartChild and reaps it. The child
  // leaves the token's list before it is reaped, so Cancel never signals a
  // group id the system may have given to another process.
  std::optional<platform::ExitStatus> WaitChild(platform::ChildProcess& child,
                                                std::string* error = nullptr);
  // Children started and not yet waited for.
  std::size_t ChildCount() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> cancelled_{false};
  std::vector<pid_t> groups_;  // unreaped children, each the leader of its group
};

class CBackgroundTask {
 public:
  CBackgroundTask() = default;
  CBackgroundTask(const CBackgroundTask&) = delete;
  CBackgroundTask& operator=(const CBackgroundTask&) = delete;
  virtual ~CBackgroundTask() = default;

  // On the user-interface thread while an action runs, just before the run
  // is stopped.
  virtual void Cancel() {}
  // The four actions, on the worker thread; an action the task does not
  // offer returns -1.
  virtual int Action1() = 0;
  virtual int Action2() { return -1; }
  virtual int Action3() { return -1; }
  virtual int Action4() { return -1; }
  // Forgets the input of one run.
  virtual void Reset() {}

  // The cancel token of the run in progress (a fresh one for each run).
  CCancelToken& Token() { return *token_; }

 protected:
  std::mutex m_lock;  // the task's own critical section

 private:
  friend class CTaskThread;
  std::shared_ptr<CCancelToken> token_ = std::make_shared<CCancelToken>();
};

// The one lock that keeps a build and a debug start apart. The builder's
// compile, build and clean actions and the debug start hold it while they
// work; the user-interface thread never takes it.
std::mutex& GlobalLock();

// The task factories the subsystems register (a function without
// arguments that returns the task).
using TaskFactory = CBackgroundTask* (*)();
enum class TaskKind { Build, Debug };
void RegisterTaskFactory(TaskKind kind, TaskFactory factory);
TaskFactory RegisteredTaskFactory(TaskKind kind);

// Wait results of CTaskThread::Wait.
constexpr int WAIT_OBJECT_0 = 0;
constexpr int WAIT_TIMEOUT = 258;

class CTaskThread {
 public:
  using Callback = std::function<void()>;

  CTaskThread(IUiThread& ui, TaskKind kind);
  CTaskThread(const CTaskThread&) = delete;
  CTaskThread& operator=(const CTaskThread&) = delete;
  virtual ~CTaskThread();

  bool IsRunning() const { return running_.load(std::memory_order_acquire); }
  // Whether a Stop is waiting for the worker (Stop is then refused).
  bool IsStopping() const;
  // The current task; made with the registered factory when there is none.
  CBackgroundTask* GetTask();
  // Stops a running action (see the file's head); FALSE when none runs or
  // another Stop is waiting for it.
  bool Stop();
  // Returns WAIT_OBJECT_0 once the worker ended and its end was handled,
  // WAIT_TIMEOUT after `milliseconds` (-1: no limit). The user-interface
  // thread keeps answering meanwhile.
  int Wait(int milliseconds = -1);
  virtual bool ReleaseTask() = 0;
  // The value the last action returned; -1 after construction and a stop.
  int LastResult() const { return result_; }
  // The status pane's text while Stop waits ("Stopping...", then "").
  std::function<void(const std::string&)> onStatus;

 protected:
  // Starts action 1..4 with the callback; `callbackAtEnd`: the callback
  // runs after a normal end too (the build's), else only Stop and
  // ReleaseTask run it (the debug session's release).
  bool StartAction(int action, Callback callback, bool callbackAtEnd);
  void ForgetTask() { task_ = nullptr; }
  CBackgroundTask* task_ = nullptr;
  Callback callback_;

 private:
  struct Run;
  void OnWorkerEnded(const std::shared_ptr<Run>& run);
  void JoinEnded();

  IUiThread& ui_;
  TaskKind kind_;
  std::atomic<bool> running_{false};
  int result_ = -1;
  std::shared_ptr<Run> run_;   // the last run; its thread is joined on its end
  std::shared_ptr<CTaskThread*> self_;  // what posted ends reach; null once destroyed
};

class CBuildThread : public CTaskThread {
 public:
  explicit CBuildThread(IUiThread& ui) : CTaskThread(ui, TaskKind::Build) {}
  ~CBuildThread() override;
  // Actions 1 to 4; FALSE when a worker runs or there is no task. The
  // priority is accepted and not applied (raising it needs privileges).
  bool StartCompile(Callback completion, int priority = 0);
  bool StartBuild(Callback completion, int priority = 0);
  bool StartClean(Callback completion, int priority = 0);
  bool StartRebuild(Callback completion, int priority = 0);
  // Deletes the task through its destructor; FALSE while a worker runs.
  bool ReleaseTask() override;
};

class CDebugThread : public CTaskThread {
 public:
  explicit CDebugThread(IUiThread& ui) : CTaskThread(ui, TaskKind::Debug) {}
  ~CDebugThread() override;
  // Action 1; the release callback is stored and runs on ReleaseTask or
  // Stop, never by the worker.
  bool Start(Callback release, int priority = 0);
  // Runs the release callback (which deletes the session) and forgets the
  // task; FALSE while a worker runs.
  bool ReleaseTask() override;
};

}  // namespace ide
