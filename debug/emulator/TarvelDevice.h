// CTarvelDevice: the one object through which the debugger reaches the
// target, the instruction-set simulator or the in-circuit emulator on a
// serial port. It joins the emulator link (CTarvelEmu), the simulator
// (TSimProtocol over the virtual base TMemoryAcc), the chip configuration
// with the memory model and the disassembler (TChipConfig), the loader's
// target-access interface (TBufferClass) and the breakpoint manager
// (THaltkeeper). The outside libraries call it back through the virtual
// slots of their views; the debugger engine derives from it.
//
// Memory: every entry point leads into the memory model's logical layer;
// the model calls the physical layer (ReadBlockPtr, WriteBlockPtr,
// FillBlockPtr) for the emulator's memory, which cuts transfers into link
// requests of at most 64 bytes. In EMUMODE 1 and 2 the simulator's accesses
// (HereReadBlock, HereWriteBlock) go straight to the model's host buffers:
// the slots are final and call the model's inline fast path without a
// further virtual call.
//
// Log-in: the first emulator operation logs in (CheckMachineState). The port
// search probes COM1 to COM4 and never writes firmware: a board that answers
// as its own boot loader is skipped and reported. The firmware is written
// only on the configured port, with the search off and the caller's
// consent; otherwise the log-in fails with "firmware update needed".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/DeviceTypes.h"
#include "debug/emulator/EmuLink.h"
#include "debug/emulator/Emulator.h"
#include "debug/loader/TargetAccess.h"
#include "debug/simulator/Glimmer.h"
#include "libs/haltkeeper/Haltkeeper.h"

// What CheckMachineState finds.
enum MACHINESTATE : int32_t {
  MS_READY = 4,        // logged in and answering
  MS_LINKFAIL = 5,     // no emulator, or the link failed
  MS_LOGINFAILED = 7,  // an emulator answered but the log-in failed
};

// Configuration, control and execute-control records of the orders: the
// three bytes low first in a 32-bit word, or one byte.
using SysConfig = uint32_t;
using SysControl = uint32_t;
using ExeControl = unsigned char;
using MapOp = int;
using GeneralOp = int;

// Orders of the emulator's trace recording.
enum TraceOp : int32_t {
  TO_RESTART = 1,  // recording starts again
  TO_STOP = 2,     // recording stops before a read
  TO_REARM = 3,    // recording is armed again after a read
};

// The trace status as the trace window shows it; each field a
// zero-terminated text.
struct TRACESTATUS {
  char buffer[10];     // "Full" or "Not Full"
  char run[10];        // "Running" or "Halted"
  char recording[10];  // "Recording" or "No"
  char lines[16];      // "0x%X", or "<0x%X" for a count the emulator estimates
};

namespace tarveldevice {

// The log-in's states.
inline constexpr int kNotLoggedIn = 0;
inline constexpr int kLoggedIn = 1;
inline constexpr int kBootLoaderRewritten = 3;
inline constexpr int kPowerUpInProgress = 6;

inline constexpr unsigned long kLinkBaud = 57600;  // the firmware's rate
// The rates the link runs at, by the Communication dialog's index.
inline constexpr unsigned long kLinkBauds[] = {9600, 19200, 28800, 38400, 57600, 115200};
inline constexpr int kDefaultBaudChoice = 4;  // 57600
inline constexpr uint32_t kPieceSize = 64;         // largest memory transfer per request
inline constexpr unsigned char kErasedCode = 0xFF; // what unloaded code memory holds: an erased EPROM
inline constexpr unsigned short kSearchPorts = 4;  // COM1 to COM4

// A link result that is a failure: anything but done and "port closed".
inline bool LinkFailed(unsigned char result) { return result != 0 && result != emulink::LR_CLOSED; }
// Whether a link result is the line's doing: no status or a cut answer, or an
// error the firmware reports only for a malformed request, which the host
// never sends (a byte lost, added or changed on the way).
inline bool LineSpoilt(unsigned char result) {
  return result == emulink::LR_NOSEND || result == emulink::LR_INCOMPLETE || (result >= 0x51 && result <= 0x54);
}
// Modes in which the simulator runs the program (3: one step of it on the
// emulator's memory), and those in which it alone holds the trace.
inline bool SimulatorRuns(EMUMODE mode) { return mode == EM_SIM_ATTACHED || mode == EM_SIMULATOR || mode == EM_SIM_STEP; }
// Warnings of the vector checks: a moved instruction is a relative jump, a
// chained interrupt has no handler, an exclusive vector holds code.
inline constexpr ERRORCODE kMovedRelJump = static_cast<ERRORCODE>(12);
inline constexpr ERRORCODE kHandlerMissing = static_cast<ERRORCODE>(13);
inline constexpr ERRORCODE kVectorInUse = static_cast<ERRORCODE>(14);
// The program's own code occupies the halt mechanism's vector so that the
// patch there breaks it: followed from the reset address it runs through
// the vector (start-up code past an unused vector) and the patch cuts an
// instruction, moves a relative jump or, for an exclusive mechanism, ends
// in a RETI; or an exclusive mechanism's vector holds the program's
// handler. No run starts. (Code that runs through a chained vector whole
// passes through the monitor's trampoline: warning 14.)
inline constexpr ERRORCODE kVectorInCode = static_cast<ERRORCODE>(16);
// The vector checks' results that refuse the run (the others only warn).
inline bool RefusesRun(ERRORCODE check) { return check == kMovedRelJump || check == kVectorInCode; }
// The vector checks' results (12 to 14, 16), warnings or refusals.
inline bool VectorCheck(ERRORCODE check) {
  return check == kMovedRelJump || check == kHandlerMissing || check == kVectorInUse || check == kVectorInCode;
}
inline bool SimulatorTrace(EMUMODE mode) { return mode == EM_SIM_ATTACHED || mode == EM_SIMULATOR; }

// A board found in its own boot loader during a log-in.
struct BootLoaderBoard {
  unsigned short port;
  unsigned char first, second;  // the two identity bytes
};

}  // namespace tarveldevice

class CTarvelDevice : public CTarvelEmu,
                      public TSimProtocol,
                      public TChipConfig,
                      public TBufferClass,
                      public THaltkeeper {
 public:
  // The serial trace "debugger.rtf" goes into traceFolder ("" the current
  // folder).
  explicit CTarvelDevice(const std::string& traceFolder = "");
  // Over a driver of the caller's (taken over), for tools that count or
  // record the link's traffic.
  explicit CTarvelDevice(COMDriver* driver);
  ~CTarvelDevice() override;

  // ---- set-up ----
  void Init();
  void SetRefParam();
  ERRORCODE InitICE();
  ERRORCODE OpenCommunicationPort();
  unsigned char LogIn();
  int PowerUpSeq();
  MACHINESTATE CheckMachineState();
  ERRORCODE CommReset();
  ERRORCODE CheckResetComm();
  void InitChipConfig(int) { InitChip(); }
  // Selects the chip; the simulator, which keeps what it derives from the
  // record it was given, is handed the record again once it holds the chip.
  ERRORCODE InitChip();
  ERRORCODE SetupNewChip();
  void BankSwitch();
  int IsXDATASim() final;
  ERRORCODE SetDebugControl(DebugControls* controls);
  DebugControls GetDebugControl() const { return controls_; }
  ERRORCODE DefineProbe(unsigned char* probe);
  ERRORCODE InitTypeTableInChipConfigClass(TTypeTable* table) {
    SetTypeTablePtr(table);
    return EC_OK;
  }

  // ---- configuration orders ----
  unsigned char OrderSend(int kind, unsigned short length, const unsigned char* bytes, unsigned char* answer);
  unsigned char SetSystemConfigHW(SysConfig config);
  unsigned char SetSystemControlHW(SysControl control);
  unsigned char SetExeControlHW(ExeControl control);
  unsigned char SetForceReset();
  unsigned char SetMapCodeFlag(MapOp op);
  unsigned char SetMapData(MapOp op);
  unsigned char SetMapDataFlag(MapOp op);
  unsigned char SetGeneral(GeneralOp op);
  unsigned char SetUp();
  ERRORCODE SendUserConfig();

  // ---- clock ----
  unsigned char SetFrequency() override;
  unsigned char SetClock(float hz, int send, long* actual);
  int HWQuery(emulink::HWQType type, void* data, unsigned size);
  void SetEETIM(float hz);

  // ---- state ----
  int LoginState() const { return loginState_; }
  unsigned short SavedPort() const { return savedPort_; }
  void SetSavedPort(unsigned short port) { savedPort_ = port; }
  int SearchAllPorts() const { return searchAllPorts_; }
  void SetSearchAllPorts(int search) { searchAllPorts_ = search; }
  int GetGeneralConfig() const { return generalConfig_; }
  void SetGeneralConfig(int flag) { generalConfig_ = flag; }
  ERRORCODE GetErrorState() const { return errorState_; }
  // The last run stopped at the program's own LCALL 0 at that address, which
  // the emulator cannot tell from a breakpoint's: it halts there (the run's
  // error is then the device error, 34); nothing after any other stop.
  std::optional<uint16_t> OwnCallOfZeroStop() const { return ownCallOfZero_; }
  void SetErrorState(ERRORCODE error) { errorState_ = error; }
  INFOINFO GetInfoVer() const { return identity_; }
  unsigned long GetSavedPC() const { return savedPC_; }
  int GetGoMode() const { return goMode_; }
  void SetGoMode(int mode) { goMode_ = mode; }
  int GetLoadCode() const { return loadCode_; }
  // While the flag is set, code writes are gathered into whole 64-byte
  // pieces (a loader hands over records of 16 bytes); clearing it sends the
  // rest. LoadFlushResult: the first failure of the sends of the gathered
  // code since the flag was set (SendLoadCode's and the clearing's).
  void SetLoadCode(int flag);
  ERRORCODE LoadFlushResult() const { return loadFlushResult_; }
  // Sends the code gathered so far, the flag left set; its result.
  ERRORCODE SendLoadCode();
  HaltMechOp GetHaltMech() const { return haltMech_; }
  // A mechanism set here is the user's: a run it refuses is refused. Until
  // one is set, each run takes the first the program leaves free.
  void SetHaltMech(HaltMechOp mech) { haltMech_ = mech, haltMechSet_ = true; }
  unsigned short GetMonAddr() const { return monitorAddress_; }
  void SetMonAddr(unsigned short address) { monitorAddress_ = address; }
  unsigned long GetNewMonitor() const { return newMonitor_; }
  void SetNewMonitor(unsigned long address) { newMonitor_ = address; }
  int GetEraseForce() override { return eraseForce_; }
  bool ChipHasSfr(uint16_t address) override;
  bool ChipHasTimer2() override;
  void SetEraseForce(int flag) { eraseForce_ = flag; }
  int GetCFGTraceMode() const { return cfgTraceMode_; }
  void SetCFGTraceMode(int mode) { cfgTraceMode_ = mode; }
  int GetAnimate() const { return animate_; }
  void SetAnimate(int flag) { animate_ = flag; }
  int IsAnimate() override { return animate_; }
  int IsTPInfo() override { return tpInfo_; }
  void SetTPInfo(int flag) { tpInfo_ = flag; }
  int GetSimLink() const { return simLink_; }

  // The consent to rewrite the firmware of the board on the configured port.
  void SetFirmwareConsent(bool consent) { firmwareConsent_ = consent; }
  // Boards of the last log-in that answered as their own boot loader and
  // were left alone; and the text of a log-in that needs the update.
  const std::vector<tarveldevice::BootLoaderBoard>& SkippedBootLoaders() const { return skipped_; }
  const std::string& LogInReport() const { return logInReport_; }
  // The rate the link runs at (0 while the port is closed).
  unsigned long LinkBaudRate();
  // The baud-rate choice: an index into tarveldevice::kLinkBauds, used when
  // the log-in opens the port. An index out of range is refused (1).
  int GetBaudChoice() const { return baudChoice_; }
  ERRORCODE SetBaudChoice(int index);
  // The rate of a choice; 0 for an index out of range.
  static unsigned long BaudOfChoice(int index);

  // ---- emulator-model view ----
  DEVTYPE GetDeviceType() override { return DT_EMULATOR; }
  // The memory model's answer (10); the breakpoint manager's slot of the
  // same name answers the same as an int.
  using TTraceDump::GetDeviceID;
  int GetDevice() override { return deviceInfo.GetDevice(); }

  // ---- TMemoryAcc view (the simulator's road to memory) ----
  // The simulator's bytes, bits and three-byte instruction fetches (nearly
  // all of its accesses) straight from the host buffer; other blocks and
  // the other modes by the logical path.
  ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) final {
    if (length == 1) {
      // A direct operand is internal RAM below 0x80 and an SFR from there,
      // as the logical path splits it; the host byte of that space serves it.
      const LOCATE home = space != LOC_DATA ? space : address < 0x80 ? LOC_DEFDATA : LOC_SFR;
      if (const unsigned char* byte = HostByteToRead(home, address)) {
        *buffer = *byte;
        return EC_OK;
      }
      if (const unsigned char* byte = HostBitByteToRead(space, address)) {
        *buffer = static_cast<uint8_t>(*byte >> (address & 7) & 1);
        return EC_OK;
      }
    } else if (length == 3) {
      if (const unsigned char* bytes = HostBytesToRead(space, address, 3)) {
        buffer[0] = bytes[0];
        buffer[1] = bytes[1];
        buffer[2] = bytes[2];
        return EC_OK;
      }
    }
    return HereReadLogical(space, address, length, buffer);
  }
  ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) final {
    if (length == 1) {
      if (unsigned char* byte = HostByteToWrite(space, address)) {
        *byte = *buffer;
        return EC_OK;
      }
      if (unsigned char* byte = HostBitByteToWrite(space, address)) {
        const unsigned char mask = static_cast<unsigned char>(1u << (address & 7));
        *byte = static_cast<unsigned char>(*buffer & 1 ? *byte | mask : *byte & ~mask);
        return EC_OK;
      }
    }
    return HereWriteLogical(space, address, length, buffer);
  }
  int HereInstExist(unsigned char* code) final { return TAsmClass::InstExist(code); }
  uint32_t HereNewAddress(uint32_t address, unsigned char opcode) final {
    // One 64 KB code segment (no banks): the next address wraps at 0xFFFF,
    // as the banked arithmetic of NewAddress gives it, without its divisions.
    if (address <= 0xFFFF && flatCode_) return (address + static_cast<uint32_t>(AsmCommandSize(&opcode))) & 0xFFFF;
    return NewAddress(address, opcode);
  }
  int32_t HereSizeMem(LOCATE space) final { return TLogicView::SizeMem(space); }
  ERRORCODE HereGetResetValue(uint32_t address, uint32_t& value) final { return registers.GetResetValue(address, value); }
  unsigned char GetOpCycle(unsigned char* code) final { return TAsmClass::GetOpCycle(code); }
  int GetMaxAsmSize() final { return TAsmClass::GetMaxAsmSize(); }

  // ---- TBufferClass view: the logical entry points ----
  ERRORCODE ReadBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, short bit) final {
    return TLogicView::ReadLogicBlock(space, address, length, buffer, bit, DIRECT_TARGET);
  }
  ERRORCODE WriteBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, short bit) final {
    return TLogicView::WriteLogicBlock(space, address, length, buffer, bit, DIRECT_TARGET);
  }
  LOCATE RetMemorySpaceType(char) override { return LOC_DEFDATA; }
  char RetMemorySpaceCh(LOCATE space) override { return TLogicView::MemorySpaceCh(space); }
  int GetCommErr() override { return 0; }
  LANGSTATE RetLangType() override { return static_cast<LANGSTATE>(0); }
  VIEW_EXPRFORMAT RetExprFrmt() override { return static_cast<VIEW_EXPRFORMAT>(0); }
  // GetUserBankNumber: the target-access and breakpoint-manager bases both
  // answer 0 (their return types differ, so one override cannot serve both).
  int IsBankEnable() override { return 0; }
  int IsSpaceOnTheFly(LOCATE space, int mode) override;

  // ---- memory model's views ----
  ERRORCODE ReadCodeBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer,
                          DIRECT direct) override {
    return TLogicView::ReadLogicBlock(space, address, length, buffer, -1, direct);
  }
  ERRORCODE ReadCodeBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) override {
    return TLogicView::ReadLogicBlock(space, address, length, buffer, -1, DIRECT_TARGET);
  }
  using TMemoryAcc::ReadCodeBlock;
  int GetVersionNum() override { return deviceInfo.GetVersionNum(); }
  EMUMODE GetEMUMode() override { return TLogicView::GetEmuMode(); }

  // ---- physical layer ----
  ERRORCODE ReadBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) override;
  ERRORCODE WriteBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) override;
  ERRORCODE FillBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char value) override;
  ERRORCODE WriteCodeBlockEmu(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer);
  ERRORCODE ReadCodeBlockEmu(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer);
  ERRORCODE FillCodeBlockEmu(LOCATE space, uint32_t address, int32_t length, unsigned char value);
  ERRORCODE WriteBlockEmu(LOCATE space, uint32_t address, int32_t length, const unsigned char* buffer);
  ERRORCODE ReadBlockEmu(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer);
  ERRORCODE FillBlockEmu(LOCATE space, uint32_t address, int32_t length, unsigned char value);
  // All of code space 13 becomes erased (0xFF, as an erased EPROM and the
  // peer simulator hold it), in every mode.
  ERRORCODE ClearCode();

  // ---- program counter, fast registers and trace (DeviceTrace.cpp) ----
  ERRORCODE ReadPCCounter() override;
  ERRORCODE WritePCCounter(unsigned long pc);
  uint32_t GetPCCounter() { return RetPCCounter(); }
  ERRORCODE CommReadFastReg(unsigned char* buffer) override;
  ERRORCODE ClearTrace();
  ERRORCODE TraceLines(unsigned short& lines);
  ERRORCODE TracePointSize(unsigned short& size);
  // count points of pointSize bytes from point first into buffer; the
  // window is not used.
  ERRORCODE ReadTrace(unsigned short first, unsigned short count, unsigned short pointSize, unsigned char* buffer,
                      void* window = nullptr);
  ERRORCODE ReadAllTrace(int defineCycles);
  ERRORCODE SetTraceCtrl(TraceOp op);
  ERRORCODE FillTraceStatus(TRACESTATUS& status);
  ERRORCODE ChangeTraceMode();
  int ReturnTraceTrigger() override { return 0; }

  // ---- the simulator's trace slots: straight into the trace dump ----
  void ResetTraceSim() final { ResetTrace(); }
  void NewTracePointSim(unsigned char* point) final {
    if (point != nullptr)
      NewSimulatedPoint(point[0] | point[1] << 8 | point[2] << 16 | static_cast<uint32_t>(point[3]) << 24, cycleCount);
  }
  int GetTraceModeSim() final { return GetTraceMode(); }
  int GetTraceEnableSim() final { return GetTraceEnable(); }
  unsigned short GetTracePointSizeSim() final { return GetTracePointSize(); }
  unsigned short GetTracePointsNumberSim() final { return GetTracePointsNumber(); }
  uint32_t TraceCycleCount() final { return cycleCount; }

  // ---- run control (DeviceRun.cpp) ----
  ERRORCODE Go();
  ERRORCODE Step();
  // 34 when the halt failed and the target was reset instead.
  ERRORCODE Halt();
  int IsGo();
  int GoAction();
  // Up to count instructions as count calls of GoAction would run them, in
  // the simulator modes; one GoAction on the emulator. running: GoAction's
  // last answer. The instructions executed.
  unsigned long GoActions(unsigned long count, int& running);
  ERRORCODE PrepareGoMode();
  ERRORCODE PrepareSimFastMode();
  ERRORCODE AdditionalStep();
  // Before a run on the emulator from a PC inside a breakpoint's patch (at
  // a breakpoint, or among the instructions its call covers): those
  // instructions are simulated one at a time over the emulator's memory
  // until the PC leaves them, so no run starts inside a patch. again is set
  // when a step reached a breakpoint's address (a loop within the patch):
  // that is the run's stop. 1 when the PC stays inside the patch.
  ERRORCODE StepOffBreakpoint(int& again);
  ERRORCODE PrepareMonVector(unsigned long address);
  ERRORCODE ResetAction();
  ERRORCODE Reset();
  void SetEMUMode(EMUMODE mode) { SetEmuMode(mode); }
  ERRORCODE ChangeEmuMode(EMUMODE mode);
  ERRORCODE ChangeMode(EMUMODE mode);
  void ToggleBPExecuteMode(EMUMODE mode) override;
  ERRORCODE SetExecutionControl(unsigned char code, int value) override;
  ERRORCODE SetTargetWAIT(int wait);
  ERRORCODE PrepareSingleStep() { return EC_OK; }
  ERRORCODE SetWatchDogEnable(int) { return EC_OK; }
  ERRORCODE SetTraceMode(int) { return EC_OK; }
  static void GoSimu(void*) {}
  void SetSavedPC(unsigned long pc) { savedPC_ = pc; }

  // ---- halt mechanism and breakpoints (DeviceHaltMech.cpp) ----
  int GetHaltVariant() const { return haltPolarity_; }
  void SetHaltVariant(int variant) { haltPolarity_ = variant, haltMechSet_ = true; }
  // The first mechanism (HALTMECH and variant) whose vector checks pass on
  // the loaded program, in the order serial, external 0 and 1, timer 0 and
  // 1 (each on its own vector, then chained), then 5 (no vector), which
  // every program leaves free. The device's setting is left as it is.
  void FreeHaltMech(int& mech, int& variant);
  // Whether the last run's mechanism was picked that way (none was set).
  bool HaltMechPicked() const { return haltMechPicked_; }
  // "timer 0 on its own vector", "serial interrupt", "no vector", ...
  static std::string HaltMechName(int mech, int variant);
  // Why the program's flow makes a patch of length bytes at address
  // unsound, in words ("inside the instruction at 0x00C4", ...); empty when
  // it does not.
  std::string PatchRefusal(uint32_t address, uint32_t length);
  // Of the flow LoadedFlow gives: a byte of [from, end) is code the program
  // enters on its own (a destination, or met by the walk other than through
  // the line records alone).
  static bool EnteredOnItsOwn(const std::vector<bool>& targets, const std::vector<bool>& seen,
                              const std::vector<bool>& byLines, uint32_t from, uint32_t end);
  // The first instruction of the patch [address, end) over code that does
  // not go on (a RET, RETI or jump) at stop, and after it the first byte
  // past it; false when none is followed by covered bytes.
  bool CoveredStop(std::vector<unsigned char>& code, uint32_t address, uint32_t end, uint32_t& stop,
                   uint32_t& after);
  // Where control goes after the instruction at address (length bytes of
  // code): the destinations it names go to `to` (a call's too); the result
  // is whether it falls through to the next instruction. RET, RETI and
  // JMP @A+DPTR name none and do not fall through.
  static bool InstructionFlow(const unsigned char* code, uint32_t address, uint32_t length, std::vector<uint32_t>& to);
  // Why a software breakpoint at address is refused, in words.
  std::string BreakRefusal(uint32_t address);
  static HaltMechOp CurrentHaltOp();
  HaltMechOp GetHaltMechEnum() override;
  ERRORCODE ChangeHaltMech(int arg);
  Addr_Vector GetHaltMechIntVector(HaltMechOp op) override;
  ERRORCODE SetHaltMechanism(HaltMechOp op, unsigned char& linkResult, int unused);
  ERRORCODE WriteIntVector(Addr_Vector vector);
  ERRORCODE WriteResetVector(unsigned long address);
  ERRORCODE CheckValidIntVector(unsigned long address);
  ERRORCODE CheckValidResetVector(unsigned long address);
  uint32_t CalculateChangeCode(uint32_t address, int n) override;
  int IsPatchSafe(uint32_t address, uint32_t length) override;
  int IsStepPatchSafe(uint32_t address, uint32_t length) override;
  int IsEntry(uint32_t address) override;
  ERRORCODE SendBPMap() override;
  ERRORCODE SendEBBP(BPMapInfo& block);
  ERRORCODE WriteBPVector(uint32_t address) override;
  int IsBPSim(uint32_t address, uint32_t instructionAddress) final;
  // The remaining breakpoint-manager slots.
  uint32_t BP_LastMemAddr(LOCATE space) override { return TLogicView::LastMemAddr(space); }
  unsigned char CycleMask(CYCLEMATCH kind) override { return deviceInfo.Cycle(kind); }
  void SetBPStruct(BPDEVINFO& info) override { info = BPDEVINFO{1, {1, 2, 4, 8}}; }
  Addr_Vector GetMonitorVector() override { return {static_cast<uint32_t>(newMonitor_), 0xC00}; }
  Addr_Vector GetResetVector() override { return {0, CalculateChangeCode(0, 3)}; }

  // ---- forwarders ----
  // memory model
  ERRORCODE ReadStackBlock(uint32_t start, int32_t length, unsigned char* buffer) {
    return TLogicView::ReadStackBlock(start, length, buffer);
  }
  // chip and identity
  int IsChipRomless() const { return RomedChip() == 0; }
  unsigned char Cycle(CYCLEMATCH kind) const { return deviceInfo.Cycle(kind); }
  CYCLEMATCH GetCycleType(int access) const { return deviceInfo.GetCycleType(access); }
  int GetBPStyle() const { return deviceInfo.GetBPStyle(); }
  void SetDeviceID(int type) { deviceInfo.SetDeviceID(type); }
  // register tables
  ERRORCODE FindRegister(char* name, int flag) { return registers.FindRegister(name, flag); }
  ERRORCODE Return_register(Info_Union& out) { return registers.Return_register(out); }
  ERRORCODE FindRegisterAddrWithType(uint32_t address, TYPE code) {
    return registers.FindRegisterAddrWithType(address, code);
  }
  ERRORCODE FindBitRegisterAddr(uint32_t address) { return registers.FindBitRegisterAddr(address); }
  int IsCategExist(unsigned short i) const { return registers.IsCategExist(i); }
  char* CategoryName(char* buffer, unsigned short i) { return registers.CategoryName(buffer, i); }
  ERRORCODE FindCpuReg() { return registers.FindCpuReg(); }
  ERRORCODE NextCpuReg() { return registers.NextCpuReg(); }
  ERRORCODE FindCpuFlagReg() { return registers.FindCpuFlagReg(); }
  ERRORCODE NextCpuFlagReg() { return registers.NextCpuFlagReg(); }
  unsigned short GetCpuRegNumber() const { return registers.GetCpuRegNumber(); }
  unsigned short GetCpuFlagNumber() const { return registers.GetCpuFlagNumber(); }
  unsigned short CategRegNumber(unsigned short i) const { return registers.CategRegNumber(i); }
  ERRORCODE FindPurReg(unsigned short mask) { return registers.FindPurReg(mask); }
  ERRORCODE NextPurReg(unsigned short mask) { return registers.NextPurReg(mask); }
  // simulator
  uint32_t GetSystemTime() const { return cycleCount; }
  // The simulator's call chain: open calls and interrupt entries, at most
  // kCallTraceSize; the caller's and the callee's code address of a level
  // (0 for a level not recorded).
  unsigned char GetCallLevel() const { return callDepth; }
  unsigned short GetCaller(int level) const {
    return level >= 0 && level < callDepth ? callers[level] : 0;
  }
  unsigned short GetCallee(int level) const {
    return level >= 0 && level < callDepth ? callees[level] : 0;
  }
  // fixed answers
  int GetMapItem() const { return 0; }

  // The device SetRefParam registered with the loader (null when none).
  static CTarvelDevice* Registered();

 private:
  // The simulator's accesses that the host bytes do not serve, by the
  // logical path. Out of line, so that the slots' host-byte paths need no
  // stack frame (callgrind on bench/device_run: 6 host instructions an
  // access less).
  [[gnu::noinline]] ERRORCODE HereReadLogical(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer);
  [[gnu::noinline]] ERRORCODE HereWriteLogical(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer);
  // One memory request of a transfer (the range check and chunking are the
  // caller's); 0, 22 or 17, the link result recorded.
  ERRORCODE Checked(unsigned char result);
  ERRORCODE RangeCheck(LOCATE space, uint32_t address, int32_t length);
  bool LinkMode() const;
  // The port search of LogIn: the port that answered, 0 when none did.
  unsigned short FindEmulator();
  unsigned char LogInSteps();
  // The identity record read, the device and the probe (none) set up, the
  // chip configured; false (the link result kept) when one fails.
  bool Identify();
  // The identity record read; false when the link fails or the record is
  // out of its form (the last link result then 36).
  bool ReadIdentity();
  // LogIn from state 0, with the second try after a boot-loader rewrite;
  // false when that second try failed.
  bool LogInFromScratch();
  unsigned short MonitorAddress();
  // The reset order of Reset: sent again while the line spoils its answer (a
  // reset twice is one reset); 17 when it never got a sound one, 34 when the
  // emulator failed it (busy throughout, or an error of its own).
  ERRORCODE ResetOrderOf();
  // The PC the target stopped at becomes the start of the next run.
  void StoppedAt();
  // The emulator's trace as a run left it: its point count and first point.
  struct TraceMark {
    uint16_t lines = 0;
    uint16_t first = 0;  // 0 without points
    bool operator==(const TraceMark&) const = default;
  };
  // Reads the mark; false when the trace cannot be read.
  bool ReadTraceMark(TraceMark& mark);
  // After a run's stop: whether the trace `mark` shows the run the host
  // started (its first point the start address, or no point and the stop at
  // the start). A go order the host never sent (a flipped byte on the line)
  // runs the target on ahead and leaves the host's own go a run of nothing
  // from another address.
  bool RunStartedAsSent(const TraceMark& mark);
  // While the target is halted after a run: whether it is still halted as
  // that run left it. Every go restarts the trace, so a go order the line
  // made of another byte (a status order, a configuration order) shows as a
  // trace other than the stop's; a reset order (a byte a spoilt frame left
  // over) as a PC other than the one the target was left at. True when no
  // stop's trace is kept, or when the host's own orders have run, reset or
  // restarted it since.
  bool HaltedAsLeft();
  // HaltedAsLeft after a transfer whose answers the line spoilt; false
  // (the run's error latched) when the target ran meanwhile.
  bool ConfirmHaltAfterFaults(uint32_t faultsBefore);
  template <typename Visit>
  ERRORCODE WalkCovered(unsigned long address, Visit visit);
  // Whether the program's code, followed from the reset address through its
  // jumps, branches and calls, reaches a byte of the instructions a patch
  // at first covers; split: an instruction of that code crosses their start
  // or end.
  bool CodeRunsThrough(uint32_t first, bool& split);
  // Why a patch's instructions could not be measured at address: the code
  // read's failure (a lost link), else 1.
  ERRORCODE MeasureFailure(uint32_t address);
  // The vector checks of op alone, nothing written: 0 or a check's result.
  ERRORCODE CheckHaltOp(HaltMechOp op);
  // Whether op's interrupt can halt the loaded program wherever it runs:
  // the serial mechanism leaves EA to the program, so the program's code
  // must set it (the others' reset trampoline sets EA and the enable); and
  // no mechanism with a vector halts a program whose code may clear EA or
  // the interrupt's enable again.
  struct IeChanges {
    bool known = false;  // the code could be read
    unsigned char maySet = 0, mayClear = 0;
  };
  bool CanHaltProgram(HaltMechOp op, const IeChanges& ie);
  // The IE bits an instruction of the program's flow may set, and those it
  // may clear: SETB, CLR, CPL, JBC or MOV of a bit, or a write of IE (a
  // MOV, ORL, ANL or XRL immediate changes only what its mask says); not
  // known when the code cannot be read.
  IeChanges ProgramIeChanges();
  // FreeHaltMech with the program's IE writes already read.
  void FreeHaltMech(int& mech, int& variant, const IeChanges& ie);
  // The program's code as loaded, the whole code space (plus room for the
  // last instruction), and the destinations its jumps, branches and calls
  // name, followed from the reset address; false when it cannot be read.
  // fromVectors: also from each interrupt vector the walk from reset does
  // not meet inside an instruction (the handlers).
  // fromVectors: also from the vectors and the starts the debugger knows;
  // byLines, when given, receives what only the line records reach;
  // throughPointers, when given, whether the walk met a JMP @A+DPTR that is
  // no jump table (a call through a pointer: code the walk cannot follow).
  bool LoadedFlow(std::vector<unsigned char>& code, std::vector<bool>& seen, std::vector<bool>& targets,
                  bool fromVectors = false, std::vector<bool>* byLines = nullptr, bool* throughPointers = nullptr);

 protected:
  // Addresses where an instruction of the program is known to begin beyond
  // what its jumps name, ascending: the debugger's functions (some called
  // only through pointers) and its line records. The breakpoint checks walk
  // the flow from them too.
  virtual void KnownInstructionStarts(std::vector<uint32_t>& /*functions*/, std::vector<uint32_t>& /*lines*/) {}

 private:
  // One simulated instruction of a run, as SimGo runs it, with its trace
  // point written inline.
  void GoStep() {
    SimStepTraced([this](uint32_t stepped) { NewSimulatedPoint(stepped, cycleCount); });
  }
  // The host buffers as the simulator's direct view: in EMUMODE 2 with one
  // flat code segment, where the memory slots above do nothing but read and
  // write them; null otherwise.
  TDirectView* SimDirectView();
  TDirectView simView_;
  unsigned char Record(unsigned char result) {
    SetES(result);
    return result;
  }

  int loginState_ = tarveldevice::kNotLoggedIn;
  unsigned short savedPort_ = 1;
  int searchAllPorts_ = 1;
  int generalConfig_ = 0;
  int tpInfo_ = 0;
  ERRORCODE errorState_ = EC_OK;
  INFOINFO identity_{};
  unsigned long savedPC_ = 0;
  int goMode_ = 0;
  int recording_ = 0;
  int loadCode_ = 0;
  HaltMechOp haltMech_ = HM_NONE;
  int haltPolarity_ = 0;
  bool haltMechSet_ = false;     // set by the user (SetHaltMech, SetHaltVariant)
  bool haltMechPicked_ = false;  // the last run's mechanism was FreeHaltMech's
  unsigned short monitorAddress_ = 0;
  unsigned long newMonitor_ = 0;
  int simLink_ = 0;
  DebugControls controls_{};
  int eraseForce_ = 0;
  int cfgTraceMode_ = 0;
  int animate_ = 0;
  int baudChoice_ = tarveldevice::kDefaultBaudChoice;
  // Code is one 64 KB segment: the simulator's next-address slot needs no
  // banked arithmetic. Found again when the chip or the banks change and
  // when a run or a step starts (the memory model's banks may have been set
  // up directly).
  bool flatCode_ = false;
  void FindFlatCode() { flatCode_ = TLogicView::LastMemAddr(LOC_CODE) == 0xFFFF && GetChipLastCode() <= 0xFFFF; }
  // Since when the polls of a run have seen the emulator busy, or silent.
  std::optional<std::chrono::steady_clock::time_point> busySince_;
  std::optional<std::chrono::steady_clock::time_point> silentSince_;
  // Where the emulator's current run started, for RunStartedAsSent.
  std::optional<unsigned long> runStart_;
  // The host sent a halt order during the current run: a stop the host did
  // not ask for must be at a breakpoint's patch.
  bool haltSent_ = false;
  bool programRan_ = false;  // a go was sent since the log-in
  // The trace the last run's stop left, with the host's trace orders sent
  // until then (HaltedAsLeft).
  std::optional<TraceMark> haltTrace_;
  uint32_t haltTraceOrders_ = 0;
  uint16_t haltPc_ = 0;  // the PC the halted target holds: its stop's, or the last one written

  // A trampoline of the monitor: from `setup` on (the monitor's own set-up
  // first, when it has one) it runs in the program's place at `program`:
  // the `length` bytes of the program's instructions copied to `copy`, then
  // a jump back to program + length.
  struct Trampoline {
    uint32_t setup = 0, copy = 0, program = 0, length = 0;
    bool written = false;
  };
  Trampoline resetTrampoline_, vectorTrampoline_;
  // The program's address a PC inside a trampoline stands for; nothing for
  // any other PC.
  std::optional<uint16_t> TrampolineProgramAddress(uint32_t pc) const;
  // A run's stop inside the monitor: one in a trampoline is shown at the
  // program's address it stands for, and the next run goes on from the
  // target's own PC while the PC is left at that address; any other stop
  // there leaves the program's place unknown and latches the device error.
  void StopInMonitor();
  struct MonitorStop {
    uint16_t program, target;
  };
  std::optional<MonitorStop> monitorStop_;
  std::optional<uint16_t> ownCallOfZero_;
  // Whether the program (its image, not the target's patched bytes) holds an
  // LCALL 0 at address.
  bool ProgramCallsZeroAt(uint32_t address);
  bool InMonitor(uint32_t pc) const;

  // Code of a load not yet sent: contiguous bytes from pendingStart_.
  ERRORCODE QueueLoad(LOCATE space, uint32_t address, int32_t length, const unsigned char* buffer);
  ERRORCODE FlushLoad();
  LOCATE pendingSpace_ = LOC_CODE;
  uint32_t pendingStart_ = 0;
  std::vector<unsigned char> pending_;
  ERRORCODE loadFlushResult_ = EC_OK;

  bool firmwareConsent_ = false;
  std::vector<tarveldevice::BootLoaderBoard> skipped_;
  std::string logInReport_;
};

// The loader's content sink: writes the block into the program image (and
// the target) of the device SetRefParam registered; 1 when none is.
ERRORCODE LoadDumpFunc(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes);
