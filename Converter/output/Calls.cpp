// The C text of calls, constructions, casts and member access. A reference
// result becomes "(*f(...))", a reference parameter gets the address of its
// argument, missing trailing arguments come from the default arguments, a
// virtual call indexes the object's virtual table, and the class helpers
// (array construction, destruction and copy, temporaries) are called by
// their prefixed names with the element count behind the arguments. The
// casts a body calls through are found before the body is written, so
// that their typedefs can stand in front of the function.
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/Scratch.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/frontend/WalkMarks.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/DeclarationServices.h"
#include "Converter/output/NodeServices.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

// How a call is written: the helper it calls, and whether it may go
// through the virtual table.
struct CallForm {
  bool arrayInit = false;
  bool arrayDestroy = false;
  bool arrayCopy = false;
  bool temporary = false;
  bool memberOperator = false;
  bool virtualDispatch = true;
  CpppAst* elementCount = nullptr;
};

CpppObjectInfo* objectOf(CpppAst* node) {
  if (!node || node == EMPTY) return nullptr;
  if (CpppObjectInfo* object = node->asObjectInfo()) return object;
  CpppAst* referred = node->getRefObject();
  return referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
}

// The function a callee stands for: a function object, an inherited
// member, or a name bound to one; null for a call through an expression.
CpppAst_Object_Function* calledFunction(CpppAst* callee) {
  CpppObjectInfo* object = callee ? callee->asObjectInfo() : nullptr;
  if (!object && isKind(callee, "SimpleName")) {
    CpppObjectInfo* named = objectOf(callee);
    if (named && (named->kind == kObjectFunction || named->kind == kObjectInherited)) object = named;
  }
  if (!object) return nullptr;
  if (object->kind != kObjectFunction && object->kind != kObjectInherited) return nullptr;
  for (int32_t guard = 0; object && object->kind == kObjectInherited && guard < 4096; ++guard) {
    CpppObjectInfo* original = object->originalObject();
    if (!original || original == object) return nullptr;
    object = original;
  }
  return object && object->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(object) : nullptr;
}

CpppTypeInfo* argumentType(CpppAst* types, int32_t index) {
  if (!types || index < 0 || index >= types->sonCount()) return nullptr;
  return types->son(index)->asTypeInfo();
}

bool isVariadic(CpppAst* types) {
  int32_t count = types ? types->sonCount() : 0;
  CpppTypeInfo* last = argumentType(types, count - 1);
  return last && last->kind == kTypeEllipsis;
}

bool returnsReference(CpppTypeInfo* function) {
  return function && function->stripRefAndQual()->baseType->isReference();
}

// The callee and the arguments of a call: sons 0 and 1 on of a lowered
// call, or the callee and the argument list of a call still in its parsed
// form (operator "()", callee, ExprList), as the program's generated main
// holds it.
struct CallShape {
  CpppAst* callee = EMPTY;
  std::vector<CpppAst*> arguments;
  CpppAst* argument(int32_t i) const { return arguments[static_cast<size_t>(i - 1)]; }  // i from 1
  int32_t count() const { return static_cast<int32_t>(arguments.size()) + 1; }
};

CallShape shapeOf(CpppAst* call) {
  CallShape shape;
  CpppAst* first = call->son(0);
  bool parsed = isKind(first, "OperatorName") && call->sonCount() == 3 && isKind(call->son(2), "ExprList") &&
                std::strcmp(first->getIdentifier().text(), "operator()") == 0;
  if (parsed) {
    shape.callee = call->son(1);
    for (int32_t i = 0; i < call->son(2)->sonCount(); ++i) shape.arguments.push_back(call->son(2)->son(i));
    return shape;
  }
  shape.callee = first;
  for (int32_t i = 1; i < call->sonCount(); ++i) shape.arguments.push_back(call->son(i));
  return shape;
}

void writeCallThroughExpression(CpppOutput& out, const CallShape& call) {
  CpppTypeInfo* function = call.callee->getFunctionType();
  if (CpppTypeInfo::isUndefined(function)) return;
  function = function->stripRefAndQual();
  bool reference = returnsReference(function);
  if (reference) out.writeText("(*");
  out.writeNode(call.callee);
  out.writeText("(");
  CpppAst* types = function->argumentTypes();
  if (takesOnlyEllipsis(types)) out.writeText(call.count() > 1 ? "0," : "0");
  for (int32_t i = 1; i < call.count(); ++i) {
    if (i > 1) out.writeText(",");
    writeArgument(out, call.argument(i), argumentType(types, i - 1));
  }
  out.writeText(")");
  if (reference) out.writeText(")");
}

// A virtual function is called reentrant unless its type says so already
// or it is an interrupt function.
bool castAddsReentrant(CpppTypeInfo* type) { return !functionInterruptSpec(type) && !functionTypeIsReentrant(type); }

// The name a typedef in front of the function gives the pointer to the
// virtual function's type, or empty.
std::string virtualCallTypeName(const CpppOutput& out, CpppTypeInfo* type) {
  if (!out.virtualCallTypes) return std::string();
  auto named = out.virtualCallTypes->find(type);
  return named == out.virtualCallTypes->end() ? std::string() : named->second;
}

// The virtual-table entry of the call's object cast to the function's
// pointer type, written by its typedef's name where the function has one.
void writeVirtualDesignator(CpppOutput& out, const CallShape& call, CpppAst_Object_Function* function) {
  CpppTypeInfo* type = function->type->stripRefAndQual();
  out.writeText("( ( ");
  const std::string name = virtualCallTypeName(out, type);
  if (!name.empty()) {
    out.writeText(name);
  } else {
    out.then([](CpppOutput& o) { o.declarator = "(*)"; });
    out.writeNode(type);
    out.then([](CpppOutput& o) { o.declarator.clear(); });
    if (castAddsReentrant(type)) out.writeText(" reentrant");
  }
  out.writeText(" ) ( ((");
  if (call.count() > 1) out.writeNode(call.argument(1));
  out.writeText(")");
  // The path to the table runs from the object's own class: a virtual a
  // derived class inherits without overriding belongs to a base, whose
  // path would not pass through the derived struct's base member.
  CpppTypeInfo* cls = nullptr;
  if (call.count() > 1)
    if (CpppTypeInfo* object = call.argument(1)->semExprType())
      if ((object = object->stripRefAndQual())->isPointer()) cls = object->baseType->stripRefAndQual();
  if (!cls || !cls->isClassOrUnion()) cls = type->memberClass();
  std::string path = "_vfptr";
  if (cls && cls->isClassOrUnion()) path = static_cast<CpppAst_Type_Class*>(cls)->virtualTablePath();
  out.writeText("->" + path + ")[" + std::to_string(function->virtualIndex) + "] ) )");
}

// A call of a helper function is never dispatched.
bool dispatches(const CallForm& form, CpppAst_Object_Function* function) {
  return !form.arrayInit && !form.arrayDestroy && !form.arrayCopy && !form.temporary && form.virtualDispatch &&
         function->virtualSpec() == CpppSpec::specVirtual;
}

CallForm formOf(const CpppAst_CallExpr& call) {
  CallForm form;
  form.arrayInit = call.arrayConstruct != 0;
  form.arrayDestroy = call.arrayDestruct != 0;
  form.arrayCopy = call.arrayCopy != 0;
  form.temporary = call.constructAsExpr != 0;
  form.memberOperator = call.callFlag != 0;
  form.virtualDispatch = call.virtualDispatch != 0;
  form.elementCount = call.elementCount;
  return form;
}

void writeCall(CpppOutput& out, CpppAst* node, const CallForm& form) {
  if (out.typeMode == 1) return;
  const CallShape call = shapeOf(node);
  CpppAst_Object_Function* function = calledFunction(call.callee);
  if (!function) {
    writeCallThroughExpression(out, call);
    return;
  }
  // A call of a generated member that does nothing is left out; in an
  // expression a void value stands for it.
  if (function->doesNothing && !form.temporary && !form.arrayCopy) {
    out.writeText("(void)(0)");
    return;
  }
  const int32_t count = call.count();
  // A destructor call on the object being returned is left out.
  if (!out.returnedObject.empty() && function->destructorFlag) {
    CpppObjectInfo* object = count > 1 ? objectOf(call.argument(1)) : nullptr;
    if (object && std::strcmp(object->identifier.text(), out.returnedObject.text()) == 0) return;
  }
  CpppTypeInfo* type = function->type->stripRefAndQual();
  CpppAst* types = type->argumentTypes();
  const bool variadic = isVariadic(types);
  const int32_t last = count - 1;
  const int32_t declared = isEmptyExpression(function->definition()) ? 0 : function->definition()->sonCount();
  const int32_t parameters = declared - (form.memberOperator ? 1 : 0) - (variadic ? 1 : 0);
  const bool missing = last < parameters;
  const bool reference = returnsReference(type);
  if (reference) out.writeText("(*");

  const std::string name = function->identifier.text();
  if (form.arrayInit) {
    out.writeText("_ClassArrayInit_" + name);
  } else if (form.arrayDestroy) {
    out.writeText("_ClassArrayDest_" + name);
  } else if (form.arrayCopy) {
    out.writeText("_ClassArrayCopy_" + name);
  } else if (form.temporary) {
    out.writeText("_opconstr_" + name);
  } else if (dispatches(form, function)) {
    writeVirtualDesignator(out, call, function);
  } else {
    out.writeText(name);
  }
  out.writeText("(");

  if (variadic && !missing) {
    if (takesOnlyEllipsis(types)) out.writeText(count > 1 ? "0," : "0");
    for (int32_t i = 1; i < count; ++i) {
      if (i <= parameters)
        writeArgument(out, call.argument(i), argumentType(types, i - 1));
      else
        out.writeNode(call.argument(i));
      if (i < last) out.writeText(",");
    }
  } else {
    // The commas stand between the arguments written, so an argument left
    // out (one the function has no parameter for) leaves none behind.
    bool first = true;
    auto separate = [&out, &first] {
      if (!first) out.writeText(",");
      first = false;
    };
    // A temporary's son 1 is the object under construction, which the
    // helper makes itself.
    for (int32_t i = form.temporary ? 2 : 1; i < count; ++i) {
      CpppTypeInfo* parameter = argumentType(types, i - 1);
      if (!parameter) continue;
      separate();
      writeArgument(out, call.argument(i), parameter);
    }
    if (missing) {
      CpppAst* defaults = function->definition();
      const int32_t from = form.memberOperator ? count : last;
      for (int32_t k = from; form.memberOperator ? k <= parameters : k < parameters; ++k) {
        if (k >= defaults->sonCount()) break;
        separate();
        writeArgument(out, defaults->son(k), argumentType(types, k));
      }
    }
  }
  if (form.arrayInit || form.arrayDestroy || form.arrayCopy) {
    for (int flag = 0; flag < 3; ++flag) {
      bool set = flag == 0 ? form.arrayInit : flag == 1 ? form.arrayDestroy : form.arrayCopy;
      if (!set) continue;
      out.writeText(",");
      out.writeNode(form.elementCount ? form.elementCount : EMPTY);
    }
  }
  out.writeText(")");
  if (reference) out.writeText(")");
}

}  // namespace

bool writesBareCast(CpppAst* node) {
  if (isKind(node, "Cast")) return true;
  auto* cast = cpppNodeAs<CpppAst_BuiltinCast>(node);
  return cast && !cast->implicitCast;
}

namespace {

bool isBitOrSfr(CpppTypeInfo* type) { return type && type->stripRefAndQual()->isBitOrSfrType(); }

// The casts that C needs no conversion for: identical types, references,
// bit fields.
bool castWritesNoConversion(CpppTypeInfo* target, CpppTypeInfo* operand) {
  if (!target) return true;
  if (!operand || CpppTypeInfo::isUndefined(operand)) return false;  // unknown: the conversion is kept
  if (target == operand) return true;
  if (target->stripRefAndQual() == operand->stripRefAndQual()) return true;
  return operand->isReference() || target->isReference() || target->isBitField();
}

// "(operand)": an operator expression inside leaves out its own pair.
void writeParenthesisedOperand(CpppOutput& out, CpppAst* cast) {
  if (cast->sonCount() < 2 || !hasOperatorForm(cast->son(1))) {
    out.writeTemplate("(%1)", cast);
    return;
  }
  out.writeTemplate("(", cast);
  out.writeOperand(cast->son(1), true);
  out.writeText(")");
}

// The class a cast to a reference of a base class refers to, when the
// operand (its casts left out) is an object of a class derived from it.
CpppTypeInfo* referredBaseOf(CpppTypeInfo* target, CpppAst* object) {
  if (!target->isReference()) return nullptr;
  CpppTypeInfo* referred = target->removeReference()->stripRefAndQual();
  CpppTypeInfo* objectType = object->semExprType();
  if (!referred->isClassOrUnion() || !objectType || CpppTypeInfo::isUndefined(objectType)) return nullptr;
  objectType = objectType->stripRefAndQual();
  return objectType != referred && referred->isBaseClassOf(objectType) ? referred : nullptr;
}

// "(type)(operand)", or the operand alone where C needs no conversion.
void writeExplicitCast(CpppOutput& out, CpppAst* cast) {
  CpppTypeInfo* target = cast->son(0)->asTypeInfo();
  if (!target) return;
  // (const Base &)d designates d's base part: "(*((struct Base *)&(d)))",
  // as an implicit conversion to the base reference writes it.
  if (CpppTypeInfo* base = referredBaseOf(target, cast->son(1)->stripCasts())) {
    out.writeText("(*");
    writeAddressCast(out, base, cast->son(1)->stripCasts(), true);
    out.writeText(")");
    return;
  }
  // A sizeof's value is size_t in C and a pointer difference ptrdiff_t,
  // not the int they are typed here.
  const bool otherInC = target->stripRefAndQual()->isArithmetic() && CpppExpressions::hasOtherTypeInC(cast->son(1));
  if (castWritesNoConversion(target, cast->son(1)->semExprType()) && !otherInC)
    writeParenthesisedOperand(out, cast);
  else if (isBitOrSfr(target))
    out.writeTemplate("%1", cast);
  else if (cast->sonCount() >= 2 && hasOperatorForm(cast->son(1))) {
    out.writeTemplate("(%0)(", cast);
    out.writeOperand(cast->son(1), true);
    out.writeText(")");
  } else {
    out.writeTemplate("(%0)(%1)", cast);
  }
}

}  // namespace

// An argument against its parameter type: "&(" the argument without its
// casts ")" for a reference parameter, a derived object's address cast to
// the base pointer parameter, else the argument as it is.
void writeArgument(CpppOutput& out, CpppAst* argument, CpppTypeInfo* parameter) {
  if (parameter && parameter->isReference()) {
    writeReferenceAddress(out, argument, parameter);
    return;
  }
  if (parameter && pointsToBaseOf(parameter, argument->semExprType())) {
    writeAddressCast(out, parameter->stripRefAndQual()->baseType, argument, false);
    return;
  }
  out.writeNode(argument);
}

void CpppAst_CallExpr::cOutputNode(CpppOutput& out) { writeCall(out, this, formOf(*this)); }

namespace {

bool isWrittenApart(CpppAst* node) {
  const uint8_t code = node->kindName.code();
  return code == kKind_FctDecl || code == kKind_ClassDef || code == kKind_StructDef || code == kKind_UnionDef;
}

// The function's result is a pointer in C: a pointer or a reference.
bool resultIsWrittenAsPointer(CpppTypeInfo* function) {
  CpppTypeInfo* result = function->baseType;
  return result && (result->isReference() || result->stripRefAndQual()->kind == kTypePointer);
}

// A cast target that is a pointer to a function whose result is written as
// a pointer.
bool castsToPointerResultFunction(CpppTypeInfo* target) {
  if (!target || CpppTypeInfo::isUndefined(target)) return false;
  CpppTypeInfo* pointer = target->stripRefAndQual();
  if (pointer->kind != kTypePointer) return false;
  CpppTypeInfo* function = pointer->baseType ? pointer->baseType->stripRefAndQual() : nullptr;
  return function && function->isFunction() && resultIsWrittenAsPointer(function);
}

}  // namespace

// The body is walked by a work stack, through the initialisations of the
// variables it declares and the module initialiser's statements; names
// (whose son is the object named), enclosing scopes, type informations and
// other objects (a call's function) are not entered, and a node reached
// twice is walked once, so that the walk stays within the body. A unit
// that has made no callee with such a result needs no walk.
CpppCalledCasts calledPointerResultCasts(CpppAst* body) {
  CpppCalledCasts casts;
  if (!CpppTranslation::pointerResultCallees) return casts;
  std::unordered_set<CpppTypeInfo*> found;
  struct CastWalk;  // the use of the scratch stack
  CpppScratch<CpppAst*, CastWalk> stack;
  std::vector<CpppAst*>& pending = *stack;
  pending.push_back(body);
  CpppWalkMarks seen(256);
  while (!pending.empty()) {
    CpppAst* node = pending.back();
    pending.pop_back();
    if (!node || node == EMPTY || node->asTypeInfo() || isWrittenApart(node)) continue;
    CpppObjectInfo* object = node->asObjectInfo();
    // A leaf reached twice costs no more than the look-up that would stop it.
    if (object || node->sonCount() > 0) {
      if (!seen.firstMeeting(node)) continue;
    }
    if (object) {
      // A variable the body declares: its initialisation.
      if (object->kind == kObjectVariable) {
        pending.push_back(object->leadingDeclaration());
        pending.push_back(object->definition());
      }
      continue;
    }
    if (node->getSimpleName() == node) continue;  // a name: its son is the object named
    if (node->isCall()) {  // a call expression: CpppAst_CallExpr answers yes
      auto* call = static_cast<CpppAst_CallExpr*>(node);
      CpppAst_Object_Function* function = calledFunction(shapeOf(call).callee);
      if (function && dispatches(formOf(*call), function)) {
        CpppTypeInfo* type = function->type->stripRefAndQual();
        if (resultIsWrittenAsPointer(type) && found.insert(type).second) casts.virtualFunctions.push_back(type);
      }
    } else if (auto* cast = cpppNodeAs<CpppAst_Cast>(node)) {
      CpppTypeInfo* target = cast->sonCount() > 0 ? cast->son(0)->asTypeInfo() : nullptr;
      if (castsToPointerResultFunction(target) && found.insert(target).second) casts.targets.push_back(target);
    } else if (auto* module = cpppNodeAs<CpppAst_GlobalInit>(node)) {
      // The module's initialiser and finaliser hold their statements apart.
      pending.push_back(module->statements);
    }
    // A scope's son 0 is the enclosing scope, which the walk leaves: the
    // body's own scopes hold what it declares.
    const int32_t first = node->asScope() ? 1 : 0;
    for (int32_t i = node->sonCount() - 1; i >= first; --i) {
      CpppAst* son = node->son(i);
      if (son != EMPTY) pending.push_back(son);
    }
  }
  return casts;
}

std::string virtualCallTypedefs(const std::vector<CpppTypeInfo*>& functions, const CpppNamedTypes& local,
                                CpppNamedTypes& named) {
  if (functions.empty()) return std::string();  // no writer and no copy of the names for nothing
  CpppOutput like;
  like.namedTypes = std::make_shared<const CpppNamedTypes>(local);
  std::string text;
  for (CpppTypeInfo* function : functions) {
    std::string name = "_Local_Type_" + std::to_string(cpppOutputState().localTypeCounter++);
    text += "typedef " + renderType(like, function, "(*" + name + ")") +
            (castAddsReentrant(function) ? " reentrant" : "") + "; ";
    named.emplace(function, name);
  }
  return text;
}

// A temporary made by its constructor: the "_opconstr_" helper returns it.
void CpppAst_ConstructExpr::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  CpppObjectInfo* object = son(0)->asObjectInfo();
  if (!object) return;
  bool constructor = object->kind == kObjectFunction && object->constructorFlag;
  if (!constructor && !object->isSpecialBuiltin()) return;
  CallForm form;
  form.temporary = true;
  writeCall(out, this, form);
}


// The class a pointer (or array) type points to, its qualifiers removed;
// null for any other type.
static CpppTypeInfo* pointedClass(CpppTypeInfo* type) {
  if (!type || CpppTypeInfo::isUndefined(type)) return nullptr;
  type = type->stripRefAndQual();
  if (!(type->isPointer() || type->isArray()) || !type->baseType) return nullptr;
  CpppTypeInfo* pointee = type->baseType->stripRefAndQual();
  return pointee->isClassOrUnion() ? pointee : nullptr;
}

static bool isBaseOf(CpppTypeInfo* base, CpppTypeInfo* derived) {
  return base && derived && base != derived && base->isBaseClassOf(derived);
}

bool pointsToBaseOf(CpppTypeInfo* target, CpppTypeInfo* source) {
  return isBaseOf(pointedClass(target), pointedClass(source));
}

// "((pointee *)value)": the base part is laid out first, so a derived
// object's address is its base's address and C needs only the cast, one
// for any number of levels. The outer parentheses keep a following "->"
// on the cast pointer.
void writeBaseCastOpening(CpppOutput& out, CpppTypeInfo* pointee) {
  out.writeText("((");
  out.then([](CpppOutput& o) { o.declarator = "*"; });
  out.writeNode(pointee);
  out.then([](CpppOutput& o) { o.declarator.clear(); });
  out.writeText(")");
}

void writeAddressCast(CpppOutput& out, CpppTypeInfo* pointee, CpppAst* value, bool addressOfValue) {
  writeBaseCastOpening(out, pointee);
  out.writeText(addressOfValue ? "&(" : "(");
  out.writeNode(value);
  out.writeText("))");
}

bool addressesBaseOf(CpppTypeInfo* pointer, CpppTypeInfo* object) {
  if (!object || CpppTypeInfo::isUndefined(object)) return false;
  return isBaseOf(pointedClass(pointer), object->stripRefAndQual());
}

// "&(" the value without its casts ")", cast to the referred class's
// pointer when the value is an object of a class derived from it. The cast
// leaves out the qualifiers: a reference variable is declared as a pointer
// to the unqualified type, and a const parameter takes the plain pointer.
void writeReferenceAddress(CpppOutput& out, CpppAst* value, CpppTypeInfo* reference) {
  CpppAst* object = value->stripCasts();
  CpppTypeInfo* referred = reference->removeReference()->stripRefAndQual();
  CpppTypeInfo* objectType = object->semExprType();
  if (objectType && !CpppTypeInfo::isUndefined(objectType) && isBaseOf(referred, objectType->stripRefAndQual())) {
    writeAddressCast(out, referred, object, true);
    return;
  }
  // A function bound to a reference is typed as its pointer (a name, or a
  // choice of them): the value is the address C takes.
  if (referred->isPlainFunction() && objectType && !CpppTypeInfo::isUndefined(objectType) &&
      objectType->stripRefAndQual()->isFunctionPointer()) {
    out.writeText("(");
    out.writeNode(object);
    out.writeText(")");
    return;
  }
  // A cast that drops the object's const or volatile ((int &)limit) keeps
  // it dropped in C, which would otherwise warn of the discarded qualifier.
  // The named object's own type tells: the cast has retyped the name.
  CpppTypeInfo* wanted = reference->removeReference();
  CpppAst* named = object->getRefObject();
  CpppObjectInfo* info = named && named != EMPTY ? named->asObjectInfo() : nullptr;
  CpppTypeInfo* held = !info || !info->type ? nullptr : info->type->isReference() ? info->type->removeReference() : info->type;
  if (held && !CpppTypeInfo::isUndefined(held) &&
      ((held->isConst() && !wanted->isConst()) || (held->isVolatile() && !wanted->isVolatile()))) {
    writeAddressCast(out, wanted, object, true);
    return;
  }
  out.writeText("&(");
  out.writeNode(object);
  out.writeText(")");
}

void CpppAst_Cast::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  writeExplicitCast(out, this);
}

// C converts a pointer implicitly only where the qualifiers are added to
// what it points to: one added further in (B ** to B const * const *,
// which C++ takes) needs the cast in C.
bool qualifiesBelowFirstLevel(CpppTypeInfo* target, CpppTypeInfo* source) {
  if (!target || !source || CpppTypeInfo::isUndefined(source)) return false;
  CpppTypeInfo* to = target->stripRefAndQual();
  CpppTypeInfo* from = source->stripRefAndQual();
  if (!to->isPointer() || !from->isPointerOrArray() || to->isMemberPointer() || from->isMemberPointer()) return false;
  CpppTypeInfo* toPointee = to->baseType;
  CpppTypeInfo* fromPointee = from->baseType;
  while (toPointee && fromPointee) {
    CpppTypeInfo* toLevel = toPointee->stripRefAndQual();
    CpppTypeInfo* fromLevel = fromPointee->stripRefAndQual();
    if (!toLevel->isPointer() || !fromLevel->isPointer() || toLevel->isMemberPointer() || fromLevel->isMemberPointer())
      return false;
    toPointee = toLevel->baseType;
    fromPointee = fromLevel->baseType;
    if (!toPointee || !fromPointee) return false;
    if (toPointee->isConst() != fromPointee->isConst() || toPointee->isVolatile() != fromPointee->isVolatile())
      return true;
  }
  return false;
}

// An implicit conversion is C's own: only the parentheses are written. The
// semantic pass also makes a source's explicit cast into this node (not
// marked implicit); that one keeps its type, since dropping it changes the
// value ((long)a * b on a 16-bit int).
void CpppAst_BuiltinCast::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  if (!implicitCast) {
    writeExplicitCast(out, this);
    return;
  }
  CpppTypeInfo* target = son(0)->asTypeInfo();
  if (target && pointsToBaseOf(target, son(1)->semExprType())) {
    writeAddressCast(out, target->stripRefAndQual()->baseType, son(1), false);
    return;
  }
  // A class value converted to a base class's value (an argument by
  // value): its base part, reached through "_base_struct" once per level,
  // which also serves a value that has no address.
  CpppTypeInfo* source = son(1)->semExprType();
  if (target && !target->isReference() && source && !CpppTypeInfo::isUndefined(source) &&
      isBaseOf(target->stripRefAndQual(), source->stripRefAndQual())) {
    CpppTypeInfo* base = target->stripRefAndQual();
    out.writeTemplate("(%1)", this);
    for (CpppTypeInfo* cls = source->stripRefAndQual(); cls && cls != base && cls->isClass();
         cls = static_cast<CpppAst_Type_Class*>(cls)->firstBase())
      out.writeText("._base_struct");
    return;
  }
  if (target && !castWritesNoConversion(target, son(1)->semExprType()) &&
      (isBitOrSfr(target) || target->memoryType() == CpppSpec::memBdata))
    out.writeTemplate("%1", this);
  else if (qualifiesBelowFirstLevel(target, source))
    writeExplicitCast(out, this);
  else
    writeParenthesisedOperand(out, this);
}

// object.member or pointer->member; the member is rendered first, since
// what it is (a data member, a reference, a static member) decides the
// form.
void CpppAst_MemPtrExpr::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  CpppOutput member;
  member.implicitThis = false;
  member.writeTemplate("%2", this);
  std::string text = member.text();
  // A reference member reads what it points to: (*(o.r)), whole, so that
  // a further member access or index applies to the referred object.
  if (member.referenceMemberWritten) out.writeText("(*");
  out.writeText("(");
  if (member.dataMemberWritten) {
    const bool dot = isKind(this, "MemRefExpr");
    if (writesBareCast(son(1)))
      out.writeTemplate(dot ? "(%1)." : "(%1)->", this);
    else
      out.writeTemplate(dot ? "%1." : "%1->", this);
  }
  out.writeText(text + ")");
  if (member.referenceMemberWritten) out.writeText(")");
}

// The name of a built-in operator writes its symbol ("+", "~").
void CpppAst_OperatorName::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  const char* text = identifier.text();
  if (std::strncmp(text, "operator", 8) == 0) text += 8;
  out.writeText(text);
}

bool CpppAst_SimpleName::qualProtection(CpppAst* protection) {
  if (refObject && refObject != EMPTY) return refObject->qualProtection(protection);
  if (std::ostream* verbose = cpppVerbose()) *verbose << "ERROR: call to qualProtection of CpppObject::EMPTY";
  return false;
}
