// The C text of types. A C declaration wraps its name in the type (int
// *p[4]), so a type is written from the inside out: the declared name waits
// in the writer's declarator, each type class rewrites it (a pointer puts
// "*" in front, an array "[n]" behind, a function its parameter list
// behind) and hands it on to the type it is built from; the innermost type
// writes its own name, a blank and the finished declarator. Every type
// leaves the declarator empty.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Converter/frontend/Scratch.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/frontend/WalkMarks.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/DeclarationServices.h"
#include "Converter/output/NodeServices.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

std::string takeDeclarator(CpppOutput& out) {
  std::string declarator = std::move(out.declarator);
  out.declarator.clear();
  return declarator;
}

// " " and the declarator when there is one; the declarator is then empty.
void writeDeclarator(CpppOutput& out, const std::string& declarator) {
  if (!declarator.empty()) out.writeText(" " + declarator);
}

bool namedBySourceTypedef(CpppTypeInfo* type) {
  CpppObjectInfo* typedefObject = type->associatedNode ? type->associatedNode->asObjectInfo() : nullptr;
  return typedefObject && typedefObject->kind == kObjectTypedef;
}

// A typedef names the type: its name and the declarator, and the type
// counts as written.
bool writeTypedefName(CpppOutput& out, CpppTypeInfo* type) {
  if (!namedBySourceTypedef(type)) return false;
  std::string declarator = takeDeclarator(out);
  out.writeText(type->associatedNode->asObjectInfo()->identifier.text());
  writeDeclarator(out, declarator);
  return true;
}

// A type the writer's named types list, written by its typedef's name.
bool writeNamedTypeName(CpppOutput& out, CpppTypeInfo* type) {
  if (!out.namedTypes || out.signatureMode) return false;
  auto named = out.namedTypes->find(type);
  if (named == out.namedTypes->end()) return false;
  std::string declarator = takeDeclarator(out);
  out.writeText(named->second);
  writeDeclarator(out, declarator);
  return true;
}

// The common start of every type: nothing in the scanning writer, else the
// typedef shortcuts. True when the type is still to be written.
bool startType(CpppOutput& out, CpppTypeInfo* type) {
  if (out.typeMode == 1) {
    out.declarator.clear();
    return false;
  }
  return !writeTypedefName(out, type) && !writeNamedTypeName(out, type);
}

// The element of an array is written without const (arrays are filled by
// assignment).
void writeWithoutConst(CpppOutput& out, CpppTypeInfo* type) {
  bool saved = out.noConst;
  out.noConst = true;
  out.writeNode(type);
  out.then([saved](CpppOutput& o) { o.noConst = saved; });
}

}  // namespace

CpppAst* functionInterruptSpec(CpppTypeInfo* type) {
  if (!type) return nullptr;
  CpppAst* spec = type->reentrantSpec();
  return isKind(spec, "InterruptSpec") && !isEmptyExpression(spec->son(0)) ? spec : nullptr;
}

bool functionTypeIsReentrant(CpppTypeInfo* type) {
  return type && type->reentrantSpec() == CpppSpec::specReentrant;
}

std::string renderType(const CpppOutput& like, CpppTypeInfo* type, const std::string& declarator) {
  CpppOutput rendering;
  rendering.signatureMode = like.signatureMode;
  rendering.noConst = like.noConst;
  rendering.declarator = declarator;
  rendering.resultTypedefs = like.resultTypedefs;
  rendering.namedTypes = like.namedTypes;
  rendering.writeNode(type);
  return rendering.text();
}

std::string referenceDeclarator(CpppTypeInfo* reference, const std::string& declarator) {
  CpppTypeInfo* referred = reference->removeReference()->removeQualifier();
  return referred->isArray() || referred->isFunction() ? "(*" + declarator + ")" : "*" + declarator;
}

namespace {

bool isFunctionType(CpppTypeInfo* type) { return type->kind >= kTypeFunction && type->kind <= kTypeStaticMemberFunction; }

// The type a function's result typedef names: the result, or what a
// returned reference refers to (the "* " of the reference stays in the
// function's declarator). Null unless the result is pointers (with their
// qualifiers) to a function or an array, or a reference to a function or
// an array, which nest their declarator, or when a source typedef names a
// level of it.
CpppTypeInfo* typedefResult(CpppTypeInfo* function) {
  CpppTypeInfo* result = function->baseType;
  if (!result) return nullptr;
  if (result->kind == kTypeAddress) {
    result = result->baseType;
    CpppTypeInfo* referred = result->removeQualifier();
    if ((isFunctionType(referred) || referred->isArray()) && !namedBySourceTypedef(result)) return result;
  }
  bool pointer = false;
  for (CpppTypeInfo* step = result; step; step = step->baseType) {
    if (namedBySourceTypedef(step)) return nullptr;
    if (step->kind == kTypeQualified) continue;
    if (step->kind != kTypePointer) return pointer && (step->isFunction() || step->isArray()) ? result : nullptr;
    pointer = true;
  }
  return nullptr;
}

// The types whose text holds their base type's.
bool wrapsBaseType(CpppTypeInfo* type) {
  switch (type->kind) {
    case kTypePointer: case kTypeAddress: case kTypeQualified: case kTypeArray: case kTypeFixedArray:
    case kTypeBitField:
      return true;
    default:
      return isFunctionType(type);
  }
}

bool isNamedType(const CpppOutput& out, CpppTypeInfo* type) {
  return out.namedTypes && out.namedTypes->count(type) != 0;
}

// "typedef ", the type declaring the name, "; ", rendered on a temporary
// writer.
std::string typedefText(CpppOutput& rendering, CpppTypeInfo* type, const std::string& name) {
  rendering.declarator = name;
  rendering.writeNode(type);
  return "typedef " + rendering.text() + "; ";
}

// The types whose text the roots' text holds (a type's base, a function's
// result and parameters), each once and after every type within it, by a
// work stack; never into a class, a member pointer's record, a source
// typedef's name or a type the writer `named` (when given) names.
std::vector<CpppTypeInfo*> innerTypesFirst(const std::vector<CpppTypeInfo*>& roots, const CpppOutput* named) {
  auto entered = [named](CpppTypeInfo* type) {
    return type && !namedBySourceTypedef(type) && wrapsBaseType(type) && !(named && isNamedType(*named, type));
  };
  // Mostly the roots are plain types (a variable's int, a class): nothing
  // to walk, nothing to allocate.
  if (std::none_of(roots.begin(), roots.end(), entered)) return {};
  std::vector<CpppTypeInfo*> ordered;
  CpppWalkMarks seen;
  struct TypeWalk;  // the use of the scratch stack
  CpppScratch<std::pair<CpppTypeInfo*, bool>, TypeWalk> stack;
  auto& pending = *stack;  // a type, and whether what is within it is done
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) pending.emplace_back(*root, false);
  while (!pending.empty()) {
    auto [type, inner] = pending.back();
    pending.pop_back();
    if (inner) {
      ordered.push_back(type);
      continue;
    }
    if (!entered(type) || !seen.firstMeeting(type)) continue;
    pending.emplace_back(type, true);
    pending.emplace_back(type->baseType, false);
    if (isFunctionType(type))
      if (CpppAst* parameters = type->argumentTypes())
        for (int32_t i = parameters->sonCount() - 1; i >= 0; --i) pending.emplace_back(parameters->son(i)->asTypeInfo(), false);
  }
  return ordered;
}

}  // namespace

std::string localTypedefs(const std::vector<CpppTypeInfo*>& types, CpppNamedTypes& named) {
  // Most functions have no such types: no walk and no map then.
  if (types.empty()) {
    named.clear();
    return std::string();
  }
  const std::vector<CpppTypeInfo*> walked = innerTypesFirst(types, nullptr);
  std::unordered_set<CpppTypeInfo*> results;  // pointer results of the function types met
  for (CpppTypeInfo* type : walked)
    if (isFunctionType(type) && type->baseType && type->baseType->kind == kTypePointer) results.insert(type->baseType);
  // Each typedef is rendered with the names made before it.
  auto sofar = std::make_shared<CpppNamedTypes>();
  std::string text;
  for (CpppTypeInfo* type : walked) {
    // A reference to a function is a pointer to one in C too: its typedef
    // names the function type, and the declaration puts the "(*" around
    // its name.
    bool functionReference = type->kind == kTypeAddress && isFunctionType(type->baseType->removeQualifier());
    if (type->kind != kTypePointer && !functionReference) continue;
    CpppTypeInfo* pointed = type->baseType;
    while (pointed && pointed->kind == kTypeQualified) pointed = pointed->baseType;
    if (!functionReference && !(pointed && pointed->isFunction()) && results.count(type) == 0) continue;
    std::string name = "_Local_Type_" + std::to_string(cpppOutputState().localTypeCounter++);
    CpppOutput rendering;
    rendering.namedTypes = sofar;
    text += typedefText(rendering, type, name);
    sofar->emplace(type, name);
  }
  named = std::move(*sofar);
  return text;
}

// The function types are named inner ones first, so that a function's
// typedef follows those of the types within its result.
CpppResultTypedefs writeResultTypedefs(CpppOutput& out, const std::vector<CpppTypeInfo*>& types, CpppAst* at) {
  CpppResultTypedefs named;
  if (out.signatureMode || out.typeMode == 1) return named;
  std::vector<CpppTypeInfo*> functions;
  for (CpppTypeInfo* type : innerTypesFirst(types, &out))
    if (isFunctionType(type)) functions.push_back(type);
  std::string text;
  for (CpppTypeInfo* function : functions) {
    CpppTypeInfo* result = typedefResult(function);
    if (!result) continue;
    std::string name = "_Result_Type_" + std::to_string(cpppOutputState().resultTypeCounter++);
    CpppOutput rendering;
    rendering.resultTypedefs = named;
    text += typedefText(rendering, result, name);
    named.emplace_back(function, name);
  }
  if (!text.empty()) {
    out.catchUp(at, false);
    out.writeText(text);
  }
  return named;
}

void pushResultTypedefs(CpppOutput& out, const CpppResultTypedefs& typedefs) {
  if (typedefs.empty()) return;
  out.then([typedefs](CpppOutput& o) {
    o.resultTypedefs.insert(o.resultTypedefs.end(), typedefs.begin(), typedefs.end());
  });
}

void popResultTypedefs(CpppOutput& out, const CpppResultTypedefs& typedefs) {
  if (typedefs.empty()) return;
  const size_t count = typedefs.size();
  out.then([count](CpppOutput& o) { o.resultTypedefs.resize(o.resultTypedefs.size() - std::min(count, o.resultTypedefs.size())); });
}

std::string resultTypedefName(const CpppResultTypedefs& typedefs, CpppTypeInfo* function) {
  for (auto entry = typedefs.rbegin(); entry != typedefs.rend(); ++entry)
    if (entry->first == function) return entry->second;
  return std::string();
}

void CpppTypeInfo::cOutputNode(CpppOutput& out) {
  out.declarator.clear();
  if (std::ostream* verbose = cpppVerbose()) *verbose << "OUTERR: cOutputNode called for " << kindName << '\n';
}

void CpppAst_Type_Primitive::cOutputNode(CpppOutput& out) {
  if (!startType(out, this)) return;
  std::string declarator = takeDeclarator(out);
  if (!(out.signatureMode && this == CpppTypes::voidType)) out.writeText(typeText());
  writeDeclarator(out, declarator);
}

namespace {

// A class or enumeration type: its name node writes the C name ("struct
// _3Foo"); a signature names it by its identifier.
void writeNamedType(CpppOutput& out, CpppTypeInfo* type) {
  if (!startType(out, type)) return;
  std::string declarator = takeDeclarator(out);
  if (out.signatureMode)
    out.writeText(type->son(0)->getIdentifier().outputText());
  else
    out.writeTemplate("%0", type);
  writeDeclarator(out, declarator);
}

}  // namespace

void CpppAst_Type_Class::cOutputNode(CpppOutput& out) { writeNamedType(out, this); }

void CpppAst_Type_Enum::cOutputNode(CpppOutput& out) { writeNamedType(out, this); }

// const int v in xdata: "const  int xdata v"; a const pointer in data
// memory to int: "int *const data p".
void CpppAst_Type_Qualified::cOutputNode(CpppOutput& out) {
  if (!startType(out, this)) return;
  std::string cv;
  if (constFlag && !out.noConst) cv += "const ";
  if (volatileFlag) cv += "volatile ";
  std::string memory;
  if (memType && memType != EMPTY && memType != CpppSpec::memUndefined) {
    if (CpppAst_Specifier* spec = memType->asSpecifier()) memory = std::string(spec->text) + " ";
  }
  std::string declarator = takeDeclarator(out);
  bool pointer = baseType->isPointer();
  std::string rendered = renderType(out, baseType, pointer ? cv + memory + declarator : memory + declarator);
  if (!pointer && !cv.empty()) out.writeText(cv + " ");
  out.writeText(rendered);
}

void CpppAst_Type_Pointer::cOutputNode(CpppOutput& out) {
  if (!startType(out, this)) return;
  // A pointer to a function or an array binds its "*" first.
  bool bindFirst = baseType->isArray() || (baseType->isFunction() && baseType->kind != kTypeQualified);
  out.declarator = bindFirst ? "(*" + out.declarator + ")" : "*" + out.declarator;
  // What it points to keeps its const: only an array's element or a class
  // object itself is filled by assignment.
  bool saved = out.noConst;
  out.noConst = false;
  out.writeNode(baseType);
  out.then([saved](CpppOutput& o) { o.noConst = saved; });
}

// A member pointer is its record (a struct of offset, index and function).
void CpppAst_Type_MemberPointer::cOutputNode(CpppOutput& out) {
  if (!startType(out, this)) return;
  out.writeNode(recordType);
}

// A reference is written as its referenced type; the declarations that
// hold one put the "*" of the pointer it becomes.
void CpppAst_Type_Address::cOutputNode(CpppOutput& out) {
  if (!startType(out, this)) return;
  if (out.signatureMode) out.declarator = "&amp;" + out.declarator;
  out.writeNode(baseType);
}

void CpppAst_Type_Array::cOutputNode(CpppOutput& out) {
  if (!startType(out, this)) return;
  out.declarator += "[]";
  writeWithoutConst(out, baseType);
}

// A bound that only the C compiler knows (sizeof a class) is written as
// the expression the array type keeps.
void CpppAst_Type_FixedArray::cOutputNode(CpppOutput& out) {
  if (!startType(out, this)) return;
  std::string bound = std::to_string(count);
  if (count < 0 && sonCount() > 1 && !isEmptyExpression(son(1))) {
    CpppOutput rendering;
    rendering.signatureMode = out.signatureMode;
    rendering.writeNode(son(1));
    bound = rendering.text();
  }
  out.declarator += "[" + bound + "]";
  writeWithoutConst(out, baseType);
}

// A bool bit-field is unsigned in C: a one-bit field of the int that bool
// is would hold true as -1.
void CpppAst_Type_BitField::cOutputNode(CpppOutput& out) {
  if (!startType(out, this)) return;
  out.declarator += ":" + std::to_string(width);
  if (baseType && baseType->kind == kTypeBool) {
    out.writeText("unsigned int");
    writeDeclarator(out, takeDeclarator(out));
    return;
  }
  out.writeNode(baseType);
}

// The parameter list goes behind the declarator (an unnamed function type
// is named "__private_N" so that it still declares something), then the
// return type is written with it, or the typedef that the declaration
// made for it; a returned reference is a pointer.
void CpppAst_Type_Function::cOutputNode(CpppOutput& out) {
  if (!startType(out, this)) return;
  std::string declarator = takeDeclarator(out);
  std::string resultName = out.signatureMode ? std::string() : resultTypedefName(out.resultTypedefs, this);
  CpppOutput list;
  list.signatureMode = out.signatureMode;
  list.resultTypedefs = out.resultTypedefs;
  list.namedTypes = out.namedTypes;
  if (out.signatureMode && kind == kTypeMemberFunction) list.firstParameter = false;
  if (declarator.empty()) list.writeText("__private_" + std::to_string(cpppOutputState().privateNameCounter++));
  list.writeTemplate("(%1)", this);
  if (CpppAst* interrupt = functionInterruptSpec(this)) {
    list.writeText(" ");
    list.writeNode(interrupt);
  }
  if (functionTypeIsReentrant(this) && !out.signatureMode) list.writeText(" reentrant");
  declarator += list.text();
  if (baseType->isReference() && !out.signatureMode)
    declarator = resultName.empty() ? referenceDeclarator(baseType, " " + declarator) : "* " + declarator;
  if (!resultName.empty()) {
    out.writeText(resultName + " " + declarator);
    return;
  }
  out.declarator = std::move(declarator);
  out.writeNode(baseType);
}

bool takesOnlyEllipsis(CpppAst* parameterTypes) {
  if (!parameterTypes || parameterTypes->sonCount() == 0) return false;
  CpppTypeInfo* first = parameterTypes->son(0)->asTypeInfo();
  return first && first->kind == kTypeEllipsis;
}

// The parameter types as abstract declarators; a reference parameter is a
// pointer.
void CpppAst_TypeList::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  out.declarator.clear();
  if (sonCount() == 0) {
    out.writeText("void");
    return;
  }
  bool first = true;
  if (!out.signatureMode && out.firstParameter && takesOnlyEllipsis(this)) {
    out.writeText("char");
    first = false;
  }
  for (int32_t i = out.firstParameter ? 0 : 1; i < sonCount(); ++i) {
    if (!first) out.writeText(", ");
    first = false;
    CpppTypeInfo* type = son(i)->asTypeInfo();
    bool reference = type && type->isReference() && !out.signatureMode;
    CpppTypeInfo* referred = reference ? type->removeReference()->removeQualifier() : nullptr;
    // sdcc misreads an unnamed pointer to a function among a prototype's
    // parameters (`int (*)(int)`: "incompatible types" at a call before
    // the definition), so such a parameter is named "__private_N".
    bool function = referred ? referred->isFunction()
                             : type && !out.signatureMode && type->removeQualifier()->isFunctionPointer() &&
                                   !type->removeQualifier()->isMemberPointer();
    if (function || (referred && referred->isArray())) {
      std::string name = function ? "__private_" + std::to_string(cpppOutputState().privateNameCounter++) : "";
      out.writeText(renderType(out, type, reference ? referenceDeclarator(type, name) : name));
      continue;
    }
    out.writeNode(son(i));
    if (reference) out.writeText("*");
  }
}
