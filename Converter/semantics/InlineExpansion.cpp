// Inline expansion of calls ("-OPT:EIM"): a call of a simple inline
// function whose definition is known becomes a block that declares the
// parameters as locals, assigns them the arguments, runs a copy of the body
// with each return turned into an assignment to the result variable
// "_3temp_"N and a jump to the exit label "_5temp_"N; the block goes to the
// statement's temporaries (it runs before the statement) and the call is
// replaced by the result variable.
//
// The expansion stays a call (the function is marked used) where a copy
// would not mean what the call means:
// - a body that defines a label (a second expansion in one function would
//   define it twice; the exit labels of expansions inside the body count)
//   or declares a local static (each copy would be a variable of its own);
// - a name of the body that the call's scope binds to something else (a
//   caller's local hiding the global the body uses), or an argument that
//   names something the function declares (the parameters are declared
//   before the arguments are read);
// - a parameter whose default is not a constant (its declaration would
//   evaluate it), a variadic function;
// - a call inside the function's own body (the definition is not known
//   until the body ends, so recursion stays a call), outside a function
//   body, or in an operand that may not run (after && and ||, sizeof).
#include <unordered_set>
#include <vector>

#include "Converter/semantics/Calls.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using namespace CpppStatements;

CpppCalls::Settings& CpppCalls::settings() {
  static Settings settings;
  return settings;
}

// ---------------------------------------------------------------- the statement walker

namespace {
bool descendsInto(CpppAst* node) { return node->isStatement(); }
}  // namespace

CpppKindCollector::CpppKindCollector(const char* kind) {
  kindFilter = kind;
  filter = &descendsInto;
}

void CpppKindCollector::start(CpppAst* subtree) { CpppTreeWalker::start(subtree); }

// ---------------------------------------------------------------- the checks

namespace {

// The statements of a kind below a subtree, in walk order.
std::vector<CpppAst*> statementsOfKind(CpppAst* subtree, const char* kind) {
  std::vector<CpppAst*> found;
  CpppKindCollector collector(kind);
  for (collector.start(subtree); collector.valid(); collector.next()) found.push_back(collector.current());
  return found;
}

// The scopes of a definition: its function scope and its parameter scope.
struct DefinitionScopes {
  CpppScope* function = nullptr;
  CpppScope* parameters = nullptr;
};

DefinitionScopes scopesOf(CpppAst* definition) {
  DefinitionScopes scopes;
  for (int32_t i = 3; i < definition->sonCount(); ++i)
    if (CpppScope* scope = definition->son(i)->asScope()) {
      if (scope->kind == kScopeFunction && !scopes.function) scopes.function = scope;
      if (scope->kind == kScopeParameter) scopes.parameters = scope;
    }
  return scopes;
}

bool declaredIn(CpppObjectInfo* object, const DefinitionScopes& scopes) {
  CpppScope* s = object->scope;
  return s && (s == scopes.function || s == scopes.parameters || (scopes.function && s->isNestedIn(scopes.function)));
}

// Whether a lookup from the call's scope finds the object the body means:
// the first object found, or one of its overloads in its scope (the chain
// runs on into the enclosing scopes, whose objects are hidden).
bool sameAtCall(CpppObjectInfo* object, CpppScope* callScope) {
  if (!callScope) return false;
  CpppObjectInfo* seen = callScope->lookupPreferObject(object->identifier, true, false);
  for (CpppObjectInfo* c = seen; c; c = c->next) {
    if (c == object || c->finalSource() == object) return true;
    if (!c->next || c->next->identifier != c->identifier || c->next->scope != c->scope) break;
  }
  return false;
}

using IdentSet = std::unordered_set<const CpppIdentEntry*>;

// Walks a subtree's expressions and statements (not into objects, types or
// scopes, except the initializers of the function's own variables and the
// set-up statements their initialisation leads with). visit gets each name bound to
// an object (named), each object standing as a son (a declaration's
// variable), and null for a label statement. False as soon as visit says so.
template <typename Visit>
bool walkBound(CpppAst* root, const DefinitionScopes* scopes, Visit visit) {
  std::vector<CpppAst*> work{root};
  while (!work.empty()) {
    CpppAst* node = work.back();
    work.pop_back();
    if (!node || node == EMPTY) continue;
    if (CpppObjectInfo* object = node->asObjectInfo()) {
      if (!visit(object, false)) return false;
      if (scopes && object->kind == kObjectVariable && declaredIn(object, *scopes)) {
        work.push_back(object->definition());
        work.push_back(object->leadingDeclaration());
      }
      continue;
    }
    if (node->asTypeInfo() || node->asScope()) continue;
    if (std::string_view(node->kindName) == "LabelStmt" && !visit(nullptr, false)) return false;
    if (auto* name = dynamic_cast<CpppAst_SimpleName*>(node)) {
      CpppObjectInfo* object = name->refObject ? name->refObject->asObjectInfo() : nullptr;
      if (object && !visit(object, true)) return false;
      continue;
    }
    for (int32_t i = node->sonCount() - 1; i >= 0; --i) work.push_back(node->son(i));
  }
  return true;
}

bool isMemberAccess(CpppAst* node) {
  std::string_view kind = node->kindName.c_str();
  return kind == "MemRefExpr" || kind == "MemPtrExpr" || kind == "PtrMemRefExpr" || kind == "PtrMemPtrExpr";
}

// Whether the body reads the parameter. The "this" parameter is also read
// by every member named without an object (the C writer puts "this->" in
// front), so any class member named outside the member of an access counts.
// Unsure cases count as reads: an unread parameter loses its declaration.
CpppTypeInfo* pointedClass(CpppTypeInfo* type);

bool bodyReads(CpppAst* body, CpppObjectInfo* parameter) {
  bool self = std::string_view(parameter->identifier.text()) == "this";
  // A member of another class (Duty(500) in a member of Channel names
  // Duty's constructor), a static member, a member type or enumerator is no
  // member of this object.
  CpppTypeInfo* ownClass = self ? pointedClass(parameter->type) : nullptr;
  auto ofThisObject = [&](CpppObjectInfo* object) {
    if (!CpppScope::isClassScope(object->scope) || object->isStaticMember()) return false;
    if (object->kind != kObjectVariable && object->kind != kObjectFunction && object->kind != kObjectInherited)
      return false;
    CpppTypeInfo* owner = object->scope->owner;
    if (!ownClass || !owner) return true;  // unsure: a read
    owner = owner->stripRefAndQual();
    return owner == ownClass || owner->isBaseClassOf(ownClass);
  };
  std::vector<std::pair<CpppAst*, bool>> work{{body, false}};  // node, the member of an access
  while (!work.empty()) {
    auto [node, accessedMember] = work.back();
    work.pop_back();
    if (!node || node == EMPTY || node->asTypeInfo() || node->asScope()) continue;
    if (CpppObjectInfo* object = node->asObjectInfo()) {
      if (object == parameter) return true;
      if (object->kind == kObjectVariable) {
        work.push_back({object->definition(), false});
        work.push_back({object->leadingDeclaration(), false});
      }
      continue;
    }
    if (auto* name = dynamic_cast<CpppAst_SimpleName*>(node)) {
      CpppObjectInfo* object = name->refObject ? name->refObject->asObjectInfo() : nullptr;
      if (!object) continue;  // an operator's name
      if (object == parameter) return true;
      if (self && !accessedMember && ofThisObject(object)) return true;
      continue;
    }
    // &X::m names the member, not this object's member; so does the offset
    // a data member's pointer is made of.
    if (self && node->marksIfAny() && node->marksIfAny()->addressTaken && node->isQualified()) continue;
    if (self && std::string_view(node->kindName) == "Offsetof") continue;
    // The copy of &X::f a member-pointer value keeps names the function.
    if (self && std::string_view(node->kindName) == "AddrExpr" && node->semExprType() &&
        node->semExprType()->stripRefAndQual()->isMemberPointer())
      continue;
    bool access = isMemberAccess(node);
    for (int32_t i = node->sonCount() - 1; i >= 0; --i) work.push_back({node->son(i), access && i == 2});
  }
  return false;
}

// The class a pointer type points to, null for any other type.
CpppTypeInfo* pointedClass(CpppTypeInfo* type) {
  if (!type || CpppTypeInfo::isUndefined(type)) return nullptr;
  type = type->stripRefAndQual();
  if (!type->isPointer() || !type->baseType) return nullptr;
  CpppTypeInfo* pointee = type->baseType->stripRefAndQual();
  return pointee->isClassOrUnion() ? pointee : nullptr;
}

// The value a parameter is set to: a derived object's address given to a
// base pointer (the object of an inherited member function) is converted,
// as the call's argument would be.
CpppAst* parameterValue(CpppAst* value, CpppTypeInfo* type) {
  CpppTypeInfo* base = pointedClass(type);
  CpppTypeInfo* derived = pointedClass(value->semExprType());
  if (!base || !derived || base == derived || !base->isBaseClassOf(derived)) return value;
  auto* cast = new CpppAst_BuiltinCast(type, value);
  cast->implicitCast = 1;
  cast->setPositionFrom(value);
  cast->semSetType(type);
  return cast;
}

// What a reference parameter is bound to: the argument without its casts,
// unless the argument is itself a temporary of the statement (a reference
// bound to a class temporary), whose reference the parameter then takes.
CpppAst* referredArgument(CpppSemContext& context, CpppAst* value) {
  CpppRefListIter it;
  for (it.start(context.temporaries); it.valid(); it.next())
    if (it.current() == value) return value;
  return value->stripCasts();
}

// Whether the definition's body can be copied to the call: see the file's
// opening paragraph.
bool expandable(CpppAst_Object_Function* function, CpppAst* definition, CpppAst_CallExpr* call,
                CpppResolveRequest& request) {
  CpppSemContext& context = *request.context;
  CpppScope* callScope = request.scope;
  CpppScope* caller = callScope ? callScope->nonBlockScope() : nullptr;
  if (!caller || caller->kind != kScopeFunction || context.conditionalOperands > 0 || context.temporaryDepth <= 0)
    return false;
  CpppTypeInfo* type = function->type->stripRefAndQual();
  CpppAst* parameterTypes = type->argumentTypes();
  int32_t length = parameterTypes && parameterTypes != EMPTY ? parameterTypes->sonCount() : 0;
  if (length > 0 && parameterTypes->son(length - 1)->asTypeInfo()->kind == kTypeEllipsis) return false;
  DefinitionScopes scopes = scopesOf(definition);
  if (!scopes.function || !scopes.parameters || definition->sonCount() < 3) return false;
  CpppAst* body = definition->son(2);

  IdentSet locals;
  for (int32_t i = 1; i < scopes.parameters->sonCount(); ++i)
    if (CpppObjectInfo* parameter = scopes.parameters->son(i)->asObjectInfo()) {
      locals.insert(parameter->identifier.entry());
      CpppAst* given = parameter->definition();
      if (given && given != EMPTY && given != CpppSpec::emptyExpr && !given->isConstant()) return false;
    }
  bool bodyFits = walkBound(body, &scopes, [&](CpppObjectInfo* object, bool named) {
    if (!object) return false;  // a label
    if (declaredIn(object, scopes)) {
      if (object->isLocalStatic() || object->storageClass() == CpppSpec::storageStatic) return false;
      locals.insert(object->identifier.entry());
      return true;
    }
    if (!named || CpppScope::isClassScope(object->scope)) return true;
    return sameAtCall(object, callScope);
  });
  if (!bodyFits) return false;
  for (int32_t i = 1; i < call->sonCount(); ++i) {
    bool free = walkBound(call->son(i), nullptr, [&](CpppObjectInfo* object, bool) {
      return !object || locals.count(object->identifier.entry()) == 0;
    });
    if (!free) return false;
  }
  return true;
}

// The declaration statements of local classes keep their data: the class
// and function declarations leave the copy.
void dropLocalClassDeclarations(CpppAst* copy) {
  for (CpppAst* declaration : statementsOfKind(copy, "DeclStmt")) {
    if (declaration->sonCount() == 0 || !declaration->son(0)->asClassDef()) continue;
    for (int32_t i = declaration->sonCount() - 1; i >= 0; --i) {
      CpppAst* son = declaration->son(i);
      CpppObjectInfo* object = son->asObjectInfo();
      if (son->asClassDef() || son->asFctDecl() || (object && object->kind == kObjectFunction))
        declaration->removeSonAt(i);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- the expansion

CpppAst* CpppAst_CallExpr::expandInline(CpppResolveRequest& request) {
  CpppObjectInfo* source = calledObject ? calledObject->finalSource() : nullptr;
  if (!source || source->kind != kObjectFunction) return this;
  auto* function = static_cast<CpppAst_Object_Function*>(source);
  if (!function->isSimpleInline()) return this;  // marked used by the test
  CpppAst* definition = function->isDefined() ? function->functionDefinition() : nullptr;
  if (!definition || definition == EMPTY || !expandable(function, definition, this, request)) {
    function->markFunctionState(1);
    return this;
  }
  function->markFunctionState(2);
  CpppSemContext& context = *request.context;

  auto* list = new CpppAst_StmtList();
  list->setPositionFrom(this);
  auto* compound = new CpppAst_CmpdStmt(list);
  compound->setPositionFrom(this);
  auto* block = new CpppAst_BlockStmt(compound);
  block->setPositionFrom(this);

  // The result variable.
  CpppTypeInfo* returnType = function->type->stripRefAndQual()->baseType;
  CpppObjectInfo* result = nullptr;
  CpppAst* resultDeclaration = nullptr;
  if (returnType->stripRefAndQual()->kind != kTypeVoid)
    result = makeTemporary(context, returnType->isReference() ? returnType : returnType->removeQualifier(),
                           resultDeclaration);

  // The parameters become locals initialised from the call's sons.
  CpppScope* parameters = scopesOf(definition).parameters;
  int32_t pairs = std::min(parameters->sonCount() - 1, sonCount() - 1);
  for (int32_t k = 0; k < pairs; ++k) {
    CpppObjectInfo* parameter = parameters->son(k + 1)->asObjectInfo();
    if (!parameter) continue;
    CpppAst* value = son(k + 1);
    if (!bodyReads(definition->son(2), parameter)) {
      // Only the argument's evaluation is kept: C calls a parameter that is
      // set and never read a fault of the program.
      auto* discarded = new CpppAst_BuiltinCast(CpppTypes::voidType, value);
      discarded->setPositionFrom(this);
      discarded->semSetType(CpppTypes::voidType);
      CpppStatements::relinkBelow(discarded);  // the argument hangs below its cast now
      adopt(list, wrapped(discarded, this));
      continue;
    }
    auto* declaration = new CpppAst_DeclStmt(parameter);
    declaration->setPositionFrom(this);
    adopt(list, declaration);
    CpppTypeInfo* type = parameter->type;
    CpppAst* name = nameOf(parameter, type, this);
    CpppAst* initialisation;
    if (type->isReference()) {
      static_cast<CpppAst_SimpleName*>(name)->extras().nameFlag = 1;
      initialisation = store(name, addressOf(context, referredArgument(context, value), type->removeReference()), type);
    } else {
      initialisation = store(name, parameterValue(value, type), type);
    }
    CpppStatements::relinkBelow(initialisation);  // and below its store
    adopt(list, wrapped(initialisation, this));
  }

  // The body, each return a store and a jump to the exit.
  CpppAst* body = definition->son(2);
  auto* statements = static_cast<CpppAst_StmtList*>(nullptr);
  for (int32_t i = 0; i < body->sonCount(); ++i) {
    CpppAst* copy = body->son(i)->copyTree();
    if (!statements && std::string_view(copy->kindName) == "StmtList") {
      statements = static_cast<CpppAst_StmtList*>(copy);
    } else if (statements) {
      adopt(statements, copy);
    } else {
      statements = new CpppAst_StmtList(copy);
    }
  }
  if (!statements) statements = new CpppAst_StmtList();
  auto* copiedBody = new CpppAst_CmpdStmt(statements);
  copiedBody->setPositionFrom(this);
  dropLocalClassDeclarations(copiedBody);
  adopt(list, copiedBody);
  CpppIdent exit = generatedName("_5temp_");
  bool rewritten = false;
  for (CpppAst* statement : statementsOfKind(copiedBody, "ReturnStmt")) {
    auto* ret = static_cast<CpppAst_ReturnStmt*>(statement);
    if (ret->inlined) continue;
    CpppAst* target = result ? nameOf(result, result->type, ret) : CpppSpec::emptyExpr;
    CpppAst_SimpleName label(exit);
    ret->lowerForInline(context, target, &label);
    rewritten = true;
  }
  if (rewritten) {
    auto* name = new CpppAst_SimpleName(exit);
    name->setPositionFrom(this);
    auto* empty = new CpppAst_ExprStmt(CpppSpec::emptyExpr);
    empty->setPositionFrom(this);
    auto* label = new CpppAst_LabelStmt(name, empty);
    label->setPositionFrom(this);
    adopt(list, label);
  }

  // The call gives way to the result.
  CpppAst* replacement;
  if (result) {
    context.temporaries.append(resultDeclaration);
    replacement = nameOf(result, result->type, this);
    if (result->type->isReference()) {
      // The result variable holds the address the reference is bound to:
      // the call's value reads through it.
      static_cast<CpppAst_SimpleName*>(replacement)->extras().nameFlag = 1;
      auto* read = new CpppAst_UnaryExpr(CpppExpressions::operatorNode("*"), replacement);
      read->setPositionFrom(this);
      read->setType(result->type);
      replacement = read;
    }
  } else {
    // A void call leaves the zero cast to void: a void return of it stays
    // a void return, and C sees no statement without effect.
    CpppAst* zero = CpppTypes::zeroLiteral->copyTree();
    zero->setPositionFrom(this);
    auto* cast = new CpppAst_BuiltinCast(CpppTypes::voidType, zero);
    cast->setPositionFrom(this);
    cast->semSetType(CpppTypes::voidType);
    replacement = cast;
  }
  context.temporaries.append(block);
  // A class value stands for the call's value, which the statement ends
  // after its use: like a call's, it goes to a temporary of its own.
  if (result && !result->type->isReference() && result->type->stripRefAndQual()->isClassOrUnion()) {
    // The result variable's name stands for a value, not an object: it is
    // copied from and ended like any class value.
    static_cast<CpppAst_SimpleName*>(replacement)->extras().classValue = 1;
    context.temporaries.append(replacement);
  }
  clearSons();
  orphan(this);
  return replacement;
}
