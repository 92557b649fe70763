// The conversion ranking. classConversion asks the source's identity
// ranking (slot 117) first; only when that finds no conversion are the
// source's conversion functions (118) and the target's own ranking (119)
// asked, and the better of them kept. Rankings of pointees, of conversion
// function results and of constructor parameters are made with the flag
// clear, so at most one user conversion takes part in a ranking and the
// nesting follows the type's structure, not the number of classes.
//
// "Set to K" below starts the record's list with the built-in conversion to
// the target (setKind); "combined with K" folds in such a record of kind K,
// so the list ends with the conversion to the target itself (a reference
// parameter's list ends with the cast to the reference, which the binding
// checks of the application read).
#include <cstdlib>
#include <utility>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Scratch.h"
#include "Converter/semantics/Match.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/Overload.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/TypeInfo.h"

using namespace CpppTypes;

namespace {

void combineKind(CpppMatch& match, int32_t kind, CpppTypeInfo* target) {
  CpppMatch step;
  step.setKind(kind, 0, target);
  match.combine(step);
}

// The same for a step that C++ counts as none: a reference binding the
// value it is given, or the const a reference's referred type adds to it.
// Its cast stays in the list, but the route is not longer for it, so
// g(const Fix &) and g(Fix) take g(3) alike, as f(const long &) and
// f(long) take an int.
void combineUncounted(CpppMatch& match, int32_t kind, CpppTypeInfo* target) {
  int32_t count = match.count;
  combineKind(match, kind, target);
  match.count = count;
}

// 0 or 1 give 1, 2 gives 2, anything else the fallback kind.
int32_t pointeeKind(const CpppMatch& pointee, int32_t otherwise) {
  if (pointee.kind == 0 || pointee.kind == 1) return 1;
  if (pointee.kind == 2) return 2;
  return otherwise;
}

// The best of candidates tried one after another (conversion functions,
// converting constructors): a better one clears the ambiguity, an equal
// usable one marks it; a marked end is ambiguous. Routes compare with their
// counts, so a conversion function whose result is the target beats one
// whose result needs a further conversion. Constructors are compared on
// the argument's conversion to their parameter (the key), as a call's
// overload choice does: once combined with the user conversion every route
// has that conversion's kind, and E(int) could no longer beat E(long) for
// an int.
class BestRoute {
 public:
  explicit BestRoute(CpppMatch& result) : result_(result), key_(result) {}
  void offer(const CpppMatch& route) { offer(route, route); }
  // A constructor given the argument's conversion to its parameter: the
  // route goes on through the constructor, compared on the argument's.
  void offerConstructor(const CpppMatch& argument, CpppObjectInfo* constructor) {
    CpppMatch route = argument;
    if (!argument.unusable()) {
      CpppMatch through;
      through.set(6, 0, constructor);
      route.combine(through);
    }
    offer(argument, route);
  }
  void offer(const CpppMatch& key, const CpppMatch& route) {
    int32_t order = key.compare(key_, true);
    if (order < 0) {
      key_ = key;
      result_ = route;
      ambiguous_ = false;
    } else if (order == 0 && !key.unusable()) {
      ambiguous_ = true;
    }
  }
  void finish() {
    if (ambiguous_) result_.set(9);
  }

 private:
  CpppMatch& result_;
  CpppMatch key_;  // what the routes are compared on
  bool ambiguous_ = false;
};

bool isKind(CpppTypeInfo* type, int32_t kind) { return type && type->kind == kind; }

}  // namespace

// --- the walk ---
//
// The rankings that follow a type's structure (a pointer's pointee, a
// reference's referred type, a qualified type's base, a bit-field's base)
// are walked with a work stack, so a type thousands of levels deep is
// ranked in bounded stack. Each frame is one of the rankings below at one
// of its steps; a finished frame leaves its record in its parent's `child`.
// The rankings through a class (conversion functions, converting
// constructors) start a walk of their own: they clear the flag, so such
// walks nest at most twice.

namespace {

// The end of classConversion: the better of the source's conversion
// functions (match) and the target's ranking (second), unless the identity
// ranking (kept) is better still.
void chooseConversion(CpppMatch& match, const CpppMatch& second, const CpppMatch& kept) {
  if (match.kind == 6 && second.kind == 6) {
    match.set(9);
  } else {
    int32_t order = second.compare(match, false);
    if (order < 0)
      match = second;
    else if (order == 0 && match.kind > 5 && match.kind != 10)
      match.set(9);
  }
  if (kept.compare(match, false) < 0) match = kept;
}

enum class Ranking { convert, convertFrom, identity, rank };

struct RankFrame {
  Ranking ranking = Ranking::convert;
  int32_t step = 0;
  CpppTypeInfo* source = nullptr;
  CpppTypeInfo* target = nullptr;
  bool flag = false;
  CpppMatch match;  // the record being made
  CpppMatch child;  // the record of the frame pushed last
  CpppMatch kept;   // classConversion: the identity ranking's record
  // A ranking inside a pointee's: the outermost pointer level has checked
  // every level below it already.
  bool belowPointer = false;
};

class RankWalk {
 public:
  explicit RankWalk(CpppAst* node) : node_(node) {}
  void run(CpppMatch& match, Ranking ranking, CpppTypeInfo* source, CpppTypeInfo* target, bool flag);

 private:
  // A step that pushes returns at once: the frame it ran on may have moved.
  // A ranking with no level below it to walk is made at once, into the
  // pushing frame's child, and that frame runs again.
  void push(Ranking ranking, CpppTypeInfo* source, CpppTypeInfo* target, bool flag, const CpppMatch& start,
            bool pointee = false) {
    if ((ranking == Ranking::convert || ranking == Ranking::convertFrom) && !walkedBelow(source, target)) {
      CpppMatch& child = top().child;
      child = start;
      if (ranking == Ranking::convert)
        source->classConversion(child, target, node_, flag);
      else
        target->conversionFrom(child, source, node_, flag);
      return;
    }
    bool below = pointee || top().belowPointer;
    frames_->push_back(RankFrame{ranking, 0, source, target, flag, start, CpppMatch(), CpppMatch(), below});
  }
  // Whether ranking source to target takes a step to a level below: the
  // identity ranking of a qualified or reference source, the ranking of a
  // qualified, pointer, reference or bit-field target.
  static bool walkedBelow(CpppTypeInfo* source, CpppTypeInfo* target) {
    int32_t s = source->kind;
    int32_t t = target->kind;
    return s == kTypeQualified || s == kTypeAddress || t == kTypeQualified || t == kTypePointer ||
           t == kTypeAddress || t == kTypeBitField;
  }
  RankFrame& top() { return frames_->empty() ? root_ : frames_->back(); }
  // The frame below the top one.
  RankFrame& parent() { return frames_->size() < 2 ? root_ : (*frames_)[frames_->size() - 2]; }
  // Each returns true when the frame is finished.
  bool convert(RankFrame& f);
  bool convertFrom(RankFrame& f);
  bool identity(RankFrame& f);
  bool rank(RankFrame& f);
  bool rankQualified(RankFrame& f, CpppAst_Type_Qualified* target);
  bool rankPointer(RankFrame& f, CpppAst_Type_Pointer* target);
  bool rankAddress(RankFrame& f, CpppAst_Type_Address* target);

  CpppAst* node_;
  RankFrame root_;
  // Above the root. Borrowed from walk to walk: a stack of its own cost
  // each walk an allocation and the copies of its growth (callgrind, 10k
  // lines of overloads: 29 000 allocations in 46 000 pushes). A walk inside
  // another (a ranking through a class) gets one of its own, since the
  // outer walk holds references into its frames.
  CpppScratch<RankFrame, RankWalk> frames_;
};

CpppMatch withContextOf(const CpppMatch& match) {
  CpppMatch fresh;
  fresh.explicitConstructors = match.explicitConstructors;
  fresh.booleanContext = match.booleanContext;
  return fresh;
}

void RankWalk::run(CpppMatch& match, Ranking ranking, CpppTypeInfo* source, CpppTypeInfo* target, bool flag) {
  root_ = RankFrame{ranking, 0, source, target, flag, match, CpppMatch(), CpppMatch()};
  for (;;) {
    RankFrame& f = top();
    bool done = false;
    switch (f.ranking) {
      case Ranking::convert: done = convert(f); break;
      case Ranking::convertFrom: done = convertFrom(f); break;
      case Ranking::identity: done = identity(f); break;
      case Ranking::rank: done = rank(f); break;
    }
    if (!done) continue;
    if (frames_->empty()) {
      match = std::move(root_.match);
      return;
    }
    parent().child = std::move(f.match);
    frames_->pop_back();
  }
}

// classConversion: the identity ranking, and when it finds none the
// source's conversion functions against the target's ranking.
bool RankWalk::convert(RankFrame& f) {
  CpppMatch& match = f.match;
  switch (f.step) {
    case 0:
      if (f.source == f.target) {
        match.set(0);
        return true;
      }
      f.step = 1;
      push(Ranking::identity, f.source, f.target, f.flag, match);
      return false;
    case 1: {
      match = f.child;
      if (!match.unusable()) return true;
      f.kept = match;
      f.source->conversionFunctionRank(match, f.target, node_, f.flag);
      f.step = 2;
      push(Ranking::rank, f.source, f.target, f.flag, withContextOf(match));
      return false;
    }
    default:
      chooseConversion(match, f.child, f.kept);
      return true;
  }
}

// conversionFrom: the identity ranking, else the target's own.
bool RankWalk::convertFrom(RankFrame& f) {
  switch (f.step) {
    case 0:
      if (f.source == f.target) {
        f.match.set(0);
        return true;
      }
      f.step = 1;
      push(Ranking::identity, f.source, f.target, f.flag, f.match);
      return false;
    case 1:
      f.match = f.child;
      if (!f.match.unusable()) return true;
      f.step = 2;
      push(Ranking::rank, f.source, f.target, f.flag, f.match);
      return false;
    default:
      f.match = f.child;
      return true;
  }
}

// Slot 117 of a qualified or reference source; any other asks its own.
// A reference source is read first (kind 1, the conversion to the referred
// type), then its referred type is ranked. The read is no conversion in
// C++ (an lvalue's value): its cast stays in the list but the route is not
// longer for it, so a conversion function returning int & reaches an int
// parameter as it reaches an int & one.
bool RankWalk::identity(RankFrame& f) {
  CpppTypeInfo* source = f.source;
  if (source->kind == kTypeQualified) {
    if (f.step == 0) {
      f.step = 1;
      push(Ranking::identity, source->baseType, f.target, f.flag, f.match);
      return false;
    }
    f.match = f.child;
    if (!f.match.unusable()) combineKind(f.match, 2, f.target);
    return true;
  }
  if (source->kind == kTypeAddress) {
    if (f.step == 0) {
      if (source->baseType->isFunction())
        f.match.set(1);
      else
        f.match.setKind(1, 0, source->baseType);
      f.step = 1;
      push(Ranking::convert, source->baseType, f.target, f.flag, withContextOf(f.match));
      return false;
    }
    f.match.combine(f.child);
    f.match.count = f.child.count;
    return true;
  }
  source->identityConversionRank(f.match, f.target, node_, f.flag);
  return true;
}

// Slot 119 asked of the target (f.target) with the source.
bool RankWalk::rank(RankFrame& f) {
  CpppTypeInfo* target = f.target;
  switch (target->kind) {
    case kTypeQualified: return rankQualified(f, static_cast<CpppAst_Type_Qualified*>(target));
    case kTypePointer: return rankPointer(f, static_cast<CpppAst_Type_Pointer*>(target));
    case kTypeAddress: return rankAddress(f, static_cast<CpppAst_Type_Address*>(target));
    case kTypeBitField:
      if (f.step == 0) {
        f.step = 1;
        push(Ranking::convert, f.source, target->baseType, f.flag, f.match);
        return false;
      }
      f.match = f.child;
      return true;
    default:
      target->conversionRank(f.match, f.source, node_, f.flag);
      return true;
  }
}

bool RankWalk::rankQualified(RankFrame& f, CpppAst_Type_Qualified* target) {
  CpppMatch& match = f.match;
  CpppTypeInfo* source = f.source;
  CpppTypeInfo* baseType = target->baseType;
  if (f.step == 1) {
    match.combine(f.child);
    bool addsQualifier =
        (target->isConst() && !source->isConst()) || (target->isVolatile() && !source->isVolatile());
    combineKind(match, addsQualifier ? 1 : 0, target);
    return true;
  }
  if (f.step == 2) {
    match = f.child;
    combineUncounted(match, 2, target);
    return true;
  }
  // A class reaches a scalar only through its conversion functions, which
  // the source's own ranking has tried (with the source's qualifiers):
  // trying them again here would find each route twice.
  if (!target->isClassOrUnion() && source->isClassOrUnion()) {
    match.set(10);
    return true;
  }
  if (source->kind == kTypeQualified) {
    // A scalar made into a class object is read as a value: its own const
    // and volatile say nothing of the object made (a volatile register
    // passes to a "const F &" through F(int)).
    const bool scalarToClass = baseType->isClassOrUnion() && !source->baseType->isClassOrUnion();
    if (!scalarToClass && ((!target->isConst() && source->isConst()) || (!target->isVolatile() && source->isVolatile()))) {
      match.set(10);
      return true;
    }
    match.set(0);
    // A source converted to a class by one of its constructors keeps its
    // qualifiers: a const object never reaches a constructor's plain
    // reference parameter.
    CpppTypeInfo* from = baseType->isClassOrUnion() && source->baseType != baseType ? source : source->baseType;
    f.step = 1;
    push(Ranking::convert, from, baseType, f.flag, withContextOf(match));
    return false;
  }
  f.step = 2;
  push(Ranking::convertFrom, source, baseType, f.flag, match);
  return false;
}

// A pointer or array level below a pointer: the pointee of a pointer to
// pointer (or to array), which a conversion may only qualify.
bool isLevel(CpppTypeInfo* type) {
  CpppTypeInfo* plain = type->stripRefAndQual();
  return plain->kind == kTypePointer || plain->isArray();
}

// Whether the pointee `from` of a pointer to pointer (or of an array of
// pointers) reaches the pointee `to` by added qualifiers alone: level by
// level the target keeps the source's const and volatile, every level above
// one that adds a qualifier is const, and below the levels both reach one
// type (int ** goes to int const * const *, never to int const **, through
// which an int * could be set to point at a const int; int (*)[4] is no
// int **). Functions at the bottom are left to the pointee ranking.
bool qualifiesLevelsOnly(CpppTypeInfo* from, CpppTypeInfo* to) {
  bool constAbove = true;
  for (;;) {
    if (!from || !to) return false;
    bool fromConst = from->isConst(), fromVolatile = from->isVolatile();
    bool toConst = to->isConst(), toVolatile = to->isVolatile();
    if ((fromConst && !toConst) || (fromVolatile && !toVolatile)) return false;
    if ((fromConst != toConst || fromVolatile != toVolatile) && !constAbove) return false;
    constAbove = constAbove && toConst;
    CpppTypeInfo* f = from->stripRefAndQual();
    CpppTypeInfo* t = to->stripRefAndQual();
    if (f == t) return true;
    bool pointers = f->kind == kTypePointer && t->kind == kTypePointer;
    if (!pointers && !(f->isArray() && t->isArray())) return f->isFunction() && t->isFunction();
    from = f->baseType;
    to = t->baseType;
  }
}

bool RankWalk::rankPointer(RankFrame& f, CpppAst_Type_Pointer* target) {
  CpppMatch& match = f.match;
  CpppTypeInfo* s = f.source->stripRefAndQual();
  CpppTypeInfo* pointee = target->baseType;
  if (f.step != 0) {
    const CpppMatch& inner = f.child;
    int32_t k = pointeeKind(inner, 10);
    if (k != 10) {
      match.setKind(k, 0, target);
    } else if (f.step == 2) {
      if (s->kind == kTypeStaticMemberFunction && pointee->typeFunctionMatch(s)) match.set(0);
    } else if (f.step == 3) {
      CpppTypeInfo* from = s->baseType;
      if (from->isClass() && pointee->isClass() && inner.kind != 9) {
        int32_t distance = from->baseClassDistance(pointee);
        if (distance != 0) match.setKind(4, std::abs(distance), target);
      }
    }
    return true;
  }
  match.set(10);
  if (f.source->isNullConstant()) {
    match.setKind(4, 0, target);
    return true;
  }
  // A pointer to a member is an offset or a method, no address: it goes to
  // no plain pointer, void * included.
  if (s->isMemberPointer()) return true;
  // A pointer conversion never drops the pointee's const or volatile: a
  // "char const *" goes to "void const *", never to "void *" or "char *".
  // (An array keeps the older rule, under which a string literal still
  // passes to a "char *".)
  if (s->isPointer()) {
    CpppTypeInfo* from = s->baseType;
    if (!from->isFunction() && ((from->isConst() && !pointee->isConst()) || (from->isVolatile() && !pointee->isVolatile())))
      return true;
  }
  // Only an object pointer goes to void *: a function or a pointer to one
  // does not (C++ has no such conversion).
  if (pointee->basicKind() == kTypeVoid && ((s->isPointer() && !s->isFunctionPointer()) || s->isArray())) {
    match.setKind(5, 0, target);
    return true;
  }
  if (pointee->basicKind() == kTypeVoid && (s->isFunction() || s->isFunctionPointer())) return true;
  if ((s->isArray() || (s->isPointer() && !target->isFunctionPointer())) && arrayBoundsDiffer(s->baseType, pointee))
    return true;
  CpppTypeInfo* inner = nullptr;
  if (s->isArray()) {
    f.step = 1;
    inner = s->baseType;
  } else if (s->kind == kTypeFunction || s->kind == kTypeStaticMemberFunction) {
    f.step = 2;
    inner = s;
  } else if (s->isPointer() && !target->isFunctionPointer()) {
    f.step = 3;
    inner = s->baseType;
  } else {
    if (target->isFunctionPointer() && s->isFunctionPointer() && s->baseType == pointee) match.set(0);
    return true;
  }
  if (!f.belowPointer && f.step != 2 && (isLevel(inner) || isLevel(pointee)) && !qualifiesLevelsOnly(inner, pointee))
    return true;
  push(Ranking::convert, inner, pointee, false, CpppMatch(), true);
  return false;
}

bool RankWalk::rankAddress(RankFrame& f, CpppAst_Type_Address* target) {
  if (f.step == 1) {
    f.match = f.child;
    // A reference that binds its own type with const or volatile added is
    // no conversion (the qualified ranking calls it 2): f(const Fix &) and
    // f(Fix) take a Fix alike. Two such bindings are told apart by their
    // qualifiers when the candidates are compared.
    if (f.match.kind == 2 && f.source->stripRefAndQual() == target->baseType->stripRefAndQual()) f.match.kind = 1;
    combineUncounted(f.match, 1, target);
    return true;
  }
  if (f.source->removeQualifier()->isFixedArray() && target->baseType->removeQualifier()->isFixedArray() &&
      qualifiesArrayOnly(f.source, target->baseType)) {
    f.match.set(1);
    combineUncounted(f.match, 1, target);
    return true;
  }
  if (isKind(f.source, kTypeClass) && isKind(target->baseType, kTypeClass)) {
    int32_t distance = f.source->baseClassDistance(target->baseType);
    if (distance != 0) {
      f.match.setKind(4, std::abs(distance), target);
      return true;
    }
  }
  f.step = 1;
  push(Ranking::convertFrom, f.source, target->baseType, f.flag, f.match);
  return false;
}

}  // namespace

// --- the entry points ---

// The entry points ask the slots themselves: a slot of a pointer,
// reference, qualified or bit-field type walks all the levels below it.
void CpppTypeInfo::classConversion(CpppMatch& match, CpppTypeInfo* target, CpppAst* node, bool flag) {
  if (this == target) {
    match.set(0);
    return;
  }
  identityConversionRank(match, target, node, flag);
  if (!match.unusable()) return;
  CpppMatch kept = match;
  conversionFunctionRank(match, target, node, flag);
  CpppMatch second = withContextOf(match);
  target->conversionRank(second, this, node, flag);
  chooseConversion(match, second, kept);
}

void CpppTypeInfo::conversionFrom(CpppMatch& match, CpppTypeInfo* source, CpppAst* node, bool flag) {
  if (source == this) {
    match.set(0);
    return;
  }
  source->identityConversionRank(match, this, node, flag);
  if (match.unusable()) conversionRank(match, source, node, flag);
}

// --- slot 117: the source's identity ranking ---

void CpppTypeInfo::identityConversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }

void CpppAst_Type_Primitive::identityConversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) {
  match.set(kind == kTypeUndefined || kind == kTypeNoType ? 0 : 10);
}

void CpppAst_Type_Qualified::identityConversionRank(CpppMatch& match, CpppTypeInfo* target, CpppAst* node, bool flag) {
  RankWalk(node).run(match, Ranking::identity, this, target, flag);
}

void CpppAst_Type_Address::identityConversionRank(CpppMatch& match, CpppTypeInfo* target, CpppAst* node, bool flag) {
  RankWalk(node).run(match, Ranking::identity, this, target, flag);
}

// --- slot 118: the source's conversion functions ---

void CpppTypeInfo::conversionFunctionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }

void CpppAst_Type_Qualified::conversionFunctionRank(CpppMatch& match, CpppTypeInfo* target, CpppAst* node, bool flag) {
  if (isConst() && (baseType->kind == kTypeClass || baseType->kind == kTypeUnion))
    static_cast<CpppAst_Type_Class*>(baseType)->rankConversionFunctions(match, target, node, flag, true);
  else
    baseType->conversionFunctionRank(match, target, node, flag);
  if (!match.unusable()) combineKind(match, 2, target);
}

namespace {

// Whether a member function's object ("this", its first parameter) is const.
bool takesConstObject(CpppObjectInfo* function) {
  CpppAst* parameters = function->type->stripRefAndQual()->argumentTypes();
  if (!parameters || parameters == EMPTY || parameters->sonCount() == 0) return false;
  CpppTypeInfo* self = parameters->son(0)->asTypeInfo();
  if (!self) return false;
  self = self->stripRefAndQual();
  return self->isPointer() && self->baseType && self->baseType->isConst();
}

}  // namespace

// A pointer result goes to bool by its test against null; such a route
// counts worse (value 1) than another one alike, since C++ ranks the test
// of a pointer below any other conversion to bool: an operator int() is
// chosen before an operator T *().
void CpppAst_Type_Class::conversionFunctionRank(CpppMatch& match, CpppTypeInfo* target, CpppAst* node, bool flag) {
  rankConversionFunctions(match, target, node, flag, false);
}

void CpppAst_Type_Class::rankConversionFunctions(CpppMatch& match, CpppTypeInfo* target, CpppAst* node, bool flag,
                                                 bool constObject) {
  bool truthTest = target == CpppTypes::boolType;
  match.set(10);
  if (!flag || !isComplete() || !memberScope) return;
  BestRoute best(match);
  CpppRefListIter it;
  for (it.start(memberScope->registers().conversions); it.valid(); it.next()) {
    CpppObjectInfo* function = it.current()->asObjectInfo();
    if (!function || !function->type || (constObject && !takesConstObject(function))) continue;
    CpppMatch route;
    route.set(6, 0, function);
    CpppMatch result;
    CpppTypeInfo* returned = function->type->stripRefAndQual()->baseType;
    returned->classConversion(result, target, node, false);
    CpppTypeInfo* plain = returned->stripRefAndQual();
    bool pointerTest = truthTest && !result.unusable() && plain->isPointer();
    route.combine(result);
    if (pointerTest && route.value < 1) route.value = 1;
    best.offer(route);
  }
  best.finish();
}

// --- slot 119: the target's ranking of a source ---

void CpppTypeInfo::conversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }

namespace {

bool promotesToUnsignedInt(int32_t k) {
  switch (k) {
    case kTypeChar: case kTypeShort: case kTypeInt: case kTypeBool: case kTypeSignedChar:
    case kTypeUnsignedChar: case kTypeSignedShort: case kTypeUnsignedShort: case kTypeSignedInt:
    case kTypeUnsignedInt: case kTypeEnum: case kTypeBit: case kTypeSbit: case kTypeSfr: case kTypeSfr16:
      return true;
    default:
      return false;
  }
}

bool promotesToSignedInt(int32_t k) {
  switch (k) {
    case kTypeChar: case kTypeShort: case kTypeInt: case kTypeBool: case kTypeSignedChar:
    case kTypeSignedShort: case kTypeSignedInt: case kTypeEnum: case kTypeBit: case kTypeSbit:
    case kTypeSfr: case kTypeSfr16:
      return true;
    default:
      return false;
  }
}

bool isUnsignedBelowLong(int32_t k) {
  return k == kTypeUnsignedChar || k == kTypeUnsignedShort || k == kTypeUnsignedInt;
}

}  // namespace

// Promotions are ranked on the 8051's sizes: int to unsigned int is a
// promotion (3), unsigned short to int a conversion (4), since both are 16
// bits wide.
void CpppAst_Type_Primitive::conversionRank(CpppMatch& match, CpppTypeInfo* source, CpppAst*, bool flag) {
  CpppTypeInfo* s = source;
  if (s->isArithmetic()) {
    s = s->stripRefAndQual();
    if (s == this) {
      match.setKind(2, 0, this);
      return;
    }
  }
  match.set(10);
  if (kind == kTypeUndefined || s->kind == kTypeUndefined || kind == kTypeNoType || s->kind == kTypeNoType ||
      nullConstantTwin() == s || s->nullConstantTwin() == this) {
    match.set(0);
    return;
  }
  // A pointer, an array, a function or a member pointer tests against
  // null on its way to bool. The route ranks below every other conversion
  // of its kind, as C++ ranks it below a pointer's conversion to void *.
  if (kind == kTypeBool) {
    CpppTypeInfo* plain = source->stripRefAndQual();
    if (plain->isPointer() || plain->isArray() || plain->isFunction()) {
      match.setKind(5, 1, this);
      return;
    }
  }
  int32_t promotion = 0;
  switch (kind) {
    case kTypeUnsignedInt:
      if (promotesToUnsignedInt(s->kind)) promotion = 3;
      break;
    case kTypeInt:
    case kTypeBool:
      if (promotesToSignedInt(s->kind) || (isUnsignedBelowLong(s->kind) && s->size < size)) promotion = 3;
      break;
    case kTypeDouble:
      if (s->kind == kTypeFloat) promotion = 3;
      break;
    case kTypeVoid:
      promotion = 4;
      break;
    case kTypeEllipsis:
      if (flag) promotion = 7;
      break;
    default:
      break;
  }
  if (promotion == 0 && isArithmetic() && s->isArithmetic()) promotion = 4;
  if (promotion != 0) match.setKind(promotion, 0, this);
}

void CpppAst_Type_Qualified::conversionRank(CpppMatch& match, CpppTypeInfo* source, CpppAst* node, bool flag) {
  RankWalk(node).run(match, Ranking::rank, source, this, flag);
}

void CpppAst_Type_BitField::conversionRank(CpppMatch& match, CpppTypeInfo* source, CpppAst* node, bool flag) {
  RankWalk(node).run(match, Ranking::rank, source, this, flag);
}

void CpppAst_Type_Pointer::conversionRank(CpppMatch& match, CpppTypeInfo* source, CpppAst* node, bool flag) {
  RankWalk(node).run(match, Ranking::rank, source, this, flag);
}

// A member pointer of another signature or type would call the function
// or read the member as something it is not.
int32_t CpppAst_Type_MemberPointer::pointeeConversion(CpppTypeInfo* source) {
  CpppTypeInfo* pointee = baseType;
  if (pointee->isNonStaticMemberFunction() || source->isNonStaticMemberFunction())
    return pointee->isNonStaticMemberFunction() && pointee->matchMemberFunctionType(source) ? 0 : 10;
  if (pointee == source) return 0;
  if (pointee->removeQualifier() != source->removeQualifier()) return 10;
  bool dropsQualifier = (source->isConst() && !pointee->isConst()) || (source->isVolatile() && !pointee->isVolatile());
  return dropsQualifier ? 10 : 2;
}

void CpppAst_Type_MemberPointer::conversionRank(CpppMatch& match, CpppTypeInfo* source, CpppAst*, bool) {
  CpppTypeInfo* pointee = baseType;
  match.set(10);
  if (source->isNullConstant()) {
    match.setKind(4, 0, this);
  } else if (source->kind == kTypeMemberFunction && source->memberClass() == cls) {
    if (pointeeConversion(source) == 0) match.setKind(1, 0, this);
  } else if (source->kind == kTypeQualified && source->baseType == this) {
    match.setKind(2, 0, this);
  } else if (pointee->basicKind() == kTypeVoid && source->isPointer()) {
    match.setKind(5, 0, this);
  } else if (source->kind == kTypeMemberPointer && source->memberClass() == cls && source->baseType->isClass() &&
             pointee->isClass()) {
    int32_t distance = source->baseType->baseClassDistance(pointee);
    if (distance != 0) match.setKind(4, std::abs(distance), this);
  } else if (source->kind == kTypeMemberPointer &&
             (source->memberClass() == cls || source->memberClass()->isBaseClassOf(cls))) {
    int32_t kind = pointeeConversion(source->baseType);
    if (kind == 0) match.set(0);
    else if (kind == 2) match.setKind(2, 0, this);
  }
}

void CpppAst_Type_Address::conversionRank(CpppMatch& match, CpppTypeInfo* source, CpppAst* node, bool flag) {
  RankWalk(node).run(match, Ranking::rank, source, this, flag);
}

void CpppAst_Type_Function::conversionRank(CpppMatch& match, CpppTypeInfo* source, CpppAst*, bool) {
  match.set(source->kind == kTypePointer && source->baseType == this ? 0 : 10);
}

namespace {

// A constructor that takes one argument and is not a copy constructor: its
// argument list has a parameter after the implicit this, any second one has
// a default, and the first is not the class itself.
CpppTypeInfo* convertingParameter(CpppObjectInfo* constructor, CpppTypeInfo* cls) {
  if (!constructor || !constructor->type) return nullptr;
  CpppAst* parameters = constructor->type->argumentTypes();
  if (!parameters || parameters == EMPTY || parameters->sonCount() < 2) return nullptr;
  if (parameters->sonCount() > 2) {
    CpppAst* defaults = constructor->definition();
    if (!defaults || defaults == EMPTY || defaults->sonCount() <= 2) return nullptr;
    if (defaults->son(2) == EMPTY || defaults->son(2)->kindName == std::string_view("EmptyExpr")) return nullptr;
  }
  CpppTypeInfo* first = parameters->son(1)->asTypeInfo();
  if (!first || first->stripRefAndQual() == cls) return nullptr;
  return first;
}

enum class Candidates { all, notExplicit, explicitOnly };

// A reference never binds an object of its own type (or of a class derived
// from it) that is const or volatile where the reference is not, as a
// call's argument does not: a constructor taking one is no route for such
// a source.
bool dropsQualifierOfSource(CpppTypeInfo* parameter, CpppTypeInfo* source) {
  if (!parameter->isReference() || CpppTypeInfo::isUndefined(source)) return false;
  CpppTypeInfo* bound = parameter->removeReference();
  CpppTypeInfo* object = source->isReference() ? source->removeReference() : source;
  if (!(object->isConst() && !bound->isConst()) && !(object->isVolatile() && !bound->isVolatile())) return false;
  CpppTypeInfo* referred = bound->stripRefAndQual();
  CpppTypeInfo* given = object->stripRefAndQual();
  return referred == given || (referred->isClass() && given->isClass() && referred->isBaseClassOf(given));
}

// The best converting constructor of the class for the source among the
// candidates named. A direct initialisation (all candidates: T(x), a cast)
// calls the constructor as a function, so the argument may take one user
// conversion of its own on the way to the parameter (W(5) through
// W(const P &) and P(int)); that inner ranking allows none, which bounds
// the depth at two.
void bestConstructor(CpppMatch& match, CpppScope* members, CpppTypeInfo* cls, CpppTypeInfo* source, CpppAst* node,
                     Candidates candidates) {
  bool direct = candidates == Candidates::all;
  BestRoute best(match);
  CpppRefListIter it;
  for (it.start(members->registers().constructors); it.valid(); it.next()) {
    CpppObjectInfo* constructor = it.current()->asObjectInfo();
    bool isExplicit = isExplicitConstructor(constructor);
    if ((candidates == Candidates::notExplicit && isExplicit) ||
        (candidates == Candidates::explicitOnly && !isExplicit))
      continue;
    CpppTypeInfo* parameter = convertingParameter(constructor, cls);
    CpppMatch argument;
    if (parameter && !dropsQualifierOfSource(parameter, source))
      source->classConversion(argument, parameter, node, direct);
    else
      argument.set(10);
    // The parameter is copy-initialised from the argument: no explicit
    // constructor on that way.
    if (direct && argument.kind == 6 && argument.throughExplicitConstructor()) argument.set(10);
    best.offerConstructor(argument, constructor);
  }
  best.finish();
}

}  // namespace

bool qualifiesArrayOnly(CpppTypeInfo* from, CpppTypeInfo* to) {
  if (from->isReference()) from = from->removeReference();
  bool fromConst = false, fromVolatile = false, toConst = false, toVolatile = false;
  for (;;) {
    fromConst = fromConst || from->isConst();
    fromVolatile = fromVolatile || from->isVolatile();
    toConst = toConst || to->isConst();
    toVolatile = toVolatile || to->isVolatile();
    CpppTypeInfo* f = from->removeQualifier();
    CpppTypeInfo* t = to->removeQualifier();
    if (!f->isFixedArray() || !t->isFixedArray()) {
      if (f->isArray() || t->isArray() || f != t) return false;
      return (!fromConst || toConst) && (!fromVolatile || toVolatile);
    }
    if (f->elementCount() != t->elementCount()) return false;
    from = f->baseType;
    to = t->baseType;
  }
}

bool arrayBoundsDiffer(CpppTypeInfo* a, CpppTypeInfo* b) {
  for (int32_t level = 0; a && b && level < 4096; ++level) {
    a = a->stripRefAndQual();
    b = b->stripRefAndQual();
    if (a->isArray() && b->isArray() &&
        (a->isFixedArray() != b->isFixedArray() || (a->isFixedArray() && a->elementCount() != b->elementCount())))
      return true;
    if (a->isArray() != b->isArray() || !a->isPointerOrArray() || !b->isPointerOrArray() || a->isMemberPointer() ||
        b->isMemberPointer())
      return false;
    a = a->baseType;
    b = b->baseType;
  }
  return false;
}

void copyConstructionRoute(CpppMatch& match, CpppTypeInfo* cls, CpppTypeInfo* source, CpppAst* node) {
  match.set(10);
  CpppScope* members = cls->classScope();
  if (!cls->isComplete() || !members) return;
  BestRoute best(match);
  auto offer = [&](CpppObjectInfo* constructor) {
    CpppAst* parameters = constructor && constructor->type ? constructor->type->argumentTypes() : nullptr;
    if (!parameters || parameters == EMPTY || parameters->sonCount() != 2) return;
    CpppTypeInfo* parameter = parameters->son(1)->asTypeInfo();
    if (!parameter || !parameter->isReference() || parameter->stripRefAndQual() != cls) return;
    CpppMatch argument;
    source->classConversion(argument, parameter, node, false);
    best.offerConstructor(argument, constructor);
  };
  CpppRefListIter it;
  for (it.start(members->registers().constructors); it.valid(); it.next()) offer(it.current()->asObjectInfo());
  // The copy constructor the class declares for itself is not among them.
  if (cls->kind == kTypeClass) offer(static_cast<CpppAst_Type_Class*>(cls)->copyConstructorObject());
  best.finish();
}

// A qualified class source is ranked as its class: a const object passes by
// value as a copy (2), a const derived object as its base part (4).
// A direct initialisation chooses among all converting constructors. Any
// other conversion chooses among those not declared explicit, and only
// when none of them serves among the explicit ones, so that its caller can
// say that the conversion needs the direct form (404).
void CpppAst_Type_Class::conversionRank(CpppMatch& match, CpppTypeInfo* source, CpppAst* node, bool flag) {
  CpppTypeInfo* unqualified = source->kind == kTypeQualified ? source->baseType : source;
  if (unqualified == this) {
    match.setKind(2, 0, this);
    return;
  }
  if (isKind(unqualified, kTypeClass)) {
    int32_t distance = unqualified->baseClassDistance(this);
    if (distance != 0) {
      match.setKind(4, std::abs(distance), this);
      return;
    }
  }
  bool direct = match.explicitConstructors;
  match.set(10);
  if (!flag || !isComplete() || !memberScope) return;
  if (direct) {
    bestConstructor(match, memberScope, this, source, node, Candidates::all);
    return;
  }
  bestConstructor(match, memberScope, this, source, node, Candidates::notExplicit);
  if (match.unusable() && match.kind != 9) {
    match.set(10);
    bestConstructor(match, memberScope, this, source, node, Candidates::explicitOnly);
  }
}

// A const or volatile enumeration value reaches its own type as a const
// int reaches int: with the qualifier dropped (2).
void CpppAst_Type_Enum::conversionRank(CpppMatch& match, CpppTypeInfo* source, CpppAst*, bool) {
  CpppTypeInfo* plain = source->stripRefAndQual();
  // The same name node: a nameless enumeration is only itself.
  bool same = plain == this || (isKind(plain, kTypeEnum) && plain->son(0) == son(0) &&
                                son(0) != CpppSpec::specUndefined);
  if (!same)
    match.set(11);
  else if (plain == source)
    match.set(0);
  else
    match.setKind(2, 0, this);
}
