// The breakpoint list and its index: adding, removing and finding records,
// the per-instruction condition, the halt record and the set-up calls.
//
// Records live in one vector in the order they were added; a removed record
// stays as a dead slot until enough have died to make a compaction worth
// it (at an add, never during a walk), so walk indices and the slots in the
// address chains stay valid across removals. A table per bank gives each
// address its first record slot, the records chain the rest; the bitmap
// index answers "nothing here" from 8 KB a bank without touching the 256 KB
// table, which is the answer for almost every executed instruction.
#include "libs/haltkeeper/Haltkeeper.h"

#include <algorithm>

#include "debug/loader/LineTable.h"
#include "libs/haltkeeper/AddressIndex.h"

namespace {

ChipInfo* g_chip = nullptr;  // Set_HALTKEEPER_Ref

// Dead slots tolerated before an add compacts the list.
constexpr int kCompactAfter = 64;

bool IsStepKind(BPKIND kind) { return kind == BK_INTERNAL || kind == BK_ASMSTEP; }

}  // namespace

void Set_HALTKEEPER_Ref(ChipInfo* chip) { g_chip = chip; }
ChipInfo* HaltkeeperRegisteredChip() { return g_chip; }
void ResetHaltkeeper() { g_chip = nullptr; }

// ---- halt record ----

void THaltInfo::ResetHaltInfo() { *this = THaltInfo(); }

void THaltInfo::BreakpointHalt(int number, BPKIND kind, CYCLEMATCH cycle, unsigned char action) {
  bpHalt_ = true;
  number_ = number;
  kind_ = kind;
  cycle_ = cycle;
  action_ = action;
  runMask_ = action == AT_TRACEON ? 1 : 0;
}

// ---- the list ----

THaltkeeper::THaltkeeper()
    : index_(std::make_unique<haltkeeper::AddressIndex>()),
      heads_(std::make_unique<haltkeeper::SlotTable>()),
      patchArea_(std::make_unique<haltkeeper::AddressIndex>()),
      coveredArea_(std::make_unique<haltkeeper::AddressIndex>()) {}

THaltkeeper::~THaltkeeper() = default;

bool THaltkeeper::KnownKind(BPKIND kind) const {
  return kind == BK_TOGGLE || kind == BK_EXECUTE || kind == BK_INTERNAL || kind == BK_ASMSTEP;
}

bool THaltkeeper::ValidCodeAddress(uint32_t address) {
  const uint32_t bank = address >> 16;
  if (bank >= haltkeeper::AddressIndex::kBanks) return false;
  if (bank != 0 && !IsBankEnable()) return false;
  return (address & 0xFFFFu) <= BP_LastMemAddr(LOC_CODE);
}

int THaltkeeper::FindRecord(uint32_t address, BPKIND kind, const TLineElement* line) const {
  if (!index_->Test(address)) return -1;
  for (uint32_t slot = heads_->Head(address); slot != haltkeeper::SlotTable::kNoSlot;
       slot = records_[slot].nextAtAddress) {
    const Record& r = records_[slot];
    if (r.live && r.kind == kind && (line == nullptr || r.line == line)) return static_cast<int>(slot);
  }
  return -1;
}

void THaltkeeper::Link(uint32_t slot) {
  Record& r = records_[slot];
  uint32_t& head = heads_->HeadRef(r.address);
  r.nextAtAddress = head;
  head = slot;
  index_->Set(r.address);
}

void THaltkeeper::Unlink(uint32_t slot) {
  Record& r = records_[slot];
  uint32_t* link = &heads_->HeadRef(r.address);
  while (*link != haltkeeper::SlotTable::kNoSlot && *link != slot) link = &records_[*link].nextAtAddress;
  if (*link == slot) *link = r.nextAtAddress;
  r.nextAtAddress = haltkeeper::SlotTable::kNoSlot;
  if (heads_->Head(r.address) == haltkeeper::SlotTable::kNoSlot) index_->Clear(r.address);
}

ERRORCODE THaltkeeper::AddRecord(Record record) {
  if (deadCount_ > kCompactAfter && deadCount_ > liveCount_) Compact();
  record.number = nextNumber_++;
  const uint32_t slot = static_cast<uint32_t>(records_.size());
  records_.push_back(std::move(record));
  Link(slot);
  ++liveCount_;
  return EC_OK;
}

void THaltkeeper::RemoveRecord(size_t slot) {
  Record& r = records_[slot];
  if (!r.live) return;
  Unlink(static_cast<uint32_t>(slot));
  r.live = false;
  r.line = nullptr;
  --liveCount_;
  ++deadCount_;
}

void THaltkeeper::RemoveWhere(bool (*match)(const Record&)) {
  for (size_t slot = 0; slot < records_.size(); ++slot)
    if (records_[slot].live && match(records_[slot])) RemoveRecord(slot);
}

void THaltkeeper::Compact() {
  records_.erase(std::remove_if(records_.begin(), records_.end(), [](const Record& r) { return !r.live; }),
                 records_.end());
  heads_->ClearAll();
  index_->ClearAll();
  // Linked from the back, so each chain keeps the order the records were added in.
  for (uint32_t slot = static_cast<uint32_t>(records_.size()); slot-- > 0;) Link(slot);
  deadCount_ = 0;
}

const THaltkeeper::Record* THaltkeeper::BreakingRecord(uint32_t address) const {
  for (uint32_t slot = heads_->Head(address); slot != haltkeeper::SlotTable::kNoSlot;
       slot = records_[slot].nextAtAddress) {
    const Record& r = records_[slot];
    if (!r.live || !r.enabled) continue;
    if (r.action == AT_RECORD && !recordTrigger_) continue;
    if (r.action == AT_TRACEON && !traceOnTrigger_) continue;
    return &r;
  }
  return nullptr;
}

// ---- set-up ----

ERRORCODE THaltkeeper::InitBP() {
  ++patchEpoch_;
  patches_.clear();
  patchArea_->ClearAll();
  coveredArea_->ClearAll();
  RemoveWhere([](const Record& r) { return IsStepKind(r.kind); });
  asmStep_ = false;
  return EC_OK;
}

void THaltkeeper::DefineGuardedBP() {
  reserved_.clear();
  const Addr_Vector areas[] = {GetMonitorVector(), GetResetVector(), GetHaltMechIntVector(GetHaltMechEnum()),
                               GetBPIntVector(), GetReservedData()};
  for (const Addr_Vector& area : areas)
    if (area.length != 0) reserved_.push_back(area);
}

// ---- adding and removing ----

ERRORCODE THaltkeeper::AddInternalBP(uint32_t address, int style) {
  if ((style != 0 && style != 1) || !ValidCodeAddress(address) || IsAddrInReserved(address)) return EC_FAIL;
  if (FindRecord(address, BK_INTERNAL, nullptr) >= 0) return EC_OK;  // already there
  Record r;
  r.address = address;
  r.kind = BK_INTERNAL;
  r.style = style;
  return AddRecord(std::move(r));
}

ERRORCODE THaltkeeper::AddInternalAsmStepBP(uint32_t address) {
  if (!ValidCodeAddress(address) || IsAddrInReserved(address)) return EC_FAIL;
  if (FindRecord(address, BK_ASMSTEP, nullptr) >= 0) return EC_OK;
  Record r;
  r.address = address;
  r.kind = BK_ASMSTEP;
  return AddRecord(std::move(r));
}

ERRORCODE THaltkeeper::AddToggleBP(uint32_t address) {
  if (!ValidCodeAddress(address) || IsAddrInReserved(address) || !Patchable(address)) return EC_FAIL;
  if (FindRecord(address, BK_TOGGLE, nullptr) >= 0) return EC_FAIL;  // one toggle breakpoint an address
  Record r;
  r.address = address;
  return AddRecord(std::move(r));
}

ERRORCODE THaltkeeper::DeleteToggleBP(uint32_t address) {
  const int slot = FindRecord(address, BK_TOGGLE, nullptr);
  if (slot < 0) return EC_FAIL;
  RemoveRecord(static_cast<size_t>(slot));
  return EC_OK;
}

ERRORCODE THaltkeeper::AddExecuteBP(BPAddress where) {
  if (where.space != LOC_CODE || !ValidCodeAddress(where.address) || IsAddrInReserved(where.address) ||
      !Patchable(where.address))
    return EC_FAIL;
  if (FindRecord(where.address, BK_EXECUTE, nullptr) >= 0) return EC_OK;
  Record r;
  r.address = where.address;
  r.kind = BK_EXECUTE;
  return AddRecord(std::move(r));
}

ERRORCODE THaltkeeper::AddLine(TLineElement* line, BPKIND kind) {
  if (line == nullptr) return EC_FAIL;
  RefreshLines();
  if (!IsLineOfProgram(line)) return EC_FAIL;
  // The record is of the tables loaded now: its fields can be read.
  const uint32_t address = line->address;
  if (!ValidCodeAddress(address) || IsAddrInReserved(address) || !Patchable(address)) return EC_FAIL;
  if (FindRecord(address, kind, line) >= 0) return kind == BK_TOGGLE ? EC_FAIL : EC_OK;
  Record r;
  r.address = address;
  r.kind = kind;
  r.line = line;
  r.module = GetModuleName(line->moduleId);
  r.lineNumber = line->LineNumber();
  r.generation = lineGeneration_;
  return AddRecord(std::move(r));
}

ERRORCODE THaltkeeper::AddToggleBPLine(TLineElement* line) { return AddLine(line, BK_TOGGLE); }
ERRORCODE THaltkeeper::AddExecuteBPLine(TLineElement* line) { return AddLine(line, BK_EXECUTE); }

ERRORCODE THaltkeeper::DeleteToggleBPLine(TLineElement* line) {
  if (line == nullptr) return EC_FAIL;
  RefreshLines();
  // Compared as a pointer only: a record of older tables matches nothing.
  for (size_t slot = 0; slot < records_.size(); ++slot) {
    const Record& r = records_[slot];
    if (r.live && r.kind == BK_TOGGLE && r.line == line) {
      RemoveRecord(slot);
      return EC_OK;
    }
  }
  return EC_FAIL;
}

ERRORCODE THaltkeeper::SetBPAction(uint32_t address, ActionType action) {
  if (action != AT_STOP && action != AT_TRACEON && action != AT_RECORD) return EC_FAIL;
  const int slot = FindRecord(address, BK_TOGGLE, nullptr);
  if (slot < 0) return EC_FAIL;
  records_[static_cast<size_t>(slot)].action = action;
  return EC_OK;
}

ERRORCODE THaltkeeper::DeleteAllBPType(BPKIND kind) {
  if (!KnownKind(kind)) return EC_FAIL;
  for (size_t slot = 0; slot < records_.size(); ++slot)
    if (records_[slot].live && records_[slot].kind == kind) RemoveRecord(slot);
  return EC_OK;
}

void THaltkeeper::DeleteNonVisibleBP() {
  RemoveWhere([](const Record& r) { return IsStepKind(r.kind); });
}

void THaltkeeper::FreeUserBP() {
  RemoveWhere([](const Record& r) { return r.kind == BK_TOGGLE || r.kind == BK_EXECUTE; });
}

void THaltkeeper::EnableUserBP() {
  for (Record& r : records_)
    if (r.kind == BK_TOGGLE) r.enabled = true;
}

void THaltkeeper::DisableUserBP() {
  for (Record& r : records_)
    if (r.kind == BK_TOGGLE) r.enabled = false;
}

// ---- line breakpoints after new tables ----

void THaltkeeper::RefreshLines() {
  const uint32_t generation = GetLineTablesGeneration();
  if (generation == lineGeneration_) return;
  lineGeneration_ = generation;
  for (size_t slot = 0; slot < records_.size(); ++slot) {
    Record& r = records_[slot];
    if (!r.live || r.module.empty() || r.generation == generation) continue;
    r.line = nullptr;  // the old pointer is never used again
    TLineElement* found = FindModuleLine(r.module, r.lineNumber);
    // Two records of one source line are found as the same one: the second goes.
    if (found == nullptr || !ValidCodeAddress(found->address) || FindRecord(found->address, r.kind, found) >= 0) {
      RemoveRecord(slot);
      continue;
    }
    const uint32_t address = found->address;
    if (address != r.address) {
      // Moved: take the slot out of the old address's entry and into the new one.
      Unlink(static_cast<uint32_t>(slot));
      r.address = address;
      Link(static_cast<uint32_t>(slot));
    }
    r.line = found;
    r.generation = generation;
  }
}

int THaltkeeper::ValidateBPList() {
  const int before = liveCount_;
  RefreshLines();
  for (size_t slot = 0; slot < records_.size(); ++slot)
    if (records_[slot].live && !ValidCodeAddress(records_[slot].address)) RemoveRecord(slot);
  return before - liveCount_;
}

// ---- questions ----

int THaltkeeper::IsAddrInBP(uint32_t address) const {
  if (!index_->Test(address)) return 0;
  for (uint32_t slot = heads_->Head(address); slot != haltkeeper::SlotTable::kNoSlot;
       slot = records_[slot].nextAtAddress)
    if (records_[slot].live && records_[slot].enabled) return 1;
  return 0;
}

int THaltkeeper::IsAddrInBPArea(uint32_t address) const {
  return coveredArea_->Test(address) || IsAddrInBP(address) ? 1 : 0;
}

int THaltkeeper::IsAddrInSoftBPArea(uint32_t address) const { return patchArea_->Test(address) ? 1 : 0; }

int THaltkeeper::IsAddrInReserved(uint32_t address) const {
  for (const Addr_Vector& area : reserved_)
    if (address - area.address < area.length) return 1;
  return 0;
}

// Code breakpoints break on the fetch of the instruction at their address,
// whatever data cycle the instruction makes, so the cycle kind and the
// data address do not narrow the test.

int THaltkeeper::IsBPCondition(uint32_t address, uint32_t, CYCLEMATCH, ActionType& action, int& hasAction) {
  if (!index_->Test(address)) return 0;
  const Record* r = BreakingRecord(address);
  if (r == nullptr) return 0;
  action = r->action;
  hasAction = 1;
  return 1;
}

int THaltkeeper::IsBPCondition(ActionType& action, int& hasAction, THaltInfo* halt) {
  if (halt == nullptr || !halt->IsBPHalt() || halt->Number() == 0) return 0;
  action = static_cast<ActionType>(halt->Action());
  hasAction = 1;
  return 1;
}

int THaltkeeper::IsBPOcurred(uint32_t address, uint32_t, CYCLEMATCH, THaltInfo* halt, uint32_t) {
  if (halt == nullptr || !index_->Test(address)) return 0;
  const Record* r = BreakingRecord(address);
  if (r == nullptr) return 0;
  halt->BreakpointHalt(r->number, r->kind, CM_EXECUTE, static_cast<unsigned char>(r->action));
  halt->address_ = address;
  halt->softBP_ = Patched(address);
  return 1;
}
