// The debug-session task and the one session of the IDE.
#include "ide/debugger/DebugSession.h"

#include <cstdio>

namespace ide {

namespace {

CDebugSession* g_session = nullptr;
bool g_sessionActive = false;
std::string g_traceFolder;

constexpr uint32_t kGoCommand = 32775;
constexpr uint32_t kCpuCommand = 33086;

}  // namespace

CDebugSession::CDebugSession() : debugger(new TDebugClass(DT_EMULATOR, g_traceFolder)) {}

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
  {
    std::lock_guard<std::mutex> hold(GlobalLock());
    if (!Token().IsCancelled()) result = InitDevice();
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
    if (e == EC_OK) e = d.Reset();
    if (e != EC_OK && !tarveldevice::VectorCheck(e)) {
      start_.errors.push_back(e);
      d.SetEMUMode(EM_SIMULATOR);
      d.InitICE();
    }
  }
  d.SetGoMode(0);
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
  ERRORCODE load = d.SLDLoadProgram(program_.path.c_str(), nullptr, 0, paths);
  // The code still gathered for the emulator goes out now.
  if (d.GetLoadCode() != 0) d.SetLoadCode(0);
  if ((load == EC_OK || load == EC_HEXLOADED) && d.LoadFlushResult() != EC_OK) load = d.LoadFlushResult();
  start_.loaded = true;
  start_.loadResult = load;
  const bool loaded = load == EC_OK || load == EC_HEXLOADED;
  if (!loaded) d.SLDDelete();
  // The chip is programmed only with a program to program.
  if (d.GetEMUMode() == EM_EMULATOR && loaded) {
    start_.programResult = d.WriteDataToChip(progressBar, statusBar);
    d.DeviceStatusBusy(1000);
    d.ResetOrder();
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
