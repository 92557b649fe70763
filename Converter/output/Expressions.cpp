// The C text of expressions. An operator expression writes its own
// parentheses unless its parent finds them unnecessary: a chain of one
// precedence level (a+b+c, a=b=c, a?b:c?d:e) and a product inside a sum
// are written flat, since a C compiler that parses nested parentheses by
// recursion runs out of stack on a sum of 100 000 terms. Every other
// operand keeps its parentheses, also where C's precedence would give the
// same meaning but cc -Wall asks for them (a&(b==c), a<<(b+c)). Names write
// the C name of their object (members through "this->", static members
// and everything else plainly); literals write C constants of the same
// value and type: a floating constant always with its point or exponent,
// a character literal with the cast of its type, strings with every byte
// that is not printable as an octal escape and "??" broken up, so that no
// trigraph forms.
#include <cstring>
#include <memory>
#include <string_view>

#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/DeclarationServices.h"
#include "Converter/output/Naming.h"
#include "Converter/output/NodeServices.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

// The object a son refers to: the son itself when it is one, else the
// object its name refers to.
CpppObjectInfo* referredObject(CpppAst* node) {
  if (!node || node == EMPTY) return nullptr;
  if (CpppObjectInfo* object = node->asObjectInfo()) return object;
  CpppAst* referred = node->getRefObject();
  return referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
}

// The builtin operator's spelling without "operator", or null for any
// other object.
const char* builtinSpelling(CpppObjectInfo* object) {
  if (!object || !isKind(object, "Object_BuiltinFunction")) return nullptr;
  const char* text = object->identifier.text();
  return std::strncmp(text, "operator", 8) == 0 ? text + 8 : text;
}

bool isIncrementSpelling(const char* spelling) {
  return spelling && (std::strcmp(spelling, "++") == 0 || std::strcmp(spelling, "--") == 0);
}

// The operator son is the builtin "++" or "--", or their name where the
// passes left it unbound.
bool isIncrement(CpppAst* operatorSon) {
  if (CpppObjectInfo* object = referredObject(operatorSon)) return isIncrementSpelling(builtinSpelling(object));
  if (!isKind(operatorSon, "OperatorName")) return false;
  const char* text = operatorSon->getIdentifier().text();
  return std::strncmp(text, "operator", 8) == 0 && isIncrementSpelling(text + 8);
}

// The operator spelling of a unary or binary expression whose operator is
// built in, or null; the comma keeps its operator name.
const char* builtinOperator(CpppAst* node) {
  CpppAst* operatorSon = node->son(0);
  if (const char* spelling = builtinSpelling(referredObject(operatorSon))) return spelling;
  if (!isKind(operatorSon, "OperatorName") || referredObject(operatorSon)) return nullptr;
  const char* text = operatorSon->getIdentifier().text();
  return std::strncmp(text, "operator", 8) == 0 ? text + 8 : text;
}

// C precedence levels, higher binds tighter; 0: not an operator
// expression whose parentheses may be left out.
enum Level : int32_t {
  kNoLevel = 0,
  kComma = 1,        // ,
  kAssignment = 2,   // = += -= ... (right-associative)
  kConditional = 3,  // ?: (right-associative)
  kLogicalOr = 4,    // ||
  kLogicalAnd = 5,   // &&
  kBitOr = 6,        // |
  kBitXor = 7,       // ^
  kBitAnd = 8,       // &
  kEquality = 9,     // == !=
  kRelational = 10,  // < <= > >=
  kShift = 11,       // << >>
  kAdditive = 12,    // + -
  kMultiplicative = 13,  // * / %
};

struct SpellingLevel {
  const char* spelling;
  Level level;
};

constexpr SpellingLevel kBinaryLevels[] = {
    {",", kComma},        {"=", kAssignment},   {"+=", kAssignment},  {"-=", kAssignment},
    {"*=", kAssignment},  {"/=", kAssignment},  {"%=", kAssignment},  {"<<=", kAssignment},
    {">>=", kAssignment}, {"&=", kAssignment},  {"^=", kAssignment},  {"|=", kAssignment},
    {"||", kLogicalOr},   {"&&", kLogicalAnd},  {"|", kBitOr},        {"^", kBitXor},
    {"&", kBitAnd},       {"==", kEquality},    {"!=", kEquality},    {"<", kRelational},
    {"<=", kRelational},  {">", kRelational},   {">=", kRelational},  {"<<", kShift},
    {">>", kShift},       {"+", kAdditive},     {"-", kAdditive},     {"*", kMultiplicative},
    {"/", kMultiplicative}, {"%", kMultiplicative},
};

// The level of an expression written in C operator form: a binary
// expression of a builtin operator (not the postfix increment) or a
// conditional expression, with all its sons.
Level operatorLevel(CpppAst* node) {
  if (!node || node == EMPTY || node->error || node->semError) return kNoLevel;
  if (cpppNodeAs<CpppAst_IfThenExpr>(node)) return node->sonCount() >= 4 ? kConditional : kNoLevel;
  if (!cpppNodeAs<CpppAst_BinaryExpr>(node) || node->sonCount() < 3) return kNoLevel;
  const char* spelling = builtinOperator(node);
  if (!spelling) return kNoLevel;
  for (const SpellingLevel& entry : kBinaryLevels)
    if (entry.spelling[0] == spelling[0] && std::strcmp(entry.spelling, spelling) == 0) return entry.level;
  return kNoLevel;
}

// A comparison of a base and a derived class pointer: C compares pointers
// of one type, so the derived one is cast to the base's pointer (the base
// part is laid out first, the address is the same). The pointee to cast the
// left or the right operand to, or null.
void comparedBasePointers(CpppAst* left, CpppAst* right, CpppTypeInfo*& leftBase, CpppTypeInfo*& rightBase) {
  CpppTypeInfo* leftType = left->semExprType();
  CpppTypeInfo* rightType = right->semExprType();
  if (!leftType || !rightType || CpppTypeInfo::isUndefined(leftType) || CpppTypeInfo::isUndefined(rightType)) return;
  if (pointsToBaseOf(rightType, leftType))
    leftBase = rightType->stripRefAndQual()->baseType;
  else if (pointsToBaseOf(leftType, rightType))
    rightBase = leftType->stripRefAndQual()->baseType;
}

// The position of an operand in its parent.
enum OperandSide { kLeftOperand, kRightOperand, kCondition, kMiddleOperand, kLastOperand };

// A tighter-binding operand that needs no parentheses under its parent,
// where neither the meaning nor cc -Wall's advice needs them.
bool tighterOperandIsBare(Level parent, Level operand) {
  switch (parent) {
    case kAdditive: return operand == kMultiplicative;
    case kEquality:
    case kRelational: return operand >= kShift;
    case kLogicalOr:
    case kLogicalAnd: return operand >= kEquality;  // && inside || keeps them
    default: return false;
  }
}

// Whether the operand leaves out its parentheses under an operator of the
// parent level.
bool operandIsBare(Level parent, OperandSide side, CpppAst* operand) {
  Level level = operatorLevel(operand);
  if (level == kNoLevel || parent == kNoLevel) return false;
  switch (side) {
    case kCondition: return level >= kLogicalOr;
    // An assignment keeps its parentheses, which a condition would
    // otherwise warn about.
    case kMiddleOperand: return level > kAssignment;
    case kLastOperand: return level >= kConditional;
    default: break;
  }
  // The comma and the assignment take what binds tighter; the right
  // operand of a comma keeps the parentheses of an assignment, which a
  // condition would otherwise warn about.
  if (parent == kComma) return side == kLeftOperand || level >= kConditional;
  if (parent == kAssignment) return side == kRightOperand && level >= kAssignment;
  if (level == parent)  // left-associative; a chain of comparisons keeps them
    return side == kLeftOperand && parent != kEquality && parent != kRelational;
  return level > parent && tighterOperandIsBare(parent, level);
}

}  // namespace

bool hasOperatorForm(CpppAst* node) { return operatorLevel(node) != kNoLevel; }

namespace {

CpppTypeInfo* plainType(CpppAst* node) {
  CpppTypeInfo* type = node->semExprType();
  return type ? type->stripRefAndQual() : nullptr;
}

// A negative constant stands in parentheses, so that "a - -1" cannot
// become the token "--".
void writeSigned(CpppOutput& out, int64_t value) {
  if (value < 0) out.writeText("(");
  out.writeLong(value);
  if (value < 0) out.writeText(")");
}

// A call of an operator or conversion function left in operator form:
// the function's C name applied to the operand's address, cast to the
// function's class when the operand is of a class derived from it (a
// conversion function inherited from a base).
void writeOperatorCall(CpppOutput& out, CpppObjectInfo* function, CpppAst* operand) {
  out.writeText(function->identifier.text());
  CpppTypeInfo* type = function->type ? function->type->removeQualifier() : nullptr;
  CpppTypeInfo* owner = type && type->isNonStaticMemberFunction() ? type->memberClass() : nullptr;
  CpppTypeInfo* object = operand->semExprType();
  if (owner && object && !CpppTypeInfo::isUndefined(object) && owner != object->stripRefAndQual() &&
      owner->isBaseClassOf(object->stripRefAndQual())) {
    out.writeText("(");
    writeAddressCast(out, owner, operand, true);
    out.writeText(")");
    return;
  }
  out.writeText("(&");
  out.writeNode(operand);
  out.writeText(")");
}

// A conversion by a converting constructor: the temporary that the
// constructor's expression form builds and returns, "_opconstr_K(value)",
// the value passed by address to a reference parameter, and after it the
// defaults of the constructor's further parameters, as a call writes them.
void writeConstructorConversion(CpppOutput& out, CpppObjectInfo* function, CpppAst* operand) {
  out.writeText(std::string("_opconstr_") + function->identifier.text() + "(");
  CpppAst* types = function->type ? function->type->stripRefAndQual()->argumentTypes() : nullptr;
  if (types == EMPTY) types = nullptr;
  CpppTypeInfo* parameter = types && types->sonCount() > 1 ? types->son(1)->asTypeInfo() : nullptr;
  if (parameter && parameter->isReference()) {
    writeReferenceAddress(out, operand, parameter);
  } else {
    out.writeNode(operand);
  }
  CpppAst* defaults = function->definition();
  if (types && defaults && !isEmptyExpression(defaults)) {
    for (int32_t k = 2; k < types->sonCount() && k < defaults->sonCount(); ++k) {
      CpppTypeInfo* further = types->son(k)->asTypeInfo();
      if (!further || further->kind == kTypeEllipsis || isEmptyExpression(defaults->son(k))) break;
      out.writeText(",");
      writeArgument(out, defaults->son(k), further);
    }
  }
  out.writeText(")");
}

}  // namespace

namespace {

// The null pointer constant, or its implicit conversion to a pointer.
bool isNullPointerConstant(CpppAst* operand) {
  CpppTypeInfo* type = operand->semExprType();
  if (type && type->isNullConstant()) return true;
  auto* cast = cpppNodeAs<CpppAst_BuiltinCast>(operand);
  if (!cast || !cast->implicitCast || cast->sonCount() < 2) return false;
  CpppTypeInfo* converted = cast->son(1)->semExprType();
  return converted && converted->isNullConstant();
}

bool isFunctionValue(CpppAst* operand) {
  CpppTypeInfo* type = plainType(operand);
  return type && (type->isFunction() || type->isFunctionPointer());
}

// A C++ lvalue that C takes as a value only: a conditional choosing
// between two objects, a comma expression ending in a scalar object. Where
// C needs the object (an assignment's left, an increment's operand, an
// address), it is reached through the address of each object it may be:
// *(c ? &a : &b), *(x, &a).
bool isValueOnlyInC(CpppAst* node) {
  if (auto* choice = cpppNodeAs<CpppAst_IfThenExpr>(node)) return choice->objectChoice && choice->sonCount() >= 4;
  if (std::string_view(node->kindName) != "CommaExpr" || node->sonCount() < 3 || !node->isLvalue()) return false;
  CpppTypeInfo* type = node->son(2)->semExprType();
  if (!type || CpppTypeInfo::isUndefined(type) || type->isBitField()) return false;
  CpppTypeInfo* plain = type->stripRefAndQual();
  return !plain->isClassOrUnion() && !plain->isArray() && !plain->isBitField() && !plain->isBitOrSfrType() &&
         !plain->isFunction();
}

// The object an implicit qualification conversion leaves in place.
CpppAst* withoutImplicitCasts(CpppAst* node) {
  for (auto* cast = cpppNodeAs<CpppAst_BuiltinCast>(node); cast && cast->implicitCast && cast->sonCount() > 1;
       cast = cpppNodeAs<CpppAst_BuiltinCast>(node))
    node = cast->son(1);
  return node;
}

// Writes the address of an lvalue: of a choice between objects the choice
// of their addresses, of a comma expression its left and the address of
// its right, else "&" and the object.
void writeObjectAddress(CpppOutput& out, CpppAst* node) {
  node = withoutImplicitCasts(node);
  if (!isValueOnlyInC(node)) {
    out.writeText("(&");
    out.writeOperand(node, false);
    out.writeText(")");
    return;
  }
  out.writeText("(");
  out.writeOperand(node->son(1), false);
  if (cpppNodeAs<CpppAst_IfThenExpr>(node)) {
    out.writeText(" ? ");
    writeObjectAddress(out, node->son(2));
    out.writeText(" : ");
    writeObjectAddress(out, node->son(3));
  } else {
    out.writeText(", ");
    writeObjectAddress(out, node->son(2));
  }
  out.writeText(")");
}

// Writes an operand C must take as an object.
void writeObject(CpppOutput& out, CpppAst* node, bool bare) {
  if (!isValueOnlyInC(withoutImplicitCasts(node))) {
    out.writeOperand(node, bare);
    return;
  }
  out.writeText("(*");
  writeObjectAddress(out, node);
  out.writeText(")");
}

// A branch of a conditional: a null pointer constant beside a function is
// written "((void *)0)", which C takes as the same null pointer constant
// and sdcc, unlike the bare 0, accepts beside a function ("indirections to
// different types conditional operator"); a cast to the function's pointer
// type it refuses too.
void writeBranch(CpppOutput& out, CpppAst* branch, CpppAst* other, OperandSide side) {
  if (isNullPointerConstant(branch) && isFunctionValue(other)) {
    out.writeText("((void *)0)");
    return;
  }
  out.writeOperand(branch, operandIsBare(kConditional, side, branch));
}

}  // namespace

void CpppAst_IfThenExpr::cOutputNode(CpppOutput& out) {
  bool bare = out.takeBareRequest();
  if (operatorLevel(this) == kNoLevel) {
    out.writeTemplate("( %1 ? %2 : %3 )", this);
    return;
  }
  out.writeTemplate(bare ? "" : "( ", this);
  out.writeOperand(son(1), operandIsBare(kConditional, kCondition, son(1)));
  out.writeTemplate(" ? ", this);
  writeBranch(out, son(2), son(3), kMiddleOperand);
  out.writeTemplate(" : ", this);
  writeBranch(out, son(3), son(2), kLastOperand);
  if (!bare) out.writeTemplate(" )", this);
}

void CpppAst_ExprList::cOutputNode(CpppOutput& out) {
  for (int32_t i = 0; i < sonCount(); ++i) {
    if (i > 0) out.writeText(", ");
    out.writeNode(son(i));
  }
}

namespace {

bool isBoolOperand(CpppAst* operand) {
  CpppTypeInfo* type = plainType(operand);
  return type && !CpppTypeInfo::isUndefined(type) && type->basicKind() == kTypeBool;
}

// A bool stepped up becomes true: the prefix form, and the postfix form of
// an expression statement, write "(b = 1)"; the postfix form whose value
// is used "(b ? 1 : (b = 1, 0))", which yields the old value. That form
// reads its operand twice; the semantic pass has put an operand with side
// effects behind a pointer temporary, and one it could not (a bit-field
// reached through an erroneous object) keeps C's own increment.
bool writeBoolIncrement(CpppOutput& out, CpppAst* increment, CpppAst* operand, bool postfix) {
  const char* spelling = builtinOperator(increment);
  if (!spelling || std::strcmp(spelling, "++") != 0 || !isBoolOperand(operand)) return false;
  // The statement's value may be the comma that sets the step's pointer
  // temporary first.
  const CpppAst* discarded = out.discardedValue;
  if (discarded && isKind(discarded, "CommaExpr") && discarded->sonCount() >= 3) discarded = const_cast<CpppAst*>(discarded)->son(2);
  if (!postfix || discarded == increment) {
    out.writeText("(");
    writeObject(out, operand, false);
    out.writeText(" = 1)");
    return true;
  }
  if (!CpppExpressions::readsAlikeTwice(operand)) return false;
  out.writeText("(");
  writeObject(out, operand, false);
  out.writeText(" ? 1 : (");
  writeObject(out, operand, false);
  out.writeText(" = 1, 0))");
  return true;
}

}  // namespace

// Also the comma and the logical operators; a postfix increment's son 2 is
// a dummy operand.
void CpppAst_BinaryExpr::cOutputNode(CpppOutput& out) {
  bool bare = out.takeBareRequest();
  if (Level level = operatorLevel(this)) {
    CpppTypeInfo* leftBase = nullptr;
    CpppTypeInfo* rightBase = nullptr;
    if (level == kEquality || level == kRelational) comparedBasePointers(son(1), son(2), leftBase, rightBase);
    out.writeTemplate(bare ? "" : "(", this);
    if (leftBase)
      writeAddressCast(out, leftBase, son(1), false);
    else if (level == kAssignment)
      writeObject(out, son(1), operandIsBare(level, kLeftOperand, son(1)));
    else
      out.writeOperand(son(1), operandIsBare(level, kLeftOperand, son(1)));
    out.writeNode(son(0));
    if (rightBase)
      writeAddressCast(out, rightBase, son(2), false);
    else
      out.writeOperand(son(2), operandIsBare(level, kRightOperand, son(2)));
    if (!bare) out.writeText(")");
    return;
  }
  if (isIncrement(son(0))) {
    if (writeBoolIncrement(out, this, son(1)->stripCasts(), true)) return;
    out.writeTemplate("(", this);
    writeObject(out, son(1)->stripCasts(), false);
    out.writeTemplate("%0)", this);
    return;
  }
  out.writeTemplate("(%1%0%2)", this);
}

void CpppAst_UnaryExpr::cOutputNode(CpppOutput& out) {
  CpppObjectInfo* function = referredObject(son(0));
  if (function && function->kind == kObjectInherited) {
    CpppObjectInfo* original = function;
    for (int32_t guard = 0; original && original->kind == kObjectInherited && guard < 1024; ++guard)
      original = original->originalObject();
    if (original && original->kind == kObjectFunction && original->conversionFlag)
      writeOperatorCall(out, original, son(1));
    return;
  }
  if (isIncrement(son(0))) {
    if (writeBoolIncrement(out, this, son(1)->stripCasts(), false)) return;
    out.writeTemplate("(%0", this);
    writeObject(out, son(1)->stripCasts(), false);
    out.writeText(")");
    return;
  }
  if (function && function->kind == kObjectFunction && static_cast<CpppAst_Object_Function*>(function)->constructorFlag) {
    writeConstructorConversion(out, function, son(1));
    return;
  }
  if (function && function->kind == kObjectFunction) {
    if (!builtinSpelling(function)) {
      writeOperatorCall(out, function, son(1));
      return;
    }
  }
  out.writeTemplate("(%0%1)", this);
}

// The address of a derived object taken as its base's address (a reference
// bound to it) is cast to the base pointer.
void CpppAst_AddrExpr::cOutputNode(CpppOutput& out) {
  CpppTypeInfo* type = semExprType();
  if (out.typeMode != 1 && sonCount() > 1 && isValueOnlyInC(withoutImplicitCasts(son(1)))) {
    writeObjectAddress(out, son(1));
    return;
  }
  if (out.typeMode == 1 || !type || CpppTypeInfo::isUndefined(type) || !addressesBaseOf(type, son(1)->semExprType())) {
    CpppAst_UnaryExpr::cOutputNode(out);
    return;
  }
  writeBaseCastOpening(out, type->stripRefAndQual()->baseType);
  CpppAst_UnaryExpr::cOutputNode(out);
  out.writeText(")");
}

void CpppAst_IndexExpr::cOutputNode(CpppOutput& out) {
  out.writeTemplate(writesBareCast(son(1)) ? "((%1)[%2])" : "(%1[%2])", this);
}

void CpppAst_New::cOutputNode(CpppOutput& out) {
  out.writeTemplate("new ", this);
  if (son(2)->sonCount() > 0) out.writeTemplate("( %2 ) ", this);
  out.writeTemplate("%1", this);
  if (son(3)->sonCount() > 0) out.writeTemplate("( %3 ) ", this);
}

void CpppAst_Delete::cOutputNode(CpppOutput& out) {
  out.writeText("delete ");
  out.writeNode(son(1));
}

void CpppAst_DeleteArray::cOutputNode(CpppOutput& out) {
  out.writeText("delete [] ");
  out.writeNode(son(1));
}

void CpppAst_Sizeof::cOutputNode(CpppOutput& out) { out.writeTemplate("sizeof( %0 )", this); }

void CpppAst_SizeofType::cOutputNode(CpppOutput& out) { out.writeTemplate("sizeof( %1 )", this); }

// The member is named as in its class, never through "this". The member
// of the object at address 0 is reached by "(*p).m" rather than "p->m",
// which C defines alike: sdcc fails on the cast of "&((T *)0)->m" to an
// integer outside a constant's initialiser ("validateOpTypeConst failed")
// and folds the other to the offset.
void CpppAst_Offsetof::cOutputNode(CpppOutput& out) {
  auto implicitThis = std::make_shared<bool>(true);
  out.then([implicitThis](CpppOutput& o) {
    *implicitThis = o.implicitThis;
    o.implicitThis = false;
  });
  out.writeTemplate("(unsigned int)&((*(%0 *)0).%1)", this);
  out.then([implicitThis](CpppOutput& o) { o.implicitThis = *implicitThis; });
}

// The count header's bytes: sizeof(int), or E's alignment when that is
// larger. A structure of a char and an E is larger than E by E's
// alignment, which C89 has no other word for; on the 8051 it is 1.
void CpppAst_ArrayHeaderSize::cOutputNode(CpppOutput& out) {
  CpppTypeInfo* element = son(0)->asTypeInfo();
  if (!element) {
    out.writeText("sizeof( int )");
    return;
  }
  std::string alignment =
      "(sizeof(struct { char _c; " + renderType(out, element, "_e") + "; })-sizeof( " + renderType(out, element, "") + " ))";
  out.writeText("(" + alignment + ">sizeof( int ) ? " + alignment + " : sizeof( int ))");
}

namespace {

// The first field of a class's C struct: the base part, the table pointer
// or the first data member, as the class definition writes them.
CpppTypeInfo* firstFieldType(CpppTypeInfo* cls) {
  CpppScope* members = cls->classScope();
  if (!members) return nullptr;
  for (int32_t i = 1; i < members->sonCount(); ++i) {
    CpppObjectInfo* member = members->son(i)->asObjectInfo();
    if (!member || member->kind != kObjectVariable) continue;
    CpppAst* storage = member->storageClass();
    if (storage == CpppSpec::storageField || storage == CpppSpec::storageAnonMember ||
        storage == CpppSpec::storageAnonHolder)
      return member->type;
  }
  return nullptr;  // the "_DUMMY" filler, a char
}

// The braces C expects around a lone value in the brace of the type before
// it reaches a scalar: one per struct, union, array or member-pointer
// record that stands first in the layout. A derived object's struct starts
// with its base part, so its placeholder zero is "{ { 0 } }", not "{ 0 }"
// (which cc -Wall reads as missing braces). The walk follows the first
// fields with a loop, so the nesting of the classes sets no stack depth.
int32_t innerBraces(CpppTypeInfo* type) {
  int32_t depth = 0;
  for (CpppTypeInfo* level = type->stripRefAndQual();;) {
    CpppTypeInfo* first = nullptr;
    if (level->isClassOrUnion())
      first = firstFieldType(level);
    else if (level->isArray())
      first = level->baseType;
    if (!first || first->isReference()) return depth;  // a reference is a pointer in C
    first = first->stripRefAndQual();
    if (first->kind == kTypeMemberPointer) return depth + 1;  // a record of scalars
    if (!first->isClassOrUnion() && !first->isArray()) return depth;
    ++depth;
    level = first;
  }
}

}  // namespace

// A brace with its nesting: "{ " the elements separated by ", " " }". The
// brace of a scalar element (one value, typed as a scalar, or a string for
// a char array) is written as its value alone, so that C sees one brace per
// array and class level, as it expects; the lone value of a record whose
// first field is itself a record or an array (a placeholder zero) gets the
// braces of those levels too. Nested braces are sons the writer queues, so
// deep lists take no stack.
void CpppAst_SetIniter::cOutputNode(CpppOutput& out) {
  CpppAst* values = son(0);
  CpppTypeInfo* type = semExprType();
  bool typed = type && !CpppTypeInfo::isUndefined(type);
  // A member pointer is a record in C: its value keeps its brace, so the
  // members after it in an enclosing brace keep their places. A reference
  // member, to a class too, is a pointer.
  bool record = typed && !type->isReference() &&
                (type->isClassOrUnion() || type->stripRefAndQual()->kind == kTypeMemberPointer);
  if (typed && !record && values->sonCount() == 1 && !isKind(values->son(0), "SetIniter")) {
    out.writeNode(values->son(0));
    return;
  }
  int32_t inner = 0;
  if (record && values->sonCount() == 1 && !isKind(values->son(0), "SetIniter")) inner = innerBraces(type);
  out.writeText("{ ");
  for (int32_t i = 0; i < inner; ++i) out.writeText("{ ");
  for (int32_t i = 0; i < values->sonCount(); ++i) {
    if (i > 0) out.writeText(", ");
    out.writeNode(values->son(i));
  }
  for (int32_t i = 0; i < inner; ++i) out.writeText(" }");
  out.writeText(" }");
}

void CpppAst_QualName::cOutputNode(CpppOutput& out) {
  for (int32_t i = 0; i < baseLevels; ++i) out.memberPrefix += "_base_struct.";
  out.writeTemplate("%1", this);
}

void CpppAst_RootQualName::cOutputNode(CpppOutput& out) { out.writeTemplate("%0", this); }

// ---------------------------------------------------------------- names

void CpppAst_SimpleName::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  CpppObjectInfo* object = referredObject(sonCount() > 0 ? son(0) : refObject);
  std::string prefix = std::move(out.memberPrefix);
  out.memberPrefix.clear();
  if (!object) {  // a label, or a name the passes left unbound
    const char* text = identifier.text();
    // An operator the passes left as its name is written as its C text.
    if (isKind(this, "OperatorName") && std::strncmp(text, "operator", 8) == 0) text += 8;
    out.writeText(text);
    return;
  }
  if (object->kind == kObjectEnumerant) {
    out.writeText("  ");
    out.writeNode(object);
    return;
  }
  if (object->kind != kObjectVariable && object->kind != kObjectInherited) {
    out.writeText(object->identifier.text());
    return;
  }
  std::string basePath;
  CpppObjectInfo* final = object;
  for (int32_t guard = 0; final->kind == kObjectInherited && guard < 1024; ++guard) {
    CpppObjectInfo* original = final->originalObject();
    if (!original || original == final) break;
    final = original;
  }
  // An inherited member records the class that declares it, not the
  // classes between: one base part per level of derivation.
  if (final != object) {
    CpppTypeInfo* derived = CpppScope::isClassScope(object->scope) ? object->scope->owner : nullptr;
    CpppTypeInfo* declaring = CpppScope::isClassScope(final->scope) ? final->scope->owner : nullptr;
    int32_t levels = baseSteps(derived, declaring);
    for (int32_t i = 0; i < (levels > 0 ? levels : 1); ++i) basePath += "_base_struct.";
  }
  if (final->kind == kObjectEnumerant) {
    out.writeText("  ");
    out.writeNode(final);
    return;
  }
  const char* name = final->identifier.text();
  CpppAst* storage = final->storageClass();
  bool inClass = CpppScope::isClassScope(final->scope);
  // A class's anonymous union is a field too: its holder is named when the
  // constructor makes it.
  bool member = storage == CpppSpec::storageField ||
                (inClass && (storage == CpppSpec::storageAnonMember || storage == CpppSpec::storageAnonHolder));
  if (!member) {
    if (inClass) out.dataMemberWritten = false;
    // The target of a store that binds a reference to an address names the
    // pointer itself, not what it points to. The name is written from its
    // record: most names are variables', and a copy of each cost an
    // allocation.
    std::string_view text(name);
    bool binding = extrasOrDefaults().nameFlag && text.size() > 3 && text.compare(0, 2, "(*") == 0;
    out.writeText(binding ? text.substr(2, text.size() - 3) : text);
    return;
  }
  std::string text = name;
  out.dataMemberWritten = true;
  // A reference member's text is "(*name)"; the target of a store that
  // binds it (a constructor's initialisation, a copy) names the pointer.
  bool reference = final->type && final->type->isReference() && !extrasOrDefaults().nameFlag;
  std::string bare = final->type && final->type->isReference() && text.size() > 3 ? text.substr(2, text.size() - 3) : text;
  if (!reference) text = bare;
  if (out.implicitThis) {
    // The object is the member function's "this" parameter, under the C
    // name every parameter takes.
    const std::string self = std::string(nameMap().cNameFor(parameterName("this", "arg"), 8).text()) + "->";
    if (reference) {
      out.writeText("(*(" + self + prefix + basePath + text.substr(text.size() > 3 ? 2 : 0) + ")");
    } else {
      out.writeText("(" + self + prefix + basePath + text + ")");
    }
  } else {
    out.writeText(prefix + basePath + (reference ? bare : text));
    out.referenceMemberWritten = reference;
  }
}

// ---------------------------------------------------------------- literals

void CpppAst_Integer::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  CpppTypeInfo* type = plainType(this);
  // An unsigned literal keeps its suffix: the C compiler's arithmetic
  // conversions of the other operand depend on it (-1 < 10U is false).
  if (type && (type->kind == kTypeUnsignedLong || type->kind == kTypeUnsignedInt)) {
    out.writeUnsigned(static_cast<uint32_t>(value));
    out.writeText(type->kind == kTypeUnsignedLong ? "UL" : "U");
    return;
  }
  // No source literal has a char or short type: such a constant is a fold,
  // written as the value its type holds. (An int literal keeps its value:
  // the literal types do not follow the 16-bit int.)
  int32_t kind = type ? type->kind : 0;
  bool narrow = kind == kTypeChar || kind == kTypeSignedChar || kind == kTypeUnsignedChar || kind == kTypeShort ||
                kind == kTypeSignedShort || kind == kTypeUnsignedShort;
  writeSigned(out, narrow ? CpppExpressions::heldValue(type, value) : value);
}

namespace {

// A named object, array or function (a member's included), with no
// effect to evaluate.
bool isNamed(CpppAst* node) {
  while (isKind(node, "MemPtrExpr") && node->sonCount() > 1) node = node->son(1);
  return isKind(node, "SimpleName") || node->asObjectInfo();
}

// A named array or function, or the address of a named object, tested as
// a bool: the address is never null, and C compilers warn of the test.
bool namesAnAddress(CpppAst* operand) {
  if (isKind(operand, "AddrExpr") && operand->sonCount() > 1) return isNamed(operand->son(1));
  CpppTypeInfo* type = operand->semExprType();
  if (CpppTypeInfo::isUndefined(type) || !isNamed(operand)) return false;
  type = type->stripRefAndQual();
  if (type->isArray() || type->isFunction()) return true;
  CpppAst* referred = operand->getRefObject();
  CpppObjectInfo* object = referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
  return object && object->kind == kObjectFunction;
}

}  // namespace

void CpppAst_Boolean::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  if (sonCount() > 1 && !isEmptyExpression(son(1)) && !namesAnAddress(son(1)))
    out.writeTemplate("( (%1 ) ? 1 : 0)", this);
  else if (sonCount() > 1 && !isEmptyExpression(son(1)))
    out.writeInt(1);
  else
    out.writeInt(value ? 1 : 0);
}

void CpppAst_Float::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  if (value < 0) out.writeText("(");
  out.writeDouble(value);
  if (value < 0) out.writeText(")");
}

// A char literal keeps its type through the cast; a literal of type int (a
// multi-character literal) is its int value.
void CpppAst_Character::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  CpppTypeInfo* type = plainType(this);
  if (!type || type->kind == kTypeChar) {
    out.writeText("(char)");
    out.writeLong(value);
    return;
  }
  writeSigned(out, value);
}

void CpppAst_String::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  if (!out.lineMapping) {
    out.writeRaw(text);
    return;
  }
  out.writeRaw(cStringLiteral(text, wide != 0));
}

void CpppAst_Object_BuiltinFunction::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  if (const char* spelling = builtinSpelling(this)) out.writeText(spelling);
}

void CpppAst_Object_Enumerant::cOutputNode(CpppOutput& out) {
  if (valueNode && valueNode != EMPTY) out.then([node = valueNode](CpppOutput& o) { node->cOutputNode(o); });
}

// ---------------------------------------------------------------- string text

std::string cStringLiteral(const std::string& text, bool wide) {
  std::string out = wide ? "L\"" : "\"";
  size_t step = wide ? 2 : 1;
  bool lastQuestion = false;
  for (size_t i = 0; i + step <= text.size(); i += step) {
    uint32_t value = static_cast<unsigned char>(text[i]);
    if (wide) value = (value << 8) | static_cast<unsigned char>(text[i + 1]);
    if (value == '?' && lastQuestion) out += '\\';
    lastQuestion = value == '?';
    if (value == '"' || value == '\\') {
      out += '\\';
      out += static_cast<char>(value);
    } else if (value <= 0xFF) {
      appendCharEscape(out, static_cast<unsigned char>(value));
    } else {
      // Above the octal escapes' reach: a hex escape, and the literal
      // broken behind it so that no following character joins the escape.
      static const char digits[] = "0123456789abcdef";
      out += "\\x";
      for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 15];
      out += "\" L\"";
    }
  }
  out += '"';
  return out;
}
