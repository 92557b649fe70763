// The chip-description classes of the emulator library (libemulator.so):
//   - TRegister: the SFRs and register bits of the selected chip, read from
//     the register database (Sigilbook), typed through the loader's type
//     table, iterated by CPU registers, CPU flags and categories;
//   - TDeviceInfo: the identity of the attached emulator or simulator and
//     the memory-cycle masks of breakpoint conditions;
//   - TChipConfig: the selected chip and probe over the memory model
//     (TLogicView) and the disassembler (TAsmClass), with the banked
//     code-address arithmetic.
// The device object derives from TChipConfig and fills the memory model's
// view slots.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "common/ChipRecords.h"
#include "common/DebugRecords.h"
#include "common/DeviceTypes.h"
#include "debug/chipdb/Ledgerly.h"
#include "debug/emulator/EmuLink.h"
#include "libs/sigilbook/Sigilbook.h"
#include "libs/unweave/Unweave.h"
#include "libs/vaultcell/Vaultcell.h"

class TTypeTable;

// One register or bit, in load order (registers first, then bits).
struct RegisterNode {
  char name[12];
  uint32_t address;
  TTypeElement* type;
  unsigned short categories;
  unsigned short display;  // carried unchanged from the record
  LOCATE space;
  uint32_t reset;          // 0 for bits
  unsigned short flags;
  TYPE typeCode;           // the predefined type the node was typed with
  RegisterNode* next;
};

// How records of the register database become nodes: the size code picks
// the predefined type (2 word, 4 double word, else byte), the space codes
// the LOCATE (registers: 2 R0-R7, 3 SFR bit, 4 bit, 5 data, 6 PC, 7 31,
// 8 DPTR, else SFR; bits: 4 bit, 7 31, else SFR bit).
TYPE RegisterTypeOf(uint8_t sizeCode);
LOCATE RegisterSpaceOf(uint8_t spaceCode);
LOCATE BitSpaceOf(uint8_t spaceCode);

class TRegister {
 public:
  TRegister() = default;
  TRegister(const TRegister&) = delete;
  TRegister& operator=(const TRegister&) = delete;
  ~TRegister() { FreeRegTable(); }

  ERRORCODE LoadRegisters(TTypeTable* table, unsigned short chip);
  void FreeRegTable();
  void FixupRegisterType(TTypeTable* table);

  ERRORCODE FindRegister(char* name, int);
  ERRORCODE FindRegisterAddr(uint32_t address);
  ERRORCODE FindRegisterAddrWithType(uint32_t address, TYPE code);
  ERRORCODE FindBitRegisterAddr(uint32_t address);
  ERRORCODE Return_register(Info_Union& out);
  ERRORCODE GetResetValue(uint32_t address, uint32_t& value);

  ERRORCODE FindCpuReg();
  ERRORCODE NextCpuReg();
  ERRORCODE FindCpuFlagReg();
  ERRORCODE NextCpuFlagReg();
  ERRORCODE FindPurReg(unsigned short mask);
  ERRORCODE NextPurReg(unsigned short mask);

  char* CategoryName(char* buffer, unsigned short i);
  unsigned short CategRegNumber(unsigned short i) const { return i < 16 ? categoryCounts_[i] : 0; }
  int IsCategExist(unsigned short i) const { return i < 16 && (categoryMask_ >> i & 1) != 0; }
  unsigned short CategoryCount() const { return categoryCount_; }
  unsigned short GetCpuRegNumber() const { return cpuRegCount_; }
  unsigned short GetCpuFlagNumber() const { return cpuFlagCount_; }

  const RegisterNode* Head() const { return head_; }
  const RegisterNode* Cursor() const { return cursor_; }

 private:
  using Test = bool (*)(const RegisterNode&, unsigned short);
  ERRORCODE Walk(RegisterNode* from, Test test, unsigned short mask);
  RegisterNode* Append(TTypeTable* table, const char* name, uint32_t address, unsigned short categories,
                       unsigned short flags, unsigned short display, LOCATE space, uint32_t reset, TYPE code);

  RegisterNode* head_ = nullptr;
  RegisterNode* cursor_ = nullptr;
  RegisterNode* tail_ = nullptr;
  // The first node of each name: a watch text that names no symbol walked
  // all 150 registers with strcmp, a fifth of FindSymbol's time for an
  // unknown name (perf, bench/engine_queries).
  std::unordered_map<std::string, RegisterNode*> byName_;
  sigilbook::RegisterRecord registerRecord_{};
  sigilbook::BitRecord bitRecord_{};
  unsigned short categoryCounts_[16] = {};
  unsigned short categoryMask_ = 0;
  unsigned short categoryCount_ = 0;
  unsigned short cpuRegCount_ = 0;
  unsigned short cpuFlagCount_ = 0;
};

class TDeviceInfo {
 public:
  // `owner` answers the device type (GetDeviceID); null: this device's 10.
  explicit TDeviceInfo(TTraceDump* owner = nullptr) : owner_(owner) {}

  ERRORCODE InitDevice(INFOINFO* info, EMUMODE mode);
  unsigned char Cycle(CYCLEMATCH kind) const;
  CYCLEMATCH GetCycleType(int access) const;
  void SetBPStyle(int style) { bpStyle_ = style; }
  int GetBPStyle() const { return bpStyle_; }
  int GetDevice() const { return deviceType_; }
  void SetDeviceID(int type) { deviceType_ = type; }
  int GetVersionNum() const { return versionNumber_; }
  const char* Name() const { return name_; }
  const char* Version() const { return version_; }

 private:
  void SetBPStruct();

  TTraceDump* owner_;
  int bpStyle_ = 0;
  unsigned char masks_[4] = {};
  int deviceType_ = DT_EMULATOR;
  char name_[11] = {};
  char version_[6] = {};
  int versionNumber_ = 101;
};

class TChipConfig : public TLogicView, public TAsmClass {
 public:
  TChipConfig();

  int InitProbe(unsigned char probe);
  unsigned short ProbeIndex() const;
  char* GroupName(char* buffer, unsigned short i) const;
  ERRORCODE InitChip();
  uint32_t NewAddress(uint32_t address, unsigned char opcode);

  // The chip record.
  char* ChipName() { return chipName_; }
  unsigned short* GetChip() { return &chipType_; }
  const ChipInfo& ChipRecord() const { return chipInfo_; }
  const ProbeInfo& ProbeRecord() const { return probeInfo_; }
  unsigned char ProbeCode() const { return probe_; }
  int RomedChip() const { return chipInfo_.descriptor18 == 0; }
  int IsChipXData() const { return chipInfo_.descriptor15 == 0; }
  int IsChipCodeExt() const { return chipInfo_.descriptor16 == 0; }
  int IsChipIntXData() const { return chipInfo_.descriptor11; }
  uint32_t GetChipLastCode() const { return chipInfo_.codeTop; }
  uint32_t GetChipLastByte() const { return chipInfo_.value3to5; }
  int IsIntMapData() const { return intMapData_; }
  int IsOnChipXData() const { return onChipXData_; }
  unsigned short GroupCount() const { return groupCount_; }
  int IsGroupExist(unsigned short i) const { return i < 16 && (groupMask_ >> i & 1) != 0; }

  // A chip the probe does not carry was replaced by the probe's first chip.
  int IsChipSubstituted() const { return substituted_; }
  unsigned short RequestedChip() const { return requestedChip_; }

  TTypeTable* GetTypeTablePtr() const { return typeTable_; }
  void SetTypeTablePtr(TTypeTable* table) { typeTable_ = table; }
  // The chip database the queries read (the built-in one unless replaced).
  void SetChipDatabase(const ledgerly::ChipDatabase* database);

  // Slots of the memory model answered by the chip description.
  ERRORCODE HereGetResetValue(uint32_t address, uint32_t& value) override {
    return registers.GetResetValue(address, value);
  }
  unsigned char GetOpCycle(unsigned char* code) override { return TAsmClass::GetOpCycle(code); }
  int GetMaxAsmSize() override { return TAsmClass::GetMaxAsmSize(); }

  TRegister registers;
  TDeviceInfo deviceInfo;

 private:
  bool ValidateChip(unsigned short& index);

  TTypeTable* typeTable_ = nullptr;
  unsigned short chipType_ = 1;
  ChipInfo chipInfo_{};
  char chipName_[17] = {};
  unsigned char probe_ = 255;
  ProbeInfo probeInfo_{};
  int intMapData_ = 1;
  int onChipXData_ = 0;
  unsigned short groupMask_ = 0;
  unsigned short groupCount_ = 0;
  int substituted_ = 0;
  unsigned short requestedChip_ = 0;
  const ledgerly::ChipDatabase* database_;
};
