// Common types: the type two operands of a binary or conditional operator
// meet in. Arithmetic operands follow the usual conversions with the 8051
// types ranked above all others (so bit with long is bit, and sfr with sfr16
// is sfr16: the C compiler computes the value, the type only steers the
// conversions and overloads); pointers meet by conversion and qualification;
// class and reference operands by the conversion ranking.
//
// The arithmetic tests are identity tests against the primitive types, made
// on the operand types without references and qualifiers, with a null
// constant read as its primitive type: every literal is const and a 0 is a
// null twin, and a test of the qualified type itself would put "-7L" or a
// "const long" operand in int.
#include <vector>

#include "Converter/semantics/Match.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/TypeInfo.h"

using namespace CpppTypes;

namespace {

// A ranking of the first to the second with the flag clear counts as
// success at kind 0, 1 or 2.
bool ranksTo(CpppTypeInfo* from, CpppTypeInfo* to, CpppAst* node) {
  CpppMatch match;
  from->classConversion(match, to, node, false);
  return match.kind <= 2;
}

bool isPlainPointer(CpppTypeInfo* type) { return type->kind == kTypePointer; }

bool pointsToVoid(CpppTypeInfo* type) {
  return isPlainPointer(type) && type->baseType->basicKind() == kTypeVoid;
}

bool isPointerArrayOrFunction(CpppTypeInfo* type) {
  return type->isPointer() || type->isArray() || type->isFunction();
}

bool isPointerOrArrayKind(CpppTypeInfo* type) {
  int32_t k = type->kind;
  return k == kTypePointer || k == kTypeMemberPointer || k == kTypeArray || k == kTypeFixedArray;
}

struct Qualifiers {
  bool isConst;
  bool isVolatile;
};

// The (const, volatile) pair of each level's pointee, outermost first, and
// the innermost type without wrappers.
CpppTypeInfo* qualificationLevels(CpppTypeInfo* type, std::vector<Qualifiers>& levels) {
  CpppTypeInfo* level = type->stripRefAndQual();
  while (isPointerOrArrayKind(level)) {
    CpppTypeInfo* pointee = level->baseType;
    levels.push_back({pointee->isConst(), pointee->isVolatile()});
    level = pointee->stripRefAndQual();
  }
  return level;
}

}  // namespace

CpppTypeInfo* CpppTypeInfo::commonArithmeticType(CpppTypeInfo* other, CpppAst* node) {
  if (isUndefined(this) || isUndefined(other)) return undefinedType;
  // Two arrays (two string literals) meet as pointers to their elements.
  if (stripRefAndQual()->isArray() && other->stripRefAndQual()->isArray())
    return stripRefAndQual()->decayedType()->commonPointerType(other->stripRefAndQual()->decayedType(), node);
  if (isPointer() || other->isPointer()) return commonPointerType(other, node);
  if (isArithmetic() && other->isArithmetic()) {
    CpppTypeInfo* x = withoutNullConstant(stripRefAndQual());
    CpppTypeInfo* y = withoutNullConstant(other->stripRefAndQual());
    auto either = [&](CpppTypeInfo* type) { return x == type || y == type; };
    for (CpppTypeInfo* ranked : {static_cast<CpppTypeInfo*>(sfr16Type), static_cast<CpppTypeInfo*>(sfrType),
                                 static_cast<CpppTypeInfo*>(bitType), static_cast<CpppTypeInfo*>(sbitType),
                                 static_cast<CpppTypeInfo*>(longDoubleType), static_cast<CpppTypeInfo*>(doubleType),
                                 static_cast<CpppTypeInfo*>(floatType)})
      if (either(ranked)) return ranked;
    x = x->integralPromotion();
    y = y->integralPromotion();
    for (CpppTypeInfo* ranked : {static_cast<CpppTypeInfo*>(unsignedLongType),
                                 static_cast<CpppTypeInfo*>(signedLongType), static_cast<CpppTypeInfo*>(longType),
                                 static_cast<CpppTypeInfo*>(unsignedIntType)})
      if (either(ranked)) return ranked;
    return intType;
  }
  CpppTypeInfo* common = commonReferenceType(other);
  if (isUndefined(common)) common = commonByConversion(other, node);
  return common;
}

// On the 8051's sizes unsigned short and unsigned int (16 bits) promote to
// unsigned int, unsigned char to int.
CpppTypeInfo* CpppTypeInfo::integralPromotion() {
  if (!inRange(kind, 4, 14) || kind == kTypeLong) return this;
  bool unsignedKind = kind == kTypeUnsignedChar || kind == kTypeUnsignedShort || kind == kTypeUnsignedInt;
  return unsignedKind && size > 15 ? static_cast<CpppTypeInfo*>(unsignedIntType) : intType;
}

CpppTypeInfo* CpppTypeInfo::commonPointerType(CpppTypeInfo* other, CpppAst* node) {
  CpppTypeInfo* x = stripRefAndQual();
  CpppTypeInfo* y = other->stripRefAndQual();
  // A null constant takes the other's type, an array or a function (a
  // string literal, a function's name) as the pointer it decays to.
  auto decayed = [&](CpppTypeInfo* type) {
    if (type->isArray()) return type->decayedType();
    if (type->isFunction()) return type->pointerTo(nullptr, node);
    return type;
  };
  if (x->isNullConstant()) return decayed(y);
  if (y->isNullConstant()) return decayed(x);
  if (pointsToVoid(x) && isPointerArrayOrFunction(y)) return x;
  if (pointsToVoid(y) && isPointerArrayOrFunction(x)) return y;
  if (isPlainPointer(x) && y->isArray() && ranksTo(y->baseType, x->baseType, node)) return x;
  if (isPlainPointer(y) && x->isArray() && ranksTo(x->baseType, y->baseType, node)) return y;
  if (isPlainPointer(x) && y->isFunction() && ranksTo(y, x->baseType, node)) return x;
  if (isPlainPointer(y) && x->isFunction() && ranksTo(x, y->baseType, node)) return y;
  if (!isPlainPointer(x) || !isPlainPointer(y)) return undefinedType;
  if (ranksTo(x->baseType, y->baseType, node)) {
    bool innermostDiffer = false;
    int32_t answer = x->compareQualification(y, innermostDiffer);
    if (answer == 1 && !innermostDiffer) return y;
    if (answer == 3 && !innermostDiffer) return x;
  }
  CpppTypeInfo* xPointee = x->baseType;
  CpppTypeInfo* yPointee = y->baseType;
  // Pointers to one type in two qualifications, neither holding the other
  // (const int * and volatile int *), meet in the pointer to the type with
  // both qualifications.
  CpppTypeInfo* pointee = xPointee->stripRefAndQual();
  if (pointee == yPointee->stripRefAndQual() && xPointee->memoryType() == yPointee->memoryType())
    return pointee
        ->typeQualify(xPointee->isConst() || yPointee->isConst(), xPointee->isVolatile() || yPointee->isVolatile(),
                      xPointee->memoryType(), nullptr, node)
        ->pointerTo(nullptr, node);
  if (xPointee->isClass() && yPointee->isClass()) {
    if (yPointee->baseClassDistance(xPointee) != 0) return x;
    if (xPointee->baseClassDistance(yPointee) != 0) return y;
  }
  return undefinedType;
}

CpppTypeInfo* CpppTypeInfo::commonReferenceType(CpppTypeInfo* other) {
  if (kind == kTypeAddress && baseType == other) return other;
  if (other->kind == kTypeAddress && other->baseType == this) return this;
  if (kind == kTypeAddress && other->kind == kTypeAddress && baseType->isClass() && other->baseType->isClass()) {
    if (other->baseType->baseClassDistance(baseType) != 0) return this;
    if (baseType->baseClassDistance(other->baseType) != 0) return other;
  }
  return undefinedType;
}

CpppTypeInfo* CpppTypeInfo::commonByConversion(CpppTypeInfo* other, CpppAst* node) {
  CpppMatch fromThis, fromOther;
  classConversion(fromThis, other, node, true);
  other->classConversion(fromOther, this, node, true);
  int32_t order = fromThis.compare(fromOther, true);
  if (order < 0) return other;
  if (order > 0 || fromThis.kind == 0) return this;
  return undefinedType;
}

int32_t CpppTypeInfo::compareQualification(CpppTypeInfo* other, bool& innermostDiffer) {
  if (!isPointerOrArray()) return 1;
  innermostDiffer = false;
  if (!other->stripRefAndQual()->isPointerOrArray()) return 5;
  std::vector<Qualifiers> mine, theirs;
  CpppTypeInfo* myInnermost = qualificationLevels(this, mine);
  CpppTypeInfo* theirInnermost = qualificationLevels(other, theirs);
  if (mine.size() != theirs.size()) return 5;
  if (myInnermost != theirInnermost) innermostDiffer = true;
  bool earlierAllConst = true;
  for (std::size_t level = 0; level < mine.size(); ++level) {
    const Qualifiers& x = mine[level];
    const Qualifiers& y = theirs[level];
    if ((x.isConst && !y.isConst) || (x.isVolatile && !y.isVolatile)) return 3;
    bool differ = x.isConst != y.isConst || x.isVolatile != y.isVolatile;
    if (differ && level > 0 && !earlierAllConst) return 4;
    earlierAllConst = earlierAllConst && y.isConst;
  }
  return 1;
}
