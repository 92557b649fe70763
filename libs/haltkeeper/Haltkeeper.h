// The breakpoint manager (libhaltkeeper.so): `THaltkeeper`, the base of the
// device object that keeps the user's breakpoints, the debugger's step
// breakpoints, the software breakpoints patched into the target's code and
// the halt record `THaltInfo` of the last stop.
//
// Bookkeeping. Every breakpoint is a record of a kind (`BPKIND`) in one list,
// in the order it was added; the IDE walks the list by index
// (`GetBPLineIndx`, `GetToggleBPAddr`, `GetLineElements`). Beside the list an
// index by address (a 64 KB bitmap per code bank and a hash of the addresses
// that carry records) answers the per-instruction questions in constant
// time, whatever the number of breakpoints: the simulator asks
// `IsBPCondition` for every instruction it executes.
//
// Software breakpoints. On the emulator (`IsSWBPEnable`) a breakpoint is a
// long call to the monitor written over the instructions at its address.
// `FastBPUpdate` measures the instructions a patch covers
// (`CalculateChangeCode`), keeps their bytes (`HereReadBlock`) and hands the
// blocks to the device (`SendBPMap`), which walks them with
// `FirstBPBlock`/`NextBPBlock` and writes the patches. `BPHaltOperation`
// writes the kept bytes back exactly once. A patch needs three bytes, never
// lies over a reserved area (`DefineGuardedBP`) and never crosses another
// patch; a breakpoint that cannot be patched is refused and reported.
//
// Line breakpoints keep the `TLineElement` of the program's line table they
// were set on together with its module name and line number. The manager
// never reads a line record after it was added: when the engine reports new
// tables (`GetLineTablesGeneration`) the breakpoints are found again by
// module name and line (`FindModuleLine`) or dropped.
//
// The device answers the call-backs (the 33 slots below, in their order, and
// three line-table slots after them); the base versions answer as a device
// without a target would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ChipRecords.h"
#include "common/DebugRecords.h"
#include "common/DeviceTypes.h"
#include "libs/haltkeeper/AddressIndex.h"

class TLineElement;

// Kind of a breakpoint record.
enum BPKIND : int32_t {
  BK_TOGGLE = 0,    // the user's breakpoints; the IDE walks and toggles them
  BK_EXECUTE = 1,   // Run to cursor; deleted after a halt that is neither a user nor a breakpoint halt
  BK_INTERNAL = 2,  // a step's breakpoint; removed at the next halt
  BK_ASMSTEP = 12,  // an assembler step's breakpoint; removed at the next halt
};

// What a breakpoint does when its condition holds.
enum ActionType : int32_t {
  AT_STOP = 0,     // the program stops (every breakpoint's default)
  AT_TRACEON = 1,  // the trace is switched on and the program goes on
  AT_RECORD = 2,   // trace recording starts and the program goes on
};

// Halt-mechanism operations of the device (interrupt the emulator's monitor
// regains control through).
enum HaltMechOp : int32_t {
  HM_NONE = 0,            // no mechanism
  HM_TIMER0_EMPTY = 1,    // timer 0, the program's vector must be empty
  HM_TIMER0_CHAINED = 2,  // timer 0, the program's vector moved and chained
  HM_TIMER1_EMPTY = 3,
  HM_TIMER1_CHAINED = 4,
  HM_EXT0_EMPTY = 5,      // external interrupt 0
  HM_EXT0_CHAINED = 6,
  HM_EXT1_EMPTY = 7,      // external interrupt 1
  HM_EXT1_CHAINED = 8,
  HM_NOVECTOR9 = 9,       // mechanisms without a vector
  HM_NOVECTOR10 = 10,
  HM_SERIAL = 11,         // serial interrupt, the program's vector chained
};

// A code area: a vector and the bytes it covers, or a reserved range.
struct Addr_Vector {
  uint32_t address;
  uint32_t length;  // 0: no area
};

// One block of the breakpoint map the device writes to the target.
struct BPMapInfo {
  uint32_t address;
  unsigned char cycleMask;  // byte complement of the cycle kinds that break; 0xFE: execution
};

// The device's breakpoint style and its cycle-mask bytes.
struct BPDEVINFO {
  int style;                    // 1: software breakpoints by code patch
  unsigned char cycleMask[4];   // fetch, read, write, fourth kind
};

// A code address of an execute breakpoint.
struct BPAddress {
  uint32_t address;
  LOCATE space;  // must be code (13)
};

// The device's physical code space: writes there bypass the memory model.
constexpr LOCATE kPhysicalCode = static_cast<LOCATE>(20);

// The halt record: why the target stopped last.
class THaltInfo {
 public:
  void ResetHaltInfo();
  // The stop was at breakpoint `number` of the kind (0 for a step without a
  // breakpoint record), for the cycle kind, with the record's action byte.
  void BreakpointHalt(int number, BPKIND kind, CYCLEMATCH cycle, unsigned char action);
  void UserHalt() { userHalt_ = true; }

  int IsBPHalt() const { return bpHalt_ ? 1 : 0; }
  int IsBPHaltBanked() const { return bpHalt_ && (address_ >> 16) != 0 ? 1 : 0; }
  int IsUserHalt() const { return userHalt_ ? 1 : 0; }
  int IsHaltSoftBP() const { return softBP_ ? 1 : 0; }
  int IsHaltInternalBP() const { return bpHalt_ && (kind_ == BK_INTERNAL || kind_ == BK_ASMSTEP) ? 1 : 0; }
  // Bit 0: the breakpoint asks for trace mode 1 (its action switches the trace on).
  int RetRunMask() const { return runMask_; }

  // The recorded breakpoint.
  int Number() const { return number_; }
  BPKIND Kind() const { return kind_; }
  CYCLEMATCH Cycle() const { return cycle_; }
  unsigned char Action() const { return action_; }
  uint32_t Address() const { return address_; }

 private:
  friend class THaltkeeper;
  bool userHalt_ = false;
  bool bpHalt_ = false;
  bool softBP_ = false;  // the stop was at a patched software breakpoint
  int number_ = 0;
  BPKIND kind_ = BK_TOGGLE;
  CYCLEMATCH cycle_ = CM_ANY;
  unsigned char action_ = 0;
  uint32_t address_ = 0;
  int runMask_ = 0;
};


class THaltkeeper {
 public:
  THaltkeeper();
  THaltkeeper(const THaltkeeper&) = delete;
  THaltkeeper& operator=(const THaltkeeper&) = delete;
  virtual ~THaltkeeper();

  // ---- set-up ----
  // Forgets what is placed on the target (after a log-in or a mode change);
  // the user's breakpoints stay, the step breakpoints go. 0.
  ERRORCODE InitBP();
  // Records the areas the device reserves (monitor, reset and halt vectors,
  // breakpoint vector, reserved data); no breakpoint is patched over them.
  void DefineGuardedBP();

  // ---- adding and removing; 0 done, non-zero refused or nothing there ----
  ERRORCODE AddInternalBP(uint32_t address, int style);
  ERRORCODE AddInternalAsmStepBP(uint32_t address);
  ERRORCODE AddToggleBP(uint32_t address);
  ERRORCODE AddToggleBPLine(TLineElement* line);
  ERRORCODE DeleteToggleBP(uint32_t address);
  ERRORCODE DeleteToggleBPLine(TLineElement* line);
  ERRORCODE AddExecuteBP(BPAddress where);
  ERRORCODE AddExecuteBPLine(TLineElement* line);
  // The action of the toggle breakpoint at address (non-zero: none there or
  // an unknown action).
  ERRORCODE SetBPAction(uint32_t address, ActionType action);
  ERRORCODE DeleteAllBPType(BPKIND kind);
  // Removes the step breakpoints (kinds 2 and 12) left by earlier steps.
  void DeleteNonVisibleBP();
  // Removes every user breakpoint (kinds 0 and 1).
  void FreeUserBP();
  // Toggle breakpoints that are disabled stay in the list but never break.
  void EnableUserBP();
  void DisableUserBP();

  // ---- assembler step ----
  void SetAsmStep() { asmStep_ = true; }
  int IsAsmStep() const { return asmStep_ ? 1 : 0; }

  // ---- before a run and after a halt ----
  ERRORCODE FastBPUpdate();
  int FirstBPBlock(BPMapInfo& block);
  int NextBPBlock(BPMapInfo& block);
  // After a halt: the patched code back as it was, the step breakpoints gone.
  ERRORCODE BPHaltOperation();
  // Ends an assembler step: as BPHaltOperation.
  ERRORCODE BPFastHaltOperation();
  // Code memory was written in [address, address + length): the kept bytes
  // of the patches there take the new code, and the patches are written again.
  ERRORCODE ValidateBPCode(uint32_t address, uint32_t length);
  void PrepareAnimate(int on) { animate_ = on != 0; }

  // ---- questions ----
  int IsAddrInBP(uint32_t address) const;          // an enabled breakpoint at address
  // Address inside a breakpoint's bytes: its address, or the instructions its
  // patch covers (kept after the restore, so a caller steps off the whole
  // patch before the next FastBPUpdate writes it over the PC again).
  int IsAddrInBPArea(uint32_t address) const;
  int IsAddrInSoftBPArea(uint32_t address) const;  // address inside a placed patch
  int IsAddrInReserved(uint32_t address) const;    // address inside a reserved area
  // Per executed instruction: a breakpoint condition holds at address for
  // the cycle; action and hasAction (always 1 when it holds) are set.
  int IsBPCondition(uint32_t address, uint32_t memoryAddress, CYCLEMATCH cycle, ActionType& action,
                    int& hasAction);
  // The cheap test before IsBPCondition: 0 when no breakpoint can hold at
  // address. No condition of the manager depends on a memory cycle
  // (HasMemoryConditions 0), so the instruction need not be decoded.
  int MayBreakAt(uint32_t address) const { return index_->Test(address) ? 1 : 0; }
  int HasMemoryConditions() const { return 0; }
  // The code addresses below 0x10000 at which MayBreakAt answers 1, as a
  // bitmap of 65536 bits, for a run that tests many instructions at once;
  // null when there is none. Valid until the next change of breakpoints.
  const uint64_t* BreakAddressMap() const { return index_->BankBits(0); }
  // After a halt: the breakpoint in the halt record and its action.
  int IsBPCondition(ActionType& action, int& hasAction, THaltInfo* halt);
  // Fills the halt record when a breakpoint lies at address; non-zero then.
  int IsBPOcurred(uint32_t address, uint32_t memoryAddress, CYCLEMATCH cycle, THaltInfo* halt, uint32_t pc);
  int IsTraceFiltered() const { return 0; }  // the manager keeps no trace filters

  // ---- trace triggers of the breakpoint actions ----
  void EnableSoftTrigger() { recordTrigger_ = traceOnTrigger_ = true; }
  void DisableSoftTrigger() { recordTrigger_ = false; }       // start-recording actions rest
  void DisableTraceOnTrigger() { traceOnTrigger_ = false; }   // trace-on actions rest

  // ---- walks and display ----
  int GetBPLineIndx(BPKIND kind) const;
  TLineElement* GetLineElements(int& index, BPKIND kind);
  int32_t GetToggleBPAddr(int& index, BPKIND kind) const;
  // Kind of the breakpoint at the walk index, -1 when none.
  int GetPrintBPType(int index) const;
  // "line 12 of MAIN at C:0x0062" or "C:0x0062".
  ERRORCODE PrintBP(int index, std::string& text) const;
  // "toggle, enabled, stop: line 12 of MAIN at C:0x0062".
  ERRORCODE PrintBPInfo(int index, std::string& text) const;
  // Brings the list up to date with the loaded program: line breakpoints
  // found again or dropped, addresses beyond code space dropped. The
  // number of breakpoints dropped.
  int ValidateBPList();
  int BreakpointCount() const { return liveCount_; }

  // ---- halt record ----
  THaltInfo* GetHaltInfo() { return &haltInfo_; }
  int RetRunMask() const { return haltInfo_.RetRunMask(); }
  void ResetHaltInfo() { haltInfo_.ResetHaltInfo(); }
  int IsBPHaltBanked() const { return haltInfo_.IsBPHaltBanked(); }
  int IsUserHalt() const { return haltInfo_.IsUserHalt(); }
  void UserHalt() { haltInfo_.UserHalt(); }
  int IsHaltSoftBP() const { return haltInfo_.IsHaltSoftBP(); }
  int IsHaltInternalBP() const { return haltInfo_.IsHaltInternalBP(); }
  int IsBPHalt() const { return haltInfo_.IsBPHalt(); }
  void BreakpointHalt(int number, BPKIND kind, CYCLEMATCH cycle, unsigned char action) {
    haltInfo_.BreakpointHalt(number, kind, cycle, action);
  }

  // ---- the device's call-back slots, in their order ----
  virtual int IsBankEnable();                                     // 0
  virtual uint32_t GetPhAddr(uint32_t address);                   // the code offset in its bank
  virtual int IsSWBPEnable();                                     // EMUMODE 0 or 4
  virtual EMUMODE GetEMUMode();                                   // 2: no target
  virtual DEVTYPE GetDeviceType();                                // 0
  virtual ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer);  // 1
  virtual ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer);   // 1
  virtual ERRORCODE SendBPMap();                                  // the walk of the device
  virtual HaltMechOp GetHaltMechEnum();                           // none
  virtual std::string GetModuleName(unsigned short moduleId);     // ""
  virtual unsigned char CycleMask(CYCLEMATCH kind);               // mask of the kind (1 fetch, 2 read, 4 write)
  virtual int GetMaxAsmSize();                                    // 3
  virtual int ReturnTraceTrigger();                               // 0
  virtual int IsAnimate();                                        // 0
  virtual TLineElement* FindBPLine(uint32_t address);             // none
  virtual void ToggleBPExecuteMode(EMUMODE mode);                 // nothing
  virtual uint32_t BP_LastMemAddr(LOCATE space);                  // 0xFFFF
  virtual int IsTPInfo();                                         // 0
  virtual int GetVersionNum();                                    // 0
  virtual int GetCodeSplitBlock(uint32_t address, uint32_t length);  // 0
  virtual uint32_t CalculateChangeCode(uint32_t address, int n);  // length of the instructions covering n bytes
  virtual int GetDeviceID();                                      // 10
  virtual int GetSWBPLen();                                       // 3
  virtual int GetMaxSWBPLen();                                    // 3
  virtual void SetBPStruct(BPDEVINFO& info);                      // style 1, masks 1, 2, 4, 8
  virtual Addr_Vector GetHaltMechIntVector(HaltMechOp op);        // {0, 0}
  virtual Addr_Vector GetBPIntVector();                           // {0, 0}
  virtual Addr_Vector GetMonitorVector();                         // {0, 0}
  virtual Addr_Vector GetReservedData();                          // {0, 0}
  virtual Addr_Vector GetResetVector();                           // {0, CalculateChangeCode(0, 3)}
  virtual ERRORCODE WriteBPVector(uint32_t address);              // LCALL 0 and zeros over the covered bytes
  virtual int IsTraceInfoValid();                                 // 0: no trace triggers kept
  virtual int GetUserBankNumber();                                // 0

  // ---- line-table slots of the debugger engine ----
  // Counts loads and deletions of the program's tables.
  virtual uint32_t GetLineTablesGeneration();                     // 0
  // Non-zero when line belongs to the tables loaded now.
  virtual int IsLineOfProgram(const TLineElement* line);          // 0: no program
  // The first line record of source line `line` of the named module.
  virtual TLineElement* FindModuleLine(const std::string& module, unsigned short line);  // none

  // ---- software-breakpoint slot of the device ----
  // Non-zero when a patch of `length` bytes at address leaves the program
  // working: after a first instruction that does not go on (a RET, a jump)
  // the covered bytes are no other code (the next function).
  virtual int IsPatchSafe(uint32_t address, uint32_t length);     // 1
  // Non-zero when a step's patch of `length` bytes at address leaves the
  // program working: after any covered instruction that does not go on,
  // the covered bytes are no code the program enters on its own (an
  // interrupt handler after a RETI). The further checks of IsPatchSafe are
  // a user's breakpoint's: a step's lasts one run and stands where the step
  // meets it first.
  virtual int IsStepPatchSafe(uint32_t address, uint32_t length);  // 1
  // Non-zero when the program may enter the instruction at address other
  // than from the one before it (a jump's or call's destination, a vector).
  virtual int IsEntry(uint32_t address);                           // 1

 private:
  struct Record {
    uint32_t address = 0;
    BPKIND kind = BK_TOGGLE;
    ActionType action = AT_STOP;
    int style = 1;
    bool live = true;
    bool enabled = true;
    int number = 0;                // shown number, stable while the record lives
    TLineElement* line = nullptr;  // null for an address breakpoint
    std::string module;            // the line's module and number, to find it again
    uint16_t lineNumber = 0;
    uint32_t generation = 0;       // line tables the pointer belongs to
    uint32_t nextAtAddress = 0xFFFFFFFFu;  // next record slot of the same address
  };
  struct Patch {
    uint32_t address = 0;
    std::vector<uint8_t> kept;  // the code bytes the patch covers, as they were
  };

  bool ValidCodeAddress(uint32_t address);
  // A user breakpoint that could never be patched is refused when it is
  // added (software breakpoints only): true when it can be.
  bool Patchable(uint32_t address);
  bool KnownKind(BPKIND kind) const;
  int FindRecord(uint32_t address, BPKIND kind, const TLineElement* line) const;
  ERRORCODE AddRecord(Record record);
  void RemoveRecord(size_t slot);
  void Link(uint32_t slot);    // into its address's chain and the index
  void Unlink(uint32_t slot);  // out of them
  void RemoveWhere(bool (*match)(const Record&));
  void Compact();
  const Record* BreakingRecord(uint32_t address) const;
  void RefreshLines();
  ERRORCODE AddLine(TLineElement* line, BPKIND kind);
  std::string Describe(const Record& record) const;

  bool Patched(uint32_t address) const;
  bool OverlapsPatch(uint32_t first, uint32_t end) const;
  bool OverlapsReserved(uint32_t first, uint32_t end) const;
  ERRORCODE RestorePatches();
  ERRORCODE EndHalt();

  THaltInfo haltInfo_;
  std::vector<Record> records_;                 // in the order added; dead slots until compacted
  int liveCount_ = 0;
  int deadCount_ = 0;
  int nextNumber_ = 1;
  std::unique_ptr<haltkeeper::AddressIndex> index_;  // addresses that carry records
  std::unique_ptr<haltkeeper::SlotTable> heads_;  // address -> its first record slot
  std::vector<Patch> patches_;                  // placed on the target, ascending by address
  uint32_t patchEpoch_ = 0;                     // counts InitBP: a log-in inside a slot call drops the list
  std::unique_ptr<haltkeeper::AddressIndex> patchArea_;  // bytes the placed patches cover
  std::unique_ptr<haltkeeper::AddressIndex> coveredArea_;  // the same as last placed, kept after a restore
  std::vector<Addr_Vector> reserved_;
  size_t blockCursor_ = 0;
  bool asmStep_ = false;
  bool animate_ = false;
  bool recordTrigger_ = true;
  bool traceOnTrigger_ = true;
  bool ownWrite_ = false;        // the manager itself writes code: ValidateBPCode ignores it
  uint32_t lineGeneration_ = 0;  // generation of the line tables the records were checked against
};

// The selected chip record, once per session (kept, not copied; null forgets it).
void Set_HALTKEEPER_Ref(ChipInfo* chip);
ChipInfo* HaltkeeperRegisteredChip();
// Forgets the registered chip (tests, end of a session).
void ResetHaltkeeper();
