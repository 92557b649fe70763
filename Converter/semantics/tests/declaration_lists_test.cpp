// Declaration lists and what stands in them, pragmas, enumerations and
// function definitions, on parsed sources and on hand-built nodes.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Converter/frontend/CellPool.h"
#include "Converter/frontend/Parser.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/tests/SemFixture.h"

using namespace CpppTypes;

namespace {

bool isKind(CpppAst* node, std::string_view kind) { return node && std::string_view(node->kindName) == kind; }

std::vector<CpppAst*> allOfKind(CpppAst* root, std::string_view kind) { return nodesOfKind(root, kind); }

class SourceTest : public SemTest {
 protected:
  void TearDown() override {
    holder.releaseTree();
    SemTest::TearDown();
  }
  // Parses the text and runs the pass on it; the diagnostics in `lines`.
  void translate(const std::string& text) {
    cpppState().translationError = false;
    ASSERT_EQ(CpppParser::parseText(holder, CpppDiagSink(diag), text, "source.c"), 0) << lines.str();
    holder.semanticPass(CpppDiagSink(diag), false);
  }
  // The top-level declaration list after its rebuild.
  CpppAst* topList() { return holder.root->son(0); }

  CpppParser holder;
};

// --------------------------------------------------------------- lists

class PendingLists : public SemTest {};

// A nested list has its own membership: what it collected does not count
// as collected for the outer list, and the outer list's members stay known
// after the nested list closed.
TEST_F(PendingLists, NestedListsKeepTheirOwnMembership) {
  auto* a = new CpppAst_ExprStmt();
  auto* b = new CpppAst_ExprStmt();
  CpppRefList outerSaved, innerSaved;
  context->openDeclarationList(outerSaved);
  context->addUnique(a);
  context->openDeclarationList(innerSaved);
  context->addUnique(b);
  context->addUnique(a);  // not in the inner list yet
  EXPECT_EQ(context->pendingDeclarations.count, 2);
  context->closeDeclarationList(innerSaved);
  context->addUnique(a);  // already in the outer list
  context->addUnique(b);
  EXPECT_EQ(context->pendingDeclarations.count, 2);
  EXPECT_EQ(context->pendingDeclarations.headValue(), a);
  context->closeDeclarationList(outerSaved);
  EXPECT_EQ(context->pendingDeclarations.count, 0);
  CpppAst::deleteNode(a);
  CpppAst::deleteNode(b);
}

// A list put in place by other code is read again before the next test.
TEST_F(PendingLists, AListPutInPlaceIsReadAgain) {
  auto* a = new CpppAst_ExprStmt();
  CpppRefList replacement;
  replacement.append(a);
  context->pendingDeclarations = replacement;
  context->addUnique(a);
  EXPECT_EQ(context->pendingDeclarations.count, 1);
  CpppAst::deleteNode(a);
}

class DeclarationLists : public SourceTest {};

TEST_F(DeclarationLists, ErroneousDeclarationsLeaveTheRebuiltList) {
  translate("int kept;\nfloat bad = 1; float bad = 2;\nint alsoKept;\n");
  std::vector<std::string> names;
  for (int32_t i = 0; i < topList()->sonCount(); ++i)
    if (CpppObjectInfo* object = topList()->son(i)->asObjectInfo()) names.push_back(object->identifier.text());
  EXPECT_TRUE(reported(205)) << lines.str();
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "bad", "alsoKept"}));
}

TEST_F(DeclarationLists, LinkageBlockDeclarationsStandInTheEnclosingList) {
  translate("int before;\nextern \"C\" { int one; int two; }\nint after;\n");
  std::vector<std::string> names;
  for (int32_t i = 0; i < topList()->sonCount(); ++i) {
    EXPECT_FALSE(isKind(topList()->son(i), "LinkageDecl"));
    if (CpppObjectInfo* object = topList()->son(i)->asObjectInfo()) names.push_back(object->identifier.text());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"before", "one", "two", "after"}));
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(DeclarationLists, APlainTypeWithoutDeclaratorDefinesNothing) {
  translate("int;\nenum e { a };\n");
  EXPECT_EQ(countOf(lines.str(), "T354"), 1) << lines.str();
  EXPECT_NE(lines.str().find("source.c:1:"), std::string::npos);
}

// --------------------------------------------------------------- pragmas

class Pragmas : public SourceTest {};

TEST_F(Pragmas, DiscardedPragmasLeaveTheListKeptOnesStay) {
  translate("#pragma pw(78)\n#pragma pw(77)\n#pragma warninglevel(2)\n#pragma warninglevel(3)\n#pragma xyz\nint x;\n");
  std::vector<std::string> kept;
  for (int32_t i = 0; i < topList()->sonCount(); ++i)
    if (auto* pragma = dynamic_cast<CpppAst_Pragma*>(topList()->son(i)))
      kept.push_back(std::string(pragma->kindName) + " " + pragma->pragmaWord.text());
  EXPECT_EQ(kept, (std::vector<std::string>{"PWPragma pw", "WARNINGLEVELPragma warninglevel", "UnknownPragma xyz"}));
}

TEST_F(Pragmas, APragmaInsideAFunctionIsMarkedOutsideTheFileScope) {
  translate("#pragma code\nvoid f(void) {\n#pragma code\n}\n");
  std::vector<CpppAst*> pragmas = allOfKind(holder.root, "Pragma");
  ASSERT_EQ(pragmas.size(), 2u) << lines.str();
  // The one in the body of f is found through its function (the unit's
  // list holds the kept pragmas too, in the order they were collected).
  std::vector<CpppAst*> inner;
  for (CpppAst* function : allOfKind(topList(), "FctDecl"))
    for (CpppAst* pragma : allOfKind(function, "Pragma"))
      if (std::find(inner.begin(), inner.end(), pragma) == inner.end()) inner.push_back(pragma);
  ASSERT_EQ(inner.size(), 1u) << lines.str();
  CpppAst* top = pragmas[0] == inner[0] ? pragmas[1] : pragmas[0];
  EXPECT_FALSE(static_cast<CpppAst_Pragma*>(top)->isOutsideFileScope());
  EXPECT_TRUE(static_cast<CpppAst_Pragma*>(inner[0])->isOutsideFileScope());
}

TEST_F(Pragmas, CLinesOutsideTheFileScopeGiveTheScopeError) {
  translate("void f(void) {\n#pragma C\nint raw;\n#pragma END_C\n}\n");
  EXPECT_NE(lines.str().find("'#pragma C' directive cannot be used out of global scope"), std::string::npos)
      << lines.str();
  EXPECT_NE(lines.str().find(": error : "), std::string::npos);  // no catalogue number
}

// The parser makes the node of a C block without its end only when it
// recovers inside the file; the node's check is tested on its own.
TEST_F(Pragmas, AnUnendedCBlockIsFatal) {
  CpppIdent word("Illegal Pragma C ");
  auto* unended = new CpppAst_IllegalPragmaC(word);
  auto* list = new CpppAst_DeclList(unended);
  list->semProcess(*context, -1);
  EXPECT_TRUE(reported(500)) << lines.str();
  EXPECT_EQ(diag->worst, 4);
  EXPECT_EQ(list->sonCount(), 0);  // it stands in no list
  CpppAst::deleteNode(list);
}

TEST_F(Pragmas, DisableAppliesToTheNextFunctionHeadOnly) {
  translate("#pragma disable\nbit first(void) { return 0; }\nbit second(void) { return 0; }\n");
  EXPECT_EQ(countOf(lines.str(), "T424"), 1) << lines.str();
}

TEST_F(Pragmas, SfrAddressRangeIsInclusive) {
  for (auto [address, inside] : std::vector<std::pair<int32_t, bool>>{
           {0x7F, false}, {0x80, true}, {0xFF, true}, {0x100, false}, {-1, false}, {0x20, false}})
    EXPECT_EQ(isSfrAddress(address), inside) << address;
}

// --------------------------------------------------------------- enumerations

class Enumerations : public SourceTest {
 protected:
  // name -> value of each enumerator with a value ("?" when it has none).
  std::map<std::string, std::string> values() {
    std::map<std::string, std::string> out;
    for (CpppAst* node : allOfKind(holder.root, "Object_Enumerant")) {
      auto* e = static_cast<CpppObjectInfo*>(node);
      int32_t value = 0;
      bool known = false;
      bool constant = e->definition()->semConstValue(value, known);
      out[e->identifier.text()] = !constant ? "none" : known ? std::to_string(value) : "?";
    }
    return out;
  }
};

TEST_F(Enumerations, EnumeratorsCountFromTheLastValue) {
  translate("enum e { a, b, c = 10, d, e2 = a + 5, f };\nconst int k = 3;\nenum g { h = k, i };\n");
  EXPECT_EQ(values(), (std::map<std::string, std::string>{
                          {"a", "0"}, {"b", "1"}, {"c", "10"}, {"d", "11"}, {"e2", "5"}, {"f", "6"},
                          {"h", "3"}, {"i", "4"}}));
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(Enumerations, UnknownValueHasNoValueUntilAKnownOne) {
  translate("enum e { a = sizeof(int), b, c = 7, d };\n");
  EXPECT_EQ(values(), (std::map<std::string, std::string>{{"a", "?"}, {"b", "?"}, {"c", "7"}, {"d", "8"}}));
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(Enumerations, BadValuesAreNotDeclaredAndTheCounterGoesOn) {
  translate("int v;\nenum e { a = 1.5, b, c = v, d };\n");
  EXPECT_EQ(countOf(lines.str(), "T329"), 1) << lines.str();
  EXPECT_EQ(countOf(lines.str(), "T328"), 1) << lines.str();
  EXPECT_EQ(values(), (std::map<std::string, std::string>{{"b", "1"}, {"d", "3"}}));
}

TEST_F(Enumerations, ADefinitionInAParameterListIsStillDeclared) {
  // The body finds the enumerator: nothing but the 330.
  translate("void f(enum e { a } x) { int y = a; }\n");
  EXPECT_EQ(countOf(lines.str(), "T330"), 1) << lines.str();
  EXPECT_EQ(countOf(lines.str(), " T"), 1) << lines.str();
}

// --------------------------------------------------------------- functions

class FunctionDefinitions : public SourceTest {};

TEST_F(FunctionDefinitions, ReturnRules) {
  struct Case {
    const char* source;
    std::vector<int> numbers;  // the catalogue numbers reported, in order
  };
  const Case cases[] = {
      {"int main() { }\n", {107}},
      {"int main() { return 1; }\n", {}},
      {"void main() { }\n", {}},
      {"char main() { return 0; }\n", {326}},
      {"int f(void) { }\n", {269}},
      {"int f(void) { return 1; }\n", {}},
      {"void f(void) { }\n", {}},
      {"static int main(void);\n", {}},
  };
  for (const Case& c : cases) {
    holder.releaseTree();
    CpppSemantics::endTranslationUnit();
    takeMessages();
    translate(c.source);
    std::string text = takeMessages();
    std::vector<int> got;
    for (std::size_t at = text.find(" T"); at != std::string::npos; at = text.find(" T", at + 2))
      got.push_back(std::atoi(text.c_str() + at + 2));
    EXPECT_EQ(got, c.numbers) << c.source << text;
  }
}

TEST_F(FunctionDefinitions, MainWithoutReturnGetsReturnZero) {
  translate("int main() { }\n");
  // The user's function holds the appended return of 0 (the lowered main
  // returns its result variable).
  int appended = 0;
  for (CpppAst* node : allOfKind(holder.root, "ReturnStmt")) {
    auto* statement = static_cast<CpppAst_ReturnStmt*>(node);
    int32_t value = -1;
    if (statement->plainReturn && statement->son(0)->getIntConstant(value) && value == 0) ++appended;
  }
  EXPECT_GE(appended, 1);
}

TEST_F(FunctionDefinitions, ADefinitionStandsInItsListWithItsObjectAndScopes) {
  translate("int twice(int a) { return a + a; }\n");
  ASSERT_EQ(topList()->sonCount() >= 1, true);
  CpppAst* definition = nullptr;
  CpppObjectInfo* function = nullptr;
  for (CpppAst* node : allOfKind(topList(), "FctDecl"))
    if (CpppObjectInfo* f = node->son(0)->asObjectInfo(); f && std::string_view(f->identifier.text()) == "twice")
      definition = node, function = f;
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->functionDefinition(), definition);
  bool functionScope = false, parameterScope = false;
  for (int32_t i = 3; i < definition->sonCount(); ++i)
    if (CpppScope* s = definition->son(i)->asScope()) {
      functionScope |= s->kind == kScopeFunction;
      parameterScope |= s->kind == kScopeParameter;
    }
  EXPECT_TRUE(functionScope);
  EXPECT_TRUE(parameterScope);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(FunctionDefinitions, APrototypeOfAHeadCopiesTheDeclaratorWithLocalInline) {
  translate("int twice(int a) { return a + a; }\n");
  CpppParser other;
  ASSERT_EQ(CpppParser::parseText(other, CpppDiagSink(diag), "int half(int a) { return a; }\n", "other.c"), 0);
  std::vector<CpppAst*> heads = allOfKind(other.root, "FctDeclHead");
  ASSERT_EQ(heads.size(), 1u);
  CpppAst* prototype = heads[0]->makePrototypeDecl();
  ASSERT_TRUE(isKind(prototype, "ObjDecl"));
  CpppAst* specifiers = prototype->son(0);
  EXPECT_EQ(specifiers->son(specifiers->sonCount() - 1), CpppSpec::specLocalInline);
  ASSERT_TRUE(isKind(prototype->son(1), "DeclaratorList"));
  EXPECT_NE(prototype->son(1)->son(0), heads[0]->son(1));  // a copy
  EXPECT_TRUE(isKind(prototype->son(1)->son(0), heads[0]->son(1)->kindName.c_str()));
  EXPECT_TRUE(heads[0]->shared);
  CpppAst* copied = prototype->son(1);
  prototype->clearSons();  // the specifier list stays the head's
  CpppAst::deleteNode(copied);
  CpppAst::deleteNode(prototype);
  other.releaseTree();
}

// ------------------------------------------------------------ dropped declarations

class DroppedDeclarations : public SourceTest {
 protected:
  struct Seen {
    CpppAst* node;
    uint32_t serial;
    std::string kind;
    std::string name;  // a name's identifier
  };
  // Every node of the parse below root, before the pass.
  static std::vector<Seen> parsed(CpppAst* root) {
    std::vector<Seen> all;
    std::vector<CpppAst*> work{root};
    std::unordered_set<CpppAst*> seen;
    while (!work.empty()) {
      CpppAst* node = work.back();
      work.pop_back();
      if (!node || node == EMPTY || node->permanent || !seen.insert(node).second) continue;
      std::string kind = node->kindName.c_str();
      all.push_back({node, node->serial, kind, kind == "SimpleName" ? node->getIdentifier().text() : ""});
      for (int32_t i = 0; i < node->sonCount(); ++i) work.push_back(node->son(i));
    }
    return all;
  }
  // Still the node the parse made (its cell may hold a newer node).
  static bool stays(const Seen& seen) {
    return CpppRegistry::isLive(seen.node) && seen.node->serial == seen.serial;
  }
};

// The specifier and declarator lists, init-declarators, parameter lists
// and a definition's head that the pass replaced by objects are freed, at
// file scope, in a class, in a block and in a parameter list, and so are
// the type names of the casts the pass replaced, the name a call by
// name no longer holds and the declared names the objects replaced. What the
// objects and the C still read of them stays: the names of expressions,
// the initializers and default arguments, the class defined among the
// specifiers, and the specifiers an in-class definition shares with its
// prototype.
TEST_F(DroppedDeclarations, ReplacedStructureIsFreedWhatOthersReadStays) {
  const char* source =
      "int x = 1, *p = &x;\n"
      "struct S { int v; int get() const { return v; } } s;\n"
      "int f(int a, int b = 2) { int y = a + 40; return y + b + x; }\n"
      "int g(int c);\n"
      "int h() { return f(3) + s.get() + (int)(long)x + (int)(char *)p[0]; }\n";
  cpppState().translationError = false;
  ASSERT_EQ(CpppParser::parseText(holder, CpppDiagSink(diag), source, "source.c"), 0) << lines.str();
  std::vector<Seen> before = parsed(holder.root);
  std::unordered_set<CpppAst*> callLists;
  std::map<CpppAst*, int32_t> literalValues;
  for (const Seen& seen : before) {
    if (seen.kind == "CallExpr") callLists.insert(seen.node->son(2));
    if (seen.kind == "Integer") literalValues[seen.node] = static_cast<CpppAst_Integer*>(seen.node)->value;
  }
  holder.semanticPass(CpppDiagSink(diag), false);
  EXPECT_EQ(takeMessages(), "");

  std::map<std::string, int> freed, kept;
  for (const Seen& seen : before) (stays(seen) ? kept : freed)[seen.kind]++;
  for (const char* kind :
       {"ObjDecl", "DeclaratorList", "InitDeclarator", "ArgDecl", "ArgDeclList", "FctDeclarator", "NamedType"})
    EXPECT_EQ(kept[kind], 0) << kind;
  // f's and h's heads go; get's head and the specifiers it shares with its
  // prototype stay.
  EXPECT_EQ(freed["FctDeclHead"], 2);
  EXPECT_EQ(kept["FctDeclHead"], 1);
  int sharedSpecifiers = 0;
  for (const Seen& seen : before)
    if (seen.kind == "DeclSpecList" && stays(seen) && seen.node->shared) ++sharedSpecifiers;
  EXPECT_EQ(sharedSpecifiers, 1);
  EXPECT_GE(freed["DeclSpecList"], 10);
  EXPECT_GE(freed["ObjDecl"], 5);  // x/p, S/s, v, get's prototype, y
  EXPECT_GE(freed["ArgDecl"], 3);
  // The casts' type names, with their made-up declarator names and the
  // pointer declarator of char *.
  EXPECT_EQ(freed["NamedType"], 4);
  EXPECT_EQ(kept["PrivateName"], 0);
  for (const char* kind : {"BinaryExpr", "ClassBody", "ClassDef", "FctBody"})
    EXPECT_EQ(freed[kind], 0) << kind;
  std::multiset<int32_t> freedLiterals;
  for (const Seen& seen : before)
    if (seen.kind == "Integer" && !stays(seen)) freedLiterals.insert(literalValues[seen.node]);
  // Of the literals, only the one its folded copy replaced in a + 40; the
  // initializers and arguments stay.
  EXPECT_EQ(freedLiterals, (std::multiset<int32_t>{40}));
  // The declared names go (p's with its pointer level, get's of its
  // prototype in the class), and so does the callee of f(3): the call holds
  // f itself; so does the member access of s.get() with its name once the
  // call holds the object. The names read in expressions stay, and so does
  // the class name S among s's specifiers.
  std::multiset<std::string> freedNames, keptNames;
  for (const Seen& seen : before)
    if (seen.kind == "SimpleName") (stays(seen) ? keptNames : freedNames).insert(seen.name);
  EXPECT_EQ(freedNames,
            (std::multiset<std::string>{"a", "b", "c", "f", "f", "g", "get", "get", "h", "p", "s", "v", "x", "y"}));
  EXPECT_EQ(keptNames, (std::multiset<std::string>{"S", "a", "b", "p", "s", "v", "x", "x", "x", "y"}));
  EXPECT_EQ(freed["PtrDeclarator"], 2);  // p's and the cast's
  // The argument lists the calls f(3) and s.get() emptied go, and so do the
  // empty initializer lists of the parameters a and c and of g's
  // declaration; the other expression lists stay.
  int freedCallLists = 0;
  for (const Seen& list : before)
    if (callLists.count(list.node) && !stays(list)) ++freedCallLists;
  EXPECT_EQ(callLists.size(), 2u);
  EXPECT_EQ(freedCallLists, 2);
  EXPECT_EQ(freed["ExprList"], 5);
  EXPECT_GE(kept["ExprList"], 1);
  // The written casts stay, and no implicit cast a conversion made is left
  // once its conversion took its place (the pass makes one for each operand
  // it converts: x + 40, y + b + x, the returns, the arguments).
  EXPECT_EQ(freed["Cast"], 0);
  std::unordered_set<const void*> inTree;
  for (CpppAst* node : allOfKind(holder.root, "Cast")) inTree.insert(node);
  int implicitOutside = 0;
  CpppNodeCells::forEachCell([&](const void* cell, std::size_t, bool unit) {
    auto* object = static_cast<const CpppTracked*>(cell);
    if (!unit || !CpppRegistry::isLive(object)) return;
    auto* cast = dynamic_cast<const CpppAst_Cast*>(object);
    if (cast && cast->implicitCast && !inTree.count(cast)) ++implicitOutside;
  });
  EXPECT_EQ(implicitOutside, 0);

  // The class still names its head, which stood among s's specifiers.
  CpppObjectInfo* classObject = nullptr;
  for (CpppAst* node : allOfKind(holder.root, "Object_Class"))
    if (CpppObjectInfo* object = node->asObjectInfo(); object && std::string_view(object->identifier.text()) == "S")
      classObject = object;
  ASSERT_NE(classObject, nullptr);
  CpppTypeInfo* cls = classObject->type;
  ASSERT_TRUE(cls && cls->associatedNode);
  EXPECT_TRUE(CpppRegistry::isLive(cls->associatedNode));
  EXPECT_TRUE(isKind(cls->associatedNode, "ClassDefSpec"));
}

// A literal that a conversion replaces by its folded copy goes (3: the
// declared objects keep their initializers, 1 and 2), unless another node
// holds it too: a member's initializer argument (4, 5), which the initializer
// list keeps beside the member's assignment, stays readable there.
TEST_F(DroppedDeclarations, AFoldedLiteralGoesAnArgumentHeldTwiceStays) {
  const char* source =
      "void g() { long a = 1, b = 2; a = b + 3; }\n"
      "struct M { long v, w; M() : v(4), w(5) { } } m;\n";
  cpppState().translationError = false;
  ASSERT_EQ(CpppParser::parseText(holder, CpppDiagSink(diag), source, "source.c"), 0) << lines.str();
  std::map<int32_t, Seen> literals;
  for (const Seen& seen : parsed(holder.root))
    if (seen.kind == "Integer") literals[static_cast<CpppAst_Integer*>(seen.node)->value] = seen;
  ASSERT_EQ(literals.size(), 5u);
  holder.semanticPass(CpppDiagSink(diag), false);
  EXPECT_EQ(takeMessages(), "");
  EXPECT_TRUE(stays(literals[1]));
  EXPECT_TRUE(stays(literals[2]));
  EXPECT_FALSE(stays(literals[3]));
  for (int32_t value : {4, 5}) {
    ASSERT_TRUE(stays(literals[value])) << value;
    // The initializer list still holds it.
    bool held = false;
    for (CpppAst* list : allOfKind(holder.root, "CtorInitList"))
      for (CpppAst* node : allOfKind(list, "Integer")) held |= node == literals[value].node;
    EXPECT_TRUE(held) << value;
  }
}

// Once a call holds the object of a member call, the member access with its
// name goes, and so does the cast a conversion made for a value it folded
// (0 to long in a != 0, 2 to long in the return): no node of either kind is
// left outside the tree.
TEST_F(DroppedDeclarations, AMemberCallsAccessAndAFoldedCastGo) {
  translate(
      "struct S { long v; long get() const { return v; } } s;\n"
      "long h(long a) { S *q = &s; return a != 0 ? s.get() + q->get() : 2; }\n");
  EXPECT_EQ(takeMessages(), "");
  std::unordered_set<const void*> inTree;
  for (const char* kind : {"MemRefExpr", "MemPtrExpr", "BuiltinCast"})
    for (CpppAst* node : allOfKind(holder.root, kind)) inTree.insert(node);
  std::map<std::string, int> outside;
  CpppNodeCells::forEachCell([&](const void* cell, std::size_t, bool unit) {
    auto* object = static_cast<const CpppTracked*>(cell);
    if (!unit || !CpppRegistry::isLive(object) || inTree.count(cell)) return;
    if (dynamic_cast<const CpppAst_MemRefExpr*>(object)) ++outside["MemRefExpr"];
    if (dynamic_cast<const CpppAst_MemPtrExpr*>(object)) ++outside["MemPtrExpr"];
    if (dynamic_cast<const CpppAst_BuiltinCast*>(object)) ++outside["BuiltinCast"];
  });
  EXPECT_EQ(outside, (std::map<std::string, int>{}));
}

class DefaultArgumentLists : public SourceTest {};

// Functions that give no default hold the unit's shared list of empty
// entries once it exists; a later declaration that adds a default to one
// of them gives it a list of its own, and the others still take no default:
// g(1) is refused, f(1), f(1, 2) and g(3, 4) are taken. (S's generated
// members make the shared list of two entries first.)
TEST_F(DefaultArgumentLists, ADefaultAddedLaterStaysWithItsFunction) {
  translate(
      "struct S { int *p; } s, t;\n"
      "void copy() { s = t; }\n"
      "int f(int a, int b);\n"
      "int g(int a, int b);\n"
      "int f(int a, int b = 5);\n"
      "int k() { return f(1) + f(1, 2) + g(3, 4); }\n"
      "int m() { return g(1); }\n");
  // One refusal, of m's call.
  std::string messages = takeMessages();
  EXPECT_EQ(messages.find("T290"), messages.rfind("T290")) << messages;
  EXPECT_NE(messages.find("T290 :  no match for function `g(int,int)'"), std::string::npos) << messages;
  std::map<std::string, CpppObjectInfo*> functions;
  for (CpppAst* node : allOfKind(holder.root, "Object_Function"))
    if (CpppObjectInfo* object = node->asObjectInfo()) functions[object->identifier.text()] = object;
  CpppObjectInfo* f = functions["f"];
  CpppObjectInfo* g = functions["g"];
  ASSERT_TRUE(f && g);
  ASSERT_EQ(f->definition()->sonCount(), 2);
  ASSERT_EQ(g->definition()->sonCount(), 2);
  EXPECT_NE(f->definition(), g->definition());
  EXPECT_EQ(f->definition()->son(0), CpppSpec::emptyExpr);
  EXPECT_NE(f->definition()->son(1), CpppSpec::emptyExpr);
  EXPECT_EQ(g->definition()->son(1), CpppSpec::emptyExpr);
  EXPECT_TRUE(CpppTranslation::isNoDefaultArguments(g->definition()));
}

// ------------------------------------------------------------ unit pools

class UnitPools : public SourceTest {};

// The nodes, types, objects and scopes of a translation share no block with
// anything else, and its end gives all their blocks back in one go: those
// the pass left unreachable too (declarations it rebuilt), and the tree when
// its holder releases it after the end (the root is gone by then).
TEST_F(UnitPools, ATranslationsBlocksGoWithIt) {
  std::string source;
  for (int i = 0; i < 200; ++i) {
    std::string n = std::to_string(i);
    source += "class S" + n + " { public: int a; int f(int x) { return x + a; } };\n"
              "int g" + n + "(int v) { int k = v; while (k < 100) k = k * 2 + 1; return k; }\n";
  }
  for (bool treeFirst : {true, false}) {
    holder.releaseTree();
    CpppSemantics::endTranslationUnit();
    takeMessages();
    std::size_t live = CpppRegistry::instance().size();
    translate(source);
    EXPECT_EQ(takeMessages().substr(0, 200), "");
    EXPECT_GT(CpppNodeCells::unitBlocks(), 20u) << treeFirst;
    if (treeFirst) holder.releaseTree();
    CpppSemantics::endTranslationUnit();
    EXPECT_EQ(CpppNodeCells::unitBlocks(), 0u) << treeFirst;
    holder.releaseTree();
    // Left: the records that outlive a tree (identifiers, names, positions).
    EXPECT_LT(CpppRegistry::instance().size(), live + 4000) << treeFirst;
  }
}

}  // namespace
