// Completion of a class, struct or union definition once its body has been
// walked: the class type is laid out and declares its implicit members
// (defineClass), the C layout gets its hidden members ("_base_struct", the
// base part, always first; "_vfptr", the virtual-table pointer, when no base
// holds one), the members are held against the 8051 and union rules,
// anonymous unions become named variables, pure virtual functions get empty
// bodies and the implicit members are defined.
//
// The member scope's sons are the declaration order the checks and the C
// writer follow; the hidden members are put in front there and in the
// member list, never in the name table ("_vfptr") or under a name a source
// can spell (translator names begin with an underscore, source ones get a
// second one).
#include <string>
#include <string_view>

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

bool isKind(CpppAst* node, const char* kind) { return node && std::string_view(node->kindName) == kind; }

// Moves the scope's last son to position 1, in front of the members.
void moveLastToFront(CpppAst* node) {
  int32_t last = node->sonCount() - 1;
  if (last < 2) return;
  CpppAst* moved = node->son(last);
  for (int32_t i = last; i > 1; --i) node->setSon(i, node->son(i - 1));
  node->setSon(1, moved);
}

// A hidden data member of the class's C layout.
CpppObjectInfo* hiddenMember(CpppSemContext& context, CpppScope* members, const char* name, CpppTypeInfo* type,
                             CpppAst* access) {
  CpppDeclInfo record(EMPTY, &context);
  record.describeGenerated(members, type, CpppSpec::storageField, access);
  return new CpppAst_Object_Variable(CpppIdent(name), record);
}

// "A::m": the member's class and name for the union messages.
std::string memberDisplayName(CpppTypeInfo* cls, CpppObjectInfo* member) {
  CpppAst* name = cls->sonCount() > 0 ? cls->son(0) : nullptr;
  std::string text = name ? name->getIdentifier().text() : "";
  return text + "::" + member->identifier.text();
}

// The union rules on one data member: static members and members whose
// class has special members of its own. True when one was broken.
bool checkUnionMember(CpppSemContext& context, CpppTypeInfo* unionType, CpppObjectInfo* member) {
  bool broken = false;
  CpppAst* storage = member->storageClass();
  if (storage == CpppSpec::storageExtern || storage == CpppSpec::storageGlobal) {
    std::string unionName = unionType->son(0)->getIdentifier().text();
    context.report(member, formatMessage(338, unionName, member->identifier.text()));
    broken = true;
  }
  int32_t count = 1;
  CpppTypeInfo* element = member->type->stripRefAndQual();
  if (element->isFixedArray() && !element->fixedArrayClassElement(count, element)) return broken;
  element = element->stripRefAndQual();
  if (member->type->isReference() || !element->isClassOrUnion()) return broken;
  std::string shown = memberDisplayName(element, member);
  const struct {
    bool generated;
    int32_t number;
  } rules[] = {{element->hasGeneratedDefaultConstructor(), 334},
               {element->hasGeneratedCopyConstructor(), 335},
               {element->hasGeneratedAssignment(), 336},
               {element->hasGeneratedDestructor(), 337}};
  for (const auto& rule : rules) {
    if (rule.generated) continue;
    context.report(member, formatMessage(rule.number, shown));
    broken = true;
  }
  return broken;
}

}  // namespace

// ---------------------------------------------------------------- post-actions

void CpppAst_ClassDef::semPostAction(CpppSemContext& context) { completeClass(context); }
void CpppAst_StructDef::semPostAction(CpppSemContext& context) { completeClass(context); }

void CpppAst_UnionDef::semPostAction(CpppSemContext& context) {
  if (son(1)->sonCount() > 0) context.report(this, formatMessage(333));
  completeClass(context);
}

// A class without a name of its own (the parser names it "_4private_...")
// standing alone in its declaration.
bool CpppAst_ClassDef::isAnonymous() {
  CpppAst* name = son(0)->sonCount() > 0 ? son(0)->son(0) : nullptr;
  return definitionInDeclaration && isKind(name, "PrivateName");
}

// ---------------------------------------------------------------- completion

void CpppAst_ClassDef::completeClass(CpppSemContext& context) {
  CpppTypeInfo* type = son(0)->semTypeId(context.currentScope);
  CpppScope* members = context.currentScope;
  if (CpppTypeInfo::isUndefined(type) || !type->isClassOrUnion() || !CpppScope::isClassScope(members)) {
    context.memberDestructions = memberList;
    return;
  }
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  if (!cls->defineClass(&context, son(1), members)) {
    // The earlier definition stays as it was.
    context.report(this, formatMessage(340, cls->messageText()));
    context.memberDestructions = memberList;
    return;
  }
  if (isAnonymous()) {
    checkAnonymous(context, cls);
    if (cls->isUnion()) anonymousUnion = 1;
  }

  // The virtual-table pointer: shared with a base that has one.
  CpppAst_Type_Class* base = cls->firstBase();
  bool hiddenAdded = false;
  if (cls->virtualCount > 0) {
    cls->virtualTable().path = "_vfptr";
    if (base && base->virtualCount > 0) {
      cls->virtualTable().path = "_base_struct." + base->virtualTablePath();
    } else if (cls->isUnion()) {
      context.report(this, formatMessage(339, cls->son(0)->getIdentifier().text()));
    } else {
      CpppTypeInfo* table = CpppTypes::voidType->pointerTo(&context, this)->pointerTo(&context, this);
      CpppObjectInfo* pointer = hiddenMember(context, members, "_vfptr", table, CpppSpec::protectPrivate);
      members->addSon(pointer);
      moveLastToFront(members);
      son(2)->prependSon(pointer);
      hiddenAdded = true;
    }
  }
  // The base part, in front of everything else.
  if (base && son(1)->sonCount() > 0) {
    CpppAst* derivation = static_cast<CpppAst_BaseSpec*>(son(1)->son(0))->access;
    CpppObjectInfo* part = hiddenMember(context, members, "_base_struct", base, CpppAst::derivationToAccess(derivation));
    CpppObjectInfo* entered = members->declare(part, &context);
    if (entered == part) moveLastToFront(members);
    son(2)->prependSon(part);
    CpppAst_Object_Variable::registerDestruction(context, part, false, false, nullptr);
    hiddenAdded = true;
  }
  // The hidden members count in the layout.
  if (hiddenAdded) members->fieldLayout(cls->size, cls->alignment);
  if (context.memberDestructions.head || members->madeRegisters())
    members->registers().memberDestructions = context.memberDestructions;
  context.memberDestructions = CpppRefList();

  bool broken = false;
  for (int32_t i = 1; i < members->sonCount(); ++i) {
    CpppObjectInfo* member = members->son(i)->asObjectInfo();
    if (!member || member->kind != kObjectVariable) continue;
    CpppTypeInfo* memberType = member->type;
    if (memberType->stripRefAndQual()->isBit()) {
      context.report(member, formatMessage(420, member->identifier.text()));
      broken = true;
    } else if (CpppAst* space = memberType->memoryType(); space && space != CpppSpec::memUndefined) {
      context.report(member, formatMessage(421, member->identifier.text()));
      broken = true;
    }
    if (cls->isUnion() && checkUnionMember(context, cls, member)) broken = true;
  }
  if (broken) markSemError();

  context.addUnique(this);
  if (anonymousUnion) declareAnonymousUnion(context, cls);
  // Every pure virtual function gets an empty body the table can point to.
  if (CpppClassRegisters* registers = members->madeRegisters()) {
    CpppRefListIter it;
    for (it.start(registers->pureFunctions[1]); it.valid(); it.next())
      if (CpppObjectInfo* pure = it.current()->asObjectInfo()) definePureStub(context, cls, pure);
    registers->pureFunctions[1] = CpppRefList();
  }

  if (cls->generatedDefaultConstructor) defineDefaultConstructor(context, cls);
  bool noCopyMembers = static_cast<CpppAst_ClassDefSpec*>(son(0))->headMark != 0;
  if (!noCopyMembers) {
    // Only what was declared is defined: a class that declares both of its
    // constructors keeps the work flag set without a generated copy.
    if (cls->flags[CpppAst_Type_Class::kGeneratedCopyConstructor]) defineCopyConstructor(context, cls);
    if (cls->generatedAssignment) defineAssignment(context, cls);
    if (cls->generatedDestructor) defineDestructor(context, cls);
  }
  context.memberDestructions = memberList;
}

bool CpppAst_ClassDef::checkAnonymous(CpppSemContext& context, CpppTypeInfo* type) {
  CpppAst* name = son(0)->son(0);
  if (type->isUnion()) {
    CpppObjectInfo* object = name->getRefObject() ? name->getRefObject()->asObjectInfo() : nullptr;
    if (object && object->scope && object->scope->kind == kScopeFile &&
        object->storageClass() != CpppSpec::storageStatic)
      context.report(this, formatMessage(343));
  } else {
    context.report(this, formatMessage(344));
  }
  CpppScope* members = type->classScope();
  CpppScope* enclosing = declaringScope ? declaringScope : (members ? members->parent : nullptr);
  if (type->isUnion() && members && enclosing) {
    CpppAst* list = son(2);
    for (int32_t i = 0; i < list->sonCount(); ++i) {
      CpppObjectInfo* member = list->son(i)->asObjectInfo();
      if (!member) continue;
      if (member->kind == kObjectFunction) {
        context.report(this, formatMessage(342));
        continue;
      }
      if (member->kind != kObjectVariable) continue;
      if (member->access != CpppSpec::protectPublic)
        context.report(this, formatMessage(341, member->identifier.text()));
      member->scope = enclosing;
      member->setSon(0, enclosing);
      enclosing->declare(member, &context);
      member->setStorage(CpppSpec::storageAnonMember);
    }
  }
  return !semError;
}

void CpppAst_ClassDef::declareAnonymousUnion(CpppSemContext& context, CpppTypeInfo* type) {
  CpppScope* enclosing = declaringScope ? declaringScope : type->classScope()->parent;
  // A static union's holder is a static object: made once in a function,
  // of internal linkage in its file.
  CpppAst* unionName = son(0)->son(0);
  CpppObjectInfo* unionObject = unionName->getRefObject() ? unionName->getRefObject()->asObjectInfo() : nullptr;
  bool isStatic = unionObject && unionObject->storageClass() == CpppSpec::storageStatic &&
                  !CpppScope::isClassScope(enclosing);
  CpppDeclInfo record(EMPTY, &context);
  record.describeGenerated(enclosing, type, isStatic ? CpppSpec::storageStatic : CpppSpec::storageAnonHolder,
                           CpppSpec::protectPublic);
  std::string name = "anonym_union_" + std::to_string(CpppTranslation::nextAnonymousUnionNumber());
  CpppIdent identifier(name.c_str());
  identifier.setGenerated(true);
  auto* holder = new CpppAst_Object_Variable(identifier, record);
  holder->setPositionFrom(this);
  holder->variableFlags[3] = 1;  // holds an anonymous union
  if (enclosing) enclosing->declare(holder, &context);
  context.addUnique(holder);
  anonymousHolder = holder;
}

// FctDecl (F itself as head, no initializers, empty body) with one
// "dummy_pure_N" parameter per argument type, the object's included.
void CpppAst_ClassDef::definePureStub(CpppSemContext& context, CpppTypeInfo* type, CpppObjectInfo* function) {
  if (function->kind != kObjectFunction) return;
  auto* pure = static_cast<CpppAst_Object_Function*>(function);
  pure->setInlineSpec(CpppSpec::specInline);
  auto* stub = new CpppAst_FctDecl(pure, new CpppAst_CtorInitList(), new CpppAst_FctBody(new CpppAst_StmtList()));
  stub->setPositionFrom(function);
  CpppScope* members = type->classScope();
  auto* functionScope = new CpppScope(members, kScopeFunction);
  functionScope->owner = pure->type;
  functionScope->functionObject = pure;
  auto* parameters = new CpppScope(functionScope, kScopeParameter);
  CpppAst* arguments = pure->type->argumentTypes();
  for (int32_t i = 0; arguments && arguments != EMPTY && i < arguments->sonCount(); ++i) {
    CpppTypeInfo* argument = arguments->son(i)->asTypeInfo();
    if (!argument || argument == CpppTypes::ellipsisType) continue;
    CpppDeclInfo record(EMPTY, &context);
    record.describeGenerated(parameters, argument, CpppSpec::storageArgument, CpppSpec::protectNone);
    std::string name = "dummy_pure_" + std::to_string(i);
    auto* parameter = new CpppAst_Object_Variable(CpppIdent(name.c_str()), record);
    parameters->declare(parameter, &context);
  }
  stub->addSon(functionScope);
  stub->addSon(parameters);
  stub->fctFlags[0] = 1;  // generated definition
  stub->fctFlags[2] = 1;  // generated pure stub
  stub->checkAbstractTypes(context, pure);
  context.addUnique(stub);
}
