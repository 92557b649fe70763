// Constants: the literal types the front end's literal makers ask for, the
// constant questions of names and operator expressions, and the folds of
// built-in casts. No value is invented: a sizeof, or an operator
// expression over constants that did not fold, is constant with its value
// unknown (semConstValue's known flag clear), and no caller may use the
// value then.
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "Converter/frontend/NodeCast.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Match.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/SemContext.h"

namespace CpppExpressions {

namespace {

CpppTypeInfo* keywordPrimitive(const char* keyword) {
  using namespace CpppTypes;
  struct Row {
    const char* keyword;
    CpppAst_Type_Primitive** type;
  };
  static const Row rows[] = {{"int", &intType},           {"long", &longType},
                             {"unsigned int", &unsignedIntType}, {"unsigned long", &unsignedLongType},
                             {"char", &charType},         {"unsigned short", &unsignedShortType},
                             {"bool", &boolType},         {"float", &floatType},
                             {"double", &doubleType},     {"long double", &longDoubleType}};
  for (const Row& row : rows)
    if (std::strcmp(row.keyword, keyword) == 0) return *row.type;
  return nullptr;
}

CpppTypeInfo* constOf(CpppTypeInfo* type) {
  return type->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr);
}

// The parse's node numbering must not depend on what an earlier parse of
// the same process made: a literal type the parse makes takes no number of
// the parse's run (the next node gets the number it would have had) but a
// number of its own, a function of the type alone, so a source dumps the
// same ids whether or not its literal types already existed.
class StableNumbers {
 public:
  StableNumbers() : saved_(cpppState().nextSerial) {}
  // Renumbers the nodes made since construction: node gets `number`, its
  // sons made with it the numbers after it.
  void assign(CpppAst* node, uint32_t number) {
    if (cpppState().nextSerial == saved_) return;  // nothing new
    node->serial = number;
    for (int32_t i = 0; i < node->sonCount(); ++i)
      if (node->son(i)->serial >= saved_ && node->son(i)->serial < cpppState().nextSerial)
        node->son(i)->serial = number + 1 + static_cast<uint32_t>(i);
    cpppState().nextSerial = saved_;
  }

 private:
  uint32_t saved_;
};

CpppAst* literalTypeHook(const char* keyword, bool nullForm) {
  CpppTypeInfo* type = keyword ? keywordPrimitive(keyword) : nullptr;
  if (!type) return nullptr;
  if (nullForm) type = type->nullConstantType();
  StableNumbers numbers;
  CpppTypeInfo* qualified = constOf(type);
  numbers.assign(qualified, 0x80000000u | (type->serial << 4));
  return qualified;
}

CpppAst* stringTypeHook(bool wide, int32_t elements) {
  CpppTypeInfo* element = wide ? CpppTypes::unsignedShortType : CpppTypes::charType;
  StableNumbers numbers;
  CpppTypeInfo* array = element->arrayOf(elements, nullptr, nullptr, false);
  numbers.assign(array, 0xC0000000u | ((static_cast<uint32_t>(elements) & 0x0FFFFFFFu) << 2) | (wide ? 2u : 0u));
  return array;
}

}  // namespace

void setNoMatch(CpppMatch& match) { match.set(10); }

void installLiteralHooks() {
  cpppState().hooks.literalType = &literalTypeHook;
  cpppState().hooks.stringType = &stringTypeHook;
  cpppState().hooks.setNoMatch = &setNoMatch;
}

void removeLiteralHooks() {
  cpppState().hooks.literalType = nullptr;
  cpppState().hooks.stringType = nullptr;
  cpppState().hooks.setNoMatch = nullptr;
}

}  // namespace CpppExpressions

// ---------------------------------------------------------------- names

namespace {

// The object a name stands for; a member reached through a base class
// (an enumerator of the base, say) is the base's own declaration.
CpppObjectInfo* boundObject(CpppAst_SimpleName* name) {
  CpppObjectInfo* object = name->refObject ? name->refObject->asObjectInfo() : nullptr;
  while (object && object->kind == kObjectInherited && object->originalObject()) object = object->originalObject();
  return object;
}

bool hasConstType(CpppObjectInfo* object) { return object->type && object->type->isConst(); }

// The innermost operand of a chain of built-in casts.
CpppAst* belowBuiltinCasts(CpppAst* node) {
  while (std::string_view(node->kindName) == "BuiltinCast") node = node->son(1);
  return node;
}

}  // namespace

bool CpppAst_SimpleName::getIntConstant(int32_t& v) {
  v = 0;
  CpppObjectInfo* object = boundObject(this);
  if (!object) return false;
  if (object->kind == kObjectEnumerant) return object->enumValue()->getIntConstant(v);
  if (object->kind == kObjectVariable && hasConstType(object) && belowBuiltinCasts(object->definition()) != this)
    return object->definition()->getIntConstant(v);
  return false;
}

bool CpppAst_SimpleName::getFloatConstant(double& v) {
  v = 0.0;
  CpppObjectInfo* object = boundObject(this);
  if (!object || object->kind != kObjectVariable || !hasConstType(object)) return false;
  if (belowBuiltinCasts(object->definition()) == this) return false;
  return object->definition()->getFloatConstant(v);
}

bool CpppAst_SimpleName::semConstValue(int32_t& v, bool& known) {
  v = -1;
  known = false;
  CpppObjectInfo* object = boundObject(this);
  if (!object) return false;
  CpppAst* definition = object->definition();
  if (belowBuiltinCasts(definition) == this) return false;
  if (object->kind == kObjectEnumerant || (object->kind == kObjectVariable && hasConstType(object)))
    return definition->semConstValue(v, known);
  return false;
}

CpppAst* CpppAst_SimpleName::semResultObject() {
  CpppObjectInfo* object = boundObject(this);
  if (!object || object->kind != kObjectVariable || !object->isConstantVariable()) return EMPTY;
  // Only a scalar constant stands for its value: a constant structure or
  // array initialised by a brace list stays the object it names.
  CpppTypeInfo* held = object->type ? object->type->stripRefAndQual() : nullptr;
  if (held && (held->isClassOrUnion() || held->isArray())) return EMPTY;
  CpppAst* definition = object->definition();
  if (belowBuiltinCasts(definition) == this) return EMPTY;
  // The initializer now stands in two places: shared, so neither deletes it.
  definition->setShared();
  return definition;
}

// ---------------------------------------------------------------- operator expressions

// The operands are walked with a work stack: an operand that is itself an
// operator expression (not a call) or a conditional is opened here rather
// than asked, so a sum of a million terms costs no stack per term.
// Son 0 of both kinds is the operator's name; the rest are operands.
static bool operandsConstant(CpppAst* root) {
  std::vector<CpppAst*> work{root};
  while (!work.empty()) {
    CpppAst* expression = work.back();
    work.pop_back();
    for (int32_t i = 1; i < expression->sonCount(); ++i) {
      CpppAst* operand = belowBuiltinCasts(expression->son(i));
      std::string_view kind = operand->kindName.c_str();
      if (kind == "Sizeof" || kind == "SizeofType" || kind == "Integer") continue;
      auto* nested = cpppNodeAs<CpppAst_OperExpr>(operand);
      if ((nested && !cpppNodeAs<CpppAst_CallExpr>(operand)) || kind == "IfThenExpr") {
        work.push_back(operand);
        continue;
      }
      int32_t inner = 0;
      bool innerKnown = false;
      if (!operand->semConstValue(inner, innerKnown)) return false;
    }
  }
  return true;
}

bool CpppAst_OperExpr::semConstValue(int32_t& value, bool& known) {
  known = false;
  // Constant, but not folded: the value is not known here.
  value = operandsConstant(this) ? 1 : -1;
  return value == 1;
}

// A conditional over constants is a constant expression as in C++
// (`(bit) < 8 ? 1 << bit : 0` in an enumerator); its value is left to the
// C compiler like any operator expression that did not fold.
bool CpppAst_IfThenExpr::semConstValue(int32_t& value, bool& known) {
  known = false;
  value = operandsConstant(this) ? 1 : -1;
  return value == 1;
}

CpppAst* CpppAst_OperExpr::semResultObject() {
  CpppObjectInfo* function = son(0)->asObjectInfo();
  if (!function) return EMPTY;
  CpppAst* folded = function->foldConstantCall(this);
  return folded ? folded : EMPTY;
}

// ---------------------------------------------------------------- narrowed constants

bool CpppExpressions::narrowedConstant(int32_t value, CpppTypeInfo* target, CpppMessage& message) {
  if (!target || CpppTypeInfo::isUndefined(target)) return false;
  CpppTypeInfo* plain = target->stripRefAndQual();
  const int32_t kind = plain->basicKind();
  bool unsignedKind = kind == kTypeUnsignedChar || kind == kTypeUnsignedShort || kind == kTypeUnsignedInt;
  bool signedKind = kind == kTypeChar || kind == kTypeShort || kind == kTypeInt || kind == kTypeSignedChar ||
                    kind == kTypeSignedShort || kind == kTypeSignedInt;
  const int32_t bits = plain->size;
  if ((!unsignedKind && !signedKind) || bits <= 0 || bits >= 32) return false;
  const int64_t low = -(int64_t{1} << (bits - 1)), high = (int64_t{1} << bits) - 1;
  if (value >= low && value <= high) return false;
  // The low bits; for a signed type their top one is the sign.
  const uint32_t mask = (uint32_t{1} << bits) - 1;
  int32_t becomes = static_cast<int32_t>(static_cast<uint32_t>(value) & mask);
  if (signedKind && becomes > high / 2) becomes -= static_cast<int32_t>(int64_t{1} << bits);
  message = formatMessage(110, value, plain->messageText(), becomes);
  return true;
}

// ---------------------------------------------------------------- cast folds

namespace {

CpppAst* typedLiteral(CpppAst_Expr* literal, CpppTypeInfo* type, CpppAst* position) {
  literal->addSon(type);
  literal->semSetType(type);
  literal->setPositionFrom(position);
  return literal;
}

CpppTypeInfo* constForm(CpppTypeInfo* type, bool zero) {
  if (zero && type->kind != kTypeQualified) type = type->nullConstantType();
  if (CpppTypeInfo::isUndefined(type)) return type;
  return type->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr);
}

}  // namespace

int32_t CpppExpressions::heldValue(CpppTypeInfo* type, int32_t value, bool implicit) {
  int32_t bits = 32;
  bool isSigned = true;
  switch (type->basicKind()) {
    case kTypeChar: case kTypeSignedChar: bits = 8; break;
    case kTypeUnsignedChar: bits = 8; isSigned = false; break;
    case kTypeShort: case kTypeSignedShort: bits = 16; break;
    case kTypeUnsignedShort: bits = 16; isSigned = false; break;
    case kTypeInt: case kTypeSignedInt: case kTypeUnsignedInt:
      if (implicit) return value;
      bits = 16;
      isSigned = type->basicKind() != kTypeUnsignedInt;
      break;
    default: return value;  // long, unsigned long and the rest hold all 32 bits
  }
  uint32_t mask = (1u << bits) - 1u;
  uint32_t low = static_cast<uint32_t>(value) & mask;
  if (isSigned && (low & (1u << (bits - 1)))) low |= ~mask;
  return static_cast<int32_t>(low);
}

CpppAst* CpppExpressions::foldedIntegral(CpppTypeInfo* target, int32_t value, CpppAst* at, bool implicit) {
  CpppTypeInfo* plain = target->stripRefAndQual();
  value = heldValue(plain, value, implicit);
  return typedLiteral(new CpppAst_Integer(value), constForm(plain, value == 0), at);
}

CpppAst* CpppExpressions::integerLiteral(int32_t value, CpppTypeInfo* carried, CpppAst* at) {
  return typedLiteral(new CpppAst_Integer(value), carried, at);
}

CpppAst* CpppAst_BuiltinCast::semResultObject() {
  CpppTypeInfo* target = son(0)->asTypeInfo();
  if (!target || target->isReference()) return EMPTY;
  CpppAst* operand = son(1);
  int32_t v = 0;
  double d = 0.0;
  bool isInt = operand->getIntConstant(v);
  bool isFloat = !isInt && operand->getFloatConstant(d);
  if (target->isIntegral() || target->basicKind() == kTypeBool) {
    if (target->basicKind() == kTypeBool && (isInt || isFloat)) {
      bool truth = isInt ? v != 0 : d != 0.0;
      return typedLiteral(new CpppAst_Boolean(truth ? "true" : "false"), CpppTypes::boolType, this);
    }
    if (isFloat) {
      // Truncation toward zero; a value no 32-bit integer holds stays a cast.
      if (!(d > -2147483649.0 && d < 4294967296.0)) return EMPTY;
      v = d < 0 ? static_cast<int32_t>(d) : static_cast<int32_t>(static_cast<uint32_t>(d));
      isInt = true;
    }
    if (isInt) return CpppExpressions::foldedIntegral(target, v, this, implicitCast != 0);
  }
  if (target->isFloating() && (isInt || isFloat)) {
    double value = isFloat ? d : static_cast<double>(v);
    return typedLiteral(new CpppAst_Float(value), constForm(target->stripRefAndQual(), false), this);
  }
  if (target->basicKind() == kTypeBool) {
    if (std::string_view(operand->kindName) == "SimpleName") {
      auto* name = static_cast<CpppAst_SimpleName*>(operand);
      if (name->identifier.isGenerated() && name->boundTypeOf() &&
          name->boundTypeOf()->stripRefAndQual()->basicKind() == kTypeBool)
        return EMPTY;
    }
    // The truth value of the operand: the Boolean takes the cast's place.
    auto* truth = new CpppAst_Boolean();
    truth->spelling = "";
    truth->addSon(CpppTypes::boolType);
    truth->addSon(operand);
    truth->semSetType(CpppTypes::boolType);
    truth->setPositionFrom(this);
    return truth;
  }
  return EMPTY;
}
