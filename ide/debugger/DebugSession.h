// The debug-session task: it owns the session's debugger object and, on the
// debug worker, initialises it and loads the project's program under the
// IDE's global lock. The worker shows and posts nothing: it hands back a
// start result (errors to show, the command to post, the load's result)
// that the user-interface thread acts on after the wait.
//
// The worker thread, its holder and the global lock are the shell's; this
// file names what it needs of them: the task's slots (IDebugTask, the
// shell's background task), a lock (ISessionLock) and the status and
// progress seams.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debug/engine/DebugClass.h"
#include "ide/debugger/DebugProgram.h"

namespace ide {

// The slots of a background task in their order: 0 Cancel, 1 the start,
// 2 to 4 further actions, 5 Reset, 6 the destructor.
class IDebugTask {
 public:
  virtual ~IDebugTask() = default;
  virtual void Cancel() = 0;
  virtual int StartSession() = 0;
  virtual int Action2() { return -1; }
  virtual int Action3() { return -1; }
  virtual int Action4() { return -1; }
  virtual void Reset() = 0;
};

// The IDE's one global lock (a load never overlaps a build).
class ISessionLock {
 public:
  virtual ~ISessionLock() = default;
  virtual void Enter() = 0;
  virtual void Leave() = 0;
};

// The message pane of the main frame's status bar; callable from the worker.
class IStatusText {
 public:
  virtual ~IStatusText() = default;
  virtual void SetMessageText(const std::string& text) = 0;
};

// A progress bar (no window of the system makes one; a session has none).
class IProgressBar {
 public:
  virtual ~IProgressBar() = default;
  virtual int UpperBound() const = 0;
  virtual void SetPosition(long position) = 0;
};

// What the worker hands back.
struct CDebugStartResult {
  int result = 0;                  // StartSession's result
  std::vector<ERRORCODE> errors;   // to show after the wait (the emulator's reset)
  uint32_t command = 0;            // to post after the start: 32775 "&Go", 33086 "&CPU", 0 none
  ERRORCODE loadResult = EC_OK;    // SLDLoadProgram's
  ERRORCODE programResult = EC_OK; // the chip programming's (emulator only)
  bool loaded = false;             // SLDLoadProgram ran
  bool runToMain = false;
};

class CDebugSession : public IDebugTask {
 public:
  CDebugSession();
  ~CDebugSession() override;
  CDebugSession(const CDebugSession&) = delete;
  CDebugSession& operator=(const CDebugSession&) = delete;

  void Cancel() override {}
  // Enters the global lock, InitDevice, leaves the lock; InitDevice's result.
  int StartSession() override;
  void Reset() override {}

  // What the start needs: the program, the options, the mode to start in
  // and the seams. Set before the worker starts.
  void SetStart(const DebugProgram& program, bool skipStartupCode, EMUMODE mode);
  // The link's choices for the emulator's log-in: autodetection (COM1 to
  // COM4), the port index (0 COM1) and the baud-rate index.
  void SetLink(bool autodetect, int comPort, int baudRate);
  void SetLock(ISessionLock* lock) { lock_ = lock; }
  void SetStatusBar(IStatusText* status) { statusBar = status; }

  int InitDevice();
  int LoadProgram();
  const CDebugStartResult& StartResult() const { return start_; }

  TDebugClass* debugger;              // owned
  IStatusText* statusBar = nullptr;   // handed to WriteDataToChip and ShowLoadingProgress
  IProgressBar* progressBar = nullptr;  // owned; none unless a window gives one
  bool runToMain = false;

 private:
  DebugProgram program_;
  bool skipStartupCode_ = true;
  EMUMODE mode_ = EM_SIMULATOR;
  bool autodetect_ = true;
  int comPort_ = 0, baudRate_ = 0;
  ISessionLock* lock_ = nullptr;
  CDebugStartResult start_;
};

// The folder the sessions' serial trace ("debugger.rtf") goes into, set
// before the first start (the controller gives a private temporary one).
void SetDebugTraceFolder(const std::string& folder);

// The one session: the existing one, else a new one.
CDebugSession* CreateDebugSession();
// Deletes the session and forgets it; nothing when there is none.
void DestroyDebugSession();
// The session, or null (no new one is made).
CDebugSession* CurrentDebugSession();
bool IsDebugSessionActive();
void SetDebugSessionActive(bool active);
// "File loading...N%" into the message pane and the progress bar's
// position; nothing without a session or a progress bar. Always 0.
ERRORCODE ShowLoadingProgress(long position);

}  // namespace ide
