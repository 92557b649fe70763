// Initialisation of declared objects on hand-built declarators: the form
// chosen, its messages, where the generated statements go; and where a
// variable's destruction is recorded.
#include <string_view>

#include "Converter/semantics/Statements.h"
#include "Converter/semantics/tests/ExprFixture.h"

using namespace CpppTypes;

namespace {

// Puts hand-built declarators through semSetIniter and destructor statements through
// placeDestruction, then inspects what they leave behind. Results are read from three places: the
// object (its definition and leading declaration), the lists of the shared context, and the
// statement lists of the module's CpppAst_GlobalInit and CpppAst_GlobalDestr nodes. Tests that
// need those module nodes must install them in CpppTranslation before the call. The tests look
// mostly at the shape and identity of nodes, so they depend on the order of sons in the generated
// trees.
bool isKind(CpppAst* node, std::string_view kind) { return node && std::string_view(node->kindName) == kind; }

// The made list owns the declarators and loose statements a test builds. A node put there must not
// also hang in a tree that is deleted elsewhere, or it would be deleted twice.
class Initialisation : public ExprTest {
 protected:
  // The base set-up runs first because the block scope is opened under its file scope.
  void SetUp() override {
    ExprTest::SetUp();
    block = scope(file, kScopeBlock);
  }
  // The trees go before the base fixture is taken down. The two module pointers are cleared here
  // because tests install nodes of their own and some delete them before returning, which would
  // leave the next test a dangling pointer.
  void TearDown() override {
    for (CpppAst* node : made) CpppAst::deleteNode(node);
    CpppTranslation::globalInit = nullptr;
    CpppTranslation::globalDestr = nullptr;
    ExprTest::TearDown();
  }
  // The declarator of `object` with the initializers parsed from the texts,
  // taken out of their statements into one ExprList; the object as its
  // declarator already (what the declaration stage leaves).
  CpppAst_InitDeclarator* declarator(CpppObjectInfo* object, const std::vector<std::string>& initializers) {
    auto* list = new CpppAst_ExprList();
    for (const std::string& text : initializers) {
      CpppAst* statement = parse(text);
      CpppAst* expression = statement->son(0);
      // The statement gives the expression up before the list takes it, so that the node never
      // hangs in two trees.
      statement->setSon(0, CpppSpec::emptyExpr);
      list->addSon(expression);
    }
    auto* d = new CpppAst_InitDeclarator(object, list, CpppSpec::emptyExpr);
    // From here TearDown deletes the declarator; a test must not do so itself.
    made.push_back(d);
    return d;
  }
  // Without a storage argument the object is automatic. It is also declared in the given scope, so
  // names within one scope should differ.
  CpppObjectInfo* object(CpppScope* where, const char* name, CpppTypeInfo* type, CpppAst* storage = nullptr) {
    CpppObjectInfo* o = variable(where, name, type, storage ? storage : CpppSpec::storageAuto);
    where->declare(o, context);
    return o;
  }
  // The catalogue numbers reported so far, errors and warnings, in order.
  std::string numbers() { return takeNumbers(); }
  CpppTypeInfo* array(CpppTypeInfo* element, int32_t count) { return element->arrayOf(count, context, nullptr, false); }
  CpppTypeInfo* ref(CpppTypeInfo* type) { return type->addressOf(context, nullptr); }

  CpppScope* block = nullptr;
  std::vector<CpppAst*> made;
};

// All rows share one block and one context. Reading the numbers also takes them away, which is why
// a row expecting none can follow one that reports an error.
TEST_F(Initialisation, MessagesOfTheForms) {
  struct Case {
    const char* name;
    CpppTypeInfo* type;
    std::vector<std::string> initializers;
    const char* numbers;
    // Only true is checked; a row with false makes no statement about the mark.
    bool marked;  // the declarator is marked erroneous
  };
  // The text "abc" needs four characters with its terminating zero, so s4 and u4 fit while s3 gets
  // 261 without being marked. A plain 5 cannot initialise an array (204), nor two values an int
  // (281). A reference to int refuses the literal with 253, but a reference to const int takes it.
  // The count -1 stands for an array of unknown size.
  const std::vector<Case> cases = {
      {"a", array(intType, 3), {"5"}, "204", true},
      {"x", intType, {"1", "2"}, "281", true},
      {"s3", array(charType, 3), {"\"abc\""}, "261", false},
      {"s4", array(charType, 4), {"\"abc\""}, "", false},
      {"u4", array(unsignedCharType, 4), {"\"abc\""}, "", false},
      {"n4", array(charType, 4), {"5"}, "204", true},
      {"unknown", new CpppAst_Type_FixedArray(charType, -1), {"\"ab\""}, "244", true},
      {"r", ref(intType), {"5"}, "253", false},
      {"cr", ref(constOf(intType)), {"5"}, "", false},
      {"plain", intType, {"3"}, "", false},
  };
  for (const Case& c : cases) {
    CpppObjectInfo* o = object(block, c.name, c.type);
    CpppAst_InitDeclarator* d = declarator(o, c.initializers);
    d->semSetIniter(*context, o);
    EXPECT_EQ(numbers(), c.numbers) << c.name;
    if (c.marked) { EXPECT_TRUE(d->semError) << c.name; }
  }
}

// The counterpart of the reference tests below: a simple value needs no generated statement, so
// both the leading declaration and the context's list stay empty.
TEST_F(Initialisation, APlainInitializerStaysTheDefinition) {
  CpppObjectInfo* a = object(block, "a", intType);
  CpppAst_InitDeclarator* d = declarator(a, {"3"});
  d->semSetIniter(*context, a);
  // Starting at 0 makes sure that the 3 was really read from the definition.
  int32_t value = 0;
  EXPECT_TRUE(a->definition()->getIntConstant(value));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(a->leadingDeclaration(), EMPTY);
  EXPECT_EQ(context->leadingStatements.count, 0);
}

TEST_F(Initialisation, AStringBecomesTheArraysDefinition) {
  CpppObjectInfo* s = object(block, "s", array(charType, 4));
  CpppAst_InitDeclarator* d = declarator(s, {"\"abc\""});
  d->semSetIniter(*context, s);
  EXPECT_TRUE(isKind(d->son(1), "String"));
  // The definition is the declarator's own node, not a copy of it.
  EXPECT_EQ(s->definition(), d->son(1));
}

TEST_F(Initialisation, AFileScopeObjectWithoutInitializerGetsTheZeroInitializer) {
  CpppObjectInfo* g = object(file, "g", intType, CpppSpec::storageGlobal);
  CpppAst_InitDeclarator* d = declarator(g, {});
  d->semSetIniter(*context, g);
  // The comparison is by address: the object points at the shared zero literal. The local object
  // below gets the empty expression instead, since only the file-scope one is given a zero.
  EXPECT_EQ(g->definition(), zeroLiteral);
  CpppObjectInfo* local = object(block, "l", intType);
  declarator(local, {})->semSetIniter(*context, local);
  EXPECT_EQ(local->definition(), CpppSpec::emptyExpr);
}

// The same array and the same initializer give 204 for an automatic object in the table above, so
// silence here shows that the storage class is decided on before the form.
TEST_F(Initialisation, ObjectsOfOtherStorageAreNotInitialisedHere) {
  CpppObjectInfo* e = object(file, "e", array(intType, 3), CpppSpec::storageExtern);
  CpppAst_InitDeclarator* d = declarator(e, {"5"});
  d->semSetIniter(*context, e);
  EXPECT_EQ(numbers(), "");  // no 204: an extern declaration is not initialised here
}

// The temporary a reference to const is bound to lives as long as the
// reference: declared where the reference is, not inside its block.
TEST_F(Initialisation, AReferenceToConstBindsATemporaryDeclaredWhereTheReferenceLives) {
  CpppObjectInfo* r = object(block, "r", ref(constOf(intType)));
  CpppAst_InitDeclarator* d = declarator(r, {"5"});
  d->semSetIniter(*context, r);
  EXPECT_EQ(numbers(), "");
  // The initializer has left the declarator; its work is now done by the statements of the leading
  // block.
  EXPECT_EQ(d->son(1), CpppSpec::emptyExpr);
  CpppAst* leading = r->leadingDeclaration();
  ASSERT_TRUE(isKind(leading, "BlockStmt"));
  // A temporary declared inside the block would end with it, while the reference goes on pointing
  // at it.
  EXPECT_TRUE(nodesOfKind(leading, "DeclStmt").empty());
  ASSERT_EQ(context->leadingStatements.count, 1);
  CpppAst* declaration = context->leadingStatements.headValue();
  ASSERT_TRUE(isKind(declaration, "DeclStmt"));
  CpppObjectInfo* temporary = declaration->son(0)->asObjectInfo();
  ASSERT_NE(temporary, nullptr);
  // Searching backwards from position 0 can only match at the start, so this is a test for the
  // prefix; the rest of the name is generated.
  EXPECT_EQ(std::string(temporary->identifier.text()).rfind("_3temp_", 0), 0u);
  // The block stores the address of the temporary into the reference.
  std::vector<CpppAst*> stores = nodesOfKind(leading, "BinaryExpr");
  // Calling back() on an empty vector is undefined, hence the fatal check.
  ASSERT_FALSE(stores.empty());
  CpppAst* assignment = stores.back();  // after the temporary's set-up
  EXPECT_TRUE(static_cast<CpppAst_OperExpr*>(assignment)->operatorFixed());
  EXPECT_TRUE(static_cast<CpppAst_OperExpr*>(assignment)->initAssign());
  // Son 0 of a binary expression is the operator name and son 1 the left operand, so son 2 is the
  // value stored.
  EXPECT_TRUE(isKind(assignment->son(2), "AddrExpr"));
}

// Both module nodes are installed before semSetIniter runs. The reference's whole leading block is
// expected in the initialiser's list, as the same node the object holds.
TEST_F(Initialisation, AFileScopeInitialisationWithTemporariesGoesToTheModuleInitialiser) {
  auto* init = new CpppAst_GlobalInit();
  auto* destr = new CpppAst_GlobalDestr();
  CpppTranslation::globalInit = init;
  CpppTranslation::globalDestr = destr;
  CpppObjectInfo* r = object(file, "r", ref(constOf(intType)), CpppSpec::storageGlobal);
  CpppAst_InitDeclarator* d = declarator(r, {"5"});
  CpppRefList saved;
  // The temporary's declaration is collected in the list opened here, so it has to be read before
  // the matching close below.
  context->openDeclarationList(saved);
  d->semSetIniter(*context, r);
  ASSERT_EQ(init->statements->sonCount(), 1);
  EXPECT_EQ(init->statements->son(0), r->leadingDeclaration());
  // The temporary becomes a static object of the file: its generated name
  // is the unit's own.
  ASSERT_EQ(context->pendingDeclarations.count, 1);
  CpppObjectInfo* temporary = context->pendingDeclarations.headValue()->son(0)->asObjectInfo();
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(temporary->storageClass(), CpppSpec::storageStatic);
  context->closeDeclarationList(saved);

  // Without the declarator's module flag nothing goes there.
  CpppObjectInfo* other = object(file, "other", ref(constOf(intType)), CpppSpec::storageGlobal);
  CpppAst_InitDeclarator* quiet = declarator(other, {"6"});
  // The flag must be cleared before semSetIniter looks at it. The first declarator left it at its
  // default and was entered, so an unchanged count of 1 shows that this one was held back.
  quiet->moduleInit = 0;
  quiet->semSetIniter(*context, other);
  EXPECT_EQ(init->statements->sonCount(), 1);
  // These nodes are not in the made list, so the test deletes them; TearDown then clears the
  // pointers to them.
  CpppAst::deleteNode(init);
  CpppAst::deleteNode(destr);
}

// The leading statement holds the flag's declaration first and the if second, because the test of
// the flag needs it declared.
TEST_F(Initialisation, ALocalStaticIsInitialisedUnderItsOnceFlag) {
  CpppObjectInfo* r = object(block, "r", ref(constOf(intType)), CpppSpec::storageStatic);
  CpppAst_InitDeclarator* d = declarator(r, {"5"});
  d->semSetIniter(*context, r);
  CpppAst* leading = r->leadingDeclaration();
  ASSERT_TRUE(isKind(leading, "CmpdStmt"));
  CpppAst* statements = leading->son(0);
  ASSERT_EQ(statements->sonCount(), 2);
  ASSERT_TRUE(isKind(statements->son(0), "DeclStmt"));
  CpppObjectInfo* flag = statements->son(0)->son(0)->asObjectInfo();
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(std::string(flag->identifier.text()).rfind("_iflg", 0), 0u);
  EXPECT_TRUE(isKind(statements->son(1), "IfStmt"));
}

// { static int _iflgN = 1; if (_iflgN) { s; _iflgN = 0; } }
TEST_F(Initialisation, GuardStaticInitShape) {
  auto* statement = new CpppAst_ExprStmt(CpppSpec::emptyExpr);
  CpppAst* guarded = CpppAst_InitDeclarator::guardStaticInit(statement, *context);
  // Only the outer node is recorded. The plain statement now hangs inside it and would be deleted
  // twice if it were recorded too.
  made.push_back(guarded);
  ASSERT_TRUE(isKind(guarded, "CmpdStmt"));
  CpppAst* list = guarded->son(0);
  CpppObjectInfo* flag = list->son(0)->son(0)->asObjectInfo();
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->storageClass(), CpppSpec::storageStatic);
  EXPECT_EQ(flag->type, intType);
  int32_t one = 0;
  EXPECT_TRUE(flag->definition()->getIntConstant(one));
  EXPECT_EQ(one, 1);
  CpppAst* test = list->son(1);
  ASSERT_TRUE(isKind(test, "IfStmt"));
  // The condition reads the flag itself. It starts at 1, so the first pass runs the statement and
  // sets it to 0, and later passes skip both.
  EXPECT_EQ(test->son(0)->son(0)->getRefObject(), flag);
  CpppAst* body = test->son(1)->son(0);
  ASSERT_EQ(body->sonCount(), 2);
  EXPECT_EQ(body->son(0), statement);
  CpppAst* reset = body->son(1)->son(0);
  ASSERT_TRUE(isKind(reset, "BinaryExpr"));
  EXPECT_EQ(reset->son(1)->getRefObject(), flag);
  // Starting at -1 shows that the 0 was written by the call and not left over.
  int32_t zero = -1;
  EXPECT_TRUE(reset->son(2)->getIntConstant(zero));
  EXPECT_EQ(zero, 0);
  // Each guard has a flag of its own.
  CpppAst* second = CpppAst_InitDeclarator::guardStaticInit(new CpppAst_ExprStmt(CpppSpec::emptyExpr), *context);
  made.push_back(second);
  // Both guards may land in the same scope, where equal flag names would clash.
  EXPECT_STRNE(second->son(0)->son(0)->son(0)->asObjectInfo()->identifier.text(), flag->identifier.text());
}

// --------------------------------------------------------------- destruction

class Destruction : public Initialisation {};

// Hand-made destructor statements stand for the calls the classes will
// make; the placement is what is tested.
TEST_F(Destruction, CallsArePlacedByTheVariablesLifetime) {
  auto* destr = new CpppAst_GlobalDestr();
  CpppTranslation::globalDestr = destr;
  CpppScope* members = scope(file, kScopeClass);
  CpppObjectInfo* first = object(file, "first", intType, CpppSpec::storageGlobal);
  CpppObjectInfo* second = object(file, "second", intType, CpppSpec::storageGlobal);
  CpppObjectInfo* localStatic = object(block, "ls", intType, CpppSpec::storageStatic);
  CpppObjectInfo* field = object(members, "m", intType, CpppSpec::storageField);
  CpppObjectInfo* local = object(block, "l", intType);
  CpppObjectInfo* later = object(block, "l2", intType);
  // Each statement is recorded for deletion in TearDown although it is then placed in other lists,
  // so those lists must let go of it first.
  auto call = [&]() {
    auto* s = new CpppAst_ExprStmt(CpppSpec::emptyExpr);
    made.push_back(s);
    return s;
  };
  CpppAst* c1 = call();
  CpppAst* c2 = call();
  CpppAst* c3 = call();
  // All three calls pass true, yet each static object goes in front of the earlier ones: c1, then
  // c2 c1, then the guarded c3, c2, c1.
  CpppAst_Object_Variable::placeDestruction(*context, first, c1, true);
  CpppAst_Object_Variable::placeDestruction(*context, second, c2, true);
  CpppAst_Object_Variable::placeDestruction(*context, localStatic, c3, true);
  // Static lifetime: in front of the module's clean-up, last defined first;
  // the local static only when its once flag shows it was made:
  // if (_iflgN == 0) { call; }, the flag kept for its construction and
  // declared in the enclosing block.
  ASSERT_EQ(destr->statements->sonCount(), 3);
  CpppAst* guarded = destr->statements->son(0);
  ASSERT_STREQ(guarded->kindName, "IfStmt");
  // The count is asked first so that the subscript does not add an entry when the flag is missing.
  CpppObjectInfo* flag = context->onceFlags.count(localStatic) ? context->onceFlags[localStatic] : nullptr;
  ASSERT_NE(flag, nullptr);
  CpppAst* test = guarded->son(0)->son(0);
  EXPECT_STREQ(test->son(0)->getIdentifier().text(), "operator==");
  // The flag is 1 until the construction has run and 0 afterwards, so equality with 0 means that
  // the object exists.
  EXPECT_EQ(test->son(1)->getRefObject(), flag);
  int32_t zero = -1;
  EXPECT_TRUE(test->son(2)->getIntConstant(zero));
  EXPECT_EQ(zero, 0);
  EXPECT_EQ(guarded->son(1)->son(0)->son(0), c3);
  // The two globals add nothing here; the single statement is the declaration of the local
  // static's flag.
  EXPECT_EQ(context->leadingStatements.count, 1);
  EXPECT_EQ(context->leadingStatements.headValue()->son(0), flag);
  EXPECT_EQ(destr->statements->son(1), c2);
  EXPECT_EQ(destr->statements->son(2), c1);
  // The list is emptied before destr is deleted at the end, because the calls in it are also
  // deleted through the made list.
  destr->statements->clearSons();

  CpppAst* cm = call();
  // A field's destruction is kept for its class and must not reach the block list, which is still
  // empty at this point.
  CpppAst_Object_Variable::placeDestruction(*context, field, cm, true);
  EXPECT_EQ(context->memberDestructions.headValue(), cm);
  EXPECT_EQ(context->blockDestructions.count, 0);

  CpppAst* cl = call();
  CpppAst* cl2 = call();
  CpppAst_Object_Variable::placeDestruction(*context, local, cl, true);
  // With true the call cl was entered first; false puts cl2 before it, so the later variable is
  // destroyed first. Both lists receive both calls.
  CpppAst_Object_Variable::placeDestruction(*context, later, cl2, false);  // in front
  EXPECT_EQ(context->blockDestructions.headValue(), cl2);
  EXPECT_EQ(context->liveDestructions.headValue(), cl2);
  EXPECT_EQ(context->blockDestructions.count, 2);
  EXPECT_EQ(context->liveDestructions.count, 2);
  CpppAst::deleteNode(destr);
}

}  // namespace
