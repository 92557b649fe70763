// Scope address ranges and the address-sorted scope list.
//
// After a load the start of each scope comes from its name symbol (a code
// symbol named like the scope, possibly with leading underscores) or from
// its first line; procedures take over the module lines that fall into their
// range; missing ends come from the next scope in address order. The list
// then maps a code address to the innermost scope that holds it.
#include <new>
#include <string>

#include "debug/loader/FileFrameTables.h"
#include "debug/loader/LineTable.h"
#include "debug/loader/SymbolTable.h"

namespace {

bool HasRange(const TModuleElement* scope) { return scope->start != kNoAddress && scope->end != kNoAddress; }

bool Holds(const TModuleElement* scope, uint32_t address) {
  return HasRange(scope) && scope->start <= address && address <= scope->end;
}

// The end of a range from a line list: the first entry's address when the
// start is set, then the highest address of the list (the end included).
void PerformProcRange(TModuleElement* scope) {
  TLineElement* lines = scope->lines;
  if (lines == nullptr) return;
  if (scope->start != kNoAddress) scope->end = lines->address;
  for (const TLineElement* entry = lines; entry != nullptr; entry = entry->nextInGroup)
    if (entry->address > scope->end) scope->end = entry->address;
}

TLineElement* LastEntry(TLineElement* head) {
  while (head != nullptr && head->nextInGroup != nullptr) head = head->nextInGroup;
  return head;
}

}  // namespace

TSymbolElement* TSymbolTable::FindModuleNameAddress(const TModuleElement* scope) const {
  if (scope == nullptr || scope->name.empty()) return nullptr;
  for (const char* prefix : {"", "_", "__", "___"}) {
    std::string wanted = prefix + scope->name;
    for (const TModuleElement* outer = scope; outer != nullptr; outer = outer->parent)
      for (TSymbolElement* symbol = outer->symbols; symbol != nullptr; symbol = symbol->next)
        if (symbol->space == LOC_CODE && symbol->name == wanted) return symbol;
    if (globalCodeNames_ != nullptr) {
      auto found = globalCodeNames_->find(wanted);
      if (found != globalCodeNames_->end()) return found->second;
    } else if (root_ != nullptr) {
      for (TSymbolElement* symbol = root_->symbols; symbol != nullptr; symbol = symbol->next)
        if (symbol->space == LOC_CODE && symbol->name == wanted) return symbol;
    }
  }
  return nullptr;
}

void TSymbolTable::DefStartAddr() {
  // Every scope looks its name up in the global list: a hash of that list's
  // code symbols (the first of each name) spares a walk of thousands of
  // symbols per scope.
  std::unordered_map<std::string, TSymbolElement*> globalCode;
  if (root_ != nullptr)
    for (TSymbolElement* symbol = root_->symbols; symbol != nullptr; symbol = symbol->next)
      if (symbol->space == LOC_CODE) globalCode.try_emplace(std::string(symbol->name), symbol);
  globalCodeNames_ = &globalCode;
  auto below = [this](auto& self, TModuleElement* scope) -> void {
    for (; scope != nullptr; scope = scope->next) {
      if (const TSymbolElement* symbol = FindModuleNameAddress(scope)) {
        scope->start = symbol->address;
      } else if (scope->lines != nullptr) {
        scope->start = scope->lines->address;
        if (scope->scopeKind == SK_BLOCK) scope->end = LastEntry(scope->lines)->address;
      }
      self(self, scope->child);
    }
  };
  for (TModuleElement* top = root_; top != nullptr; top = top->next) {
    below(below, top->child);
    const TSymbolElement* symbol = FindModuleNameAddress(top);
    if (symbol != nullptr && top->language != LT_C) {
      top->start = symbol->address;
      if (vendor_ == VF_INTEL && top->scopeId != 1) top->start -= 1;
    } else {
      top->start = top->lines != nullptr ? top->lines->address : kNoAddress;
    }
  }
  globalCodeNames_ = nullptr;
}

void TSymbolTable::PLMLanguageSupport(TLineTable& lineTable) {
  if (root_ == nullptr) return;
  for (TModuleElement* module = root_->next; module != nullptr; module = module->next) {
    if (module->language == LT_PLM && module->lines != nullptr)
      module->lines = lineTable.PLMLines(module->lines, module->scopeId);
    PerformProcRange(module);
  }
}

void TSymbolTable::FreeProcList() {
  for (ListAddr* entry = procList_; entry != nullptr;) {
    ListAddr* next = entry->next;
    delete entry;
    entry = next;
  }
  procList_ = procTail_ = nullptr;
}

void TSymbolTable::AddToProcList(TModuleElement* scope) {
  ListAddr* entry = new (std::nothrow) ListAddr{scope, nullptr};
  if (entry == nullptr) return;
  if (procList_ == nullptr) {
    procList_ = procTail_ = entry;
  } else if (procTail_->scope->start <= scope->start) {
    procTail_->next = entry;
    procTail_ = entry;
  } else {
    ListAddr** link = &procList_;
    while (*link != nullptr && (*link)->scope->start < scope->start) link = &(*link)->next;
    entry->next = *link;
    *link = entry;
  }
}

void TSymbolTable::FormProcList() {
  FreeProcList();  // a second fix-up rebuilds the list instead of doubling it
  auto visit = [this](auto& self, TModuleElement* scope) -> void {
    for (; scope != nullptr; scope = scope->next) {
      AddToProcList(scope);
      self(self, scope->child);
    }
  };
  visit(visit, root_);
}

void TSymbolTable::ProcRange(uint32_t address, FRAME& range) const {
  range.start = range.end = kNoAddress;
  for (const ListAddr* a = procList_; a != nullptr && a->next != nullptr; a = a->next) {
    const ListAddr* b = a->next;
    if (a->scope->start <= address && address < b->scope->start) {
      range.start = a->scope->start;
      range.end = b->scope->start;
      return;
    }
  }
}

void TSymbolTable::FixedLineFrame(TLineTable* lineTable) {
  for (TModuleElement* module = root_; module != nullptr; module = module->next) {
    for (TModuleElement* proc = module->child; proc != nullptr; proc = proc->next) {
      FRAME range{proc->start, proc->end};
      if (!HasRange(proc)) ProcRange(proc->start, range);
      // Module lines inside the range move to the procedure. A procedure
      // that has lines of its own keeps them: the reader already gave it
      // its group, and replacing it would lose those lines.
      if (module->lines != nullptr && proc->lines == nullptr && range.start != kNoAddress) {
        TLineElement* first = module->lines;
        while (first != nullptr && !(first->address >= range.start && first->address < range.end))
          first = first->nextInGroup;
        if (first != nullptr) {
          TLineElement* last = first;
          while (last->nextInGroup != nullptr && last->nextInGroup->address >= range.start &&
                 last->nextInGroup->address <= range.end)
            last = last->nextInGroup;
          TLineElement* rest = last->nextInGroup;
          last->nextInGroup = nullptr;
          if (rest != nullptr) rest->prevInGroup = nullptr;
          if (first != module->lines) {
            TLineElement* before = first->prevInGroup;
            before->nextInGroup = rest;
            if (rest != nullptr) rest->prevInGroup = before;
            first->prevInGroup = nullptr;
            if (lineTable != nullptr) lineTable->LinkGroupAfter(module->lines, first);
          } else {
            module->lines = rest;
            if (rest != nullptr && lineTable != nullptr) lineTable->LinkGroupBefore(first, rest);
          }
          proc->lines = first;
        }
      }
      if (!HasRange(proc)) PerformProcRange(proc);
    }
    if (!HasRange(module)) PerformProcRange(module);
  }
}

void TSymbolTable::DefStopAddr(TFrameTable* frames) {
  const TFrameElement* lastFrame = frames != nullptr ? frames->First() : nullptr;
  while (lastFrame != nullptr && lastFrame->next != nullptr) lastFrame = lastFrame->next;
  for (ListAddr* a = procList_; a != nullptr && a->next != nullptr; a = a->next) {
    TModuleElement* scope = a->scope;
    const TModuleElement* following = a->next->scope;
    if (following->start == kNoAddress && scope->end == kNoAddress) {
      if (scope->start != kNoAddress) scope->end = lastFrame != nullptr ? lastFrame->end : scope->start;
      break;
    }
    if (scope->start != kNoAddress && scope->end == kNoAddress) {
      // The next scope that starts later: a scope that starts at the same
      // address (a module and its first procedure) would give an end below
      // the start.
      const ListAddr* later = a->next;
      while (later != nullptr && later->scope->start != kNoAddress && later->scope->start <= scope->start)
        later = later->next;
      if (later != nullptr && later->scope->start != kNoAddress) scope->end = later->scope->start - 1;
    }
  }
  ListAddr** link = &procList_;
  procTail_ = nullptr;
  while (*link != nullptr) {
    if (!HasRange((*link)->scope)) {
      ListAddr* gone = *link;
      *link = gone->next;
      delete gone;
    } else {
      procTail_ = *link;
      link = &(*link)->next;
    }
  }
}

ERRORCODE TSymbolTable::FindModuleProcRange(uint32_t address, TFrameTable*) {
  const ListAddr* entry = procList_;
  while (entry != nullptr && !Holds(entry->scope, address)) entry = entry->next;
  TModuleElement* answer = nullptr;
  for (; entry != nullptr && entry->scope->start <= address; entry = entry->next) {
    TModuleElement* scope = entry->scope;
    if (!Holds(scope, address)) continue;
    bool inner = scope->scopeKind == SK_BLOCK || scope->scopeKind == SK_PROCEDURE;
    bool answerInner = answer != nullptr && (answer->scopeKind == SK_BLOCK || answer->scopeKind == SK_PROCEDURE);
    if (inner || !answerInner) answer = scope;
  }
  if (answer == nullptr && root_ != nullptr) {
    auto search = [address](auto& self, TModuleElement* scope) -> TModuleElement* {
      for (; scope != nullptr; scope = scope->next) {
        if (scope->start == kNoAddress && scope->frames != nullptr && scope->frames->FindFrame(address) != nullptr)
          return scope;
        if (TModuleElement* hit = self(self, scope->child)) return hit;
      }
      return nullptr;
    };
    answer = search(search, root_->next);
    if (answer == nullptr) answer = root_;
  }
  search_ = answer;
  return EC_OK;
}

int TSymbolTable::SearchRange(uint32_t address, FRAME& range) const {
  range.start = range.end = kNoAddress;
  const ListAddr* entry = procList_;
  while (entry != nullptr && !Holds(entry->scope, address)) entry = entry->next;
  if (entry != nullptr) {
    const TModuleElement* widest = entry->scope;
    for (entry = entry->next; entry != nullptr && Holds(entry->scope, address); entry = entry->next)
      if (entry->scope->end - entry->scope->start > widest->end - widest->start) widest = entry->scope;
    range.start = widest->start;
    range.end = widest->end;
    return 1;
  }
  if (root_ == nullptr) return 0;
  for (const TModuleElement* module = root_->next; module != nullptr; module = module->next) {
    if (module->start != kNoAddress || module->frames == nullptr) continue;
    if (const TFrameElement* frame = module->frames->FindFrame(address)) {
      range.start = frame->start;
      range.end = frame->end;
      return 1;
    }
  }
  return 0;
}
