// TDebugClass: the one object of a debug session. It is the device object
// (CTarvelDevice) with the source level added: it owns the type table and
// the source-level object (TSLDClass, which owns the loaded program's
// tables), loads programs, turns symbol and line texts into addresses and
// answers the line, module and bank queries. It overrides the device's
// symbol, line, module, language and bank slots, so the loader, the
// disassembler, the breakpoint manager and the IDE see source-level answers
// through the interfaces they already call.
//
// Files: DebugClass.cpp (life, program load, start-up skip, project files),
// SymbolText.cpp (symbol and line texts, symbol iteration, inline
// assembly), LineQueries.cpp (line, module and bank queries).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/DebugRecords.h"
#include "debug/emulator/TarvelDevice.h"
#include "debug/engine/SLDClass.h"

struct ModuleStruct;

// What the next ProgramGo does; the IDE sets it.
enum STATE : int32_t {
  ST_GO = 0,           // a free run
  ST_STOPPED = 1,      // after construction
  ST_INSTR = 4,        // one instruction, as 6
  ST_LINE_INTO = 5,    // a source line into calls, as 7
  ST_STEP_INSTR = 6,   // one instruction
  ST_STEP_INTO = 7,    // a source line, into calls
  ST_STEP_OVER = 8,    // a source line, over calls
  ST_STEP_ASM_OVER = 9,  // one instruction, over calls
};

class TDebugClass : public CTarvelDevice {
 public:
  // The device type is not used. The serial trace "debugger.rtf" goes into
  // traceFolder ("" the current folder).
  explicit TDebugClass(DEVTYPE type = DT_EMULATOR, const std::string& traceFolder = "");
  // Over a driver of the caller's (taken over).
  explicit TDebugClass(COMDriver* driver);
  TDebugClass(const TDebugClass&) = delete;
  TDebugClass& operator=(const TDebugClass&) = delete;
  ~TDebugClass() override;

  // ---- session start and program load (DebugClass.cpp) ----
  // The instance handle is not used.
  ERRORCODE Init(void* instance = nullptr);
  void InitSimulator();
  ERRORCODE ChangeTypeTable();
  void PrepareLoad(int keepCode);
  void LoadPrivateCFG() {}
  ERRORCODE CreateSourceLevelDebug(void* instance = nullptr);
  void SLDDelete();
  // The window is not used. 6 for a null path; the source-level load's
  // result otherwise (0, 19 overlapping code, 21 a HEX file).
  ERRORCODE SLDLoadProgram(const char* path, void* window, int flag, std::vector<std::string>& projectFiles);
  ERRORCODE SetStartupSkip();
  unsigned long FindStartupSkip() const { return startupSkip_; }
  void UpdateProjectInfo(std::vector<std::string>& projectFiles);
  int GetCorrectFile(std::string& name, const std::vector<std::string>& projectFiles) const;
  ERRORCODE InitNewChip();
  int32_t CodeEndAdrs();
  // 1 when an address breakpoint may stand at address (never on this
  // device, whose breakpoint style is 1).
  int GetAddressBPStyle(unsigned long address, unsigned long length);
  // The PC of the memory view, written to the target; the next run starts there.
  ERRORCODE SetNewPCCounter(unsigned long pc);

  // ---- run state, steps and breakpoint commands (RunControl.cpp) ----
  // Starts the command of runState: a free run, one instruction, or a run
  // to the step's internal breakpoints. 3 for an unknown state (the report
  // in EngineMessage).
  ERRORCODE ProgramGo();
  // 1 when internal breakpoints were placed (a run), 0 for one instruction.
  int SetInternalBP(STATE state);
  // 1 and offset advanced to the first branch of the classification in
  // code; else 0 and offset advanced by length.
  int FindJmpCommand(unsigned char* code, unsigned short length, unsigned long& offset, int classification);
  int SetAsmInternalBP();
  int IsPCCounterInBP();
  int ValidateStep() { return 1; }
  ERRORCODE PrepareGo(int run);
  ERRORCODE GoAnimateMode();
  ERRORCODE PrepareAnimateMode(int on);
  // 8 when a line breakpoint was removed; 0 for a line without code.
  ERRORCODE ToggleBP(unsigned long where, int byAddress);
  ERRORCODE SetExecuteBP(unsigned long where, int byAddress);
  // The first line record at the address of source line `line` of the
  // current module; null when the line has no code.
  TLineElement* CheckModuleBP(unsigned short line);
  ERRORCODE EnableAllBP();
  ERRORCODE FreeUserBP_Filters();
  ERRORCODE ResetTraceTrigger() { return EC_OK; }
  ERRORCODE FastHalt();
  unsigned long NextAddress(unsigned long address, ERRORCODE* error);
  // 1 when a source-line step has come to its end.
  int IsStopCondition();
  // 1 when the PC starts a line record.
  int IsOriginSource();
  // The second half of a command that started on a breakpoint, after its
  // one instruction: the manager's step ends (which drops the internal
  // breakpoints), the internal breakpoints of the command (a step's, a step
  // out's, the start-up skip's) go back, and the program runs to them with
  // the step's flags kept for the stops that follow.
  ERRORCODE GoOnAfterTrapStep();

  // ---- halt evaluation, trace text, chip programming (HaltOperation.cpp) ----
  // After a stop: the device restored and the step breakpoints gone; 3
  // while the target runs.
  ERRORCODE HaltOperation();
  void FillHaltInfo(unsigned long pc);
  unsigned long LastInst(unsigned long address);
  // The address of the instruction executed last, as the trace holds it.
  unsigned long TraceLastInst();
  // 0 when the program is to be resumed (a breakpoint only carried an
  // action), 1 when the stop stands.
  int CleanBP(unsigned long unused);
  void ReturnSoftTrigger();
  // Appends " AAAA  INSTRUCTION" for the instruction at address.
  ERRORCODE FormatAsmTraceBuffer(std::string& line, unsigned long address);
  ERRORCODE FormatIntAckTraceBuffer(std::string& line);
  // Programs the loaded code into the chip through the boot loader: 0
  // done, 1 a record was refused, 17 the boot loader did not start. The
  // progress and status bars are not used.
  ERRORCODE WriteDataToChip(void* progress, void* status);

  // ---- the breakpoint manager's line-table slots (BreakpointLines.cpp) ----
  uint32_t GetLineTablesGeneration() override;
  int IsLineOfProgram(const TLineElement* line) override;
  TLineElement* FindModuleLine(const std::string& module, unsigned short line) override;

  // The vector-check warning (12 to 14) the last ProgramGo accepted; 0 none.
  ERRORCODE LastGoWarning() const { return goWarning_; }
  // The report of the last failure the caller is to show (text and title).
  const std::string& EngineMessage() const { return messageText_; }
  const std::string& EngineMessageTitle() const { return messageTitle_; }

  // ---- accessors ----
  TSLDClass* RetSLDPtr() const { return sld_; }
  TTypeTable* GetTypeTablePtr() const { return typeTable_; }
  int IsSLDExist() const { return sld_ != nullptr && sld_->IsSLDExist() ? 1 : 0; }
  LANGSTATE GetExprLang() const { return sld_ != nullptr ? langState : LS_ASM; }
  int32_t SLDRetLineNum() const;
  int32_t SLDRetModuleNum() const;
  int32_t SLDRetProcNum() const;
  void SetCommErr(int error) { commErr_ = error; }
  int GetCommErr() override { return commErr_; }
  void SetAnimationFlag(int flag) { SetAnimate(flag); }
  int GetAnimationFlag() const { return GetAnimate(); }
  void SetTrapStep() { trapStep = 1; }
  void ClearTrapStep() { trapStep = 0; }
  int IsTrapStep() const { return trapStep; }
  int IsMixedSource() const { return mixedSource; }
  void ToggleSource() { mixedSource = mixedSource != 0 ? 0 : 1; }

  // ---- symbol and line texts (SymbolText.cpp) ----
  // 0 found, 1 not a valid text, 20 no symbol or register of that name;
  // bit: the selected bit, -1 for none.
  ERRORCODE FindSymbol(char* text, Info_Union& out, char& bit) override;
  ERRORCODE FindLocalSymbol(char* name, unsigned short scope, Info_Union& out) override;
  // 1 when text names a line ("#MODULE#N", "#N") or an address.
  int ValidateLineNumber(const char* text, unsigned long* address, unsigned short* module);
  ERRORCODE Value2Bytes(LOCATE space, unsigned long address, unsigned short type, unsigned char* buffer, int size);
  // The symbol iteration; the display text of each symbol (at most 255
  // characters) into text (256 bytes).
  ERRORCODE GlobalFirst(char* text);
  ERRORCODE LocalFirst(char* text);
  ERRORCODE SymbolNext(char* text);
  ERRORCODE FormatVarString(char* text);
  int FindReplaceSymbolAddr(LOCATE space, uint32_t address, uint32_t length, Info_Union& out) override;
  // The device's answer, and no function of the program's symbols begins
  // within the patch after its first instruction (a function reached only
  // through a pointer, after a RET).
  // On the emulator, where a step out of the function at the PC stops on
  // its way back to `back` when a patch at `back` would cover code the
  // program enters on its own (a handler that returns onto a RET another
  // handler follows): at each RET or RETI the function's code reaches from
  // the PC (calls return), or at the last instruction before it from which
  // the program can only fall through to it; the PC itself when only the
  // instructions from the PC to the return are left. The caller steps from
  // such a place through the return. False when `back` takes its patch or
  // no sound places are found (the out then goes by simulated instructions).
  bool OutPlaces(uint32_t back, std::vector<uint32_t>& places);
  // A line step on the emulator whose way out is a RET or RETI that takes
  // no patch stops at the return address instead (read from the stack the
  // return will pop); a stop there with another SP is another activation's
  // (a handler that runs the same code, a recursion), and the step goes on.
  // True when the PC is that address and SP is not the one the return
  // leaves.
  bool StepReturnOfAnotherActivation();
  int IsPatchSafe(uint32_t address, uint32_t length) override;
  // The device's answer, and no function of the program's symbols begins
  // within the patch after its first instruction.
  int IsStepPatchSafe(uint32_t address, uint32_t length) override;
  // The device's answer, or a function of the program's symbols begins there.
  int IsEntry(uint32_t address) override;
  // A code symbol of the loaded program begins at address.
  bool CodeSymbolAt(uint32_t address);
  // No code symbol begins in the patch of `length` bytes at address after
  // its first instruction.
  bool NoFunctionInPatch(uint32_t address, uint32_t length);
  // The first addresses of the loaded functions and line records: each
  // begins an instruction.
  void KnownInstructionStarts(std::vector<uint32_t>& functions, std::vector<uint32_t>& lines) override;
  int ReplaceFindNearestSymbolAddr(uint32_t address, uint32_t length, Info_Union& out, LOCATE space) override;
  // Assembles text at address into code space; 1 and the error position
  // when the assembler refuses it (nothing is written).
  ERRORCODE OnLineAsm(char* text, unsigned short* errorPosition, unsigned long address);

  // ---- line, module and bank queries (LineQueries.cpp) ----
  int FindLineNumbered(uint32_t address, Info_Union& out, char* moduleName, int length) override;
  TLineElement* FindBPLine(uint32_t address) override;
  TLineElement* FindNearestLine(unsigned long address);
  TLineElement* FindLine(unsigned long address);
  unsigned short FindSourceLine(TLineElement* line);
  int FindExactExeLine(unsigned short sourceLine, unsigned long* address);
  int IsLineExecutable(unsigned short sourceLine, unsigned short module);
  // 1 when the module's line has code of its own start, as FindExactExeLine
  // answers; lines that share one address each count (IsLineExecutable
  // counts only the last of them).
  int HasLineCode(unsigned short sourceLine, unsigned short module);
  int SetLineValue(uint32_t* address, uint32_t line, int module, int useModule) override;
  TLineElement* SLDFindLineInModule(unsigned short line, int withCode);
  // header: "#MODULE#N:" (at most 255 characters and a terminator), text:
  // the source line (256 bytes).
  ERRORCODE FormatAmbrelSourceLine(char* header, char* text, unsigned long address);

  unsigned short SLDCurrentModuleId();
  TModuleElement* SLDSetCurrentModule(unsigned short module);
  TModuleElement* SLDSetCurrentModule();
  const char* SLDRetModuleName(unsigned short module);
  std::string GetModuleName(unsigned short module) override;
  unsigned short SLDFindModuleID(char* name) override;
  unsigned short SLDFindModuleInScopeID(char* name, unsigned short scope) override;
  int FindModuleOrigin(unsigned short& module);
  ERRORCODE IsAddrInModule(unsigned long address);
  ModuleStruct* SLDModuleListHead();
  int SLDIsModuleListExist();
  int SLDIsModuleFileListExist(unsigned short module);
  ERRORCODE SLDLoadModuleFile(unsigned short module);
  ERRORCODE SLDLoadModuleFile(const char* fileName);
  // The full path of the module's file (left as it is when no text is loaded).
  ERRORCODE GetModulePath(unsigned short module, std::string& path);

  int IsBankEnable() override;
  unsigned char GetBankNum();
  ERRORCODE SetCurrentBank();
  // The user bank count of the loaded program, low byte. (The target-access
  // and breakpoint-manager bases declare GetUserBankNumber with different
  // result types, so no one member can override it.)
  unsigned char UserBankNumber() const;
  uint32_t GetBankStartAddr() const;
  uint32_t GetBankStopAddr() const;
  unsigned char GetBankMode() const;
  uint32_t GetBankSwitchAddr() const;
  uint32_t GetDebugInfoAddr(uint32_t address) override;

  // ---- the target-access view's language and spaces ----
  LANGSTATE RetLangType() override { return langState; }
  VIEW_EXPRFORMAT RetExprFrmt() override { return exprFormat; }
  // The memory model's space of an address-text letter; "D" is the default
  // data space.
  LOCATE RetMemorySpaceType(char letter) override;

  // ---- members the IDE reads and writes ----
  int recording = 0;          // a breakpoint action started trace recording
  int ideWord1 = 0;           // kept for the IDE
  int traceAddress = 0;       // the halt address does not come from the trace
  int trapStep = 0;           // the run first steps off a breakpoint
  int ideWord2 = 0;           // kept for the IDE
  int rangeStep = 0;          // stepping stops only outside the line's range
  int ideWord3 = 0;           // read and written by the IDE
  int mixedSource = 1;        // the source view mixes in the assembly
  int animateMode = 0;
  STATE runState = ST_STOPPED;
  int internalBP = 0;         // the run was prepared with internal breakpoints
  int clearTraceBeforeRun = 1;
  int notPlainGo = 0;         // set by ProgramGo when the run state is not 0
  unsigned long stepRangeStart = 0;
  unsigned long stepRangeEnd = 0;
  // The return address a step stops at in place of its unpatchable return
  // (ReturnStopPlace), and the SP after that return; none when sp < 0.
  struct StepReturn {
    uint32_t address = 0;
    int sp = -1;
  } stepReturn;
  VENDORFORMAT vendorFormat = VF_KEIL;  // of the program to load
  LANGSTATE langState = LS_ASM;
  VIEW_EXPRFORMAT exprFormat = VEF_DEC;

 private:
  void Construct();
  // The PC as the debug tables address code.
  uint32_t DebugPC();
  // On the emulator a step's breakpoint is a patch over whole instructions:
  // 1 when the one at `address` would cover code the program enters on its
  // own (the next function after a RET or RETI).
  bool PatchUnsafe(uint32_t address);
  // The length of the patch at address (whole instructions covering three
  // bytes) in the loaded program's image, read without the link; 0 when
  // it cannot be read.
  uint32_t ImagePatchLength(uint32_t address);
  // For the step's breakpoint at `at`, reached from the instructions of
  // `code` (read at pc, decoded from its start): the last instruction
  // after pc from which the program can only fall through to `at` and
  // whose patch ends within the instruction at `at`; pc when only the
  // instruction at pc is left before `at` (it is stepped alone); `at` when
  // there is no such place.
  uint32_t SafeStepPlace(const std::vector<unsigned char>& code, uint32_t pc, uint32_t at);
  // For the step's breakpoint at `at`, a RET or RETI reached from pc by the
  // straight code of `code` (calls return; PUSH and POP counted, nothing
  // else writes SP): the address it returns to, read from internal RAM at
  // the SP it will find, when that address takes a patch; the SP the return
  // leaves goes to stepReturn_. False otherwise.
  bool ReturnStopPlace(const std::vector<unsigned char>& code, uint32_t pc, uint32_t at, uint32_t& back);
  // On the emulator: the line starts a step by source line from pc over
  // the line's code [lineStart, rangeEnd) can leave it for, when its
  // breakpoints can stand at them alone: every way out of the code the step
  // runs (a loop's included) is a jump, a branch or the fall to a line
  // start, calls return into it (step into: only calls of code without
  // source), and each line start takes a patch that no way of the code
  // runs into. The step then runs the line's loops on the chip in one go.
  bool LineExits(uint32_t pc, uint32_t lineStart, uint32_t rangeEnd, int classification,
                 std::vector<uint32_t>& exits);
  bool IsLineStart(uint32_t address);
  // The symbol form of a found name; 20 when neither the tables nor the
  // register tables know it.
  ERRORCODE FindNamedSymbol(const std::string& name, Info_Union& out);
  // The first of the names whose symbol lies in code; its address.
  bool FindCodeSymbol(std::initializer_list<const char*> names, unsigned long& address);
  // The loaded program was made by sdcc: its linker's module
  // "OTHER_SDCC_STUFF" is among the modules.
  bool IsSdccProgram();
  ERRORCODE DisplayText(char* text);
  TTypeElement* PredefinedType(TYPE code) const;

  unsigned long startupSkip_ = 0;
  unsigned long startupSkipSaved_ = 0;
  int commErr_ = 0;
  ERRORCODE goWarning_ = EC_OK;
  uint32_t lineGeneration_ = 0;  // counts loads and deletions of the tables
  std::string messageText_;
  std::string messageTitle_;
  TTypeTable* typeTable_ = nullptr;  // owned
  TSLDClass* sld_ = nullptr;         // owned
  bool loaded_ = false;              // sld_ holds a loaded program
};

// The process-wide trace-on flag a breakpoint action sets.
void glSetTraceOn();
void glClearTraceOn();
int glGetTraceOn();

// The inline assembler's symbol call-back: the symbol through the debug
// object of the current inline-assembly call; 0 when not found, else its
// operand kind with its address in value.
unsigned char RetSymbolParam(char* name, uint32_t& value);
