// Member access: access from a naming class (protected members along
// derivations, friends, members that derivation made no access) and the
// check of the qualified type lookup. Each row is also written as a small
// C++98 program and given to g++ -fsyntax-only, whose accept or reject must
// agree: these access rules are C++'s.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Converter/semantics/tests/ExprFixture.h"

namespace {

using namespace CpppTypes;

// The classes of every row, as C++98: B has one member of each access and
// the friends f and Pal; D derives publicly and has the friend h; P derives
// privately; E is unrelated. Pub, Prot and Priv are B's member types.
const char* const kClasses =
    "class D; class P;\n"
    "class B {\n"
    " public: int pub; typedef int Pub; void mB(B&, D&, P&);\n"
    " protected: int prot; typedef int Prot;\n"
    " private: int priv; typedef int Priv;\n"
    " friend void f(B&, D&, P&); friend class Pal;\n"
    "};\n"
    "class D : public B { public: void mD(B&, D&, P&); friend void h(B&, D&, P&); };\n"
    "class P : private B { public: void mP(B&, D&, P&); };\n"
    "class Pal { public: void mPal(B&, D&, P&); };\n"
    "class E { public: void mE(B&, D&, P&); };\n";

// Whether g++ accepts the program as C++98.
bool gxxAccepts(const std::string& program) {
  char path[] = "/tmp/access-peer-XXXXXX.cpp";
  int fd = mkstemps(path, 4);
  if (fd < 0) return false;
  close(fd);
  std::ofstream(path) << program;
  std::string command = std::string("g++ -std=c++98 -fsyntax-only ") + path + " 2>/dev/null";
  int status = std::system(command.c_str());
  std::remove(path);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The function a use stands in, with its C++ header.
enum Where { kFree, kMemberOfB, kMemberOfD, kMemberOfP, kMemberOfPal, kMemberOfE, kFriendF, kFriendOfDH };

const char* header(Where where) {
  switch (where) {
    case kFree: return "void g(B& b, D& d, P& p)";
    case kMemberOfB: return "void B::mB(B& b, D& d, P& p)";
    case kMemberOfD: return "void D::mD(B& b, D& d, P& p)";
    case kMemberOfP: return "void P::mP(B& b, D& d, P& p)";
    case kMemberOfPal: return "void Pal::mPal(B& b, D& d, P& p)";
    case kMemberOfE: return "void E::mE(B& b, D& d, P& p)";
    case kFriendF: return "void f(B& b, D& d, P& p)";
    case kFriendOfDH: return "void h(B& b, D& d, P& p)";
  }
  return "";
}

class Access : public ExprTest {
 protected:
  void SetUp() override {
    ExprTest::SetUp();
    b = classIn("B", {});
    for (auto [name, access] : {std::pair{"pub", CpppSpec::protectPublic}, {"prot", CpppSpec::protectProtected},
                                {"priv", CpppSpec::protectPrivate}}) {
      CpppDeclInfo& r = record(b->classScope(), intType, CpppSpec::storageField);
      r.access = access;
      b->classScope()->declare(new CpppAst_Object_Variable(CpppIdent(name), r), context);
    }
    pal = classIn("Pal", {});
    befriend(b->friendClassList(), pal);
    d = classIn("D", {{b, CpppSpec::accessPublic}});
    p = classIn("P", {{b, CpppSpec::accessPrivate}});
    e = classIn("E", {});
    for (auto* cls : {b, d, p, pal, e}) {
      CpppTypeInfo* type = voidType->memberFunctionReturning(cls, cls->pointerTo(context, nullptr));
      CpppObjectInfo* m = function(cls->classScope(), "m", type, CpppSpec::storageGFunction);
      cls->classScope()->declare(m, context);
      bodies[cls] = body(cls->classScope(), m, type);
    }
    freeFn = body(file, "g");
    friendF = body(file, "f");
    befriend(friendF->functionObject, b);
    friendH = body(file, "h");
    befriend(friendH->functionObject, d);
  }

  CpppAst_Type_Class* classIn(const char* name, std::vector<std::pair<CpppTypeInfo*, CpppAst*>> bases) {
    CpppAst_Type_Class* cls = classType(name, file);
    file->declare(new CpppAst_Object_Class(CpppIdent(name), record(file, cls)), context);
    auto* list = new CpppAst_BaseSpecList();
    for (auto [base, access] : bases) {
      auto* spec = new CpppAst_BaseSpec(new CpppAst_SimpleName(CpppIdent("b")), access, CpppSpec::accessNonVirtual);
      spec->baseType = base;
      list->addSon(spec);
    }
    // The members of the bases, as the base list enters them before the
    // class is defined.
    for (auto [base, access] : bases) cls->classScope()->inheritMembers(context, base, access, false);
    cls->defineClass(context, list, cls->classScope());
    return cls;
  }
  // A friend entry naming cls.
  static CpppAst* friendEntry(CpppTypeInfo* cls) {
    auto* spec = new CpppAst_FriendClass(new CpppAst_SimpleName(CpppIdent("friend")));
    spec->friendType = cls;
    return spec;
  }
  // Adds cls to a class's friend classes.
  void befriend(CpppAst* list, CpppTypeInfo* cls) { list->addSon(friendEntry(cls)); }
  // Makes the function a friend of cls.
  void befriend(CpppObjectInfo* function, CpppTypeInfo* cls) {
    static_cast<CpppAst_Object_Function*>(function)->addFriendClass(friendEntry(cls));
  }
  CpppScope* body(CpppScope* parent, CpppObjectInfo* function, CpppTypeInfo* type) {
    CpppScope* s = scope(parent, kScopeFunction);
    s->owner = type;
    s->functionObject = function;
    return s;
  }
  // A function of the file scope and its body.
  CpppScope* body(CpppScope* parent, const char* name) {
    CpppTypeInfo* type = voidType->functionReturning();
    CpppObjectInfo* object = function(parent, name, type, CpppSpec::storageGFunction);
    parent->declare(object, context);
    return body(parent, object, type);
  }
  CpppScope* scopeOf(Where where) {
    switch (where) {
      case kFree: return freeFn;
      case kMemberOfB: return bodies[b];
      case kMemberOfD: return bodies[d];
      case kMemberOfP: return bodies[p];
      case kMemberOfPal: return bodies[pal];
      case kMemberOfE: return bodies[e];
      case kFriendF: return friendF;
      case kFriendOfDH: return friendH;
    }
    return nullptr;
  }
  CpppTypeInfo* classNamed(char name) { return name == 'B' ? b : name == 'D' ? d : static_cast<CpppTypeInfo*>(p); }

  CpppAst_Type_Class *b = nullptr, *d = nullptr, *p = nullptr, *pal = nullptr, *e = nullptr;
  std::map<CpppTypeInfo*, CpppScope*> bodies;
  CpppScope *freeFn = nullptr, *friendF = nullptr, *friendH = nullptr;
};

// A member named through a class from a function, with an object of a
// class (OBJECT.NAMING::member in C++). The expression semantics asks the
// naming class first and, for a member it does not reach, the base that
// declares it: the member is accessible when either answers 0. `direct` is
// the naming class's own answer.
TEST_F(Access, FromTheNamingClassAgreesWithGxx) {
  struct Row {
    Where where;
    const char* member;
    char naming;  // the class the member is named through
    char object;  // the class of the object expression
    bool accessible;
    int direct = -1;  // when it differs from the answer: 1 reached through the base only
  } rows[] = {
      {kFree, "pub", 'B', 'B', true},
      {kFree, "prot", 'B', 'B', false},
      {kFree, "priv", 'B', 'B', false},
      {kFree, "prot", 'D', 'D', false},
      {kMemberOfB, "priv", 'B', 'B', true},
      {kMemberOfB, "prot", 'B', 'D', true},
      // Protected members reach a derived class through its own objects only.
      {kMemberOfD, "prot", 'B', 'B', false},
      {kMemberOfD, "prot", 'B', 'D', true},
      {kMemberOfD, "prot", 'D', 'D', true},
      {kMemberOfD, "pub", 'B', 'B', true},
      {kMemberOfD, "priv", 'B', 'D', false},
      // A private member of the base is no access in the derived class.
      {kMemberOfD, "priv", 'D', 'D', false},
      {kMemberOfP, "prot", 'B', 'P', true},
      {kMemberOfP, "pub", 'P', 'P', true},
      {kMemberOfP, "priv", 'P', 'P', false},
      {kMemberOfE, "prot", 'B', 'B', false},
      {kMemberOfE, "priv", 'B', 'D', false},
      {kFriendF, "priv", 'B', 'B', true},
      {kFriendF, "prot", 'B', 'D', true},
      {kFriendF, "prot", 'D', 'D', true, 1},
      {kMemberOfPal, "priv", 'B', 'B', true},
      {kMemberOfPal, "prot", 'B', 'D', true},
      // A friend of the derived class reaches protected members of the base
      // through objects of the derived class, not of the base.
      {kFriendOfDH, "prot", 'B', 'D', true},
      {kFriendOfDH, "prot", 'B', 'B', false},
      {kFriendOfDH, "priv", 'B', 'D', false},
  };
  for (const Row& row : rows) {
    std::string object = row.object == 'B' ? "b" : row.object == 'D' ? "d" : "p";
    std::string expression = object + "." + row.naming + "::" + row.member;
    SCOPED_TRACE(std::string(header(row.where)) + ": " + expression);
    CpppTypeInfo* naming = classNamed(row.naming);
    CpppAst_SimpleName name{CpppIdent(row.member)};
    name.refObject = naming->classScope()->lookupPreferObject(CpppIdent(row.member), false, false);
    ASSERT_NE(name.refObject, nullptr);
    int direct = name.accessFromNamingClass(naming->classScope(), scopeOf(row.where), classNamed(row.object));
    EXPECT_EQ(direct, row.direct >= 0 ? row.direct : row.accessible ? 0 : 1);
    EXPECT_EQ(name.refObject->asObjectInfo()->objectWord, direct);
    bool accessible =
        direct == 0 || name.accessibleThroughABaseClass(naming->classScope(), scopeOf(row.where), classNamed(row.object)) == 0;
    EXPECT_EQ(accessible, row.accessible);
    std::string program = std::string(kClasses) + header(row.where) + " { (void)b; (void)d; (void)p; (void)" +
                          expression + "; }\n";
    EXPECT_EQ(gxxAccepts(program), row.accessible) << program;
  }
}

TEST_F(Access, ANameWithoutObjectAnswersNothingToCheck) {
  CpppAst_SimpleName name{CpppIdent("pub")};
  EXPECT_EQ(name.accessFromNamingClass(b->classScope(), freeFn, nullptr), 2);
  EXPECT_EQ(name.accessibleThroughABaseClass(b->classScope(), freeFn, nullptr), 2);
}

// An inherited member reached through the base that declares it.
TEST_F(Access, ThroughABaseClass) {
  struct Row {
    Where where;
    const char* member;
    char naming;
    int answer;
  } rows[] = {
      {kFree, "pub", 'D', 0},
      {kFree, "prot", 'D', 1},
      {kMemberOfD, "prot", 'D', 0},
      {kMemberOfD, "priv", 'D', 1},
      {kFriendF, "priv", 'D', 0},
      // The private base is out of reach outside P.
      {kFree, "pub", 'P', 1},
      {kMemberOfP, "pub", 'P', 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(header(row.where)) + " " + row.naming + "::" + row.member);
    CpppTypeInfo* naming = classNamed(row.naming);
    CpppAst_SimpleName name{CpppIdent(row.member)};
    name.refObject = naming->classScope()->lookupPreferObject(CpppIdent(row.member), false, false);
    ASSERT_NE(name.refObject, nullptr);
    name.refObject->asObjectInfo()->objectWord = 1;
    EXPECT_EQ(name.accessibleThroughABaseClass(naming->classScope(), scopeOf(row.where), nullptr), row.answer);
    EXPECT_EQ(name.refObject->asObjectInfo()->objectWord, row.answer);
  }
}

TEST_F(Access, MarkNotAccessibleMarksTheCandidates) {
  CpppAst_SimpleName name{CpppIdent("pub")};
  name.refObject = b->classScope()->lookupPreferObject(CpppIdent("pub"), false, false);
  name.markNotAccessible();
  EXPECT_EQ(name.extrasOrDefaults().inaccessible, 1);
  EXPECT_EQ(name.refObject->asObjectInfo()->objectWord, 1);
}

// The qualified lookup of a declaration's type name, B::T: with the check
// asked for it reports an inaccessible member as 202 with "type".
TEST_F(Access, QualifiedTypeLookupChecksAgreeWithGxx) {
  for (auto [name, access] : {std::pair{"Pub", CpppSpec::protectPublic}, {"Prot", CpppSpec::protectProtected},
                              {"Priv", CpppSpec::protectPrivate}}) {
    CpppDeclInfo& r = record(b->classScope(), intType);
    r.access = access;
    b->classScope()->declare(new CpppAst_Object_Typedef(CpppIdent(name), r), context);
  }
  struct Row {
    Where where;
    const char* member;
    bool accessible;
  } rows[] = {
      {kFree, "Pub", true},       {kFree, "Prot", false},       {kFree, "Priv", false},
      {kMemberOfB, "Priv", true}, {kMemberOfD, "Prot", true},   {kMemberOfD, "Priv", false},
      {kFriendF, "Priv", true},   {kMemberOfPal, "Priv", true}, {kMemberOfE, "Prot", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(header(row.where)) + ": B::" + row.member);
    takeMessages();
    CpppAst_QualName qualified(new CpppAst_SimpleName(CpppIdent("B")), new CpppAst_SimpleName(CpppIdent(row.member)));
    context->currentScope = scopeOf(row.where);
    qualified.semLookupName(context->currentScope, *context, true, true);
    if (row.accessible) {
      EXPECT_EQ(errorNumbers(), "");
      EXPECT_FALSE(qualified.semError);
    } else {
      EXPECT_EQ(errorNumbers(), "202");
      EXPECT_TRUE(reported(202, std::string("type `B::") + row.member + "' is inaccessible")) << lines.str();
      EXPECT_TRUE(qualified.semError);
    }
    std::string program = std::string(kClasses) + header(row.where) + " { (void)b; (void)d; (void)p; B::" +
                          row.member + " v = 0; (void)v; }\n";
    EXPECT_EQ(gxxAccepts(program), row.accessible) << program;
  }
}

TEST_F(Access, QualifiedLookupWithoutTheCheckStoresTheCombinedAccess) {
  struct Row {
    Where where;
    const char* member;
    CpppAst* stored;
  } rows[] = {
      {kFree, "pub", CpppSpec::protectPublic},
      {kFree, "prot", CpppSpec::protectProtected},
      {kFree, "priv", CpppSpec::protectNoAccess},
      {kMemberOfB, "priv", CpppSpec::protectPublic},
      {kMemberOfD, "prot", CpppSpec::protectPublic},
      {kMemberOfD, "priv", CpppSpec::protectNoAccess},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(header(row.where)) + ": B::" + row.member);
    CpppAst_QualName qualified(new CpppAst_SimpleName(CpppIdent("B")), new CpppAst_SimpleName(CpppIdent(row.member)));
    context->currentScope = scopeOf(row.where);
    qualified.semLookupName(context->currentScope, *context, true, false);
    CpppObjectInfo* member = qualified.son(1)->getRefObject()->asObjectInfo();
    EXPECT_EQ(member->qualifiedProtection(), row.stored);
  }
  EXPECT_EQ(errorNumbers(), "");
}

TEST_F(Access, QualifiedLookupOfANonClassOrAMissingMemberSaysNothing) {
  struct Row {
    const char* qualifier;
    const char* member;
  } rows[] = {{"g", "pub"}, {"Missing", "pub"}, {"B", "missing"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.qualifier) + "::" + row.member);
    CpppAst_QualName qualified(new CpppAst_SimpleName(CpppIdent(row.qualifier)),
                               new CpppAst_SimpleName(CpppIdent(row.member)));
    EXPECT_EQ(qualified.semTypeId(freeFn, false), undefinedType);
    context->currentScope = freeFn;
    qualified.semLookupName(freeFn, *context, true, true);
    EXPECT_EQ(qualified.son(1)->getRefObject(), nullptr);
  }
  EXPECT_EQ(lines.str(), "");
}

TEST_F(Access, RootQualifiedLookupChecksTheMember) {
  auto* inner = new CpppAst_QualName(new CpppAst_SimpleName(CpppIdent("B")), new CpppAst_SimpleName(CpppIdent("priv")));
  CpppAst_RootQualName root(inner);
  context->currentScope = freeFn;
  root.semLookupName(freeFn, *context, true, true);
  EXPECT_EQ(errorNumbers(), "202");
  EXPECT_TRUE(reported(202, "type `B::priv' is inaccessible")) << lines.str();
  takeMessages();
  context->currentScope = friendF;
  root.semLookupName(friendF, *context, true, true);
  EXPECT_EQ(errorNumbers(), "");
}

TEST_F(Access, SimpleLookupStoresTheDeclaredAccess) {
  CpppAst_SimpleName name{CpppIdent("prot")};
  name.semLookupName(b->classScope(), *context, false, true);
  ASSERT_NE(name.refObject, nullptr);
  EXPECT_EQ(name.refObject->asObjectInfo()->qualifiedProtection(), CpppSpec::protectProtected);
  CpppAst_SimpleName outer{CpppIdent("g")};
  outer.semLookupName(bodies[b], *context, false, true);
  EXPECT_EQ(outer.refObject, nullptr);
  outer.semLookupName(bodies[b], *context, true, true);
  EXPECT_NE(outer.refObject, nullptr);
  EXPECT_EQ(lines.str(), "");
}

}  // namespace
