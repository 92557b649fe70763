// Calls, inline expansion and the address checks: calls of class objects
// through "operator()" on hand-built classes (the member access that would
// reach them from a source comes with the class semantics), which calls of
// inline functions expand and which stay calls on parsed sources, the
// binding of member-function names to the overload a member-pointer target
// asks for, the lowering of member pointers into "_ptom" temporaries, the
// message texts, the statement walker and the copies of literals.
#include <string>
#include <vector>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/Addresses.h"
#include "Converter/semantics/Calls.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/tests/ExprFixture.h"

namespace {

using namespace CpppTypes;

// Builds member functions, a current function scope and `&Class::name` trees by hand, so a test
// can give a class exactly the overloads it needs and then read the resolved tree and the message
// numbers.
class CallTest : public ClassExprTest {
 protected:
  // The call settings are reached through a static accessor, so they outlive the test object. They
  // go back to their defaults here, or a changed setting would carry over into the next test.
  void TearDown() override {
    CpppCalls::settings() = CpppCalls::Settings();
    ClassExprTest::TearDown();
  }
  // The same pointer type serves as the hidden object parameter of a method's type and as the type
  // expected of the address a call passes for its object.
  CpppTypeInfo* thisOf(CpppAst_Type_Class* cls) { return cls->pointerTo(context, nullptr); }
  // A non-static member function of cls taking one parameter.
  CpppObjectInfo* method(CpppAst_Type_Class* cls, const char* name, CpppTypeInfo* result, CpppTypeInfo* parameter,
                         CpppAst* access = CpppSpec::protectPublic) {
    // The function type carries the class, the type of `this` and the one declared parameter.
    // Calls with the same name and another parameter type therefore add overloads to the class.
    return member(cls, name, result->memberFunctionReturning(cls, thisOf(cls), parameter), CpppSpec::storageGFunction,
                  access);
  }
  // A function body scope of the file, current for what follows.
  void enterFreeFunction() {
    // The scope's owner is a function type, void without parameters, not a function object. The
    // tests enter it after their classes are defined, because it replaces the context's current
    // scope.
    CpppScope* body = scope(file, kScopeFunction);
    body->owner = voidType->functionReturning();
    context->currentScope = body;
  }
  // The tree is put together without the parser: the operator is son 0 and the qualified name son
  // 1. That is why the tests look for the bound overload under son(1).
  CpppAst* addressOfMember(const char* cls, const char* name) {
    return new CpppAst_AddrExpr(CpppExpressions::operatorNode("&"), qualified(cls, name));
  }
};

// ---------------------------------------------------------------- class objects

TEST_F(CallTest, AClassObjectIsCalledThroughItsOperatorFunction) {
  // The two overloads differ only in their parameter. For `obj(1)` the int one matches exactly
  // while the double one needs a conversion, so byInt is expected. Both are declared before
  // defineClass completes the class.
  CpppAst_Type_Class* a = completeClass("A");
  CpppObjectInfo* byInt = method(a, "operator()", longType, intType);
  method(a, "operator()", longType, doubleType);
  a->defineClass(context, EMPTY, a->classScope());
  declareVariable("obj", a);
  EXPECT_EQ(typeOf("obj(1)"), "long") << lines.str();
  // The operator function, the object's address, the argument.
  ASSERT_EQ(tree()->sonCount(), 3);
  // Son 0 is the chosen function itself and no longer the name `obj`. The object moves to son 1 as
  // its address, which has the type of the method's `this`, and the written argument follows it.
  EXPECT_EQ(tree()->son(0), byInt);
  EXPECT_STREQ(tree()->son(1)->kindName, "AddrExpr");
  EXPECT_EQ(tree()->son(1)->semExprType(), thisOf(a));
  EXPECT_STREQ(tree()->son(2)->kindName, "Integer");
  EXPECT_EQ(errorNumbers(), "");
}

// Covers the two ways the lookup of an operator function can fail: several candidates that are
// equally good, and none that can be used, whether the class has no operator at all or only
// unsuitable ones.
TEST_F(CallTest, AmbiguousOrMissingOperatorFunctions) {
  struct Row {
    bool withOperators;
    const char* object;
    const char* call;
    const char* errors;
  };
  // In the first row a char converts to long and to double, and neither conversion is better: 382.
  // In the second the class has no operator(): 383. In the third both overloads exist, but a
  // `pair` object converts to neither long nor double, which gives 383 as well.
  const Row rows[] = {{true, "both", "both('c')", "382"}, {false, "none", "none(1)", "383"}, {true, "pair", "pair(pair)", "383"}};
  int32_t n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    // Drops what the previous row reported, since the comparison below expects this row's number
    // and nothing else.
    takeMessages();
    // The rows run in one fixture and one file scope, so each takes a class name of its own: A0,
    // A1, A2.
    std::string name = "A" + std::to_string(n++);
    CpppAst_Type_Class* a = completeClass(name.c_str());
    if (row.withOperators) {
      method(a, "operator()", intType, longType);
      method(a, "operator()", intType, doubleType);
    }
    a->defineClass(context, EMPTY, a->classScope());
    declareVariable(row.object, a);
    resolve(row.call);
    EXPECT_EQ(errorNumbers(), row.errors) << lines.str();
    // With either message the call gets the undefined type, not the int that both overloads would
    // return.
    EXPECT_EQ(tree()->semExprType(), undefinedType);
  }
}

// ---------------------------------------------------------------- member addresses

TEST_F(CallTest, AMemberPointerTargetBindsTheOverloadItPointsTo) {
  CpppAst_Type_Class* a = completeClass("A");
  CpppObjectInfo* byInt = method(a, "f", intType, intType);
  CpppObjectInfo* byChar = method(a, "f", intType, charType);
  a->defineClass(context, EMPTY, a->classScope());
  enterFreeFunction();
  // One name, `A::f`, is resolved against two targets. Only the parameter in the target type
  // differs, so it alone has to decide between byInt and byChar.
  for (auto [parameter, expected] : {std::pair{intType, byInt}, {charType, byChar}}) {
    CpppTypeInfo* target = intType->memberFunctionReturning(a, thisOf(a), parameter)->memberPointerTo(a, context, nullptr);
    // A new tree is built for each target, because the check binds the name inside the tree it is
    // given and the first pass leaves it bound to byInt.
    resolveTree(addressOfMember("A", "f"));
    CpppAst* expression = holder->son(0);
    CpppResolveRequest request(holder, context);
    EXPECT_TRUE(target->checkMemberAddress(expression, request, true));
    // The binding is done in place: the name below the `&` now refers to the overload, and the
    // address expression takes the target's own type.
    EXPECT_EQ(expression->son(1)->getRefObject(), expected);
    EXPECT_EQ(expression->semExprType(), target);
    // A pointer to function never takes a member: true at once.
    EXPECT_TRUE(target->checkFunctionAddress(expression, request, true));
  }
  EXPECT_EQ(errorNumbers(), "");
}

TEST_F(CallTest, MemberAddressMessages) {
  CpppAst_Type_Class* a = completeClass("A");
  method(a, "hidden", intType, intType, CpppSpec::protectPrivate);
  method(a, "f", intType, charType);
  a->defineClass(context, EMPTY, a->classScope());
  enterFreeFunction();
  // `answer` and `errors` are independent. A private `hidden` is still the method the target asks
  // for, so 202 is reported and the answer stays true. For `f` only a char overload exists while
  // the target wants long, so nothing can be bound: 257 and false.
  struct Row {
    const char* name;
    CpppTypeInfo* parameter;
    bool answer;
    const char* errors;
    const char* text;
  };
  for (const Row& row : {Row{"hidden", intType, true, "202", "member `A::hidden(int)' is inaccessible"},
                         Row{"f", longType, false, "257", "Cannot find a method `int f(long)'"}}) {
    SCOPED_TRACE(row.name);
    takeMessages();
    CpppTypeInfo* target =
        intType->memberFunctionReturning(a, thisOf(a), row.parameter)->memberPointerTo(a, context, nullptr);
    resolveTree(addressOfMember("A", row.name));
    CpppResolveRequest request(holder, context);
    EXPECT_EQ(target->checkMemberAddress(holder->son(0), request, true), row.answer);
    EXPECT_EQ(errorNumbers(), row.errors);
    // The expected number is read back from the row with stoi, so a row here has to name exactly
    // one message.
    EXPECT_TRUE(reported(std::stoi(row.errors), row.text)) << lines.str();
  }
}

TEST_F(CallTest, AFunctionPointerTargetBindsOrReports) {
  // Only this overload of `scale` is kept in a variable, as it is the one the target `int
  // (*)(int)` must select. `only` takes and returns char, and `w` is a variable that already
  // points to a function of another type.
  CpppObjectInfo* byInt = function(file, "scale", intType->functionReturning(intType), CpppSpec::storageGFunction);
  file->declare(byInt, context);
  file->declare(function(file, "scale", intType->functionReturning(charType), CpppSpec::storageGFunction), context);
  file->declare(function(file, "only", charType->functionReturning(charType), CpppSpec::storageGFunction), context);
  declareVariable("w", longType->functionReturning(longType)->pointerTo(context, nullptr));
  CpppTypeInfo* target = intType->functionReturning(intType)->pointerTo(context, nullptr);
  // The `report` flag changes the answer as well as the output. For `only`, a mismatch gives false
  // and 257 with the flag set, but true and no message without it. The same holds for `w` with
  // 300.
  struct Row {
    const char* expression;
    bool report;
    bool answer;
    const char* errors;
  };
  for (const Row& row : {Row{"scale", true, true, ""}, Row{"&scale", true, true, ""}, Row{"only", true, false, "257"},
                         Row{"only", false, true, ""}, Row{"w", true, false, "300"}, Row{"w", false, true, ""}}) {
    SCOPED_TRACE(row.expression);
    takeMessages();
    resolve(row.expression);
    CpppResolveRequest request(holder, context);
    EXPECT_EQ(target->checkFunctionAddress(tree(), request, row.report), row.answer);
    EXPECT_EQ(errorNumbers(), row.errors) << lines.str();
    // Only the `scale` rows end in a binding. With and without the `&`, the root of the tree must
    // answer with the same function and the same target type.
    if (std::string(row.expression).find("scale") != std::string::npos) {
      EXPECT_EQ(tree()->getRefObject(), byInt);
      EXPECT_EQ(tree()->semExprType(), target);
    }
  }
}

// ---------------------------------------------------------------- member-pointer lowering

class LoweringTest : public CallTest {
 protected:
  // Gives class A one member for each way a member pointer can be filled: a data member, a virtual
  // function and an ordinary function. The function scope is entered last, once both classes are
  // defined.
  void SetUp() override {
    CallTest::SetUp();
    // The record every member-pointer value lowers into.
    ptom = completeClass("_ptom");
    for (const char* field : {"_offset", "_vidx"}) member(ptom, field, intType, CpppSpec::storageField);
    member(ptom, "_pmeth", voidType->pointerTo(context, nullptr), CpppSpec::storageField);
    ptom->defineClass(context, EMPTY, ptom->classScope());
    a = completeClass("A");
    data = member(a, "count", intType, CpppSpec::storageField);
    virtualFunction = method(a, "spin", intType, intType);
    auto* fn = static_cast<CpppAst_Object_Function*>(virtualFunction);
    fn->setVirtualSpec(CpppSpec::specVirtual);
    // Set by hand, so that the lowering has a known index to store: the 2 appears again in the
    // expected text `_vidx=Integer2`.
    fn->virtualIndex = 2;
    plainFunction = method(a, "stop", intType, intType);
    a->defineClass(context, EMPTY, a->classScope());
    enterFreeFunction();
  }
  // The statements of a lowering, as their kinds and the temporary's name.
  std::vector<std::string> lower(const char* name, CpppTypeInfo* target, std::string& temporary) {
    resolveTree(addressOfMember("A", name));
    CpppRefList statements;
    CpppResolveRequest request(holder, context);
    // The lowering gives back two things: the statements, appended to the list, and an expression
    // that names the temporary they fill. The expression has the member pointer's type, so it can
    // stand where the address stood.
    CpppAst* result = target->lowerMemberPointer(holder->son(0), statements, request);
    temporary = result->getIdentifier().text();
    EXPECT_EQ(result->semExprType(), target);
    std::vector<std::string> kinds;
    CpppRefListIter it;
    for (it.start(statements); it.valid(); it.next()) {
      CpppAst* s = it.current();
      std::string kind = s->kindName.c_str();
      if (kind == "ExprStmt") kind += std::string(":") + s->son(0)->kindName.c_str();
      // In an assignment son 1 is the member access on the left, whose own son 2 is the field's
      // name, and son 2 is the value. Storing index 2 thus reads `ExprStmt:BinaryExpr
      // _vidx=Integer2`. Only integers add their value; other sources show just their kind.
      if (kind == "ExprStmt:BinaryExpr") {
        kind += std::string(" ") + s->son(0)->son(1)->son(2)->getIdentifier().text() + "=" + s->son(0)->son(2)->kindName.c_str();
        if (std::string_view(s->son(0)->son(2)->kindName) == "Integer")
          kind += std::to_string(static_cast<CpppAst_Integer*>(s->son(0)->son(2))->value);
      }
      kinds.push_back(kind);
      // The statements hang in no tree, so they are handed to `owned` like the other nodes the
      // tests keep outside the holder.
      owned.push_back(s);
    }
    return kinds;
  }
  CpppAst_Type_Class* ptom = nullptr;
  CpppAst_Type_Class* a = nullptr;
  CpppObjectInfo* data = nullptr;
  CpppObjectInfo* virtualFunction = nullptr;
  CpppObjectInfo* plainFunction = nullptr;
};

TEST_F(LoweringTest, EachMemberKindSetsItsField) {
  // `spin` and `stop` have the same signature and share this target type. The difference between
  // `_vidx` and `_pmeth` must therefore come from the member found, not from the type asked for.
  CpppTypeInfo* method = intType->memberFunctionReturning(a, thisOf(a), intType)->memberPointerTo(a, context, nullptr);
  CpppTypeInfo* field = intType->memberPointerTo(a, context, nullptr);
  struct Row {
    const char* member;
    CpppTypeInfo* target;
    const char* assignment;
  };
  std::vector<std::string> names;
  for (const Row& row : {Row{"spin", method, "ExprStmt:BinaryExpr _vidx=Integer2"},
                         Row{"stop", method, "ExprStmt:BinaryExpr _pmeth=AddrExpr"},
                         Row{"count", field, "ExprStmt:BinaryExpr _offset=Offsetof"}}) {
    SCOPED_TRACE(row.member);
    std::string temporary;
    std::vector<std::string> kinds = lower(row.member, row.target, temporary);
    // Each lowering is a declaration, a call and one assignment, in that order. Just one of the
    // three fields is assigned after the call, whichever kind of member is taken.
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0], "DeclStmt");
    EXPECT_EQ(kinds[1], "ExprStmt:CallExpr");
    EXPECT_EQ(kinds[2], row.assignment);
    // rfind with start position 0 can match only at the front, which makes this a test of the
    // prefix; the rest of the name is left open.
    EXPECT_EQ(temporary.rfind("_3temp_", 0), 0u) << temporary;
    names.push_back(temporary);
  }
  // Every lowering has a temporary of its own.
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[1], names[2]);
  EXPECT_EQ(errorNumbers(), "");
}

TEST_F(LoweringTest, TheOffsetOfADataMember) {
  CpppTypeInfo* field = intType->memberPointerTo(a, context, nullptr);
  // The literal only gives the holder a tree for the request to work on. The offset is computed
  // from `data`, which is passed in directly.
  resolveTree(new CpppAst_Integer(0));
  CpppResolveRequest request(holder, context);
  CpppAst* offset = field->memberAddressValue(data, request);
  owned.push_back(offset);
  ASSERT_STREQ(offset->kindName, "Offsetof");
  EXPECT_EQ(offset->semExprType(), intType);
  // The node keeps the class and a reference to the member rather than a computed number, so no
  // layout of A is needed here.
  EXPECT_EQ(offset->son(0), a);
  EXPECT_EQ(offset->son(1)->getRefObject(), data);
  EXPECT_EQ(errorNumbers(), "");
}

// ---------------------------------------------------------------- texts

TEST_F(CallTest, MessageTexts) {
  CpppAst_Type_Class* a = completeClass("A");
  CpppObjectInfo* f = method(a, "f", intType, charType);
  CpppObjectInfo* m = member(a, "m", intType, CpppSpec::storageField);
  CpppTypeInfo* pointer = intType->functionReturning(charType)->pointerTo(context, nullptr);
  // With the last argument true, the name stands in the declarator's place and the pointer is
  // dropped. With false the text is that of the pointer type, and the name passed in does not
  // appear.
  EXPECT_EQ(CpppAddresses::functionText(pointer, "f", true), "int f(char)");
  EXPECT_EQ(CpppAddresses::functionText(pointer, "f", false), "int (*)(char)");
  CpppTypeInfo* passer = intType->pointerTo(context, nullptr);
  // `passer` is used twice on purpose: as int* it becomes both result and parameter, then the
  // variable takes the pointer to that function type. The text must show the star in all three
  // places.
  passer = passer->functionReturning(passer)->pointerTo(context, nullptr);
  EXPECT_EQ(CpppAddresses::functionText(passer, "", false), "int* (*)(int*)");
  CpppTypeInfo* memberPointer = f->type->memberPointerTo(a, context, nullptr);
  EXPECT_EQ(CpppAddresses::functionText(memberPointer, "f", true), "int f(char)");
  EXPECT_EQ(CpppAddresses::qualifiedMemberText(m), "A::m");
  // The second argument puts the return type in front. A function's text includes its parameter
  // list, whereas the data member `m` is written as its qualified name alone.
  EXPECT_EQ(CpppAddresses::memberText(f, false, false), "A::f(char)");
  EXPECT_EQ(CpppAddresses::memberText(f, true, false), "int A::f(char)");
  EXPECT_EQ(CpppAddresses::memberText(m, false, false), "A::m");
}

// ---------------------------------------------------------------- the statement walker, copies

TEST_F(CallTest, TheKindCollectorStopsAtStatementsOfItsKindOnly) {
  // The tree stands for `1; if (4) { return 2; } return 3;`. The four literals differ, so it is
  // clear which of them a walk reaches.
  auto* inner = new CpppAst_ReturnStmt(new CpppAst_Integer(2));
  auto* outer = new CpppAst_ReturnStmt(new CpppAst_Integer(3));
  auto* list = new CpppAst_StmtList();
  list->addSon(new CpppAst_ExprStmt(new CpppAst_Integer(1)));
  list->addSon(new CpppAst_IfStmt(new CpppAst_TestExpr(new CpppAst_Integer(4)), new CpppAst_CmpdStmt(new CpppAst_StmtList(inner))));
  list->addSon(outer);
  auto* root = new CpppAst_CmpdStmt(list);
  owned.push_back(root);
  std::vector<CpppAst*> found;
  CpppKindCollector returns("ReturnStmt");
  for (returns.start(root); returns.valid(); returns.next()) found.push_back(returns.current());
  // The walk goes into the if's block before it moves on to the next statement, so the inner
  // return comes first, as in the source.
  EXPECT_EQ(found, (std::vector<CpppAst*>{inner, outer}));
  // Expressions are not statements: the literal inside the if's test
  // expression is not visited, the sons of statements are.
  CpppKindCollector integers("Integer");
  int32_t seen = 0;
  for (integers.start(root); integers.valid(); integers.next()) ++seen;
  // The three are 1, the son of the expression statement, and 2 and 3, the sons of the returns.
  // The 4 lies below the test expression and is not counted.
  EXPECT_EQ(seen, 3);
}

TEST_F(CallTest, CopiedLiteralsKeepTheirValues) {
  auto* integer = new CpppAst_Integer(7);
  auto* floating = new CpppAst_Float(2.5);
  auto* character = new CpppAst_Character('x');
  auto* boolean = new CpppAst_Boolean("true");
  for (CpppAst* node : std::vector<CpppAst*>{integer, floating, character, boolean}) owned.push_back(node);
  // The casts rely on copyTree giving a node of the same kind as its original. Originals and
  // copies are separate trees, so both sets are put into `owned`.
  auto* i = static_cast<CpppAst_Integer*>(integer->copyTree());
  auto* f = static_cast<CpppAst_Float*>(floating->copyTree());
  auto* c = static_cast<CpppAst_Character*>(character->copyTree());
  auto* b = static_cast<CpppAst_Boolean*>(boolean->copyTree());
  for (CpppAst* node : std::vector<CpppAst*>{i, f, c, b}) owned.push_back(node);
  EXPECT_EQ(i->value, 7);
  EXPECT_EQ(f->value, 2.5);
  EXPECT_EQ(c->value, 'x');
  // A boolean is built from its spelling, so the copy has to carry both the text and the value 1
  // that was derived from it.
  EXPECT_EQ(b->value, 1);
  EXPECT_EQ(b->spelling, "true");
}

// ---------------------------------------------------------------- inline expansion

class InlineTest : public SemTest {
 protected:
  // The holder is a member and is destroyed only after TearDown has ended. Its tree is released
  // here first, while the state that the base class takes down still exists.
  void TearDown() override {
    holder.releaseTree();
    CpppCalls::settings() = CpppCalls::Settings();
    SemTest::TearDown();
  }
  // The state of function f after the translation of text: 2 expanded,
  // 1 used (a call stayed), 3 both.
  int32_t stateOfF(const std::string& text, bool expand) {
    // The setting must be in place before the semantic pass, where calls are expanded or kept. The
    // error flag is cleared because an earlier source in the same test may have set it.
    CpppCalls::settings().expandInline = expand;
    cpppState().translationError = false;
    EXPECT_EQ(CpppParser::parseText(holder, CpppDiagSink(diag), text, "source.c"), 0) << lines.str();
    holder.semanticPass(CpppDiagSink(diag), false);
    // The answer comes from the first function object named `f` in the walk of the tree. A result
    // of -1 means that none was found, which no row expects.
    for (CpppAst* node : nodesOfKind(holder.root, "Object_Function"))
      if (std::string_view(node->asObjectInfo()->identifier.text()) == "f") return node->asObjectInfo()->functionState();
    return -1;
  }
  CpppParser holder;
};

TEST_F(InlineTest, WhichCallsExpand) {
  struct Row {
    const char* why;
    const char* source;
    bool expand;
    int32_t state;
  };
  // The state adds up as bits: in the recursion row the outer call expands (2) and `f(n - 1)`
  // stays (1), which makes 3. Several rows with 1 are cases where a plain copy would change the
  // meaning. The body `return g;` placed in main would read main's own g, which is 2. After `a &&`
  // with a equal to 0, f must not run at all, and sizeof does not evaluate its operand.
  const Row rows[] = {
      {"simple", "inline int f(int x) { return x + 1; }\nint main() { int a = 1; a = f(a); return a; }\n", true, 2},
      {"without the setting", "inline int f(int x) { return x + 1; }\nint main() { int a = 1; a = f(a); return a; }\n",
       false, 1},
      {"void, in a return", "int n;\ninline void f() { n++; }\nvoid g() { return f(); }\nint main() { g(); return n; }\n",
       true, 2},
      {"a label", "inline int f(int x) { l: if (x > 0) { x--; goto l; } return x; }\nint main() { int a; a = f(3); return a; }\n",
       true, 1},
      {"a local static", "inline int f() { static int s; return s++; }\nint main() { int a; a = f(); return a; }\n", true, 1},
      {"an argument named like the parameter",
       "inline int f(int x) { return x; }\nint main() { int x = 1; x = f(x + 1); return x; }\n", true, 1},
      {"a global the call's scope hides", "int g;\ninline int f() { return g; }\nint main() { int g = 2; g = f(); return g; }\n",
       true, 1},
      {"after &&", "inline int f(int x) { return x; }\nint main() { int a = 0; if (a && f(a)) a = 2; return a; }\n", true, 1},
      {"in sizeof", "inline int f(int x) { return x; }\nint main() { int a = 0; a = sizeof(f(a)); return a; }\n", true, 1},
      {"a non-constant default", "int h();\ninline int f(int x = h()) { return x; }\nint main() { int a; a = f(); return a; }\n",
       true, 1},
      {"a global initializer", "inline int f() { return 1; }\nint g = f();\nint main() { return g; }\n", true, 1},
      {"recursion: the outer call expands, its own call stays",
       "inline int f(int n) { return n > 0 ? f(n - 1) : 0; }\nint main() { int a = 2; a = f(a); return a; }\n", true, 3},
      {"declared before, defined after the call",
       "inline int f(int x);\nint main() { int a = 1; a = f(a); return a; }\nint f(int x) { return x; }\n", true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row is a translation unit of its own, as all the sources define `f` and `main`. The old
    // tree goes first, then the state of the unit, and a new context is set before the next parse.
    holder.releaseTree();
    CpppSemantics::endTranslationUnit();
    context = new CpppSemContext(CpppDiagSink(diag));
    EXPECT_EQ(stateOfF(row.source, row.expand), row.state);
    // A call that cannot be expanded is no error: the rows with state 1 must pass without one,
    // just like those that expand.
    EXPECT_EQ(lines.str().find("error"), std::string::npos) << lines.str();
    takeMessages();
  }
}

}  // namespace
