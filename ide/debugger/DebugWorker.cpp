// The plain debug worker.
#include "ide/debugger/DebugWorker.h"

#include "ide/debugger/DebugSession.h"

namespace ide {

bool CThreadDebugWorker::Start(IDebugTask& task) {
  if (!Done()) return false;
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = false;
  }
  thread_ = std::thread([this, &task] {
    task.StartSession();
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    done_.notify_all();
  });
  return true;
}

bool CThreadDebugWorker::Wait(std::chrono::milliseconds deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  return done_.wait_for(lock, deadline, [this] { return finished_; });
}

void CThreadDebugWorker::Stop() {
  if (thread_.joinable()) thread_.join();
}

bool CThreadDebugWorker::Done() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

}  // namespace ide
