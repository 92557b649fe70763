// The C text of expressions. Every operator expression writes its own
// parentheses, so the C text never depends on C precedence; names write
// the C name of their object (members through "this->", static members
// and everything else plainly); literals write C constants of the same
// value and type: a floating constant always with its point or exponent,
// a character literal with the cast of its type, strings with every byte
// that is not printable as an octal escape and "??" broken up, so that no
// trigraph forms.
#include <cstring>

#include "Converter/frontend/Specifiers.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/Naming.h"
#include "Converter/output/NodeServices.h"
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
// the function's C name applied to the operand's address.
void writeOperatorCall(CpppOutput& out, CpppObjectInfo* function, CpppAst* operand) {
  out.writeText(function->identifier.text());
  out.writeText("(&");
  out.writeNode(operand);
  out.writeText(")");
}

// A conversion by a converting constructor: the temporary that the
// constructor's expression form builds and returns, "_opconstr_K(value)",
// the value passed by address to a reference parameter.
void writeConstructorConversion(CpppOutput& out, CpppObjectInfo* function, CpppAst* operand) {
  out.writeText(std::string("_opconstr_") + function->identifier.text() + "(");
  CpppAst* types = function->type ? function->type->stripRefAndQual()->argumentTypes() : nullptr;
  CpppTypeInfo* parameter = types && types != EMPTY && types->sonCount() > 1 ? types->son(1)->asTypeInfo() : nullptr;
  if (parameter && parameter->isReference()) {
    out.writeText("&(");
    out.writeNode(operand->stripCasts());
    out.writeText(")");
  } else {
    out.writeNode(operand);
  }
  out.writeText(")");
}

}  // namespace

void CpppAst_IfThenExpr::cOutputNode(CpppOutput& out) { out.writeTemplate("( %1 ? %2 : %3 )", this); }

void CpppAst_ExprList::cOutputNode(CpppOutput& out) {
  for (int32_t i = 0; i < sonCount(); ++i) {
    if (i > 0) out.writeText(", ");
    out.writeNode(son(i));
  }
}

// Also the comma and the logical operators; a postfix increment's son 2 is
// a dummy operand.
void CpppAst_BinaryExpr::cOutputNode(CpppOutput& out) {
  if (isIncrement(son(0))) {
    out.writeTemplate("(", this);
    out.writeNode(son(1)->stripCasts());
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
    out.writeTemplate("(%0", this);
    out.writeNode(son(1)->stripCasts());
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

void CpppAst_AddrExpr::cOutputNode(CpppOutput& out) { CpppAst_UnaryExpr::cOutputNode(out); }

void CpppAst_IndexExpr::cOutputNode(CpppOutput& out) { out.writeTemplate("(%1[%2])", this); }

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

void CpppAst_Offsetof::cOutputNode(CpppOutput& out) { out.writeTemplate("(unsigned int)&(((%0 *)0)->%1)", this); }

// A brace with its nesting: "{ " the elements separated by ", " " }". The
// brace of a scalar element (one value, typed as a scalar, or a string for
// a char array) is written as its value alone, so that C sees one brace per
// array and class level, as it expects. Nested braces are sons the writer
// queues, so deep lists take no stack.
void CpppAst_SetIniter::cOutputNode(CpppOutput& out) {
  CpppAst* values = son(0);
  CpppTypeInfo* type = semExprType();
  bool typed = type && !CpppTypeInfo::isUndefined(type);
  if (typed && !type->isClassOrUnion() && values->sonCount() == 1 && !isKind(values->son(0), "SetIniter")) {
    out.writeNode(values->son(0));
    return;
  }
  out.writeText("{ ");
  for (int32_t i = 0; i < values->sonCount(); ++i) {
    if (i > 0) out.writeText(", ");
    out.writeNode(values->son(i));
  }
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
    basePath += "_base_struct.";
    final = original;
  }
  if (final->kind == kObjectEnumerant) {
    out.writeText("  ");
    out.writeNode(final);
    return;
  }
  std::string text = final->identifier.text();
  CpppAst* storage = final->storageClass();
  bool inClass = CpppScope::isClassScope(final->scope);
  bool member = storage == CpppSpec::storageField || (inClass && storage == CpppSpec::storageAnonMember);
  if (!member) {
    if (inClass) out.dataMemberWritten = false;
    out.writeText(text);
    return;
  }
  out.dataMemberWritten = true;
  bool reference = final->type && final->type->isReference();
  // A reference member's text is "(*name)".
  std::string bare = reference && text.size() > 3 ? text.substr(2, text.size() - 3) : text;
  if (out.implicitThis) {
    // The object is the member function's "this" parameter, under the C
    // name every parameter takes.
    const std::string self = nameMap().cNameFor(parameterName("this", "arg"), 8) + "->";
    if (reference) {
      out.writeText("*(" + self + prefix + basePath + text.substr(text.size() > 3 ? 2 : 0));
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
  if (type && type->kind == kTypeUnsignedLong)
    out.writeUnsigned(static_cast<uint32_t>(value));
  else
    writeSigned(out, value);
}

void CpppAst_Boolean::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  if (sonCount() > 1 && !isEmptyExpression(son(1)))
    out.writeTemplate("( (%1 ) ? 1 : 0)", this);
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
