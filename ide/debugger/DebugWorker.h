// A plain debug worker: the task's start on a std::thread, a wait with a
// deadline, a join. The shell's debug-thread holder takes its place in the
// IDE; tests and tools use this one.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "ide/debugger/DebugFrame.h"

namespace ide {

class CThreadDebugWorker : public IDebugWorker {
 public:
  ~CThreadDebugWorker() override { Stop(); }
  bool Start(IDebugTask& task) override;
  bool Wait(std::chrono::milliseconds deadline) override;
  void Stop() override;
  bool Done() const;

 private:
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = true;
};

}  // namespace ide
