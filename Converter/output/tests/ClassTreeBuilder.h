// A builder of the class trees the class semantics hands the C writer:
// a class definition node ("ClassDef", "StructDef" or "UnionDef") whose
// head is a ClassDefSpec (son 0 the class name, bound to the class object;
// son 1 the class type), whose son 1 is the base list and whose son 2 is
// the member list in declaration order (nested definitions, member
// function definitions, member objects); the class type with its member
// scope, base list, virtual count, virtual vector and access path; the
// generated members _base_struct (first, of the first base's type) and
// _vfptr (private, void **, when the class has virtual functions and its
// base none); constructors ("constructorclass NAME"), destructors
// ("destructorclass NAME") and member functions with member-function types
// whose first parameter is the object pointer; the implicitly declared
// members in the class scope only.
//
// Until the class semantics builds these shapes from sources, the writer's
// tests build them here; the class semantics can check its trees against
// the same shapes.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/output/tests/WriterFixture.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/TypeInfo.h"

enum class ClassKey { classKey, structKey, unionKey };

struct BuiltClass {
  CpppAst_ClassDef* definition = nullptr;
  CpppAst_Type_Class* type = nullptr;
  CpppAst_Object_Class* object = nullptr;
  CpppScope* scope = nullptr;  // the member scope
  CpppAst* members = nullptr;  // the member list (son 2)
  BuiltClass* base = nullptr;
  int32_t line = 0;  // where the class body starts
};

// What a member function is declared with.
struct MemberOptions {
  CpppAst* access = CpppSpec::protectPublic;
  bool isVirtual = false;
  bool isConst = false;
  bool isStatic = false;
  int interrupt = -1;    // declared `interrupt` with this number
  int task = -1;         // declared `_task_` with this number
  int32_t line = 0;      // 0: the line after the last member
  uint8_t requests = 0;  // the helper-request bits
  bool copyConstructor = false;
};

class ClassTreeTest : public WriterTest {
 protected:
  static constexpr const char* kFile = "shapes.cpp";

  void TearDown() override {
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) CpppAst::deleteNode(*it);
    roots.clear();
    for (BuiltClass* c : built) delete c;
    built.clear();
    WriterTest::TearDown();
  }

  static CpppPosition at(int32_t line) { return CpppPosition(kFile, line); }
  static void place(CpppAst* node, int32_t line, int32_t endLine) {
    node->beginPos = at(line);
    node->endPos = at(endLine);
  }

  // A class with an empty member list; its lines are [line, endLine]. A
  // class nested in `outer` is entered in it (definition and object).
  BuiltClass& defineClass(const char* name, ClassKey key, int32_t line, int32_t endLine, BuiltClass* outer = nullptr,
                          CpppScope* where = nullptr) {
    auto* c = new BuiltClass;
    built.push_back(c);
    CpppScope* home = where ? where : outer ? outer->scope : file();
    const bool isUnion = key == ClassKey::unionKey;
    c->type = classType(name, home, isUnion);
    c->type->setShared();
    c->scope = c->type->classScope();
    if (isUnion) c->scope->kind = kScopeUnion;
    CpppDeclInfo& r = record(home, c->type, CpppSpec::storageUndefined);
    r.access = CpppSpec::protectPublic;
    c->object = isUnion ? new CpppAst_Object_Union(CpppIdent(name), r) : new CpppAst_Object_Class(CpppIdent(name), r);
    c->object->setShared();
    c->type->son(0)->setRefObject(c->object);
    auto* nameNode = new CpppAst_SimpleName(CpppIdent(name));
    nameNode->setRefObject(c->object);
    auto* head = new CpppAst_ClassDefSpec(nameNode);
    head->addSon(c->type);
    c->type->baseList = new CpppAst_BaseSpecList();
    c->members = new CpppAst_MembList();
    switch (key) {
      case ClassKey::classKey:
        c->definition = new CpppAst_ClassDef(head, c->type->baseList, c->members);
        break;
      case ClassKey::structKey:
        c->definition = new CpppAst_StructDef(head, c->type->baseList, c->members);
        break;
      case ClassKey::unionKey:
        c->definition = new CpppAst_UnionDef(head, c->type->baseList, c->members);
        break;
    }
    c->definition->declaringScope = home;
    place(c->definition, line, endLine);
    place(c->object, line, line);
    c->line = line;
    nextLine[c] = line + 1;
    if (outer) {
      outer->members->addSon(c->definition);
      addMember(*outer, c->object);
    } else {
      roots.push_back(c->definition);
    }
    return *c;
  }

  // Derives c from base: the base list names it, _base_struct comes first,
  // and the virtual table is reached through the base when it has one.
  void derive(BuiltClass& c, BuiltClass& base) {
    c.base = &base;
    auto* spec = new CpppAst_BaseSpec(new CpppAst_SimpleName(base.object->identifier), CpppSpec::accessPublic,
                                      CpppSpec::accessNonVirtual);
    c.type->baseList->addSon(spec);
    field(c, "_base_struct", base.type, CpppSpec::protectPublic);
    if (base.type->virtualCount > 0) c.type->virtualTable().path = "_base_struct." + base.type->virtualTablePath();
  }

  // Gives the class virtual functions: `_vfptr` (unless the base has a
  // table) and a vector of `slots` entries, all empty until filled.
  void makeVirtual(BuiltClass& c, int32_t slots) {
    c.type->hasVirtualFunctions = 1;
    c.type->virtualCount = slots;
    for (int32_t i = 0; i < slots; ++i) c.type->virtualTable().vector.append(EMPTY);
    if (!c.base || c.base->type->virtualCount == 0) {
      field(c, "_vfptr", pointer(pointer(CpppTypes::voidType)), CpppSpec::protectPrivate);
      c.type->virtualTable().path = "_vfptr";
    }
  }
  void setSlot(BuiltClass& c, int32_t index, CpppObjectInfo* function) {
    CpppRefListItem* item = c.type->virtualTable().vector.at(index);
    static_cast<CpppRefListNodeItem*>(item)->value = function ? static_cast<CpppAst*>(function) : EMPTY;
    if (function) function->virtualIndex = index;
  }

  // A data member (storage field) or a static one (storage global).
  CpppAst_Object_Variable* field(BuiltClass& c, const char* name, CpppTypeInfo* type,
                                 CpppAst* access = CpppSpec::protectPublic, CpppAst* storage = CpppSpec::storageField) {
    CpppDeclInfo& r = record(c.scope, type, storage);
    r.access = access;
    auto* variable = new CpppAst_Object_Variable(CpppIdent(name), r);
    int32_t line = nextLine[&c]++;
    place(variable, line, line);
    addMember(c, variable);
    return variable;
  }
  CpppAst_Object_Variable* staticMember(BuiltClass& c, const char* name, CpppTypeInfo* type) {
    return field(c, name, type, CpppSpec::protectPublic, CpppSpec::storageGlobal);
  }

  // A member function with its parameter types (after the object pointer).
  CpppAst_Object_Function* method(BuiltClass& c, const char* name, CpppTypeInfo* result,
                                  std::initializer_list<CpppTypeInfo*> parameters, const MemberOptions& o = {}) {
    auto* list = new CpppAst_TypeList();
    if (!o.isStatic) {
      CpppTypeInfo* self = o.isConst ? qualified(c.type, true) : static_cast<CpppTypeInfo*>(c.type);
      list->addSon(pointer(self));
    }
    for (CpppTypeInfo* p : parameters) list->addSon(p);
    CpppTypeInfo* type =
        o.isStatic ? staticMethodType(result, c.type, list) : result->memberFunctionReturning(c.type, list);
    CpppDeclInfo& r = record(c.scope, type, CpppSpec::storageGFunction);
    r.access = o.access;
    r.virtualSeen = o.isVirtual;
    if (o.interrupt >= 0) r.interruptSpec = numbered(new CpppAst_InterruptSpec(), o.interrupt);
    if (o.task >= 0) r.taskSpec = numbered(new CpppAst_TaskSpec(), o.task);
    auto* function = new CpppAst_Object_Function(CpppIdent(name), r);
    function->helperRequests = o.requests;
    function->copyConstructorFlag = o.copyConstructor ? 1 : 0;
    const std::string text = name;
    if (text.rfind("operator", 0) == 0) function->operatorFlag = 1;
    if (text.rfind("conversion", 0) == 0) function->conversionFlag = 1;
    int32_t line = o.line ? o.line : nextLine[&c]++;
    place(function, line, line);
    addMember(c, function);
    return function;
  }
  CpppAst_Object_Function* constructor(BuiltClass& c, std::initializer_list<CpppTypeInfo*> parameters,
                                       MemberOptions o = {}) {
    const std::string name =
        std::string(c.type->isUnion() ? "constructorunion " : "constructorclass ") + c.object->identifier.outputText();
    CpppAst_Object_Function* f = method(c, name.c_str(), CpppTypes::voidType, parameters, o);
    f->constructorFlag = 1;
    return f;
  }
  // The copy constructor: a reference to a const object of the class.
  CpppAst_Object_Function* copyConstructor(BuiltClass& c, MemberOptions o = {}) {
    o.copyConstructor = true;
    return constructor(c, {reference(qualified(c.type, true))}, o);
  }
  CpppAst_Object_Function* destructor(BuiltClass& c, MemberOptions o = {}) {
    const std::string name =
        std::string(c.type->isUnion() ? "destructorunion " : "destructorclass ") + c.object->identifier.outputText();
    CpppAst_Object_Function* f = method(c, name.c_str(), CpppTypes::voidType, {}, o);
    f->destructorFlag = 1;
    return f;
  }

  // An implicitly declared special member: in the class scope only.
  enum class Implicit { defaultConstructor, copyConstructor, destructor, assignment };
  CpppAst_Object_Function* implicitMember(BuiltClass& c, Implicit which, uint8_t requests = 0) {
    auto* list = new CpppAst_TypeList();
    list->addSon(pointer(c.type));
    CpppTypeInfo* result = CpppTypes::voidType;
    std::string name;
    const std::string cls = c.object->identifier.outputText();
    switch (which) {
      case Implicit::defaultConstructor:
        name = "constructorclass " + cls;
        break;
      case Implicit::copyConstructor:
        name = "constructorclass " + cls;
        list->addSon(reference(qualified(c.type, true)));
        break;
      case Implicit::destructor:
        name = "destructorclass " + cls;
        break;
      case Implicit::assignment:
        name = "operator=";
        list->addSon(reference(qualified(c.type, true)));
        result = reference(c.type);
        break;
    }
    CpppDeclInfo& r = record(c.scope, result->memberFunctionReturning(c.type, list), CpppSpec::storageGFunction);
    r.access = CpppSpec::protectPublic;
    auto* f = new CpppAst_Object_Function(CpppIdent(name.c_str()), r);
    f->generatedDefaultConstructor = which == Implicit::defaultConstructor;
    f->generatedCopyConstructor = which == Implicit::copyConstructor;
    f->copyConstructorFlag = which == Implicit::copyConstructor;
    f->generatedDestructor = which == Implicit::destructor;
    f->generatedAssignment = which == Implicit::assignment;
    f->constructorFlag = which == Implicit::defaultConstructor || which == Implicit::copyConstructor;
    f->destructorFlag = which == Implicit::destructor;
    f->operatorFlag = which == Implicit::assignment;
    f->helperRequests = requests;
    place(f, c.line, c.line);
    c.scope->addSon(f);
    // The class knows its generated members, as the class semantics leave it.
    switch (which) {
      case Implicit::defaultConstructor: c.type->generatedDefaultConstructorObject = f; break;
      case Implicit::copyConstructor: c.type->generatedCopyConstructor = f; break;
      case Implicit::assignment: c.type->generatedAssignmentObject = f; break;
      case Implicit::destructor:
        c.type->generatedDestructor = 1;
        c.scope->setDestructor(f);
        break;
    }
    return f;
  }

  // A member function defined in the class body: a FctDecl in the member
  // list, after the function's declaration.
  CpppAst_FctDecl* defineInClass(BuiltClass& c, CpppAst_Object_Function* function) {
    CpppScope* parameters = scope(c.scope, kScopeParameter);
    parameters->setShared();
    if (function->type->kind == kTypeMemberFunction) {
      CpppTypeInfo* self = function->type->argumentTypes()->son(0)->asTypeInfo();
      CpppAst* object = variableWith(parameters, "this", self, CpppSpec::storageArgument);
      object->setShared();
      parameters->addSon(object);
    }
    auto* definition = new CpppAst_FctDecl();
    definition->addSon(function);
    definition->addSon(new CpppAst_CtorInitList());
    auto* body = new CpppAst_FctBody(new CpppAst_StmtList());
    const int32_t line = static_cast<int32_t>(function->beginPosition().line());
    place(body, line, line);
    place(body->son(0), line, line);
    definition->addSon(body);
    definition->addSon(new CpppAst_DeclList());
    definition->addSon(parameters);
    place(definition, function->beginPosition().line(), function->beginPosition().line());
    c.members->addSon(definition);
    return definition;
  }

  // void work() { struct Local { int n; }; Local l; }: the function
  // definition, which holds the local class; the class in `local`.
  CpppAst* localClassFunction(BuiltClass*& local) {
    CpppScope* function = scope(file(), kScopeFunction);
    CpppScope* block = scope(function, kScopeBlock);
    local = &defineClass("Local", ClassKey::structKey, 2, 2, nullptr, block);
    field(*local, "n", CpppTypes::intType);
    roots.pop_back();  // the function body holds it
    CpppDeclInfo& r = record(file(), fn(CpppTypes::voidType), CpppSpec::storageGFunction);
    auto* work = new CpppAst_Object_Function(CpppIdent("work"), r);
    auto* statements = new CpppAst_StmtList();
    statements->addSon(new CpppAst_DeclStmt(local->definition));
    statements->addSon(new CpppAst_DeclStmt(variableWith(block, "l", local->type, CpppSpec::storageUndefined)));
    auto* definition = new CpppAst_FctDecl();
    definition->addSon(work);
    definition->addSon(new CpppAst_CtorInitList());
    definition->addSon(new CpppAst_FctBody(statements));
    definition->addSon(new CpppAst_DeclList());
    definition->addSon(scope(function, kScopeParameter));
    roots.push_back(definition);
    return definition;
  }

  // The C text of the classes written in order on one writer.
  std::string writeClasses(std::initializer_list<BuiltClass*> classes, int32_t mode = kStatementDeclList) {
    CpppOutput out;
    out.statementMode = mode;
    for (BuiltClass* c : classes) out.writeNode(c->definition);
    return out.text();
  }

  static CpppAst* numbered(CpppAst* spec, int value) {
    spec->addSon(new CpppAst_Integer(value));
    return spec;
  }

  std::vector<CpppAst*> roots;
  std::vector<BuiltClass*> built;
  std::map<BuiltClass*, int32_t> nextLine;

 private:
  void addMember(BuiltClass& c, CpppObjectInfo* object) {
    object->setShared();
    c.members->addSon(object);
    c.scope->addSon(object);
  }
  CpppTypeInfo* staticMethodType(CpppTypeInfo* result, CpppTypeInfo* cls, CpppAst_TypeList* list) {
    return static_cast<CpppTypeInfo*>(
        new CpppAst_Type_MemberFunction(result, list, cls, true, CpppSpec::specUndefined));
  }
};
