// Every node kind of the declarative list (kind name, son reservation,
// permanence, newNode), the special constructors and printing, and the
// specifier singletons.
#include <set>
#include <typeinfo>
#include <string>

#include "Converter/frontend/tests/FrontendFixture.h"

using NodeKinds = FrontendTest;

namespace {

// printKind writes to a stream, so its output is collected in a string that the tests compare as a
// whole. Blanks count too: a specifier with no text still prints the blank after its kind name.
std::string kindText(CpppAst* n) {
  std::ostringstream out;
  n->printKind(out);
  return out.str();
}

// The same collection for printName. A SimpleName without an identifier gives its kind text here,
// "SimpleName UNDEFINED", instead of a bare name.
std::string nameText(CpppAst* n) {
  std::ostringstream out;
  n->printName(out);
  return out.str();
}

}  // namespace

// Walks the kind table row by row: make() builds a node, the node's shape is compared with the
// row, then newNode() is asked for a fresh node of the same kind. Three groups of classes answer
// newNode with something else and are sorted out by class name before the general case. A new kind
// needs its row, the right group and a new total in the count check below.
TEST_F(NodeKinds, EveryKindHasItsNameReservationAndFactory) {
  // Kinds whose newNode answers EMPTY, and those answering a plain SimpleName.
  const std::set<std::string> none = {"String", "EmptyExpr", "KeyDeclSpec", "MemoryTypeSpec", "MemoryModelSpec",
                                      "StorageSpec", "LinkageSpec", "AccessSpec", "PrimType", "ProtectSpec", "ERROR"};
  const std::set<std::string> simpleName = {"SimpleName", "OperatorName", "JoinedName"};
  EXPECT_EQ(cpppKindCount, 136u);
  std::set<std::string> classes;
  for (std::size_t i = 0; i < cpppKindCount; ++i) {
    const CpppKindInfo& k = cpppKindTable[i];
    SCOPED_TRACE(k.className);
    // insert() gives second == false for a repeated entry, so this fails on a class listed twice.
    // The class name serves as the key because kind names may repeat: JoinedName also answers
    // "SimpleName".
    EXPECT_TRUE(classes.insert(k.className).second);
    CpppAst* n = k.make();
    EXPECT_STREQ(n->kindName, k.kindName);
    // The reservation in the row is a lower bound here, since a constructor may reserve more.
    // Exact capacities of selected kinds are checked in FamilyShapesOfSelectedKinds.
    EXPECT_GE(n->sonCapacity(), k.sons);
    EXPECT_EQ(n->isGrowable(), k.growable);
    EXPECT_EQ(n->permanent, k.permanent);
    EXPECT_EQ(n->shared, k.permanent);
    EXPECT_EQ(n->sonCount(), 0);

    CpppAst* fresh = n->newNode();
    if (none.count(k.className)) {
      EXPECT_EQ(fresh, EMPTY);
    } else if (simpleName.count(k.className)) {
      EXPECT_STREQ(fresh->kindName, "SimpleName");
      // The kind name alone would not tell a JoinedName from a SimpleName, so the dynamic type is
      // compared as well.
      EXPECT_EQ(typeid(*fresh), typeid(CpppAst_SimpleName));
    } else if (std::string(k.className) == "EmptyFunction") {
      // The permanent EmptyFunction answers an ordinary body node, which has another kind name
      // than its source and so cannot go through the general case.
      EXPECT_STREQ(fresh->kindName, "FctBody");
    } else {
      EXPECT_EQ(typeid(*fresh), typeid(*n));
      EXPECT_STREQ(fresh->kindName, k.kindName);
      EXPECT_EQ(fresh->sonCapacity(), n->sonCapacity());
      EXPECT_EQ(fresh->isGrowable(), n->isGrowable());
    }
    // EMPTY is one shared node that many rows answer. Deleting it here would break the comparisons
    // of the following rows.
    if (fresh != EMPTY) delete fresh;
    if (!k.permanent) CpppAst::deleteNode(n);
    else delete n;  // permanent nodes are never deleted by deleteNode
  }
}

// Capacity is what the default constructor reserves before a son is added. The list kinds start at
// 0 and grow on demand; CallExpr and ConstructExpr both reserve 8, but CallExpr alone of the two
// may grow past that.
TEST_F(NodeKinds, FamilyShapesOfSelectedKinds) {
  struct Case {
    CpppAst* node;
    const char* kind;
    int32_t capacity;
    bool growable;
  } cases[] = {
      {new CpppAst_SimpleName, "SimpleName", 2, false},   {new CpppAst_BinaryExpr, "BinaryExpr", 3, false},
      {new CpppAst_DeclList, "DeclList", 0, true},        {new CpppAst_ObjDecl, "ObjDecl", 2, false},
      {new CpppAst_DeclSpecList, "DeclSpecList", 0, true}, {new CpppAst_ClassSpec, "ClassSpec", 2, false},
      {new CpppAst_ClassDef, "ClassDef", 4, false},       {new CpppAst_DeclaratorList, "DeclaratorList", 0, true},
      {new CpppAst_FctBody, "FctBody", 3, false},         {new CpppAst_CallExpr, "CallExpr", 8, true},
      {new CpppAst_ConstructExpr, "ConstructExpr", 8, false}, {new CpppAst_NewArrayDeclarator, "NewArrayDeclarator", 2, false},
      {new CpppAst_DeclStmt, "DeclStmt", 2, true},        {new CpppAst_PrivateName, "PrivateName", 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.node->kindName, c.kind);
    EXPECT_EQ(c.node->sonCapacity(), c.capacity) << c.kind;
    EXPECT_EQ(c.node->isGrowable(), c.growable) << c.kind;
    delete c.node;
  }
}

TEST_F(NodeKinds, NewNodeOfAGrownCallKeepsItsCapacity) {
  auto* call = new CpppAst_CallExpr;
  // The first eight sons fill the initial reservation. The ninth forces a doubling to 16, which
  // then also holds the remaining three.
  for (int i = 0; i < 12; ++i) call->addSon(new CpppAst_Integer(i));
  EXPECT_EQ(call->sonCapacity(), 16);  // 8 doubled
  auto* twelve = new CpppAst_CallExpr;
  // Twelve is neither the default 8 nor the doubled 16, so a fresh node with capacity 12 can have
  // taken it from its source alone. The sons are not taken over: the count stays 0.
  twelve->reserveSons(12, true);
  CpppAst* fresh = twelve->newNode();
  EXPECT_STREQ(fresh->kindName, "CallExpr");
  EXPECT_EQ(fresh->sonCapacity(), 12);
  EXPECT_TRUE(fresh->isGrowable());
  EXPECT_EQ(fresh->sonCount(), 0);
  CpppAst* construct = (new CpppAst_ConstructExpr)->newNode();
  EXPECT_EQ(construct->sonCapacity(), 8);
  EXPECT_FALSE(construct->isGrowable());
  auto* c = static_cast<CpppAst_CallExpr*>(fresh);
  // The fresh call also carries call defaults: virtualDispatch is 1 and elementCount is a node, an
  // Integer of value 1, not a plain number. The kind is checked before the cast that reads the
  // value.
  EXPECT_EQ(c->virtualDispatch, 1);
  EXPECT_STREQ(c->elementCount->kindName, "Integer");
  EXPECT_EQ(static_cast<CpppAst_Integer*>(c->elementCount)->value, 1);
  EXPECT_TRUE(c->isCall());
  delete call;
  delete twelve;
  delete fresh;
  delete construct;
}

TEST_F(NodeKinds, OperatorNameCopiesIntoAPlainSimpleName) {
  CpppIdent plus("operator+");
  auto* op = new CpppAst_OperatorName(plus);
  EXPECT_TRUE(op->permanent);
  CpppAst* fresh = op->newNode();
  EXPECT_EQ(typeid(*fresh), typeid(CpppAst_SimpleName));
  // The class changes to SimpleName but the identifier is carried over. The result is an ordinary
  // node of its own, whereas copyTree below hands back the operator node itself.
  EXPECT_EQ(fresh->getIdentifier(), plus);
  EXPECT_EQ(op->copyTree(), op);  // permanent: shared, not copied
  delete fresh;
  delete op;
}

TEST_F(NodeKinds, PrivateNamesCountFromOne) {
  auto* a = new CpppAst_PrivateName;
  auto* b = new CpppAst_PrivateName;
  // The numbers follow the order of construction, so a must be made before b, and the counter must
  // stand at its start when the test begins.
  EXPECT_STREQ(a->getIdentifier().text(), "_4private_1");
  EXPECT_STREQ(b->getIdentifier().text(), "_4private_2");
  EXPECT_TRUE(a->getIdentifier().isGenerated());
  // Looking the spelling up in the ordinary way meets the same entry, so a generated name is
  // registered in the identifier table like a written one.
  EXPECT_EQ(a->getIdentifier(), CpppIdent("_4private_1"));
  auto* object = new CpppAst_ERROR;
  auto* bound = new CpppAst_PrivateName(object);
  EXPECT_EQ(bound->getRefObject(), object);
  EXPECT_EQ(bound->son(0), object);
  delete a;
  delete b;
  // The name refers to the object through son 0 without owning it: this delete must leave the
  // object alive, because it is deleted by itself on the next line.
  delete bound;
  delete object;
}

// A kind name is a code of one byte: a name given by a listed text takes
// that kind's code, names compare by their texts (a JoinedName is a
// "SimpleName" too), and a text of a test double's own reads back.
TEST_F(NodeKinds, KindNamesGivenByTextReadAndCompareAsTheirTexts) {
  CpppAst_SimpleName simple;
  CpppAst_JoinedName joined("constructor", "Widget");
  // Code and comparison answer different questions. The two classes have separate codes, yet the
  // names are equal because both read "SimpleName". Code that must tell the classes apart cannot
  // use == on the names.
  EXPECT_NE(simple.kindName.code(), joined.kindName.code());
  EXPECT_TRUE(simple.kindName == joined.kindName);
  // Two classes share this text, and the lookup by text must settle on the code of SimpleName, not
  // on that of JoinedName.
  EXPECT_EQ(CpppKindName("SimpleName").code(), simple.kindName.code());
  EXPECT_EQ(CpppKindName("EMPTY").code(), EMPTY->kindName.code());
  // A text outside the list is given a code when first used. Constructing it again must find that
  // code instead of taking another, which the comparison of the two codes below checks.
  CpppKindName probe("KindNameProbe");
  EXPECT_STREQ(probe, "KindNameProbe");
  EXPECT_EQ(CpppKindName("KindNameProbe").code(), probe.code());
  EXPECT_FALSE(probe == simple.kindName);
  EXPECT_TRUE(probe == std::string_view("KindNameProbe"));
  EXPECT_STREQ(CpppKindName(), "*NOT SET YET*");
}

TEST_F(NodeKinds, JoinedNameIsASimpleName) {
  auto* j = new CpppAst_JoinedName("constructor", "Widget");
  EXPECT_STREQ(j->kindName, "SimpleName");
  // The two constructor arguments are joined without a separator, and the result is the same table
  // entry as the full spelling.
  EXPECT_EQ(j->getIdentifier(), CpppIdent("constructorWidget"));
  delete j;
}

TEST_F(NodeKinds, AddrExprAnswersItsOwnKind) {
  auto* e = new CpppAst_AddrExpr(CpppSpec::emptyExpr, new CpppAst_Integer(3));
  EXPECT_STREQ(e->kindName, "AddrExpr");
  // The emptyExpr singleton occupies a slot like any other son. AddrExpr therefore counts 1 + 1 =
  // 2 sons, and the two kinds below count 1 + 2 = 3.
  EXPECT_EQ(e->sonCount(), 2);
  auto* m = new CpppAst_MemRefExpr(CpppSpec::emptyExpr, new CpppAst_Integer(1), new CpppAst_SimpleName(CpppIdent("m")));
  EXPECT_STREQ(m->kindName, "MemRefExpr");
  EXPECT_EQ(m->sonCount(), 3);
  auto* comma = new CpppAst_CommaExpr(CpppSpec::emptyExpr, new CpppAst_Integer(1), new CpppAst_Integer(2));
  EXPECT_STREQ(comma->kindName, "CommaExpr");
  EXPECT_EQ(comma->sonCount(), 3);
  delete e;
  delete m;
  delete comma;
}

TEST_F(NodeKinds, SimpleNameBindingAndCopy) {
  CpppIdent v("v");
  auto* object = new CpppAst_ERROR;  // stands in for an object information
  auto* type = new CpppAst_ERROR;
  auto* name = new CpppAst_SimpleName(v, object, type);
  // Both references are kept as sons, in fixed places: the object is son 0 and the type is son 1.
  EXPECT_EQ(name->sonCount(), 2);
  EXPECT_EQ(name->son(0), object);
  EXPECT_EQ(name->son(1), type);
  EXPECT_EQ(name->getRefObject(), object);

  auto* plain = new CpppAst_SimpleName(v);
  plain->setRefObject(object);  // appended when there is no son
  EXPECT_EQ(plain->sonCount(), 1);
  auto* other = new CpppAst_ERROR;
  plain->setRefObject(other);  // replaces son 0
  EXPECT_EQ(plain->sonCount(), 1);
  EXPECT_EQ(plain->son(0), other);
  // Set in the extras alone, the second reference adds no son to this node, which still has one.
  // copyTree is what places it in son 1 of the copy.
  plain->extras().secondRef = type;
  plain->extras().viaThis = 1;
  auto* copy = static_cast<CpppAst_SimpleName*>(plain->copyTree());
  EXPECT_NE(copy, plain);
  EXPECT_EQ(copy->getIdentifier(), v);
  // References are copied as pointers: the copy names the same object, not a clone of it.
  EXPECT_EQ(copy->getRefObject(), other);
  EXPECT_EQ(copy->extrasOrDefaults().secondRef, type);
  EXPECT_EQ(copy->son(1), type);  // the second reference mirrored into son 1
  EXPECT_EQ(copy->extrasOrDefaults().viaThis, 1);
  delete name;
  delete plain;
  delete copy;
  // Several names refer to these nodes, so each is deleted once here, after the names are gone.
  delete object;
  delete type;
  delete other;
}

TEST_F(NodeKinds, ExpressionTypesAndCopies) {
  auto* e = new CpppAst_Cast(new CpppAst_NamedType, new CpppAst_Integer(5));
  // No object lives at this address. The handle is stored and compared, so the calls made with it
  // must not read through it.
  auto* t = reinterpret_cast<CpppTypeInfo*>(0x1000);
  e->semSetType(t);
  e->semSetType(nullptr);  // null is not stored
  EXPECT_EQ(e->semExprType(), t);
  auto* copy = static_cast<CpppAst_Expr*>(e->copyTree());
  EXPECT_EQ(copy->typeHandle, t);
  EXPECT_EQ(e->stripCasts(), e->son(1));  // a cast answers its operand
  std::ostringstream verbose;
  cpppState().verbose = true;
  cpppState().verboseOut = &verbose;
  // A kind without a body of its own reports itself and answers itself.
  auto* list = new CpppAst_Offsetof(new CpppAst_NamedType, new CpppAst_Integer(5));
  // The position becomes part of the reported message, "e.c:6" in the expected text.
  list->setPosition(CpppPosition("e.c", 6));
  // The stream merely lends its address for a request that the default body must not read. A kind
  // that resolves itself would use the request and cannot be tested this way.
  EXPECT_EQ(list->semExprResolve(*reinterpret_cast<CpppResolveRequest*>(&verbose)), list);
  EXPECT_EQ(verbose.str(), "SEMERR: semExprResolve called for Offsetof at e.c:6:\n");
  CpppAst::deleteNode(list);
  // Reporting is switched off before the local stream goes out of scope, since the global state
  // still points to it.
  cpppState().verbose = false;
  e->semClearType();
  EXPECT_EQ(e->typeHandle, nullptr);
  // An expression without a type answers the emptyExpr singleton for its class object, not null.
  EXPECT_EQ(e->semClassObject(), CpppSpec::emptyExpr);
  delete e;
  delete copy;
}

TEST_F(NodeKinds, PrintKindAndName) {
  CpppIdent id("count");
  auto* qual = new CpppAst_QualName(new CpppAst_SimpleName(CpppIdent("A")), new CpppAst_SimpleName(id));
  auto* root = new CpppAst_RootQualName(new CpppAst_SimpleName(CpppIdent("g")));
  auto* declarator = new CpppAst_PtrDeclarator(new CpppAst_SimpleName(id), new CpppAst_DeclSpecList);
  struct Case {
    CpppAst* node;
    std::string kind;
  } cases[] = {
      {new CpppAst_SimpleName(id), "SimpleName count"},
      {new CpppAst_SimpleName, "SimpleName UNDEFINED"},
      {new CpppAst_OperatorName(CpppIdent("operator=")), "OperatorName operator="},
      {new CpppAst_Integer(-42), "Integer -42"},
      {new CpppAst_Boolean("true"), "Boolean 1"},
      {new CpppAst_Boolean("false"), "Boolean 0"},
      {new CpppAst_Float(2.5), "Float 2.5"},
      {new CpppAst_Character(65), "Character 65"},
      {new CpppAst_String(std::string("a\tb\x80\"", 5)), "String 0 5 a\\011b\\200\""},
      {new CpppAst_String("", true), "String 1 0 "},
      {new CpppAst_Pragma(CpppIdent("OT"), new CpppAst_Integer(2)), "Pragma OT"},
      {new CpppAst_ROMPragma(CpppIdent("ROM"), new CpppAst_String("LARGE")), "ROMPragma ROM"},
      {CpppSpec::memXdata, "MemoryTypeSpec xdata"},
      {CpppSpec::storageAnonMember, "StorageSpec "},
      {qual, "QualName"},
  };
  // The String row shows the layout: flag, length, then the text. Its five bytes are a, tab, b,
  // 0x80 and a quote; tab prints as octal \011 and 0x80 as \200, while the quote stays as it is.
  // Boolean prints 1 or 0, not its word.
  for (const Case& c : cases) EXPECT_EQ(kindText(c.node), c.kind);
  EXPECT_EQ(nameText(cases[0].node), "count");
  EXPECT_EQ(nameText(cases[1].node), "SimpleName UNDEFINED");
  EXPECT_EQ(nameText(qual), "A::count");
  EXPECT_EQ(nameText(root), "::g");
  // A qualified name answers for its last part: identifier and simple name come from son 1, not
  // from the qualifier A. A declarator likewise passes the question on to the name in son 0.
  EXPECT_EQ(qual->getIdentifier(), id);
  EXPECT_EQ(qual->getSimpleName(), qual->son(1));
  EXPECT_EQ(root->getIdentifier(), CpppIdent("g"));
  EXPECT_EQ(declarator->getIdentifier(), id);
  EXPECT_EQ(declarator->getSimpleName(), declarator->son(0));
  // deleteNode is needed here because the array also holds specifier singletons, which it leaves
  // alive; a plain delete would destroy them for later tests. The qualified name is in the array
  // and goes with it, so root and declarator alone remain to be deleted.
  for (const Case& c : cases) CpppAst::deleteNode(c.node);
  delete root;
  delete declarator;
}

TEST_F(NodeKinds, ErrorNodesWriteNoOutputAndReportNothing) {
  std::ostringstream verbose;
  cpppState().verbose = true;
  cpppState().verboseOut = &verbose;
  // Raw storage, aligned so that a reference to it can be formed; no writer is constructed in it.
  // Both calls below must therefore leave the writer untouched, which holds for an ERROR node and
  // for the default that merely reports.
  alignas(16) char writer[64];
  auto* err = new CpppAst_ERROR;
  err->cOutputNode(*reinterpret_cast<CpppOutput*>(writer));
  EXPECT_EQ(verbose.str(), "");
  auto* plain = new CpppAst_CtorInitList;
  plain->cOutputNode(*reinterpret_cast<CpppOutput*>(writer));  // a kind without output of its own
  EXPECT_EQ(verbose.str(), "OUTERR: Call CpppAstInfo::cOutputNode\n");
  cpppState().verbose = false;
  delete err;
  delete plain;
}

TEST_F(NodeKinds, LinkageDeclarations) {
  const char* reported = nullptr;
  // The hook lambda captures nothing, so it cannot reach the local variable itself. A static may
  // be named without a capture and carries the address of reported into it.
  static const char** sink;
  sink = &reported;
  cpppState().hooks.reportSyntaxError = [](const char* text) { *sink = text; };
  auto* c = new CpppAst_LinkageDecl("C", new CpppAst_DeclList);
  EXPECT_EQ(c->son(0), CpppSpec::linkageC);
  EXPECT_FALSE(c->error);
  auto* cxx = new CpppAst_LinkageDecl("C++", new CpppAst_DeclList);
  EXPECT_EQ(cxx->son(0), CpppSpec::linkageCxx);
  EXPECT_EQ(reported, nullptr);
  auto* decl = new CpppAst_DeclList;
  auto* pascal = new CpppAst_LinkageDecl("Pascal", decl);
  EXPECT_STREQ(reported, "Illegal linkage type");
  EXPECT_TRUE(pascal->error);
  // On an unknown linkage the constructor deletes the declaration list it was given. The caller
  // must not use or delete decl afterwards; isLive is asked about the pointer alone.
  EXPECT_FALSE(CpppRegistry::isLive(decl));
  // Without a hook the error must still be recorded: the node is marked and translationError is
  // set, though nobody receives the text.
  cpppState().hooks.reportSyntaxError = nullptr;
  auto* noParser = new CpppAst_LinkageDecl("", new CpppAst_DeclList);
  EXPECT_TRUE(noParser->error);
  EXPECT_TRUE(cpppState().translationError);
  delete c;
  delete cxx;
  delete pascal;
  delete noParser;
}

TEST_F(NodeKinds, DeclaratorAndBaseFlags) {
  // The third argument decides hasAddress: emptyExpr there means no address and gives 0, while the
  // Integer passed for the second declarator gives 1. The initializer in the second place does not
  // count for it.
  auto* plain = new CpppAst_InitDeclarator(new CpppAst_SimpleName(CpppIdent("a")), new CpppAst_ExprList, CpppSpec::emptyExpr);
  EXPECT_EQ(plain->hasAddress, 0);
  EXPECT_EQ(plain->moduleInit, 1);
  auto* located = new CpppAst_InitDeclarator(new CpppAst_SimpleName(CpppIdent("b")), CpppSpec::emptyExpr, new CpppAst_Integer(0x80));
  EXPECT_EQ(located->hasAddress, 1);
  auto* base = new CpppAst_BaseSpec(new CpppAst_SimpleName(CpppIdent("B")), CpppSpec::accessPrivate, CpppSpec::accessVirtual);
  EXPECT_EQ(base->isVirtual, 1);
  EXPECT_EQ(base->access, CpppSpec::accessPrivate);
  auto* keyVirtual = new CpppAst_BaseSpec(new CpppAst_SimpleName(CpppIdent("B")), CpppSpec::accessImplicit, CpppSpec::specVirtual);
  EXPECT_EQ(keyVirtual->isVirtual, 0);  // the KeyDeclSpec "virtual" is not the derivation one
  auto* ret = new CpppAst_ReturnStmt;
  EXPECT_EQ(ret->returnDeclaration, EMPTY);
  auto* program = new CpppAst_Program;
  EXPECT_EQ(program->mainDefinition, EMPTY);
  auto* init = new CpppAst_GlobalDestr;
  EXPECT_STREQ(init->kindName, "GlobalDestr");
  // The node comes with its statement list already made, so statements can be read without a check
  // for null.
  EXPECT_STREQ(init->statements->kindName, "StmtList");
  auto* cls = new CpppAst_ClassSpec;
  EXPECT_EQ(cls->refObject, EMPTY);
  // The list type is spelled out because the pointers have different classes, from which a braced
  // list could not deduce a common element type.
  for (CpppAst* n : std::initializer_list<CpppAst*>{plain, located, base, keyVirtual, ret, program, init, cls}) delete n;
}

// ---------------------------------------------------------------- specifier singletons

TEST_F(NodeKinds, SpecifiersAreMadeInLoadOrder) {
  // Serials rise with each node made, so a strictly rising sequence over the table proves that the
  // singletons were created in table order. Moving a row without moving its creation breaks this
  // test.
  uint32_t previous = 0;
  for (std::size_t i = 0; i < 63; ++i) {
    const CpppSpecifierInfo& s = cpppSpecifierTable[i];
    // The row holds the address of the global variable, not the node, so the pointer is read here,
    // after the load has filled it.
    CpppAst* n = *s.global;
    ASSERT_NE(n, nullptr) << i;
    EXPECT_STREQ(n->kindName, s.family);
    EXPECT_STREQ(n->asSpecifier()->text, s.text);
    if (i > 0) {
      EXPECT_GT(n->serial, previous) << s.text;
    }
    previous = n->serial;
    // ProtectSpec nodes are the one family in the table that is neither permanent nor shared, so
    // ordinary deletion rules apply to them.
    bool isProtect = std::string(s.family) == "ProtectSpec";
    EXPECT_EQ(n->permanent, !isProtect) << s.text;
    EXPECT_EQ(n->shared, !isProtect) << s.text;
    EXPECT_EQ(n->sonCapacity(), 0);
  }
  // previous now holds the serial of the last row, so the two empty nodes must have been made
  // after all 63 specifiers, emptyExpr first.
  EXPECT_GT(CpppSpec::emptyExpr->serial, previous);
  EXPECT_GT(CpppSpec::emptyFunction->serial, CpppSpec::emptyExpr->serial);
  EXPECT_STREQ(cpppSpecifierTable[0].text, "friend");
  EXPECT_STREQ(cpppSpecifierTable[62].text, "C");
  EXPECT_STREQ(CpppSpec::emptyExpr->kindName, "EmptyExpr");
  EXPECT_TRUE(CpppSpec::emptyExpr->permanent);
  EXPECT_STREQ(CpppSpec::emptyFunction->kindName, "EmptyFunction");
  EXPECT_TRUE(CpppSpec::emptyFunction->permanent);
  EXPECT_GE(CpppSpec::emptyFunction->sonCapacity(), 3);
  EXPECT_STREQ(EMPTY->kindName, "EMPTY");
}

TEST_F(NodeKinds, SingletonsWithTheSameTextAreDifferentNodes) {
  using namespace CpppSpec;
  // These are pointer comparisons. Code that tests for a specifier by its node must pick the right
  // one of the pair, as the equal text does not help; BaseSpec, for instance, accepts
  // accessVirtual but not specVirtual.
  EXPECT_NE(specVirtual, accessVirtual);
  EXPECT_NE(protectPublic, accessPublic);
  EXPECT_NE(storageAnonMember, storageAnonHolder);
  EXPECT_EQ(kindText(specVirtual), "KeyDeclSpec virtual");
  EXPECT_EQ(kindText(accessVirtual), "AccessSpec virtual");
}

TEST_F(NodeKinds, DeletingATreeLeavesItsSingletonsAlive) {
  auto* list = new CpppAst_DeclSpecList(CpppSpec::memXdata, CpppSpec::specStaticMemberFct, CpppSpec::primUnsigned);
  auto* decl = new CpppAst_ObjDecl(list, new CpppAst_DeclaratorList);
  // The deletion goes down from the declaration through both lists and must stop at the three
  // singletons, which other trees may hold at the same time.
  CpppAst::deleteNode(decl);
  EXPECT_TRUE(CpppRegistry::isLive(CpppSpec::memXdata));
  EXPECT_TRUE(CpppRegistry::isLive(CpppSpec::specStaticMemberFct));
  EXPECT_TRUE(CpppRegistry::isLive(CpppSpec::primUnsigned));
  // Passing a singleton directly is harmless as well: deleteNode leaves a permanent node alone at
  // the root just as it does below one.
  CpppAst::deleteNode(CpppSpec::emptyExpr);
  EXPECT_TRUE(CpppRegistry::isLive(CpppSpec::emptyExpr));
  // The ordinary nodes, one declaration and two lists, are gone, so the count is back where it
  // started. A list forgotten by the deletion would show up here.
  EXPECT_EQ(liveSinceStart(), 0);
}
