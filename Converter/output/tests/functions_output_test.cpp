// The C text of function prototypes and definitions, and of calls, casts
// and member access, on function objects, definition nodes and call nodes
// built in the tests (the semantic stage does not build function
// definitions or lowered calls yet).
#include <gtest/gtest.h>

#include "Converter/frontend/Nodes.h"
#include "Converter/output/tests/WriterFixture.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

using namespace CpppTypes;
using namespace CpppSpec;

// The numeric fields use -1 for "not given", so register bank 0 and interrupt 0 can still be asked
// for. A null storage makes makeFunction fall back to storageGFunction, and null defaults mean a
// function without default arguments.
struct Attributes {
  int registerBank = -1;
  int interrupt = -1;
  bool isInline = false;
  bool isVirtual = false;
  CpppAst* storage = nullptr;
  CpppAst* defaults = nullptr;
};

// Builds the nodes by hand in the shape the writer expects. makeFunction turns a declaration
// record into a function object, and define wraps that object into a definition. Both lazy scopes
// start null and are created on first use, so all parameters made in one test share one scope, as
// do all locals. gtest constructs a new fixture for each test, so nothing carries over through
// them.
class FunctionText : public WriterTest {
 protected:
  // Fills a declaration record first and constructs the function object from it last, so that the
  // constructor sees the specifiers, flags and defaults. The scope matters for the name: tests
  // pass file(), a class scope or the context's current scope and get different output names.
  CpppAst_Object_Function* makeFunction(CpppScope* where, const char* name, CpppTypeInfo* type,
                                        const Attributes& a = {}) {
    CpppDeclInfo& r = record(where, type, a.storage ? a.storage : storageGFunction);
    if (a.registerBank >= 0) r.registerBankSpec = numbered(new CpppAst_RegisterBankSpec(), a.registerBank);
    if (a.interrupt >= 0) r.interruptSpec = numbered(new CpppAst_InterruptSpec(), a.interrupt);
    r.inlineSeen = a.isInline;
    r.virtualSeen = a.isVirtual;
    r.defaultArguments = a.defaults;
    return new CpppAst_Object_Function(CpppIdent(name), r);
  }
  // Hangs the number below the specifier as a son and returns the same node, so that the call can
  // stand inside an assignment.
  static CpppAst* numbered(CpppAst* spec, int value) {
    spec->addSon(new CpppAst_Integer(value));
    return spec;
  }
  // A definition: the function, its parameters (declared in a parameter
  // scope) and a body of the given statements.
  CpppAst_FctDecl* define(CpppAst_Object_Function* function, std::initializer_list<CpppObjectInfo*> parameters,
                          std::initializer_list<CpppAst*> statements) {
    // Each definition gets its own parameter scope. The objects from parameter() were made against
    // the fixture's shared scope and are added here as well, because this is the scope that goes
    // into the definition.
    CpppScope* arguments = scope(file(), kScopeParameter);
    for (CpppObjectInfo* p : parameters) arguments->addSon(p);
    auto* list = new CpppAst_StmtList();
    for (CpppAst* s : statements) list->addSon(s);
    // The sons go in at fixed places: function 0, constructor initialisers 1, body 2, declaration
    // list 3, parameter scope 4. The empty lists are added so that the later sons keep their
    // indexes.
    auto* definition = new CpppAst_FctDecl();
    definition->addSon(function);
    definition->addSon(new CpppAst_CtorInitList());
    definition->addSon(new CpppAst_FctBody(list));
    definition->addSon(new CpppAst_DeclList());
    definition->addSon(arguments);
    return definition;
  }
  // Creates the shared parameter scope on the first call and reuses it afterwards. storageArgument
  // is what marks the variable as a parameter.
  CpppObjectInfo* parameter(const char* name, CpppTypeInfo* type) {
    if (!parameters) parameters = scope(file(), kScopeParameter);
    return variableWith(parameters, name, type, storageArgument);
  }
  CpppAst* declare(CpppObjectInfo* variable) { return new CpppAst_DeclStmt(variable); }
  // The block scope lies inside a function scope, the nesting that real locals have. Repeated
  // calls return the same block, so several variables of one test are siblings.
  CpppScope* body() {
    if (!bodyScope) bodyScope = scope(scope(file(), kScopeFunction), kScopeBlock);
    return bodyScope;
  }
  CpppScope* parameters = nullptr;
  CpppScope* bodyScope = nullptr;
};

// The texts are compared exactly, blanks included. The name is extended by __F and one code per
// parameter, so char gives f__Fc, while an empty parameter list gives the code v and is written as
// (void).
TEST_F(FunctionText, PrototypeAndDefinitionHeads) {
  CpppAst_Object_Function* f = makeFunction(file(), "f", fn(intType, charType));
  EXPECT_EQ(render(f, kStatementDeclList), " int f__Fc(char) ;");
  // Nothing in the initialisation pass or the scanning writer.
  EXPECT_EQ(render(f, kStatementInitialise), "");
  // The parameter's name appears only now: the prototype above wrote the bare type char, while the
  // definition head writes the type and the output name of the parameter object.
  CpppAst_FctDecl* definition = define(f, {parameter("c", charType)}, {});
  EXPECT_EQ(render(definition), "int f__Fc(char __156765__c) {}");
  CpppAst_Object_Function* g = makeFunction(file(), "g", fn(voidType));
  EXPECT_EQ(render(define(g, {}, {})), "void g__Fv(void) {}");
  // Here the prototype is rendered after the definition, the reverse of the order used for f, and
  // the function has the same name in both.
  EXPECT_EQ(render(g, kStatementDeclList), " void g__Fv(void) ;");
}

// Two functions called twice must differ in C, and they do by the parameter code alone: i for int,
// l for long. A reference adds R before its type's code and becomes a pointer in the C parameter
// list, so (int&, int) gives FRii and (int*, int).
TEST_F(FunctionText, OverloadsGetTheirParameterCodes) {
  CpppAst_Object_Function* twiceInt = makeFunction(file(), "twice", fn(intType, intType));
  CpppAst_Object_Function* twiceLong = makeFunction(file(), "twice", fn(longType, longType));
  CpppAst_Object_Function* bump = makeFunction(file(), "bump", fn(voidType, reference(intType), intType));
  EXPECT_EQ(render(twiceInt, kStatementDeclList), " int twice__Fi(int) ;");
  EXPECT_EQ(render(twiceLong, kStatementDeclList), " long twice__Fl(long) ;");
  EXPECT_EQ(render(bump, kStatementDeclList), " void bump__FRii(int*, int) ;");
  // Attributes has no linkage field, so this record is filled directly. With linkageC the name is
  // written as it stands, abs, without any parameter codes.
  CpppDeclInfo& r = record(file(), fn(intType, intType), storageGFunction);
  r.linkage = linkageC;
  auto* plain = new CpppAst_Object_Function(CpppIdent("abs"), r);
  EXPECT_EQ(render(plain, kStatementDeclList), " int abs(int) ;");
}

TEST_F(FunctionText, EightOhFiveOneAttributes) {
  Attributes isr;
  // Bank and interrupt get different numbers so that the expected text shows which value landed in
  // which clause.
  isr.registerBank = 2;
  isr.interrupt = 1;
  CpppAst_Object_Function* timer = makeFunction(file(), "timer0", fn(voidType), isr);
  // The prototype shows the register bank alone (its type carries no
  // interrupt); the definition head both, using before interrupt.
  EXPECT_EQ(render(timer, kStatementDeclList), " void timer0__Fv(void)  using 2;");
  EXPECT_EQ(render(define(timer, {}, {})), "void timer0__Fv(void)  using 2  interrupt 1{}");
  Attributes virtualOne;
  // Only the virtual flag is set, and no reentrant specifier is given. The word reentrant in both
  // texts below therefore follows from the function being virtual.
  virtualOne.isVirtual = true;
  CpppAst_Object_Function* area = makeFunction(file(), "area", fn(intType), virtualOne);
  EXPECT_EQ(render(area, kStatementDeclList), " int area__Fv(void) reentrant ;");
  EXPECT_EQ(render(define(area, {}, {})), "int area__Fv(void) reentrant {}");
  // A type declared reentrant keeps it.
  CpppDeclInfo& r = record(file(), intType, storageGFunction);
  r.reentrantSpec = specReentrant;
  // The specifier goes from the record into the function type here. makeFunction sets no reentrant
  // specifier of its own, so the word in the prototype of deep is carried by the type.
  CpppTypeInfo* reentrantType = intType->declaredFunctionType(scope(file(), kScopeParameter), r, nullptr);
  CpppAst_Object_Function* deep = makeFunction(file(), "deep", reentrantType);
  EXPECT_EQ(render(deep, kStatementDeclList), " int deep__Fv(void) reentrant ;");
}

TEST_F(FunctionText, InlineFunctionsAndUnusedOnes) {
  Attributes inlined;
  // The inline flag turns into static in the C text, in the prototype as well as in the definition
  // head.
  inlined.isInline = true;
  CpppAst_Object_Function* small = makeFunction(file(), "small", fn(intType), inlined);
  EXPECT_EQ(render(small, kStatementDeclList), "  static  int small__Fv(void) ;");
  CpppAst_FctDecl* definition = define(small, {}, {});
  EXPECT_EQ(render(definition), " static int small__Fv(void) {}");
  // The same definition node is now rendered under changed state. At this level an inline function
  // not marked as called is reduced to its head and a semicolon; once markFunctionState(1) has
  // run, the body returns. The order of these steps is the point of the test.
  cpppOutputState().options.optimisation = 3;  // -OPT:SUUM
  EXPECT_EQ(render(definition), " static int small__Fv(void) ;");
  small->markFunctionState(1);  // called
  EXPECT_EQ(render(definition), " static int small__Fv(void) {}");
}

TEST_F(FunctionText, LocalStaticsAndEnumerationsGoBeforeTheHead) {
  CpppAst_Object_Function* tally = makeFunction(file(), "tally", fn(intType));
  // A static local cannot stay in the body text here: it is written ahead of the function under
  // the name _1lscalls__0, with its initial value 0. The ordinary local n keeps its name and stays
  // inside the braces as int n=2.
  auto* calls = variableWith(body(), "calls", intType, storageStatic, new CpppAst_Integer(0));
  auto* n = variableWith(body(), "n", intType, storageUndefined, new CpppAst_Integer(2));
  auto* colour = new CpppAst_EnumDef();
  colour->addSon(new CpppAst_SimpleName(CpppIdent("Level")));
  colour->addSon(new CpppAst_EnumList());
  CpppAst_FctDecl* definition = define(tally, {}, {declare(calls), declare(n), colour});
  // The text is kept in a string because rendering changes the nodes: it clears the output flags
  // checked below, so another render would not give the same result.
  std::string text = render(definition);
  EXPECT_EQ(text,
            "static  int _1lscalls__0=0;enum _5Level {  };"
            "int tally__Fv(void) { int n=2;}");
  // Written once: a second output of the body leaves them out.
  EXPECT_FALSE(calls->outputFlag);
  EXPECT_FALSE(colour->outputFlag);
}

// The module and program functions are made with their C names in the
// root scope; they keep them.
TEST_F(FunctionText, TheTranslatorsOwnFunctionsKeepTheirNames) {
  // The scope is context->currentScope and not file(). That difference keeps the name free of the
  // __Fv suffix, although the type is the same void(void) as that of g in the first test.
  CpppAst_Object_Function* module = makeFunction(context->currentScope, "_2init_module_a_1cpp", fn(voidType));
  EXPECT_EQ(render(module, kStatementDeclList), " void _2init_module_a_1cpp(void) ;");
  CpppAst_Object_Function* entry = makeFunction(context->currentScope, "main", fn(intType));
  EXPECT_EQ(render(define(entry, {}, {})), "int main(void) {}");
  // The user's main, renamed by the lowering, is an ordinary function.
  CpppAst_Object_Function* user = makeFunction(file(), "_main", fn(intType));
  // The same kind of function made in file() gets the usual suffix, so a leading underscore alone
  // does not protect a name.
  EXPECT_EQ(render(user, kStatementDeclList), " int _main__Fv(void) ;");
}

// The member functions of the member-pointer record are written only when
// the unit makes a member-pointer type; those of other classes, and its
// static members, always.
TEST_F(FunctionText, MemberFunctionsOfTheMemberPointerRecordNeedAMemberPointer) {
  // The class name _ptom is what the suppression goes by; Box is built the same way and serves as
  // the control.
  auto* ptom = classType("_ptom", file());
  ptom->flags[CpppAst_Type_Class::kNoGeneratedCopyMembers] = 1;
  auto* box = classType("Box", file());
  // The function type carries a pointer to the class as its object parameter, but no parameter
  // objects are handed to define. That is why the heads expected below read (void): a definition
  // head is written from the parameter scope.
  auto member = [&](CpppAst_Type_Class* cls, const char* name) {
    return define(makeFunction(cls->classScope(), name, intType->memberFunctionReturning(cls, pointer(cls))), {}, {});
  };
  CpppAst_FctDecl* ptomMember = member(ptom, "get__5_ptomFv");
  CpppAst_FctDecl* boxMember = member(box, "get__3BoxFv");
  CpppAst_FctDecl* ptomStatic = define(makeFunction(ptom->classScope(), "count__5_ptomSFv", fn(intType)), {}, {});
  // The first two rows render the same node and differ only in the flag. The other two leave the
  // flag false and are still written, one because it belongs to another class, one because it has
  // no object parameter.
  struct Case {
    CpppAst_FctDecl* definition;
    bool memberPointers;
    const char* text;
  } cases[] = {
      {ptomMember, false, ""},
      {ptomMember, true, "int get__5_ptomFv(void) {}"},
      {boxMember, false, "int get__3BoxFv(void) {}"},
      {ptomStatic, false, "int count__5_ptomSFv(void) {}"},
  };
  for (const Case& c : cases) {
    // This is static state of the translation, not of the writer, so it has to be set before each
    // render.
    CpppTranslation::memberPointersUsed = c.memberPointers;
    EXPECT_EQ(render(c.definition), c.text) << c.memberPointers;
  }
  // A scanning writer collects no suppressed definition.
  CpppTranslation::memberPointersUsed = false;
  CpppOutput scanner;
  // A nonzero typeMode makes this a scanning writer, which gathers definitions in hoisted instead
  // of writing them out.
  scanner.typeMode = 1;
  scanner.writeNode(ptomMember);
  scanner.writeNode(boxMember);
  // Two definitions were offered and one was collected: Box's. The suppressed _ptom member does
  // not count.
  EXPECT_EQ(scanner.hoisted.count, 1);
}

TEST_F(FunctionText, MainIsPrecededByTheProgramPrototypes) {
  // This main is made in file(), unlike the entry function tested above, and still comes out
  // without a suffix.
  CpppAst_Object_Function* mainFunction = makeFunction(file(), "main", fn(intType));
  CpppAst_FctDecl* definition = define(mainFunction, {}, {});
  // This flag makes the writer put the two prototypes before the head. Without it the same kind of
  // definition starts directly with int main(void).
  definition->fctFlags[1] = 1;
  EXPECT_EQ(render(definition), "void _2initializer(void);void _2cleaner(void);int main(void) {}");
}

}  // namespace

namespace {

// Adds builders for call nodes to those for functions. Most tests use the lowered form, in which
// the callee and each argument are direct sons of the call; one test uses the parsed form, in
// which the arguments sit in a list of their own.
class CallText : public FunctionText {
 protected:
  // The type stays unset unless one is given. Tests depend on this: a cast of an operand of
  // unknown type is written differently from one whose operand type equals the target.
  CpppAst* name(const char* text, CpppTypeInfo* type = nullptr) {
    auto* node = new CpppAst_SimpleName(CpppIdent(text));
    if (type) node->setType(type);
    return node;
  }
  // The callee becomes son 0 and the arguments follow from son 1, in order. For a member function
  // the object pointer has to be passed as the first argument.
  CpppAst_CallExpr* call(CpppAst* callee, std::initializer_list<CpppAst*> arguments) {
    auto* node = new CpppAst_CallExpr();
    node->addSon(callee);
    for (CpppAst* a : arguments) node->addSon(a);
    return node;
  }
  // One entry per parameter, by position. A null entry becomes emptyExpr, so that it holds the
  // place of a parameter without a default: {nullptr, 5} gives the second parameter the default 5
  // and the first none.
  static CpppAst* defaults(std::initializer_list<CpppAst*> entries) {
    auto* list = new CpppAst_ExprList();
    for (CpppAst* e : entries) list->addSon(e ? e : CpppSpec::emptyExpr);
    return list;
  }
  CpppAst* integer(int value) { return new CpppAst_Integer(value); }
};

TEST_F(CallText, ReferencesDefaultsAndVariadicCalls) {
  // A function returning a reference returns a pointer in C, so the call is wrapped as
  // (*pick__Fv()) to give the object again.
  CpppAst_Object_Function* pick = makeFunction(file(), "pick", fn(reference(intType)));
  Attributes withDefault;
  withDefault.defaults = defaults({nullptr, integer(5)});
  CpppAst_Object_Function* add = makeFunction(file(), "add", fn(intType, intType, intType), withDefault);
  Attributes bumpDefaults;
  bumpDefaults.defaults = defaults({nullptr, integer(1)});
  CpppAst_Object_Function* bump = makeFunction(file(), "bump", fn(voidType, reference(intType), intType), bumpDefaults);
  Attributes variadicDefaults;
  variadicDefaults.defaults = defaults({nullptr, nullptr});
  // printf needs C linkage, which Attributes cannot express, so its record is set up by hand. Its
  // last parameter type is the ellipsis.
  CpppDeclInfo& r = record(file(), fn(intType, pointer(qualified(charType, true)), ellipsisType), storageGFunction);
  r.linkage = linkageC;
  r.defaultArguments = defaults({nullptr, nullptr});
  auto* printer = new CpppAst_Object_Function(CpppIdent("printf"), r);
  CpppAst_Object_Function* keep = makeFunction(file(), "keep", fn(intType, reference(intType), ellipsisType),
                                               variadicDefaults);
  for (CpppAst_Object_Function* f : {pick, add, bump, printer, keep}) render(f, kStatementDeclList);  // names them
  // Arguments are matched with parameters by position. For add with defaults {none, 5}, the call
  // add(1) takes 1 from the call and 5 from the list. A reference parameter receives &(x), and a
  // cast around x is dropped first, since C cannot take the address of a cast's result. Arguments
  // matched by the ellipsis are written plainly, so keep turns its first x into &(x) and leaves
  // the second alone.
  struct Case {
    const char* what;
    CpppAst* call;
    const char* text;
  } cases[] = {
      {"reference result", call(pick, {}), "(*pick__Fv())"},
      {"all arguments", call(add, {integer(1), integer(2)}), "add__Fii(1,2)"},
      {"default argument filled in", call(add, {integer(1)}), "add__Fii(1,5)"},
      {"reference parameter, cast stripped", call(bump, {new CpppAst_Cast(intType, name("x")), integer(3)}),
       "bump__FRii(&(x),3)"},
      {"reference parameter and a default", call(bump, {name("x")}), "bump__FRii(&(x),1)"},
      {"variadic", call(printer, {name("fmt"), integer(1), name("y")}), "printf(fmt,1,y)"},
      {"variadic with a reference parameter", call(keep, {name("x"), name("x"), integer(7)}),
       "keep__FRie(&(x),x,7)"},
      {"an argument beyond the parameters is not written", call(add, {integer(1), integer(2), integer(3)}),
       "add__Fii(1,2)"},
      {"named callee", call(name("add"), {integer(4)}), "add__Fii(4,5)"},
  };
  // Index 8 is the "named callee" row, so a row inserted before it shifts this number. Binding the
  // name to add lets the writer find the output name and the default 5.
  static_cast<CpppAst_SimpleName*>(cases[8].call->son(0))->setRefObject(add);
  for (const Case& c : cases) EXPECT_EQ(render(c.call), c.text) << c.what;
}

// The generated main's calls keep the parsed form: operator "()", the
// callee, the argument list.
TEST_F(CallText, CallsInTheirParsedForm) {
  Attributes withDefault;
  withDefault.defaults = defaults({nullptr, integer(8)});
  CpppAst_Object_Function* add = makeFunction(file(), "add", fn(intType, intType, intType), withDefault);
  render(add, kStatementDeclList);  // its prototype names it
  auto* callee = new CpppAst_SimpleName(CpppIdent("add"));
  // The binding leads from the bare name to the function, and so to its output name and its
  // default list. The list holds only 1, and the second argument 8 is filled in from there.
  callee->setRefObject(add);
  auto* arguments = new CpppAst_ExprList();
  arguments->addSon(integer(1));
  auto* parsed = new CpppAst_CallExpr(new CpppAst_OperatorName(CpppIdent("operator()")), callee, arguments);
  EXPECT_EQ(render(parsed), "add__Fii(1,8)");
}

TEST_F(CallText, CallThroughAnExpression) {
  // The rules for arguments and results come from the function type here, as the callee is a
  // variable and no function object is involved.
  CpppTypeInfo* handler = fn(reference(intType), reference(intType), charType);
  auto* variable = variableWith(file(), "handler", pointer(handler), storageGlobal);
  render(variable, kStatementDeclList);
  auto* callee = name("handler", pointer(handler));
  static_cast<CpppAst_SimpleName*>(callee)->setRefObject(variable);
  // The outer star belongs to the reference result. The reference parameter turns n, freed of its
  // cast, into &(n), and the char parameter takes c as it is.
  EXPECT_EQ(render(call(callee, {new CpppAst_Cast(intType, name("n")), name("c")})), "(*_0handler(&(n),c))");
  // No function type: nothing.
  EXPECT_EQ(render(call(name("nothing", intType), {integer(1)})), "");
}

TEST_F(CallText, VirtualCalls) {
  auto* shape = classType("Shape", file());
  // The output name is set by hand because the expected cast spells out the struct type of the
  // object pointer.
  static_cast<CpppAst_SimpleName*>(shape->son(0))->assignOutputName(CpppName("struct _5Shape"));
  CpppTypeInfo* thisPointer = pointer(shape);
  Attributes isVirtual;
  isVirtual.isVirtual = true;
  CpppAst_Object_Function* area =
      makeFunction(shape->classScope(), "area__5ShapeFv", intType->memberFunctionReturning(shape, thisPointer), isVirtual);
  // Slot 2 is the index expected in the table access below.
  area->virtualIndex = 2;
  CpppAst_CallExpr* dispatched = call(area, {name("s")});
  // The object expression s is written twice: once to reach the table through _vfptr and once as
  // the argument. The void pointer read from slot 2 is cast to the full function pointer type,
  // reentrant included, before the call.
  EXPECT_EQ(render(dispatched), "( ( int (*)(struct _5Shape *) reentrant ) ( ((s)->_vfptr)[2] ) )(s)");
  // The path says where the table pointer lies within the object. Here it lies in the base part,
  // and only the member access in the text changes.
  shape->virtualTable().path = "_base_struct._vfptr";
  EXPECT_EQ(render(dispatched), "( ( int (*)(struct _5Shape *) reentrant ) ( ((s)->_base_struct._vfptr)[2] ) )(s)");
  // A qualified call does not dispatch.
  dispatched->virtualDispatch = 0;
  EXPECT_EQ(render(dispatched), "area__5ShapeFv(s)");
}

TEST_F(CallText, HelperCallsAndTemporaries) {
  auto* box = classType("Box", file());
  CpppTypeInfo* thisPointer = pointer(box);
  CpppAst_Object_Function* make =
      makeFunction(box->classScope(), "__ct__3BoxFi", voidType->memberFunctionReturning(box, thisPointer, intType));
  make->constructorFlag = 1;
  CpppAst_Object_Function* destroy =
      makeFunction(box->classScope(), "__dt__3BoxFv", voidType->memberFunctionReturning(box, thisPointer));
  destroy->destructorFlag = 1;
  // Each row names its flag by a pointer to member, so that one loop can set a different flag each
  // time. The array helpers take the object, the constructor arguments and the element count, as
  // in (a,7,5); the temporary helper drops both object and count and keeps (7).
  struct Case {
    const char* what;
    uint8_t CpppAst_CallExpr::*flag;
    CpppAst_Object_Function* function;
    const char* text;
  } cases[] = {
      {"array construction", &CpppAst_CallExpr::arrayConstruct, make, "_ClassArrayInit___ct__3BoxFi(a,7,5)"},
      {"array destruction", &CpppAst_CallExpr::arrayDestruct, destroy, "_ClassArrayDest___dt__3BoxFv(a,5)"},
      {"array copy", &CpppAst_CallExpr::arrayCopy, make, "_ClassArrayCopy___ct__3BoxFi(a,7,5)"},
      {"temporary", &CpppAst_CallExpr::constructAsExpr, make, "_opconstr___ct__3BoxFi(7)"},
  };
  for (const Case& c : cases) {
    CpppAst_CallExpr* helper = c.function == make ? call(make, {name("a"), integer(7)}) : call(destroy, {name("a")});
    helper->*c.flag = 1;
    // The call's present count node is deleted before the pointer is overwritten. Every row then
    // gets the count 5, also the temporary, whose text shows that it is ignored there.
    CpppAst::deleteNode(helper->elementCount);
    helper->elementCount = integer(5);
    EXPECT_EQ(render(helper), c.text) << c.what;
  }
  // A constructed temporary writes itself as the helper call.
  auto* temporary = new CpppAst_ConstructExpr();
  // The sons are the constructor, the name of the temporary and then the arguments. The name
  // _3temp_1 does not reach the text, as the helper makes its own local object.
  temporary->addSon(make);
  temporary->addSon(name("_3temp_1"));
  temporary->addSon(integer(9));
  EXPECT_EQ(render(temporary), "_opconstr___ct__3BoxFi(9)");
  // The returned object's destructor call is left out; another object's
  // is written.
  auto* x = variableWith(body(), "x", box, storageUndefined);
  auto* y = variableWith(body(), "y", box, storageUndefined);
  auto* xName = name("x");
  static_cast<CpppAst_SimpleName*>(xName)->setRefObject(x);
  auto* yName = name("y");
  static_cast<CpppAst_SimpleName*>(yName)->setRefObject(y);
  CpppOutput out;
  // The object is recognised by its identifier. The same writer then handles y with the setting
  // still in force, which shows that only the call for x is held back.
  out.returnedObject = CpppIdent("x");
  out.writeNode(call(destroy, {xName}));
  EXPECT_EQ(out.text(), "");
  out.writeNode(call(destroy, {yName}));
  EXPECT_EQ(out.text(), "__dt__3BoxFv(y)");
}

TEST_F(CallText, Casts) {
  CpppTypeInfo* ushort = unsignedShortType;
  // The cast column holds the text of an explicit conversion, the implicit column that of one
  // added by the compiler. For int to unsigned short they are (unsigned short)(x) and (x): C
  // converts by itself, so an implicit conversion needs no type. The bit, sbit and sfr targets
  // drop even the brackets.
  struct Case {
    const char* what;
    CpppTypeInfo* target;
    CpppTypeInfo* operand;
    const char* cast;
    const char* implicit;
  } cases[] = {
      {"identical types", intType, intType, "(x)", "(x)"},
      {"equal without qualifiers", qualified(intType, true), intType, "(x)", "(x)"},
      {"to a reference", reference(intType), intType, "(x)", "(x)"},
      {"from a reference", longType, reference(intType), "(x)", "(x)"},
      {"to bit", bitType, intType, "x", "x"},
      {"to sbit", sbitType, intType, "x", "x"},
      {"to sfr", sfrType, intType, "x", "x"},
      {"to sfr16", sfr16Type, intType, "x", "x"},
      {"to bdata", qualified(charType, false, memBdata), intType, "(char bdata )(x)", "x"},
      {"ordinary conversion", ushort, intType, "(unsigned short)(x)", "(x)"},
      {"to a function pointer", pointer(fn(intType, charType)), pointer(voidType), "(int (*)(char))(x)", "(x)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render(new CpppAst_Cast(c.target, name("x", c.operand))), c.cast) << c.what;
    auto* implicit = new CpppAst_BuiltinCast(c.target, name("x", c.operand));
    // This flag alone separates the two columns for a BuiltinCast; without it, the last check in
    // the loop expects the same text as for a plain cast.
    implicit->implicitCast = 1;
    EXPECT_EQ(render(implicit), c.implicit) << c.what;
    // The semantic pass's form of a source's explicit cast keeps its type.
    EXPECT_EQ(render(new CpppAst_BuiltinCast(c.target, name("x", c.operand))), c.cast) << c.what;
  }
  // An operand of unknown type keeps the conversion.
  EXPECT_EQ(render(new CpppAst_Cast(longType, name("x"))), "(long)(x)");
  // Without a target type an explicit cast writes nothing.
  EXPECT_EQ(render(new CpppAst_Cast(integer(1), name("x", intType))), "");
}

TEST_F(CallText, MemberAccess) {
  CpppScope* members = scope(file(), kScopeClass);
  auto* m = variableWith(members, "m", intType, storageField);
  auto* r = variableWith(members, "r", reference(intType), storageField);
  // The output name already contains the dereference. Put after the dot as it is, it would give
  // b.(*r), which is not C, so the writer has to move the star outside the whole access: (*(b.r)).
  r->assignOutputName(CpppName("(*r)"));
  auto* shared = variableWith(members, "shared", intType, storageGlobal);
  // A static member is a separate variable in C, so the access shrinks to this name and the object
  // p is not written.
  shared->assignOutputName(CpppName("_1smshared__3Box"));
  auto member = [&](CpppObjectInfo* object) {
    auto* node = new CpppAst_SimpleName(object->identifier);
    node->setRefObject(object);
    return node;
  };
  // All rows use this one operator node. The arrow in (p->m) therefore comes from the class of the
  // access node and not from the operator's name.
  auto* op = new CpppAst_OperatorName(CpppIdent("operator."));
  struct Case {
    const char* what;
    CpppAst* node;
    const char* text;
  } cases[] = {
      {"data member", new CpppAst_MemRefExpr(op, name("b"), member(m)), "(b.m)"},
      {"through a pointer", new CpppAst_MemPtrExpr(op, name("p"), member(m)), "(p->m)"},
      {"reference member", new CpppAst_MemRefExpr(op, name("b"), member(r)), "(*(b.r))"},
      {"a member of the referred object",
       new CpppAst_MemRefExpr(op, new CpppAst_MemRefExpr(op, name("b"), member(r)), member(m)), "((*(b.r)).m)"},
      {"static member", new CpppAst_PtrMemPtrExpr(op, name("p"), member(shared)), "(_1smshared__3Box)"},
  };
  for (const Case& c : cases) EXPECT_EQ(render(c.node), c.text) << c.what;
  // The writer's own member flags are those of before.
  CpppOutput out;
  // Index 2 is the "reference member" row, the case in which the star has to be moved.
  out.writeNode(cases[2].node);
  EXPECT_FALSE(out.referenceMemberWritten);
  EXPECT_TRUE(out.implicitThis);
}

TEST_F(CallText, OperatorNamesAndNameOperations) {
  EXPECT_EQ(render(new CpppAst_OperatorName(CpppIdent("operator+"))), "+");
  EXPECT_EQ(render(new CpppAst_OperatorName(CpppIdent("operator~"))), "~");
  EXPECT_EQ(render(new CpppAst_OperatorName(CpppIdent("operator<<="))), "<<=");
  // A name hands protection questions to its object; without one it says
  // so in verbose mode.
  std::ostringstream verbose;
  cpppState().verbose = true;
  // The message goes to a local stream so that its exact text can be compared.
  cpppState().verboseOut = &verbose;
  auto* unbound = new CpppAst_SimpleName(CpppIdent("nobody"));
  EXPECT_FALSE(unbound->qualProtection(protectPublic));
  EXPECT_EQ(verbose.str(), "ERROR: call to qualProtection of CpppObject::EMPTY");
  auto* v = variableWith(file(), "v", intType, storageGlobal);
  auto* bound = new CpppAst_SimpleName(CpppIdent("v"));
  bound->setRefObject(v);
  // The call is made on the name, but the result is read from v, which shows that the name passes
  // the value on.
  bound->qualProtection(protectPrivate);
  EXPECT_EQ(v->qualifiedProtection(), protectPrivate);
  // setRefObject makes the object son 0, replacing an earlier one.
  EXPECT_EQ(bound->son(0), v);
  auto* w = variableWith(file(), "w", intType, storageGlobal);
  bound->setRefObject(w);
  EXPECT_EQ(bound->sonCount(), 1);
  EXPECT_EQ(bound->getRefObject(), w);
}

TEST_F(CallText, ScanningWriterWritesNoCall) {
  CpppAst_Object_Function* add = makeFunction(file(), "add", fn(intType, intType));
  CpppOutput scanner;
  // All three nodes go through one scanning writer, so the single check at the end covers the call
  // and both kinds of cast.
  scanner.typeMode = 1;
  scanner.writeNode(call(add, {integer(1)}));
  scanner.writeNode(new CpppAst_Cast(longType, name("x", intType)));
  scanner.writeNode(new CpppAst_BuiltinCast(longType, name("x", intType)));
  EXPECT_EQ(scanner.text(), "");
}

}  // namespace
