// Identifier table and handles; see Ident.h.
#include "Converter/frontend/Ident.h"

#include <cstring>
#include <new>

namespace {

CpppIdentTable* globalTable = nullptr;
CpppScopeBindingHooks bindingHooks;

constexpr const char* kNone = "*NONE*";

}  // namespace

void setScopeBindingHooks(const CpppScopeBindingHooks& hooks) { bindingHooks = hooks; }

CpppIdentEntry::CpppIdentEntry(const char* text, int32_t keyword, int32_t pragma)
    : spelling(text), outputName(spelling), keywordCode(keyword), pragmaCode(pragma) {
  // The key is the entry's own copy of the spelling, not the caller's text, so the slot's pointer
  // stays good as long as the entry does.
  CpppIdentTable::global().insert(spelling.text(), this);
}

CpppIdentEntry::~CpppIdentEntry() {
  if (symbolData && bindingHooks.destroy) bindingHooks.destroy(symbolData);
  symbolData = nullptr;
}

CpppIdentTable& CpppIdentTable::global() {
  if (!globalTable) globalTable = new CpppIdentTable(4096);
  return *globalTable;
}

// Frees the slot array but not the entries it points to; the null pointer lets a later global()
// build a new table.
void CpppIdentTable::destroyGlobal() {
  delete globalTable;
  globalTable = nullptr;
}

bool CpppIdentTable::matches(int32_t index, const CpppHashRecord& key) const {
  const char* probe = static_cast<const CpppIdentKey&>(key).text;
  const char* stored = slots_[index].text;
  return std::strcmp(stored ? stored : "", probe ? probe : "") == 0;
}

// Leaves entry untouched when the text is absent. The const_cast holds because lookup without
// insert changes nothing.
bool CpppIdentTable::find(const char* text, CpppIdentEntry*& entry) const {
  CpppIdentKey key;
  key.used = true;
  key.text = text;
  int32_t index = const_cast<CpppIdentTable*>(this)->lookup(key, false);
  if (index < 0) return false;
  if (slots_[index].hasValue) entry = slots_[index].entry;
  return true;
}

// A spelling already present keeps its stored entry; only its slot index comes back.
int32_t CpppIdentTable::insert(const char* text, CpppIdentEntry* entry) {
  CpppIdentKey key;
  key.used = true;
  key.hasValue = true;
  key.text = text;
  key.entry = entry;
  return lookup(key, true);
}

// The scanner asks for every name it reads: the probe runs here without the
// virtual key calls, and a new entry goes into the empty slot the probe
// ended at instead of being hashed and probed again by its own insertion.
CpppIdentEntry* CpppIdentTable::findOrAdd(const char* text) {
  // Hash and probe sequence must stay the same as in lookup, or entries stored by one would be
  // missed by the other. The text must not be null; assign turns null into "".
  const uint32_t h = stringHash(text);
  uint32_t index = firstSlot(h);
  uint32_t step = 0;
  for (;;) {
    CpppIdentKey& slot = slots_[index];
    if (!slot.used) break;
    if (std::strcmp(slot.text ? slot.text : "", text) == 0) {
      if (slot.hasValue && slot.entry) return slot.entry;
      return new (std::nothrow) CpppIdentEntry(text, -1, -1);
    }
    if (step == 0) step = probeStep(h);
    index = (index + step) & mask;
  }
  // The registering constructor goes through lookup, which grows the table and probes again; the
  // index found here would not survive that.
  if (!hasRoomForOne()) return new (std::nothrow) CpppIdentEntry(text, -1, -1);
  // This constructor leaves the table alone, so index still names the empty slot.
  auto* entry = new (std::nothrow) CpppIdentEntry(text, CpppIdentEntry::Unlisted{});
  if (!entry) return nullptr;
  CpppIdentKey& slot = slots_[index];
  slot.used = true;
  slot.hasValue = true;
  // The caller's text may be short-lived, like the local buffer of setConcat, so the slot points
  // into the entry.
  slot.text = entry->spelling.text();
  slot.entry = entry;
  // lookup is bypassed, so the count that hasRoomForOne relies on is raised here.
  ++count;
  return entry;
}

void CpppIdent::assign(const char* text) { entry_ = CpppIdentTable::global().findOrAdd(text ? text : ""); }

void CpppIdent::setConcat(const char* a, const char* b) {
  char joined[1024];
  std::size_t n = 0;
  for (const char* part : {a, b}) {
    // A null part adds nothing, and the joined name is cut at 1023 characters to leave room for
    // the terminator.
    for (const char* p = part; p && *p && n < sizeof joined - 1; ++p) joined[n++] = *p;
  }
  joined[n] = '\0';
  assign(joined);
}

const char* CpppIdent::text() const { return entry_ ? entry_->spelling.text() : kNone; }

const char* CpppIdent::outputText() const { return entry_ ? entry_->outputName.text() : kNone; }

void CpppIdent::setOutputName(const char* text) {
  if (entry_) entry_->outputName.assignText(text);
}

void CpppIdent::rebind(const CpppName& name) {
  uint8_t wasGenerated = entry_ ? entry_->generated : 0;
  auto* fresh = new (CpppIdentEntry::InUnit{}) CpppIdentEntry();
  if (!fresh) return;
  fresh->spelling = name;
  if (entry_)
    fresh->outputName = entry_->outputName;
  else
    fresh->outputName.assignText("");
  fresh->generated = wasGenerated;
  entry_ = fresh;
}

CpppScopeBindings* CpppIdent::symbolData() const {
  if (!entry_) return nullptr;
  // The bindings are kept in the entry, so handles sharing it get the same ones.
  if (!entry_->symbolData && bindingHooks.make) entry_->symbolData = bindingHooks.make();
  return entry_->symbolData;
}

CpppIdent CpppIdent::makeKeyword(const char* text, int32_t code) {
  // Construction registers the entry, so a later assign of this spelling finds the one that
  // carries the code.
  return CpppIdent(new (std::nothrow) CpppIdentEntry(text, code, -1));
}

CpppIdent CpppIdent::makePragmaWord(const char* text, int32_t code) {
  return CpppIdent(new (std::nothrow) CpppIdentEntry(text, -1, code));
}
