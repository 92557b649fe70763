// Identity of the attached device and the memory-cycle masks of breakpoint
// conditions. The device type comes from the object that owns this record.
#include <cstring>

#include "debug/emulator/Emulator.h"

namespace {

// The name part that marks the simulator's identity.
const char* GetSimName() { return "SIM"; }

int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

void TDeviceInfo::SetBPStruct() {
  bpStyle_ = 1;
  const unsigned char standard[4] = {1, 2, 4, 8};
  std::memcpy(masks_, standard, sizeof masks_);
}

ERRORCODE TDeviceInfo::InitDevice(INFOINFO* info, EMUMODE /*mode*/) {
  if (info == nullptr) return EC_OK;
  std::memcpy(name_, info->name, sizeof info->name);
  name_[10] = '\0';
  std::memcpy(version_, info->version, sizeof info->version);
  version_[5] = '\0';
  versionNumber_ = 100 * Digit(version_[1]) + 10 * Digit(version_[3]) + Digit(version_[4]);
  bool simulator = std::strstr(name_, GetSimName()) != nullptr;
  if (!simulator) deviceType_ = owner_ != nullptr ? owner_->GetDeviceID() : DT_EMULATOR;
  // The simulator's profile (a "SIM" name or mode 1) and the device's own
  // breakpoint set-up are the same standard set, so one call serves both.
  SetBPStruct();
  return EC_OK;
}

unsigned char TDeviceInfo::Cycle(CYCLEMATCH kind) const {
  const unsigned char m1 = masks_[0], m2 = masks_[1], m3 = masks_[2], m4 = masks_[3];
  switch (kind) {
    case CM_ANY: return static_cast<unsigned char>(m1 | m2 | m3);
    case CM_READ: return m2;
    case CM_WRITE: return m3;
    case CM_READWRITE: return static_cast<unsigned char>(m2 | m3);
    case CM_EXTERNAL: return m4;
    case CM_DATAANY: return static_cast<unsigned char>(m2 | m3 | m4);
    case CM_NONE:
    case CM_DISABLED: return 0;
    default: return m1;
  }
}

CYCLEMATCH TDeviceInfo::GetCycleType(int access) const {
  switch (access) {
    case 2: return CM_WRITE;
    case 1: return CM_READ;
    default: return CM_EXECUTE;
  }
}
