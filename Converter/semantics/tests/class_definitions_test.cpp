// Class definitions through the whole pass: which special members a class
// gets generated, the numbering of virtual functions, the abstract state,
// and sources with deep or wide class structure that must end in
// diagnostics, never a crash.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Converter/frontend/Parser.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/MemoTable.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/tests/SemFixture.h"

namespace {

class ClassDefinitions : public SemTest {
 protected:
  void TearDown() override {
    holder.releaseTree();
    SemTest::TearDown();
  }

  // Parses and runs the pass; the messages of the pass stay readable.
  void pass(const std::string& source) {
    ASSERT_EQ(CpppParser::parseText(holder, CpppDiagSink(diag), source, "classes.c"), 0) << lines.str();
    ASSERT_FALSE(CpppParser::hasErrors(&holder)) << lines.str();
    lines.str("");
    holder.semanticPass(CpppDiagSink(diag), false);
  }

  // The class type of that name, found through the tree's scopes.
  CpppAst_Type_Class* classNamed(const std::string& name) {
    for (const char* kind : {"Type_Class", "Type_Union"})
      for (CpppAst* node : nodesOfKind(holder.root, kind))
        if (std::string(node->son(0)->getIdentifier().text()) == name) return static_cast<CpppAst_Type_Class*>(node);
    return nullptr;
  }

  // The function objects of a class's own virtual vector, by name ("" for
  // an entry the class takes from its base).
  static std::vector<std::string> vectorNames(CpppAst_Type_Class* cls) {
    std::vector<std::string> names;
    CpppRefListIter it;
    if (CpppAst_Type_Class::VirtualTable* table = cls->virtualTableIfAny()) it.start(table->vector);
    for (; it.valid(); it.next()) {
      CpppObjectInfo* function = it.current() == EMPTY ? nullptr : it.current()->asObjectInfo();
      names.push_back(function ? function->identifier.text() : "");
    }
    return names;
  }

  static int32_t indexOf(CpppAst_Type_Class* cls, const std::string& name) {
    for (int32_t i = 1; i < cls->memberScope->sonCount(); ++i) {
      CpppObjectInfo* object = cls->memberScope->son(i)->asObjectInfo();
      if (object && object->kind == kObjectFunction && object->identifier.text() == name)
        return static_cast<CpppAst_Object_Function*>(object)->virtualIndex;
    }
    return -2;
  }

  CpppParser holder;
};

// ---------------------------------------------------------------- virtual numbering

TEST_F(ClassDefinitions, AnOverrideKeepsItsBaseIndexAndANewVirtualTakesTheNext) {
  pass("class Base { int b; public: virtual int f(); virtual int g(); };\n"
       "class Derived : public Base { public: int g(); virtual int h(); int plain(); };\n");
  EXPECT_EQ(takeMessages(), "");
  CpppAst_Type_Class* base = classNamed("Base");
  CpppAst_Type_Class* derived = classNamed("Derived");
  ASSERT_TRUE(base && derived);
  EXPECT_EQ(base->virtualCount, 2);
  EXPECT_EQ(vectorNames(base), (std::vector<std::string>{"f", "g"}));
  EXPECT_EQ(derived->virtualCount, 3);
  EXPECT_EQ(vectorNames(derived), (std::vector<std::string>{"", "g", "h"}));
  EXPECT_EQ(indexOf(derived, "plain"), -1);
  // The derived class shares its base's table pointer.
  EXPECT_EQ(base->virtualTablePath(), "_vfptr");
  EXPECT_EQ(derived->virtualTablePath(), "_base_struct._vfptr");
}

TEST_F(ClassDefinitions, ADerivedDestructorTakesTheVirtualBaseDestructorsIndex) {
  pass("class Base { int b; public: virtual int f(); virtual ~Base(); };\n"
       "class Derived : public Base { int d; public: ~Derived(); virtual int h(); };\n"
       "class Plain : public Base { int p; };\n");
  EXPECT_EQ(takeMessages(), "");
  CpppAst_Type_Class* base = classNamed("Base");
  CpppAst_Type_Class* derived = classNamed("Derived");
  CpppAst_Type_Class* plain = classNamed("Plain");
  ASSERT_TRUE(base && derived && plain);
  EXPECT_EQ(indexOf(base, "destructorclass Base"), 1);
  EXPECT_EQ(indexOf(derived, "destructorclass Derived"), 1);
  EXPECT_EQ(indexOf(derived, "h"), 2);
  // A generated destructor overrides the virtual one too.
  EXPECT_EQ(indexOf(plain, "destructorclass Plain"), 1);
  EXPECT_TRUE(plain->hasGeneratedDestructor());
}

// ---------------------------------------------------------------- generated members

TEST_F(ClassDefinitions, TheGeneratedMembersFollowWhatBasesAndMembersAllow) {
  struct Case {
    const char* name;
    const char* source;  // the class under test is "A"
    bool defaultConstructor, copyConstructor, copyTakesConst, assignment, assignmentTakesConst, generatedDestructor;
  };
  const Case cases[] = {
      {"plain members", "class A { int m; char c[3]; };", true, true, true, true, true, true},
      // Its copy constructor and assignment are declared at their first use.
      {"scalar members", "class A { int m; char *c; };", true, true, true, true, true, true},
      {"user constructor and destructor", "class A { int m; public: A(int v); ~A(); };", false, true, true, true,
       true, false},
      {"reference member: copied, never assigned", "class A { int &r; public: A(int &v) : r(v) { } };", false, true,
       true, false, false, true},
      {"const member: copied, never assigned", "class A { const int c; public: A(int v) : c(v) { } };", false,
       true, true, false, false, true},
      {"static const member", "class A { static const int k; int v; };", true, true, true, true, true, true},
      {"pointer to const member", "class A { const char *name; };", true, true, true, true, true, true},
      {"const member without constructor", "class A { const int c; };", true, true, true, false, false, true},
      {"array of const elements", "class A { const char t[2][2]; public: A(); };", false, true, true, false, false,
       true},
      {"const member of class type", "class M { int x; public: M(); };\nclass A { const M m; };", true, true, true,
       false, false, true},
      {"base with a const member",
       "class B { const int c; public: B(int v) : c(v) { } };\nclass A : public B { public: A() : B(1) { } };",
       false, true, true, false, false, true},
      {"member holding a const member",
       "class K { const int c; public: K(int v) : c(v) { } };\nclass A { K k[2]; public: A(); };", false, true,
       true, false, false, true},
      {"const member with its own assignment",
       "class A { const int c; public: A(int v) : c(v) { } A &operator=(const A &o); };", false, true, true, true,
       true, true},
      {"member copied from non-const",
       "class M { int x; public: M(); M(M &o); };\nclass A { M m; };", true, true, false, true, true, true},
      {"base assigned from non-const",
       "class B { int x; public: B &operator=(B &o); };\nclass A : public B { int n; };", true, true, true, true,
       false, true},
      {"member without assignment: none generated", "class M { int x; public: M &operator=(M &o); };\n"
       "class N { M m; };\nclass A { N n[2]; };", true, true, true, true, false, true},
      {"user copy constructor", "class A { int m; public: A(const A &o); };", false, true, true, true, true, true},
      {"union", "union A { int i; char c; };", true, true, true, true, true, true},
      {"union with a const member", "union A { const int i; char c; };", true, true, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    holder.releaseTree();
    pass(std::string(c.source) + "\n");
    EXPECT_EQ(takeMessages(), "");
    CpppAst_Type_Class* a = classNamed("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->hasGeneratedDefaultConstructor(), c.defaultConstructor);
    EXPECT_EQ(a->hasCopyConstructor(), c.copyConstructor);
    EXPECT_EQ(a->hasConstCopyConstructor(), c.copyTakesConst);
    EXPECT_EQ(a->hasAssignment(), c.assignment);
    EXPECT_EQ(a->hasConstAssignment(), c.assignmentTakesConst);
    EXPECT_EQ(a->hasGeneratedDestructor(), c.generatedDestructor);
  }
}

// The generated members of a class whose definitions have run, as "dcab"
// (default constructor, copy constructor, assignment, destructor; "-" for
// one that is declared and still undefined, nothing for one not declared:
// a class of scalars declares its copy constructor, assignment and
// default constructor only when they are asked for; a lookup of its
// constructors declares the default one).
std::string definedMembers(CpppAst_Type_Class* cls) {
  CpppObjectInfo* members[] = {cls->generatedDefaultConstructorObject, cls->generatedCopyConstructor,
                               cls->generatedAssignmentObject,
                               cls->generatedDestructor ? cls->memberScope->declaredDestructor() : nullptr};
  std::string shown;
  for (int i = 0; i < 4; ++i) {
    if (!members[i]) continue;
    CpppAst* definition = members[i]->functionDefinition();
    // A definition that ran holds its function and parameter scopes.
    bool ran = definition && definition != EMPTY && definition->sonCount() >= 5;
    shown += ran ? "dcab"[i] : '-';
  }
  return shown;
}

TEST_F(ClassDefinitions, AClassOfScalarsDefinesTheGeneratedMembersItsUsesNeed) {
  struct Case {
    const char* name;
    const char* source;
    const char* cls;
    const char* defined;
  };
  const Case cases[] = {
      {"unused", "struct P { int v; char *s; };", "P", ""},
      {"assigned", "struct P { int v; };\nvoid f(P &a, const P &b) { a = b; }", "P", "a"},
      // A default construction or destruction that does nothing makes no
      // call, so it declares nothing.
      {"copied and destroyed", "struct P { int v; };\nint f(const P &b) { P c(b); return c.v; }", "P", "-c"},
      {"copy-initialised", "struct P { int v; };\nint f(const P &b) { P c = b; return c.v; }", "P", "-c"},
      {"declared", "struct P { int v; };\nint f() { P p; p.v = 1; return p.v; }", "P", ""},
      {"declared static and at file scope", "struct P { int v; };\nP g;\nint f() { static P s; return s.v + g.v; }",
       "P", ""},
      {"array declared", "struct P { int v; };\nint f() { P a[2][3]; a[1][2].v = 1; return a[1][2].v; }", "P", ""},
      {"derived declared: its base", "struct B { int v; };\nstruct D : B { int w; };\nint f() { D d; return d.w; }",
       "B", ""},
      {"made and deleted", "struct P { int v; };\nvoid f() { P *p = new P; delete p; }", "P", "--"},
      {"made as a copy", "struct P { int v; };\nvoid f(const P &b) { P *p = new P(b); delete p; }", "P", "-c-"},
      {"passed by value", "struct P { int v; };\nint f(P p) { return p.v; }\nint g(P &q) { return f(q); }", "P",
       "c"},
      {"returned by value", "struct P { int v; };\nP f(const P &b) { return b; }", "P", "-c"},
      {"chosen between two", "struct P { int v; };\nint f(bool k, P &a, P &b) { P c = k ? a : b; return c.v; }",
       "P", "-c"},
      {"address of its assignment", "struct P { int v; };\nP &(P::*op)(const P &) = &P::operator=;", "P", "a"},
      // A constructor called with other than one argument is no copy.
      // The destructor is declared by a delete, a temporary's end or a
      // call by its name (a declared object's end, which does nothing,
      // makes no call; nor does a derived class's base part).
      {"used through pointers", "struct P { int v; };\nint f(P *p) { return p->v; }", "P", ""},
      {"array deleted", "struct P { int v; };\nvoid f() { P *p = new P[2]; delete [] p; }", "P", "--"},
      {"temporary of a call", "struct P { int v; };\nP make();\nint f() { return make().v; }", "P", "-"},
      {"called by its name", "struct P { int v; };\nvoid f(P *p) { p->~P(); }", "P", "-"},
      {"derived unused: its base", "struct B { int v; };\nstruct D : B { int w; };", "B", ""},
      {"own constructor of two", "struct P { int v; P(int a, int b) : v(a + b) { } };\nint f() { P p(1, 2); return p.v; }",
       "P", ""},
      // A default constructor or destructor with nothing to do is defined
      // only for the helper of a temporary; one that has something to do
      // (a class without a data member of its own keeps its constructor)
      // is defined for its use.
      {"temporary", "struct P { int v; };\nint f() { return P().v; }", "P", "d-"},
      {"no data member", "struct E { };\nint f() { E e; return 0; }", "E", "d"},
      {"derived without a data member", "struct B { int v; };\nstruct C : B { };\nint f() { C c; return 0; }", "C",
       "d"},
      {"derived without a data member: its base", "struct B { int v; };\nstruct C : B { };\n"
       "int f() { C c; return 0; }", "B", "-"},
      // The derived class's members call their base's, which are defined
      // first; the base part's destruction is noted at the completion.
      {"derived assigned: the derived", "struct B { int v; };\nstruct D : B { int w; };\n"
       "void f(D &a, const D &b) { a = b; }", "D", "a"},
      {"derived assigned: its base", "struct B { int v; };\nstruct D : B { int w; };\n"
       "void f(D &a, const D &b) { a = b; }", "B", "a"},
      {"three levels copied: the first", "struct B { int v; };\nstruct C : B { };\nstruct D : C { int w; };\n"
       "int f(const D &b) { D c(b); return c.w; }", "B", "c"},
      {"derived copied to its base", "struct B { int v; };\nstruct D : B { int w; };\n"
       "int f(const D &d) { B b = d; return b.v; }", "B", "-c"},
      // What the members' definitions can report or record stays at the
      // class: every member is defined at its completion.
      {"array member", "struct A { int a[2]; };", "A", "dcab"},
      {"static member", "struct A { static int n; int v; };", "A", "dcab"},
      {"const member", "struct A { const int k; };", "A", "dcb"},
      {"virtual function", "struct A { int v; virtual int f() { return v; } };", "A", "dcab"},
      {"union", "union A { int i; char c; };", "A", "dcab"},
      {"class member", "struct P { int v; };\nstruct A { P p; };", "A", "dcab"},
      {"base with its own constructor", "struct B { int v; B(); };\nstruct A : B { int w; };", "A", "dcab"},
      // An eager definition uses its member's: defined with it, but for
      // those known to do nothing.
      {"member of an eager class", "struct P { int v; };\nstruct A { P p; };", "P", "-ca"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    holder.releaseTree();
    pass(std::string(c.source) + "\n");
    EXPECT_EQ(takeMessages(), "");
    CpppAst_Type_Class* cls = classNamed(c.cls);
    ASSERT_TRUE(cls);
    EXPECT_EQ(definedMembers(cls), c.defined);
  }
}

TEST_F(ClassDefinitions, ALateDefinitionIsMadeAsAtItsClass) {
  // A class whose default constructor does nothing because its member's
  // does nothing: the member's is defined for its definition.
  pass("struct P { int v; };\nstruct A { P p; int n; };\n");
  EXPECT_EQ(takeMessages(), "");
  auto* constructor = static_cast<CpppAst_Object_Function*>(classNamed("A")->generatedDefaultConstructorObject);
  auto* inner = static_cast<CpppAst_Object_Function*>(classNamed("P")->generatedDefaultConstructorObject);
  ASSERT_TRUE(constructor && inner);
  EXPECT_TRUE(inner->doesNothing);
  EXPECT_TRUE(constructor->doesNothing);

  // Defined at a use three lines below the class, the member's parameters
  // still stand on the class's line, and a destructor with nothing to do
  // is known as such.
  holder.releaseTree();
  pass("struct P { int v; };\n\n\nint f(const P &b) { P c(b); return c.v; }\n");
  EXPECT_EQ(takeMessages(), "");
  CpppAst_Type_Class* cls = classNamed("P");
  CpppAst* copy = cls->generatedCopyConstructor->functionDefinition();
  ASSERT_EQ(copy->sonCount(), 5);
  CpppScope* parameters = copy->son(4)->asScope();
  ASSERT_TRUE(parameters && parameters->kind == kScopeParameter && parameters->sonCount() == 3);
  for (int32_t i = 1; i < 3; ++i) {
    SCOPED_TRACE(parameters->son(i)->asObjectInfo()->identifier.text());
    EXPECT_EQ(parameters->son(i)->beginPosition().line(), 1);
  }
  auto* destructor = static_cast<CpppAst_Object_Function*>(cls->memberScope->destructor());
  EXPECT_TRUE(destructor->doesNothing);
  EXPECT_FALSE(destructor->writtenInC());

  // The body of a late definition is made when it runs, on the class's
  // line as at its completion (a class of three lines, used two lines
  // below it); one that never runs holds its head alone.
  holder.releaseTree();
  pass("struct P {\n  int v;\n};\n\nint f(const P &b) { P c(b); return c.v; }\n");
  EXPECT_EQ(takeMessages(), "");
  cls = classNamed("P");
  copy = cls->generatedCopyConstructor->functionDefinition();
  ASSERT_EQ(copy->sonCount(), 5);
  CpppAst* statements = copy->son(2)->son(0);
  const struct {
    const char* what;
    CpppPosition position;
  } placed[] = {{"begin", copy->beginPosition()},         {"end", copy->endPosition()},
                {"initializers", copy->son(1)->beginPosition()}, {"body", copy->son(2)->beginPosition()},
                {"statements", statements->beginPosition()}, {"statements' end", statements->endPosition()}};
  for (const auto& p : placed) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(p.position.line(), 1);
  }
  // The copy constructor, declared at that use, stands on the class's line
  // too; the assignment nothing asks for is not declared, and the class's
  // late definitions hold the copy constructor's alone.
  EXPECT_EQ(cls->generatedCopyConstructor->beginPosition().line(), 1);
  EXPECT_EQ(cls->generatedAssignmentObject, nullptr);
  EXPECT_TRUE(cls->hasAssignment());
  ASSERT_TRUE(cls->lateDefinitions);
  ASSERT_EQ(cls->lateDefinitions->sonCount(), 1);
  EXPECT_EQ(cls->lateDefinitions->son(0), copy);
}

// ---------------------------------------------------------------- hiding

// The inherited members of a class's scope named `name`. A base's members
// of a name are entered into the class when the name is first used there,
// so the name is looked up first.
int32_t inheritedNamed(CpppAst_Type_Class* cls, const std::string& name) {
  cls->memberScope->lookup(CpppIdent(name.c_str()), false, false);
  int32_t count = 0;
  for (int32_t i = 1; i < cls->memberScope->sonCount(); ++i) {
    CpppObjectInfo* object = cls->memberScope->son(i)->asObjectInfo();
    if (object && object->kind == kObjectInherited && object->identifier.text() == name) ++count;
  }
  return count;
}

// A class object is assigned by its class's operator=: no built-in struct
// copy (a function object with its types) is made for the class beside it.
TEST_F(ClassDefinitions, AClassAssignmentMakesNoBuiltinStructCopy) {
  struct Case {
    const char* name;
    const char* source;  // ends with `int n; n = 1;` in f, the control
    std::vector<const char*> classes;
  };
  const Case cases[] = {
      {"generated", "struct P { int v; };\nvoid f(P &a, const P &b) { a = b;", {"P"}},
      {"declared", "struct P { int v; P &operator=(const P &o) { v = o.v; return *this; } };\n"
       "void f(P &a, const P &b) { a = b;", {"P"}},
      {"derived, and its base inside", "struct B { int v; };\nstruct D : B { int w; };\n"
       "void f(D &a, const D &b) { a = b; B &c = a; c = b;", {"D", "B"}},
      {"with virtuals, and its member inside", "struct P { int v; };\nstruct A { P p; virtual int g() { return 0; } };\n"
       "void f(A &a, A &b) { a = b; a.p = b.p;", {"A", "P"}},
      {"union", "union U { int i; char c; };\nvoid f(U &a, const U &b) { a = b;", {"U"}},
      {"a value of the class", "struct P { int v; };\nP make();\nvoid f(P &a) { a = make();", {"P"}},
  };
  CpppIdentEntry* assign = CpppParserNodes::operatorName("=")->getIdentifier().entry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    holder.releaseTree();
    pass(std::string(c.source) + " int n; n = 1; }\n");
    EXPECT_EQ(takeMessages(), "");
    CpppObjectInfo* found = nullptr;
    // The int assignment's built-in is there: the table holds this pass's.
    EXPECT_TRUE(CpppMemoTable::instance().find(assign, CpppTypes::intType, CpppTypes::intType, found));
    for (const char* name : c.classes) {
      CpppAst_Type_Class* cls = classNamed(name);
      ASSERT_TRUE(cls) << name;
      EXPECT_FALSE(CpppMemoTable::instance().find(assign, cls, cls, found)) << name;
    }
  }
}

TEST_F(ClassDefinitions, AClassHoldsOnlyItsDirectBasesAssignmentHiddenByItsOwn) {
  std::string source = "class C0 { public: int v; };\n";
  for (int i = 1; i < 6; ++i)
    source += "class C" + std::to_string(i) + " : public C" + std::to_string(i - 1) + " { public: int w" +
              std::to_string(i) + "; };\n";
  pass(source);
  EXPECT_EQ(takeMessages(), "");
  for (int i = 1; i < 6; ++i) {
    SCOPED_TRACE(i);
    CpppAst_Type_Class* cls = classNamed("C" + std::to_string(i));
    ASSERT_TRUE(cls);
    EXPECT_EQ(inheritedNamed(cls, "operator="), 1);
    // The data members of every level above are still inherited.
    EXPECT_EQ(inheritedNamed(cls, "v"), 1);
    EXPECT_EQ(inheritedNamed(cls, "w1"), i > 1 ? 1 : 0);
  }
}

// The special members are named "constructorclass B", "destructorclass B",
// "conversionint": a plain member whose name only begins with those words
// is inherited (it was once taken for a constructor, or registered as a
// conversion function), the special ones are not, and the conversion alone
// joins the derived class's conversions.
TEST_F(ClassDefinitions, MembersNamedLikeSpecialMembersAreInheritedAsPlainMembers) {
  pass("class B { public: B() { } ~B() { } operator int() { return 1; }\n"
       "  int constructorCount; int destructorCount; int conversionRate; int conversionint2; };\n"
       "class D : public B { public: int get() { return constructorCount + destructorCount + conversionRate; } };\n");
  EXPECT_EQ(takeMessages(), "");
  CpppAst_Type_Class* derived = classNamed("D");
  ASSERT_TRUE(derived);
  const struct {
    const char* name;
    int32_t inherited;
  } cases[] = {
      {"constructorCount", 1}, {"destructorCount", 1}, {"conversionRate", 1}, {"conversionint2", 1},
      {"conversionint", 1},    {"constructorclass B", 0}, {"destructorclass B", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inheritedNamed(derived, c.name), c.inherited);
  }
  std::vector<std::string> conversions;
  CpppRefListIter it;
  for (it.start(derived->memberScope->registers().conversions); it.valid(); it.next())
    conversions.push_back(it.current()->asObjectInfo()->identifier.text());
  EXPECT_EQ(conversions, (std::vector<std::string>{"conversionint"}));
}

// A data member named conversionRate converts nothing: an object of a class
// that inherits it is no int.
TEST_F(ClassDefinitions, AnInheritedDataMemberNamedConversionSomethingConvertsNothing) {
  pass("class B { public: int conversionRate; };\nclass D : public B { };\n"
       "int use(D d) { int i = d; return i; }\n");
  EXPECT_NE(takeMessages().find("illegal cast from type 'class D' to type 'int'"), std::string::npos);
}

TEST_F(ClassDefinitions, AVirtualFunctionHiddenInTheMiddleIsStillOverriddenBelow) {
  pass("class Top { int t; public: virtual int f(int a); virtual int g(); };\n"
       "class Middle : public Top { public: int f(); };\n"
       "class Bottom : public Middle { public: int f(int a); };\n");
  EXPECT_EQ(takeMessages(), "");
  CpppAst_Type_Class* bottom = classNamed("Bottom");
  ASSERT_TRUE(bottom);
  EXPECT_EQ(indexOf(bottom, "f"), 0);
  EXPECT_EQ(vectorNames(bottom), (std::vector<std::string>{"f"}));
}

// ---------------------------------------------------------------- abstract classes

TEST_F(ClassDefinitions, AClassIsAbstractWhilePureFunctionsAreItsFinalOverriders) {
  pass("class Shape { public: virtual int area() = 0; virtual int sides() = 0; };\n"
       "class Square : public Shape { int s; public: int area(); };\n"
       "class Tile : public Square { public: int sides(); };\n"
       "class Again : public Tile { public: virtual int area() = 0; };\n");
  EXPECT_EQ(takeMessages(), "");
  struct Expect {
    const char* name;
    bool abstract;
    int pureLeft;
  };
  for (const Expect& e : {Expect{"Shape", true, 2}, Expect{"Square", true, 1}, Expect{"Tile", false, 0},
                          Expect{"Again", true, 1}}) {
    SCOPED_TRACE(e.name);
    CpppAst_Type_Class* cls = classNamed(e.name);
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->isAbstract(), e.abstract);
    EXPECT_EQ(cls->memberScope->registers().pureFunctions[0].count, e.pureLeft);
  }
}

// ---------------------------------------------------------------- bad input

std::string repeated(int count, const std::string& before, const std::string& after, const char* separator) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += separator;
    text += before + std::to_string(i) + after;
  }
  return text;
}

TEST_F(ClassDefinitions, AThousandUnknownNamesInOneInitializerListGiveOneMessage) {
  pass("class A { int m; public: A() : " + repeated(1000, "unknown", "(0)", ", ") + " { } };\n");
  std::string text = takeMessages();
  EXPECT_EQ(countOf(text, "T386"), 1) << text.substr(0, 400);
  EXPECT_EQ(countOf(text, "error"), 1) << text.substr(0, 400);
}

// The parser's token edits grow with the length of one class body, so the
// width here stays at a size a sanitized build runs in seconds.
TEST_F(ClassDefinitions, AClassOfThousandsOfMembersCompletes) {
  pass("class Big { " + repeated(3000, "int m", ";", " ") + " public: Big() : m2999(1) { } };\n");
  EXPECT_EQ(takeMessages(), "");
  CpppAst_Type_Class* big = classNamed("Big");
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->isComplete());
  EXPECT_GE(big->memberScope->sonCount(), 3000);
}

TEST_F(ClassDefinitions, AChainOfAThousandClassesFindsTheFirstBasesMember) {
  std::string source = "class C0 { public: int v; virtual int f(); };\n";
  for (int i = 1; i < 1000; ++i)
    source += "class C" + std::to_string(i) + " : public C" + std::to_string(i - 1) + " { public: int w" +
              std::to_string(i) + "; int f(); };\n";
  source += "class Last : public C999 { public: int get() { return v + w1; } };\n";
  pass(source);
  EXPECT_EQ(takeMessages(), "");
  CpppAst_Type_Class* last = classNamed("Last");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->virtualCount, 1);
  EXPECT_EQ(last->virtualTablePath().rfind("_base_struct.", 0), 0u);
}

TEST_F(ClassDefinitions, AClassNamedAsItsOwnBaseIsReported) {
  pass("class Itself;\nclass Itself : public Itself { int m; int get() { return m; } };\n");
  EXPECT_TRUE(reported(331)) << lines.str();
}

}  // namespace

namespace {

// Every generated member of the unit holds the one list of its length
// that gives no default argument (`this`, and the copied or assigned
// object), and each still stands on its own class's line.
TEST_F(ClassDefinitions, GeneratedMembersShareTheirEmptyDefaultArgumentLists) {
  pass("struct A { int v; };\n\nstruct B { char c; };\nvoid f(A &a, B &b) { A x(a); B y(b); x = a; y = b; }\n");
  EXPECT_EQ(takeMessages(), "");
  CpppAst_Type_Class* a = classNamed("A");
  CpppAst_Type_Class* b = classNamed("B");
  ASSERT_TRUE(a && b);
  auto members = [](CpppAst_Type_Class* cls) {
    return std::vector<CpppObjectInfo*>{cls->generatedDefaultConstructorObject, cls->generatedCopyConstructor,
                                        cls->generatedAssignmentObject, cls->memberScope->destructor()};
  };
  // The line of the class's first data member.
  auto lineOf = [](CpppAst_Type_Class* cls) { return cls->memberScope->son(1)->beginPosition().line(); };
  ASSERT_LT(lineOf(a), lineOf(b));
  const int32_t lengths[] = {1, 2, 2, 1};
  std::vector<CpppObjectInfo*> ofA = members(a), ofB = members(b);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(ofA[i] && ofB[i]);
    CpppAst* list = ofA[i]->definition();
    ASSERT_TRUE(list && list != EMPTY);
    EXPECT_EQ(list->sonCount(), lengths[i]);
    EXPECT_EQ(ofB[i]->definition(), list);
    EXPECT_EQ(ofA[i]->beginPosition().line(), lineOf(a));
    EXPECT_EQ(ofB[i]->beginPosition().line(), lineOf(b));
  }
  EXPECT_NE(ofA[0]->definition(), ofA[1]->definition());
}

TEST_F(ClassDefinitions, GeneratedDefinitionsNameTheirFunctionScopes) {
  pass("class Inner { public: int v; };\nclass Point { int x; Inner in; };\n");
  EXPECT_EQ(takeMessages(), "");
  std::vector<std::string> names;
  bool assignmentReturns = false;
  for (CpppAst* fct : nodesOfKind(holder.root, "FctDecl")) {
    if (fct->sonCount() < 5 || !fct->son(0)->asObjectInfo()) continue;
    CpppObjectInfo* function = fct->son(0)->asObjectInfo();
    if (function->scope != classNamed("Point")->memberScope) continue;
    auto* scope = static_cast<CpppScope*>(fct->son(3));
    names.push_back(scope->name.empty() ? std::string("(") + function->identifier.text() + ")" : scope->name.text());
    if (std::string_view(scope->name.text()) == "def_assign") {
      CpppAst* work = fct->son(2)->son(0)->son(0);  // the member-wise statements
      assignmentReturns = work->sonCount() > 0 && std::string_view(work->son(work->sonCount() - 1)->kindName) == "ReturnStmt";
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"(destructorclass Point)", "def_assign", "def_constr", "def_copy"}));
  EXPECT_TRUE(assignmentReturns);
}

}  // namespace
