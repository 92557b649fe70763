// The walks the source view and the CPU window draw their marks with, and
// the texts of the breakpoint list. A walk index is a slot of the list: the
// caller passes index + 1 after each answer, and dead slots are skipped.
#include <cstdio>

#include "libs/haltkeeper/Haltkeeper.h"

// Searches the breakpoint records by kind and turns single records into text. This search gives
// the slot to start a walk from, or the list size when nothing matches, which makes the walk end
// at once. The walks write the slot they found back through index, and the print calls accept such
// a slot after GetPrintBPType has checked it.
int THaltkeeper::GetBPLineIndx(BPKIND kind) const {
  for (size_t slot = 0; slot < records_.size(); ++slot)
    if (records_[slot].live && records_[slot].kind == kind) return static_cast<int>(slot);
  return static_cast<int>(records_.size());
}

TLineElement* THaltkeeper::GetLineElements(int& index, BPKIND kind) {
  if (index < 0) return nullptr;
  // Must come before the scan: it replaces or drops line pointers from older tables, and it keeps
  // slot numbers unchanged.
  RefreshLines();
  for (size_t slot = static_cast<size_t>(index); slot < records_.size(); ++slot) {
    const Record& r = records_[slot];
    if (r.live && r.kind == kind && r.line != nullptr) {
      index = static_cast<int>(slot);
      return r.line;
    }
  }
  // Parks index at the end, so another call with index + 1 finds nothing either.
  index = static_cast<int>(records_.size());
  return nullptr;
}

int32_t THaltkeeper::GetToggleBPAddr(int& index, BPKIND kind) const {
  if (index < 0) return -1;
  for (size_t slot = static_cast<size_t>(index); slot < records_.size(); ++slot) {
    const Record& r = records_[slot];
    if (r.live && r.kind == kind) {
      index = static_cast<int>(slot);
      // Stored addresses have a bank below 256, so they stay under 0x1000000 and cannot collide
      // with -1.
      return static_cast<int32_t>(r.address);
    }
  }
  index = static_cast<int>(records_.size());
  return -1;
}

int THaltkeeper::GetPrintBPType(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= records_.size() || !records_[index].live) return -1;
  return records_[index].kind;
}

// Four digits are a minimum: 0x23 prints as C:0x0023, and the same offset in bank 1 as C:0x10023.
// An empty module marks a breakpoint set by address.
std::string THaltkeeper::Describe(const Record& r) const {
  char where[32];
  std::snprintf(where, sizeof where, "C:0x%04X", static_cast<unsigned>(r.address));
  if (r.module.empty()) return where;
  return "line " + std::to_string(r.lineNumber) + " of " + r.module + " at " + where;
}

ERRORCODE THaltkeeper::PrintBP(int index, std::string& text) const {
  if (GetPrintBPType(index) < 0) return EC_FAIL;
  text = Describe(records_[index]);
  return EC_OK;
}

// An enabled toggle breakpoint at 0x23 gives "toggle, enabled, stop: C:0x0023". On failure text is
// left untouched.
ERRORCODE THaltkeeper::PrintBPInfo(int index, std::string& text) const {
  if (GetPrintBPType(index) < 0) return EC_FAIL;
  const Record& r = records_[index];
  const char* kind = r.kind == BK_TOGGLE ? "toggle"
                     : r.kind == BK_EXECUTE ? "execute"
                     : r.kind == BK_INTERNAL ? "internal"
                                             : "assembler step";
  const char* action = r.action == AT_TRACEON ? "trace on" : r.action == AT_RECORD ? "record" : "stop";
  text = std::string(kind) + (r.enabled ? ", enabled, " : ", disabled, ") + action + ": " + Describe(r);
  return EC_OK;
}
