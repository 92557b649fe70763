// The log-in to the emulator and the machine-state check every emulator
// operation passes through: the port search, the identity and probe, the
// monitor placement through the relayed boot loader, the set-up orders, the
// power-up sequence after the emulator reports that it lost power.
//
// Every step records its link result as the last link result (GetES).
#include <cstdio>

#include "debug/emulator/TarvelDevice.h"
#include "debug/serial/COMDriver.h"

using namespace tarveldevice;

namespace {

constexpr unsigned char kLinkIdentityRefused = 36;
constexpr unsigned char kPortNotOpened = 0x80;
constexpr unsigned long kBusyWaitMs = 2000;

bool Failed(unsigned char result) { return LinkFailed(result); }

bool Digit(char c) { return c >= '0' && c <= '9'; }

bool IdentityInForm(const INFOINFO& record) {
  std::size_t length = 0;
  while (length < sizeof record.name && record.name[length] >= 0x21 && record.name[length] <= 0x7E) ++length;
  if (length == 0) return false;
  for (std::size_t i = length; i < sizeof record.name; ++i)
    if (record.name[i] != 0) return false;
  const char* v = record.version;
  return v[0] == 'V' && Digit(v[1]) && v[2] == '.' && Digit(v[3]) && Digit(v[4]);
}

}  // namespace

bool CTarvelDevice::LinkMode() const {
  EMUMODE mode = const_cast<CTarvelDevice*>(this)->GetEmuMode();
  return mode == EM_EMULATOR || mode == EM_SIM_ATTACHED || mode == EM_ANIMATE;
}

ERRORCODE CTarvelDevice::OpenCommunicationPort() {
  SetUpdateConsent(searchAllPorts_ == 0 && firmwareConsent_);
  if (!InitPort(savedPort_, BaudOfChoice(baudChoice_))) {
    ClosePort();
    SetES(kPortNotOpened);
    return EC_COMMFAIL;
  }
  SetES(SendCheckSync_WithISPSync());
  return EC_OK;
}

ERRORCODE CTarvelDevice::CommReset() {
  if (!LinkMode()) return EC_OK;
  if (CheckMachineState() != MS_READY) return EC_OK;
  unsigned char result = Record(ResetCommOrder());
  return Failed(result) ? EC_COMMFAIL : EC_OK;
}

ERRORCODE CTarvelDevice::CheckResetComm() {
  if (LinkMode() && GetES() != emulink::LR_NOSEND) Record(ResetCommOrder());
  return EC_OK;
}

unsigned short CTarvelDevice::FindEmulator() {
  skipped_.clear();
  logInReport_.clear();
  unsigned short first = searchAllPorts_ ? 1 : savedPort_;
  unsigned short last = searchAllPorts_ ? kSearchPorts : savedPort_;
  // Only the configured port, searched alone, may have its firmware written.
  SetUpdateConsent(searchAllPorts_ == 0 && firmwareConsent_);
  for (unsigned short port = first; port <= last; ++port) {
    if (!InitPort(port, BaudOfChoice(baudChoice_))) {
      ClosePort();
      SetES(kPortNotOpened);
      continue;
    }
    ClearUpdateNeeded();
    if (Record(SendCheckSync_WithISPSync()) == 0) return port;
    if (auto board = UpdateNeeded()) {
      skipped_.push_back({port, board->first, board->second});
      char text[96];
      std::snprintf(text, sizeof text, "firmware update needed: board %02X%02X on COM%u", board->first,
                    board->second, port);
      logInReport_ = text;
    }
    ClosePort();
  }
  return 0;
}

unsigned short CTarvelDevice::MonitorAddress() {
  unsigned short type = *GetChip();
  uint32_t size = type == 9 ? 0x1C00 : type == 10 ? 0x400 : 0xC00;
  uint32_t last = GetChipLastCode();
  // A chip without internal code: the top of the 64 KB code space.
  if (last == 0) return static_cast<unsigned short>(0x10000 - size);
  return static_cast<unsigned short>(last - (size - 1));
}

bool CTarvelDevice::ReadIdentity() {
  if (Record(ReadVersion(reinterpret_cast<unsigned char*>(&identity_))) != 0) return false;
  // A record out of its form (a name of printable characters padded with
  // zeros, a version "Vd.dd") is no emulator's: the link carries no
  // checksum, and a record the line shifted or changed would name another
  // probe and version.
  if (IdentityInForm(identity_)) return true;
  SetES(kLinkIdentityRefused);
  return false;
}

bool CTarvelDevice::Identify() {
  if (!ReadIdentity()) return false;
  if (deviceInfo.InitDevice(&identity_, GetEmuMode()) != EC_OK) {
    SetES(kLinkIdentityRefused);
    return false;
  }
  unsigned char probe = 255;
  DefineProbe(&probe);
  if (InitProbe(probe) == 0) {
    SetES(kLinkIdentityRefused);
    return false;
  }
  InitChipConfig(0);
  return true;
}

unsigned char CTarvelDevice::LogIn() {
  // Called on its own, the log-in runs as CheckMachineState's would: the
  // orders it sends see a log-in in progress, not a machine to log in to.
  int before = loginState_;
  if (before == kNotLoggedIn) loginState_ = kPowerUpInProgress;
  unsigned char result = LogInSteps();
  if (before == kNotLoggedIn) loginState_ = before;
  return result;
}

unsigned char CTarvelDevice::LogInSteps() {
  ClearBufferFlags();
  unsigned short port = FindEmulator();
  if (port == 0) return 0;
  savedPort_ = port;
  if (CommReset() != EC_OK) return 0;

  if (!Identify()) return 0;

  if (Record(ReadStatus()) != 0) return 0;
  if (Status() & emulink::ST_RUNNING) {
    if (Failed(Record(HaltOrder()))) return 0;
    if (Record(ResetOrder()) != 0) return 0;
  }

  monitorAddress_ = MonitorAddress();

  if (identity_.clockSynth == 1) {
    ispClockFlag = 0;
    unsigned char clock = SetFrequency();
    if (GetXtal() != 11059200.0f) ispClockFlag = 1;
    if (clock != 0) return EC_COMMFAIL;
  }

  ispBaud = static_cast<unsigned short>(kLinkBaud);
  if (SendResetAddress(monitorAddress_) != 0) return 0;
  SetNewMonitor(monitorAddress_);

  if (SetForceReset() != 0 || SetUp() != 0 || SendUserConfig() != EC_OK) return 0;
  savedPC_ = ResetPCCounter();

  if (Record(ResetOrder()) != 0) {
    if (StartISPSequence() == 0) {
      EraseBSB(1);
      TerminateSlaveISP();
      return kBootLoaderRewritten;
    }
    return 0;
  }
  if (CopyUpdatesBlock() != EC_OK || ClearTrace() != EC_OK || ReadPCCounter() != EC_OK) return 0;
  InitBP();
  return kLoggedIn;
}

int CTarvelDevice::PowerUpSeq() {
  ClearBufferFlags();
  CommReset();
  if (!Identify()) return 0;
  if (SetForceReset() != 0 || SetUp() != 0 || SendUserConfig() != EC_OK || Record(ResetOrder()) != 0) return 0;
  if (CopyUpdatesBlock() != EC_OK || ReadPCCounter() != EC_OK) return 0;
  InitBP();
  return 1;
}

bool CTarvelDevice::LogInFromScratch() {
  // The log-in resets the target. Once the program has run, its state is
  // gone and the runs' error latches, whether this log-in succeeds or a
  // later one does: their stops would be a reset program's.
  if (programRan_) errorState_ = EC_COMMFAIL;
  loginState_ = kPowerUpInProgress;
  programRan_ = false;
  unsigned char first = LogIn();
  if (first == kBootLoaderRewritten) {
    // The emulator was put back into its boot loader: log in once more, and
    // a success is a log-in like a first one.
    if (LogIn() != kLoggedIn) {
      loginState_ = kNotLoggedIn;
      return false;
    }
    first = kLoggedIn;
  }
  loginState_ = first == kLoggedIn ? kLoggedIn : kNotLoggedIn;
  return true;
}

MACHINESTATE CTarvelDevice::CheckMachineState() {
  if (loginState_ == kNotLoggedIn && !LogInFromScratch()) return MS_LOGINFAILED;
  if (loginState_ != kLoggedIn && loginState_ != kBootLoaderRewritten && loginState_ != kPowerUpInProgress)
    return MS_LINKFAIL;
  if (Record(ReadStatus()) != 0) {
    if (loginState_ == kPowerUpInProgress) return MS_LINKFAIL;
    // The link is gone (a hang-up, a board switched off or replugged): log
    // in again at once rather than fail for ever. The log-in reset the
    // target, so what was asked of it now fails: the next call goes on
    // from the reset.
    if (!LogInFromScratch()) return MS_LOGINFAILED;
    if (loginState_ != kLoggedIn) return MS_LINKFAIL;
    Record(emulink::LR_NOSEND);
    return MS_LINKFAIL;
  }
  if (Status() & emulink::ST_BUSY) {
    if (Record(DeviceStatusBusy(kBusyWaitMs)) != 0) return MS_LINKFAIL;
  }
  if (loginState_ != kPowerUpInProgress && (Status() & emulink::ST_POWERUP)) {
    loginState_ = kPowerUpInProgress;
    if (PowerUpSeq() != 1) return MS_LINKFAIL;
    loginState_ = kLoggedIn;
    // Set up again from a reset: the target's state is gone, and what was
    // asked of it fails. Once the program has run, the runs' error latches:
    // their stops would be a reset program's (a power-up bit the line set in
    // one status answer looks the same).
    if (programRan_) errorState_ = EC_COMMFAIL;
    Record(emulink::LR_NOSEND);
    return MS_LINKFAIL;
  }
  return MS_READY;
}
