// The debug-session task and the one session of the IDE.
#include "ide/debugger/DebugSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "debug/loader/TargetAccess.h"
#include "debug/serial/COMDriver.h"

namespace ide {

namespace {

CDebugSession* g_session = nullptr;
bool g_sessionActive = false;
std::string g_traceFolder;

constexpr uint32_t kGoCommand = 32775;
constexpr uint32_t kCpuCommand = 33086;

// The longest the link waits without looking at the cancel flag, and the
// interval of the global lock's polling while a build holds it.
constexpr uint32_t kLinkWaitSliceMs = 50;
constexpr auto kLockPoll = std::chrono::milliseconds(20);
// The driver's "read what is there" time-out, passed through unsliced.
constexpr uint32_t kReadNoTimeLimit = 0xFFFFFFFF;

// Without a folder no trace is written: an empty name makes none, and the
// process's current folder is nobody's place for it.
std::string SessionTracePath() {
  return g_traceFolder.empty() ? std::string() : g_traceFolder + "/debugger.rtf";
}

// The session's serial link: the port driver whose reads wait in slices and
// fail at once when the session's start is cancelled, so a log-in or chip
// programming over a link that stops answering ends soon after Stop instead
// of after all its time-outs and retries.
class CSessionLinkDriver : public COMDriver {
 public:
  CSessionLinkDriver(const std::string& tracePath, CDebugSession& session)
      : COMDriver(tracePath), session_(session) {}

  bool WriteCOMPort(unsigned char* data, uint32_t count, uint32_t timeout) override {
    if (session_.IsCancelled()) return false;
    return COMDriver::WriteCOMPort(data, count, timeout);
  }

  bool ReadCOMPort(unsigned char* buffer, uint32_t count, uint32_t timeout, uint32_t* countRead) override {
    uint32_t ignored = 0;
    if (countRead == nullptr) countRead = &ignored;
    if (count != 0 && session_.IsCancelled()) {
      *countRead = 0;
      return false;
    }
    if (timeout == kReadNoTimeLimit || buffer == nullptr) return COMDriver::ReadCOMPort(buffer, count, timeout, countRead);
    if (session_.LinkLost()) timeout = std::min(timeout, kLinkWaitSliceMs);
    if (timeout <= kLinkWaitSliceMs) {
      const bool all = COMDriver::ReadCOMPort(buffer, count, timeout, countRead);
      if (all && count != 0) session_.SetLinkLost(false);
      return all;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    uint32_t got = 0;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()).count();
      const uint32_t slice = static_cast<uint32_t>(std::clamp<long long>(left, 0, kLinkWaitSliceMs));
      uint32_t part = 0;
      const bool all = COMDriver::ReadCOMPort(buffer + got, count - got, slice, &part);
      got += part;
      *countRead = got;
      if (all) {
        if (count != 0) session_.SetLinkLost(false);
        return true;
      }
      // A failure other than the slice's time-out (a hang-up) ends the read.
      if (LastError() != "read timed out" || slice == 0 || session_.IsCancelled()) return false;
    }
  }

 private:
  CDebugSession& session_;
};

// The content sink during the session's program load: the device's own,
// refused once the start is cancelled, which ends the loader's walk.
ERRORCODE SessionContentSink(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes) {
  if (g_session != nullptr && g_session->IsCancelled()) return EC_FAIL;
  return LoadDumpFunc(space, address, length, bytes);
}

}  // namespace

CDebugSession::CDebugSession() : debugger(new TDebugClass(new CSessionLinkDriver(SessionTracePath(), *this))) {}

void SetDebugTraceFolder(const std::string& folder) { g_traceFolder = folder; }

CDebugSession::~CDebugSession() {
  delete progressBar;
  delete debugger;
}

void CDebugSession::SetStart(const DebugProgram& program, bool skipStartupCode, EMUMODE mode) {
  program_ = program;
  skipStartupCode_ = skipStartupCode;
  mode_ = mode;
}

void CDebugSession::SetLink(bool autodetect, int comPort, int baudRate) {
  autodetect_ = autodetect;
  comPort_ = comPort;
  baudRate_ = baudRate;
}

int CDebugSession::StartSession() {
  int result = -1;
  // The lock is polled so that Stop ends a start still waiting for a build.
  bool held = false;
  while (!IsCancelled() && !(held = GlobalLock().try_lock())) Token().WaitFor(kLockPoll);
  if (held) {
    std::lock_guard<std::mutex> hold(GlobalLock(), std::adopt_lock);
    if (!IsCancelled()) result = InitDevice();
  }
  start_.cancelled = IsCancelled();
  if (start_.cancelled) {
    result = -1;
    start_.command = 0;
  }
  start_.result = result;
  return result;
}

int CDebugSession::InitDevice() {
  if (debugger == nullptr) return -1;
  TDebugClass& d = *debugger;
  d.SetEMUMode(mode_);
  d.SetSavedPort(static_cast<unsigned short>(comPort_ + 1));
  d.SetSearchAllPorts(autodetect_ ? 1 : 0);
  d.SetBaudChoice(baudRate_);
  d.SetRefParam();
  d.Init();
  d.InitSimulator();
  if (d.GetEMUMode() == EM_EMULATOR) {
    // The log-in opens the link; a failing reset is shown after the wait
    // and the session goes on in simulation.
    ERRORCODE e = d.InitICE();
    if (e == EC_OK && !IsCancelled()) e = d.Reset();
    if (IsCancelled()) return -1;
    if (e != EC_OK && !tarveldevice::VectorCheck(e)) {
      start_.errors.push_back(e);
      d.SetEMUMode(EM_SIMULATOR);
      d.InitICE();
    }
  }
  if (chip_ != 0 && !IsCancelled()) {
    // The chip chosen last time: its registers and its reset, as Debug >
    // Chip... gives them; a code the database no longer knows keeps the
    // device's own chip, and the start says so.
    const unsigned short own = *d.GetChip();
    *d.GetChip() = chip_;
    // A code the database does not know is substituted by its first chip:
    // that is no choice of the user's either.
    if (d.InitNewChip() != EC_OK || d.IsChipSubstituted() != 0) {
      start_.refusedChip = chip_;
      *d.GetChip() = own;
      d.InitNewChip();
    }
  }
  d.SetGoMode(0);
  if (IsCancelled()) return -1;
  return LoadProgram();
}

int CDebugSession::LoadProgram() {
  if (debugger == nullptr) return 3;
  TDebugClass& d = *debugger;
  d.SetPCCounter(d.ResetPCCounter());
  d.PrepareLoad(0);
  if (d.CreateSourceLevelDebug() != EC_OK) return -1;
  d.vendorFormat = program_.vendor;
  std::vector<std::string> paths = program_.sourcePaths;
  if (IsCancelled()) return -1;
  InitCallBackSymbolFunc(SessionContentSink);
  ERRORCODE load = d.SLDLoadProgram(program_.path.c_str(), nullptr, 0, paths);
  InitCallBackSymbolFunc(LoadDumpFunc);
  if (IsCancelled()) return -1;
  // The code still gathered for the emulator goes out now.
  if (d.GetLoadCode() != 0) d.SetLoadCode(0);
  if ((load == EC_OK || load == EC_HEXLOADED) && d.LoadFlushResult() != EC_OK) load = d.LoadFlushResult();
  start_.loaded = true;
  start_.loadResult = load;
  const bool loaded = load == EC_OK || load == EC_HEXLOADED;
  if (!loaded) d.SLDDelete();
  // The chip is programmed and the emulator reset whatever the load gave:
  // after a failed load the chip holds the reset jump into the monitor,
  // not the last program.
  if (d.GetEMUMode() == EM_EMULATOR) {
    start_.programResult = d.WriteDataToChip(progressBar, statusBar);
    if (IsCancelled()) return -1;
    d.DeviceStatusBusy(1000);
    d.ResetOrder();
    if (IsCancelled()) return -1;
  }
  runToMain = false;
  if (load == EC_OK) {
    d.SLDIsModuleListExist();
    if (skipStartupCode_) runToMain = d.SetStartupSkip() == EC_OK;
  } else if (load == EC_HEXLOADED) {
    d.langState = LS_ASM;
  }
  start_.runToMain = runToMain;
  start_.command = runToMain ? kGoCommand : kCpuCommand;
  delete progressBar;
  progressBar = nullptr;
  return 0;
}

CBackgroundTask* CreateDebugSession() {
  if (g_session == nullptr) g_session = new CDebugSession;
  return g_session;
}

void DestroyDebugSession() {
  delete g_session;
  g_session = nullptr;
}

CDebugSession* CurrentDebugSession() { return g_session; }

bool IsDebugSessionActive() { return g_sessionActive; }

void SetDebugSessionActive(bool active) { g_sessionActive = active; }

ERRORCODE ShowLoadingProgress(long position) {
  CDebugSession* s = g_session;
  if (s == nullptr || s->progressBar == nullptr) return EC_OK;
  const int upper = s->progressBar->UpperBound();
  if (upper > 0 && s->statusBar != nullptr) {
    char text[64];
    std::snprintf(text, sizeof text, "File loading...%li%c", position * 100 / upper, '%');
    s->statusBar->SetMessageText(text);
  }
  s->progressBar->SetPosition(position);
  return EC_OK;
}

}  // namespace ide
