// The Program node: the file scope, the collectors of the global
// construction and destruction, the module functions "_2init_module_" and
// "_2destr_module_" named from the source, and the lowering of main.
#include <cctype>
#include <string>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"
#include "common/mangling/NameEncoders.h"

using namespace CpppStatements;
using CpppExpressions::operatorNode;

CpppStatements::MainSettings& CpppStatements::mainSettings() {
  static MainSettings settings;
  return settings;
}

namespace {

// The module part of a source name: the base name without the "_prep" of a
// saved preprocessor output, ".", the extension, where "i" (any case) reads
// "cpp" since a preprocessed file stands for its C++ source.
std::string moduleName(const char* file) {
  std::string name = file ? file : "";
  std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string base = name, extension;
  if (std::size_t dot = name.rfind('.'); dot != std::string::npos) {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
  if (std::size_t prep = base.rfind("_prep"); prep != std::string::npos) base = base.substr(0, prep);
  if (extension.size() == 1 && std::tolower(static_cast<unsigned char>(extension[0])) == 'i') extension = "cpp";
  return base + "." + extension;
}

CpppScope* rootOf(CpppSemContext& context) {
  CpppScope* scope = context.currentScope;
  while (scope && scope->parent) scope = scope->parent;
  return scope;
}

// A function object of type `type` declared nowhere (scope `where`,
// storage "gfunction"); with a task number when taskSpec is given.
CpppObjectInfo* functionObject(CpppSemContext& context, const std::string& name, CpppTypeInfo* type, CpppScope* where,
                               CpppAst* taskSpec = nullptr) {
  CpppDeclInfo record(EMPTY, &context);
  record.declScope = record.contextScope = record.enclosingScope = where;
  record.type = type;
  record.storage = CpppSpec::storageGFunction;
  record.linkage = CpppSpec::linkageCxx;
  if (taskSpec) record.taskSpec = taskSpec;
  CpppIdent identifier(name.c_str());
  auto* object = new CpppAst_Object_Function(identifier, record);
  object->setPositionFrom(context.currentNode);
  return object;
}

// void NAME() { } as the translator builds it: the function object takes
// the head's place, the function scope and its parameter scope are sons 3
// and 4, and the walk passes over it (it is output as built).
struct Definition {
  CpppAst_FctDecl* node;
  CpppAst* statements;   // the body's statement list
  CpppScope* parameters; // the kind-7 scope
};

// The definition stands on the line where `at` begins; without `at` it
// has no position (generated code of no source line).
Definition defineFunction(CpppObjectInfo* function, CpppScope* root, CpppAst* at) {
  CpppMadeAt made(at ? at->beginPosition() : CpppPosition());
  auto* name = new CpppAst_SimpleName(function->identifier);
  name->setRefObject(function);
  auto* declarator = new CpppAst_FctDeclarator(name, new CpppAst_ArgDeclList(), new CpppAst_DeclList());
  auto* head = new CpppAst_FctDeclHead(new CpppAst_DeclSpecList(CpppTypes::voidType), declarator);
  auto* statements = new CpppAst_StmtList();
  auto* node = new CpppAst_FctDecl(head, new CpppAst_CtorInitList(), new CpppAst_FctBody(statements));
  node->setSon(0, function);
  orphan(head);
  auto* scope = new CpppScope(root, kScopeFunction);
  scope->functionObject = function;
  scope->name = function->identifier;
  auto* parameters = new CpppScope(scope, kScopeParameter);
  node->addSon(scope);
  node->addSon(parameters);
  node->fctFlags[0] = 1;  // generated definition
  node->skipSemantics();
  return {node, statements, parameters};
}

CpppAst* call(CpppObjectInfo* function, CpppAst* arguments, CpppAst* at) {
  CpppAst* callee = nameOf(function, function->type, at);
  auto* node = new CpppAst_CallExpr(operatorNode("()"), callee, arguments);
  node->setPositionFrom(at);
  CpppTypeInfo* result = function->type->baseType;
  node->setType(result ? result : CpppTypes::voidType);
  return node;
}

CpppAst* statementOf(CpppAst* expression, CpppAst* at) { return wrapped(expression, at); }

// The scope of a definition's parameters: its kind-7 scope.
CpppScope* parameterScope(CpppAst* definition) {
  for (int32_t i = 0; i < definition->sonCount(); ++i) {
    CpppScope* scope = definition->son(i)->asScope();
    if (!scope) continue;
    if (scope->kind == kScopeParameter) return scope;
    for (int32_t j = 1; j < scope->sonCount(); ++j)
      if (CpppScope* inner = scope->son(j)->asScope(); inner && inner->kind == kScopeParameter) return inner;
    for (CpppScope* inner = scope->firstChild; inner; inner = inner->nextSibling)
      if (inner->kind == kScopeParameter) return inner;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the Program

void CpppAst_Program::semPreAction(CpppSemContext& context) {
  context.enterScope(this, kScopeFile);
  // The member-pointer record heads the declarations; the C writer writes
  // it only when member pointers occur. The declaration list walks it
  // first, once its pending declarations are open, so that the record's
  // class definition stands first among them.
  if (sonCount() > 0 && son(0) != EMPTY) {
    uint32_t saved = cpppState().nextSerial;
    cpppState().nextSerial = CpppExpressions::kRecordSerialBase;
    CpppAst* record = CpppExpressions::pointerToMemberRecord();
    record->setPositionFrom(this);
    cpppState().nextSerial = saved;
    son(0)->prependSon(record);
  }
  auto* init = new CpppAst_GlobalInit();
  auto* destr = new CpppAst_GlobalDestr();
  init->setPositionFrom(this);
  destr->setPositionFrom(this);
  // Held by the module functions once made; until then by nobody.
  orphan(init);
  orphan(destr);
  CpppTranslation::globalInit = init;
  CpppTranslation::globalDestr = destr;
}

void CpppAst_Program::semPostAction(CpppSemContext& context) {
  context.leaveScope();
  CpppScope* root = rootOf(context);
  CpppTypeInfo* procedure = CpppTypes::voidType->functionReturning();
  const char* file = endPosition().file() ? endPosition().file() : beginPosition().file();
  std::string module = moduleName(file);
  if (!generatedDeclarations) generatedDeclarations = new CpppAst_DeclList();
  generatedDeclarations->setPositionFrom(this);
  CpppAst* collectors[2] = {CpppTranslation::globalInit, CpppTranslation::globalDestr};
  const int kinds[2] = {mangling::kModuleInitialiserKind, mangling::kModuleCleanerKind};
  // The module functions stand for no line of the source: generated code.
  for (int i = 0; i < 2; ++i) {
    std::string name = mangling::makeCName(module, kinds[i], true);
    CpppObjectInfo* function = functionObject(context, name, procedure, root);
    if (root) root->declare(function, &context);
    Definition definition = defineFunction(function, root, nullptr);
    if (collectors[i]) {
      CpppMadeAt generated{CpppPosition()};
      adopt(definition.statements, new CpppAst_BlockStmt(collectors[i]));
    }
    adopt(generatedDeclarations, definition.node);
  }
  if (sonCount() > 0 && son(0) != EMPTY) {
    adopt(son(0), generatedDeclarations);
    // The top-level list owns it now.
    generatedDeclarations->setShared();
    orphan(generatedDeclarations);
  }
  auto* init = static_cast<CpppAst_GlobalInit*>(CpppTranslation::globalInit);
  if (init && init->mainSeen && init->mainReference && init->mainReference != EMPTY) {
    mainDefinition = init->mainReference;
    hasMain = 1;
  }
  if (!mainSettings().libraryName.empty()) return;
  semMainFunction(context);
}

// main(parameters) { { initialiser; ret_val = _main(arguments); cleaner; return ret_val; } }
// where the user's main is renamed "_main"; under RTX the entry is the task
// "_main_task" with task number 0.
void CpppAst_Program::semMainFunction(CpppSemContext& context) {
  if (!hasMain || !mainDefinition || mainDefinition == EMPTY) return;
  CpppObjectInfo* userMain = mainDefinition->son(0)->asObjectInfo();
  if (!userMain) return;
  CpppScope* root = rootOf(context);
  CpppTypeInfo* procedure = CpppTypes::voidType->functionReturning();
  CpppObjectInfo* initialiser =
      functionObject(context, mangling::makeCName("", mangling::kProgramInitialiserKind, true), procedure, root);
  CpppObjectInfo* cleaner =
      functionObject(context, mangling::makeCName("", mangling::kProgramCleanerKind, true), procedure, root);
  bool rtx = mainSettings().rtx;
  CpppAst* task = nullptr;
  if (rtx) {
    task = new CpppAst_TaskSpec(new CpppAst_Integer(0));
    task->setPositionFrom(mainDefinition);
    orphan(task);
  }
  CpppObjectInfo* entry = functionObject(context, rtx ? "_main_task" : "main", userMain->type, root, task);
  Definition definition = defineFunction(entry, root, mainDefinition);
  auto* arguments = new CpppAst_ExprList();
  arguments->setPositionFrom(mainDefinition);
  if (CpppScope* userParameters = parameterScope(mainDefinition)) {
    for (int32_t i = 1; i < userParameters->sonCount(); ++i) {
      CpppObjectInfo* parameter = userParameters->son(i)->asObjectInfo();
      if (!parameter) continue;
      CpppDeclInfo record(EMPTY, &context);
      record.declScope = record.contextScope = record.enclosingScope = definition.parameters;
      record.type = parameter->type;
      record.storage = CpppSpec::storageArgument;
      auto* copy = new CpppAst_Object_Variable(parameter->identifier, record);
      copy->setPositionFrom(parameter);
      definition.parameters->addSon(copy);
      arguments->addSon(nameOf(copy, copy->type, mainDefinition));
    }
  }
  adopt(son(0), definition.node);
  CpppAst* at = mainDefinition;
  auto* list = new CpppAst_StmtList();
  list->setPositionFrom(at);
  adopt(list, statementOf(call(initialiser, new CpppAst_ExprList(), at), at));
  CpppTypeInfo* result = userMain->type->baseType;
  CpppAst* returned = CpppSpec::emptyExpr;
  if (result && result != CpppTypes::voidType && !CpppTypeInfo::isUndefined(result)) {
    CpppDeclInfo record(EMPTY, &context);
    record.declScope = record.contextScope = record.enclosingScope = definition.parameters->parent;
    record.type = result;
    record.storage = CpppSpec::storageTemporary;
    record.linkage = CpppSpec::linkageCxx;
    CpppIdent retName("ret_val");
    auto* retVal = new CpppAst_Object_Variable(retName, record);
    retVal->setPositionFrom(at);
    auto* declaration = new CpppAst_DeclStmt(retVal);
    declaration->setPositionFrom(at);
    adopt(list, declaration);
    adopt(list, statementOf(store(nameOf(retVal, result, at), call(userMain, arguments, at), result), at));
    returned = nameOf(retVal, result, at);
  } else {
    adopt(list, statementOf(call(userMain, arguments, at), at));
  }
  adopt(list, statementOf(call(cleaner, new CpppAst_ExprList(), at), at));
  auto* ret = new CpppAst_ReturnStmt(returned);
  ret->setPositionFrom(at);
  ret->plainReturn = 1;
  adopt(list, ret);
  auto* block = new CpppAst_BlockStmt(list);
  block->setPositionFrom(at);
  adopt(definition.statements, block);
  CpppIdent renamed("_main");
  userMain->identifier = renamed;
}
