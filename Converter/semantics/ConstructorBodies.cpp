// The work C++ leaves implicit in a function body, added once the
// definition is checked: a constructor constructs its base part and its
// members (from its member initializer list or by default) in front of the
// user's statements, and stores the class's virtual-table pointer; the
// generated copy constructor copies member-wise, the generated assignment
// assigns member-wise and returns the object; class objects passed by value
// are copied by their copy constructor; a function may not take or return
// an abstract class.
//
// The body of a constructor reads: the initialisation list (a StmtList:
// base part first, then the members in declaration order), the
// virtual-pointer statement, the user's statements.
//
// The special member a step calls is the one the class registered (its
// default, copy or destructor object, or the assignment found in its
// scope): the call is built typed, as a call of that function with the
// object's address first. A member initializer with arguments of a class
// member or base is a call whose constructor overload resolution chooses.
#include <iostream>
#include <string>
#include <string_view>

#include "Converter/semantics/Construction.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using CpppStatements::nameOf;

namespace {

bool isKind(CpppAst* node, const char* kind) { return node && std::string_view(node->kindName) == kind; }

// Ends the temporaries frame of one member or base initializer: the
// statement it made is wrapped in a block that declares, sets up and
// destroys what its expressions needed (a count read once, an object kept
// for its construction, a class temporary); without a statement (an error
// was given) the frame is dropped. The statement stands in `list` at
// `index` (-1 for none).
void closeInitializerFrame(CpppSemContext& context, CpppAst* list, int32_t index) {
  if (index < 0 || index >= list->sonCount()) {
    context.popTemporaries();
    return;
  }
  list->sonArraySlotFix(index);  // the wrap replaces the statement in its cell
  list->son(index)->semWrapTemporaries(context);
}

CpppScope* scopeSon(CpppAst* definition, int32_t kind) {
  for (int32_t i = 3; i < definition->sonCount(); ++i)
    if (CpppScope* scope = definition->son(i)->asScope())
      if (scope->kind == kind) return scope;
  return nullptr;
}

CpppAst* bodyStatements(CpppAst* definition) {
  CpppAst* body = definition->son(2);
  if (!body || body == EMPTY || body->sonCount() == 0) return nullptr;
  return body->son(0);
}

CpppAst_Type_Class* classOf(CpppObjectInfo* function) {
  CpppTypeInfo* type = function->type ? function->type->removeQualifier() : nullptr;
  CpppTypeInfo* cls = type && type->isMemberFunction() ? type->memberClass() : nullptr;
  return cls && cls->isClassOrUnion() ? static_cast<CpppAst_Type_Class*>(cls) : nullptr;
}

// The parameter object at position i of the parameter scope (0: this).
CpppObjectInfo* parameterAt(CpppScope* parameters, int32_t i) {
  return parameters && i + 1 < parameters->sonCount() ? parameters->son(i + 1)->asObjectInfo() : nullptr;
}

bool isStaticData(CpppObjectInfo* member) { return member->storageClass() == CpppSpec::storageExtern; }

// A data member the member-wise steps visit: declared in the class, not an
// unnamed bit field, not moved out of an anonymous union.
bool visitedMember(CpppObjectInfo* member, CpppScope* members) {
  if (!member || member->kind != kObjectVariable || member->scope != members) return false;
  if (member->storageClass() == CpppSpec::storageAnonMember) return false;
  return !(member->type->isBitField() && std::string_view(member->identifier.text()).rfind("_4private_", 0) == 0);
}

// object->m or object.m, typed as the member.
template <class Access>
CpppAst* memberOf(CpppSemContext& context, const char* op, CpppObjectInfo* object, CpppObjectInfo* member) {
  CpppAst* at = context.currentNode;
  auto* access = new Access(CpppExpressions::operatorNode(op), nameOf(object, object->type, at),
                            nameOf(member, member->type, at));
  access->setPositionFrom(at);
  access->setType(member->type);
  return access;
}

// this->m.
CpppAst* thisMember(CpppSemContext& context, CpppObjectInfo* self, CpppObjectInfo* member) {
  return memberOf<CpppAst_MemPtrExpr>(context, "->", self, member);
}

// source.m, the source a reference parameter.
CpppAst* sourceMember(CpppSemContext& context, CpppObjectInfo* source, CpppObjectInfo* member) {
  return memberOf<CpppAst_MemRefExpr>(context, ".", source, member);
}

CpppAst* statementOf(CpppAst* expression, CpppAst* at) {
  auto* statement = new CpppAst_ExprStmt(expression);
  statement->setPositionFrom(at);
  return statement;
}

// A call of a special member function on the object `target`: the function
// with the object's address and the further arguments; without one, the
// defaults of its parameters (a default constructor's), evaluated at
// each call.
CpppAst* specialCall(CpppSemContext& context, CpppObjectInfo* function, CpppAst* target, CpppTypeInfo* cls,
                     CpppAst* argument) {
  CpppAst* at = context.currentNode;
  auto* arguments = new CpppAst_ExprList(CpppStatements::addressOf(context, target, cls));
  if (argument)
    arguments->addSon(argument);
  else
    CpppExpressions::appendDefaultArguments(arguments, 0, function, 1, context);
  auto* call = new CpppAst_CallExpr(CpppExpressions::operatorNode("()"), nameOf(function, function->type, at),
                                    arguments);
  call->virtualDispatch = 0;  // a special member of a known class
  call->setPositionFrom(at);
  CpppTypeInfo* result = function->type->removeQualifier()->baseType;
  call->setType(result);
  if (function->kind == kObjectFunction) function->fctCall();
  context.generatedUses.note(function);
  return call;
}

// The class's constructor callable without arguments.
CpppObjectInfo* defaultConstructorOf(CpppTypeInfo* cls) {
  CpppScope* members = cls->classScope();
  if (!members || !cls->isComplete()) return nullptr;
  CpppRefListIter it;
  for (it.start(members->registers().constructors); it.valid(); it.next()) {
    CpppObjectInfo* constructor = it.current()->asObjectInfo();
    if (!constructor) continue;
    CpppAst* defaults = constructor->definition();
    int32_t required = defaults && defaults != EMPTY ? defaults->sonCount() : 1;
    for (int32_t i = 0; defaults && defaults != EMPTY && i < defaults->sonCount(); ++i)
      if (defaults->son(i) != EMPTY && defaults->son(i) != CpppSpec::emptyExpr) --required;
    if (required == 1) return constructor;
  }
  auto* c = static_cast<CpppAst_Type_Class*>(cls);
  return c->defaultConstructorObject();
}

// The class's copy assignment: an "operator=" of its scope whose last
// parameter refers to the class.
CpppObjectInfo* assignmentOf(CpppTypeInfo* cls) {
  CpppScope* members = cls->classScope();
  if (!members || !cls->isComplete()) return nullptr;
  for (CpppObjectInfo* f = members->lookup(CpppIdent("operator="), false, false); f; f = f->next) {
    CpppObjectInfo* source = f->finalSource();
    if (source->kind != kObjectFunction) continue;
    CpppAst* arguments = source->type->removeQualifier()->argumentTypes();
    int32_t count = arguments && arguments != EMPTY ? arguments->sonCount() : 0;
    CpppTypeInfo* last = count > 0 ? arguments->son(count - 1)->asTypeInfo() : nullptr;
    if (last && last->stripRefAndQual() == cls) return source;
  }
  return nullptr;
}

// The element class of a fixed array of class objects and the element
// count (the product of the dimensions); null otherwise.
CpppTypeInfo* classArrayElement(CpppTypeInfo* type, int32_t& count) {
  count = 1;
  CpppTypeInfo* plain = type->stripRefAndQual();
  CpppTypeInfo* element = nullptr;
  if (!plain->isFixedArray() || !plain->fixedArrayClassElement(count, element)) return nullptr;
  return element->stripRefAndQual();
}

// The loop over the elements of a class array:
//   { T *p; T *q; int n; p = first; q = source first; n = count;
//     while (n) { call(p, q); ++p; ++q; --n; } }
// (q only for a copy). `perElement` builds the call from the pointers.
template <class PerElement>
CpppAst* elementLoop(CpppSemContext& context, CpppTypeInfo* element, int32_t count, CpppAst* target,
                     CpppAst* source, PerElement perElement) {
  CpppAst* at = context.currentNode;
  CpppTypeInfo* pointer = element->pointerTo(&context, at);
  auto* statements = new CpppAst_StmtList();
  auto temporary = [&](CpppTypeInfo* type) {
    CpppAst* declaration = nullptr;
    CpppObjectInfo* made = CpppStatements::makeTemporary(context, type, declaration);
    statements->addSon(declaration);
    return made;
  };
  CpppObjectInfo* targetPointer = temporary(pointer);
  CpppObjectInfo* sourcePointer = source ? temporary(pointer) : nullptr;
  CpppObjectInfo* counter = temporary(CpppTypes::intType);
  auto first = [&](CpppAst* array) {
    auto* cast = new CpppAst_Cast(pointer, array);
    cast->setPositionFrom(at);
    cast->setType(pointer);
    return cast;
  };
  auto store = [&](CpppObjectInfo* variable, CpppAst* value) {
    statements->addSon(statementOf(CpppStatements::store(nameOf(variable, variable->type, at), value, variable->type), at));
  };
  store(targetPointer, first(target));
  if (sourcePointer) store(sourcePointer, first(source));
  auto* total = new CpppAst_Integer(count);
  total->setType(CpppTypes::intType);
  store(counter, total);
  auto* loopBody = new CpppAst_StmtList(statementOf(perElement(nameOf(targetPointer, pointer, at),
                                                               sourcePointer ? nameOf(sourcePointer, pointer, at) : nullptr),
                                                    at));
  auto step = [&](const char* spelling, CpppObjectInfo* variable) {
    auto* node = new CpppAst_UnaryExpr(CpppExpressions::operatorNode(spelling), nameOf(variable, variable->type, at));
    node->setPositionFrom(at);
    node->setType(variable->type);
    loopBody->addSon(statementOf(node, at));
  };
  step("++", targetPointer);
  if (sourcePointer) step("++", sourcePointer);
  step("--", counter);
  auto* loop = new CpppAst_WhileStmt(new CpppAst_TestExpr(nameOf(counter, CpppTypes::intType, at)),
                                     new CpppAst_CmpdStmt(loopBody));
  loop->setPositionFrom(at);
  statements->addSon(loop);
  auto* block = new CpppAst_CmpdStmt(statements);
  block->setPositionFrom(at);
  return block;
}

// *p, typed as the element.
CpppAst* pointee(CpppAst* pointer, CpppTypeInfo* element) {
  auto* node = new CpppAst_UnaryExpr(CpppExpressions::operatorNode("*"), pointer);
  node->setPositionFrom(pointer);
  node->setType(element);
  return node;
}

// The const class type of a member's objects (the member's, or its array
// elements'), or null when they are not const.
CpppTypeInfo* constObjectType(CpppTypeInfo* type) {
  for (;;) {
    if (type->isConst()) return type;
    CpppTypeInfo* plain = type->removeQualifier();
    if (!plain->isArray()) return nullptr;
    type = plain->baseType;
  }
}

// The const class type of a member that the member's class cannot copy: its
// copy constructor takes a plain reference. Null for any other member.
CpppTypeInfo* uncopiedConstType(CpppObjectInfo* member) {
  if (member->type->isReference()) return nullptr;
  CpppTypeInfo* constType = constObjectType(member->type);
  if (!constType) return nullptr;
  int32_t count = 1;
  CpppTypeInfo* plain = member->type->stripRefAndQual();
  CpppTypeInfo* element = classArrayElement(member->type, count);
  if (!plain->isClassOrUnion() && !element) return nullptr;
  CpppTypeInfo* cls = element ? element : plain;
  // (Asked only of const members: the lookup of a class's copy constructor
  // declares a generated one that waits for its first use.)
  if (cls->hasConstCopyConstructor() || !CpppConstruction::copyConstructorOf(cls)) return nullptr;
  return constType;
}

// The member-wise copy or assignment of a member of class type, or of a
// fixed array of them, through the special function `find` picks in the
// member's class: the call statement, EMPTY after the message when the
// class has none, null when the member is of no class type.
CpppAst* memberwiseCall(CpppSemContext& context, CpppAst* at, CpppObjectInfo* self, CpppObjectInfo* source,
                        CpppObjectInfo* member, CpppObjectInfo* (*find)(CpppTypeInfo*), int32_t message) {
  int32_t count = 1;
  CpppTypeInfo* plain = member->type->stripRefAndQual();
  CpppTypeInfo* element = classArrayElement(member->type, count);
  if (member->type->isReference() || (!plain->isClassOrUnion() && !element)) return nullptr;
  CpppTypeInfo* cls = element ? element : plain;
  CpppObjectInfo* special = find(cls);
  if (!special) {
    context.report(at, formatMessage(message, cls->messageText()));
    return EMPTY;
  }
  if (!element)
    return statementOf(specialCall(context, special, thisMember(context, self, member), cls,
                                   sourceMember(context, source, member)),
                       at);
  return elementLoop(context, cls, count, thisMember(context, self, member), sourceMember(context, source, member),
                     [&](CpppAst* target, CpppAst* from) {
                       return specialCall(context, special, pointee(target, cls), cls, pointee(from, cls));
                     });
}

// this->m = source.m, or the address of source.m for a reference member.
// C assigns no arrays: an array member of scalars is copied element by
// element over all its dimensions.
CpppAst* plainCopy(CpppSemContext& context, CpppAst* at, CpppObjectInfo* self, CpppObjectInfo* source,
                   CpppObjectInfo* member) {
  CpppAst* value = sourceMember(context, source, member);
  CpppTypeInfo* stored = member->type->removeReference();
  CpppAst* target = thisMember(context, self, member);
  if (!member->type->isReference() && stored->stripRefAndQual()->isFixedArray()) {
    int32_t count = 1;
    CpppTypeInfo* element = nullptr;
    stored->stripRefAndQual()->fixedArrayClassElement(count, element);
    element = element->removeQualifier();
    return elementLoop(context, element, count, target, value, [&](CpppAst* to, CpppAst* from) {
      return CpppStatements::store(pointee(to, element), pointee(from, element), element);
    });
  }
  if (member->type->isReference()) {
    value = CpppStatements::addressOf(context, value, stored);
    static_cast<CpppAst_SimpleName*>(target->son(2))->extras().nameFlag = 1;  // the member's own pointer
  }
  return statementOf(CpppStatements::store(target, value, stored), at);
}

}  // namespace

CpppObjectInfo* CpppConstruction::copyConstructorOf(CpppTypeInfo* cls) {
  CpppScope* members = cls->classScope();
  if (!members || !cls->isComplete()) return nullptr;
  if (members->registers().constCopyConstructor) return members->registers().constCopyConstructor;
  if (members->registers().copyConstructor) return members->registers().copyConstructor;
  return static_cast<CpppAst_Type_Class*>(cls)->copyConstructorObject();
}

CpppAst* CpppConstruction::defaultConstructionLoop(CpppSemContext& context, CpppObjectInfo* constructor,
                                                   CpppTypeInfo* element, int32_t count, CpppAst* array) {
  return elementLoop(context, element, count, array, nullptr, [&](CpppAst* target, CpppAst*) {
    return specialCall(context, constructor, pointee(target, element), element, nullptr);
  });
}

// ---------------------------------------------------------------- constructors

// The statements C++ leaves implicit: the virtual-pointer store, the
// construction of a constructor's base and members or the generated
// assignment's member-wise work, and the copies of class parameters. They
// are resolved in the definition's parameter scope.
void CpppAst_FctDecl::completeBody(CpppSemContext& context, CpppObjectInfo* function) {
  CpppScope* saved = context.currentScope;
  for (int32_t i = 3; i < sonCount(); ++i)
    if (CpppScope* scope = son(i)->asScope(); scope && scope->kind == kScopeParameter) context.currentScope = scope;
  // A constructor sets its class's table after its base part is made and
  // before its members are, so a virtual called in a member's initializer
  // is the class's own; a destructor sets it at the start of its body.
  CpppAst* tableStore = storeVirtualPointer(context);
  CpppAst* statements = bodyStatements(this);
  bool constructor = function->isClassConstructorName() || function->isUnionConstructorName();
  CpppTypeInfo* type = function->type ? function->type->removeQualifier() : nullptr;
  CpppTypeInfo* owner = type && type->isMemberFunction() ? type->memberClass() : nullptr;
  if (constructor && owner && owner->isClassOrUnion() && owner->classScope() && statements) {
    CpppScope* members = owner->classScope();
    initialisationList = new CpppAst_StmtList();
    initialisationList->setPositionFrom(this);
    bool generatedCopy = function->kind == kObjectFunction &&
                         static_cast<CpppAst_Object_Function*>(function)->generatedCopyConstructor;
    for (int32_t i = 1; i < members->sonCount(); ++i) {
      CpppObjectInfo* member = members->son(i)->asObjectInfo();
      if (!visitedMember(member, members)) continue;
      std::string_view name = member->identifier.text();
      if (tableStore && name != "_base_struct") {
        initialisationList->addSon(tableStore);
        tableStore = nullptr;
      }
      if (generatedCopy) {
        if (name != "_vfptr") copyMember(context, member);
        continue;
      }
      if (name == "_vfptr") continue;
      CpppAst* init = findMemberInit(son(1), name);
      if (init && member->storageClass() != CpppSpec::storageExtern) {
        static_cast<CpppAst_CtorInit*>(init)->used = 1;
        int32_t before = initialisationList->sonCount();
        context.pushTemporaries();
        initFromInitializer(context, member, init);
        closeInitializerFrame(context, initialisationList, initialisationList->sonCount() > before ? before : -1);
      } else {
        initByDefault(context, member);
      }
    }
    if (tableStore) initialisationList->addSon(tableStore);
    tableStore = nullptr;
    if (!error && !semError) checkInitializerList(context);
    statements->prependSon(initialisationList);
  } else if (function->kind == kObjectFunction && static_cast<CpppAst_Object_Function*>(function)->generatedAssignment) {
    assignMembers(context);
  }
  if (tableStore) statements->prependSon(tableStore);
  copyClassParameters(context);
  context.currentScope = saved;
}


CpppAst* CpppAst_FctDecl::findMemberInit(CpppAst* initializers, std::string_view memberName) {
  if (!initializers || initializers == EMPTY) return nullptr;
  for (int32_t i = 0; i < initializers->sonCount(); ++i) {
    CpppAst* init = initializers->son(i);
    if (!isKind(init, "CtorInit") || !isKind(init->son(0), "SimpleName")) continue;
    if (std::string_view(init->son(0)->getIdentifier().text()) == memberName) return init;
  }
  return nullptr;
}

CpppAst* CpppAst_FctDecl::storeVirtualPointer(CpppSemContext& context) {
  CpppObjectInfo* function = son(0)->asObjectInfo();
  if (!function) return nullptr;
  bool constructor = function->isClassConstructorName() || function->isUnionConstructorName();
  if (!constructor && !function->isDestructorName()) return nullptr;
  CpppAst_Type_Class* cls = classOf(function);
  CpppAst* statements = bodyStatements(this);
  if (!cls || cls->virtualCount <= 0 || !statements) return nullptr;
  CpppObjectInfo* self = parameterAt(scopeSon(this, kScopeParameter), 0);
  if (!self) return nullptr;
  // this->_vfptr = _VTBL_...: the path to the table pointer names no
  // declared member, and the table's name is given by the C writer, which
  // names every reference recorded in the class.
  CpppTypeInfo* table = CpppTypes::voidType->pointerTo(&context, this)->pointerTo(&context, this);
  auto* path = new CpppAst_SimpleName(CpppIdent(cls->virtualTablePath().c_str()));
  path->setPositionFrom(this);
  path->semSetType(table);
  auto* pointer = new CpppAst_MemPtrExpr(CpppExpressions::operatorNode("->"), nameOf(self, self->type, this), path);
  pointer->setPositionFrom(this);
  pointer->semSetType(table);
  auto* tableName = new CpppAst_SimpleName(CpppIdent(""));
  tableName->setPositionFrom(this);
  tableName->semSetType(table);
  cls->virtualTable().references.append(tableName);
  CpppAst* statement = statementOf(CpppStatements::store(pointer, tableName, table), this);
  statement->setShared();
  cls->virtualTable().statements.append(statement);
  return statement;
}

namespace {

// Whether a type is const and of no class type (an array of such elements
// included): only an initializer gives an object of it a value.
bool isConstScalar(CpppTypeInfo* type) {
  for (CpppTypeInfo* level = type; level;) {
    if (level->isConst()) return !level->stripRefAndQual()->isClassOrUnion();
    level = level->stripRefAndQual();
    if (!level->isArray()) return false;
    level = level->baseType;
  }
  return false;
}

// The const or reference member a class's default constructor leaves
// without a value when that constructor is the generated one; null
// otherwise.
CpppObjectInfo* unsetConstMemberOf(CpppTypeInfo* cls, CpppObjectInfo* constructor) {
  auto* c = static_cast<CpppAst_Type_Class*>(cls);
  return constructor && constructor == c->generatedDefaultConstructorObject ? c->unsetConstMember : nullptr;
}

// A const or reference member `unset` that a constructor leaves without a
// value: the generated default constructor records it for the places that
// call it (a class that is never default-constructed is valid, and a brace
// list may give the member its value); a written constructor is refused
// with 352.
void leaveConstUnset(CpppAst_FctDecl* definition, CpppSemContext& context, CpppObjectInfo* unset) {
  CpppObjectInfo* function = definition->son(0)->asObjectInfo();
  CpppAst_Type_Class* cls = function ? classOf(function) : nullptr;
  if (definition->isGeneratedDefinition() && cls) {
    if (!cls->unsetConstMember) cls->unsetConstMember = unset;
    return;
  }
  context.report(definition, formatMessage(352, std::string(unset->identifier.text())));
}

}  // namespace

CpppTypeInfo* CpppConstruction::uncopiedConstType(CpppObjectInfo* constructor) {
  CpppAst_Type_Class* cls = constructor ? classOf(constructor) : nullptr;
  auto* function = constructor && constructor->finalSource()->kind == kObjectFunction
                       ? static_cast<CpppAst_Object_Function*>(constructor->finalSource())
                       : nullptr;
  return cls && function && function->generatedCopyConstructor ? cls->uncopiedConstType : nullptr;
}

CpppObjectInfo* CpppConstruction::unsetConstMember(CpppObjectInfo* constructor) {
  CpppAst_Type_Class* cls = constructor ? classOf(constructor) : nullptr;
  return cls ? unsetConstMemberOf(cls, constructor) : nullptr;
}

void CpppAst_FctDecl::initByDefault(CpppSemContext& context, CpppObjectInfo* member) {
  std::string_view name = member->identifier.text();
  if (name == "_base_struct" || isStaticData(member)) return;
  if (member->type->isReference() || isConstScalar(member->type)) {
    leaveConstUnset(this, context, member);
    return;
  }
  CpppObjectInfo* self = parameterAt(scopeSon(this, kScopeParameter), 0);
  if (!self) return;
  int32_t count = 1;
  CpppTypeInfo* plain = member->type->stripRefAndQual();
  CpppTypeInfo* element = classArrayElement(member->type, count);
  if (!plain->isClassOrUnion() && !element) return;
  CpppTypeInfo* cls = element ? element : plain;
  CpppObjectInfo* constructor = defaultConstructorOf(cls);
  if (!constructor) {
    context.report(this, formatMessage(350, std::string(name)));
    return;
  }
  if (CpppObjectInfo* unset = unsetConstMemberOf(cls, constructor)) leaveConstUnset(this, context, unset);
  CpppAst* statement;
  if (element) {
    statement = elementLoop(context, cls, count, thisMember(context, self, member), nullptr,
                            [&](CpppAst* target, CpppAst*) {
                              return specialCall(context, constructor, pointee(target, cls), cls, nullptr);
                            });
  } else {
    statement = statementOf(specialCall(context, constructor, thisMember(context, self, member), cls, nullptr), this);
  }
  initialisationList->addSon(statement);
}

void CpppAst_FctDecl::initFromInitializer(CpppSemContext& context, CpppObjectInfo* member, CpppAst* initializer) {
  std::string_view name = member->identifier.text();
  CpppObjectInfo* self = parameterAt(scopeSon(this, kScopeParameter), 0);
  CpppAst* arguments = initializer->son(1);
  int32_t given = arguments && arguments != EMPTY ? arguments->sonCount() : 0;
  if (!self) return;
  CpppTypeInfo* plain = member->type->stripRefAndQual();
  if (!member->type->isReference() && plain->isClassOrUnion()) {
    CpppAst* statement = nullptr;
    if (given == 0) {
      if (CpppObjectInfo* constructor = defaultConstructorOf(plain))
        statement = statementOf(specialCall(context, constructor, thisMember(context, self, member), plain, nullptr),
                                this);
    } else {
      // The constructor the arguments choose: a call the call semantics
      // resolve, on the member.
      auto* constructorName = new CpppAst_ConstructorName(new CpppAst_SimpleName(plain->son(0)->getIdentifier()));
      constructorName->identifier = CpppIdent(("constructor" + plain->typeText()).c_str());
      auto* callee = new CpppAst_MemRefExpr(CpppExpressions::operatorNode("."), thisMember(context, self, member),
                                            constructorName);
      auto* call = new CpppAst_CallExpr(CpppExpressions::operatorNode("()"), callee, arguments);
      call->setPositionFrom(initializer);
      call->marks().explicitAllowed = 1;  // a mem-initializer initialises directly
      auto* holder = new CpppAst_ExprStmt(call);
      holder->setPositionFrom(initializer);
      CpppTypeInfo* type = holder->convertSon(0, CpppTypes::undefinedType, context);
      if (!CpppTypeInfo::isUndefined(type)) statement = holder;
    }
    if (!statement) {
      context.report(this, formatMessage(388, std::string(name)));
      return;
    }
    initialisationList->addSon(statement);
    return;
  }
  // `add()` for a scalar member value-initialises it: zero (a null
  // pointer), as C++ does. A reference takes exactly one value.
  bool valueInitialised = given == 0 && !member->type->isReference();
  if (given != 1 && !valueInitialised) {
    context.report(this, formatMessage(387, std::string(name)));
    return;
  }
  CpppAst* value = nullptr;
  if (!valueInitialised) {
    // The initializer's argument list keeps it: held in two places.
    value = arguments->son(0);
    if (!value->permanent) value->setShared();
  } else if (plain->isEnum()) {
    value = CpppExpressions::foldedIntegral(plain, 0, initializer, false);
  } else {
    value = new CpppAst_Integer(0);
  }
  if (valueInitialised) value->setPositionFrom(initializer);
  CpppAst* target = thisMember(context, self, member);
  auto* assignment = CpppStatements::store(target, value, member->type->removeReference());
  if (member->type->isReference()) {
    // The member holds the address of what it is bound to: a named
    // constant (also one in a conditional's branch) stays its object.
    assignment->son(2)->marks().referenceBound = 1;
    CpppTypeInfo* value = assignment->convertSon(2, CpppTypes::undefinedType, context);
    if (CpppTypeInfo::isUndefined(value)) return;
    // A plain reference takes neither a temporary nor a const object.
    CpppAst* bound = assignment->son(2);
    if (!member->type->removeReference()->isConst() && !bound->semError) {
      if (!bound->isLvalue()) {
        context.report(initializer, formatMessage(253));
        return;
      }
      if (CpppExpressions::dropsConstOf(member->type, bound)) {
        context.report(initializer, formatMessage(310));
        return;
      }
    }
    assignment->setSon(2, CpppStatements::addressOf(context, assignment->son(2), member->type->removeReference()));
    static_cast<CpppAst_SimpleName*>(target->son(2))->extras().nameFlag = 1;
  } else {
    CpppExpressions::convertStoredValue(*assignment, 2, member->type, context);
  }
  initialisationList->addSon(statementOf(assignment, initializer));
}

void CpppAst_FctDecl::copyMember(CpppSemContext& context, CpppObjectInfo* member) {
  if (isStaticData(member)) return;
  CpppScope* parameters = scopeSon(this, kScopeParameter);
  CpppObjectInfo* self = parameterAt(parameters, 0);
  CpppObjectInfo* source = parameterAt(parameters, 1);
  if (!self || !source) return;
  // A const member of a class whose copy constructor takes a plain
  // reference cannot be copied (that would drop the const): the generated
  // copy constructor records it and is refused where it is called, since a
  // class that is never copied is valid.
  if (CpppTypeInfo* uncopied = uncopiedConstType(member)) {
    CpppObjectInfo* function = son(0)->asObjectInfo();
    if (CpppAst_Type_Class* cls = function ? classOf(function) : nullptr; cls && !cls->uncopiedConstType)
      cls->uncopiedConstType = uncopied;
    return;
  }
  CpppAst* statement = memberwiseCall(context, this, self, source, member, &CpppConstruction::copyConstructorOf, 351);
  if (!statement) statement = plainCopy(context, this, self, source, member);
  if (statement != EMPTY) initialisationList->addSon(statement);
}

void CpppAst_FctDecl::checkInitializerList(CpppSemContext& context) {
  CpppObjectInfo* function = son(0)->asObjectInfo();
  CpppAst_Type_Class* cls = function ? classOf(function) : nullptr;
  if (!cls) return;
  CpppAst_Type_Class* base = cls->firstBase();
  CpppScope* members = cls->memberScope;
  CpppObjectInfo* baseStruct = members && members->sonCount() > 1 ? members->son(1)->asObjectInfo() : nullptr;
  if (baseStruct && std::string_view(baseStruct->identifier.text()) != "_base_struct") baseStruct = nullptr;
  CpppObjectInfo* self = parameterAt(scopeSon(this, kScopeParameter), 0);
  std::string baseName = base ? base->son(0)->getIdentifier().text() : "";
  bool baseInitialised = false;
  CpppAst* initializers = son(1);
  for (int32_t i = 0; initializers && initializers != EMPTY && i < initializers->sonCount(); ++i) {
    auto* init = static_cast<CpppAst_CtorInit*>(initializers->son(i));
    if (!isKind(init, "CtorInit") || init->used) continue;
    // A base's name that a parameter hides names the parameter.
    bool namesBase =
        base && !init->namesNoType && std::string_view(init->son(0)->getIdentifier().text()) == baseName;
    // Or a typedef of the base (Meter(v) for typedef Gauge Meter).
    if (base && !namesBase && !init->namesNoType && members) {
      CpppObjectInfo* named = members->lookup(init->son(0)->getIdentifier(), true, true);
      namesBase = named && named->kind == kObjectTypedef && named->type && named->type->stripRefAndQual() == base;
    }
    if (!namesBase) {
      // Also in a class with a base: an initializer for nothing is an error.
      context.report(this, formatMessage(386));
      return;
    }
    init->used = 1;
    baseInitialised = true;
    CpppAst* arguments = init->son(1);
    int32_t given = arguments && arguments != EMPTY ? arguments->sonCount() : 0;
    CpppObjectInfo* constructor = given == 0 ? defaultConstructorOf(base) : nullptr;
    if (!baseStruct || !self || (given == 0 && !constructor)) {
      std::string text = constructor ? functionSignatureText(constructor, false, false) : baseName + "::" + baseName;
      context.report(this, formatMessage(290, text));
      continue;
    }
    CpppAst* statement = nullptr;
    if (constructor) {
      statement = statementOf(specialCall(context, constructor, thisMember(context, self, baseStruct), base, nullptr),
                              this);
    } else {
      auto* constructorName = new CpppAst_ConstructorName(new CpppAst_SimpleName(base->son(0)->getIdentifier()));
      constructorName->identifier = CpppIdent(("constructor" + base->typeText()).c_str());
      auto* callee = new CpppAst_MemRefExpr(CpppExpressions::operatorNode("."),
                                            thisMember(context, self, baseStruct), constructorName);
      auto* call = new CpppAst_CallExpr(CpppExpressions::operatorNode("()"), callee, arguments);
      call->setPositionFrom(init);
      call->marks().explicitAllowed = 1;  // a base initializer initialises directly
      auto* holder = new CpppAst_ExprStmt(call);
      holder->setPositionFrom(init);
      context.pushTemporaries();
      if (CpppTypeInfo::isUndefined(holder->convertSon(0, CpppTypes::undefinedType, context))) {
        closeInitializerFrame(context, initialisationList, -1);
        context.report(this, formatMessage(290, baseName + "::" + baseName));
        continue;
      }
      statement = holder;
      initialisationList->prependSon(statement);
      closeInitializerFrame(context, initialisationList, 0);
      continue;
    }
    initialisationList->prependSon(statement);
  }
  CpppObjectInfo* asFunction = function;
  bool generatedCopy = asFunction->kind == kObjectFunction &&
                       static_cast<CpppAst_Object_Function*>(asFunction)->generatedCopyConstructor;
  if (!base || baseInitialised || generatedCopy || !baseStruct || !self) return;
  CpppObjectInfo* constructor = defaultConstructorOf(base);
  if (!constructor) {
    context.report(this, formatMessage(350, "base class"));
    return;
  }
  if (CpppObjectInfo* unset = unsetConstMemberOf(base, constructor)) leaveConstUnset(this, context, unset);
  initialisationList->prependSon(
      statementOf(specialCall(context, constructor, thisMember(context, self, baseStruct), base, nullptr), this));
}

// ---------------------------------------------------------------- assignment

void CpppAst_FctDecl::assignMembers(CpppSemContext& context) {
  CpppObjectInfo* function = son(0)->asObjectInfo();
  CpppAst_Type_Class* cls = function ? classOf(function) : nullptr;
  CpppScope* parameters = scopeSon(this, kScopeParameter);
  CpppObjectInfo* self = parameterAt(parameters, 0);
  CpppObjectInfo* source = parameterAt(parameters, 1);
  CpppAst* statements = bodyStatements(this);
  if (!cls || !self || !source || !statements) return;
  CpppScope* members = cls->memberScope;
  auto* assignments = new CpppAst_StmtList();
  assignments->setPositionFrom(this);
  for (int32_t i = 1; i < members->sonCount(); ++i) {
    CpppObjectInfo* member = members->son(i)->asObjectInfo();
    if (!visitedMember(member, members) || isStaticData(member)) continue;
    if (std::string_view(member->identifier.text()) == "_vfptr") continue;
    // A class with a const or reference member has no generated
    // assignment, so every member here can be stored.
    CpppAst* statement = memberwiseCall(context, this, self, source, member, &assignmentOf, 349);
    if (!statement) statement = plainCopy(context, this, self, source, member);
    if (statement != EMPTY) assignments->addSon(statement);
  }
  // The function returns the object assigned to.
  auto* object = new CpppAst_UnaryExpr(CpppExpressions::operatorNode("*"), nameOf(self, self->type, this));
  object->setPositionFrom(this);
  object->setType(cls);
  // The result is a reference: C returns the object's address.
  CpppAst* address = CpppStatements::addressOf(context, object, cls);
  auto* giveBack = new CpppAst_ReturnStmt(address);
  giveBack->plainReturn = 1;  // made by the translator: no lowering
  giveBack->setPositionFrom(this);
  assignments->addSon(giveBack);
  if (CpppScope* functionScope = scopeSon(this, kScopeFunction)) functionScope->returnSeen = 1;
  statements->prependSon(assignments);
}

// ---------------------------------------------------------------- parameters and abstract classes

void CpppAst_FctDecl::copyClassParameters(CpppSemContext& context) {
  CpppScope* parameters = scopeSon(this, kScopeParameter);
  CpppAst* statements = bodyStatements(this);
  if (!parameters || !statements) return;
  CpppAst* copies = nullptr;
  for (int32_t i = 1; i < parameters->sonCount(); ++i) {
    CpppObjectInfo* parameter = parameters->son(i)->asObjectInfo();
    if (!parameter || parameter->kind != kObjectVariable || parameter->type->isReference()) continue;
    CpppTypeInfo* cls = parameter->type->stripRefAndQual();
    if (!cls->isClassOrUnion()) continue;
    CpppObjectInfo* copy = CpppConstruction::copyConstructorOf(cls);
    if (!copy) {
      context.report(this, formatMessage(351, cls->messageText()));
      continue;
    }
    CpppAst* declaration = nullptr;
    CpppObjectInfo* temporary = CpppStatements::makeTemporary(context, cls, declaration);
    if (!copies) copies = new CpppAst_StmtList();
    copies->addSon(declaration);
    copies->addSon(statementOf(specialCall(context, copy, nameOf(temporary, cls, this), cls,
                                           nameOf(parameter, parameter->type, this)),
                               this));
    copies->addSon(statementOf(CpppStatements::store(nameOf(parameter, parameter->type, this),
                                                     nameOf(temporary, cls, this), cls),
                               this));
  }
  if (!copies) return;
  auto* block = new CpppAst_BlockStmt(new CpppAst_CmpdStmt(copies));
  block->setPositionFrom(this);
  statements->prependSon(block);
}

void CpppAst_FctDecl::checkAbstractTypes(CpppSemContext& context, CpppObjectInfo* function) {
  CpppTypeInfo* type = function->type ? function->type->stripRefAndQual() : nullptr;
  if (!type || !type->isFunction()) return;
  auto abstractClass = [](CpppTypeInfo* t) -> CpppTypeInfo* {
    if (!t || t->isReference()) return nullptr;
    CpppTypeInfo* plain = t->removeQualifier();
    return plain->isClassOrUnion() && plain->isComplete() && plain->isAbstract() ? plain : nullptr;
  };
  CpppTypeInfo* offending = abstractClass(type->baseType);
  CpppAst* arguments = type->argumentTypes();
  for (int32_t i = 0; !offending && arguments && arguments != EMPTY && i < arguments->sonCount(); ++i)
    offending = abstractClass(arguments->son(i)->asTypeInfo());
  if (!offending) return;
  context.report(this, formatMessage(203, offending->son(0)->getIdentifier().text()));
  // The pure functions follow as notes, one line each.
  CpppRefListIter it;
  for (it.start(offending->classScope()->registers().pureFunctions[0]); it.valid(); it.next()) {
    CpppObjectInfo* pure = it.current()->asObjectInfo();
    if (!pure) continue;
    CpppDiagSink note = context.sink;
    note.atNode(pure, 1);
    note << functionSignatureText(pure, true, false) << endMessage;
  }
}
