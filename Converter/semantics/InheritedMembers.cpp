// Inherited members entered name by name; see InheritedMembers.h.
//
// The order is the one a class held when it entered every base member at
// once: base by base, and within a base its members of the name in the
// order it holds them (its inherited ones, then its own). A base's
// inherited objects are made in that order, so their creation numbers give
// it; its own ones lie newest first at the head of its chain.
#include "Converter/semantics/InheritedMembers.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

#include "Converter/semantics/Objects.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

// A member the base itself hides by name (an inherited function that a
// function of the base erased) is no member of the base's classes below
// it: every class's own operator= hides the one it inherited, so copying
// the hidden ones down would give class k of a chain k-1 of them. A hidden
// virtual function is kept: a class further down may still override it.
bool hiddenInBase(CpppObjectInfo* member) {
  if (!member->erased) return false;
  CpppObjectInfo* source = member->finalSource();
  return !(source && source->kind == kObjectFunction &&
           static_cast<CpppAst_Object_Function*>(source)->virtualSpec() == CpppSpec::specVirtual);
}

// The special members are named by a word and the type's text
// ("constructorclass A", "destructorunion U"); a plain member whose name
// merely begins with the word (constructorCount) is inherited like any
// other. The first letter is tested first: most members fail it, and the
// whole test then reads no more of the text.
bool isConstructorOrDestructor(CpppObjectInfo* member) {
  const char* text = member->identifier.text();
  if (text[0] != 'c' && text[0] != 'd') return false;
  return member->isClassConstructorName() || member->isUnionConstructorName() || member->isDestructorName();
}

// The members of the base scope under the table's name, in the order the
// base holds them.
std::vector<CpppObjectInfo*> membersOf(CpppScopeBindings* table, CpppScope* base) {
  std::vector<CpppObjectInfo*> inherited;
  std::vector<CpppObjectInfo*> own;
  if (CpppScopeBindings::Entry* entry = table->find(base); entry && entry->valid)
    for (CpppObjectInfo* object = entry->head; object && object->scope == base; object = object->next) {
      if (object->erased) continue;  // taken from the list below, also once a lookup unlinked it
      (object->kind == kObjectInherited ? inherited : own).push_back(object);
    }
  if (const CpppClassRegisters* registers = base->registersIfAny())
    for (CpppObjectInfo* object : registers->erasedInherited)
      if (object->identifier.symbolData() == table) inherited.push_back(object);
  std::sort(inherited.begin(), inherited.end(),
            [](CpppObjectInfo* a, CpppObjectInfo* b) { return a->serial < b->serial; });
  inherited.insert(inherited.end(), own.rbegin(), own.rend());
  return inherited;
}

// Where a base's members of the name come from. A base that holds nothing
// of the name yet and has one plain base of its own is passed over: it
// would hold just what its base holds, each with the access its derivation
// gives, so a class entered as deep as the chain goes without an entry in
// every class between (a name declared in class k of a chain would
// otherwise make an entry in each of the k - 1 above it). `from` is the
// scope reached, `passed` the classes passed over, outermost last.
struct Source {
  CpppScope* from = nullptr;
  CpppTypeInfo* fromClass = nullptr;
  std::vector<CpppScope*> passed;
};

Source sourceOf(CpppScopeBindings* table, CpppTypeInfo* baseClass) {
  Source source{baseClass->classScope(), baseClass, {}};
  // Only classes of the file scope are passed over: entering one of them
  // later (enterBase) then asks no enclosing class for its answer. A class
  // that declares a generated member of the name only at its first lookup
  // holds it from here on.
  auto declared = [table](CpppScope* scope) {
    if (scope && table->namesUndeclaredMembers()) CpppScopes::declareUndeclaredMember(table, scope);
    return scope;
  };
  while (declared(source.from) && CpppInheritedMembers::pending(table, source.from) && !table->find(source.from) &&
         source.from->parent && (source.from->parent->kind == kScopeFile || source.from->parent->kind == kScopeRoot)) {
    const std::vector<CpppClassRegisters::Base>& bases = source.from->registersIfAny()->bases;
    if (bases.size() != 1 || bases[0].derivation != CpppSpec::accessNonVirtual || !bases[0].baseClass->classScope())
      break;
    source.passed.push_back(source.from);
    source.fromClass = bases[0].baseClass;
    source.from = source.fromClass->classScope();
  }
  return source;
}

// Whether members entered one by one into a class holding nothing of their
// name all stay (functions coexist; a lone member always does).
bool allStay(const std::vector<CpppObjectInfo*>& members) {
  if (members.size() <= 1) return true;
  for (CpppObjectInfo* member : members)
    if (member->finalSource()->kind != kObjectFunction) return false;
  return true;
}

// The members of the base scope that its derived classes inherit.
std::vector<CpppObjectInfo*> passedDown(CpppScopeBindings* table, CpppScope* base) {
  std::vector<CpppObjectInfo*> members = membersOf(table, base);
  std::erase_if(members, [](CpppObjectInfo* m) { return hiddenInBase(m) || isConstructorOrDestructor(m); });
  return members;
}

// A scope whose members of the name must be entered before the scope's
// own: where a base's members come from, when not done, else the nearest
// enclosing class not done yet (the scope's entry starts from the enclosing
// scopes' answer); null when none.
CpppScope* firstNeeded(CpppScopeBindings* table, CpppScope* scope) {
  CpppScopeBindings::Entry* entry = table->find(scope);
  std::size_t from = entry ? entry->basesEntered : 0;
  const std::vector<CpppClassRegisters::Base>& bases = scope->registersIfAny()->bases;
  for (std::size_t i = from; i < bases.size(); ++i) {
    Source source = sourceOf(table, bases[i].baseClass);
    if (source.from && CpppInheritedMembers::pending(table, source.from)) return source.from;
  }
  if (entry && entry->valid) return nullptr;
  for (CpppScope* outer = scope->parent; outer; outer = outer->parent) {
    if (CpppInheritedMembers::pending(table, outer)) return outer;
    CpppScopeBindings::Entry* found = table->find(outer);
    if (found && found->valid) return nullptr;  // the answer stops here
  }
  return nullptr;
}

void enterOne(CpppScopeBindings* table, CpppScope* scope, CpppSemContext* context);

// Enters into the scope the members of one base, through the classes
// passed over.
void enterBase(CpppScopeBindings* table, CpppScope* scope, const CpppClassRegisters::Base& base,
               CpppSemContext* context) {
  Source source = sourceOf(table, base.baseClass);
  if (!source.from) return;
  std::vector<CpppObjectInfo*> members = passedDown(table, source.from);
  if (!source.passed.empty() && !allStay(members)) {
    // Entered class by class, as a class holding some of them would merge
    // them; each of these finds its own base done.
    for (auto passed = source.passed.rbegin(); passed != source.passed.rend(); ++passed)
      enterOne(table, *passed, context);
    source = Source{base.baseClass->classScope(), base.baseClass, {}};
    members = passedDown(table, source.from);
  }
  for (CpppObjectInfo* member : members) {
    // The access the member would have in the base, through each class
    // passed over, outermost first.
    CpppAst* access = member->access;
    for (auto passed = source.passed.rbegin(); passed != source.passed.rend(); ++passed)
      access = CpppAst_Object_Inherited::inheritedAccess(access, (*passed)->registersIfAny()->bases[0].derivationAccess);
    auto* inherited = new CpppAst_Object_Inherited(member, scope, source.fromClass, base.derivation,
                                                   base.derivationAccess, access);
    CpppObjectInfo* entered = scope->declare(inherited, context);
    if (entered == inherited && inherited->erased) scope->noteErasedInherited(inherited);
    if (member->isConversionMember()) scope->addConversion(entered);
  }
}

// Enters the members of the scope's bases not entered yet; every scope
// they come from is done.
void enterOne(CpppScopeBindings* table, CpppScope* scope, CpppSemContext* context) {
  CpppScopeBindings::Entry* entry = CpppScopes::validEntry(table, scope);
  const std::vector<CpppClassRegisters::Base> bases = scope->registersIfAny()->bases;
  std::size_t from = entry->basesEntered;
  // Counted as entered first: the declarations below ask again.
  entry->basesEntered = static_cast<uint16_t>(bases.size());
  for (std::size_t i = from; i < bases.size(); ++i) enterBase(table, scope, bases[i], context);
}

}  // namespace

namespace CpppInheritedMembers {

bool pending(CpppScopeBindings* table, CpppScope* scope) {
  std::size_t bases = scope->lazyBases();
  // A name no class holds anything of is no member of any base (unless a
  // class declares it at its first lookup).
  if (bases == 0 || (table->classEntries().empty() && !table->namesUndeclaredMembers())) return false;
  CpppScopeBindings::Entry* entry = table->find(scope);
  return !entry || entry->basesEntered < bases;
}

void enter(CpppScopeBindings* table, CpppScope* scope, CpppSemContext* context) {
  std::vector<CpppScope*> work{scope};
  std::unordered_set<CpppScope*> waiting{scope};
  while (!work.empty()) {
    CpppScope* top = work.back();
    if (!pending(table, top)) {
      work.pop_back();
      waiting.erase(top);
      continue;
    }
    CpppScope* needed = firstNeeded(table, top);
    if (needed && waiting.insert(needed).second) {
      work.push_back(needed);
      continue;
    }
    work.pop_back();
    waiting.erase(top);
    enterOne(table, top, context);
  }
}

}  // namespace CpppInheritedMembers

void CpppScope::noteErasedInherited(CpppObjectInfo* object) { registers().erasedInherited.push_back(object); }

void CpppScope::inheritMembers(CpppSemContext* context, CpppTypeInfo* baseClass, CpppAst* derivationAccess,
                               bool isVirtual) {
  CpppAst* derivation = isVirtual ? CpppSpec::accessVirtual : CpppSpec::accessNonVirtual;
  CpppScope* baseScope = baseClass ? baseClass->classScope() : nullptr;
  if (!baseScope) return;
  registers().pureFunctions[0].appendAll(baseScope->registers().pureFunctions[0]);
  if (owner) owner->setClassFlags(false, false, false, false, false, false, false, baseClass->isAbstract());
  std::vector<CpppClassRegisters::Base>& bases = registers().bases;
  if (bases.size() >= std::numeric_limits<uint16_t>::max()) {
    // Beyond what an entry counts: this base's members are entered at once.
    reserveSons(sonCount() + baseScope->sonCount(), isGrowable());
    for (int32_t i = 1; i < baseScope->sonCount(); ++i) {
      CpppObjectInfo* member = baseScope->son(i)->asObjectInfo();
      if (!member || hiddenInBase(member) || isConstructorOrDestructor(member)) continue;
      auto* inherited = new CpppAst_Object_Inherited(member, this, baseClass, derivation, derivationAccess);
      CpppObjectInfo* entered = declare(inherited, context);
      if (entered == inherited && inherited->erased) noteErasedInherited(inherited);
      if (member->isConversionMember()) addConversion(entered);
    }
    return;
  }
  bases.push_back({baseClass, derivation, derivationAccess});
  // The conversion functions are candidates of every conversion of the
  // class, found through its register rather than by name: theirs are
  // entered now.
  std::vector<CpppObjectInfo*> conversions;
  CpppRefListIter it;
  for (it.start(baseScope->registers().conversions); it.valid(); it.next())
    if (CpppObjectInfo* conversion = it.current()->asObjectInfo()) conversions.push_back(conversion);
  for (CpppObjectInfo* conversion : conversions)
    if (CpppScopeBindings* table = conversion->identifier.symbolData(); table && CpppInheritedMembers::pending(table, this))
      CpppInheritedMembers::enter(table, this, context);
}
