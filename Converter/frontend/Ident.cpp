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
    : spelling(text), outputName(text), keywordCode(keyword), pragmaCode(pragma) {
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

void CpppIdentTable::destroyGlobal() {
  delete globalTable;
  globalTable = nullptr;
}

bool CpppIdentTable::matches(int32_t index, const CpppHashRecord& key) const {
  const char* probe = static_cast<const CpppIdentKey&>(key).text;
  const char* stored = slots_[index].text;
  return std::strcmp(stored ? stored : "", probe ? probe : "") == 0;
}

bool CpppIdentTable::find(const char* text, CpppIdentEntry*& entry) const {
  CpppIdentKey key;
  key.used = true;
  key.text = text;
  int32_t index = const_cast<CpppIdentTable*>(this)->lookup(key, false);
  if (index < 0) return false;
  if (slots_[index].hasValue) entry = slots_[index].entry;
  return true;
}

int32_t CpppIdentTable::insert(const char* text, CpppIdentEntry* entry) {
  CpppIdentKey key;
  key.used = true;
  key.hasValue = true;
  key.text = text;
  key.entry = entry;
  return lookup(key, true);
}

void CpppIdent::assign(const char* text) {
  CpppIdentEntry* found = nullptr;
  if (CpppIdentTable::global().find(text ? text : "", found) && found) {
    entry_ = found;
    return;
  }
  entry_ = new (std::nothrow) CpppIdentEntry(text ? text : "", -1, -1);
}

void CpppIdent::setConcat(const char* a, const char* b) {
  char joined[1024];
  std::size_t n = 0;
  for (const char* part : {a, b}) {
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
  fresh->outputName.assignText(entry_ ? entry_->outputName.text() : "");
  fresh->generated = wasGenerated;
  entry_ = fresh;
}

CpppScopeBindings* CpppIdent::symbolData() const {
  if (!entry_) return nullptr;
  if (!entry_->symbolData && bindingHooks.make) entry_->symbolData = bindingHooks.make();
  return entry_->symbolData;
}

CpppIdent CpppIdent::makeKeyword(const char* text, int32_t code) {
  return CpppIdent(new (std::nothrow) CpppIdentEntry(text, code, -1));
}

CpppIdent CpppIdent::makePragmaWord(const char* text, int32_t code) {
  return CpppIdent(new (std::nothrow) CpppIdentEntry(text, -1, code));
}
