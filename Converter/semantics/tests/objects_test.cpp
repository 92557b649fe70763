// Object information: redeclarations and their messages, members seen
// through a base class, the function state, the pure check, folding.
#include "Converter/semantics/tests/SemFixture.h"

using namespace CpppTypes;

namespace {

using Objects = SemTest;

// One name goes through an extern declaration, a definition and a second definition in the same
// file scope. The return value of declare tells the outcomes apart: the existing object when the
// new declaration was absorbed into it, the argument itself when it was new or refused.
TEST_F(Objects, VariableRedeclarations) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  CpppObjectInfo* declared = variable(file, "x", intType, CpppSpec::storageExtern);
  EXPECT_EQ(file->declare(declared, context), declared);
  auto* value = new CpppAst_Integer(4);
  // The initializer is set on the record before the object is built from it. The checks below then
  // find that same node through the first object, so absorbing a definition carries over its
  // storage class and its value.
  CpppDeclInfo& definition = record(file, intType, CpppSpec::storageGlobal);
  definition.initializer = value;
  auto* defined = new CpppAst_Object_Variable(CpppIdent("x"), definition);
  EXPECT_EQ(file->declare(defined, context), declared);  // one object: the extern absorbs the definition
  EXPECT_EQ(declared->storageClass(), CpppSpec::storageGlobal);
  EXPECT_EQ(declared->definition(), value);
  EXPECT_TRUE(declared->hasInitializer());
  EXPECT_EQ(takeMessages(), "");
  // This definition has no initializer and still counts as a second one, because the object it
  // meets has already become storageGlobal. The refused object is returned with undefinedType and
  // semError set, so later code can recognise it.
  CpppObjectInfo* again = variable(file, "x", intType, CpppSpec::storageGlobal);
  EXPECT_EQ(file->declare(again, context), again);
  EXPECT_TRUE(reported(205, "`x' is already defined"));
  EXPECT_EQ(again->type, undefinedType);
  EXPECT_TRUE(again->semError);
  // The test made this node and deletes it itself, after the last check that reads it through
  // definition().
  CpppAst::deleteNode(value);
}

// Calls redeclarationMatch directly, without declare, so the result code and the message can be
// checked apart. The two are independent: a conflict between typedefs reports nothing here, while
// 221 comes with kRedeclSame and 218 with kRedeclOverload.
TEST_F(Objects, RedeclarationMatchResults) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  CpppTypeInfo* fi = intType->functionReturning(intType);
  CpppTypeInfo* fc = intType->functionReturning(charType);
  CpppTypeInfo* ci = charType->functionReturning(intType);
  struct Case {
    const char* what;
    CpppObjectInfo* existing;
    CpppObjectInfo* fresh;
    int32_t result;
    int message;  // 0: none
  } cases[] = {
      {"typedef repeated", new CpppAst_Object_Typedef(CpppIdent("t"), record(file, intType)),
       new CpppAst_Object_Typedef(CpppIdent("t"), record(file, intType)), kRedeclSame, 0},
      {"typedef of another type", new CpppAst_Object_Typedef(CpppIdent("t"), record(file, intType)),
       new CpppAst_Object_Typedef(CpppIdent("t"), record(file, charType)), kRedeclConflict, 0},
      {"same function", function(file, "f", fi), function(file, "f", fi), kRedeclSame, 0},
      {"overload", function(file, "f", fi), function(file, "f", fc), kRedeclOverload, 0},
      {"result only", function(file, "f", fi), function(file, "f", ci), kRedeclOverload, 218},
      {"static then global", function(file, "f", fi, CpppSpec::storageSFunction),
       function(file, "f", fi, CpppSpec::storageGFunction), kRedeclSame, 221},
      {"extern then global", function(file, "f", fi, CpppSpec::storageEFunction),
       function(file, "f", fi, CpppSpec::storageGFunction), kRedeclSame, 0},
  };
  // All the objects of the table exist before the first row runs, so the messages are emptied at
  // the start of each row. Text left from building them or from the row before would otherwise be
  // counted against this one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    takeMessages();
    EXPECT_EQ(c.existing->redeclarationMatch(c.fresh, context), c.result);
    std::string text = takeMessages();
    // The number is searched for with its surrounding blanks and colon, as in " T218 : ", so a
    // longer number that starts with the same digits does not match.
    if (c.message)
      EXPECT_NE(text.find(" T" + std::to_string(c.message) + " : "), std::string::npos) << text;
    else
      EXPECT_EQ(text, "");
  }
  takeMessages();
  // A match that returns kRedeclSame may also change the existing object: the extern function
  // takes the storage class of the global declaration that follows it.
  CpppObjectInfo* e = function(file, "g", fi, CpppSpec::storageEFunction);
  e->redeclarationMatch(function(file, "g", fi, CpppSpec::storageGFunction), context);
  EXPECT_EQ(e->storageClass(), CpppSpec::storageGFunction);
  // 218 names both functions with their result types.
  CpppObjectInfo* h = function(file, "h", fi);
  // The new declaration comes first in the message and the existing one second: h was declared as
  // returning int, and the one passed in returns char.
  h->redeclarationMatch(function(file, "h", ci), context);
  EXPECT_TRUE(reported(218, "`char h(int)': overloaded function differs from `int h(int)' only by return type"))
      << lines.str();
}

// An array declared without a bound and with one is one object of the
// complete type, in either order; an extern declaration after a file-scope
// definition leaves the definition as it was; any other difference of
// type, and the same pair in a class or a block, is a conflict.
TEST_F(Objects, ArrayBoundsAndExternDeclarationsOfOneVariable) {
  using namespace CpppSpec;
  CpppScope* file = scope(context->currentScope, kScopeFile);
  // The class and block scopes hang below the file scope. They let the table repeat pairs that
  // merge at file scope, such as t[] with t[2], in places where the same pair must conflict.
  CpppScope* members = scope(file, kScopeClass);
  CpppScope* block = scope(file, kScopeBlock);
  CpppTypeInfo* open = intType->openArrayOf(context, nullptr);
  CpppTypeInfo* two = intType->arrayOf(2, context, nullptr, false);
  CpppTypeInfo* three = intType->arrayOf(3, context, nullptr, false);
  // The const goes on the element before the arrays are built over it. constOpen therefore differs
  // from open in its element type, and a bound cannot make up for that: `extern int t[]` against
  // `const int t[4]` stays a conflict.
  CpppTypeInfo* constInt = intType->typeQualify(true, false, nullptr, nullptr, nullptr);
  CpppTypeInfo* constOpen = constInt->openArrayOf(context, nullptr);
  CpppTypeInfo* constFour = constInt->arrayOf(4, context, nullptr, false);
  // Only the outer bound is left out here: rows is int[][3] and twoRows is int[2][3], so both have
  // the same element type, int[3], and can be merged.
  CpppTypeInfo* rows = three->openArrayOf(context, nullptr);
  CpppTypeInfo* twoRows = three->arrayOf(2, context, nullptr, false);
  CpppTypeInfo* longOpen = longType->openArrayOf(context, nullptr);
  // In the rows that expect kRedeclConflict the two columns for the state afterwards repeat the
  // first declaration, since a refused redeclaration must leave the existing object untouched. In
  // the merging rows they hold the type with the bound, whichever declaration brought it.
  struct Case {
    const char* what;
    CpppScope* where;
    CpppTypeInfo* firstType;
    CpppAst* firstStorage;
    CpppTypeInfo* secondType;
    CpppAst* secondStorage;
    int32_t result;
    CpppTypeInfo* typeAfter;    // the existing object's type afterwards
    CpppAst* storageAfter;      // and its storage class
  } cases[] = {
      {"extern int t[]; int t[2];", file, open, storageExtern, two, storageGlobal, kRedeclSame, two, storageGlobal},
      {"int t[2]; extern int t[];", file, two, storageGlobal, open, storageExtern, kRedeclSame, two, storageGlobal},
      {"static int t[2]; extern int t[];", file, two, storageStatic, open, storageExtern, kRedeclSame, two,
       storageStatic},
      {"extern int t[2]; extern int t[];", file, two, storageExtern, open, storageExtern, kRedeclSame, two,
       storageExtern},
      {"extern const int t[]; const int t[4]", file, constOpen, storageExtern, constFour, storageStatic, kRedeclSame,
       constFour, storageStatic},
      {"extern int t[][3]; int t[2][3];", file, rows, storageExtern, twoRows, storageGlobal, kRedeclSame, twoRows,
       storageGlobal},
      {"int x; extern int x;", file, intType, storageGlobal, intType, storageExtern, kRedeclSame, intType,
       storageGlobal},
      {"extern int t[2]; int t[3];", file, two, storageExtern, three, storageGlobal, kRedeclConflict, two,
       storageExtern},
      {"extern long t[]; int t[3];", file, longOpen, storageExtern, three, storageGlobal, kRedeclConflict, longOpen,
       storageExtern},
      {"extern int t[]; const int t[4];", file, open, storageExtern, constFour, storageStatic, kRedeclConflict, open,
       storageExtern},
      {"int t[2]; int t[];", file, two, storageGlobal, open, storageGlobal, kRedeclConflict, two, storageGlobal},
      {"int t[]; int t[2]; as members", members, open, storageField, two, storageField, kRedeclConflict, open,
       storageField},
      {"int x; static int x; as members", members, intType, storageField, intType, storageExtern, kRedeclConflict,
       intType, storageField},
      {"int x; extern int x; in a block", block, intType, storageAuto, intType, storageExtern, kRedeclConflict,
       intType, storageAuto},
  };
  // Each row builds its own pair of objects, because a successful match rewrites the existing one.
  // The types are compared as pointers: the object must end up with the very type node of one of
  // its declarations, not merely an equal one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CpppObjectInfo* existing = variable(c.where, "t", c.firstType, c.firstStorage);
    CpppObjectInfo* fresh = variable(c.where, "t", c.secondType, c.secondStorage);
    EXPECT_EQ(existing->redeclarationMatch(fresh, context), c.result);
    EXPECT_EQ(existing->type, c.typeAfter) << existing->type->typeText();
    EXPECT_EQ(existing->storageClass(), c.storageAfter);
    // Conflicts are silent too: redeclarationMatch only returns the code for them, so a caller
    // that needs a message has to see to it.
    EXPECT_EQ(takeMessages(), "");
  }
}

// Default arguments of two declarations of one function.
TEST_F(Objects, DefaultArgumentsOfRedeclarations) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  // Two int parameters, so every list of defaults below has two places.
  CpppTypeInfo* f2 = voidType->functionReturning(intType, intType);
  // A parameter without a default still takes up a place in the list, filled with emptyExpr. The
  // position of a son is thus the index of its parameter, counted from 0, while the messages count
  // arguments from 1.
  auto defaults = [&](CpppAst* first, CpppAst* second) {
    auto* list = new CpppAst_ExprList();
    list->addSon(first ? first : CpppSpec::emptyExpr);
    list->addSon(second ? second : CpppSpec::emptyExpr);
    return list;
  };
  // Each call makes a separate function object with its own list, so a default merged into one
  // declaration does not show up in the other. The expression nodes inside the lists may still be
  // shared.
  auto declaredWith = [&](CpppAst* list) {
    CpppDeclInfo& r = record(file, f2);
    r.defaultArguments = list;
    return new CpppAst_Object_Function(CpppIdent("f"), r);
  };
  auto* one = new CpppAst_Integer(1);
  auto* two = new CpppAst_Integer(2);
  // This node has the same value as one but is a different node. It separates a comparison of
  // nodes from a comparison of values.
  auto* other = new CpppAst_Integer(1);
  // The same nodes twice are no second initialisation; two nodes are.
  CpppObjectInfo* a = declaredWith(defaults(one, two));
  EXPECT_EQ(a->redeclarationMatch(declaredWith(defaults(one, two)), context), kRedeclSame);
  EXPECT_EQ(takeMessages(), "");
  CpppObjectInfo* b = declaredWith(defaults(one, nullptr));
  // Both declarations give the first parameter the value 1, yet 219 is reported, because the
  // defaults are two nodes. Equal values do not excuse a repeated default.
  b->redeclarationMatch(declaredWith(defaults(other, nullptr)), context);
  EXPECT_TRUE(reported(219, "Multiple initializations given for argument `1' of function `f'")) << lines.str();
  takeMessages();
  // A default for the first parameter only, then a redeclaration without:
  // argument 2 must be initialised.
  CpppObjectInfo* c = declaredWith(defaults(one, nullptr));
  // The first parameter keeps its default from the earlier declaration and the second has none in
  // either. A parameter after a defaulted one must have a default itself, so the message names
  // argument 2.
  c->redeclarationMatch(declaredWith(defaults(nullptr, nullptr)), context);
  EXPECT_TRUE(reported(380, "Argument `2' must be initialized for function `f'")) << lines.str();
  takeMessages();
  // A missing default is taken from the new declaration.
  CpppObjectInfo* d = declaredWith(defaults(nullptr, nullptr));
  // The default for the second parameter arrives with the later declaration and is stored as the
  // same node at son 1 of the existing list. The first parameter may stay without one, since it
  // stands before the defaulted one.
  d->redeclarationMatch(declaredWith(defaults(nullptr, other)), context);
  EXPECT_EQ(d->definition()->son(1), other);
  // An ellipsis after a defaulted parameter needs none.
  CpppTypeInfo* withEllipsis = voidType->functionReturning(intType, ellipsisType);
  CpppDeclInfo& r1 = record(file, withEllipsis);
  r1.defaultArguments = defaults(one, nullptr);
  CpppDeclInfo& r2 = record(file, withEllipsis);
  r2.defaultArguments = defaults(nullptr, nullptr);
  // The check below is that 380 is absent, so earlier text has to be cleared first or it could
  // fail for the wrong reason.
  takeMessages();
  (new CpppAst_Object_Function(CpppIdent("v"), r1))
      ->redeclarationMatch(new CpppAst_Object_Function(CpppIdent("v"), r2), context);
  EXPECT_FALSE(reported(380));
}

// The marks add up as bits: 1 and then 2 give 3. A mark of 4 is not taken in, and the state stays
// 3 instead of becoming 7.
TEST_F(Objects, FunctionStateMarks) {
  CpppObjectInfo* f = function(context->currentScope, "f", intType->functionReturning());
  f->markFunctionState(1);
  f->markFunctionState(2);
  EXPECT_EQ(f->functionState(), 3);
  f->markFunctionState(4);
  EXPECT_EQ(f->functionState(), 3);
  CpppObjectInfo* v = variable(context->currentScope, "v", intType);
  v->markFunctionState(1);  // not a function: nothing
  EXPECT_EQ(v->functionState(), 0);
}

// The qualified protection reads "none" until a lookup stores one of the
// access singletons; a node that is none of them is refused and changes
// nothing.
TEST_F(Objects, QualifiedProtectionKeepsTheAccessSingletonStored) {
  CpppObjectInfo* v = variable(context->currentScope, "v", intType);
  EXPECT_EQ(v->qualifiedProtection(), CpppSpec::protectNone);
  // The list ends on protectProtected and not on protectNone. The refused call that follows can
  // then be told apart from one that resets the value to its initial state.
  for (CpppAst* access : {CpppSpec::protectPublic, CpppSpec::protectProtected, CpppSpec::protectPrivate,
                          CpppSpec::protectNoAccess, CpppSpec::protectNone, CpppSpec::protectProtected}) {
    EXPECT_TRUE(v->qualProtection(access));
    EXPECT_EQ(v->qualifiedProtection(), access);
  }
  // accessPublic is a different node from protectPublic. The function accepts the protect nodes
  // listed above and answers false for this one, leaving the last stored value in place.
  EXPECT_FALSE(v->qualProtection(CpppSpec::accessPublic));
  EXPECT_EQ(v->qualifiedProtection(), CpppSpec::protectProtected);
}

// The pure specifier is judged while the function object is being constructed, so the flags must
// be on the record before that. The message is already there right after the constructor, with no
// call to declare.
TEST_F(Objects, PureOnlyOnVirtualFunctions) {
  auto* cls = classType("C", context->currentScope);
  CpppTypeInfo* thisPointer = cls->pointerTo(context, nullptr);
  CpppTypeInfo* m = voidType->memberFunctionReturning(cls, thisPointer);
  CpppDeclInfo& plain = record(cls->classScope(), m);
  plain.pureSeen = 1;
  auto* notVirtual = new CpppAst_Object_Function(CpppIdent("f"), plain);
  EXPECT_TRUE(reported(222, "f pure specifier only applies to virtual function - specifier ignored"));
  EXPECT_EQ(notVirtual->pureSpec(), CpppSpec::specNotPure);
  CpppDeclInfo& virtualOne = record(cls->classScope(), m);
  // Both flags are set before construction; pureSeen alone would take the path of f above and be
  // ignored with message 222.
  virtualOne.pureSeen = virtualOne.virtualSeen = 1;
  auto* pure = new CpppAst_Object_Function(CpppIdent("g"), virtualOne);
  EXPECT_EQ(pure->pureSpec(), CpppSpec::specPure);
  // Construction also enters the pure function in the registers of its class scope. The counts are
  // 1 and not 2, which shows that the refused f was not entered.
  EXPECT_EQ(cls->classScope()->registers().pureFunctions[0].count, 1);
  EXPECT_EQ(cls->classScope()->registers().pureFunctions[1].count, 1);
}

TEST_F(Objects, DefiningAFunctionTwice) {
  // The text names the function, a member with its class (a constructor
  // and a destructor by the class's name), and keeps a class parameter's
  // name.
  auto* cls = classType("C", context->currentScope);
  CpppTypeInfo* member = voidType->memberFunctionReturning(cls, cls->pointerTo(context, nullptr));
  // The scope and the name give the expected text: "constructorclass C" is printed as C::C and
  // "destructorclass C" as C::~C. Functions outside a class are printed without a qualifier.
  struct Case {
    CpppScope* scope;
    const char* name;
    CpppTypeInfo* type;
    const char* text;
  } cases[] = {
      {context->currentScope, "f", intType->functionReturning(charType), "Function `int f(char)' already has a body"},
      {cls->classScope(), "m", member, "Function `void C::m()' already has a body"},
      {cls->classScope(), "constructorclass C", member, "Function `void C::C()' already has a body"},
      {cls->classScope(), "destructorclass C", member, "Function `void C::~C()' already has a body"},
      {context->currentScope, "g", voidType->functionReturning(cls->addressOf(context, nullptr)),
       "Function `void g(C &)' already has a body"},
  };
  for (const Case& c : cases) {
    CpppObjectInfo* f = function(c.scope, c.name, c.type);
    auto* body = new CpppAst_FctDecl();
    // The first call attaches the body and the second passes the same node again. It is still
    // reported, so what counts is that a body exists, not that a different one is offered.
    f->fctDefine(context, body);
    EXPECT_EQ(f->functionDefinition(), body);
    f->fctDefine(context, body);
    EXPECT_TRUE(reported(207, c.text)) << lines.str();
    // The body is deleted by the test, with its shared mark cleared first. The function object was
    // holding this node, so it must not be asked for its definition after this point.
    body->clearShared();
    CpppAst::deleteNode(body);
  }
}

// A member's protection in the base is combined with the access of the derivation, and the
// stricter one wins: public through protected gives protected, and protected through public stays
// protected. Private becomes no access, none stays none, and accessVirtual leaves a public member
// public.
TEST_F(Objects, InheritedAccess) {
  using namespace CpppSpec;
  struct Case {
    CpppAst* source;
    CpppAst* derivation;
    CpppAst* inherited;
  } cases[] = {
      {protectPrivate, protectPublic, protectNoAccess},   {protectNoAccess, protectPublic, protectNoAccess},
      {protectNone, protectPrivate, protectNone},         {protectPublic, protectPublic, protectPublic},
      {protectPublic, protectProtected, protectProtected}, {protectPublic, protectPrivate, protectPrivate},
      {protectProtected, protectPublic, protectProtected}, {protectProtected, protectPrivate, protectPrivate},
      {protectPublic, accessVirtual, protectPublic},
  };
  // The casts serve only the failure text, but they require each source and derivation in the
  // table to be a CpppAst_Specifier.
  for (const Case& c : cases)
    EXPECT_EQ(CpppAst_Object_Inherited::inheritedAccess(c.source, c.derivation), c.inherited)
        << static_cast<CpppAst_Specifier*>(c.source)->text << " / "
        << static_cast<CpppAst_Specifier*>(c.derivation)->text;
}

// A derived class's function meets the member of the same name inherited
// from its base.
TEST_F(Objects, OverridesAndHiding) {
  auto* base = classType("B", context->currentScope);
  CpppTypeInfo* baseThis = base->pointerTo(context, nullptr);
  // The function is typed with a this pointer to B, while the overriding ones below have a this
  // pointer to their own class. Comparing parameter lists must therefore leave the this pointer
  // aside, or no override would be found.
  CpppDeclInfo& virtualRecord = record(base->classScope(), intType->memberFunctionReturning(base, baseThis, intType));
  virtualRecord.virtualSeen = 1;
  auto* baseF = new CpppAst_Object_Function(CpppIdent("f"), virtualRecord);
  // The index is set by hand, so that the function in E can be seen to take it over from the base.
  baseF->virtualIndex = 2;
  base->classScope()->declare(baseF, context);
  auto* g = function(base->classScope(), "g", voidType->memberFunctionReturning(base, baseThis));
  base->classScope()->declare(g, context);
  // Every call makes a new class deriving publicly from B, which already holds f and g at this
  // point. Separate classes keep the rejected f of the first case out of the second.
  auto derivedClass = [&](const char* name) {
    auto* derived = classType(name, context->currentScope);
    derived->classScope()->inheritMembers(context, base, CpppSpec::accessPublic, false);
    return derived;
  };
  // Same parameters, another result: 217.
  auto* d1 = derivedClass("D");
  CpppTypeInfo* d1This = d1->pointerTo(context, nullptr);
  // The parameter list (int) is the one of B::f and only the result differs, char instead of int.
  // This is reported, and the function is not treated as an override.
  CpppObjectInfo* wrong = function(d1->classScope(), "f", charType->memberFunctionReturning(d1, d1This, intType));
  d1->classScope()->declare(wrong, context);
  EXPECT_TRUE(reported(217, "`D::f': overriding virtual function differs from `B::f' only by return type or calling convention"))
      << lines.str();
  EXPECT_FALSE(static_cast<CpppAst_Object_Function*>(wrong)->overridesVirtual);
  // Same parameters and result: an override taking the virtual index.
  takeMessages();
  auto* d2 = derivedClass("E");
  CpppTypeInfo* d2This = d2->pointerTo(context, nullptr);
  CpppObjectInfo* right = function(d2->classScope(), "f", intType->memberFunctionReturning(d2, d2This, intType));
  d2->classScope()->declare(right, context);
  EXPECT_EQ(takeMessages(), "");
  // No virtual mark was put on this function in the test; it becomes virtual by overriding a
  // virtual one.
  EXPECT_EQ(static_cast<CpppAst_Object_Function*>(right)->virtualSpec(), CpppSpec::specVirtual);
  EXPECT_EQ(right->virtualIndex, 2);
  EXPECT_TRUE(right->overridesVirtual);
  // Another parameter list hides the base function by name: it is erased
  // and no longer found.
  CpppObjectInfo* other = function(d2->classScope(), "g", voidType->memberFunctionReturning(d2, d2This, intType));
  // This g takes an int and B::g takes nothing, so the two are not the same function, and the name
  // alone decides that the inherited one is hidden.
  d2->classScope()->declare(other, context);
  CpppObjectInfo* found = d2->classScope()->lookup(CpppIdent("g"), false, false);
  EXPECT_EQ(found, other);
  // Functions of one name are chained through next, so the whole chain is walked. An entry for an
  // inherited member need not be g itself, which is why finalSource() is compared and not the
  // entry.
  for (CpppObjectInfo* o = found; o; o = o->next) EXPECT_NE(o->finalSource(), g);
}

// Folding a built-in operator call on constants.
class Folding : public SemTest {
 protected:
  // Builds a built-in operator function and a call to it, then asks the function to fold the call.
  // The parameter types are read from son 0 of the left operand, so that operand must carry its
  // type there, and a binary operator uses it for both parameters. Without a right operand the
  // call is unary. A folded node belongs to the caller, who deletes it.
  CpppAst* fold(const char* op, CpppTypeInfo* result, CpppAst* left, CpppAst* right = nullptr) {
    CpppTypeInfo* argument = left->son(0)->asTypeInfo();
    CpppTypeInfo* type = right ? result->functionReturning(argument, argument) : result->functionReturning(argument);
    CpppIdent code;
    code.setConcat("operator", op);
    // This name node is kept in the fixture's names, and the call gets a name node of its own. The
    // call is deleted separately in TearDown, so the two must not share one.
    auto* codeNode = new CpppAst_SimpleName(code);
    names.push_back(codeNode);
    auto* builtin = new CpppAst_Object_BuiltinFunction(code, record(context->currentScope, type), codeNode);
    auto* call = right ? static_cast<CpppAst*>(new CpppAst_BinaryExpr(new CpppAst_SimpleName(code), left, right))
                       : new CpppAst_UnaryExpr(new CpppAst_SimpleName(code), left);
    CpppAst* folded = builtin->foldConstantCall(call);
    // The call is kept whether or not it could be folded, and stays alive while the test looks at
    // the result.
    calls.push_back(call);
    return folded;
  }
  // The type is added as son 0, where fold reads the operand type and where the tests look for the
  // type of a result.
  CpppAst* integer(int32_t v, CpppTypeInfo* t = intType) { return (new CpppAst_Integer(v))->addSon(t); }
  CpppAst* real(double v) { return (new CpppAst_Float(v))->addSon(doubleType); }
  // The calls are deleted before the base class tears down, while the rest of the fixture is still
  // in place.
  void TearDown() override {
    for (CpppAst* call : calls) CpppAst::deleteNode(call);
    SemTest::TearDown();
  }
  std::vector<CpppAst*> calls;
};

TEST_F(Folding, IntegerCalls) {
  // For a unary row b is not passed on and only appears in the trace. The type serves for operands
  // and result alike, and its signedness selects the kind of division and shift: -8 >> 1 is -4 as
  // int, but 0xFFFFFFF8 >> 1 is 0x7FFFFFFC, or 2147483644, as unsigned.
  struct Case {
    const char* op;
    int32_t a, b;
    bool binary;
    CpppTypeInfo* type;
    bool folded;
    int32_t value;
  } cases[] = {
      {"+", 2, 3, true, intType, true, 5},
      {"+", INT32_MAX, 1, true, intType, true, INT32_MIN},  // wraps
      {"*", 65536, 65536, true, intType, true, 0},
      {"-", INT32_MIN, 1, true, intType, true, INT32_MAX},
      {"/", 7, -2, true, intType, true, -3},                // toward zero
      {"/", 5, 0, true, intType, false, 0},
      {"/", INT32_MIN, -1, true, intType, false, 0},
      {"/", -2, 2, true, unsignedIntType, true, 2147483647},  // unsigned: 0xFFFFFFFE / 2
      {"<<", 1, 33, true, intType, true, 2},                // count modulo 32
      {"<<", 1, 31, true, intType, true, INT32_MIN},
      {">>", -8, 1, true, intType, true, -4},               // arithmetic for a signed result
      {">>", -8, 1, true, unsignedIntType, true, 2147483644},
      {"|", 12, 3, true, intType, true, 15},
      {"&", 12, 4, true, intType, true, 4},
      {"^", 12, 4, true, intType, true, 8},
      {"%", 7, 2, true, intType, false, 0},
      {"-", INT32_MIN, 0, false, intType, true, INT32_MIN},
      {"~", 0, 0, false, intType, true, -1},
      {"!", 0, 0, false, intType, true, 1},
      {"!", 5, 0, false, intType, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    CpppAst* folded = c.binary ? fold(c.op, c.type, integer(c.a, c.type), integer(c.b, c.type))
                               : fold(c.op, c.type, integer(c.a, c.type));
    // A division by zero, INT32_MIN / -1, whose result 2147483648 does not fit, and the operator %
    // are left unfolded. Such a row gives EMPTY, so there is no result to read or delete.
    if (!c.folded) {
      EXPECT_EQ(folded, EMPTY);
      continue;
    }
    // This stops the test if the node is of another kind, before its value is read as an integer.
    ASSERT_STREQ(folded->kindName, "Integer");
    int32_t value = 0;
    EXPECT_TRUE(folded->getIntConstant(value));
    EXPECT_EQ(value, c.value);
    // The result must carry its type as well, as the same type node, or it could not stand in for
    // the call it replaces.
    EXPECT_EQ(folded->son(0), c.type);
    CpppAst::deleteNode(folded);
  }
}

// The operands 1.5 and 2.0 and the results are exact in binary, so plain equality is enough here.
TEST_F(Folding, FloatingCalls) {
  CpppAst* sum = fold("+", doubleType, real(1.5), real(2.0));
  double value = 0;
  ASSERT_TRUE(sum->getFloatConstant(value));
  EXPECT_EQ(value, 3.5);
  CpppAst::deleteNode(sum);
  CpppAst* negated = fold("-", doubleType, real(1.5));
  ASSERT_TRUE(negated->getFloatConstant(value));
  EXPECT_EQ(value, -1.5);
  CpppAst::deleteNode(negated);
  EXPECT_EQ(fold("/", doubleType, real(1.0), real(0.0)), EMPTY);  // not a finite number
  // Both operands are finite, but the product 1e600 is far beyond the range of a double, so the
  // result would be infinite and the call stays as it is.
  EXPECT_EQ(fold("*", doubleType, real(1e300), real(1e300)), EMPTY);
  // The operand is a double and the result an int: the folded node is read with getIntConstant,
  // and !0.0 gives 1.
  CpppAst* notZero = fold("!", intType, real(0.0));
  int32_t truth = 0;
  ASSERT_TRUE(notZero->getIntConstant(truth));
  EXPECT_EQ(truth, 1);
  CpppAst::deleteNode(notZero);
}

// Both operands are integer constants, so only the operator itself can be the reason for the
// refusal.
TEST_F(Folding, CallsNeverFolded) {
  for (const char* op : {"()", "new", "delete", "?:", "construct", "convert", "error"})
    EXPECT_EQ(fold(op, intType, integer(1), integer(2)), EMPTY) << op;
  // An operand that is no constant.
  auto* name = (new CpppAst_SimpleName(CpppIdent("n")))->addSon(intType);
  // One operand without a constant value is enough to prevent folding, although the other is the
  // constant 2. The name was given a type because fold reads it from the left operand.
  EXPECT_EQ(fold("+", intType, name, integer(2)), EMPTY);
}

}  // namespace
