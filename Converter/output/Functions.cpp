// The C text of function prototypes and definitions. Both give the
// function its C name, storage class, 8051 attributes (task, memory model,
// register bank, interrupt, reentrant) and parameter list. A definition
// first writes at file level the local statics, local externs and local
// enumerations of its body, which C cannot keep inside the function: a
// scanning writer that writes no text collects them. With "-OPT:SUUM" an
// unused simple inline function keeps only its prototype. The stub a pure
// virtual function gets returns a value of its type, so that the C has no
// function that ends without the value it promises.
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/DeclarationServices.h"
#include "Converter/output/Naming.h"
#include "Converter/output/NodeServices.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

// The member functions of a class that carries the no-generated-copy-
// members flag (the predefined member-pointer record "_ptom") are only
// written when the translation unit makes a member-pointer type.
bool suppressedMemberFunction(CpppAst_Object_Function* function) {
  CpppTypeInfo* type = function->type;
  if (!type || !type->isNonStaticMemberFunction()) return false;
  auto* cls = cpppNodeAs<CpppAst_Type_Class>(type->memberClass());
  if (!cls || !cls->flags[CpppAst_Type_Class::kNoGeneratedCopyMembers]) return false;
  return !CpppTranslation::memberPointersUsed;
}

bool isMain(CpppAst_Object_Function* function) {
  return std::string(function->identifier.text()) == "main" && function->scope &&
         !CpppScope::isClassScope(function->scope);
}

// Names a function outside a class once: main keeps its name, C linkage
// the name as declared, any other the encoding of its name and parameter
// types (an operator function by its operator code, with `operatorKind`).
void nameFunction(CpppAst_Object_Function* function, int operatorKind) {
  if (function->hasOutputName() || isMain(function)) return;
  // The functions the translator makes (module and program initialisers,
  // the entry main) stand in the root scope with their C names.
  if (function->scope && function->scope->kind == kScopeRoot) return;
  if (function->linkage == CpppSpec::linkageC) {
    nameObject(function, function->identifier.outputText(), 13);
    return;
  }
  if (CpppScope::isClassScope(function->scope)) return;  // the class lowering names members
  const std::string declared = function->identifier.text();
  bool isOperator = function->operatorFlag || !operatorCode(declared).empty();
  const std::string base = isOperator ? operatorCode(declared) : declared;
  bool interrupt = functionInterruptSpec(function->type->stripRefAndQual()) != nullptr;
  nameObject(function, freeFunctionName(base, function->parameterTypeCode(), interrupt), isOperator ? operatorKind : 12);
}

// The name a signature shows: the name as declared, an operator in its
// XML form, a conversion as "operator ...", a constructor as the class
// name and a destructor with "~".
std::string readableName(CpppAst_Object_Function* function) {
  std::string name = function->identifier.outputText();
  if (needsXmlOperatorForm(name)) return xmlOperatorForm(name);
  auto startsWith = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
  if (startsWith("conversion")) return "operator " + name.substr(10);
  if (startsWith("constructorclass ")) return name.substr(17);
  if (startsWith("destructorclass ")) {
    // Built by appending: "~" + name.substr(16) inserts in front of the
    // temporary, which gcc 12 at -O3 wrongly takes for an overlapping copy.
    std::string destructor(1, '~');
    destructor.append(name, 16);
    return destructor;
  }
  return name;
}

// The result typedefs of a head, written in front of it: for the
// function's type and, in a definition, the types of its parameters (the
// head writes them by their declarations). A result that is a pointer to a
// function or an array, written with the function's declarator nested in
// it (int (*f(int k))(int)), loses its parameters in sdcc ("Undefined
// identifier k"); its typedef stands on the head's line.
CpppResultTypedefs writeHeadTypedefs(CpppOutput& out, CpppTypeInfo* type, CpppAst* parameterScope, CpppAst* head) {
  std::vector<CpppTypeInfo*> types{type};
  if (parameterScope)
    for (int32_t i = 1; i < parameterScope->sonCount(); ++i)
      if (CpppObjectInfo* parameter = parameterScope->son(i)->asObjectInfo()) types.push_back(parameter->type);
  return writeResultTypedefs(out, types, head);
}

bool storageWithoutInline(CpppAst* storage) {
  return storage == CpppSpec::storageSFunction || storage == CpppSpec::storageEFunction;
}

// " " and each of the task, memory model, register bank specifiers, and
// the interrupt specifier when `withInterrupt` (template blanks, so the
// blanks of empty specifiers collapse).
void writeAttributes(CpppOutput& out, CpppAst_Object_Function* function, bool withInterrupt) {
  for (int32_t i = 9; i <= 12; ++i) {
    if (i == 12 && !withInterrupt) break;
    out.writeTemplate(" ", EMPTY);
    out.writeNode(function->son(i));
  }
}

// "reentrant " for a virtual function (called through a pointer), unless
// it is an interrupt function or its type says so already; a type declared
// reentrant says so itself where it is written (`typeWritten`), else here.
void writeReentrant(CpppOutput& out, CpppAst_Object_Function* function, bool typeWritten) {
  CpppTypeInfo* type = function->type->stripRefAndQual();
  bool typeSays = functionTypeIsReentrant(type);
  if (function->virtualSpec() == CpppSpec::specVirtual && !functionInterruptSpec(type) && !typeSays)
    out.writeText("reentrant ");
  else if (typeSays && !typeWritten)
    out.writeText(" reentrant");
}

CpppAst_Object_Function* functionOf(CpppAst_FctDecl* definition) {
  CpppAst* first = definition->son(0);
  CpppObjectInfo* object = first->asObjectInfo();
  if (!object) object = definition->getFctObject();
  if (!object || object->kind != kObjectFunction) return nullptr;
  return static_cast<CpppAst_Object_Function*>(object);
}

// The parameters of a definition, each as a declaration without
// semicolon, separated by ", "; "void" for none.
std::string parameterText(CpppAst_FctDecl* definition, const CpppResultTypedefs& typedefs) {
  CpppAst* scope = definition->son(4);
  std::string text;
  for (int32_t i = 1; i < scope->sonCount(); ++i) {
    CpppOutput rendering;
    rendering.resultTypedefs = typedefs;
    rendering.statementMode = kStatementNoSemicolon;
    rendering.writeNode(scope->son(i));
    rendering.statementMode = kStatementOrdinary;
    std::string_view parameter = rendering.text();
    size_t start = parameter.find_first_not_of(' ');
    if (start == std::string_view::npos) continue;
    parameter.remove_prefix(start);
    if (!text.empty()) text += ", ";
    // A lone ellipsis follows the named char its calls pass.
    if (text.empty() && parameter == "...") text = std::string("char ") + kEllipsisLead + ", ";
    text += parameter;
  }
  return text.empty() ? "void" : text;
}

}  // namespace

void CpppAst_Object_Function::cOutputNode(CpppOutput& out) {
  if (out.statementMode == kStatementInitialise || out.typeMode == 1) return;
  nameFunction(this, 11);
  bool withHead = !out.signatureMode && out.statementMode != kStatementNoSemicolon;
  CpppResultTypedefs typedefs;
  if (withHead) {
    typedefs = writeHeadTypedefs(out, type, nullptr, this);
    pushResultTypedefs(out, typedefs);
    out.writeTemplate("%4", this);
    if (!storageWithoutInline(storageClass())) out.writeTemplate(" %7", this);
    out.writeTemplate(" %8", this);
  }
  std::string declarator = out.signatureMode ? readableName(this) : std::string(identifier.text());
  out.then([declarator](CpppOutput& o) { o.declarator = declarator; });
  out.writeNode(type);
  popResultTypedefs(out, typedefs);
  // The prototype shows only the interrupt specifier its type carries.
  if (!out.signatureMode) writeAttributes(out, this, !isKind(interruptSpec(), "InterruptSpec"));
  if (!out.signatureMode) writeReentrant(out, this, true);
  if (withHead) {
    out.writeText(";");
    out.newLine();
  }
}

namespace {

// The body of a pure function's stub with a result: 0 for a scalar, a
// pointer or a reference, a zero-filled static object for a class value.
void writePureStubBody(CpppOutput& out, CpppTypeInfo* result) {
  if (result->isReference() || !result->stripRefAndQual()->isClassOrUnion()) {
    out.writeText("{return 0;}");
  } else {
    out.writeText("{static ");
    out.then([](CpppOutput& o) { o.declarator = "_Return_Var"; });
    out.writeNode(result->stripRefAndQual());
    out.then([](CpppOutput& o) { o.declarator.clear(); });
    out.writeText(";return _Return_Var;}");
  }
  out.newLine();
}

}  // namespace

void CpppAst_FctDecl::cOutputNode(CpppOutput& out) {
  if (!outputFlag) return;
  // The place of a class's late generated definitions: those made, in order.
  if (fctFlags[3]) {
    for (int32_t i = 0; i < sonCount(); ++i) out.writeNode(son(i));
    return;
  }
  CpppAst_Object_Function* function = functionOf(this);
  if (function && suppressedMemberFunction(function)) return;
  // A generated member that nothing uses is left out of the C file.
  if (function && !function->writtenInC()) return;
  if (out.typeMode == 1) {
    out.hoisted.append(this);
    return;
  }
  if (!function) return;
  // A pure function the program defines itself (a pure virtual destructor
  // has to be) takes that definition; its stub is not written.
  if (fctFlags[2] && function->defined && function->functionDefinition() != this) return;

  // Local statics, externs, enumerations and nested definitions go before
  // the function.
  CpppOutput scanner;
  scanner.typeMode = 1;
  scanner.statementMode = kStatementDeclarations;
  scanner.writeTemplate("%2", this);
  // Each is rendered apart, so that it goes out where the writer stands
  // (before the head) instead of in the body; it goes on from the writer's
  // line, and the writer from its last, so that every line keeps its
  // mapping.
  CpppRefListIter it;
  for (it.start(scanner.hoisted); it.valid(); it.next()) {
    CpppAst* node = it.current();
    CpppOutput rendering;
    rendering.continueFrom(out);
    rendering.statementMode = kStatementDeclarations;
    rendering.classNames = out.classNames;
    node->cOutputNode(rendering);
    out.writeRendered(rendering);
    node->outputFlag = false;
  }
  scanner.hoisted.clear();
  // The casts the body calls through that sdcc reads only by a typedef:
  // an explicit cast's target is named like a local's type; a virtual
  // call's pointer gets a typedef of its own after those of the types
  // within its function's result and parameters.
  const CpppCalledCasts casts = calledPointerResultCasts(son(2));
  std::vector<CpppTypeInfo*>& localTypes = scanner.localTypes;
  localTypes.insert(localTypes.end(), casts.targets.begin(), casts.targets.end());
  for (CpppTypeInfo* virtualFunction : casts.virtualFunctions) {
    localTypes.push_back(virtualFunction->baseType);
    if (CpppAst* parameters = virtualFunction->argumentTypes())
      for (int32_t i = 0; i < parameters->sonCount(); ++i) localTypes.push_back(parameters->son(i)->asTypeInfo());
  }
  CpppNamedTypes localNames;
  CpppNamedTypes virtualNames;
  std::string localText = localTypedefs(localTypes, localNames);
  localText += virtualCallTypedefs(casts.virtualFunctions, localNames, virtualNames);
  if (!localText.empty()) out.writeRaw(localText);

  if (fctFlags[1]) {
    out.syncToNode(this);
    out.writeRaw("void " + makeCName("", 20) + "(void);void " + makeCName("", 21) + "(void);");
  }
  out.syncToNode(this);
  out.then([](CpppOutput& o) {
    o.automaticNames.clear();
    o.nextNameSuffix.clear();
    o.heldInitialisations.clear();
  });
  nameFunction(function, 17);
  CpppTypeInfo* type = function->type->stripRefAndQual();
  const CpppResultTypedefs typedefs = writeHeadTypedefs(out, type, son(4), this);
  const std::string resultName = resultTypedefName(typedefs, type);
  std::string declarator = std::string(function->identifier.text()) + "(" + parameterText(this, typedefs) + ")";
  out.writeTemplate("%4", function);
  if (!storageWithoutInline(function->storageClass())) out.writeNode(function->inlineSpec());
  if (type->baseType->isReference())
    declarator = resultName.empty() ? referenceDeclarator(type->baseType, " " + declarator) : "* " + declarator;
  if (resultName.empty()) {
    out.then([declarator](CpppOutput& o) { o.declarator = declarator; });
    out.writeNode(type->baseType);
  } else {
    out.writeText(resultName + " " + declarator);
  }
  writeAttributes(out, function, true);
  writeReentrant(out, function, false);
  bool unusedInline = (cpppOutputState().options.optimisation & 2) && function->isSimpleInline() &&
                      !(function->functionState() & 1);
  if (unusedInline) {
    out.writeText(";");
    out.newLine();
    return;
  }
  if (fctFlags[2] && type->baseType->stripRefAndQual() != CpppTypes::voidType) {
    writePureStubBody(out, type->baseType);
    return;
  }
  // The body writes its local function pointers and the casts of its
  // virtual calls by the typedefs in front.
  if (localNames.empty() && virtualNames.empty()) {
    out.writeTemplate("%n%2", this);
    return;
  }
  using Names = std::shared_ptr<const CpppNamedTypes>;
  auto names = std::make_shared<const CpppNamedTypes>(std::move(localNames));
  auto calls = std::make_shared<const CpppNamedTypes>(std::move(virtualNames));
  auto enclosing = std::make_shared<std::pair<Names, Names>>();
  out.then([names, calls, enclosing](CpppOutput& o) {
    *enclosing = {o.namedTypes, o.virtualCallTypes};
    o.namedTypes = names;
    o.virtualCallTypes = calls;
  });
  out.writeTemplate("%n%2", this);
  out.then([enclosing](CpppOutput& o) { std::tie(o.namedTypes, o.virtualCallTypes) = *enclosing; });
}
