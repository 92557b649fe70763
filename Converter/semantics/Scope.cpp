// Scopes: the binding tables, declare and lookup with their caches, the
// structural queries, the class registers and the access test.
#include "Converter/semantics/Scope.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <unordered_set>

#include "Converter/semantics/InheritedMembers.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeIndex.h"

// --- binding tables ---

namespace {

// The tables that hold entries, so the end of a translation empties them
// without visiting every identifier.
std::unordered_set<CpppScopeBindings*>& filledTables() {
  static auto* tables = new std::unordered_set<CpppScopeBindings*>;
  return *tables;
}

// The (table, scope) pairs of the entries of function, parameter and block
// scopes made since the last outermost function definition ended.
std::vector<std::pair<CpppScopeBindings*, const CpppScope*>>& localEntries() {
  static auto* entries = new std::vector<std::pair<CpppScopeBindings*, const CpppScope*>>;
  return *entries;
}

bool isLocalScope(const CpppScope* s) {
  return s->kind == kScopeFunction || s->kind == kScopeBlock || s->kind == kScopeParameter;
}

bool cachesLookups(const CpppScope* s) {
  return s->kind == kScopeFunction || s->kind == kScopeClass || s->kind == kScopeUnion;
}

CpppScopeBindings* makeBindings() { return new CpppScopeBindings(); }
void destroyBindings(CpppScopeBindings* bindings) { delete bindings; }

}  // namespace

std::size_t CpppScopeBindings::OwnIndex::KeyHash::operator()(uint64_t key) const { return CpppTypeIndex::mix(key); }

std::size_t CpppScopeBindings::Hash::operator()(const CpppScope* s) const {
  return CpppTypeIndex::mix(reinterpret_cast<uintptr_t>(s));
}

CpppScopeBindings::CpppScopeBindings() = default;

bool CpppScopeBindings::localClassSeen_ = false;

CpppScopeBindings::~CpppScopeBindings() {
  clear();
  filledTables().erase(this);
  auto& local = localEntries();
  local.erase(std::remove_if(local.begin(), local.end(), [this](const auto& pair) { return pair.first == this; }),
              local.end());
}

CpppScopeBindings::Entry& CpppScopeBindings::entryFor(CpppScope* scope) {
  if (Entry* entry = find(scope)) return *entry;
  if (!slots_ || (used_ + 1) * 4 > (mask_ + 1) * 3) rebuild();
  std::size_t i = home(scope);
  while (slots_[i].scope) i = (i + 1) & mask_;
  slots_[i].scope = scope;
  ++used_;
  if (CpppScope::isClassScope(scope)) classKeys_.push_back(scope);
  if (CpppScope::isPlainScope(scope)) plainEntries_ = true;
  if (!cachesLookups(scope)) uncachedEntries_ = true;
  if (isLocalScope(scope)) localEntries().emplace_back(this, scope);
  if (!listed_) {
    filledTables().insert(this);
    listed_ = true;
  }
  return slots_[i].entry;
}

namespace {

// Slot arrays up to this size come from cell pools: their blocks lie in the
// large-page chunks of CellPool.cpp, where the heap's pages were small. The
// slots of a 200-deep class chain's tables (25 MB, each insert at a random
// slot) missed the address translation on nearly every access, and the heap
// took 5 000 more page faults. Larger arrays, which would leave much of a
// 64 KB block unused, come from the heap.
constexpr std::size_t kLargestPooledSlots = 16384;

// The process's pools of the slot-array sizes beyond the node pools' largest
// cell (2, 4, 8 and 16 KB), made on first use and never destroyed, like the
// node pools.
CpppSizedPool* slotPool(std::size_t bytes) {
  static CpppSizedPool** pools = new CpppSizedPool*[4]();
  CpppSizedPool*& pool = pools[std::countr_zero(bytes) - 11];
  if (!pool) pool = new CpppSizedPool(bytes);
  return pool;
}

}  // namespace

// Zeroed slots, capacity a power of two of at least four.
CpppScopeBindings::Slot* CpppScopeBindings::takeSlots(std::size_t capacity) {
  std::size_t bytes = capacity * sizeof(Slot);
  void* memory = nullptr;
  if (bytes <= CpppNodeCells::kLargestCell)
    memory = CpppNodeCells::takeOutsideUnit(bytes);
  else if (bytes <= kLargestPooledSlots)
    memory = slotPool(bytes)->take();
  else
    memory = std::malloc(bytes);
  if (!memory) throw std::bad_alloc();
  Slot* slots = static_cast<Slot*>(memory);
  std::uninitialized_value_construct_n(slots, capacity);
  return slots;
}

void CpppScopeBindings::giveSlots(Slot* slots, std::size_t capacity) {
  if (!slots) return;
  std::size_t bytes = capacity * sizeof(Slot);
  if (bytes <= kLargestPooledSlots)
    CpppSizedPool::ownerOf(slots)->give(slots);
  else
    std::free(slots);
}

// Twice the capacity (four slots at first), the entries placed afresh.
void CpppScopeBindings::rebuild() {
  std::size_t capacity = slots_ ? 2 * (mask_ + 1) : 4;
  Slot* old = slots_;
  std::size_t oldCapacity = old ? mask_ + 1 : 0;
  slots_ = takeSlots(capacity);
  mask_ = capacity - 1;
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(capacity));
  ++rebuilds_;
  for (std::size_t k = 0; k < oldCapacity; ++k) {
    if (!old[k].scope) continue;
    std::size_t i = home(old[k].scope);
    while (slots_[i].scope) i = (i + 1) & mask_;
    slots_[i] = old[k];
  }
  giveSlots(old, oldCapacity);
}

void CpppScopeBindings::erase(const CpppScope* scope) {
  if (!slots_) return;
  std::size_t i = home(scope);
  while (slots_[i].scope != scope) {
    if (!slots_[i].scope) return;
    i = (i + 1) & mask_;
  }
  if (!(reinterpret_cast<uintptr_t>(slots_[i].entry.own) & 1)) delete slots_[i].entry.own;
  // Backward shift: an entry further on in the run moves into the gap
  // unless its home lies cyclically after the gap, up to its own slot.
  for (std::size_t j = i;;) {
    j = (j + 1) & mask_;
    if (!slots_[j].scope) break;
    std::size_t k = home(slots_[j].scope);
    bool staysPut = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (staysPut) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{};
  --used_;
  ++rebuilds_;
}

void CpppScopeBindings::endOutermostDefinition() {
  auto& local = localEntries();
  if (!localClassSeen_)
    for (const auto& [table, scope] : local) {
      table->erase(scope);
      // A shortcut may start from or name one of these scopes.
      if (table->hasShortcuts()) table->dropShortcuts();
    }
  local.clear();
  localClassSeen_ = false;
}

bool CpppScopeBindings::shortcut(const CpppScope* scope, CpppScope*& answering) const {
  auto it = shortcuts_.find(scope);
  if (it == shortcuts_.end()) return false;
  answering = it->second;
  return true;
}

// A shortcut names scopes of the running unit: the table is listed for the
// clearing at the unit's end like one that holds entries, or a later unit's
// scope made at a freed scope's address would take its answer.
void CpppScopeBindings::storeShortcut(const CpppScope* scope, CpppScope* answering) {
  shortcuts_[scope] = answering;
  if (!listed_) {
    filledTables().insert(this);
    listed_ = true;
  }
}

void CpppScopeBindings::clear() {
  // The walk for the indexes misses the cache on every entry of the
  // table: a 200-deep class chain leaves 400 000 entries without one.
  if (ownIndexes_ && slots_)
    for (std::size_t i = 0; i <= mask_; ++i)
      if (!(reinterpret_cast<uintptr_t>(slots_[i].entry.own) & 1)) delete slots_[i].entry.own;
  ownIndexes_ = false;
  giveSlots(slots_, slots_ ? mask_ + 1 : 0);
  slots_ = nullptr;
  mask_ = 0;
  used_ = 0;
  shift_ = 63;
  classKeys_.clear();
  shortcuts_.clear();
  plainEntries_ = false;
  uncachedEntries_ = false;
  listed_ = false;
}

void CpppScopeBindings::clearAll() {
  localEntries().clear();
  localClassSeen_ = false;
  std::unordered_set<CpppScopeBindings*> tables;
  tables.swap(filledTables());
  for (CpppScopeBindings* table : tables) table->clear();
}

CpppScopeBindings::Census CpppScopeBindings::census() {
  Census made;
  for (const CpppScopeBindings* table : filledTables()) {
    ++made.tables;
    if (!table->slots_) continue;
    made.slotBytes += (table->mask_ + 1) * sizeof(Slot);
    for (std::size_t i = 0; i <= table->mask_; ++i)
      if (const CpppScope* scope = table->slots_[i].scope)
        ++made.entries[static_cast<std::size_t>(scope->kind) & 7];
  }
  return made;
}

namespace CpppScopes {

void installBindingHooks() { setScopeBindingHooks({&makeBindings, &destroyBindings}); }
void removeBindingHooks() { setScopeBindingHooks({}); }

}  // namespace CpppScopes

// --- construction ---

CpppScope::CpppScope(CpppScope* parentScope, int32_t k)
    : kind(k), owner(CpppTypes::undefinedType), parent(parentScope) {
  initKind();
  addSon(parent ? static_cast<CpppAst*>(parent) : CpppSpec::specUndefined);
  if (parent) {
    parent->addChild(this);
    outerStop = isPlainScope(parent) ? parent->outerStop : parent;
    depth = parent->depth + 1;
    CpppScope* far = parent->jump;
    jump = far && far->jump && parent->depth - far->depth == far->depth - far->jump->depth ? far->jump : parent;
  }
  nonBlock = kind == kScopeBlock && parent ? parent->nonBlock : this;
  CpppTranslation::noteNode(this);
}

CpppScope::~CpppScope() = default;

void CpppScope::printKind(std::ostream& out) { out << kindName << ' ' << kind; }

void CpppScope::addChild(CpppScope* child) {
  (lastChild ? lastChild->nextSibling : firstChild) = child;
  lastChild = child;
  if (isClassScope(child)) holdsClassScope = 1;
}

// --- lookup ---

namespace {

// Unlinks erased objects from the chain that starts at head; answers the
// new head and writes it back into the entry when one is given.
// Only while erased objects wait to be unlinked is the chain walked: a
// lookup of a name with thousands of overloads then costs no walk of them.
CpppObjectInfo* dropErased(CpppObjectInfo* head, CpppScopeBindings::Entry* entry) {
  int64_t& pending = CpppObjectInfo::erasedPending();
  if (pending <= 0) return head;
  auto unlinked = [&pending](CpppObjectInfo* object) {
    if (object->erased == 1) {
      object->erased = 2;  // still erased; counted once
      --pending;
    }
  };
  while (head && head->erased) {
    unlinked(head);
    head = head->next;
  }
  if (entry) entry->head = head;
  for (CpppObjectInfo* object = head; object && object->next;) {
    if (object->next->erased) {
      unlinked(object->next);
      object->next = object->next->next;
    } else {
      object = object->next;
    }
  }
  return head;
}

// A walk that passed this many scopes that cache nothing leaves a shortcut.
constexpr int kShortcutWalk = 8;

// The head that the identifier denotes from `scope`, outer scopes included,
// without filters; caches the answer in every function, class and union
// scope on the way out that had none. The walk goes up the parents in a
// loop, so deep block nesting costs no call per level.
//
// Blocks cache nothing, so in blocks nested n deep each lookup of a name
// declared outside them (or of a new name) walked all n: the 20 000 nested
// blocks of bench/semantics_decls. Two things keep the walk short. A name
// that no block or parameter scope holds an entry for skips them all
// (outerStop). And a walk that passed kShortcutWalk or more scopes that cache
// nothing leaves a shortcut in the scope it started from: the nearest scope
// outward whose entry holds the answer. That entry's head is read afresh on
// every use, so only a new entry in a scope on the way can make a shortcut
// wrong; declare makes one only in a scope that had none, and when that
// scope already has scopes inside it, it drops the identifier's shortcuts.
CpppObjectInfo* chainHead(CpppScopeBindings* table, CpppScope* scope) {
  const bool skipPlain = !table->hasPlainEntries();
  auto outward = [skipPlain](CpppScope* s) {
    return skipPlain && CpppScope::isPlainScope(s) ? s->outerStop : s->parent;
  };
  CpppObjectInfo* head = nullptr;
  CpppScopeBindings::Entry* found = nullptr;
  CpppScope* answering = nullptr;     // the scope whose entry answered
  CpppScope* firstCaching = nullptr;  // the innermost caching scope passed
  int plainPassed = 0;                // scopes passed before a caching one
  const bool shortcuts = table->hasShortcuts();
  CpppScope* s = scope;
  const bool uncached = table->hasUncachedEntries();
  for (; s; s = outward(s)) {
    // A class's undeclared generated member of the name is declared, and
    // its base members of the name are entered, before its entry is read.
    if (table->namesUndeclaredMembers()) CpppScopes::declareUndeclaredMember(table, s);
    if (s->lazyBases() && CpppInheritedMembers::pending(table, s)) CpppInheritedMembers::enter(table, s, nullptr);
    CpppScopeBindings::Entry* entry = uncached || cachesLookups(s) ? table->find(s) : nullptr;
    if (entry && entry->valid) {
      found = entry;
      answering = s;
      head = entry->head;
      break;
    }
    if (cachesLookups(s)) {
      if (!firstCaching) firstCaching = s;
      continue;
    }
    if (shortcuts && table->shortcut(s, answering)) {
      found = answering ? table->find(answering) : nullptr;
      head = found ? found->head : nullptr;
      break;
    }
    if (!firstCaching) ++plainPassed;
  }
  head = dropErased(head, found);
  // A second walk up to the scope that answered stores the answer; most
  // lookups (from blocks and the file scope) have nothing to store.
  if (firstCaching)
    for (CpppScope* c = firstCaching; c != s; c = outward(c)) {
      if (!cachesLookups(c)) continue;
      CpppScopeBindings::Entry& entry = table->entryFor(c);
      entry.valid = true;
      entry.head = head;
    }
  if (plainPassed >= kShortcutWalk && !cachesLookups(scope))
    table->storeShortcut(scope, firstCaching ? firstCaching : answering);
  return head;
}

}  // namespace

namespace CpppScopes {

CpppScopeBindings::Entry* validEntry(CpppScopeBindings* table, CpppScope* scope) {
  CpppScopeBindings::Entry* entry = table->find(scope);
  if (entry && entry->valid) return entry;
  // A new entry in a scope with scopes inside it stands between those
  // scopes and the answers their shortcuts name.
  if (scope->firstChild && !cachesLookups(scope)) table->dropShortcuts();
  // A name no scope has declared or looked up hides nothing (a base class
  // that declares it would hold an entry, a class that declares it on its
  // first lookup is marked in the table): no walk outward, which would
  // leave the empty answer in every caching scope outside. Each member of
  // classes nested 2 000 deep left 2 000 such entries.
  CpppObjectInfo* outerHead = nullptr;
  if (scope->parent && (table->size() > 0 || table->namesUndeclaredMembers()))
    outerHead = chainHead(table, scope->parent);
  entry = &table->entryFor(scope);
  entry->valid = true;
  entry->head = outerHead;
  return entry;
}

void declareUndeclaredMember(CpppScopeBindings* table, CpppScope* scope) {
  if (!table->namesUndeclaredMembers() || scope->kind != kScopeClass) return;
  CpppTypeInfo* owner = scope->owner;
  if (!owner || owner->kind != kTypeClass) return;
  auto* cls = static_cast<CpppAst_Type_Class*>(owner);
  if (cls->undeclaredCopyMembers) cls->declareOnLookup(table);
}

}  // namespace CpppScopes

CpppObjectInfo* CpppScope::lookup(const CpppIdent& identifier, bool outer, bool typesOnly) {
  CpppScopeBindings* table = identifier.symbolData();
  if (!table) return nullptr;
  // A scope without an entry of the name (and no base members or generated
  // member of it to enter) declares none: a lookup in it alone walks nowhere and caches
  // no outer answer (a class head asking its own scope of every class
  // nested around it left an entry in each).
  if (!outer && !table->find(this) && !table->namesUndeclaredMembers() &&
      !(lazyBases() && CpppInheritedMembers::pending(table, this)))
    return nullptr;
  CpppObjectInfo* head = chainHead(table, this);
  if (!outer && head && head->scope != this) return nullptr;
  if (typesOnly)
    while (head && !head->isTypeName()) head = head->next;
  return dropErased(head, nullptr);
}

CpppObjectInfo* CpppScope::lookupPreferObject(const CpppIdent& identifier, bool outer, bool typesOnly) {
  CpppObjectInfo* found = lookup(identifier, outer, typesOnly);
  if (!found || !found->isTypeName()) return found;
  for (CpppObjectInfo* object = found->next; object && object->scope == found->scope; object = object->next)
    if (!object->isTypeName()) return object;
  return found;
}

CpppObjectInfo* CpppScope::findSameObject(CpppObjectInfo* object) {
  if (!object) return nullptr;
  CpppObjectInfo* found = lookupPreferObject(object->identifier, true, false);
  if (!found || found->scope != this) return nullptr;
  if (found == object || found->finalSource() == object) return found;
  return nullptr;
}

CpppTypeInfo* CpppScope::lookupType(const CpppIdent& identifier, bool outer) {
  CpppObjectInfo* found = lookup(identifier, outer, true);
  return found ? found->denotedType() : CpppTypes::undefinedType;
}

namespace {

CpppTypeInfo* lookupOfKind(CpppScope* scope, const CpppIdent& identifier, bool outer, int32_t kind) {
  CpppObjectInfo* found = scope->lookup(identifier, outer, true);
  if (!found || found->finalSource()->kind != kind) return CpppTypes::undefinedType;
  return found->denotedType();
}

}  // namespace

CpppTypeInfo* CpppScope::lookupClass(const CpppIdent& i, bool outer) { return lookupOfKind(this, i, outer, kObjectClass); }
CpppTypeInfo* CpppScope::lookupUnion(const CpppIdent& i, bool outer) { return lookupOfKind(this, i, outer, kObjectUnion); }
CpppTypeInfo* CpppScope::lookupEnum(const CpppIdent& i, bool outer) { return lookupOfKind(this, i, outer, kObjectEnum); }

// --- declare ---

namespace {

uint64_t argumentsKey(CpppTypeInfo* type) {
  CpppAst* list = type->argumentTypes();
  CpppTypeList* arguments = list != EMPTY ? list->asTypeList() : nullptr;
  return arguments ? arguments->typesKey() : 0;
}

// A function object whose type is itself a function type; one reached
// through a qualified or otherwise wrapped type (a reference to a function
// declared in a block) is compared with the others by the whole scan.
bool isPlainFunctionObject(const CpppObjectInfo* object) {
  return object->kind == kObjectFunction && object->type && object->type->kind >= kTypeFunction &&
         object->type->kind <= kTypeStaticMemberFunction;
}

int32_t kindBit(const CpppTypeInfo* type) { return 1 << (type->kind - kTypeFunction); }

// An entry's plain functions are indexed from the second one on: the one
// before stands in the index's place, its pointer marked by the low bit.
// Most names of a scope have one function (every generated member of every
// class), and an index for each was 150 bytes (12 MB of a unit of 14 000
// small classes).
bool holdsOne(const CpppScopeBindings::Entry& entry) { return reinterpret_cast<uintptr_t>(entry.own) & 1; }

CpppObjectInfo* theOne(const CpppScopeBindings::Entry& entry) {
  return reinterpret_cast<CpppObjectInfo*>(reinterpret_cast<uintptr_t>(entry.own) & ~uintptr_t{1});
}

void indexOwn(CpppScopeBindings& table, CpppScopeBindings::Entry& entry, CpppObjectInfo* object) {
  if (!isPlainFunctionObject(object)) {
    ++entry.others;
    return;
  }
  entry.functionKinds |= kindBit(object->type);
  if (!entry.own) {
    entry.own = reinterpret_cast<CpppScopeBindings::OwnIndex*>(reinterpret_cast<uintptr_t>(object) | 1);
    return;
  }
  if (holdsOne(entry)) {
    CpppObjectInfo* first = theOne(entry);
    entry.own = new CpppScopeBindings::OwnIndex();
    table.noteOwnIndex();
    entry.own->byArguments.insert(argumentsKey(first->type), first);
  }
  entry.own->byArguments.insert(argumentsKey(object->type), object);
}

void forgetOwn(CpppScopeBindings::Entry& entry, CpppObjectInfo* object) {
  if (!isPlainFunctionObject(object)) {
    --entry.others;
    return;
  }
  if (holdsOne(entry)) {
    if (theOne(entry) == object) entry.own = nullptr;
  } else if (entry.own) {
    entry.own->byArguments.erase(argumentsKey(object->type), object);
  }
}

bool insideClassLines(CpppObjectInfo* a, CpppObjectInfo* b) {
  CpppTypeInfo* cls = a->scope->owner;
  if (!cls) return false;
  uint32_t first = cls->beginPosition().line();
  uint32_t last = cls->endPosition().line();
  auto within = [&](CpppObjectInfo* o) {
    uint32_t line = o->beginPosition().line();
    return line >= first && line <= last;
  };
  return within(a) && within(b);
}

bool duplicateInClass(CpppObjectInfo* existing, CpppObjectInfo* fresh) {
  if (!existing->scope || existing->scope->kind != kScopeClass || fresh->scope != existing->scope) return false;
  if (fresh->type != existing->type || !fresh->type->isMemberFunction()) return false;
  if (!insideClassLines(existing, fresh)) return false;
  CpppAst* a = existing->inlineSpec();
  CpppAst* b = fresh->inlineSpec();
  return a != b || a != CpppSpec::specInline;
}

}  // namespace

CpppObjectInfo* CpppScope::declare(CpppObjectInfo* object, CpppSemContext* context, bool outsideClassBody) {
  if (!object) return object;
  const CpppIdent& identifier = object->identifier;
  // Own-name checks (a base's member may have the class's name).
  if (!name.empty() && identifier == name && object->kind != kObjectInherited) {
    CpppTypeInfo* t = object->type;
    std::string text = identifier.text();
    if (t->kind == kTypeMemberFunction && t->baseType->kind != kTypeVoid && t->baseType->kind != kTypeNoType) {
      if (context) context->report(object, formatMessage(210, text));
    } else if (t->kind == kTypeStaticMemberFunction) {
      if (context) context->report(object, formatMessage(211, text));
    } else if (isClassScope(this)) {
      if (context) context->report(object, formatMessage(209, text));
    }
  }
  CpppScopeBindings* table = identifier.symbolData();
  if (!table) return object;
  // The members of the name inherited from the bases come first, and, for
  // a member defined by its qualified name, the class's own generated
  // member of the name.
  if (outsideClassBody && table->namesUndeclaredMembers()) CpppScopes::declareUndeclaredMember(table, this);
  if (lazyBases() && CpppInheritedMembers::pending(table, this)) CpppInheritedMembers::enter(table, this, context);
  CpppScopeBindings::Entry* entry = CpppScopes::validEntry(table, this);
  // Objects of this scope enter its chain only here, so the entry's counts
  // and index cover every one of them.

  // The existing objects to compare with, newest first. When every object
  // of this scope under the name is a plain function of the new one's type
  // kind, only those of the same argument list (which holds those of the
  // same type) can answer anything but "another overload"; otherwise the
  // whole part is scanned.
  bool indexed = isPlainFunctionObject(object) && entry->others == 0 &&
                 (entry->functionKinds == 0 || entry->functionKinds == kindBit(object->type));
  std::vector<CpppObjectInfo*> candidates;
  if (indexed && holdsOne(*entry)) {
    if (argumentsKey(theOne(*entry)->type) == argumentsKey(object->type)) candidates.push_back(theOne(*entry));
  } else if (indexed && entry->own) {
    entry->own->byArguments.find(argumentsKey(object->type), [&](CpppObjectInfo* found) {
      candidates.push_back(found);
      return false;
    });
    std::sort(candidates.begin(), candidates.end(),
              [](CpppObjectInfo* a, CpppObjectInfo* b) { return a->serial > b->serial; });
  }

  CpppObjectInfo* previous = nullptr;
  CpppObjectInfo* current = entry->head;
  std::size_t nextCandidate = 0;
  auto advance = [&]() -> CpppObjectInfo* {
    if (!indexed) return current;
    return nextCandidate < candidates.size() ? candidates[nextCandidate++] : nullptr;
  };
  for (CpppObjectInfo* v = indexed ? advance() : current; v;) {
    if (v->scope != this) break;
    // Asked before the comparison, which makes v inline when the new
    // declaration is: void f(); void f() { } in one class body is a
    // duplicate too. A member already reported as a duplicate is not
    // reported again by the body defined before it in the class.
    bool duplicate = !outsideClassBody && !v->semError && duplicateInClass(v, object);
    // A static data member declared twice in its class body is no
    // declaration followed by its definition: a conflict, as for any member.
    bool staticTwice = !outsideClassBody && isClassScope(this) && v->kind == kObjectVariable &&
                       object->kind == kObjectVariable && v->storageClass() == CpppSpec::storageExtern &&
                       object->storageClass() == CpppSpec::storageExtern;
    if (staticTwice) {
      // Reported, and the first declaration stands for the name, so that
      // the definition outside the class finds it.
      if (context) context->report(object, formatMessage(205, identifier.text()));
      object->markSemError();
      return v;
    }
    std::size_t rebuilds = table->rebuilds();
    int32_t f = v->declarationCompatibility(object, context);
    // A comparison that looked a name up may have moved the entries.
    if (table->rebuilds() != rebuilds) entry = table->find(this);
    if (duplicate) {
      std::string text = object->type->baseType->typeText() + " " +
                         CpppAst_Object_Function::signatureText(object, false, false);
      if (context) context->report(object, formatMessage(206, text));
      break;
    }
    if (f == kRedeclReported) break;
    if (f == kRedeclConflict) {
      if (context) context->report(object, formatMessage(205, identifier.text()));
      object->setType(CpppTypes::undefinedType);
      object->markSemError();
      break;
    }
    if (f == kRedeclSame) return v;
    if (f == kRedeclHides && !indexed) {
      // Unlink v from the chain and from the scope's sons.
      CpppObjectInfo* after = v->next;
      if (previous)
        previous->next = after;
      else
        entry->head = after;
      forgetOwn(*entry, v);
      removeSon(v);
      if (v->erased && registers_) {
        std::vector<CpppObjectInfo*>& erased = registers_->erasedInherited;
        erased.erase(std::remove(erased.begin(), erased.end(), v), erased.end());
      }
      v = after;
      continue;
    }
    if (indexed) {
      v = advance();
    } else {
      previous = v;
      v = v->next;
    }
  }

  // Enter the object.
  CpppObjectInfo* oldHead = entry->head;
  object->next = oldHead;
  entry->head = object;
  indexOwn(*table, *entry, object);
  addSon(object);

  // Cached answers of class scopes nested in this one see the declaration.
  // Their chains share their tails (an object has one next), so a walk
  // stops at an object an earlier walk passed: what lies behind it was
  // seen then. Without that, 3 000 nested classes walked their enclosing
  // classes' members once per nested class.
  if (holdsClassScope) {
    std::unordered_set<const CpppObjectInfo*> passed;
    for (CpppScope* key : table->classEntries()) {
      if (key == this || !key->isNestedIn(this)) continue;
      CpppScopeBindings::Entry* nested = table->find(key);
      if (!nested || !nested->valid) continue;
      if (nested->head == oldHead) {
        nested->head = object;
        continue;
      }
      for (CpppObjectInfo* o = nested->head; o && o != object && passed.insert(o).second; o = o->next)
        if (o->next == oldHead) {
          o->next = object;
          break;
        }
    }
  }
  return object;
}

// --- structure ---

CpppScope* CpppScope::rootScope() {
  CpppScope* s = this;
  while (s->parent) s = s->parent;
  return s;
}

CpppScope* CpppScope::fileScope() {
  for (CpppScope* s = this; s; s = s->parent)
    if (s->kind == kScopeRoot || s->kind == kScopeFile) return s;
  return this;
}

CpppScope* CpppScope::nonBlockScope() { return nonBlock; }

CpppScope* CpppScope::accessScope() {
  CpppScope* s = nonBlockScope();
  if (s->kind == kScopeParameter && s->parent && s->parent->kind == kScopeFunction) s = s->parent;
  return s;
}

bool CpppScope::isLocalScope() {
  CpppScope* s = this;
  while (s && isClassScope(s)) s = s->parent;
  return s && (s->kind == kScopeBlock || s->kind == kScopeFunction || s->kind == kScopeParameter);
}

bool CpppScope::isInLocalClass() {
  for (CpppScope* s = this; s && s->kind != kScopeFile && s->kind != kScopeRoot; s = s->parent)
    if (isClassScope(s)) return s->isLocalScope();
  return false;
}

bool CpppScope::isInsideOuterClass(CpppScope* classScope) {
  bool otherSeen = false;
  for (CpppScope* s = this; s && s->kind != kScopeFile && s->kind != kScopeRoot; s = s->parent) {
    if (s == classScope) return otherSeen;
    if (isClassScope(s)) otherSeen = true;
  }
  return false;
}

bool CpppScope::crossesClassScope(CpppScope* scope) {
  bool classSeen = false;
  for (CpppScope* s = this; s; s = s->parent) {
    if (s == scope) return classSeen;
    if (s->kind == kScopeFile || s->kind == kScopeRoot) return false;
    if (isClassScope(s)) classSeen = true;
  }
  return false;
}

bool CpppScope::hasThis() {
  for (CpppScope* s = this; s; s = s->parent) {
    if (s->kind == kScopeFunction) return s->owner && s->owner->kind == kTypeMemberFunction;
    if (s->kind != kScopeBlock && !isClassScope(s) && s->kind != kScopeParameter) return false;
  }
  return false;
}

std::string CpppScope::blockPrefix() {
  if (kind != kScopeBlock) return std::string();
  int32_t steps = 0;
  for (CpppScope* s = this; s && s->kind != kScopeFunction; s = s->parent) ++steps;
  return "L" + std::to_string(steps);
}

bool CpppScope::isNestedIn(const CpppScope* outer) const {
  if (!outer || outer->depth >= depth) return false;
  const CpppScope* s = this;
  while (s->depth > outer->depth) s = s->jump->depth >= outer->depth ? s->jump : s->parent;
  return s == outer;
}

// --- class registers ---

void CpppScope::setFlags(bool constructor, bool defaultConstructor, bool copy, bool copyConst, bool destructor,
                         bool assignment, bool assignmentConst, bool abstract) {
  if (owner) owner->setClassFlags(constructor, defaultConstructor, copy, copyConst, destructor, assignment,
                                  assignmentConst, abstract);
}

namespace {

void appendUnique(CpppRefList& list, CpppAst* node) {
  if (!list.find(node)) list.append(node);
}

}  // namespace

void CpppScope::addConstructor(CpppObjectInfo* object) {
  appendUnique(registers().constructors, object);
  setFlags(true, false, false, false, false, false, false, false);
}

void CpppScope::addDefaultConstructor(CpppObjectInfo* object) {
  appendUnique(registers().constructors, object);
  setFlags(true, true, false, false, false, false, false, false);
}

void CpppScope::setCopyConstructor(CpppObjectInfo* object) {
  registers().copyConstructor = object;
  setFlags(false, false, true, false, false, false, false, false);
}

void CpppScope::setConstCopyConstructor(CpppObjectInfo* object) {
  registers().constCopyConstructor = object;
  setFlags(true, false, true, true, false, false, false, false);
}

void CpppScope::setDestructor(CpppObjectInfo* object) {
  registers().destructorObject = object;
  setFlags(false, false, false, false, true, false, false, false);
}

CpppObjectInfo* CpppScope::destructor() {
  if (registers_ && registers_->destructorObject) return registers_->destructorObject;
  if (kind == kScopeClass && owner && owner->kind == kTypeClass) {
    auto* cls = static_cast<CpppAst_Type_Class*>(owner);
    if (cls->undeclaredCopyMembers & CpppAst_Type_Class::kUndeclaredDestructor)
      cls->declareUndeclared(CpppAst_Type_Class::kUndeclaredDestructor);
  }
  return declaredDestructor();
}

void CpppScope::markAssignment() { setFlags(false, false, false, false, false, true, false, false); }
void CpppScope::markConstAssignment() { setFlags(false, false, false, false, false, true, true, false); }
void CpppScope::markAbstract() { setFlags(false, false, false, false, false, false, false, true); }

// A conversion function the class declares hides the one of the same name
// (the same target type) it inherited: only its own is a candidate.
void CpppScope::addConversion(CpppObjectInfo* object) {
  if (object->kind != kObjectInherited) {
    CpppObjectInfo* hidden = nullptr;
    do {
      hidden = nullptr;
      CpppRefListIter it;
      for (it.start(registers().conversions); it.valid() && !hidden; it.next()) {
        CpppObjectInfo* known = it.current()->asObjectInfo();
        if (known && known->kind == kObjectInherited && known->identifier == object->identifier) hidden = known;
      }
      if (hidden) registers().conversions.remove(hidden);
    } while (hidden);
  }
  appendUnique(registers().conversions, object);
  object->conversionFlag = 1;
}

CpppAst* CpppScope::statementsFromList() {
  auto* list = new CpppAst_StmtList();
  CpppRefListIter it;
  for (it.start(registers().memberDestructions); it.valid(); it.next()) list->prependSon(it.current());
  return list;
}

bool CpppScope::mayAccess(CpppTypeInfo* cls, CpppAst* access) {
  using namespace CpppSpec;
  CpppScope* n = accessScope();
  if (!cls) return false;
  bool noAccess = access == protectNoAccess;
  if (n->kind == kScopeFunction && n->functionObject && cls->hasFriendFunction(n->functionObject))
    return !noAccess;
  if (isClassScope(n) && cls->hasFriendClass(n->owner)) return !noAccess;
  CpppTypeInfo* k = nullptr;
  if (n->kind == kScopeFunction && n->owner && n->owner->kind == kTypeMemberFunction && n->parent)
    k = n->parent->owner;
  else if (isClassScope(n))
    k = n->owner;
  if (!k) return false;
  if (cls->isBaseClassOf(k)) return !noAccess && access != protectPrivate;
  if (cls == k) return !noAccess;
  return false;
}
