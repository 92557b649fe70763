// The chip configuration: probe selection, chip validation against the
// probe's chip list, chip selection with the memory model and the
// disassembler, and the banked code-address arithmetic. The chip database
// is read through one ChipDatabase (the built-in table unless a test sets
// another); every movable block it hands out is freed here. A chip that the
// probe does not carry is replaced by the probe's first chip, and the
// replacement is recorded so that callers can tell the user.
#include <algorithm>
#include <bit>
#include <cstring>

#include "debug/emulator/Emulator.h"
#include "platform/MovableMemory.h"

namespace {

const ledgerly::ChipDatabase& BuiltInDatabase() {
  static const ledgerly::ChipDatabase database(ledgerly::BuiltInTable());
  return database;
}

// Copies at most `limit` bytes of a movable block, then unlocks and frees it.
void TakeBlock(void* block, unsigned short length, void* out, std::size_t limit) {
  const void* data = platform::GlobalLock(block);
  if (data != nullptr) std::memcpy(out, data, std::min<std::size_t>(length, limit));
  platform::GlobalUnlock(block);
  platform::GlobalFree(block);
}

}  // namespace

TChipConfig::TChipConfig() : deviceInfo(this), database_(&BuiltInDatabase()) {}

void TChipConfig::SetChipDatabase(const ledgerly::ChipDatabase* database) {
  database_ = database != nullptr ? database : &BuiltInDatabase();
}

int TChipConfig::InitProbe(unsigned char probe) {
  probe_ = probe;
  unsigned short index = 255;
  if (probe == 255) {
    if (deviceInfo.GetDevice() == DT_ASMSTEP) intMapData_ = 0;
    if (deviceInfo.GetDevice() == DT_EMULATOR) onChipXData_ = 1;
    std::memset(&probeInfo_, 0, sizeof probeInfo_);
    std::strcpy(probeInfo_.name, "No Probe");
  } else {
    void* block = nullptr;
    unsigned short length = 0;
    if (!database_->ReturnProbeIndex(probe, index) || !database_->FillProbeInfo(index, &block, length)) return 0;
    std::memset(&probeInfo_, 0, sizeof probeInfo_);
    TakeBlock(block, length, &probeInfo_, sizeof probeInfo_);
  }
  unsigned short mask = 0;
  if (!database_->QueryGroups(static_cast<unsigned char>(index), mask)) return 0;
  groupMask_ = mask;
  groupCount_ = static_cast<unsigned short>(std::popcount(mask));
  return 1;
}

unsigned short TChipConfig::ProbeIndex() const {
  if (probe_ == 255) return 255;
  unsigned short index = 0;
  return database_->ReturnProbeIndex(probe_, index) ? index : 255;
}

char* TChipConfig::GroupName(char* buffer, unsigned short i) const {
  return database_->FillGroup(static_cast<unsigned short>(i + 1), buffer) ? buffer : nullptr;
}

bool TChipConfig::ValidateChip(unsigned short& index) {
  void* block = nullptr;
  unsigned short bytes = 0;
  if (!database_->QueryChipIndex(0, static_cast<unsigned char>(ProbeIndex()), &block, bytes)) {
    if (block != nullptr) platform::GlobalFree(block);
    return false;
  }
  std::vector<uint16_t> list(bytes / 2u);
  TakeBlock(block, bytes, list.data(), list.size() * sizeof(uint16_t));
  if (list.empty()) return false;
  unsigned short wanted = 0;
  bool known = database_->ReturnChipIndex(chipType_, wanted) != 0;
  bool carried = known && std::find(list.begin(), list.end(), wanted) != list.end();
  index = carried ? wanted : list.front();
  substituted_ = !carried;
  return true;
}

ERRORCODE TChipConfig::InitChip() {
  unsigned short requested = chipType_;
  int wasSubstituted = substituted_;
  unsigned short index = 0;
  ChipInfo record{};
  void* block = nullptr;
  unsigned short length = 0;
  if (!ValidateChip(index) || !database_->FillChipInfo(index, &block, length)) {
    substituted_ = wasSubstituted;  // the previous chip stays selected
    return EC_INCONSISTENT;
  }
  TakeBlock(block, length, &record, sizeof record);
  if (InitChart(&record) == 0) {
    substituted_ = wasSubstituted;
    return EC_INCONSISTENT;
  }
  requestedChip_ = requested;
  chipInfo_ = record;
  std::memcpy(chipName_, chipInfo_.name, sizeof chipInfo_.name);
  chipName_[16] = '\0';
  chipType_ = chipInfo_.chipType;
  LoadASMCharacteristics();
  return registers.LoadRegisters(typeTable_, chipType_) == EC_NOMEMORY ? EC_NOMEMORY : EC_OK;
}

uint32_t TChipConfig::NewAddress(uint32_t address, unsigned char opcode) {
  TAddressExtend extended(LastMemAddr(LOC_CODE), GetChipLastCode(), address);
  TOffsetExpr offset(extended.RetSegmentRange(), 1);
  offset.SetValue(extended.RetOffset());
  offset += static_cast<uint32_t>(AsmCommandSize(&opcode));
  extended.SetOffset(offset.RetValue());
  return extended.RetAddress();
}
