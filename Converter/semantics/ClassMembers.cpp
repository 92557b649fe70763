// The completion steps of a class type that defineClass runs once its body
// is known: which special members the translator must generate (copy
// assignment, copy and default constructors, destructor) and their
// declarations, then the numbering of the virtual functions.
//
// A generated member is an ordinary inline public member function object
// with storage "gfunction"; its definition is built later, when the class
// completes (ClassImplicitDefinitions.cpp). Each decision looks at the base
// and at the class-typed non-static data members (arrays of them included):
// a member without the needed special member means the class gets none.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/GeneratedUses.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

// The class a member of this type holds by value (through fixed arrays),
// or null.
CpppTypeInfo* heldClass(CpppTypeInfo* type) {
  if (type->isReference()) return nullptr;
  int32_t count = 1;
  CpppTypeInfo* element = nullptr;
  CpppTypeInfo* plain = type->stripRefAndQual();
  if (plain->isFixedArray()) return plain->fixedArrayClassElement(count, element) ? element->stripRefAndQual() : nullptr;
  return plain->isClassOrUnion() ? plain : nullptr;
}

bool isNonStaticDataMember(CpppObjectInfo* object) {
  return object && object->kind == kObjectVariable && object->storageClass() == CpppSpec::storageField;
}

// Whether a member of this type cannot be assigned in place: a reference
// (it cannot be rebound) or a const object, also an array of const
// elements.
bool isUnassignable(CpppTypeInfo* type) {
  if (type->isReference()) return true;
  for (CpppTypeInfo* t = type; t;) {
    if (t->isConst()) return true;
    CpppTypeInfo* plain = t->removeQualifier();
    if (!plain->isFixedArray()) return false;
    t = plain->baseType;
  }
  return false;
}

// The base class and the classes the non-static data members hold: the
// parts whose special members decide the class's own.
std::vector<CpppTypeInfo*> partClasses(CpppAst_Type_Class* cls) {
  std::vector<CpppTypeInfo*> parts;
  if (CpppAst_Type_Class* base = cls->firstBase()) parts.push_back(base);
  CpppScope* members = cls->memberScope;
  for (int32_t i = 1; i < members->sonCount(); ++i) {
    CpppObjectInfo* object = members->son(i)->asObjectInfo();
    if (!isNonStaticDataMember(object)) continue;
    if (CpppTypeInfo* held = heldClass(object->type)) parts.push_back(held);
  }
  return parts;
}

// Whether the class may call a special member of one of its parts: a
// private one only as the part's friend, a protected one only from a
// class derived from the part. A generated member that would call one it
// may not is not generated, so the class is copied only where the user
// says how (as C++ rejects such a copy where it happens).
bool partMemberCallable(CpppAst_Type_Class* cls, CpppTypeInfo* part, CpppObjectInfo* member) {
  if (!member || member->access == CpppSpec::protectPublic) return true;
  if (part->hasFriendClass(cls)) return true;
  return member->access == CpppSpec::protectProtected && part == cls->firstBase();
}

// The copy constructor a generated copy of the class would call for the
// part: the one taking a const reference, else the other.
CpppObjectInfo* partCopyConstructor(CpppTypeInfo* part) {
  CpppScope* members = part->classScope();
  if (!members) return nullptr;
  CpppClassRegisters& registers = members->registers();
  return registers.constCopyConstructor ? registers.constCopyConstructor : registers.copyConstructor;
}

// Whether the class may copy a part into an object of its own, as an
// assignment that takes the part by value has its argument copied: a
// protected copy constructor does not serve here, the copy being no part
// of the class.
bool partCopyableApart(CpppAst_Type_Class* cls, CpppTypeInfo* part) {
  if (!part->hasCopyConstructor()) return false;
  CpppObjectInfo* copy = partCopyConstructor(part);
  return !copy || copy->access == CpppSpec::protectPublic || part->hasFriendClass(cls);
}

// True when some copy assignment of the part (an "operator=" of its own
// whose last parameter is the part) may be called by the class, with the
// copy of its argument when it takes the part by value.
bool partAssignmentCallable(CpppAst_Type_Class* cls, CpppTypeInfo* part) {
  CpppScope* members = part->classScope();
  if (!members) return true;
  // A generated assignment not declared yet is public and takes a
  // reference (and is then the part's only one of its kind).
  if (part->kind == kTypeClass &&
      (static_cast<CpppAst_Type_Class*>(part)->undeclaredCopyMembers & CpppAst_Type_Class::kUndeclaredAssignment))
    return true;
  bool seen = false;
  CpppObjectInfo* found = members->lookup(CpppIdent("operator="), false, false);
  for (CpppObjectInfo* object = found; object && object->scope == members; object = object->next) {
    if (object->kind != kObjectFunction || !object->type || !object->type->isFunction()) continue;
    CpppAst* arguments = object->type->removeQualifier()->argumentTypes();
    int32_t count = arguments && arguments != EMPTY ? arguments->sonCount() : 0;
    CpppTypeInfo* last = count > 0 ? arguments->son(count - 1)->asTypeInfo() : nullptr;
    if (!last || last->stripRefAndQual() != part) continue;
    if (partMemberCallable(cls, part, object) && (last->isReference() || partCopyableApart(cls, part))) return true;
    seen = true;
  }
  return !seen;
}

// One default-argument entry per parameter, `this` included, none given:
// the unit's shared list of that length.
CpppAst* noDefaults(CpppTypeInfo* function) {
  CpppAst* arguments = function->argumentTypes();
  return CpppTranslation::noDefaultArguments(arguments && arguments != EMPTY ? arguments->sonCount() : 0);
}

// A public inline member function of the class, made by the translator and
// declared in its member scope.
CpppAst_Object_Function* declareGenerated(CpppSemContext* context, CpppAst_Type_Class* cls, const std::string& name,
                                          CpppTypeInfo* function) {
  CpppScope* members = cls->memberScope;
  CpppDeclInfo record(EMPTY, context);
  record.describeGenerated(members, function, CpppSpec::storageGFunction, CpppSpec::protectPublic);
  record.defaultArguments = noDefaults(function);
  auto* object = new CpppAst_Object_Function(CpppIdent(name.c_str()), record);
  object->setInlineSpec(CpppSpec::specInline);
  CpppObjectInfo* entered = object->declareInScope(object, record);
  return entered && entered->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(entered) : object;
}

// "constructorclass A", "destructorunion U": the special members' identifiers.
std::string specialName(const char* word, CpppTypeInfo* cls) { return std::string(word) + cls->typeText(); }

CpppTypeInfo* referenceTo(CpppTypeInfo* cls, bool isConst, CpppSemContext* context) {
  CpppTypeInfo* referent = isConst ? cls->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr) : cls;
  return referent->addressOf(context, nullptr);
}

bool declaresVirtualFunction(CpppScope* members) {
  for (int32_t i = 1; i < members->sonCount(); ++i) {
    CpppObjectInfo* object = members->son(i)->asObjectInfo();
    if (object && object->kind == kObjectFunction && object->scope == members &&
        static_cast<CpppAst_Object_Function*>(object)->virtualSpec() == CpppSpec::specVirtual)
      return true;
  }
  return false;
}

}  // namespace

// The class's generated members are defined at their first use
// (ClassImplicitDefinitions.cpp) unless its definition says otherwise,
// and its copy constructor and assignment are declared then: a struct or
// class of non-static scalar data members, no virtual function, at most a
// base of the same kind with all four members generated.
bool CpppAst_Type_Class::holdsOnlyScalars() {
  if (kind != kTypeClass || flags[kNoGeneratedCopyMembers]) return false;
  CpppAst* bases = baseList;
  CpppAst_Type_Class* base = firstBase();
  if (bases && std::string_view(bases->kindName) == "BaseSpecList" && bases->sonCount() > 0) {
    if (bases->sonCount() != 1 || !base || base->kind != kTypeClass || !base->membersDefinedLate ||
        !base->generatedDefaultConstructor || !base->flags[kGeneratedCopyConstructor] ||
        !base->generatedAssignment || !base->generatedDestructor || base->virtualCount > 0)
      return false;
  }
  CpppScope* members = memberScope;
  if (declaresVirtualFunction(members)) return false;
  for (int32_t i = 1; i < members->sonCount(); ++i) {
    CpppObjectInfo* member = members->son(i)->asObjectInfo();
    if (!member || member->kind != kObjectVariable || member->scope != members) continue;
    if (member->storageClass() != CpppSpec::storageField) return false;
    CpppTypeInfo* type = member->type;
    if (base && type == base && std::string_view(member->identifier.text()) == "_base_struct") continue;
    if (!type || CpppTypeInfo::isUndefined(type) || type->isReference() || type->isConst()) return false;
    CpppTypeInfo* plain = type->stripRefAndQual();
    if (CpppTypeInfo::isUndefined(plain) || plain->isClassOrUnion() || plain->isArray() || plain->isConst())
      return false;
  }
  return true;
}

namespace {

CpppIdent assignmentIdentifier() { return CpppIdent("operator="); }

// A class of scalars leaves the generated member undeclared until a lookup
// of its name (marked in the name's table) or the translator asks for it.
bool leftUndeclared(CpppAst_Type_Class* cls, uint8_t which, const CpppIdent& name, CpppSemContext* context) {
  if (!cls->holdsOnlyScalars()) return false;
  cls->undeclaredCopyMembers |= which;
  cls->noteLateStateChange();
  cls->undeclaredContext = context;
  if (CpppScopeBindings* table = name.symbolData()) table->noteUndeclaredMembers(cls);
  return true;
}

}  // namespace

CpppAst_Type_Class* CpppAst_Type_Class::firstBase() {
  CpppAst* bases = baseList;
  if (!bases || bases->kindName.code() != kKind_BaseSpecList || bases->sonCount() == 0) return nullptr;
  CpppAst* entry = bases->son(0);
  if (entry->kindName.code() != kKind_BaseSpec) return nullptr;
  CpppTypeInfo* base = static_cast<CpppAst_BaseSpec*>(entry)->baseType;
  if (CpppTypeInfo::isUndefined(base) || !base->isClassOrUnion()) return nullptr;
  return static_cast<CpppAst_Type_Class*>(base);
}

void CpppAst_Type_Class::declareAssignment(CpppSemContext* context) {
  workAssignmentTakesConst = 1;
  if (flags[kHasAssignment] || flags[kNoGeneratedCopyMembers]) return;
  if (kind == kTypeClass) {
    for (CpppTypeInfo* part : partClasses(this)) {
      if (!part->hasAssignment() || !partAssignmentCallable(this, part)) return;
      if (!part->hasConstAssignment()) workAssignmentTakesConst = 0;
    }
  }
  // A reference member cannot be rebound nor a const one stored (in a
  // union too): the class has no assignment, and a use of one is an error
  // there.
  for (int32_t i = 1; i < memberScope->sonCount(); ++i)
    if (CpppObjectInfo* object = memberScope->son(i)->asObjectInfo();
        isNonStaticDataMember(object) && isUnassignable(object->type))
      return;
  generatedAssignment = 1;
  flags[kHasAssignment] = 1;
  flags[kAssignmentTakesConst] = workAssignmentTakesConst;
  if (!leftUndeclared(this, kUndeclaredAssignment, assignmentIdentifier(), context)) declareAssignmentObject(context);
}

void CpppAst_Type_Class::declareAssignmentObject(CpppSemContext* context) {
  CpppTypeInfo* parameter = referenceTo(this, workAssignmentTakesConst, context);
  CpppTypeInfo* result = addressOf(context, nullptr);
  CpppTypeInfo* function = result->memberFunctionReturning(this, pointerTo(context, nullptr), parameter);
  CpppAst_Object_Function* assignment = declareGenerated(context, this, "operator=", function);
  assignment->operatorFlag = 1;
  assignment->generatedAssignment = 1;
  generatedAssignmentObject = assignment;
}

void CpppAst_Type_Class::declareDefaultConstructor(CpppSemContext* context) {
  copyConstructorPossible = 1;
  workCopyTakesConst = 1;
  if (flags[kHasConstructor] && flags[kHasCopyConstructor]) return;
  if (flags[kNoGeneratedCopyMembers]) copyConstructorPossible = 0;
  for (CpppTypeInfo* part : partClasses(this)) {
    if (!part->hasCopyConstructor() || !partMemberCallable(this, part, partCopyConstructor(part)))
      copyConstructorPossible = 0;
    if (!part->hasConstCopyConstructor()) workCopyTakesConst = 0;
  }
  if (!copyConstructorPossible && flags[kHasConstructor]) return;
  if (copyConstructorPossible) {
    flags[kHasCopyConstructor] = 1;
    flags[kGeneratedCopyConstructor] = 1;
    flags[kCopyTakesConst] = workCopyTakesConst;
    if (holdsOnlyScalars()) {
      undeclaredCopyMembers |= kUndeclaredCopy;
      noteLateStateChange();
      undeclaredContext = context;
    } else {
      declareCopyConstructorObject(context);
    }
  }
  if (!flags[kHasConstructor]) {
    flags[kHasConstructor] = 1;
    flags[kHasDefaultConstructor] = 1;
    generatedDefaultConstructor = 1;
    if (!leftUndeclared(this, kUndeclaredDefault, CpppIdent(specialName("constructor", this).c_str()), context))
      declareDefaultConstructorObject(context);
  }
}

void CpppAst_Type_Class::declareDefaultConstructorObject(CpppSemContext* context) {
  CpppTypeInfo* function = CpppTypes::noType->memberFunctionReturning(this, pointerTo(context, nullptr));
  CpppAst_Object_Function* constructor = declareGenerated(context, this, specialName("constructor", this), function);
  constructor->constructorFlag = 1;
  constructor->generatedDefaultConstructor = 1;
  generatedDefaultConstructorObject = constructor;
}

void CpppAst_Type_Class::declareCopyConstructorObject(CpppSemContext* context) {
  std::string name = specialName("constructor", this);
  CpppAst_Object_Function* copy = declareGenerated(context, this, name, copyConstructorType(context));
  copy->constructorFlag = 1;
  copy->copyConstructorFlag = 1;
  copy->generatedCopyConstructor = 1;
  generatedCopyConstructor = copy;
}

void CpppAst_Type_Class::declareUndeclared(uint8_t which) {
  which &= undeclaredCopyMembers;
  if (!which) return;
  // Cleared first: the declarations look the names up themselves.
  undeclaredCopyMembers &= static_cast<uint8_t>(~which);
  noteLateStateChange();
  // Made on the class's line, as at its completion, in the order the
  // completion declares them.
  CpppAst* place = lateDefinitions;
  CpppMadeAt made(place && !place->beginPosition().empty() ? place->beginPosition() : cpppState().tokenPosition);
  CpppSemContext* context = undeclaredContext;
  if (which & kUndeclaredAssignment) declareAssignmentObject(context);
  if (which & kUndeclaredCopy) declareCopyConstructorObject(context);
  if (which & kUndeclaredDefault) declareDefaultConstructorObject(context);
  if (which & kUndeclaredDestructor) declareDestructorObject(context);
  // After the completion the definition waits for the member's first use,
  // as the class's other late ones do.
  if (!place || !context) return;
  if (which & kUndeclaredAssignment) deferLateDefinition(*context, generatedAssignmentObject);
  if (which & kUndeclaredCopy) deferLateDefinition(*context, generatedCopyConstructor);
  if (which & kUndeclaredDefault) deferLateDefinition(*context, generatedDefaultConstructorObject);
  if (which & kUndeclaredDestructor) deferLateDefinition(*context, memberScope->declaredDestructor());
}

void CpppAst_Type_Class::declareOnLookup(CpppScopeBindings* table) {
  // A name noted only for other classes names none of this class's
  // undeclared members: a class that leaves one undeclared notes its name
  // (leftUndeclared), and a table noted for two classes answers yes for
  // all. Asked first, as it is cheap: the lookup of "operator=" below
  // hashes the name, and a derived class's constructor looked up through
  // 2 000 bases asked it at each (callgrind, that chain: 3 058 M -> 1 226 M
  // instructions).
  if (!table->mayNameUndeclaredMembersOf(this)) return;
  CpppScopeBindings* assignment = assignmentIdentifier().symbolData();
  if (table == assignment) {
    declareUndeclared(kUndeclaredAssignment);
    return;
  }
  // A class without a constructor of its own but undeclared generated ones
  // holds nothing of its constructor name yet, nor of its destructor's.
  if ((undeclaredCopyMembers & kUndeclaredDefault) &&
      CpppIdent(specialName("constructor", this).c_str()).symbolData() == table)
    declareUndeclared(kUndeclaredDefault);
  if ((undeclaredCopyMembers & kUndeclaredDestructor) &&
      CpppIdent(specialName("destructor", this).c_str()).symbolData() == table)
    declareUndeclared(kUndeclaredDestructor);
}

CpppObjectInfo* CpppAst_Type_Class::copyConstructorObject() {
  declareUndeclared(kUndeclaredCopy);
  return generatedCopyConstructor;
}

CpppObjectInfo* CpppAst_Type_Class::assignmentObject() {
  declareUndeclared(kUndeclaredAssignment);
  return generatedAssignmentObject;
}

CpppObjectInfo* CpppAst_Type_Class::defaultConstructorObject() {
  declareUndeclared(kUndeclaredDefault);
  return generatedDefaultConstructorObject;
}

bool CpppAst_Type_Class::holdsDataMemberOfItsOwn() {
  CpppScope* members = memberScope;
  for (int32_t i = 1; i < members->sonCount(); ++i) {
    CpppObjectInfo* member = members->son(i)->asObjectInfo();
    if (member && member->kind == kObjectVariable && std::string_view(member->identifier.text()) != "_base_struct")
      return true;
  }
  return false;
}

bool CpppAst_Type_Class::constDefaultConstructible() {
  // The classes still to judge, walked with a stack: a chain of bases or
  // of members holding members may be as deep as the input makes it.
  std::vector<CpppTypeInfo*> pending{this};
  while (!pending.empty()) {
    CpppTypeInfo* type = pending.back();
    pending.pop_back();
    while (type->isArray()) type = type->baseType;
    type = type->stripRefAndQual();
    if (type->kind != kTypeClass && type->kind != kTypeUnion) return false;
    auto* cls = static_cast<CpppAst_Type_Class*>(type);
    if (!cls->generatedDefaultConstructor || !cls->memberScope) continue;
    CpppScope* members = cls->memberScope;
    for (int32_t i = 1; i < members->sonCount(); ++i) {
      CpppObjectInfo* member = members->son(i)->asObjectInfo();
      if (!member || member->kind != kObjectVariable || member->isStaticDataMember()) continue;
      // The virtual-table pointer is set by the constructor.
      if (std::string_view(member->identifier.text()) == "_vfptr") continue;
      // A union's members share the object: none of them gives the others
      // a value.
      if (member->type->isReference() || type->kind == kTypeUnion) return false;
      pending.push_back(member->type);
    }
  }
  return true;
}

namespace {

// Whether undeclaredMemberDoesNothing's walk goes on past cls: a class
// whose members are defined late, that leaves the member of the kind
// undeclared and, for a construction, holds a data member of its own.
bool walkPasses(CpppAst_Type_Class* cls, uint8_t which) {
  if (!cls->membersDefinedLate) return false;
  if (which == CpppAst_Type_Class::kUndeclaredDefault && !cls->holdsDataMemberOfItsOwn()) return false;
  return (cls->undeclaredCopyMembers & which) != 0;
}

// The first class from `base` up at which the walk stops, or null; through
// the bases' memos when the kind has one, which it sets on the way.
CpppAst_Type_Class* walkStop(CpppAst_Type_Class* base, uint8_t which) {
  int32_t slot = which == CpppAst_Type_Class::kUndeclaredDefault      ? 0
                 : which == CpppAst_Type_Class::kUndeclaredDestructor ? 1
                                                                      : -1;
  if (slot < 0) {
    for (CpppAst_Type_Class* cls = base; cls; cls = cls->firstBase())
      if (!walkPasses(cls, which)) return cls;
    return nullptr;
  }
  uint32_t stamp = CpppTranslation::lateMembersStamp();
  std::vector<CpppAst_Type_Class*> passed;
  CpppAst_Type_Class* stop = nullptr;
  for (CpppAst_Type_Class* cls = base; cls; cls = cls->firstBase()) {
    if (cls->lateWalkStamp[slot] == stamp) {
      stop = cls->lateWalkStop[slot];
      break;
    }
    passed.push_back(cls);
    if (!walkPasses(cls, which)) {
      stop = cls;
      break;
    }
  }
  for (CpppAst_Type_Class* cls : passed) {
    cls->lateWalkStop[slot] = stop;
    cls->lateWalkStamp[slot] = stamp;
  }
  return stop;
}

}  // namespace

bool CpppAst_Type_Class::undeclaredMemberDoesNothing(uint8_t which) {
  if (!(undeclaredCopyMembers & which)) return false;
  // This class is judged afresh (it may be the one being completed); its
  // bases, complete, through their memos.
  CpppAst_Type_Class* cls = walkPasses(this, which) ? walkStop(firstBase(), which) : this;
  if (!cls) return true;
  if (!cls->membersDefinedLate) return false;
  if (which == kUndeclaredDefault && !cls->holdsDataMemberOfItsOwn()) return false;
  // A declared one was judged with its own bases.
  CpppObjectInfo* member =
      which == kUndeclaredDefault ? cls->generatedDefaultConstructorObject : cls->memberScope->declaredDestructor();
  return member && member->kind == kObjectFunction && static_cast<CpppAst_Object_Function*>(member)->doesNothing;
}

CpppTypeInfo* CpppAst_Type_Class::copyConstructorType(CpppSemContext* context) {
  CpppTypeInfo* parameter = referenceTo(this, workCopyTakesConst, context);
  return CpppTypes::noType->memberFunctionReturning(this, pointerTo(context, nullptr), parameter);
}

void CpppAst_Type_Class::declareDestructor(CpppSemContext* context) {
  if (flags[kHasDestructor] || flags[kNoGeneratedCopyMembers]) return;
  flags[kHasDestructor] = 1;
  generatedDestructor = 1;
  if (!leftUndeclared(this, kUndeclaredDestructor, CpppIdent(specialName("destructor", this).c_str()), context))
    declareDestructorObject(context);
}

void CpppAst_Type_Class::declareDestructorObject(CpppSemContext* context) {
  CpppTypeInfo* function = CpppTypes::noType->memberFunctionReturning(this, pointerTo(context, nullptr));
  CpppAst_Object_Function* destructor = declareGenerated(context, this, specialName("destructor", this), function);
  destructor->destructorFlag = 1;
  destructor->generatedDestructor = 1;
  memberScope->setDestructor(destructor);
}

// Slots of the base that this class does not override stay empty here; the
// C writer takes them from the base. Members seen through the base are
// therefore not stored again.
void CpppAst_Type_Class::assignVirtualIndices() {
  CpppAst_Type_Class* base = firstBase();
  virtualCount = base ? base->virtualCount : 0;
  if (virtualCount > 0) hasVirtualFunctions = 1;
  CpppObjectInfo* baseDestructor = base && base->memberScope ? base->memberScope->declaredDestructor() : nullptr;
  auto* virtualBaseDestructor = baseDestructor && baseDestructor->kind == kObjectFunction &&
                                        static_cast<CpppAst_Object_Function*>(baseDestructor)->virtualSpec() ==
                                            CpppSpec::specVirtual
                                    ? static_cast<CpppAst_Object_Function*>(baseDestructor)
                                    : nullptr;
  std::vector<CpppAst*> slots;
  for (int32_t i = 1; i < memberScope->sonCount(); ++i) {
    CpppObjectInfo* object = memberScope->son(i)->asObjectInfo();
    if (!object) continue;
    if (object->kind == kObjectInherited) object = object->originalObject();
    if (!object || object->kind != kObjectFunction || object->scope != memberScope) continue;
    auto* function = static_cast<CpppAst_Object_Function*>(object);
    if (function->isDestructorName() && virtualBaseDestructor && virtualBaseDestructor->virtualIndex >= 0) {
      function->virtualIndex = virtualBaseDestructor->virtualIndex;
      function->setVirtualSpec(CpppSpec::specVirtual);
    }
    if (function->virtualSpec() != CpppSpec::specVirtual) continue;
    hasVirtualFunctions = 1;
    if (function->virtualIndex < 0) function->virtualIndex = virtualCount++;
    if (slots.size() <= static_cast<std::size_t>(function->virtualIndex)) slots.resize(function->virtualIndex + 1, EMPTY);
    slots[function->virtualIndex] = function;
  }
  // Filled once from the slots: the list itself is indexed by a walk.
  if (!slots.empty()) {
    CpppRefList& vector = virtualTable().vector;
    for (CpppAst* slot : slots) vector.append(slot);
  }
  settleAbstractState(slots);
}

namespace {

// The function that a call through virtual index `index` reaches in `cls`:
// the nearest entry of the class and its bases (own vectors hold only the
// functions a class declares itself). Walked in a loop along the base chain.
CpppAst* finalOverrider(CpppAst_Type_Class* cls, int32_t index) {
  for (CpppAst_Type_Class* at = cls->firstBase(); at; at = at->firstBase()) {
    CpppAst_Type_Class::VirtualTable* table = at->virtualTableIfAny();
    if (!table) continue;
    CpppRefListIter it;
    int32_t i = 0;
    for (it.start(table->vector); it.valid() && i < index; it.next()) ++i;
    if (it.valid() && it.current() != EMPTY) return it.current();
  }
  return nullptr;
}

}  // namespace

// Overriding a pure function with a defined one ends the class's abstract
// state: the first pure-function list keeps only the pure functions that
// are still final overriders, once each, and the abstract flag follows it.
void CpppAst_Type_Class::settleAbstractState(const std::vector<CpppAst*>& slots) {
  CpppScope* members = memberScope;
  if (!members->madeRegisters()) {
    setAbstractFlag(false);
    return;
  }
  std::vector<CpppAst*> remaining;
  CpppRefListIter it;
  for (it.start(members->registers().pureFunctions[0]); it.valid(); it.next()) {
    CpppObjectInfo* pure = it.current()->asObjectInfo();
    if (!pure || pure->kind != kObjectFunction) continue;
    int32_t index = static_cast<CpppAst_Object_Function*>(pure)->virtualIndex;
    CpppAst* overrider = pure;
    if (index >= 0) {
      if (static_cast<std::size_t>(index) < slots.size() && slots[index] != EMPTY) overrider = slots[index];
      else if (CpppAst* inherited = finalOverrider(this, index)) overrider = inherited;
    }
    CpppObjectInfo* final = overrider->asObjectInfo();
    if (!final || final->pureSpec() != CpppSpec::specPure) continue;
    if (std::find(remaining.begin(), remaining.end(), overrider) == remaining.end()) remaining.push_back(overrider);
  }
  CpppRefList settled;
  for (CpppAst* pure : remaining) settled.append(pure);
  members->registers().pureFunctions[0] = settled;
  setAbstractFlag(!remaining.empty());
}
