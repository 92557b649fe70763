// Class, union and enum types: definition, the aggregate test, base-class
// distance, access along derivations, scalar conversions, friends.
#include "Converter/semantics/tests/SemFixture.h"

using namespace CpppTypes;

namespace {

// Fixture that assembles classes straight from syntax nodes, with no source text parsed, so each
// test must set by hand the fields its checks depend on.
class Classes : public SemTest {
 protected:
  // A base-list entry naming `base` with a derivation access.
  CpppAst* baseEntry(CpppTypeInfo* base, CpppAst* access, bool isVirtual = false) {
    // Every entry carries the same name, so tests with several bases tell them apart by baseType
    // alone.
    auto* spec = new CpppAst_BaseSpec(new CpppAst_SimpleName(CpppIdent("b")), access,
                                      isVirtual ? CpppSpec::accessVirtual : CpppSpec::accessNonVirtual);
    spec->baseType = base;
    // Virtual derivation is recorded twice, as the specifier node passed above and as this flag;
    // keep the two in step.
    spec->isVirtual = isVirtual ? 1 : 0;
    return spec;
  }
  // Declares a class and defines it at once, so the result is already complete. The class's own
  // scope is passed as the member scope, and no entries means an empty list, not a null one.
  CpppAst_Type_Class* derivedFrom(const char* name, std::vector<CpppAst*> entries) {
    auto* cls = classType(name, context->currentScope);
    auto* list = new CpppAst_BaseSpecList();
    for (CpppAst* e : entries) list->addSon(e);
    cls->defineClass(context, list, cls->classScope());
    return cls;
  }
};

// The repeated call passes a different base list and a different scope, so taking over either one
// would show in the checks after it.
TEST_F(Classes, ASecondDefinitionChangesNothing) {
  auto* cls = classType("C", context->currentScope);
  CpppScope* members = cls->classScope();
  members->declare(variable(members, "c", charType, CpppSpec::storageField), context);
  EXPECT_FALSE(cls->isComplete());
  EXPECT_EQ(cls->size, 0);
  EXPECT_TRUE(cls->defineClass(context, nullptr, members));
  EXPECT_TRUE(cls->isComplete());
  // Read only after the first definition, since the size is 0 until then; the test compares sizes
  // without fixing a number.
  int32_t size = cls->size;
  CpppScope* other = scope(context->currentScope, kScopeClass);
  EXPECT_FALSE(cls->defineClass(context, new CpppAst_BaseSpecList(), other));
  EXPECT_EQ(cls->size, size);
  EXPECT_EQ(cls->classScope(), members);
  // The first definition had no base list, so the undefined marker must survive; the list offered
  // second must not replace it.
  EXPECT_EQ(cls->baseList, CpppSpec::specUndefined);
}

TEST_F(Classes, Aggregates) {
  auto* base = derivedFrom("Base", {});
  // Each row after the first departs from the plain public member. The second and third rows
  // differ only in storage: a private field spoils the aggregate, a private extern member does
  // not.
  struct Case {
    const char* what;
    CpppAst* access;        // of the data member
    CpppAst* storage;
    bool withBase, withVirtual, withConstructor;
    bool aggregate;
  } cases[] = {
      {"one public member", CpppSpec::protectPublic, CpppSpec::storageField, false, false, false, true},
      {"a private member", CpppSpec::protectPrivate, CpppSpec::storageField, false, false, false, false},
      {"a private extern member", CpppSpec::protectPrivate, CpppSpec::storageExtern, false, false, false, true},
      {"a base class", CpppSpec::protectPublic, CpppSpec::storageField, true, false, false, false},
      {"a virtual function", CpppSpec::protectPublic, CpppSpec::storageField, false, true, false, false},
      {"a constructor", CpppSpec::protectPublic, CpppSpec::storageField, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new class for each row, so that members, flags and the virtual count of one row cannot
    // affect the next.
    auto* cls = classType("A", context->currentScope);
    CpppScope* members = cls->classScope();
    CpppDeclInfo& r = record(members, intType, c.storage);
    r.access = c.access;
    members->declare(new CpppAst_Object_Variable(CpppIdent("m"), r), context);
    if (c.withConstructor) cls->setClassFlags(true, false, false, false, false, false, false, false);
    // Checked in every row, including those that become aggregates once defined: an incomplete
    // class never counts as one.
    EXPECT_FALSE(cls->isAggregate());  // incomplete
    auto* list = new CpppAst_BaseSpecList();
    if (c.withBase) list->addSon(baseEntry(base, CpppSpec::accessPublic));
    cls->defineClass(context, list, members);
    // The count the virtual numbering of the definition gives.
    if (c.withVirtual) cls->virtualCount = 1;
    EXPECT_EQ(cls->isAggregate(), c.aggregate);
  }
}

TEST_F(Classes, BaseClassDistance) {
  auto* a = derivedFrom("A", {});
  auto* b = derivedFrom("B", {baseEntry(a, CpppSpec::accessPublic)});
  auto* c = derivedFrom("C", {baseEntry(b, CpppSpec::accessPublic)});
  auto* unrelated = derivedFrom("U", {});
  EXPECT_EQ(c->baseClassDistance(b), 1);
  EXPECT_EQ(c->baseClassDistance(a), 1);  // no count of steps
  EXPECT_EQ(c->baseClassDistance(unrelated), 0);
  // A type that is no class gives the same 0 as an unrelated class.
  EXPECT_EQ(c->baseClassDistance(intType), 0);
  // Through a reference and a qualifier.
  EXPECT_EQ(c->baseClassDistance(a->typeQualify(true, false, nullptr, nullptr, nullptr)->addressOf(context, nullptr)), 1);
  // A direct base through a flagged (virtual) entry answers -1.
  auto* v = derivedFrom("V", {baseEntry(a, CpppSpec::accessPublic, true)});
  EXPECT_EQ(v->baseClassDistance(a), -1);
  // Reached on two paths: ambiguous.
  auto* b2 = derivedFrom("B2", {baseEntry(a, CpppSpec::accessPublic)});
  // Neither path is virtual, so the object holds two separate A parts.
  auto* diamond = derivedFrom("Dia", {baseEntry(b, CpppSpec::accessPublic), baseEntry(b2, CpppSpec::accessPublic)});
  // Ambiguity also answers 0, so the number alone does not tell it from "not a base"; a test for a
  // usable base is "not 0", because -1 is an answer too.
  EXPECT_EQ(diamond->baseClassDistance(a), 0);
  // The receiver is the base here, the reverse of baseClassDistance, where the receiver is the
  // derived class.
  EXPECT_TRUE(a->isBaseClassOf(c));
  EXPECT_FALSE(c->isBaseClassOf(a));
}

TEST_F(Classes, AccessAlongDerivations) {
  using namespace CpppSpec;
  auto* a = derivedFrom("A", {});
  auto* b = derivedFrom("B", {baseEntry(a, accessPrivate)});
  auto* c = derivedFrom("C", {baseEntry(b, accessPublic)});
  // The second argument is the access in A, and the answer is the access after derivation: public
  // in A becomes private in B.
  EXPECT_EQ(b->accessAlongDerivation(a, protectPublic), protectPrivate);
  // One step further it is lost: what is private in B cannot be reached from C, although C derives
  // publicly from B.
  EXPECT_EQ(c->accessAlongDerivation(a, protectPublic), protectNoAccess);
  EXPECT_EQ(b->accessAlongDerivation(a, protectProtected), protectPrivate);
  auto* p = derivedFrom("P", {baseEntry(a, accessProtected)});
  EXPECT_EQ(p->accessAlongDerivation(a, protectPublic), protectProtected);
  EXPECT_EQ(c->accessAlongDerivation(derivedFrom("U", {}), protectPublic), protectNoAccess);
  // Seen from the file scope, a privately derived base is not accessible;
  // a publicly derived one is.
  CpppScope* file = scope(context->currentScope, kScopeFile);
  EXPECT_FALSE(b->baseIsAccessible(a, file));
  EXPECT_TRUE(c->baseIsAccessible(b, file));
  // A class counts as its own accessible base, with no base entry needed.
  EXPECT_TRUE(b->baseIsAccessible(b, file));
  // From inside B's own member scope the private base is.
  EXPECT_TRUE(b->baseIsAccessible(a, b->classScope()));
}

TEST_F(Classes, ScalarConversions) {
  struct Case {
    std::vector<CpppTypeInfo*> results;
    int32_t kind;
  };
  CpppTypeInfo* charPointer = charType->pointerTo(context, nullptr);
  auto* other = classType("O", context->currentScope);
  // The kinds are 10 for no usable conversion, 6 for exactly one and 9 for two. The last row has a
  // conversion function, but its result is a class and so does not count as scalar.
  Case cases[] = {{{}, 10}, {{intType}, 6}, {{intType, charPointer}, 9}, {{other}, 10}};
  for (const Case& c : cases) {
    auto* cls = classType("S", context->currentScope);
    CpppTypeInfo* thisPointer = cls->pointerTo(context, nullptr);
    // Conversions are registered in the order of the row, before the class is defined; the first
    // one is the answer expected below.
    for (CpppTypeInfo* result : c.results)
      cls->classScope()->addConversion(function(cls->classScope(), "conversion", result->memberFunctionReturning(cls, thisPointer)));
    cls->defineClass(context, nullptr, cls->classScope());
    CpppMatch match;
    CpppTypeInfo* answer = cls->scalarConversionType(match);
    EXPECT_EQ(match.kind, c.kind);
    bool none = c.kind == 10;
    // Without a conversion the class itself comes back. With two, the first is still returned, so
    // only the kind reveals the ambiguity. The condition also keeps results[0] from being read
    // when the row is empty.
    EXPECT_EQ(answer, none ? static_cast<CpppTypeInfo*>(cls) : c.results[0]);
  }
  CpppMatch primitive;
  EXPECT_EQ(intType->scalarConversionType(primitive), intType);
  EXPECT_EQ(primitive.kind, 0);
}

TEST_F(Classes, EnumConversionsAndTexts) {
  auto* e = new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent("E")));
  auto* f = new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent("F")));
  CpppMatch same, other;
  e->conversionRank(same, e, nullptr, true);
  e->conversionRank(other, f, nullptr, true);
  EXPECT_EQ(same.kind, 0);
  // Two enumerations do not convert into each other even with identical make-up; only the same
  // type object ranks 0.
  EXPECT_EQ(other.kind, 11);
  EXPECT_EQ(e->typeText(), "enum E");
  EXPECT_EQ(e->size, 16);
  EXPECT_EQ(e->zeroInitializer(), zeroLiteral);
}

TEST_F(Classes, Friends) {
  auto* cls = classType("C", context->currentScope);
  auto* pal = classType("Pal", context->currentScope);
  auto* spec = new CpppAst_FriendClass(new CpppAst_SimpleName(CpppIdent("Pal")));
  // The befriended class is found through this field, which the test fills in itself.
  spec->friendType = pal;
  cls->friendClassList()->addSon(spec);
  EXPECT_TRUE(cls->hasFriendClass(pal));
  // Friendship runs one way: naming Pal in C gives C no rights in Pal.
  EXPECT_FALSE(pal->hasFriendClass(cls));
  EXPECT_FALSE(cls->hasFriendClass(intType));
  // A member function of a friend class is a friend function.
  CpppObjectInfo* m = function(pal->classScope(), "m", voidType->memberFunctionReturning(pal, pal->pointerTo(context, nullptr)));
  // C never names m; it qualifies through the class it is a member of.
  EXPECT_TRUE(cls->hasFriendFunction(m));
  CpppObjectInfo* free = function(context->currentScope, "g", voidType->functionReturning());
  EXPECT_FALSE(cls->hasFriendFunction(free));
  // A function is nobody's friend until a class names it: its list is
  // made then, and its pure specifier stays what it was.
  EXPECT_EQ(free->frienClassList(), nullptr);
  auto* befriended = new CpppAst_FriendClass(new CpppAst_SimpleName(CpppIdent("C")));
  // The link is stored on the function's side and points at the class that grants the friendship,
  // the opposite of the class list above.
  befriended->friendType = cls;
  auto* freeFunction = static_cast<CpppAst_Object_Function*>(free);
  freeFunction->addFriendClass(befriended);
  EXPECT_TRUE(cls->hasFriendFunction(free));
  EXPECT_EQ(free->frienClassList()->sonCount(), 1);
  EXPECT_EQ(free->pureSpec(), CpppSpec::specNotPure);
  // Checked in both directions: adding a friend left the pure specifier alone, and setting the
  // specifier must leave the friend list with its one entry.
  freeFunction->setPureSpec(CpppSpec::specPure);
  EXPECT_EQ(free->pureSpec(), CpppSpec::specPure);
  EXPECT_EQ(free->frienClassList()->sonCount(), 1);
}

}  // namespace
