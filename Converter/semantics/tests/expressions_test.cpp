// The expression protocol, the memo table and built-ins, names, operator
// expressions, casts and address-of, on trees the front end parsed from
// text over objects declared through the scope interfaces.
#include <string>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/MemoTable.h"
#include "Converter/semantics/tests/ExprFixture.h"

// ---------------------------------------------------------------- memo table and built-ins

TEST_F(ExprTest, TheMemoTableKeepsOneObjectPerOperatorAndTypes) {
  CpppAst* plus = CpppParserNodes::operatorName("+");
  // The built-in is looked up before it is made: a second request with the same operator and types
  // must give the same object, so the check below compares pointers, not texts.
  CpppObjectInfo* first = CpppBuiltins::getBuiltinOperator(plus, CpppTypes::intType, CpppTypes::intType,
                                                           CpppTypes::intType, false, context);
  CpppObjectInfo* again = CpppBuiltins::getBuiltinOperator(plus, CpppTypes::intType, CpppTypes::intType,
                                                           CpppTypes::intType, false, context);
  EXPECT_EQ(first, again);
  CpppTypeList* parameters = first->type->argumentTypes()->asTypeList();
  ASSERT_EQ(parameters->sonCount(), 2);
  // Both operands were requested as plain int, yet the parameter reads `int const volatile`: the
  // operand types are qualified on their way into the function type.
  EXPECT_EQ(parameters->typeAt(0)->typeText(), "int const volatile");
  // Unary: keyed with the undefined type as second type.
  CpppAst* minus = CpppParserNodes::operatorName("-");
  // The nullptr stands for the missing second operand. It is not what the table stores: the find
  // below must ask with undefinedType to reach this entry.
  CpppObjectInfo* negate = CpppBuiltins::getBuiltinOperator(minus, CpppTypes::longType, nullptr, CpppTypes::longType,
                                                            false, context);
  CpppObjectInfo* found = nullptr;
  // The key is the operator's identifier entry and not its syntax node, followed by the two
  // operand types.
  EXPECT_TRUE(CpppMemoTable::instance().find(minus->getIdentifier().entry(), CpppTypes::longType,
                                             CpppTypes::undefinedType, found));
  EXPECT_EQ(found, negate);
  // Assignments keep the assigned operand's type.
  CpppTypeInfo* ref = CpppTypes::intType->addressOf(context, nullptr);
  CpppObjectInfo* assign = CpppBuiltins::getBuiltinOperator(CpppParserNodes::operatorName("="), ref,
                                                            CpppTypes::intType, CpppTypes::intType, false, context);
  parameters = assign->type->argumentTypes()->asTypeList();
  // The reference type must arrive untouched, so this is a pointer comparison. The right operand
  // below is qualified like an operand of `+`.
  EXPECT_EQ(parameters->typeAt(0), ref);
  EXPECT_EQ(parameters->typeAt(1)->typeText(), "int const volatile");
}

// Checks the built-ins of the current unit, ends the unit, and checks that both the memo table and
// the built-ins are empty until another context is made. The order matters: the lookup after the
// end has to come before the new context, which fills the table again.
TEST_F(ExprTest, TheNextUnitMakesNewBuiltins) {
  CpppAst* sizeofInt = CpppBuiltins::sizeofInt();
  ASSERT_NE(sizeofInt, nullptr);
  EXPECT_EQ(sizeofInt->semExprType(), CpppTypes::intType);
  EXPECT_TRUE(sizeofInt->shared);
  ASSERT_NE(CpppBuiltins::errorOperator(), nullptr);
  EXPECT_EQ(CpppBuiltins::newOperator()->type->baseType, CpppTypes::pointerToVoid);
  EXPECT_EQ(CpppBuiltins::deleteOperator()->type->baseType, CpppTypes::voidType);
  // Parameters of built-ins can carry qualifiers, so they are stripped before the comparison with
  // the plain type object.
  EXPECT_EQ(CpppBuiltins::deleteOperator()->type->argumentTypes()->asTypeList()->typeAt(0)->stripRefAndQual(),
            CpppTypes::pointerToVoid);
  CpppAst* plus = CpppParserNodes::operatorName("+");
  CpppIdentEntry* key = plus->getIdentifier().entry();
  CpppBuiltins::getBuiltinOperator(plus, CpppTypes::intType, CpppTypes::intType, CpppTypes::intType, false, context);
  CpppObjectInfo* found = nullptr;
  // Proves that the entry exists first. Without this the failing find after the end of the unit
  // would show nothing.
  EXPECT_TRUE(CpppMemoTable::instance().find(key, CpppTypes::intType, CpppTypes::intType, found));
  CpppSemantics::endTranslationUnit();
  // The key and the type objects are the same as in the find above, so a miss can only mean that
  // the entry is gone.
  EXPECT_FALSE(CpppMemoTable::instance().find(key, CpppTypes::intType, CpppTypes::intType, found));
  EXPECT_EQ(CpppBuiltins::errorOperator(), nullptr);
  // The next unit's first context makes them again.
  context = new CpppSemContext(CpppDiagSink(diag));
  // The size node lies in the unit's cells, so each unit makes its own.
  ASSERT_NE(CpppBuiltins::sizeofInt(), nullptr);
  EXPECT_TRUE(CpppBuiltins::sizeofInt()->shared);
  EXPECT_EQ(CpppBuiltins::sizeofInt()->semExprType(), CpppTypes::intType);
  EXPECT_NE(CpppBuiltins::errorOperator(), nullptr);
}

TEST_F(ExprTest, TheFirstContextOfAUnitMakesTheBuiltins) {
  // The fixture's context is the unit's first: the built-ins are there
  // before any operator is resolved.
  CpppObjectInfo* error = CpppBuiltins::errorOperator();
  ASSERT_NE(error, nullptr);
  ASSERT_NE(CpppBuiltins::convertOperator(), nullptr);
  ASSERT_NE(CpppBuiltins::newArrayOperator(), nullptr);
  ASSERT_NE(CpppBuiltins::deleteArrayOperator(), nullptr);
  EXPECT_EQ(CpppBuiltins::newOperator()->type->argumentTypes()->asTypeList()->typeAt(0)->stripRefAndQual(),
            CpppTypes::intType);
  CpppObjectInfo* found = nullptr;
  // The error operator is itself a table entry, under its own identifier with undefinedType in
  // both type places.
  EXPECT_TRUE(CpppMemoTable::instance().find(error->getIdentifier().entry(), CpppTypes::undefinedType,
                                             CpppTypes::undefinedType, found));
  EXPECT_EQ(found, error);
  // A later context of the same unit keeps them.
  new CpppSemContext(CpppDiagSink(diag));
  // Compared with the pointer taken before the second context was made: making the built-ins anew
  // would leave operators resolved earlier with other objects than later ones.
  EXPECT_EQ(CpppBuiltins::errorOperator(), error);
}

// Fills a table made with 16 with 100000 entries and measures the average number of probes for
// each lookup. A hash that leaned on the low address bits would send these keys to few slots and
// fail the limit of 2.0.
TEST_F(ExprTest, MemoKeysOfAlignedAddressesSpreadOverTheTable) {
  CpppMemoTable table(16);
  const int n = 100000;
  std::vector<uintptr_t> keys(n);
  // Steps of 64 leave the low six bits zero in each key: 0x10000, 0x10040, 0x10080 and so on. The
  // values are only compared and hashed as addresses; nothing lies behind them.
  for (int i = 0; i < n; ++i) keys[i] = 0x10000 + static_cast<uintptr_t>(i) * 64;  // aligned, as nodes are
  // The second key runs through the same addresses in another order: i = 1 pairs with keys[7], and
  // i = 14286 gives 100002 % 100000, so keys[2]. As 7 and 100000 share no factor, no second key is
  // used twice. The stored value is null, so find has to report presence by its result and not by
  // the value.
  for (int i = 0; i < n; ++i)
    table.insert(reinterpret_cast<void*>(keys[i]), reinterpret_cast<void*>(keys[(i * 7) % n]), nullptr, nullptr);
  // Starts the counters afresh, so that the average covers the finds below and nothing the inserts
  // added.
  table.probes = table.lookups = 0;
  CpppObjectInfo* value = nullptr;
  for (int i = 0; i < n; ++i)
    ASSERT_TRUE(table.find(reinterpret_cast<void*>(keys[i]), reinterpret_cast<void*>(keys[(i * 7) % n]), nullptr,
                           value));
  EXPECT_LT(static_cast<double>(table.probes) / static_cast<double>(table.lookups), 2.0);
  // Both addresses are in the table but never together: keys[0] was stored with itself, and
  // keys[1] is the second key of i = 57143. A match on one part of the key alone would wrongly
  // succeed here.
  EXPECT_FALSE(table.find(reinterpret_cast<void*>(keys[0]), reinterpret_cast<void*>(keys[1]), nullptr, value));
}

// ---------------------------------------------------------------- protocol

TEST_F(ExprTest, ATypedSonIsNotResolvedAgain) {
  declareVariable("n", CpppTypes::intType);
  resolve("n");
  CpppAst* name = tree();
  // The variable is an int, so long could not come from resolving the name. Getting it back shows
  // that the stored type was used and no lookup was made.
  auto* marker = CpppTypes::longType;
  name->semSetType(marker);  // a stored type means "resolved"
  CpppResolveRequest request(holder, context);
  EXPECT_EQ(holder->resolveSon(0, request), marker);
  EXPECT_EQ(tree(), name);
}

TEST_F(ExprTest, AnErroneousSonIsNeverResolvedAndIsUndefinedSilently) {
  resolve("1");
  // The type has to go before the error mark is set: with a stored type the son would count as
  // resolved, and the mark would not be what decides the result.
  tree()->semClearType();
  tree()->markSemError();
  CpppResolveRequest request(holder, context);
  EXPECT_EQ(holder->resolveSon(0, request), CpppTypes::undefinedType);
  // Reads the stored handle directly: undefinedType is only returned to the caller, and the
  // erroneous node itself stays without a type.
  EXPECT_EQ(static_cast<CpppAst_Expr*>(tree())->typeHandle, nullptr);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(ExprTest, ConvertSonInsertsOneImplicitCastOnlyForAnotherType) {
  declareVariable("n", CpppTypes::intType);
  holder = parse("n");
  // The tree comes straight from parse, with no resolve in between: convertSon finds the type of
  // the son itself. As int is already the wanted type, the name must stay the direct son.
  EXPECT_EQ(holder->convertSon(0, CpppTypes::intType, *context), CpppTypes::intType);
  EXPECT_STREQ(tree()->kindName, "SimpleName");
  holder = parse("n");
  CpppTypeInfo* converted = holder->convertSon(0, CpppTypes::longType, *context);
  EXPECT_EQ(converted, CpppTypes::longType);
  // Either cast node will do, since the test is about there being one cast with the name directly
  // below it. The string_view makes this a comparison of text and not of pointers.
  ASSERT_TRUE(std::string_view(tree()->kindName) == "BuiltinCast" || std::string_view(tree()->kindName) == "Cast")
      << tree()->kindName;
  EXPECT_STREQ(tree()->son(1)->kindName, "SimpleName");
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(ExprTest, APointerTestIsNotConverted) {
  declareVariable("p", CpppTypes::charType->pointerTo(context, nullptr));
  // The exception belongs to the test node: it asks for bool but keeps a pointer operand as it is,
  // and the result is the pointer's own type. The tree is built by hand, so the test deletes it
  // itself.
  auto* test = new CpppAst_TestExpr(new CpppAst_SimpleName(CpppIdent("p")));
  EXPECT_EQ(test->convertSon(0, CpppTypes::boolType, *context)->typeText(), "char *");
  EXPECT_STREQ(test->son(0)->kindName, "SimpleName");
  CpppAst::deleteNode(test);
}

TEST_F(ExprTest, TheAddressOfAConstantKeepsTheVariable) {
  CpppObjectInfo* k = declareVariable("k", constOf(CpppTypes::intType));
  // With a const type and a constant initializer, k can be replaced by 3 wherever only its value
  // counts. Under `&` that would leave no object to take the address of.
  k->setDefinition(new CpppAst_Integer(3));
  EXPECT_EQ(typeOf("&k"), "int const *");
  EXPECT_STREQ(tree()->son(1)->kindName, "SimpleName");
  // Elsewhere the name gives its initializer, and the negation folds.
  EXPECT_EQ(typeOf("-k"), "int");
  int32_t value = 0;
  // The name became 3 and the minus was folded with it, so the whole tree yields the constant -3
  // and not just the type int.
  EXPECT_TRUE(tree()->getIntConstant(value));
  EXPECT_EQ(value, -3);
}

TEST_F(ExprTest, TheLvalueTable) {
  declareVariable("n", CpppTypes::intType);
  declareVariable("a", CpppTypes::intType->arrayOf(4, context, nullptr, false));
  declareVariable("p", CpppTypes::intType->pointerTo(context, nullptr));
  declareVariable("rom", CpppTypes::intType->typeQualify(false, false, CpppSpec::memCode, nullptr, nullptr));
  // An array name and an object in code memory are not lvalues here, although both name objects. A
  // comma expression follows its last operand: (1, n) is an lvalue because n is, and (n, 1) is not
  // because 1 is not.
  const struct {
    const char* text;
    bool lvalue;
  } cases[] = {
      {"n", true},      {"a", false},      {"rom", false},   {"*p", true},   {"p[1]", true},
      {"(1, n)", true}, {"(n, 1)", false}, {"n + 1", false}, {"&n", false}, {"1", false},
  };
  for (const auto& c : cases) {
    resolve(c.text);
    EXPECT_EQ(tree()->isLvalue(), c.lvalue) << c.text;
  }
}

// ---------------------------------------------------------------- names

TEST_F(ExprTest, NameMessages) {
  // Sets up two names that are found but cannot stand as a value: a typedef, reported as 327, and
  // main, reported as 325. A name that is not found at all gives 201.
  CpppDeclInfo& r = record(file, CpppTypes::intType, CpppSpec::specTypedef);
  file->declare(new CpppAst_Object_Typedef(CpppIdent("T"), r), context);
  CpppObjectInfo* mainFn = function(file, "main", CpppTypes::intType->functionReturning());
  file->declare(mainFn, context);
  const struct {
    const char* text;
    const char* numbers;
  } cases[] = {
      {"nothing", "201"},
      {"T", "327"},
      {"main", "325"},
  };
  for (const auto& c : cases) {
    // The messages collect in one stream, so it is emptied before each case; otherwise the numbers
    // of earlier rows would be counted again.
    lines.str("");
    resolve(c.text);
    EXPECT_EQ(errorNumbers(), c.numbers) << c.text << "\n" << lines.str();
  }
}

TEST_F(ExprTest, QualifiedNameMessages) {
  CpppAst_Type_Class* x = classType("X", file);
  CpppDeclInfo& r = record(file, x);
  file->declare(new CpppAst_Object_Class(CpppIdent("X"), r), context);
  // A non-static data member, so naming it as X::m calls for an object of X. The member is
  // declared before defineClass completes the class.
  CpppObjectInfo* m = variable(x->classScope(), "m", CpppTypes::intType, CpppSpec::storageField);
  x->classScope()->declare(m, context);
  x->defineClass(context, EMPTY, x->classScope());
  // Builds the tree for `qualifier::m` by hand below a statement, since resolveSon works from the
  // parent and may replace the son. The statement is deleted before the return, and callers only
  // compare the type by address.
  auto qualified = [&](const char* qualifier) {
    lines.str("");
    auto* q = new CpppAst_QualName(new CpppAst_SimpleName(CpppIdent(qualifier)), new CpppAst_SimpleName(CpppIdent("m")));
    auto* statement = new CpppAst_ExprStmt(q);
    CpppResolveRequest request(statement, context);
    CpppTypeInfo* type = statement->resolveSon(0, request);
    CpppAst::deleteNode(statement);
    return type;
  };
  EXPECT_EQ(qualified("Unknown"), CpppTypes::undefinedType);
  // An unknown qualifier is reported twice, first for the qualifier and then for the name. Y below
  // is found but incomplete, and gives only the second number.
  EXPECT_EQ(errorNumbers(), "316 314");
  // Outside any class a non-static member needs an object.
  qualified("X");
  EXPECT_EQ(errorNumbers(), "318");
  // An incomplete class: 314 alone.
  CpppAst_Type_Class* y = classType("Y", file);
  file->declare(new CpppAst_Object_Class(CpppIdent("Y"), record(file, y)), context);
  // Taking the scope away is what makes Y incomplete here, as there is then nowhere to look for m.
  y->setClassScope(nullptr);
  qualified("Y");
  EXPECT_EQ(errorNumbers(), "314");
}

// A member function of a local class may use the static variables of the enclosing function but
// not its automatic ones, which exist only while that function runs. Both are found through the
// same chain of scopes, so only their storage makes the difference.
TEST_F(ExprTest, LocalClassMessages) {
  // A function scope with a local variable, a local class inside it and a
  // member function scope of that class.
  CpppScope* body = scope(file, kScopeFunction);
  // The owner type tells the resolver what kind of function a scope belongs to: a plain function
  // here, a member function of the local class below.
  body->owner = CpppTypes::voidType->functionReturning();
  declareVariable("local", CpppTypes::intType, body);
  CpppObjectInfo* kept = variable(body, "kept", CpppTypes::intType, CpppSpec::storageStatic);
  body->declare(kept, context);
  CpppAst_Type_Class* local = classType("L", body);
  CpppScope* member = scope(local->classScope(), kScopeFunction);
  member->owner = CpppTypes::voidType->memberFunctionReturning(local);
  // Lookup starts at the current scope and goes outward, from the member function through class L
  // to the body where both variables lie.
  context->currentScope = member;
  resolve("local");
  EXPECT_EQ(errorNumbers(), "321");
  lines.str("");
  resolve("kept");
  EXPECT_EQ(errorNumbers(), "");
}

TEST_F(ExprTest, MemberUseMessages) {
  CpppAst_Type_Class* outer = classType("O", file);
  CpppObjectInfo* field = variable(outer->classScope(), "f", CpppTypes::intType, CpppSpec::storageField);
  outer->classScope()->declare(field, context);
  // A static member function of the class: 319.
  CpppScope* parameters = scope(outer->classScope(), kScopeParameter);
  CpppTypeInfo* staticType =
      CpppTypes::voidType->declaredMemberFunctionType(outer, parameters, true, record(parameters, CpppTypes::voidType), nullptr);
  // Stops the test if the type did not become a static member function, because the 319 below
  // depends on that kind alone.
  ASSERT_EQ(staticType->kind, kTypeStaticMemberFunction);
  CpppScope* staticMember = scope(outer->classScope(), kScopeFunction);
  staticMember->owner = staticType;
  context->currentScope = staticMember;
  resolve("f");
  EXPECT_EQ(errorNumbers(), "319");
  // A nested class's member function naming the enclosing class's member: 320.
  lines.str("");
  CpppAst_Type_Class* inner = classType("I", outer->classScope());
  CpppScope* innerMember = scope(inner->classScope(), kScopeFunction);
  innerMember->owner = CpppTypes::voidType->memberFunctionReturning(inner);
  context->currentScope = innerMember;
  resolve("f");
  EXPECT_EQ(errorNumbers(), "320");
}

// The block's m hides the one at file scope. The two have different types, so the type alone shows
// which was found: plain m gives char, and `::m` passes over the block to give long.
TEST_F(ExprTest, RootQualifiedNameFindsTheFileScopeObject) {
  declareVariable("m", CpppTypes::longType);
  CpppScope* block = scope(file, kScopeBlock);
  declareVariable("m", CpppTypes::charType, block);
  context->currentScope = block;
  EXPECT_EQ(typeOf("m"), "char");
  EXPECT_EQ(typeOf("::m"), "long");
}

TEST_F(ExprTest, MemberSignatureTexts) {
  CpppAst_Type_Class* c = classType("C", file);
  CpppObjectInfo* field = variable(c->classScope(), "count", CpppTypes::intType, CpppSpec::storageField);
  EXPECT_EQ(CpppAst::memberSignatureText(field, false, false), "C::count");
  CpppObjectInfo* method = function(c->classScope(), "run", CpppTypes::voidType->memberFunctionReturning(c, CpppTypes::intType));
  // The two flags add the return type in front and "=0" at the end. The method was never marked
  // pure, so the suffix comes from the argument and not from the function.
  std::string text = CpppAst::memberSignatureText(method, true, true);
  EXPECT_EQ(text.substr(0, 5), "void ");
  EXPECT_NE(text.find("run("), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "=0");
}

// ---------------------------------------------------------------- operators

class OperatorTest : public ExprTest {
 protected:
  void SetUp() override {
    // Has to come first: the declarations below use the context and the file scope of the base
    // fixture.
    ExprTest::SetUp();
    declareVariable("i", CpppTypes::intType);
    declareVariable("j", CpppTypes::intType);
    declareVariable("u", CpppTypes::unsignedIntType);
    declareVariable("l", CpppTypes::longType);
    declareVariable("d", CpppTypes::doubleType);
    declareVariable("c", constOf(CpppTypes::longType));
    declareVariable("flag", CpppTypes::boolType);
    declareVariable("b1", CpppTypes::bitType);
    declareVariable("b2", CpppTypes::bitType);
    declareVariable("p", CpppTypes::charType->pointerTo(context, nullptr));
    declareVariable("q", CpppTypes::charType->pointerTo(context, nullptr));
    declareVariable("ip", CpppTypes::intType->pointerTo(context, nullptr));
    declareVariable("vp", CpppTypes::voidType->pointerTo(context, nullptr));
    declareVariable("ci", constOf(CpppTypes::intType));
  }
};

// Each expression with its type and the errors it reports (none, or the
// one message of its one error).
TEST_F(OperatorTest, BuiltinOperatorRules) {
  // An error usually makes the type undefined, but two rows keep a usable type beside their error:
  // `*vp` stays void with 410, and `&(i + j)` stays `int *` with 304. Constant targets differ by
  // operator: `ci = 1` and `++ci` give 310, while the compound assignments give 311.
  const struct {
    const char* text;
    const char* type;
    const char* numbers;
  } cases[] = {
      {"i + j", "int", ""},
      {"i + l", "long", ""},
      {"1.0 == 2", "bool", ""},
      {"d < i", "bool", ""},
      {"-c", "long", ""},
      {"!p", "bool", ""},
      {"p - q", "int", ""},
      {"p + i", "char *", ""},
      {"i + p", "char *", ""},
      {"i - p", "undefined", "240"},  // C has no such difference
      {"0 == p", "bool", ""},
      {"p && i", "bool", ""},
      {"p == 0", "bool", ""},
      {"b1 & b2", "bit", ""},
      {"i && d", "bool", ""},
      {"(1.5, 2)", "int const", ""},
      {"p[i]", "char", ""},
      {"*vp", "void", "410"},
      {"b1 + b2", "undefined", "403"},
      {"b1 += i", "undefined", "403"},
      {"d % d", "undefined", "240"},
      {"d | d", "undefined", "240"},
      {"d %= d", "undefined", "240"},
      {"p * q", "undefined", "240"},
      {"p - ip", "undefined", "309"},
      {"ci += 1", "undefined", "311"},
      {"ci %= 1", "undefined", "311"},
      {"flag += 1", "undefined", "308"},
      {"++ci", "undefined", "310"},
      {"-p", "undefined", "240"},
      {"ci = 1", "undefined", "310"},
      {"1 = i", "undefined", "310"},
      {"i[j]", "undefined", "306"},
      {"p[d]", "undefined", "305"},
      {"&(i + j)", "int *", "304"},
  };
  for (const auto& c : cases) {
    lines.str("");
    EXPECT_EQ(typeOf(c.text), c.type) << c.text << "\n" << lines.str();
    // The whole list of numbers is compared, so a second error following from the first would fail
    // the row.
    EXPECT_EQ(errorNumbers(), c.numbers) << c.text << "\n" << lines.str();
  }
}

TEST_F(OperatorTest, AssignmentConvertsTheRightOperand) {
  EXPECT_EQ(typeOf("i = p"), "undefined");
  EXPECT_EQ(errorNumbers(), "302");
  lines.str("");
  EXPECT_EQ(typeOf("l = i"), "long");
  EXPECT_EQ(errorNumbers(), "");
  // Son 0 is the operator, son 1 the left operand and son 2 the right one. The int is cast to long
  // on the right, as the left side must stay the object assigned to.
  EXPECT_STREQ(tree()->son(2)->kindName, "BuiltinCast");
}

TEST_F(OperatorTest, UnaryOperandsLoseTheirQualifiers) {
  EXPECT_EQ(typeOf("-c"), "long");
  // Constants have const types, as `(1.5, 2)` giving `int const` shows in the table above, so a
  // literal operand tests the dropping of qualifiers as well as a const variable does.
  EXPECT_EQ(typeOf("-7L"), "long");
  EXPECT_EQ(typeOf("~0"), "int");
}

TEST_F(OperatorTest, ExplicitAndImplicitCastsOfAPointerToInt) {
  auto explicitCast = new CpppAst_Cast(CpppTypes::intType, new CpppAst_SimpleName(CpppIdent("p")));
  auto* statement = new CpppAst_ExprStmt(explicitCast);
  CpppResolveRequest request(statement, context);
  EXPECT_EQ(statement->resolveSon(0, request), CpppTypes::intType);
  EXPECT_EQ(errorNumbers(), "");
  CpppAst::deleteNode(statement);
  auto* implicitCast = new CpppAst_Cast(CpppTypes::intType, new CpppAst_SimpleName(CpppIdent("p")));
  // This flag is the only difference from the first cast. Written out, a pointer may become an
  // int; as an implicit conversion the same step is refused with 302.
  implicitCast->implicitCast = 1;
  statement = new CpppAst_ExprStmt(implicitCast);
  CpppResolveRequest second(statement, context);  // the first statement is gone
  EXPECT_EQ(statement->resolveSon(0, second), CpppTypes::undefinedType);
  EXPECT_EQ(errorNumbers(), "302");
  CpppAst::deleteNode(statement);
}

TEST_F(OperatorTest, AReferenceToNonConstCannotBindAConstant) {
  auto* cast = new CpppAst_BuiltinCast(CpppTypes::intType->addressOf(context, nullptr), new CpppAst_Integer(1));
  auto* statement = new CpppAst_ExprStmt(cast);
  CpppResolveRequest request(statement, context);
  EXPECT_EQ(statement->resolveSon(0, request), CpppTypes::undefinedType);
  EXPECT_EQ(errorNumbers(), "253");
  CpppAst::deleteNode(statement);
  auto* toConst = new CpppAst_BuiltinCast(constOf(CpppTypes::intType)->addressOf(context, nullptr), new CpppAst_Integer(1));
  statement = new CpppAst_ExprStmt(toConst);
  // A reference to const may bind a constant, but it needs an object to refer to, so exactly one
  // temporary has to be added.
  int32_t before = context->temporaries.count;
  EXPECT_EQ(statement->resolveSon(0, request)->typeText(), "int const &");
  EXPECT_EQ(context->temporaries.count, before + 1);
  CpppAst::deleteNode(statement);
}

TEST_F(OperatorTest, ALeftDeepSumOfTenThousandTermsResolves) {
  std::string text = "i";
  // `i + i + i` parses as `(i + i) + i`, so this tree goes 10000 operators deep along its left
  // sons. The nesting limit tested below must not apply to that shape, which long sums produce
  // naturally.
  for (int n = 0; n < 10000; ++n) text += " + i";
  EXPECT_EQ(typeOf(text), "int");
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(OperatorTest, TooDeepANestingIsOneErrorNotACrash) {
  // A right-nested chain of assignments resolves at any depth; a
  // right-nested sum is limited.
  std::string chain = "i";
  // Two rounds give `i = (i = (i))`, so the depth lies in the right operands.
  for (int n = 0; n < 3000; ++n) chain = "i = (" + chain + ")";
  EXPECT_EQ(typeOf(chain), "int");
  EXPECT_EQ(takeMessages(), "");
  std::string nested = "i";
  // Together with the 3000 levels below, this places the limit for right-nested sums somewhere
  // above 500.
  for (int n = 0; n < 500; ++n) nested = "i + (" + nested + ")";
  EXPECT_EQ(typeOf(nested), "int");  // below the limit: resolved
  EXPECT_EQ(takeMessages(), "");
  std::string text = "i";
  for (int n = 0; n < 3000; ++n) text = "i + (" + text + ")";
  EXPECT_EQ(typeOf(text), "undefined");
  std::string messages = takeMessages();
  // One error for the whole expression: the levels around the point of failure get an undefined
  // operand and must stay silent.
  EXPECT_EQ(countOf(messages, "error"), 1) << messages.substr(0, 400);
  EXPECT_EQ(countOf(messages, "expression too deeply nested"), 1);
}

// ---------------------------------------------------------------- classes in expressions

TEST_F(ClassExprTest, AQualifiedNameOutsideABaseClassGives225) {
  CpppAst_Type_Class* x = completeClass("X");
  member(x, "m", CpppTypes::intType, CpppSpec::storageField);
  x->defineClass(context, EMPTY, x->classScope());
  CpppAst_Type_Class* z = completeClass("Z");
  z->defineClass(context, EMPTY, z->classScope());
  CpppScope* body = scope(z->classScope(), kScopeFunction);
  // Inside a member function of Z there is an object, but X is not a base of Z, so it has no X::m.
  // This gives 225, unlike the 318 for the same kind of name outside any class.
  body->owner = CpppTypes::voidType->memberFunctionReturning(z, z->pointerTo(context, nullptr));
  context->currentScope = body;
  resolveTree(qualified("X", "m"));
  EXPECT_EQ(errorNumbers(), "225");
}

TEST_F(ClassExprTest, APrivateStaticMemberNamedFromANonMemberGives202) {
  CpppAst_Type_Class* x = completeClass("X");
  member(x, "s", CpppTypes::intType, CpppSpec::storageExtern, CpppSpec::protectPrivate);
  member(x, "t", CpppTypes::intType, CpppSpec::storageExtern, CpppSpec::protectPublic);
  x->defineClass(context, EMPTY, x->classScope());
  CpppScope* body = scope(file, kScopeFunction);
  body->owner = CpppTypes::voidType->functionReturning();
  context->currentScope = body;
  // The public member goes first, to show that the qualified name works from a plain function. The
  // 202 that follows is then due to access alone.
  EXPECT_EQ(resolveTree(qualified("X", "t")), CpppTypes::intType);
  EXPECT_EQ(errorNumbers(), "");
  resolveTree(qualified("X", "s"));
  EXPECT_EQ(errorNumbers(), "202");
  EXPECT_TRUE(reported(202, "member `X::s' is inaccessible")) << lines.str();
}

TEST_F(ClassExprTest, AbstractClassCastListsEachPureFunctionAsANote) {
  CpppAst_Type_Class* shape = completeClass("Shape");
  CpppTypeInfo* thisPointer = shape->pointerTo(context, nullptr);
  for (const char* name : {"area", "draw"}) {
    CpppObjectInfo* fn = member(shape, name, CpppTypes::intType->memberFunctionReturning(shape, thisPointer),
                                CpppSpec::storageGFunction);
    fn->setPosition(CpppPosition("shape.h", name[0] == 'a' ? 3 : 4));
    // Pure virtual functions: the class stays abstract while they are the
    // final overriders.
    auto* function = static_cast<CpppAst_Object_Function*>(fn);
    function->setPureSpec(CpppSpec::specPure);
    function->setVirtualSpec(CpppSpec::specVirtual);
    shape->classScope()->registers().pureFunctions[0].append(fn);
  }
  shape->defineClass(context, EMPTY, shape->classScope());
  shape->setAbstractFlag(true);
  EXPECT_EQ(resolveTree(new CpppAst_Cast(shape, new CpppAst_Integer(1))), CpppTypes::undefinedType);
  std::string text = takeMessages();
  // One error however many pure functions there are; each of them adds a note at its own
  // declaration.
  EXPECT_EQ(countOf(text, "T203"), 1) << text;
  EXPECT_EQ(countOf(text, "shape.h:3: note"), 1) << text;
  EXPECT_EQ(countOf(text, "shape.h:4: note"), 1) << text;
  EXPECT_NE(text.find("area"), std::string::npos);
  EXPECT_NE(text.find("=0"), std::string::npos);
}

TEST_F(ClassExprTest, TakingTheAddressOfMainGives303) {
  file->declare(function(file, "main", CpppTypes::intType->functionReturning()), context);
  declareVariable("n", CpppTypes::intType);
  // Naming main by itself gives 325; under `&` only 303 may be reported, and not both.
  typeOf("&main");
  EXPECT_EQ(errorNumbers(), "303");
}

TEST_F(ClassExprTest, AUserOperatorBecomesACallOfTheMemberFunction) {
  CpppAst_Type_Class* a = completeClass("A");
  CpppTypeInfo* thisPointer = a->pointerTo(context, nullptr);
  member(a, "operator+", CpppTypes::longType->memberFunctionReturning(a, thisPointer, CpppTypes::intType),
         CpppSpec::storageGFunction);
  a->defineClass(context, EMPTY, a->classScope());
  declareVariable("x", a);
  declareVariable("n", CpppTypes::intType);
  EXPECT_EQ(typeOf("x + n"), "long") << lines.str();
  // The call in the writer's shape: the function, the object's address,
  // the argument.
  ASSERT_STREQ(tree()->kindName, "CallExpr");
  ASSERT_EQ(tree()->sonCount(), 3);
  // The callee is the function object itself and not a name node, so it needs no further lookup.
  CpppObjectInfo* called = tree()->son(0)->asObjectInfo();
  ASSERT_NE(called, nullptr);
  EXPECT_STREQ(called->identifier.text(), "operator+");
  EXPECT_STREQ(tree()->son(1)->kindName, "AddrExpr");
  // Son 0 of the address expression is its operator, so the operand x is son 1. The object's
  // address is passed as the first argument, ahead of n.
  EXPECT_STREQ(tree()->son(1)->son(1)->getIdentifier().text(), "x");
  EXPECT_STREQ(tree()->son(2)->getIdentifier().text(), "n");
}

TEST_F(ClassExprTest, AMemberFunctionNameOutsideACallIsAMemberPointer) {
  CpppAst_Type_Class* a = completeClass("A");
  CpppObjectInfo* f = member(a, "f", CpppTypes::voidType->memberFunctionReturning(a, a->pointerTo(context, nullptr)),
                             CpppSpec::storageGFunction);
  a->defineClass(context, EMPTY, a->classScope());
  auto* value = new CpppAst_SimpleName(CpppIdent("f"));
  // Binds the name to the function by hand, so that resolving it depends on no scope.
  value->refObject = f;
  int32_t before = context->temporaries.count;
  EXPECT_EQ(resolveTree(value)->kind, kTypeMemberPointer);
  EXPECT_EQ(context->temporaries.count, before + 1);  // lowered as a member-pointer value
  // As a callee it keeps its function type.
  auto* callee = new CpppAst_SimpleName(CpppIdent("f"));
  callee->refObject = f;
  holder = new CpppAst_ExprStmt(callee);
  owned.push_back(holder);
  CpppResolveRequest request(holder, context);
  // Asks for the function itself, as a call does for its callee. Without the flag the same name
  // would turn into a member-pointer value, as above.
  request.wantFunction = 1;
  EXPECT_EQ(holder->resolveSon(0, request), f->type);
  EXPECT_EQ(request.wantFunction, 1);  // as it was on entry
}

TEST_F(ClassExprTest, ADataMemberInAMemberFunctionBecomesAnAccessThroughThis) {
  CpppAst_Type_Class* a = completeClass("A");
  member(a, "count", CpppTypes::intType, CpppSpec::storageField);
  a->defineClass(context, EMPTY, a->classScope());
  CpppScope* body = scope(a->classScope(), kScopeFunction);
  body->owner = CpppTypes::voidType->memberFunctionReturning(a, a->pointerTo(context, nullptr));
  context->currentScope = body;
  resolveTree(new CpppAst_SimpleName(CpppIdent("count")));
  // Taken from the holder after resolving, because the access has replaced the plain name as its
  // son.
  CpppAst* access = holder->son(0);
  ASSERT_STREQ(access->kindName, "MemPtrExpr");
  // Operator nodes are shared, one for each spelling, so comparing pointers is enough.
  EXPECT_EQ(access->son(0), CpppParserNodes::operatorName("->"));
  EXPECT_STREQ(access->son(1)->getIdentifier().text(), "this");
  EXPECT_STREQ(access->son(2)->getIdentifier().text(), "count");
}

TEST_F(ClassExprTest, ANonMemberUserOperatorBecomesACallWithBothOperands) {
  CpppAst_Type_Class* a = completeClass("A");
  a->defineClass(context, EMPTY, a->classScope());
  file->declare(function(file, "operator+", CpppTypes::longType->functionReturning(a, CpppTypes::intType),
                         CpppSpec::storageGFunction),
                context);
  declareVariable("x", a);
  declareVariable("n", CpppTypes::intType);
  EXPECT_EQ(typeOf("x + n"), "long") << lines.str();
  ASSERT_STREQ(tree()->kindName, "CallExpr");
  ASSERT_EQ(tree()->sonCount(), 3);
  CpppObjectInfo* called = tree()->son(0)->asObjectInfo();
  ASSERT_NE(called, nullptr);
  EXPECT_STREQ(called->identifier.text(), "operator+");
  // A non-member function has no object parameter, so x is passed as it stands and not by address
  // as for the member operator.
  EXPECT_STREQ(tree()->son(1)->getIdentifier().text(), "x");
  EXPECT_STREQ(tree()->son(2)->getIdentifier().text(), "n");
  // The shared operator node stays unbound for the next "+".
  CpppAst* bound = CpppParserNodes::operatorName("+")->getRefObject();
  // Unbound can be either null or the EMPTY node. A function left on the shared node could be
  // taken for the meaning of a later `+` on other operands.
  EXPECT_TRUE(!bound || bound == EMPTY);
}

TEST_F(ClassExprTest, AClassWithOneConversionToIntUsesTheBuiltinOperator) {
  CpppAst_Type_Class* a = completeClass("A");
  CpppTypeInfo* thisPointer = a->pointerTo(context, nullptr);
  CpppObjectInfo* conversion = member(a, "conversion", CpppTypes::intType->memberFunctionReturning(a, thisPointer),
                                      CpppSpec::storageGFunction);
  // The function's name plays no part: entering it in the class's list of conversions is what
  // makes it one.
  a->classScope()->addConversion(conversion);
  a->defineClass(context, EMPTY, a->classScope());
  declareVariable("x", a);
  // No operator+ takes an A, so x is first converted to int by its only conversion, and the
  // built-in int addition then applies.
  EXPECT_EQ(typeOf("x + 1"), "int") << lines.str();
  EXPECT_EQ(errorNumbers(), "");
  EXPECT_STRNE(tree()->son(1)->kindName, "SimpleName") << "the class operand is converted";
}

TEST_F(OperatorTest, ForgettingAResolution) {
  // An operator expression keeps its own type; only its operator son is
  // cleared.
  resolve("i + j");
  tree()->semClearType();
  EXPECT_EQ(tree()->semExprType(), CpppTypes::intType);
  // A name bound to a temporary keeps its binding.
  CpppObjectInfo* t = variable(file, "t", CpppTypes::intType, CpppSpec::storageTemporary);
  file->declare(t, context);
  resolve("t");
  tree()->semClearType();
  EXPECT_EQ(tree()->getRefObject(), t);
  // Any other name forgets its object, type and sons.
  resolve("i");
  tree()->semClearType();
  EXPECT_EQ(tree()->getRefObject(), nullptr);
  EXPECT_EQ(tree()->sonCount(), 0);
  EXPECT_EQ(static_cast<CpppAst_Expr*>(tree())->typeHandle, nullptr);
}
