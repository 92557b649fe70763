// The debug-session task: it owns the session's debugger object and, on the
// shell's debug worker (`CDebugThread`), initialises it and loads the
// project's program under the shell's global lock, so that a load never
// overlaps a build. The worker shows and posts nothing: it hands back a
// start result (errors to show, the command to post, the load's result)
// that the user-interface thread acts on after the wait.
//
// The session is the shell's background task: Action1 is the start, the
// other actions give -1. `CreateDebugSession` is the Debug task factory;
// `DestroyDebugSession` is the release callback the debug holder runs once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debug/engine/DebugClass.h"
#include "ide/debugger/DebugProgram.h"
#include "ide/shell/core/BackgroundTask.h"

namespace ide {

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
  bool cancelled = false;          // Stop ended the start before it was done
  unsigned short refusedChip = 0;  // the kept chip's code the chip database does not know
};

class CDebugSession : public CBackgroundTask {
 public:
  CDebugSession();
  ~CDebugSession() override;
  CDebugSession(const CDebugSession&) = delete;
  CDebugSession& operator=(const CDebugSession&) = delete;

  // On the user-interface thread while the start runs: the start's steps,
  // the program load's content blocks and the emulator link's waits look
  // at the flag set here and end the start early (-1, nothing posted).
  void Cancel() override { cancelled_.store(true, std::memory_order_release); }
  bool IsCancelled() { return cancelled_.load(std::memory_order_acquire) || Token().IsCancelled(); }
  // The link was found silent (a run ended with the link's error): until a
  // read is answered again, each read waits one short slice instead of its
  // whole time-out, so the halt's clean-up over the dead link does not
  // hold the user-interface thread for seconds.
  void SetLinkLost(bool lost) { linkLost_.store(lost, std::memory_order_release); }
  bool LinkLost() const { return linkLost_.load(std::memory_order_acquire); }
  // The start: StartSession on the debug worker.
  int Action1() override { return StartSession(); }
  // Takes the global lock, InitDevice, leaves the lock; InitDevice's
  // result (-1 when the run was cancelled before or during the start).
  int StartSession();
  void Reset() override {}

  // What the start needs: the program, the options, the mode to start in
  // and the seams. Set before the worker starts.
  void SetStart(const DebugProgram& program, bool skipStartupCode, EMUMODE mode);
  // The link's choices for the emulator's log-in: autodetection (COM1 to
  // COM4), the port index (0 COM1) and the baud-rate index.
  void SetLink(bool autodetect, int comPort, int baudRate);
  // The chip chosen in an earlier session (its type code), 0 for the
  // device's own: the session starts with it.
  void SetChip(unsigned short chip) { chip_ = chip; }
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
  unsigned short chip_ = 0;
  CDebugStartResult start_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> linkLost_{false};
};

// The folder the sessions' serial trace ("debugger.rtf") goes into, set
// before the first start (the controller gives a private temporary one and
// takes it back when it goes); without one no trace is written.
void SetDebugTraceFolder(const std::string& folder);

// The one session: the existing one, else a new one. The shell's Debug
// task factory (its holder makes the session with it).
CBackgroundTask* CreateDebugSession();
// Deletes the session and forgets it; nothing when there is none. The
// debug holder's release callback.
void DestroyDebugSession();
// The session, or null (no new one is made).
CDebugSession* CurrentDebugSession();
bool IsDebugSessionActive();
void SetDebugSessionActive(bool active);
// "File loading...N%" into the message pane and the progress bar's
// position; nothing without a session or a progress bar. Always 0.
ERRORCODE ShowLoadingProgress(long position);

}  // namespace ide
