// The debug worker over the shell's debug-thread holder.
#include "ide/debugger/DebugWorker.h"

#include "ide/debugger/DebugSession.h"

namespace ide {

CDebugSession* CDebugThreadWorker::Session() { return dynamic_cast<CDebugSession*>(thread_.GetTask()); }

bool CDebugThreadWorker::Start() {
  if (Session() == nullptr) return false;
  return thread_.Start([] { DestroyDebugSession(); });
}

bool CDebugThreadWorker::Wait(std::chrono::milliseconds deadline) {
  return thread_.Wait(static_cast<int>(deadline.count())) == WAIT_OBJECT_0;
}

void CDebugThreadWorker::Stop() {
  thread_.Stop();
  thread_.ReleaseTask();
  // A session made and never started has no release callback yet.
  DestroyDebugSession();
}

}  // namespace ide
