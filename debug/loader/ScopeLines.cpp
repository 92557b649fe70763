// Line lookups that run over the scope tree: a line of the current module
// (depth first through the module and the scopes below it), the neighbours
// of a found line, and whether a scope has lines.
#include "debug/loader/LineTable.h"
#include "debug/loader/SymbolTable.h"

namespace {

// Depth first over `scope` and the scopes below it, each scope's own list
// before its children: the first list with an entry at or after the line.
TLineElement* FindBelow(const TModuleElement* scope, unsigned short line, bool withSiblings) {
  for (; scope != nullptr; scope = withSiblings ? scope->next : nullptr) {
    if (scope->lines != nullptr)
      if (TLineElement* entry = scope->lines->FindLine(line)) return entry;
    if (TLineElement* entry = FindBelow(scope->child, line, true)) return entry;
  }
  return nullptr;
}

}  // namespace

TLineElement* TSymbolTable::FindLineInModule(unsigned short line, int exact) {
  if (current_ == nullptr) return nullptr;
  lineCursor_ = FindBelow(current_, line, false);
  if (exact != 0 && lineCursor_ != nullptr && lineCursor_->LineNumber() != line) lineCursor_ = nullptr;
  return lineCursor_;
}

int TSymbolTable::IsLineLastInModule(unsigned short line) {
  TLineElement* entry = FindLineInModule(line, 0);
  return entry != nullptr && entry->LastLineInModule() != 0 ? 1 : 0;
}

TLineElement* TSymbolTable::FindNextLineNumberInModule(unsigned short line) {
  TLineElement* entry = FindLineInModule(line, 0);
  return entry != nullptr ? entry->nextInGroup : nullptr;
}

int TSymbolTable::IsLineList(unsigned short scopeId) {
  TModuleElement* savedSearch = search_;
  int found = Find_module_id(scopeId);
  TModuleElement* scope = search_;
  search_ = savedSearch;
  if (found != 0 || scope == nullptr) return 0;
  if (scope->lines != nullptr) return 1;
  if (scope->scopeKind == SK_MODULE) {
    for (const TModuleElement* child = scope->child; child != nullptr; child = child->next)
      if (child->lines != nullptr) return 1;
  } else if (scope->scopeKind == SK_BLOCK || scope->scopeKind == SK_PROCEDURE) {
    for (const TModuleElement* outer = scope->parent; outer != nullptr && outer->scopeKind != SK_GLOBAL;
         outer = outer->parent)
      if (outer->lines != nullptr) return 1;
  }
  return 0;
}

TLineElement* TSymbolTable::FindLineWithSameAddress(TLineElement* entry) const {
  if (entry == nullptr) return nullptr;
  uint16_t line = entry->LineNumber();
  uint32_t lowest = entry->address;
  TLineElement* walk = entry->nextInGroup;
  for (; walk != nullptr && walk->LineNumber() == line; walk = walk->nextInGroup)
    if (walk->address < lowest) lowest = walk->address;
  if (walk == nullptr) return entry;  // the run reaches the end of the group
  TLineElement* last = nullptr;
  for (; walk != nullptr; walk = walk->nextInGroup)
    if (walk->address == lowest) last = walk;
  return last != nullptr ? last : entry;
}
