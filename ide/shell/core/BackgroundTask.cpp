// Cancel tokens, the global lock, the factory registry and the thread
// holders. A run is a record shared by the holder and its worker: the
// worker stores the result, clears the holder's running flag, marks the
// run ended and posts its end to the user-interface thread, in this order,
// and touches nothing after the post. The posted end joins the thread and
// runs the build's completion callback, unless Stop has handled the run
// already; a holder destroyed before the post arrives leaves it nothing to
// reach.
#include "ide/shell/core/BackgroundTask.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ide {

// Plain queue of the user-interface seam.

void CQueueUiThread::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    queue_.push_back(std::move(work));
  }
  posted_.notify_all();
}

int CQueueUiThread::RunPending() {
  int count = 0;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (queue_.empty()) return count;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
    ++count;
  }
}

bool CQueueUiThread::RunUntil(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    std::function<void()> work;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      if (timeoutMs < 0) {
        posted_.wait(hold, [this] { return !queue_.empty(); });
      } else if (!posted_.wait_until(hold, deadline, [this] { return !queue_.empty(); })) {
        return done();
      }
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }
  return true;
}

// Cancel token.

void CCancelToken::Cancel() {
  std::lock_guard<std::mutex> hold(mutex_);
  cancelled_.store(true, std::memory_order_release);
  // Every pid here is unreaped, so its group id is still its own.
  for (pid_t group : groups_) kill(-group, SIGKILL);
  wake_.notify_all();
}

bool CCancelToken::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(mutex_);
  return wake_.wait_for(hold, timeout, [this] { return IsCancelled(); });
}

bool CCancelToken::StartChild(platform::ChildProcess& child, const platform::ProcessStart& request,
                              std::string* error) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (IsCancelled()) {
    if (error) *error = "cancelled";
    return false;
  }
  if (!child.start(request, error)) return false;
  groups_.push_back(child.pid());
  return true;
}

std::optional<platform::ExitStatus> CCancelToken::WaitChild(platform::ChildProcess& child,
                                                            std::string* error) {
  pid_t pid = child.pid();
  if (pid > 0) {
    // Wait for the end without reaping, so the pid stays ours while it is
    // in the list.
    siginfo_t info{};
    while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> hold(mutex_);
    groups_.erase(std::remove(groups_.begin(), groups_.end(), pid), groups_.end());
  }
  return child.wait(error);
}

std::size_t CCancelToken::ChildCount() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return groups_.size();
}

// Global lock and factories.

std::mutex& GlobalLock() {
  static std::mutex lock;
  return lock;
}

namespace {

std::atomic<TaskFactory> g_buildFactory{nullptr};
std::atomic<TaskFactory> g_debugFactory{nullptr};

}  // namespace

void RegisterTaskFactory(TaskKind kind, TaskFactory factory) {
  (kind == TaskKind::Build ? g_buildFactory : g_debugFactory).store(factory);
}

TaskFactory RegisteredTaskFactory(TaskKind kind) {
  return (kind == TaskKind::Build ? g_buildFactory : g_debugFactory).load();
}

// Holders.

struct CTaskThread::Run {
  std::thread thread;
  std::atomic<bool> ended{false};
  bool handled = false;       // Stop or the posted end dealt with it (UI thread only)
  bool stopping = false;      // Stop waits for it; the posted end leaves it to Stop
  bool callbackAtEnd = false;
  int result = -1;            // written by the worker before `ended`
};

CTaskThread::CTaskThread(IUiThread& ui, TaskKind kind)
    : ui_(ui), kind_(kind), self_(std::make_shared<CTaskThread*>(this)) {}

CTaskThread::~CTaskThread() {
  Stop();
  JoinEnded();
  *self_ = nullptr;
}

CBackgroundTask* CTaskThread::GetTask() {
  if (!task_) {
    if (TaskFactory factory = RegisteredTaskFactory(kind_)) task_ = factory();
  }
  return task_;
}

void CTaskThread::JoinEnded() {
  if (run_ && run_->thread.joinable()) run_->thread.join();
}

bool CTaskThread::StartAction(int action, Callback callback, bool callbackAtEnd) {
  if (IsRunning() || !task_) return false;
  JoinEnded();  // a run that ended and whose end is still on its way
  CBackgroundTask* task = task_;
  task->token_ = std::make_shared<CCancelToken>();
  auto run = std::make_shared<Run>();
  run->callbackAtEnd = callbackAtEnd;
  callback_ = std::move(callback);
  running_.store(true, std::memory_order_release);
  run_ = run;
  std::weak_ptr<CTaskThread*> self = self_;
  IUiThread* ui = &ui_;
  run->thread = std::thread([this, task, action, run, self, ui] {
    int result = -1;
    switch (action) {
      case 1: result = task->Action1(); break;
      case 2: result = task->Action2(); break;
      case 3: result = task->Action3(); break;
      case 4: result = task->Action4(); break;
      default: break;
    }
    run->result = result;
    running_.store(false, std::memory_order_release);
    run->ended.store(true, std::memory_order_release);
    ui->Post([self, run] {
      if (auto holder = self.lock(); holder && *holder) (*holder)->OnWorkerEnded(run);
    });
  });
  return true;
}

void CTaskThread::OnWorkerEnded(const std::shared_ptr<Run>& run) {
  if (run->handled || run->stopping) return;
  run->handled = true;
  if (run->thread.joinable()) run->thread.join();
  result_ = run->result;
  if (run->callbackAtEnd && callback_) callback_();
}

bool CTaskThread::IsStopping() const { return run_ && run_->stopping && !run_->handled; }

bool CTaskThread::Stop() {
  // A Stop that comes while another one waits (its event loop runs user
  // input) leaves the run to that one.
  if (!IsRunning() || !run_ || run_->handled || run_->stopping) return false;
  std::shared_ptr<Run> run = run_;
  CBackgroundTask* task = task_;
  run->stopping = true;
  task->token_->Cancel();
  task->Cancel();
  task->token_->Cancel();  // children the task's Cancel may have started meanwhile
  if (!run->ended.load(std::memory_order_acquire)) {
    if (onStatus) onStatus("Stopping...");
    ui_.RunUntil([&run] { return run->ended.load(std::memory_order_acquire); }, -1);
    if (onStatus) onStatus("");
  }
  run->handled = true;
  if (run->thread.joinable()) run->thread.join();
  running_.store(false, std::memory_order_release);
  result_ = -1;
  if (callback_) {
    Callback callback = callback_;
    if (!run->callbackAtEnd) {
      // The debug session's release: it deletes the task, once.
      callback_ = nullptr;
      task_ = nullptr;
    }
    callback();
  }
  return true;
}

int CTaskThread::Wait(int milliseconds) {
  if (!run_) return WAIT_OBJECT_0;
  std::shared_ptr<Run> run = run_;
  return ui_.RunUntil([&run] { return run->handled; }, milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

CBuildThread::~CBuildThread() { Stop(); }

bool CBuildThread::StartCompile(Callback completion, int) { return StartAction(1, std::move(completion), true); }
bool CBuildThread::StartBuild(Callback completion, int) { return StartAction(2, std::move(completion), true); }
bool CBuildThread::StartClean(Callback completion, int) { return StartAction(3, std::move(completion), true); }
bool CBuildThread::StartRebuild(Callback completion, int) { return StartAction(4, std::move(completion), true); }

bool CBuildThread::ReleaseTask() {
  if (IsRunning()) return false;
  delete task_;
  ForgetTask();
  return true;
}

CDebugThread::~CDebugThread() { Stop(); }

bool CDebugThread::Start(Callback release, int) { return StartAction(1, std::move(release), false); }

bool CDebugThread::ReleaseTask() {
  if (IsRunning()) return false;
  if (callback_) {
    Callback release = std::move(callback_);
    callback_ = nullptr;
    release();
  }
  ForgetTask();
  return true;
}

}  // namespace ide
