// The IDE's debug worker for tests without Qt: the shell's debug-thread
// holder over a plain user-interface queue that the test's thread runs
// while the controller waits.
#pragma once

#include "ide/debugger/DebugWorker.h"
#include "ide/shell/core/UiThread.h"

namespace ide {

struct QueueDebugWorker {
  CQueueUiThread ui;
  CDebugThread thread{ui};
  CDebugThreadWorker worker{thread};
};

}  // namespace ide
