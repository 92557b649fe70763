// The text and HTML dumps of hand-built trees (with stable ids), the
// clearing of dump marks, and the tree holder's release and error test.
#include <iomanip>
#include <string>

#include "Converter/frontend/tests/FrontendFixture.h"

using Dump = FrontendTest;

namespace {

// Each call is a dump pass of its own and leaves marks on the nodes it visits. Tests that look at
// dumpMark() call it for that effect alone.
std::string text(CpppParser& holder) {
  std::ostringstream out;
  holder.dumpText(out);
  return out.str();
}

// Unlike text(), a second call prints no sections until clearDumpMarks has been called.
std::string html(CpppParser& holder) {
  std::ostringstream out;
  holder.dumpHtml(out);
  return out.str();
}

// Pads on the left with blanks, not zeros: the value 31 at width 8 gives six blanks and "1f".
std::string hex(uint32_t v, int width) {
  std::ostringstream out;
  out << std::hex << std::setw(width) << v;
  return out.str();
}

}  // namespace

TEST_F(Dump, ObjDeclWithTwoSons) {
  CpppParser holder;
  auto* specs = new CpppAst_DeclSpecList;
  auto* declarators = new CpppAst_DeclaratorList;
  holder.root = new CpppAst_ObjDecl(specs, declarators);
  // A line has two columns for the repeat mark, the id in eight columns, one blank, and then two
  // more blanks for each level of depth.
  std::string expected = "  " + hex(holder.root->serial, 8) + " ObjDecl\n" +
                         "  " + hex(specs->serial, 8) + "   DeclSpecList\n" +
                         "  " + hex(declarators->serial, 8) + "   DeclaratorList\n";
  EXPECT_EQ(text(holder), expected);
  EXPECT_EQ(text(holder), expected);  // a second dump without clearing lists every node again
  holder.releaseTree();
}

TEST_F(Dump, APermanentSpecifierUsedTwiceIsListedOnceInADump) {
  CpppParser holder;
  auto* xdata = CpppSpec::memXdata;
  // Building the inner list in its own statement makes the Integer the next node created, so the
  // expected text can use inner->serial + 1 as its id. Another node created in between would break
  // that.
  auto* inner = new CpppAst_DeclSpecList(xdata);
  holder.root = new CpppAst_DeclSpecList(xdata, inner, new CpppAst_Integer(7));
  std::string id = hex(xdata->serial, 8);
  // The second use of xdata, one level deeper, is printed again under the same id but with a star
  // in the first column.
  std::string expected = "  " + hex(holder.root->serial, 8) + " DeclSpecList\n" +
                         "  " + id + "   MemoryTypeSpec xdata\n" +
                         "  " + hex(inner->serial, 8) + "   DeclSpecList\n" +
                         "* " + id + "     MemoryTypeSpec xdata\n" +
                         "  " + hex(inner->serial + 1, 8) + "   Integer 7\n";
  EXPECT_EQ(text(holder), expected);
  holder.releaseTree();
}

TEST_F(Dump, ErroneousNodesPrintAsError) {
  CpppParser holder;
  auto* list = new CpppAst_ExprList(new CpppAst_Integer(1));
  auto* bad = new CpppAst_ExprList;
  // The flag is set by hand, without markError, so that addSon alone is what carries the error
  // over to the list.
  bad->error = true;
  list->addSon(bad);  // the list turns erroneous and loses its sons
  holder.root = list;
  EXPECT_EQ(text(holder), "  " + hex(list->serial, 8) + " ERROR\n");
  EXPECT_TRUE(holder.hasErrors());
  holder.releaseTree();
  EXPECT_EQ(holder.root, nullptr);
  // No node may remain, including the sons that the list lost when it became erroneous and that
  // the holder could no longer reach.
  EXPECT_EQ(liveSinceStart(), 0);
}

TEST_F(Dump, HtmlDumpOfAHandBuiltTree) {
  CpppParser holder;
  auto* name = new CpppAst_SimpleName(CpppIdent("n"));
  auto* declarator = new CpppAst_InitDeclarator;
  declarator->addSon(name);
  holder.root = new CpppAst_DeclaratorList(declarator);
  holder.root->addSon(CpppSpec::specConst);
  auto* errHolder = new CpppAst_ExprStmt;
  // The place is reserved but stays empty, and the dump does not count it: the expected section
  // for this node shows 0 sons.
  errHolder->reserveSons(1, false);
  declarator->addSon(errHolder);
  auto hexId = [](CpppAst* n) {
    std::ostringstream o;
    o << std::hex << n->serial;
    return o.str();
  };
  // Builds one expected section: an anchor with the node's id, the heading, the number of sons and
  // one link per son. Ids are hexadecimal without padding here, while the headings show the same
  // serial in decimal.
  auto section = [&](CpppAst* n, const std::string& heading, std::initializer_list<std::pair<CpppAst*, std::string>> sons) {
    std::string s = "<h3><a name=" + hexId(n) + " >" + heading + "\n\t### " + std::to_string(sons.size()) + "</a></h3>\n";
    for (auto& [son, label] : sons) s += "        <a href=#" + hexId(son) + " >" + label + "</a>\n";
    return s + "<hr>\n";
  };
  auto decSerial = [](CpppAst* n) { return std::to_string(n->serial); };
  // Sections follow the tree depth first: the declarator's own sons come before the root's second
  // son.
  std::string body =
      section(holder.root, "DeclaratorList <B>" + decSerial(holder.root) + "</B>",
              {{declarator, "InitDeclarator"}, {CpppSpec::specConst, "KeyDeclSpec const"}}) +
      section(declarator, "InitDeclarator <B>" + decSerial(declarator) + "</B>",
              {{name, "SimpleName n"}, {errHolder, "ExprStmt"}}) +
      section(name, "SimpleName n <B>" + decSerial(name) + "</B>", {}) +
      section(errHolder, "ExprStmt <B>" + decSerial(errHolder) + "</B>", {}) +
      section(CpppSpec::specConst, "KeyDeclSpec const <B>" + decSerial(CpppSpec::specConst) + "</B>", {});
  std::string frame = "<html><body><pre>\n";
  std::string tail = std::string(100, '\n') + "</pre></body></html>\n";
  EXPECT_EQ(html(holder), frame + body + tail);
  EXPECT_EQ(html(holder), frame + tail);  // every section suppressed until cleared
  holder.clearDumpMarks();
  EXPECT_EQ(html(holder), frame + body + tail);

  // An erroneous node: "ERROR" and the count on the next line.
  errHolder->markError();
  // Needed because the dump just before has marked every node again, and without clearing, the
  // section looked for below would be suppressed.
  holder.clearDumpMarks();
  std::string again = html(holder);
  // An erroneous node loses both its kind name and the decimal serial from the heading; only the
  // anchor still identifies it.
  std::string errSection = "<h3><a name=" + hexId(errHolder) + " >ERROR\n\t### 0</a></h3>\n<hr>\n";
  EXPECT_NE(again.find(errSection), std::string::npos) << again;
  holder.releaseTree();
}

namespace {
// Stands in for an object information of the declaration stage, which the
// text dump annotates with its son count and position.
struct ObjectLike : CpppAst {
  // Being permanent, the object is not deleted by releaseTree, so the test that creates it has to
  // delete it. Nine places are reserved, but the dump shows only the number of sons actually
  // added.
  ObjectLike() {
    kindName = "Object_Variable";
    reserveSons(9, false);
    makePermanent();
  }
  CpppObjectInfo* asObjectInfo() override { return reinterpret_cast<CpppObjectInfo*>(this); }
};
}  // namespace

TEST_F(Dump, ObjectInformationsShowTheirSonCountAndPosition) {
  // The test gives the object no position of its own, so the "o.c:11:" expected in the dump comes
  // from this token position.
  cpppState().tokenPosition = CpppPosition("o.c", 11);
  auto* object = new ObjectLike;
  object->addSon(CpppSpec::storageStatic);
  CpppParser holder;
  holder.root = new CpppAst_ExprStmt(object);
  EXPECT_EQ(text(holder), "  " + hex(holder.root->serial, 8) + " ExprStmt\n" + "  " + hex(object->serial, 8) +
                              "   Object_Variable\t### 1 o.c:11:\n" + "  " + hex(CpppSpec::storageStatic->serial, 8) +
                              "     StorageSpec static\n");
  holder.releaseTree();
  // Has to follow releaseTree, since until then the tree still refers to the object.
  delete object;
}

TEST_F(Dump, ClearingStopsAtUnmarkedNodes) {
  auto* leaf = new CpppAst_Integer(1);
  auto* mid = new CpppAst_ExprList(leaf);
  CpppParser holder;
  holder.root = new CpppAst_ExprStmt(mid);
  text(holder);
  EXPECT_NE(leaf->dumpMark(), 0);
  // With the middle node unmarked, clearing resets the root and stops there, so the leaf below
  // keeps its mark. Marks are only reached through marked parents.
  mid->setDumpMark(0);  // an unmarked node is not descended into
  holder.clearDumpMarks();
  EXPECT_EQ(holder.root->dumpMark(), 0);
  EXPECT_NE(leaf->dumpMark(), 0);
  holder.releaseTree();
}

TEST_F(Dump, TextDumpPassNumbersStayBetweenOneAndSixtyFour) {
  CpppParser holder;
  holder.root = new CpppAst_ExprStmt;
  // 200 passes go more than three times through the 64 numbers, so the number has to wrap. It must
  // skip 0, which stands for an unmarked node.
  for (int i = 0; i < 200; ++i) {
    text(holder);
    EXPECT_GE(holder.root->dumpMark(), 1);
    EXPECT_LE(holder.root->dumpMark(), 64);
  }
  holder.releaseTree();
}

TEST_F(Dump, AddressesAreUsedWithoutTheStableSwitch) {
  cpppState().stableDumpIds = false;
  CpppParser holder;
  holder.root = new CpppAst_ExprStmt;
  std::ostringstream expected;
  // The width of 8 is only a minimum, so a longer 64-bit address is printed in full.
  expected << "  " << std::hex << std::setw(8) << reinterpret_cast<uintptr_t>(holder.root) << " ExprStmt\n";
  EXPECT_EQ(text(holder), expected.str());
  holder.releaseTree();
}

TEST_F(Dump, HasErrors) {
  // A missing tree counts as erroneous, both as a null argument and in a holder without a root.
  EXPECT_TRUE(CpppParser::hasErrors(nullptr));
  CpppParser holder;
  EXPECT_TRUE(holder.hasErrors());
  holder.root = new CpppAst_Program(new CpppAst_DeclList);
  EXPECT_FALSE(holder.hasErrors());
  holder.root->markSemError();
  EXPECT_TRUE(holder.hasErrors());
  // Cleared so that the next positive answer can only come from the error flag.
  holder.root->semError = false;
  holder.root->markError();
  EXPECT_TRUE(holder.hasErrors());
  holder.releaseTree();
  holder.releaseTree();  // nothing left: nothing happens
  EXPECT_EQ(liveSinceStart(), 0);
}
