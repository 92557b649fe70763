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
#include "Converter/semantics/TypeInfo.h"

namespace {

using namespace CpppTypes;
using namespace CpppSpec;

struct Attributes {
  int registerBank = -1;
  int interrupt = -1;
  bool isInline = false;
  bool isVirtual = false;
  CpppAst* storage = nullptr;
  CpppAst* defaults = nullptr;
};

class FunctionText : public WriterTest {
 protected:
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
  static CpppAst* numbered(CpppAst* spec, int value) {
    spec->addSon(new CpppAst_Integer(value));
    return spec;
  }
  // A definition: the function, its parameters (declared in a parameter
  // scope) and a body of the given statements.
  CpppAst_FctDecl* define(CpppAst_Object_Function* function, std::initializer_list<CpppObjectInfo*> parameters,
                          std::initializer_list<CpppAst*> statements) {
    CpppScope* arguments = scope(file(), kScopeParameter);
    for (CpppObjectInfo* p : parameters) arguments->addSon(p);
    auto* list = new CpppAst_StmtList();
    for (CpppAst* s : statements) list->addSon(s);
    auto* definition = new CpppAst_FctDecl();
    definition->addSon(function);
    definition->addSon(new CpppAst_CtorInitList());
    definition->addSon(new CpppAst_FctBody(list));
    definition->addSon(new CpppAst_DeclList());
    definition->addSon(arguments);
    return definition;
  }
  CpppObjectInfo* parameter(const char* name, CpppTypeInfo* type) {
    if (!parameters) parameters = scope(file(), kScopeParameter);
    return variableWith(parameters, name, type, storageArgument);
  }
  CpppAst* declare(CpppObjectInfo* variable) { return new CpppAst_DeclStmt(variable); }
  CpppScope* body() {
    if (!bodyScope) bodyScope = scope(scope(file(), kScopeFunction), kScopeBlock);
    return bodyScope;
  }
  CpppScope* parameters = nullptr;
  CpppScope* bodyScope = nullptr;
};

TEST_F(FunctionText, PrototypeAndDefinitionHeads) {
  CpppAst_Object_Function* f = makeFunction(file(), "f", fn(intType, charType));
  EXPECT_EQ(render(f, kStatementDeclList), " int f__Fc(char) ;");
  // Nothing in the initialisation pass or the scanning writer.
  EXPECT_EQ(render(f, kStatementInitialise), "");
  CpppAst_FctDecl* definition = define(f, {parameter("c", charType)}, {});
  EXPECT_EQ(render(definition), "int f__Fc(char __156765__c) {}");
  CpppAst_Object_Function* g = makeFunction(file(), "g", fn(voidType));
  EXPECT_EQ(render(define(g, {}, {})), "void g__Fv(void) {}");
  EXPECT_EQ(render(g, kStatementDeclList), " void g__Fv(void) ;");
}

TEST_F(FunctionText, OverloadsGetTheirParameterCodes) {
  CpppAst_Object_Function* twiceInt = makeFunction(file(), "twice", fn(intType, intType));
  CpppAst_Object_Function* twiceLong = makeFunction(file(), "twice", fn(longType, longType));
  CpppAst_Object_Function* bump = makeFunction(file(), "bump", fn(voidType, reference(intType), intType));
  EXPECT_EQ(render(twiceInt, kStatementDeclList), " int twice__Fi(int) ;");
  EXPECT_EQ(render(twiceLong, kStatementDeclList), " long twice__Fl(long) ;");
  EXPECT_EQ(render(bump, kStatementDeclList), " void bump__FRii(int*, int) ;");
  CpppDeclInfo& r = record(file(), fn(intType, intType), storageGFunction);
  r.linkage = linkageC;
  auto* plain = new CpppAst_Object_Function(CpppIdent("abs"), r);
  EXPECT_EQ(render(plain, kStatementDeclList), " int abs(int) ;");
}

TEST_F(FunctionText, EightOhFiveOneAttributes) {
  Attributes isr;
  isr.registerBank = 2;
  isr.interrupt = 1;
  CpppAst_Object_Function* timer = makeFunction(file(), "timer0", fn(voidType), isr);
  // The prototype shows the register bank alone (its type carries no
  // interrupt); the definition head both, using before interrupt.
  EXPECT_EQ(render(timer, kStatementDeclList), " void timer0__Fv(void)  using 2;");
  EXPECT_EQ(render(define(timer, {}, {})), "void timer0__Fv(void)  using 2  interrupt 1{}");
  Attributes virtualOne;
  virtualOne.isVirtual = true;
  CpppAst_Object_Function* area = makeFunction(file(), "area", fn(intType), virtualOne);
  EXPECT_EQ(render(area, kStatementDeclList), " int area__Fv(void) reentrant ;");
  EXPECT_EQ(render(define(area, {}, {})), "int area__Fv(void) reentrant {}");
  // A type declared reentrant keeps it.
  CpppDeclInfo& r = record(file(), intType, storageGFunction);
  r.reentrantSpec = specReentrant;
  CpppTypeInfo* reentrantType = intType->declaredFunctionType(scope(file(), kScopeParameter), r, nullptr);
  CpppAst_Object_Function* deep = makeFunction(file(), "deep", reentrantType);
  EXPECT_EQ(render(deep, kStatementDeclList), " int deep__Fv(void) reentrant ;");
}

TEST_F(FunctionText, InlineFunctionsAndUnusedOnes) {
  Attributes inlined;
  inlined.isInline = true;
  CpppAst_Object_Function* small = makeFunction(file(), "small", fn(intType), inlined);
  EXPECT_EQ(render(small, kStatementDeclList), "  static  int small__Fv(void) ;");
  CpppAst_FctDecl* definition = define(small, {}, {});
  EXPECT_EQ(render(definition), " static int small__Fv(void) {}");
  cpppOutputState().options.optimisation = 3;  // -OPT:SUUM
  EXPECT_EQ(render(definition), " static int small__Fv(void) ;");
  small->markFunctionState(1);  // called
  EXPECT_EQ(render(definition), " static int small__Fv(void) {}");
}

TEST_F(FunctionText, LocalStaticsAndEnumerationsGoBeforeTheHead) {
  CpppAst_Object_Function* tally = makeFunction(file(), "tally", fn(intType));
  auto* calls = variableWith(body(), "calls", intType, storageStatic, new CpppAst_Integer(0));
  auto* n = variableWith(body(), "n", intType, storageUndefined, new CpppAst_Integer(2));
  auto* colour = new CpppAst_EnumDef();
  colour->addSon(new CpppAst_SimpleName(CpppIdent("Level")));
  colour->addSon(new CpppAst_EnumList());
  CpppAst_FctDecl* definition = define(tally, {}, {declare(calls), declare(n), colour});
  std::string text = render(definition);
  EXPECT_EQ(text,
            "static  int _1lscalls__0=0;enum _5Level {  };"
            "int tally__Fv(void) { int n=2;}");
  // Written once: a second output of the body leaves them out.
  EXPECT_FALSE(calls->outputFlag);
  EXPECT_FALSE(colour->outputFlag);
}

TEST_F(FunctionText, MainIsPrecededByTheProgramPrototypes) {
  CpppAst_Object_Function* mainFunction = makeFunction(file(), "main", fn(intType));
  CpppAst_FctDecl* definition = define(mainFunction, {}, {});
  definition->fctFlags[1] = 1;
  EXPECT_EQ(render(definition), "void _2initializer(void);void _2cleaner(void);int main(void) {}");
}

}  // namespace
