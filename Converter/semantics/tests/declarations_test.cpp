// Declarations through the parser and the semantic walk: the types the
// specifiers and declarators build, the storage classes the names settle
// on, and the messages the checks give. Sources are parsed by the front
// end and walked with the fixture's context, whose current scope is a file
// scope, so each declared object is looked up there afterwards.
#include <list>
#include <string>
#include <vector>

#include "Converter/semantics/tests/ExprFixture.h"

namespace {

class Declarations : public ExprTest {
 protected:
  // Parses the source and walks it; false when it did not parse.
  bool declare(const std::string& source) {
    sources.emplace_back();
    CpppParser& holder = sources.back();
    if (CpppParser::parseText(holder, CpppDiagSink(diag), source, "decl.c") != 0 || CpppParser::hasErrors(&holder))
      return false;
    context->sink.setPhase(2);
    holder.root->semProcess(*context, -1);
    // The program's own file scope, when its walk opened one.
    for (int32_t i = 0; i < holder.root->sonCount(); ++i)
      if (CpppScope* s = holder.root->son(i)->asScope(); s && s->kind == kScopeFile) declared = s;
    return true;
  }
  CpppObjectInfo* named(const char* name) { return declared->lookup(CpppIdent(name), false, false); }
  std::string typeOfObject(const char* name) {
    CpppObjectInfo* object = named(name);
    return object ? object->type->typeText() : "(no object)";
  }
  std::string storageOf(const char* name) {
    CpppObjectInfo* object = named(name);
    if (!object) return "(no object)";
    CpppAst_Specifier* storage = object->storageClass()->asSpecifier();
    return storage ? storage->text : "(none)";
  }
  // A declaration record of the fixture's context in the given scope.
  CpppDeclInfo& freshRecord(CpppScope* where) {
    auto* r = new CpppDeclInfo(EMPTY, context);
    r->declScope = r->contextScope = r->enclosingScope = where;
    records.push_back(r);
    return *r;
  }
  // An expression tree parsed alone (kept by the fixture's holders).
  CpppAst* expression(const std::string& text) {
    CpppAst* statement = parse(text);
    return statement ? statement->son(0) : EMPTY;
  }
  int messageCount(int number, const std::string& text = "") {
    return countOf(lines.str(), " T" + std::to_string(number) + " : " + text);
  }

  std::list<CpppParser> sources;
  CpppScope* declared = nullptr;  // where the last source declared its names

  void TearDown() override {
    for (CpppParser& h : sources) h.releaseTree();
    ExprTest::TearDown();
  }
};

struct TypeCase {
  const char* source;
  const char* name;
  const char* type;
};

// The sign and length words combine with the type keyword in any order, a
// qualifier qualifies the level it is written at, and each declarator of
// a list starts again from the specifiers' type.
TEST_F(Declarations, SpecifiersAndDeclaratorsBuildTheDeclaredType) {
  const TypeCase cases[] = {
      {"unsigned alone;", "alone", "unsigned int"},
      {"long unsigned lengthFirst;", "lengthFirst", "unsigned long"},
      {"char unsigned typeFirst;", "typeFirst", "unsigned char"},
      {"short onlyShort;", "onlyShort", "short"},
      {"signed char sc;", "sc", "signed char"},
      {"const int *toConst;", "toConst", "int const *"},
      {"int *const constPointer = 0;", "constPointer", "int * const"},
      {"int *first, second;", "second", "int"},
      {"int *first2, second2;", "first2", "int *"},
      {"const int c1 = 1, *c2;", "c2", "int const *"},
      {"int table[4];", "table", "int[4]"},
      {"int grid[2][3];", "grid", "int[3][2]"},
      {"int (*handler)(int);", "handler", "(int) *"},
      {"int *results(void);", "results", "()"},
      {"int open[] = { 1, 2 };", "open", "int[2]"},  // the list fixes the bound
  };
  for (const TypeCase& c : cases) {
    ASSERT_TRUE(declare(c.source)) << c.source;
    EXPECT_EQ(typeOfObject(c.name), c.type) << c.source;
  }
  EXPECT_EQ(errorNumbers(), "");
}

struct StorageCase {
  const char* source;
  const char* name;
  const char* storage;
};

TEST_F(Declarations, NamesSettleTheirStorageClass) {
  const StorageCase cases[] = {
      {"int plain;", "plain", "global"},
      {"const int fileLocal = 1;", "fileLocal", "static"},
      {"extern int elsewhere;", "elsewhere", "extern"},
      {"extern int definedHere = 2;", "definedHere", "global"},
      {"static int hidden;", "hidden", "static"},
      {"int prototype(void);", "prototype", "efunction"},
      {"extern int externPrototype(void);", "externPrototype", "efunction"},
      {"static int local(void);", "local", "sfunction"},
      {"extern alien int foreign(int);", "foreign", "afunction"},
      {"typedef int Word;", "Word", "undefined storage specifier"},
  };
  for (const StorageCase& c : cases) {
    ASSERT_TRUE(declare(c.source)) << c.source;
    EXPECT_EQ(storageOf(c.name), c.storage) << c.source;
  }
  EXPECT_EQ(errorNumbers(), "");
}

// A second storage class replaces the first; a second memory type is
// dropped.
TEST_F(Declarations, ASecondStorageClassWinsASecondMemorySpaceIsDropped) {
  ASSERT_TRUE(declare("extern static int twoStorages;\nunsigned char xdata code twoSpaces;\n"));
  EXPECT_EQ(errorNumbers(), "250 379");
  EXPECT_EQ(storageOf("twoStorages"), "static");
  EXPECT_EQ(named("twoSpaces")->type->memoryType(), CpppSpec::memXdata);
}

TEST_F(Declarations, ADeclarationWithEverySpecifierTwiceGivesEachMessageOnce) {
  ASSERT_TRUE(declare(
      "static static const const volatile volatile inline inline void xdata code\n"
      "  f(void) small large reentrant reentrant _task_ 1 _task_ 2 using 1 using 2 interrupt 1 interrupt 2;\n"));
  for (int number : {250, 379, 378, 374, 377, 376, 375}) EXPECT_EQ(messageCount(number), 1) << number;
  for (const char* keyword : {"const", "volatile", "inline"})
    EXPECT_EQ(messageCount(247, std::string("Illegal declaration: `") + keyword + "' specified twice"), 1) << keyword;
  // The first of each 8051 attribute stays on the function.
  auto* f = static_cast<CpppAst_Object_Function*>(named("f"));
  ASSERT_NE(f, nullptr) << lines.str();
  EXPECT_EQ(f->memoryModel(), CpppSpec::modelSmall);
  int32_t task = -1;
  EXPECT_TRUE(f->taskSpec()->son(0)->getIntConstant(task));
  EXPECT_EQ(task, 1);
}

// sbit base ^ position keeps the "^" as written, so the C text names the
// bit and no exclusive or is computed.
TEST_F(Declarations, AnSbitBaseAndPositionIsKeptAsABitAddress) {
  ASSERT_TRUE(declare("sbit LED = 0x90 ^ 3;\nsbit PLAIN = 0x93;\n"));
  EXPECT_EQ(errorNumbers(), "");
  ASSERT_NE(named("LED"), nullptr);
  CpppAst* bitAddress = named("LED")->definition()->stripCasts();
  if (std::string_view(bitAddress->kindName) == "ExprList") bitAddress = bitAddress->son(0)->stripCasts();
  ASSERT_EQ(std::string(bitAddress->kindName), "BinaryExpr");
  EXPECT_EQ(static_cast<CpppAst_OperExpr*>(bitAddress)->operFlags[4], 1);
  CpppAst* plain = named("PLAIN")->definition()->stripCasts();
  if (std::string_view(plain->kindName) == "ExprList") plain = plain->son(0)->stripCasts();
  EXPECT_EQ(std::string(plain->kindName), "Integer");
}

// A bound only the C compiler can compute is kept as written, on a type of
// its own.
TEST_F(Declarations, AnArrayBoundWithAnUnknownValueKeepsItsBoundExpression) {
  ASSERT_TRUE(declare("int first[sizeof(int)];\nint second[sizeof(long)];\n"));
  EXPECT_EQ(errorNumbers(), "");
  CpppTypeInfo* first = named("first")->type;
  CpppTypeInfo* second = named("second")->type;
  ASSERT_TRUE(first->isFixedArray());
  EXPECT_NE(first, second);
  EXPECT_EQ(std::string(first->son(1)->kindName), "SizeofType");
}

TEST_F(Declarations, ANonConstantBoundIsRefused) {
  ASSERT_TRUE(declare("int n;\nint bad[n];\n"));
  EXPECT_EQ(errorNumbers(), "244");
  EXPECT_EQ(named("bad"), nullptr);
}

// The width is needed here, not only by the C compiler.
TEST_F(Declarations, ABitFieldWidthWithAnUnknownValueGives244) {
  CpppScope* members = classType("S", file)->classScope();
  CpppDeclInfo& record = freshRecord(members);
  context->currentScope = members;
  auto* declarator = new CpppAst_BitDeclarator(new CpppAst_SimpleName(CpppIdent("width")), expression("sizeof(int)"));
  names.push_back(declarator);
  EXPECT_EQ(declarator->semDefine(record), nullptr);
  EXPECT_EQ(errorNumbers(), "244");
  EXPECT_TRUE(declarator->semError);
}

TEST_F(Declarations, ABitFieldWiderThanItsTypeIsReportedAndStillDeclared) {
  CpppScope* members = classType("S", file)->classScope();
  CpppDeclInfo& record = freshRecord(members);
  record.type = CpppTypes::charType;
  record.typeState = 3;  // declared with its type, as "char wide : 9"
  context->currentScope = members;
  auto* declarator = new CpppAst_BitDeclarator(new CpppAst_SimpleName(CpppIdent("wide")), expression("9"));
  names.push_back(declarator);
  CpppObjectInfo* field = declarator->semDefine(record);
  EXPECT_EQ(errorNumbers(), "243");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->type->isBitField());
  EXPECT_EQ(std::string(field->storageClass()->asSpecifier()->text), "field");
}

// An 8051 number that only the C compiler could compute counts as out of
// range: the grammar takes literals only, so the specifiers are built here.
TEST_F(Declarations, UnknownInterruptTaskAndBankNumbersCountAsOutOfRange) {
  struct Case {
    CpppAst* spec;
    CpppAst* CpppDeclInfo::*slot;
    int message;
  };
  const Case cases[] = {
      {new CpppAst_InterruptSpec(expression("sizeof(int)")), &CpppDeclInfo::interruptSpec, 362},
      {new CpppAst_TaskSpec(expression("sizeof(int)")), &CpppDeclInfo::taskSpec, 359},
      {new CpppAst_RegisterBankSpec(expression("sizeof(int)")), &CpppDeclInfo::registerBankSpec, 360},
      {new CpppAst_InterruptSpec(expression("-1")), &CpppDeclInfo::interruptSpec, 362},
      {new CpppAst_TaskSpec(expression("-1")), &CpppDeclInfo::taskSpec, 359},
      {new CpppAst_RegisterBankSpec(expression("-1")), &CpppDeclInfo::registerBankSpec, 360},
  };
  for (const Case& c : cases) {
    names.push_back(c.spec);
    CpppDeclInfo& record = freshRecord(file);
    record.type = CpppTypes::voidType->functionReturning();
    record.typeState = 3;  // declared with its type, as "void isr()"
    record.storage = CpppSpec::storageEFunction;
    record.*c.slot = c.spec;
    CpppAst_SimpleName name(CpppIdent("isr"));
    EXPECT_FALSE(name.checkFunction(record)) << c.message;
    EXPECT_EQ(errorNumbers(), std::to_string(c.message));
    takeMessages();
  }
}

// The message says the specifier is ignored: the function is declared
// without it, so its later uses find it.
TEST_F(Declarations, APureSpecifierOnANonVirtualFunctionIsDroppedAndTheFunctionDeclared) {
  CpppScope* members = classType("S", file)->classScope();
  CpppDeclInfo& record = freshRecord(members);
  record.type = CpppTypes::intType->memberFunctionReturning(members->owner);
  record.typeState = 3;  // declared with its type, as "int notVirtual() = 0"
  record.pureSeen = 1;
  CpppAst_SimpleName name(CpppIdent("notVirtual"));
  CpppObjectInfo* function = name.semDefine(record);
  EXPECT_EQ(errorNumbers(), "222");
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->pureSpec(), CpppSpec::specNotPure);
  EXPECT_EQ(members->lookup(CpppIdent("notVirtual"), false, false), function);
}

// The grammar never puts these singletons into a specifier list; a list
// made by hand shows the message and the declaration going on.
TEST_F(Declarations, ASingletonThatIsNoSpecifierGives355) {
  for (CpppAst* singleton : {CpppSpec::linkageC, CpppSpec::linkageCxx, CpppSpec::specPure, CpppSpec::specNotVirtual}) {
    CpppDeclInfo& record = freshRecord(file);
    auto* specifiers = new CpppAst_DeclSpecList(singleton, CpppTypes::charType);
    names.push_back(specifiers);
    specifiers->semCollectDeclSpec(record);
    EXPECT_EQ(errorNumbers(), "355");
    EXPECT_EQ(record.type, CpppTypes::charType);
    EXPECT_FALSE(singleton->semError);
    takeMessages();
  }
}

// Only the first of the variable's 8051 specifier errors is given.
TEST_F(Declarations, AVariableGetsOnlyItsFirstSpecifierError) {
  struct Case {
    void (*set)(CpppDeclInfo&, CpppAst*);
    const char* numbers;
  };
  const Case cases[] = {
      {[](CpppDeclInfo& r, CpppAst*) { r.reentrantSpec = CpppSpec::specReentrant; }, "370"},
      {[](CpppDeclInfo& r, CpppAst*) { r.memoryModel = CpppSpec::modelLarge; r.reentrantSpec = CpppSpec::specReentrant; },
       "369"},
      {[](CpppDeclInfo& r, CpppAst* n) { r.registerBankSpec = n; r.interruptSpec = n; }, "367"},
      {[](CpppDeclInfo& r, CpppAst*) { r.storage = CpppSpec::storageExternAlien; r.memoryModel = CpppSpec::modelSmall; },
       "365"},
  };
  auto* number = new CpppAst_RegisterBankSpec(expression("1"));
  names.push_back(number);
  for (const Case& c : cases) {
    CpppDeclInfo& record = freshRecord(file);
    record.typeState = 3;  // declared with its type, as "int v"
    c.set(record, number);
    CpppAst_SimpleName name(CpppIdent("v"));
    EXPECT_FALSE(name.checkVariable(record));
    EXPECT_EQ(errorNumbers(), c.numbers);
    takeMessages();
  }
}

// A redeclaration answers the object declared first.
TEST_F(Declarations, ARepeatedDeclarationDenotesTheFirstObject) {
  ASSERT_TRUE(declare("extern int shared;\nint shared = 3;\nint f(int);\nint f(int);\nint f(long);\n"));
  EXPECT_EQ(errorNumbers(), "");
  EXPECT_EQ(storageOf("shared"), "global");
  int functions = 0;
  for (int32_t i = 1; i < declared->sonCount(); ++i)
    if (CpppObjectInfo* o = declared->son(i)->asObjectInfo(); o && o->kind == kObjectFunction) ++functions;
  EXPECT_EQ(functions, 2);
}

}  // namespace
