// The debug worker over the shell's debug-thread holder: the session is
// the holder's task (made by the registered Debug factory), its start the
// holder's Start with DestroyDebugSession as the release callback, the
// wait the holder's Wait with a deadline, and Stop the holder's Stop
// followed by ReleaseTask. The holder's Stop already runs the release
// callback when it stopped a running start; ReleaseTask then finds none
// and only forgets the task, so the session is deleted once either way.
#pragma once

#include "ide/debugger/DebugFrame.h"
#include "ide/shell/core/BackgroundTask.h"

namespace ide {

class CDebugThreadWorker : public IDebugWorker {
 public:
  explicit CDebugThreadWorker(CDebugThread& thread) : thread_(thread) {}
  ~CDebugThreadWorker() override { Stop(); }
  CDebugSession* Session() override;
  bool Start() override;
  bool Wait(std::chrono::milliseconds deadline) override;
  void Stop() override;

  CDebugThread& Thread() { return thread_; }

 private:
  CDebugThread& thread_;
};

}  // namespace ide
