// The seam to the debugger subsystem: session and run state the shell reads
// for its idle work, its closing rule and its enabling of entries.
#pragma once

namespace ide {

class IDebugHost {
 public:
  virtual ~IDebugHost() = default;

  virtual bool IsDebugSessionActive() const = 0;
  virtual bool IsProgramRunning() const = 0;
  // One poll of a running target; false once the program has stopped.
  virtual bool PollRunningProgram() = 0;
  // The program stopped: refresh the debug windows.
  virtual void OnDebugHalt() = 0;
  // Milliseconds between polls while the target runs (0 in simulation).
  virtual int PollInterval() const = 0;
  // The start of a session waits for its worker (timers still run).
  virtual bool IsStarting() const { return false; }
};

// The host while no debugger is linked in: never a session.
class CNoDebugHost : public IDebugHost {
 public:
  bool IsDebugSessionActive() const override { return false; }
  bool IsProgramRunning() const override { return false; }
  bool PollRunningProgram() override { return false; }
  void OnDebugHalt() override {}
  int PollInterval() const override { return 0; }
};

}  // namespace ide
