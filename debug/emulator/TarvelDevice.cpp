// The device object's set-up: construction, the debug controls, the
// registration with the loader, the simulator and the outside libraries,
// the identity and probe (InitICE), banking and the loader's content sink.
#include "debug/emulator/TarvelDevice.h"

#include <cstring>
#include <iterator>

#include "debug/serial/COMDriver.h"

namespace {

constexpr uint16_t kIph = 0xB7;

// The device SetRefParam registered; the loader's sink writes through it.
CTarvelDevice* gRegistered = nullptr;

std::string TracePath(const std::string& folder) {
  return folder.empty() ? std::string("debugger.rtf") : folder + "/debugger.rtf";
}

}  // namespace

CTarvelDevice::CTarvelDevice(const std::string& traceFolder) : CTarvelEmu(TracePath(traceFolder)) {}
CTarvelDevice::CTarvelDevice(COMDriver* driver) : CTarvelEmu(driver) {}

CTarvelDevice::~CTarvelDevice() {
  // A virtual emulator's target in this process may step on the registered
  // record from its own thread: the record must not stay registered freed.
  Withdraw_SIM_Ref(&ChipRecord());
  if (gRegistered == this) {
    gRegistered = nullptr;
    if (RegisteredContentSink() == LoadDumpFunc) InitCallBackSymbolFunc(nullptr);
    if (RegisteredDebugControls() == &controls_) Set_SYMB_Ref(nullptr);
  }
}

CTarvelDevice* CTarvelDevice::Registered() { return gRegistered; }

void CTarvelDevice::Init() {
  controls_ = DebugControls{};
  controls_.word[4] = 2;
  controls_.word[5] = 1;
  controls_.word[9] = 1;
  controls_.word[10] = 0;
}

void CTarvelDevice::SetRefParam() {
  deviceInfo.SetDeviceID(TTraceDump::GetDeviceID());
  ChipInfo* chip = const_cast<ChipInfo*>(&ChipRecord());
  Set_HALTKEEPER_Ref(chip);
  Set_VAULTCELL_Ref(chip);
  Set_UNWEAVE_Ref(chip);
  Set_SIM_Ref(chip);
  Set_SYMB_Ref(&controls_);
  InitCallBackSymbolFunc(LoadDumpFunc);
  gRegistered = this;
}

bool CTarvelDevice::ChipHasSfr(uint16_t address) {
  // The register tables list no high priority register: IPH (0xB7) is the
  // chip's where its interrupt logic has four levels from it, as the
  // simulator's interrupt families say (the 8052 family but the AT89C52 and
  // AT89S52, the 89C66x, the 80C591 family).
  if (address == kIph) {
    using F = InterruptFamily;
    const F family = TraitsOfChipType(ChipRecord().chipType).interrupts;
    return family == F::I8052 || family == F::C66x || family == F::C552Four;
  }
  for (const RegisterNode* node = registers.Head(); node != nullptr; node = node->next)
    if (node->address == address && node->space == LOC_SFR && node->typeCode != T_BIT) return true;
  return false;
}

bool CTarvelDevice::ChipHasTimer2() {
  // As the simulator decides it: the register tables name 0xC8 T2CON also
  // where it is the 80C552's TM2IR or a compare timer's control.
  return Has8052T2con(TraitsOfChipType(ChipRecord().chipType), ChipRecord().timerCount);
}

ERRORCODE CTarvelDevice::SetDebugControl(DebugControls* controls) {
  if (controls != nullptr) controls_ = *controls;
  return EC_OK;
}

ERRORCODE CTarvelDevice::DefineProbe(unsigned char* probe) {
  if (probe != nullptr) *probe = 255;
  return EC_OK;
}

ERRORCODE CTarvelDevice::InitICE() {
  if (GetEmuMode() == EM_SIMULATOR) {
    ClosePort();
    simLink_ = 0;
    identity_ = INFOINFO{};
    ReadInfoSim(reinterpret_cast<char*>(&identity_));
    InitProbe(255);
    deviceInfo.InitDevice(&identity_, GetEmuMode());
  } else if (loginState_ != tarveldevice::kNotLoggedIn) {
    unsigned char probe = 255;
    if (CheckMachineState() == MS_READY) {
      if (!ReadIdentity()) return EC_COMMFAIL;
      probe = static_cast<signed char>(identity_.probe) <= 5 ? identity_.probe : 255;
      deviceInfo.InitDevice(&identity_, GetEmuMode());
    } else {
      OpenCommunicationPort();
      if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
      deviceInfo.InitDevice(&identity_, GetEmuMode());
      if (DefineProbe(&probe) != EC_OK) return EC_COMMFAIL;
    }
    if (InitProbe(probe) == 0) {
      SetES(36);
      return EC_COMMFAIL;
    }
  } else {
    if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
    deviceInfo.InitDevice(&identity_, GetEmuMode());
  }
  InitChipConfig(0);
  return EC_OK;
}

ERRORCODE CTarvelDevice::InitChip() {
  ERRORCODE result = TChipConfig::InitChip();
  // SetRefParam registered the record before any chip was chosen; the
  // simulator looked up its timers and peripherals then, so it must see the
  // chosen chip's record anew (else timer 1 and the serial port's baud
  // clock never run). Only while this device's record is the registered one.
  if (gGlimmer.chip == &ChipRecord()) Set_SIM_Ref(&ChipRecord());
  FindFlatCode();
  return result;
}

ERRORCODE CTarvelDevice::SetupNewChip() {
  EMUMODE mode = GetEmuMode();
  if (mode == EM_SIMULATOR) return EC_OK;
  if (SetForceReset() != 0) return EC_COMMFAIL;
  SetUp();
  return EC_OK;
}

void CTarvelDevice::BankSwitch() {
  if (controls_.word[6] != 0) {
    unsigned char banks = static_cast<unsigned char>(controls_.word[7] & 0xFF);
    InitBankMemory(&banks, static_cast<uint32_t>(controls_.word[8]));
    controls_.word[7] = (controls_.word[7] & ~0xFF) | banks;
  } else {
    FreeBankMemory();
  }
  FindFlatCode();
}

int CTarvelDevice::IsXDATASim() {
  return GetEmuMode() == EM_SIM_ATTACHED && IsIntMapData() == 0 && controls_.word[2] != 0 &&
         GetMapData() == MAP_TARGET;
}

unsigned long CTarvelDevice::BaudOfChoice(int index) {
  return index >= 0 && index < static_cast<int>(std::size(tarveldevice::kLinkBauds)) ? tarveldevice::kLinkBauds[index] : 0;
}

ERRORCODE CTarvelDevice::SetBaudChoice(int index) {
  if (BaudOfChoice(index) == 0) return EC_FAIL;
  baudChoice_ = index;
  return EC_OK;
}

unsigned long CTarvelDevice::LinkBaudRate() {
  return Driver().Connected() ? static_cast<unsigned long>(Driver().GetPortBaudrate()) : 0;
}

ERRORCODE LoadDumpFunc(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes) {
  CTarvelDevice* device = CTarvelDevice::Registered();
  if (device == nullptr) return EC_FAIL;
  return device->WriteLogicBlock(space, address, length, bytes, -1, DIRECT_IMAGE);
}
