// Class, union and enum types: construction, definition with layout, the
// aggregate test, base-class distance and access along derivations, the
// scalar conversion, the friend checks, texts.
#include <ostream>
#include <vector>

#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"

namespace {

// A missing name node gives an empty text, so the print methods below need no null check of their
// own.
const char* nameText(CpppAst* nameNode) { return nameNode ? nameNode->getIdentifier().text() : ""; }

// The base entries of a base list: (base class, flag) pairs.
template <class Visit>
void forEachBase(CpppAst* bases, Visit visit) {
  // A class without bases holds CpppSpec::specUndefined in place of a list, so the kind is tested
  // before any son is read as an entry.
  if (!bases || bases->kindName != std::string_view("BaseSpecList")) return;
  for (int32_t i = 0; i < bases->sonCount(); ++i) {
    CpppAst* entry = bases->son(i);
    if (entry->kindName != std::string_view("BaseSpec")) continue;
    auto* spec = static_cast<CpppAst_BaseSpec*>(entry);
    // The visitor returns false to end the walk early; isAggregate uses this to stop at the first
    // base.
    if (!visit(spec)) return;
  }
}

// An entry is either the type itself or a FriendClass node wrapping it. cls must not be null: an
// entry that yields no class leaves held null and would compare equal to it.
bool listHolds(CpppAst* list, CpppTypeInfo* cls) {
  if (!list) return false;
  for (int32_t i = 0; i < list->sonCount(); ++i) {
    CpppAst* entry = list->son(i);
    CpppTypeInfo* held = entry->asTypeInfo();
    if (!held && entry->kindName == std::string_view("FriendClass"))
      held = static_cast<CpppAst_FriendClass*>(entry)->friendType;
    if (held == cls) return true;
  }
  return false;
}

CpppTypeInfo* heldClass(CpppAst* entry) {
  if (CpppTypeInfo* t = entry->asTypeInfo()) return t;
  if (entry->kindName == std::string_view("FriendClass")) return static_cast<CpppAst_FriendClass*>(entry)->friendType;
  return nullptr;
}

}  // namespace

CpppAst_Type_Class::CpppAst_Type_Class(CpppAst* name) : CpppAst_Type_Class(kTypeClass, name) {}

// Size and alignment start at 0 and stay so until defineClass lays out the members. Son order
// matters, as other methods address sons by index: 0 name, 1 base list, 2 member scope, 3 friend
// classes, 4 the friend-of list.
CpppAst_Type_Class::CpppAst_Type_Class(int32_t k, CpppAst* name)
    : CpppTypeInfo(k, 0, 0), baseList(CpppSpec::specUndefined) {
  initKind();
  friendClasses = new CpppAst_FriendClassList();
  friendOf = new CpppAst_FriendOfClassList();
  CpppAst* nameNode = name && name != EMPTY ? name : CpppSpec::specUndefined;
  if (!nameNode->permanent) nameNode->setShared();
  addSon5(nameNode, CpppSpec::specUndefined, CpppSpec::specUndefined, friendClasses, friendOf);
}

void CpppAst_Type_Class::printType(std::ostream& out) { out << "class " << nameText(son(0)); }

// Returns a reference, so the fallback text is a static that outlives the call.
const std::string& CpppAst_Type_Class::virtualTablePath() const {
  static const std::string ownTable = "_vfptr";
  return virtualTable_ ? virtualTable_->path : ownTable;
}

void CpppAst_Type_Class::addMethodType(CpppTypeInfo* type) { methods.append(type); }

// Keeps memberScope and son 2 in step. A null scope puts specUndefined in the son, while the field
// itself becomes null.
void CpppAst_Type_Class::setClassScope(CpppScope* scope) {
  memberScope = scope;
  setSon(2, scope ? static_cast<CpppAst*>(scope) : CpppSpec::specUndefined);
}

// Turns a declared class into a complete one, once: a second call returns false and changes
// nothing. With null members the class still becomes complete, but nothing is laid out or
// declared.
bool CpppAst_Type_Class::defineClass(CpppSemContext* context, CpppAst* bases, CpppScope* members) {
  if (isComplete()) return false;
  // Only an unowned scope is claimed; an owner set earlier is kept.
  if (members && CpppTypeInfo::isUndefined(members->owner)) members->owner = this;
  if (members) members->fieldLayout(size, alignment);
  memberScope = members;
  baseList = bases && bases != EMPTY ? bases : CpppSpec::specUndefined;
  if (!baseList->permanent) baseList->setShared();
  setSon(2, members ? static_cast<CpppAst*>(members) : CpppSpec::specUndefined);
  setSon(1, baseList);
  // Set after scope and bases are in place and before the implicit members are declared, so those
  // calls see a complete class.
  flags[kComplete] = 1;
  if (memberScope) {
    declareAssignment(context);
    declareDefaultConstructor(context);
    declareDestructor(context);
    // Comes last so that the members declared just above, the destructor among them, are already
    // there when indices are given out.
    assignVirtualIndices();
  }
  return true;
}

// Flags are only ever added: each is or-ed in, so passing false leaves an earlier true standing,
// and repeated calls accumulate.
void CpppAst_Type_Class::setClassFlags(bool constructor, bool defaultConstructor, bool copyConstructor,
                                       bool copyTakesConst, bool destructor, bool assignment,
                                       bool assignmentTakesConst, bool abstract) {
  flags[kHasConstructor] |= constructor;
  flags[kHasDefaultConstructor] |= defaultConstructor;
  flags[kHasCopyConstructor] |= copyConstructor;
  flags[kCopyTakesConst] |= copyTakesConst;
  flags[kHasDestructor] |= destructor;
  flags[kHasAssignment] |= assignment;
  flags[kAssignmentTakesConst] |= assignmentTakesConst;
  flags[kAbstract] |= abstract;
}

// The answer is cached in aggregateState: 0 undecided, 1 yes, 2 no. An incomplete class answers
// false without caching, so the question is decided afresh once the class is defined. After that,
// later changes to flags or members no longer alter the answer.
bool CpppAst_Type_Class::isAggregate() {
  if (!isComplete()) return false;
  if (aggregateState == 0) {
    aggregateState = 2;
    bool noBases = true;
    forEachBase(baseList, [&](CpppAst_BaseSpec*) { return noBases = false; });
    // A constructor rules the class out unless generatedDefaultConstructor is set.
    bool constructorOk = !flags[kHasConstructor] || generatedDefaultConstructor;
    bool membersOk = true;
    if (memberScope)
      for (int32_t i = 1; i < memberScope->sonCount() && membersOk; ++i) {
        CpppObjectInfo* object = memberScope->son(i)->asObjectInfo();
        if (!object || object->kind != kObjectVariable) continue;
        // Only variables count here; functions and nested names were skipped above. One that is
        // neither public nor extern ends the loop with a no.
        membersOk = object->access == CpppSpec::protectPublic || object->storageClass() == CpppSpec::storageExtern;
      }
    if (virtualCount == 0 && noBases && constructorOk && membersOk) aggregateState = 1;
  }
  return aggregateState == 1;
}

// The distance as the base entries give it: a direct base ends the search
// of a class (1, or -1 through a flagged entry); otherwise each base is asked
// in turn, an answer through a flagged entry made negative, two answers make
// it ambiguous (0) unless both came negative, and the smallest wins. The
// derivation graph is walked with an explicit stack.
int32_t CpppAst_Type_Class::distanceTo(CpppTypeInfo* other) {
  // A class without bases is no one's derived class; asked of every
  // candidate of a call whose argument is such a class's pointer, the walk's
  // stack allocation was most of the answer's cost.
  if (baseList->kindName != std::string_view("BaseSpecList") || baseList->sonCount() == 0) return 0;
  // One class on the current path. next is the entry to look at when the walk returns to it,
  // pendingFlag the virtual flag of the entry whose base is being walked above it, and answer is
  // valid once done is set.
  struct Frame {
    CpppAst_Type_Class* cls;
    int32_t next = 0;
    int32_t result = 0;
    bool haveResult = false;
    bool seenNegative = false;
    bool ambiguous = false;
    bool pendingFlag = false;
    bool done = false;
    int32_t answer = 0;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{this});
  int32_t returned = 0;
  bool childReturned = false;
  while (true) {
    Frame& f = stack.back();
    if (childReturned) {
      childReturned = false;
      int32_t c = returned;
      if (c > 0 && f.pendingFlag) c = -c;
      if (c != 0) {
        // Example: B and C each derive from A, and D from B and C. If both derive virtually, they
        // answer -1 and -1, and D gets 1. If neither does, the answers 1 and 1 make D ambiguous.
        // One of each is ambiguous too, in either order.
        if (f.haveResult && !(f.seenNegative && c < 0)) f.ambiguous = true;
        if (c < 0) {
          f.seenNegative = true;
          c = -c;
        }
        // Levels are not added up: with C from B from A, B answers 1 and C passes on that same 1.
        // baseSteps is the one that counts levels.
        if (!f.haveResult || c < f.result) f.result = c;
        f.haveResult = true;
      }
    }
    CpppAst* bases = f.cls->baseList;
    bool listed = bases->kindName == std::string_view("BaseSpecList");
    // An ambiguous class skips its remaining bases. A frame already done keeps the answer its
    // direct base gave. The 0 stands for both "not a base" and "ambiguous", and the class below
    // ignores it.
    if (!f.done && (f.ambiguous || !listed || f.next >= bases->sonCount())) {
      f.done = true;
      f.answer = f.ambiguous || !f.haveResult ? 0 : f.result;
    }
    if (f.done) {
      returned = f.answer;
      stack.pop_back();
      if (stack.empty()) return returned;
      childReturned = true;
      continue;
    }
    CpppAst* entry = bases->son(f.next++);
    if (entry->kindName != std::string_view("BaseSpec")) continue;
    auto* spec = static_cast<CpppAst_BaseSpec*>(entry);
    CpppTypeInfo* base = spec->baseType ? spec->baseType->stripRefAndQual() : nullptr;
    bool flag = spec->isVirtual != 0;
    if (!base) continue;
    // A direct match replaces whatever earlier entries of this class have answered.
    if (base == other) {
      f.done = true;
      f.answer = flag ? -1 : 1;
      continue;
    }
    // A class cannot be its own base; the bound only guards a malformed graph.
    if (!base->isClassOrUnion() || stack.size() > 100000) continue;
    // Must be stored before the push: push_back may move the frames, which leaves f dangling. The
    // loop fetches the top frame anew each round.
    f.pendingFlag = flag;
    stack.push_back(Frame{static_cast<CpppAst_Type_Class*>(base)});
  }
}

// Counts the links from derived up to base along first bases only: C from B from A gives 2. The
// result 0 means the same class, or a base the chain does not reach, such as one listed second.
int32_t baseSteps(CpppTypeInfo* derived, CpppTypeInfo* base) {
  if (!derived || !base) return 0;
  base = base->stripRefAndQual();
  int32_t steps = 0;
  for (CpppTypeInfo* cls = derived->stripRefAndQual(); cls && cls != base && cls->isClassOrUnion(); ++steps) {
    CpppAst* bases = static_cast<CpppAst_Type_Class*>(cls)->baseList;
    if (bases->kindName != std::string_view("BaseSpecList") || bases->sonCount() == 0) return 0;
    auto* spec = dynamic_cast<CpppAst_BaseSpec*>(bases->son(0));
    cls = spec && spec->baseType ? spec->baseType->stripRefAndQual() : nullptr;
    if (!cls) return 0;
    // A chain longer than the classes could form is a malformed graph.
    if (steps > 1000000) return 0;
  }
  return steps;
}

// Strips references and qualifiers before the search, which compares plain class pointers. Null
// and non-class types give 0, and so does the class itself.
int32_t CpppAst_Type_Class::baseClassDistance(CpppTypeInfo* other) {
  if (!other) return 0;
  CpppTypeInfo* target = other->stripRefAndQual();
  if (!target->isClassOrUnion()) return 0;
  return distanceTo(target);
}

// Tells what access a member of base, declared with the given access, has when seen through this
// class. A base that is not one gives protectNoAccess.
CpppAst* CpppAst_Type_Class::accessAlongDerivation(CpppTypeInfo* base, CpppAst* access) {
  using namespace CpppSpec;
  CpppTypeInfo* derived = this;
  if (!base->isBaseClassOf(derived)) return protectNoAccess;
  // The derivation specifiers of the first-base chain from the derived
  // class up to the base, then applied from the base down.
  std::vector<CpppAst*> derivations;
  for (CpppTypeInfo* cls = derived; cls && cls != base;) {
    auto* c = static_cast<CpppAst_Type_Class*>(cls);
    CpppAst* bases = c->baseList;
    if (bases->kindName != std::string_view("BaseSpecList") || bases->sonCount() == 0) break;
    auto* spec = static_cast<CpppAst_BaseSpec*>(bases->son(0));
    derivations.push_back(spec->access ? spec->access : spec->son(1));
    cls = spec->baseType ? spec->baseType->stripRefAndQual() : nullptr;
  }
  // The order matters. Take a protected member of A, B deriving privately from A, and C publicly
  // from B: the private step gives protectPrivate, then the public step gives protectNoAccess.
  // Applied the other way round, it would end as protectPrivate.
  for (auto it = derivations.rbegin(); it != derivations.rend(); ++it) {
    CpppAst* derivation = *it;
    bool isPrivate = derivation == accessPrivate || derivation == protectPrivate;
    if (access == protectPrivate || access == protectNoAccess)
      access = protectNoAccess;
    else if (access == protectProtected)
      access = isPrivate ? protectPrivate : protectProtected;
    else if (access == protectPublic) {
      CpppAst* word = CpppAst::derivationToAccess(derivation);
      // Derivation words and member access are separate nodes, so accessPublic is turned into
      // protectPublic, the one the next round and baseIsAccessible compare with.
      access = word == accessPublic ? protectPublic : word;
    }
  }
  return access;
}

// Asks what access a public member of the base would have here. If it is no longer public, the
// accessing scope decides, and without a scope the answer is no.
bool CpppAst_Type_Class::baseIsAccessible(CpppTypeInfo* baseClass, CpppScope* accessing) {
  if (baseClass == this) return true;
  CpppAst* access = accessAlongDerivation(baseClass, CpppSpec::protectPublic);
  if (access == CpppSpec::protectPublic) return true;
  return accessing ? accessing->mayAccess(this, access) : false;
}

// Picks the conversion function that yields an arithmetic or pointer type and reports through
// match.kind how clear the choice was: 6 for one candidate, 9 for several, 10 for none. With
// several, the first registered is still returned; with none, or for an incomplete class, the
// class itself.
CpppTypeInfo* CpppAst_Type_Class::scalarConversionType(CpppMatch& match) {
  CpppTypeInfo* first = nullptr;
  int32_t candidates = 0;
  if (isComplete() && memberScope) {
    CpppRefListIter it;
    for (it.start(memberScope->registers().conversions); it.valid(); it.next()) {
      CpppObjectInfo* function = it.current()->asObjectInfo();
      if (!function) continue;
      CpppTypeInfo* result = function->type->baseType;
      if (!result->isArithmetic() && !result->isPointer()) continue;
      if (!first) first = result;
      ++candidates;
    }
  }
  if (candidates == 0) {
    match.kind = 10;
    return this;
  }
  match.kind = candidates == 1 ? 6 : 9;
  return first;
}

namespace {

// The class a member function belongs to, static ones included (their
// type is a plain function's), or null for a function outside classes.
CpppTypeInfo* owningClass(CpppObjectInfo* function) {
  if (function->type->kind == kTypeMemberFunction) return function->type->memberClass();
  if (CpppScope::isClassScope(function->scope)) return function->scope->owner;
  return nullptr;
}

}  // namespace

// Friendship is found from two sides: the function's own list names this class, or this class's
// friend list names the class owning the function.
bool CpppAst_Type_Class::hasFriendFunction(CpppObjectInfo* function) {
  if (!function || !function->type->isFunction()) return false;
  if (listHolds(function->frienClassList(), this)) return true;
  if (CpppTypeInfo* owner = owningClass(function)) return listHolds(friendClasses, owner);
  return false;
}

// The null test also protects listHolds, which would match a null class against an entry without
// one.
bool CpppAst_Type_Class::hasFriendClass(CpppTypeInfo* cls) {
  return cls && cls->isClassOrUnion() && listHolds(friendClasses, cls);
}

namespace {

// Looks through the listed classes for one derived from self whose own scope declares the member
// as private or protected. The first such class goes to viaClass, which is left untouched when the
// result is false.
bool friendViaList(CpppTypeInfo* self, CpppAst* list, const CpppIdent& member, CpppTypeInfo*& viaClass) {
  if (!list) return false;
  for (int32_t i = 0; i < list->sonCount(); ++i) {
    CpppTypeInfo* d = heldClass(list->son(i));
    if (!d || !self->isBaseClassOf(d) || !d->classScope()) continue;
    CpppObjectInfo* found = d->classScope()->lookupPreferObject(member, true, false);
    // The lookup may answer with a member from another scope; comparing scopes accepts only what d
    // declares itself.
    if (found && found->scope == d->classScope() &&
        (found->access == CpppSpec::protectPrivate || found->access == CpppSpec::protectProtected)) {
      viaClass = d;
      return true;
    }
  }
  return false;
}

}  // namespace

// The function's own list is tried first, then the friend-of list of its owning class, so viaClass
// comes from the function's own friendship when both would match.
bool CpppAst_Type_Class::friendFunctionViaBase(CpppObjectInfo* function, const CpppIdent& member,
                                               CpppTypeInfo*& viaClass) {
  if (!function) return false;
  if (friendViaList(this, function->frienClassList(), member, viaClass)) return true;
  if (CpppTypeInfo* owner = owningClass(function))
    return friendViaList(this, owner->friendOfClassList(), member, viaClass);
  return false;
}

bool CpppAst_Type_Class::friendClassViaBase(CpppObjectInfo* classObject, const CpppIdent& member,
                                            CpppTypeInfo*& viaClass) {
  if (!classObject || !classObject->type->isClassOrUnion()) return false;
  return friendViaList(this, classObject->type->friendOfClassList(), member, viaClass);
}

// --- unions ---

CpppAst_Type_Union::CpppAst_Type_Union(CpppAst* name) : CpppAst_Type_Class(kTypeUnion, name) { initKind(); }

void CpppAst_Type_Union::printType(std::ostream& out) { out << "union " << nameText(son(0)); }

bool CpppAst_Type_Union::defineClass(CpppSemContext* context, CpppAst* bases, CpppScope* members) {
  return defineUnion(context, bases, members);
}

// Takes the class path unchanged, bases included; size and alignment come from the member scope's
// fieldLayout, as for a class.
bool CpppAst_Type_Union::defineUnion(CpppSemContext* context, CpppAst* bases, CpppScope* members) {
  return CpppAst_Type_Class::defineClass(context, bases, members);
}

// --- enums ---

CpppAst_Type_Enum::CpppAst_Type_Enum(CpppAst* name) : CpppTypeInfo(kTypeEnum, 16, 16) {
  // An enum has its size and alignment of 16 from construction, where a class starts with 0 and
  // waits for its definition.
  initKind();
  CpppAst* nameNode = name && name != EMPTY ? name : CpppSpec::specUndefined;
  if (!nameNode->permanent) nameNode->setShared();
  addSon(nameNode);
}

void CpppAst_Type_Enum::printType(std::ostream& out) { out << "enum " << nameText(son(0)); }


// Every enum hands out the same literal node, so a change made to it would show in all its uses.
CpppAst* CpppAst_Type_Enum::zeroInitializer() { return CpppTypes::zeroLiteral; }
