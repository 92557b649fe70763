// Initialisation of declared objects: the form of initialisation chosen
// from the object's type and the initializer's shape, checked, and
// rewritten into C terms (a plain C initializer, or statements that run
// where the object comes into existence: its leading declaration, the
// module initialiser, or a once-only test for a local static).
#include <string>
#include <string_view>
#include <vector>

#include "Converter/frontend/Specifiers.h"
#include "Converter/semantics/Addresses.h"
#include "Converter/semantics/Construction.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/InitialisationServices.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/Overload.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

using namespace CpppInitialisation;

// Storage classes whose objects are not initialised here.
bool initialisedHere(CpppAst* storage) {
  using namespace CpppSpec;
  return storage != storageField && storage != storageUndefined && storage != storageExtern &&
         storage != storageSFunction && storage != storageGFunction && storage != storageEFunction &&
         storage != storageTemporary && storage != storageExternAlien && storage != storageAFunction;
}

void reportAbstract(CpppSemContext& context, CpppAst* declarator, CpppTypeInfo* cls) {
  context.report(declarator, formatMessage(203, CpppExpressions::abstractClassName(cls)));
  CpppExpressions::listPureFunctions(&context, cls);
}

CpppAst* statementOf(CpppAst* node, CpppAst* at) { return CpppStatements::wrapped(node, at); }

void appendAll(CpppAst* list, const CpppRefList& items, CpppAst* at) {
  CpppRefListIter it;
  it.startCopy(items);
  for (; it.valid(); it.next()) list->addSon(statementOf(it.current(), at));
}

// The statements of one initialisation placed where it runs: the module
// initialiser for an object of the file (when the declarator asks for it),
// the object's leading declaration in every case.
void placeBlock(CpppAst_InitDeclarator* declarator, CpppObjectInfo* object, CpppAst* block) {
  block->setPositionFrom(declarator);
  if (isFileObject(object) && declarator->moduleInit && CpppTranslation::globalInit) {
    block->setShared();
    CpppTranslation::globalInit->statements->addSon(block);
  }
  object->setLeadingDeclaration(block);
}

}  // namespace

// ---------------------------------------------------------------- the choice

void CpppAst_InitDeclarator::semSetIniter(CpppSemContext& context, CpppObjectInfo* object) {
  if (!object || !object->type) return;
  CpppAst* initializer = son(1);
  bool brace = isKind(initializer, "SetIniter");
  int32_t count = brace || isKind(initializer, "ExprList") ? initializer->sonCount() : 0;
  CpppTypeInfo* type = object->type->removeQualifier();
  // A function outside a class takes no initializer (int f(int) = g;); in
  // a class "= 0" makes it pure, which the declaration has seen to.
  if (type->isFunctionItself() && (count > 0 || brace) && !CpppScope::isClassScope(object->scope)) {
    context.report(this, formatMessage(387, nameText(object)));
    return;
  }
  bool listHandled = false;
  bool byStatements = false;
  CpppTypeInfo* element = nullptr;
  if (initialisedHere(object->storageClass())) {
    if (count > 0 && type->isArray() && !type->isReference() && !brace && !isCharacterType(type->baseType)) {
      context.report(this, formatMessage(204, nameText(object)));
      return;
    }
    if (count > 0 && type->isArray() && !type->isReference() && !brace) {
      initCharArrayFromString(context, object, byStatements, type);
    } else if (brace && count == 1) {
      if (!initFromBraceList(context, object, type)) return;
      listHandled = true;
    } else if (type->isClassOrUnion() && !type->isReference()) {  // a reference binds
      if (type->isAbstract()) {
        reportAbstract(context, this, type);
        return;
      }
      if (!initClassObject(context, object, type, nullptr, byStatements)) return;
    } else if (int32_t total = 1; type->isFixedArray() && type->fixedArrayClassElement(total, element)) {
      if (element->isAbstract()) {
        reportAbstract(context, this, element);
        return;
      }
      // An array of class elements needs its count for the construction.
      for (CpppTypeInfo* t = type; t->isFixedArray(); t = t->baseType->removeQualifier())
        if (hasUnknownBound(t)) {
          context.report(this, formatMessage(244));
          return;
        }
      initClassArray(context, object, type, element, total, nullptr, byStatements);
    } else if (count == 1) {
      initByExpression(context, object, object->type, nullptr);
    } else if (count > 1) {
      context.report(this, formatMessage(281));
      return;
    } else if (scopeKind(object) == kScopeFile) {
      CpppAst* zero = type->zeroInitializer();
      object->setDefinition(zero && zero != EMPTY ? zero : CpppTypes::zeroLiteral);
      return;
    }
  }
  if (type->isFunctionItself()) return;
  // The definition is the initializer as it now stands: the one converted
  // expression, the brace list, or nothing.
  CpppAst* now = son(1);
  if (isKind(now, "ExprList")) now = now->sonCount() == 1 ? now->son(0) : (now->sonCount() == 0 ? EMPTY : now);
  // A scalar's brace holds its one value: the value is the definition, so
  // that a use of a constant reads the value and not a brace.
  if (listHandled && !type->isArray() && !type->isClassOrUnion() && isKind(now, "SetIniter") &&
      now->son(0)->sonCount() == 1 && !isKind(now->son(0)->son(0), "SetIniter"))
    now = now->son(0)->son(0);
  if (now == EMPTY || (now == CpppSpec::emptyExpr && !listHandled)) now = CpppSpec::emptyExpr;
  // The definition outside its class of a static member initialised there
  // keeps the value.
  if (now == CpppSpec::emptyExpr && count == 0 && !brace && object->isStaticDataMember()) return;
  object->setDefinition(now);
}

// ---------------------------------------------------------------- forms

void CpppAst_InitDeclarator::initCharArrayFromString(CpppSemContext& context, CpppObjectInfo* object,
                                                     bool& byStatements, CpppTypeInfo* arrayType) {
  CpppAst* list = son(1);
  CpppResolveRequest request(this, &context);
  CpppTypeInfo* literalType = list->resolveSon(0, request);
  CpppAst* literal = list->son(0);
  if (!literalType->isFixedArray() || !isKind(literal, "String")) {
    context.report(this, formatMessage(204, nameText(object)));
    return;
  }
  if (arrayType && hasUnknownBound(arrayType)) {
    context.report(this, formatMessage(244));
    return;
  }
  if (arrayType && arrayType->isFixedArray() && arrayType->elementCount() < literalType->elementCount())
    context.report(this, formatMessage(261, nameText(object)));
  literal->setShared();
  setSon(1, literal);
  CpppStatements::orphan(list);
  object->setDefinition(literal);
  byStatements = true;
}

bool CpppExpressions::bindsAsObject(CpppAst* value) {
  if (value->isLvalue()) return true;
  CpppTypeInfo* type = value->semExprType();
  return type && !CpppTypeInfo::isUndefined(type) && !type->isReference() && type->isArray();
}

bool CpppExpressions::dropsConstOf(CpppTypeInfo* reference, CpppAst* value) {
  CpppTypeInfo* referred = reference->removeReference();
  CpppTypeInfo* given = value->semExprType();
  if (referred->isConst() || !given || CpppTypeInfo::isUndefined(given)) return false;
  CpppTypeInfo* object = given->isReference() ? given->removeReference() : given;
  // A member read through the `this` of a const member function is marked
  // (for an element of a member array, the array).
  auto marked = [](CpppAst* node) { return node->marksIfAny() && node->marksIfAny()->constAccess; };
  bool constAccess = marked(value);
  if (!constAccess && std::string_view(value->kindName) == "IndexExpr" && value->sonCount() > 1) {
    CpppAst* array = value->son(1);
    while (std::string_view(array->kindName) == "BuiltinCast" && array->sonCount() > 1) array = array->son(1);
    constAccess = marked(array);
  }
  if (!object->isConst() && !constAccess) return false;
  CpppTypeInfo* plainReferred = referred->stripRefAndQual();
  CpppTypeInfo* plainGiven = object->stripRefAndQual();
  return plainReferred == plainGiven ||
         (plainReferred->isClass() && plainGiven->isClass() && plainReferred->isBaseClassOf(plainGiven));
}

void CpppAst_InitDeclarator::initByExpression(CpppSemContext& context, CpppObjectInfo* object, CpppTypeInfo* type,
                                              CpppAst* name) {
  context.pushTemporaries();
  CpppAst* list = son(1);
  // Whether the value is an lvalue is asked of its resolved form (a class
  // assignment is then the call of its operator=, which returns a
  // reference), before a conversion to the reference's type makes it one.
  CpppResolveRequest request(list, &context);
  bool reference = type->isReference();
  // A reference binds a named constant's object, not a copy of its value.
  if (reference) list->son(0)->marks().referenceBound = 1;
  list->resolveSon(0, request);
  if (reference)
    if (CpppAst* object = CpppStatements::boundObject(list->son(0), type, context, this)) {
      list->setSon(0, object);
      list->sonArraySlotFix(0);
    }
  CpppAst* written = list->son(0);
  CpppTypeInfo* converted = CpppExpressions::convertStoredValue(*list, 0, type, context);
  // A conversion that failed has given its message already.
  if (reference && !CpppTypeInfo::isUndefined(converted) && !written->semError &&
      !CpppExpressions::bindsAsObject(written) && !takesTemporary(type) && !CpppAddresses::bindsFunction(type, written))
    context.report(this, formatMessage(253));
  else if (reference && !CpppTypeInfo::isUndefined(converted) && !written->semError &&
           CpppExpressions::dropsConstOf(type, written))
    context.report(this, formatMessage(310));
  CpppRefList setup, cleanup, declarations;
  bool pending = context.collectTemporaries(this, setup, cleanup, declarations);
  // A local static takes a value that is not constant once, under its
  // flag, not each time its declaration is reached. (Inside a brace list
  // the list's own block is guarded as a whole.)
  bool onceOnly = isLocalStaticObject(object) && !braceListActive && !list->son(0)->isConstant();
  if (!pending && !onceOnly) return;

  CpppAst* value = list->son(0);
  value->setShared();  // the assignment holds it; the list is given up below
  CpppAst* target = name ? name : CpppStatements::nameOf(object, type, this);
  // A reference is bound: the store writes the address into it.
  CpppAst* assignment = reference ? CpppStatements::bindReference(context, target, value, type)
                                  : CpppStatements::store(target, value, type);
  static_cast<CpppAst_OperExpr*>(assignment)->operFlags[3] = 1;  // made for an initialisation
  assignment->setPositionFrom(this);
  auto* statements = new CpppAst_StmtList();
  // A reference outlives its block: the temporaries it may be bound to are
  // declared where the reference lives, not inside the block.
  if (reference) {
    CpppRefListIter it;
    it.startCopy(declarations);
    for (; it.valid(); it.next()) {
      CpppAst* declaration = it.current();
      // Such a temporary lives as long as the program and is named only in
      // this unit: static, so that its generated name, unique in the unit
      // only, never meets another unit's at the link.
      CpppObjectInfo* temporary = declaration->son(0)->asObjectInfo();
      if (isFileObject(object)) {
        if (temporary) temporary->setStorage(CpppSpec::storageStatic);
        context.addUnique(declaration);
      } else {
        // A local static reference keeps its temporary past the call.
        if (isLocalStaticObject(object))
          if (CpppObjectInfo* temporary = declaration->son(0)->asObjectInfo())
            temporary->setStorage(object->storageClass());
        context.leadingStatements.append(declaration);
      }
    }
  } else {
    appendAll(statements, declarations, this);
  }
  appendAll(statements, setup, this);
  statements->addSon(statementOf(assignment, this));
  // The block's end and the module finaliser run what they are given last
  // first, so the clean-up (in the order of ending) goes to them reversed.
  std::vector<CpppAst*> endings;
  if (reference) {
    CpppRefListIter it;
    it.startCopy(cleanup);
    for (; it.valid(); it.next()) endings.push_back(it.current());
  }
  if (reference && isLocalStaticObject(object) && onceOnly && !endings.empty() && CpppTranslation::globalDestr) {
    // A local static reference's temporaries last as it does: the module
    // finaliser ends them, only when the binding ran (its once flag).
    auto* list = new CpppAst_StmtList();
    for (CpppAst* ending : endings) list->addSon(statementOf(ending, this));
    CpppTranslation::globalDestr->prependStatement(
        CpppAst_Object_Variable::guardStaticDestruction(context, object, new CpppAst_CmpdStmt(list)));
  } else if (reference && !isFileObject(object)) {
    for (auto ending = endings.rbegin(); ending != endings.rend(); ++ending) {
      // The block's end and the jumps out of it run it as a statement.
      CpppAst* destruction = statementOf(*ending, this);
      context.blockDestructions.append(destruction);
      context.liveDestructions.append(destruction);
    }
  } else if (reference && CpppTranslation::globalDestr) {
    for (auto ending = endings.rbegin(); ending != endings.rend(); ++ending)
      CpppTranslation::globalDestr->prependStatement(statementOf(*ending, this));
  } else {
    appendAll(statements, cleanup, this);
  }
  CpppAst* block = new CpppAst_CmpdStmt(statements);
  block = guardedOnce(object) ? guardStaticInit(block, context, object) : new CpppAst_BlockStmt(block);
  placeBlock(this, object, block);
  setSon(1, CpppSpec::emptyExpr);
  CpppStatements::orphan(list);
}

bool CpppAst_InitDeclarator::initClassObject(CpppSemContext& context, CpppObjectInfo* object, CpppTypeInfo* type,
                                             CpppAst* name, bool& byStatements) {
  CpppAst* arguments = son(1);
  CpppTypeInfo* cls = type->stripRefAndQual();
  int32_t count = isKind(arguments, "ExprList") ? arguments->sonCount() : 0;
  // A default construction that does nothing makes no statement (its
  // call would be left out of the C).
  if (!name && count == 0 && isKind(arguments, "ExprList") &&
      CpppConstruction::doesNothingUndeclared(cls, CpppAst_Type_Class::kUndeclaredDefault)) {
    setSon(1, CpppSpec::emptyExpr);
    CpppStatements::orphan(arguments);
    byStatements = true;
    return true;
  }
  CpppAst* temporaryDeclaration = nullptr;
  CpppAst* copy = nullptr;
  CpppObjectInfo* temporary = nullptr;
  CpppAst* copiedValueEnd = EMPTY;
  bool rvalue = false;  // the one argument is no lvalue
  // The temporaries of the arguments: made before the construction, ended
  // after it.
  CpppRefList argumentSetup, argumentCleanup, argumentDeclarations;
  bool argumentTemporaries = false;
  if (count > 0) {
    context.pushTemporaries();
    CpppResolveRequest request(this, &context);
    for (int32_t i = 0; i < count; ++i) {
      arguments->son(i)->semProcess(context, -1);
      // A constructor's reference parameter may bind a named constant (a
      // reference member keeps it): the name stays its object; a value
      // parameter still gets the value.
      arguments->son(i)->marks().referenceBound = 1;
      arguments->resolveSon(i, request);
    }
    CpppAst* value = count == 1 ? arguments->son(0) : nullptr;
    rvalue = value && !value->isLvalue() && !value->semError;
    CpppTypeInfo* valueType = value ? value->semExprType() : nullptr;
    CpppTypeInfo* held = !value || CpppTypeInfo::isUndefined(valueType) ? cls : valueType->stripRefAndQual();
    bool plainLvalue = value && value->isLvalue() && !held->isArray() && !held->isBitField();
    if (held->isArray()) held = held->decayedType();
    // An lvalue goes to the constructor as it is: a reference parameter
    // binds to it, not to a copy of it, so C(C &) beside C(const C &) sees
    // whether the object is const, and a C(C &) that changes its source
    // changes the object given. So does a null pointer constant, which an
    // int temporary would no longer be, and a member-pointer value, whose
    // "_ptom" record the argument temporaries make.
    bool direct = plainLvalue || (value && (CpppExpressions::isNullConstant(value) || held->isMemberPointer()));
    if (value && !direct) {
      temporary = CpppStatements::makeTemporary(context, held, temporaryDeclaration);
      // A class value that is no lvalue was constructed for this copy: the
      // copy's temporary holds that object and ends it after the call.
      if (held->isClassOrUnion() && !value->isLvalue())
        copiedValueEnd = makeDestructorCall(this, context, temporary, true, nullptr);
      // The value goes straight into that temporary; the temporaries its
      // own arguments need are made before it.
      while (context.temporaries.find(value)) context.temporaries.remove(value);
      argumentTemporaries = context.collectTemporaries(this, argumentSetup, argumentCleanup, argumentDeclarations);
      copy = CpppStatements::store(CpppStatements::nameOf(temporary, held, this), value, held);
      copy->setPositionFrom(this);
    } else {
      // A class value among several arguments (C c(T(1), 2)) is a temporary
      // that the collection replaces by its name: the name stands for that
      // value, so a reference that is not to const takes it no more than it
      // takes the value in a call.
      std::vector<bool> classValues(static_cast<std::size_t>(count), false);
      for (int32_t i = 0; count > 1 && i < count; ++i) {
        CpppAst* argument = arguments->son(i);
        CpppTypeInfo* argumentType = argument->semExprType();
        classValues[static_cast<std::size_t>(i)] = !argument->semError && !argument->isLvalue() && argumentType &&
                                                   !CpppTypeInfo::isUndefined(argumentType) &&
                                                   !argumentType->isReference() && argumentType->isClassOrUnion();
      }
      argumentTemporaries = context.collectTemporaries(this, argumentSetup, argumentCleanup, argumentDeclarations);
      for (int32_t i = 0; count > 1 && i < count; ++i) {
        auto* name = dynamic_cast<CpppAst_SimpleName*>(arguments->son(i));
        if (name && classValues[static_cast<std::size_t>(i)]) name->extras().classValue = 1;
      }
    }
  }
  CpppAst* target = name ? name : CpppStatements::nameOf(object, object->type, this);
  CpppAst* constructor = CpppConstruction::constructorNameOf(cls, this);
  auto* member = new CpppAst_MemRefExpr(CpppExpressions::operatorNode("."), target, constructor);
  CpppAst* heldValue = copy ? CpppStatements::nameOf(temporary, temporary->type, this) : nullptr;
  // The temporary that holds an rvalue for the constructor stands for that
  // value: a reference that is not to const takes no such argument, so a
  // `const C &` constructor is chosen over a `C &` one, and a lone one is
  // refused (C(C &) given C(5), D(int &) given 3).
  if (auto* heldName = dynamic_cast<CpppAst_SimpleName*>(heldValue); heldName && rvalue)
    heldName->extras().classValue = 1;
  CpppAst* callArguments = copy ? new CpppAst_ExprList(heldValue) : arguments;
  auto* call = new CpppAst_CallExpr(CpppExpressions::operatorNode("()"), member, callArguments);
  call->virtualDispatch = 1;
  call->setPositionFrom(this);
  // Direct initialisation (C c(a), C c(a, b), C c) may use an explicit
  // constructor; the copy initialisation C c = a may not.
  if (count != 1 || (arguments->marksIfAny() && arguments->marksIfAny()->explicitAllowed))
    call->marks().explicitAllowed = 1;

  context.pushTemporaries();
  setSon(1, call);
  CpppTypeInfo* result = convertSon(1, CpppTypes::undefinedType, context);
  CpppRefList setup, cleanup, declarations;
  bool any = context.collectTemporaries(this, setup, cleanup, declarations);
  if (CpppTypeInfo::isUndefined(result)) return false;
  byStatements = true;
  auto* statements = new CpppAst_StmtList();
  CpppAst* block = statements;
  if (argumentTemporaries) {
    appendAll(statements, argumentDeclarations, this);
    appendAll(statements, argumentSetup, this);
  }
  if (copy) statements->addSon(temporaryDeclaration);
  // The call's own temporaries (a constant, a converted value bound to a
  // reference parameter) are made right before it, after the copy they
  // may read.
  if (any) appendAll(statements, declarations, this);
  if (copy) statements->addSon(statementOf(copy, this));
  if (any) appendAll(statements, setup, this);
  statements->addSon(statementOf(son(1), this));
  if (copy && copiedValueEnd != EMPTY) statements->addSon(copiedValueEnd);
  if (any) appendAll(statements, cleanup, this);
  if (argumentTemporaries) appendAll(statements, argumentCleanup, this);
  if (copy || argumentTemporaries || any) block = new CpppAst_CmpdStmt(statements);
  block = guardedOnce(object) ? guardStaticInit(block, context, object) : new CpppAst_BlockStmt(block);
  placeBlock(this, object, block);
  setSon(1, CpppSpec::emptyExpr);
  return true;
}

namespace {

// Whether the arguments after a call's object are all constants.
bool constantArguments(CpppAst_CallExpr* call) {
  for (int32_t i = 2; i < call->sonCount(); ++i) {
    int32_t value = 0;
    bool known = false;
    if (!call->son(i)->semConstValue(value, known)) return false;
  }
  return true;
}

}  // namespace

void CpppAst_InitDeclarator::initClassArray(CpppSemContext& context, CpppObjectInfo* object, CpppTypeInfo*,
                                            CpppTypeInfo* element, int32_t count, CpppAst* name,
                                            bool& byStatements, CpppAst* loopStart) {
  // The elements of a const array are constructed as plain objects: the
  // constructor is the class's (not a const class's, which names none).
  element = element->removeQualifier();
  CpppAst* defaults = son(1);
  // Elements whose default construction does nothing: no statement.
  if (!name && !loopStart && isKind(defaults, "ExprList") && defaults->sonCount() == 0 &&
      CpppConstruction::doesNothingUndeclared(element, CpppAst_Type_Class::kUndeclaredDefault)) {
    setSon(1, CpppSpec::emptyExpr);
    CpppStatements::orphan(defaults);
    byStatements = true;
    return;
  }
  CpppAst* target = name ? name : CpppStatements::nameOf(object, object->type, this);
  CpppAst* constructor = CpppConstruction::constructorNameOf(element, this);
  auto* cast = new CpppAst_Cast(element->pointerTo(&context, this), target);
  auto* member = new CpppAst_MemPtrExpr(CpppExpressions::operatorNode("->"), cast, constructor);
  auto* call = new CpppAst_CallExpr(CpppExpressions::operatorNode("()"), member, son(1));
  call->arrayConstruct = 1;
  call->elementCount = new CpppAst_Integer(count);
  call->setPositionFrom(this);
  call->marks().explicitAllowed = 1;  // each element is default-initialised
  setSon(1, call);
  convertSon(1, CpppTypes::undefinedType, context);
  CpppAst* statement = nullptr;
  if (auto* made = dynamic_cast<CpppAst_CallExpr*>(son(1))) {
    // The chosen constructor heads the resolved call. Defaults that are no
    // constants (a call that numbers the elements) are evaluated for each
    // element, in a loop of constructor calls.
    if (made->calledObject && !constantArguments(made)) {
      CpppAst* first = loopStart ? loopStart : CpppStatements::nameOf(object, object->type, this);
      loopStart = nullptr;
      statement = CpppConstruction::defaultConstructionLoop(context, made->calledObject, element, count, first);
    } else if (made->calledObject) {
      CpppConstruction::markSpecialUse(made->calledObject, 0);
    }
  }
  if (loopStart) CpppStatements::orphan(loopStart);
  if (!statement) statement = statementOf(son(1), this);
  byStatements = true;
  if (isFileObject(object) && moduleInit && CpppTranslation::globalInit) {
    statement->setShared();
    CpppTranslation::globalInit->statements->addSon(statement);
  }
  CpppAst* leading = statement;
  statement->setShared();
  object->setLeadingDeclaration(guardedOnce(object) ? guardStaticInit(leading, context, object) : leading);
  setSon(1, CpppSpec::emptyExpr);
}

void CpppAst_InitDeclarator::moveRunTimeInitialisation(CpppSemContext& context, CpppObjectInfo* object) {
  if (object->kind != kObjectVariable || !isFileObject(object)) return;
  CpppAst* value = object->definition();
  if (value == EMPTY || value == CpppSpec::emptyExpr || object->type->isBitOrSfrType()) return;
  bool reference = object->type->isReference();
  if (!reference && object->definitionIsConstant()) return;
  if (!CpppTranslation::globalInit) return;
  CpppAst* target = CpppStatements::nameOf(object, object->type, this);
  // A reference is bound: the store writes the address into the pointer
  // itself, not through it.
  CpppAst* assignment = reference ? CpppStatements::bindReference(context, target, value, object->type)
                                  : CpppStatements::store(target, value, object->type);
  static_cast<CpppAst_OperExpr*>(assignment)->operFlags[3] = 1;  // made for an initialisation
  assignment->setPositionFrom(this);
  CpppTranslation::globalInit->statements->addSon(statementOf(assignment, this));
  object->setDefinition(CpppSpec::emptyExpr);
}

namespace {

// "_iflgN": a static int initialised to 1, cleared once the object is made.
CpppObjectInfo* makeOnceFlag(CpppSemContext& context) {
  CpppDeclInfo record(EMPTY, &context);
  record.type = CpppTypes::intType;
  record.storage = CpppSpec::storageStatic;
  record.linkage = CpppSpec::linkageCxx;
  auto* flag = new CpppAst_Object_Variable(CpppStatements::generatedName("_iflg"), record);
  auto* one = new CpppAst_Integer(1);
  CpppResolveRequest request(one, &context);
  one->semExprResolve(request);
  flag->setDefinition(one);
  return flag;
}

CpppAst* integerLiteral(CpppSemContext& context, int32_t value) {
  auto* literal = new CpppAst_Integer(value);
  CpppResolveRequest request(literal, &context);
  literal->semExprResolve(request);
  return literal;
}

}  // namespace

// A local static's statements run once; inside a brace list the list's
// block as a whole is guarded (a guard per element cleared the one flag
// after the first element, and the others were never made).
bool CpppAst_InitDeclarator::guardedOnce(CpppObjectInfo* object) {
  return isLocalStaticObject(object) && !braceListActive;
}

// { static int _iflgN = 1; if (_iflgN) { s; _iflgN = 0; } }; with the flag
// of an object whose destruction tests it, the declaration stands in the
// enclosing block instead.
CpppAst* CpppAst_InitDeclarator::guardStaticInit(CpppAst* statement, CpppSemContext& context, CpppObjectInfo* object) {
  auto known = object ? context.onceFlags.find(object) : context.onceFlags.end();
  CpppObjectInfo* flag = known != context.onceFlags.end() ? known->second : makeOnceFlag(context);
  CpppAst* at = context.currentNode;
  auto* reset =
      CpppStatements::store(CpppStatements::nameOf(flag, CpppTypes::intType, at), integerLiteral(context, 0), CpppTypes::intType);
  auto* once = new CpppAst_CmpdStmt(new CpppAst_StmtList(statement, statementOf(reset, at)));
  auto* test = new CpppAst_IfStmt(new CpppAst_TestExpr(CpppStatements::nameOf(flag, CpppTypes::intType, at)), once);
  auto* list = new CpppAst_StmtList();
  if (known == context.onceFlags.end()) list->addSon(new CpppAst_DeclStmt(flag));
  list->addSon(test);
  auto* guarded = new CpppAst_CmpdStmt(list);
  guarded->setPositionFrom(at);
  return guarded;
}

// A local static object is destroyed by the module finaliser only when its
// construction ran: if (_iflgN == 0) ~T(&x).
CpppAst* CpppAst_Object_Variable::guardStaticDestruction(CpppSemContext& context, CpppObjectInfo* variable,
                                                         CpppAst* call) {
  CpppObjectInfo* flag = makeOnceFlag(context);
  context.onceFlags[variable] = flag;
  auto* declaration = new CpppAst_DeclStmt(flag);
  declaration->setPositionFrom(context.currentNode);
  context.leadingStatements.append(declaration);
  CpppAst* at = context.currentNode;
  auto* constructed = new CpppAst_BinaryExpr(CpppExpressions::operatorNode("=="),
                                             CpppStatements::nameOf(flag, CpppTypes::intType, at),
                                             integerLiteral(context, 0));
  constructed->operFlags[2] = 1;  // the built-in comparison
  constructed->setPositionFrom(at);
  constructed->setType(CpppTypes::intType);
  auto* test = new CpppAst_IfStmt(new CpppAst_TestExpr(constructed), new CpppAst_CmpdStmt(new CpppAst_StmtList(call)));
  test->setPositionFrom(at);
  return test;
}

// ---------------------------------------------------------------- destruction

void CpppAst_Object_Variable::registerDestruction(CpppSemContext& context, CpppObjectInfo* variable, bool append,
                                                  bool dispatch, CpppTypeInfo* overrideType) {
  if (!variable || variable->storageClass() == CpppSpec::storageExtern) return;
  placeDestruction(context, variable, makeDestructorCall(context.currentNode, context, variable, dispatch, overrideType),
                   append);
}

void CpppAst_Object_Variable::placeDestruction(CpppSemContext& context, CpppObjectInfo* variable, CpppAst* call,
                                               bool append) {
  if (!call || call == EMPTY) return;
  CpppAst* storage = variable->storageClass();
  int32_t kind = scopeKind(variable);
  bool staticLifetime = kind == kScopeFile || (kind == kScopeClass && storage == CpppSpec::storageGlobal) ||
                        ((kind == kScopeBlock || kind == kScopeFunction) && storage == CpppSpec::storageStatic);
  if (staticLifetime) {
    if (kind == kScopeBlock || kind == kScopeFunction) call = guardStaticDestruction(context, variable, call);
    if (CpppTranslation::globalDestr) CpppTranslation::globalDestr->prependStatement(call);
    return;
  }
  auto put = [&](CpppRefList& list) {
    if (append) {
      list.append(call);
    } else {
      list.insertAfter(nullptr, new CpppRefListNodeItem(call));
    }
  };
  if (kind == kScopeClass && storage == CpppSpec::storageField) {
    put(context.memberDestructions);
    return;
  }
  put(context.blockDestructions);
  put(context.liveDestructions);
}
