// The class browse database and its file: the record layout, the order of
// classes and members, records with equal keys, texts that XML cannot hold
// as they are, the records the class lowering adds, and the file written
// through a temporary file. Every file written here is also checked with
// xmllint --noout.
#include "Converter/output/Browse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "Converter/output/tests/ClassTreeBuilder.h"
#include "Converter/output/tests/RunTool.h"
#include "Converter/output/tests/TempFolder.h"

namespace {

using namespace CpppTypes;

// Fills the browse database, writes it to a temporary folder and compares the XML or the records
// with what is expected. BrowseFile adds records directly through the addBrowse functions, while
// LoweringBrowse further down lets the lowering add them as it writes hand-built classes. The
// database is shared by the whole process, so both fixtures empty it before and after each test. A
// class record must be added before its members, because a member is attached to a record already
// there.
class BrowseFile : public ::testing::Test {
 protected:
  // Records left by an earlier test in the process would otherwise turn up in this test's file.
  void SetUp() override { clearBrowseDatabase(); }
  void TearDown() override { clearBrowseDatabase(); }
  // Writes the database beside the test's other files and checks it with
  // xmllint; the file's text.
  std::string writeAndCheck(const std::string& base = "unit") {
    // writeBrowseFile takes the path without an ending and adds "_browse.xml" itself: "unit" gives
    // unit_browse.xml.
    std::string error;
    // EXPECT and not ASSERT, since the fatal form returns without a value and cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(writeBrowseFile(folder.file(base), error)) << error;
    const std::string file = folder.file(base + "_browse.xml");
    EXPECT_EQ(xmlProblems(file), "");
    return TempFolder::read(file);
  }
  TempFolder folder;
};

// Two of the four lines are blank. With classes present, the blank line after the opening tag
// stays but none precedes the closing tag, as the next test shows.
TEST_F(BrowseFile, AnEmptyDatabaseIsFourLines) { EXPECT_EQ(writeAndCheck(), "<classes>\n\n</classes>\n\n"); }

TEST_F(BrowseFile, OneClassWithEveryElement) {
  addBrowseClass("_5Point", "Point", 1, "p.cpp", 3, 9);
  addBrowseDataMember("_5Point", "x", "int x;", "p.cpp", 4, 4, "public", "no");
  addBrowseFunctionMember("_5Point", "int norm()", "p.cpp", 5, 7, "private");
  // The whole text is compared, so this fixes the indentation and the element order. The function
  // comes out ahead of the data member although it was added after it.
  EXPECT_EQ(writeAndCheck(),
            "<classes>\n"
            "\n"
            "<class>\n"
            " <class_key>_5Point</class_key>\n"
            " <class_name>Point</class_name>\n"
            " <class_type>struct</class_type>\n"
            " <class_location>\n"
            "  <class_location_file>p.cpp</class_location_file>\n"
            "  <class_location_line>3</class_location_line>\n"
            "  <class_location_end_line>9</class_location_end_line>\n"
            " </class_location>\n"
            " <class_members>\n"
            "  <function_member>\n"
            "   <function_proto>int norm()</function_proto>\n"
            "   <function_location>\n"
            "    <function_location_file>p.cpp</function_location_file>\n"
            "    <function_location_line>5</function_location_line>\n"
            "    <function_location_end_line>7</function_location_end_line>\n"
            "   </function_location>\n"
            "   <function_protection>private</function_protection>\n"
            "  </function_member>\n"
            "  <data_member>\n"
            "   <member_name>x</member_name>\n"
            "   <member_type>int x;</member_type>\n"
            "   <member_location>\n"
            "    <member_location_file>p.cpp</member_location_file>\n"
            "    <member_location_line>4</member_location_line>\n"
            "    <member_location_end_line>4</member_location_end_line>\n"
            "   </member_location>\n"
            "   <member_protection>public</member_protection>\n"
            "   <member_static>no</member_static>\n"
            "  </data_member>\n"
            " </class_members>\n"
            "</class>\n"
            "</classes>\n"
            "\n");
}

// Kinds 0, 1 and 2 are class, struct and union; any other number, here 7 and -1, is written as
// unknown. A, C and D have no members, which gives the count of three lines below.
TEST_F(BrowseFile, KindsAndTheNoMembersLine) {
  addBrowseClass("A", "A", 0, "f.cpp", 1, 1);
  addBrowseClass("B", "B", 2, "f.cpp", 2, 4);
  addBrowseFunctionMember("B", "f()", "f.cpp", 3, 3, "public");
  addBrowseClass("C", "C", 7, "f.cpp", 5, 5);
  addBrowseClass("D", "D", -1, "", -2, 0);  // negative numbers, empty texts
  const std::string text = writeAndCheck();
  EXPECT_EQ(countOf(text, "\n   <no_members></no_members>\n"), 3) << text;
  EXPECT_NE(text.find("<class_type>class</class_type>"), std::string::npos);
  EXPECT_NE(text.find("<class_type>union</class_type>"), std::string::npos);
  EXPECT_EQ(countOf(text, "<class_type>unknown</class_type>"), 2);
  EXPECT_NE(text.find("<class_location_file></class_location_file>"), std::string::npos);
  EXPECT_NE(text.find("<class_location_line>-2</class_location_line>"), std::string::npos);
  // The class with a function member has no such line.
  const size_t b = text.find("<class_key>B</class_key>");
  // The first such line after B's key is also the first after C's key, so none lies between the
  // two keys, where B's record is.
  EXPECT_EQ(text.find("<no_members>", b), text.find("<no_members>", text.find("<class_key>C</class_key>")));
}

// The members are added as a, f, b, g and must come out as f, g, a, b: grouped by sort, with the
// order of adding kept inside each group.
TEST_F(BrowseFile, FunctionMembersComeBeforeDataMembers) {
  addBrowseClass("K", "K", 0, "k.cpp", 1, 10);
  addBrowseDataMember("K", "a", "int a;", "k.cpp", 2, 2, "public", "no");
  addBrowseFunctionMember("K", "f()", "k.cpp", 3, 3, "public");
  addBrowseDataMember("K", "b", "int b;", "k.cpp", 4, 4, "public", "yes");
  addBrowseFunctionMember("K", "g()", "k.cpp", 5, 5, "public");
  const std::string text = writeAndCheck();
  // The data members are looked up with their tag, because a bare "a" or "b" occurs all over the
  // file.
  const size_t f = text.find("f()"), g = text.find("g()"), a = text.find("<member_name>a<"),
               b = text.find("<member_name>b<");
  EXPECT_LT(f, g);
  EXPECT_LT(g, a);
  EXPECT_LT(a, b);
}

TEST_F(BrowseFile, EqualKeysKeepTheirOrderAndMembersFindTheirRecord) {
  addBrowseClass("_3Dup", "Dup", 0, "one.h", 1, 5);
  addBrowseClass("_3Dup", "Dup", 0, "two.cpp", 10, 20);
  // Same key, file and lines as the first record and only another kind. A member that fits both
  // goes to the one added earlier, so this one must stay empty.
  addBrowseClass("_3Dup", "Dup", 1, "one.h", 1, 5);
  addBrowseDataMember("_3Dup", "first", "int first;", "one.h", 3, 3, "public", "no");
  addBrowseDataMember("_3Dup", "second", "int second;", "two.cpp", 15, 15, "public", "no");
  addBrowseDataMember("_3Dup", "lost", "int lost;", "two.cpp", 30, 30, "public", "no");  // no record holds line 30
  addBrowseDataMember("_0No", "orphan", "int orphan;", "one.h", 3, 3, "public", "no");   // no record of the key
  // Fatal, because the two steps of the iterator below need three records with this key.
  ASSERT_EQ(browseDatabase().count("_3Dup"), 3u);
  auto it = browseDatabase().find("_3Dup");
  EXPECT_EQ(it->second.file, "one.h");
  ASSERT_EQ(it->second.dataMembers.size(), 1u);
  EXPECT_EQ(it->second.dataMembers[0].name, "first");
  ++it;
  EXPECT_EQ(it->second.file, "two.cpp");
  ASSERT_EQ(it->second.dataMembers.size(), 1u);
  EXPECT_EQ(it->second.dataMembers[0].name, "second");
  ++it;
  EXPECT_EQ(it->second.classKind, 1);
  EXPECT_TRUE(it->second.dataMembers.empty());
  // The two members that found no record are dropped without a trace, and the file stays
  // well-formed.
  const std::string text = writeAndCheck();
  EXPECT_EQ(text.find("lost"), std::string::npos);
  EXPECT_EQ(text.find("orphan"), std::string::npos);
}

// Capitals come before the underscore and the underscore before small letters, and a prefix before
// the longer key. The key starting with byte 0xC3 comes last, which holds only when bytes compare
// as unsigned; as signed values it would come first.
TEST_F(BrowseFile, ClassesInByteOrderOfTheirKeys) {
  for (const char* key : {"alpha", "_under", "Zeta", "Beta", "Ab", "Abc", "\xc3\xa9t\xc3\xa9"})
    addBrowseClass(key, key, 0, "o.cpp", 1, 1);
  const std::string text = writeAndCheck();
  std::vector<size_t> at;
  // Searching with both tags keeps "Ab" from matching inside "Abc", and skips the class name,
  // which is the same text here.
  for (const char* key : {"Ab", "Abc", "Beta", "Zeta", "_under", "alpha", "\xc3\xa9t\xc3\xa9"})
    at.push_back(text.find(std::string("<class_key>") + key + "</class_key>"));
  for (size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i - 1], at[i]) << i;
}

TEST_F(BrowseFile, TextsThatXmlCannotHoldAreWrittenAsEntities) {
  // Names and file paths are plain text, so each '&' and '<' in them is escaped. A '>' may stand
  // in XML content and is left alone.
  addBrowseClass("_3A_aB", "A&B<C>", 0, "dir/a&b<1>.cpp", 1, 9);
  // A type of a signature keeps the entities of its reference and of the
  // operator names; a '<' or a lone '&' of its own is escaped.
  addBrowseDataMember("_3A_aB", "r&", "int &amp;r; char a[1<<3]; x && y", "dir/a&b<1>.cpp", 2, 2, "public", "no");
  addBrowseFunctionMember("_3A_aB", "A operator &lt;&lt;(int)", "dir/a&b<1>.cpp", 3, 3, "public");
  // The hex escape stops at 'n', which is no hex digit, so the text is byte 1 followed by
  // "name]]>". XML 1.0 cannot hold that byte even as an entity, so it becomes '?'. The sequence
  // "]]>" is not allowed in content, so here the '>' is escaped after all.
  addBrowseFunctionMember("_3A_aB", std::string("bad\x01name]]>"), "dir/a&b<1>.cpp", 4, 4, "public");
  const std::string text = writeAndCheck();
  EXPECT_NE(text.find("<class_name>A&amp;B&lt;C></class_name>"), std::string::npos) << text;
  EXPECT_NE(text.find("<class_location_file>dir/a&amp;b&lt;1>.cpp</class_location_file>"), std::string::npos);
  EXPECT_NE(text.find("<member_name>r&amp;</member_name>"), std::string::npos);
  // The entity given for the reference is not escaped again, while the bare "<<" and "&&" are.
  EXPECT_NE(text.find("<member_type>int &amp;r; char a[1&lt;&lt;3]; x &amp;&amp; y</member_type>"), std::string::npos)
      << text;
  EXPECT_NE(text.find("<function_proto>A operator &lt;&lt;(int)</function_proto>"), std::string::npos);
  EXPECT_NE(text.find("<function_proto>bad?name]]&gt;</function_proto>"), std::string::npos);
}

TEST_F(BrowseFile, AFileThatCannotBeCreatedLeavesNothing) {
  std::string error;
  // The parent folders do not exist and are not made. The error names the path, and no temporary
  // file stays behind.
  EXPECT_FALSE(writeBrowseFile(folder.file("no/such/unit"), error));
  EXPECT_NE(error.find("no/such"), std::string::npos) << error;
  EXPECT_TRUE(folder.names().empty());
  // An old file stays as it was when the new one cannot replace it.
  TempFolder::write(folder.file("old_browse.xml"), "<classes>\n\n</classes>\n\n");
  // Without write permission on the folder, no file can be created or renamed in it, though the
  // old one can still be read.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  addBrowseClass("K", "K", 0, "k.cpp", 1, 1);
  // The result is kept and checked later, so that the permissions are back before the checks read
  // the folder.
  const bool written = writeBrowseFile(folder.file("old"), error);
  // Needed for the clean-up too: the folder's destructor cannot delete the file from a folder it
  // may not write to.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(written);
    EXPECT_EQ(TempFolder::read(folder.file("old_browse.xml")), "<classes>\n\n</classes>\n\n");
  }
}

// Enough text to go well past one stream buffer, so a write that stopped early would show in the
// counts or in xmllint.
TEST_F(BrowseFile, ALargeDatabaseIsWrittenWhole) {
  for (int c = 0; c < 1000; ++c) {
    const std::string key = "_" + std::to_string(c) + "K";
    addBrowseClass(key, "K", 0, "big.cpp", c * 10 + 1, c * 10 + 9);
    for (int m = 0; m < 5; ++m)
      addBrowseDataMember(key, "m" + std::to_string(m), "int m;", "big.cpp", c * 10 + 2 + m, c * 10 + 2 + m, "public",
                          "no");
  }
  const std::string text = writeAndCheck();
  // The line break in the pattern keeps the outer classes tag and the class_key tags out of the
  // count.
  EXPECT_EQ(countOf(text, "<class>\n"), 1000);
  EXPECT_EQ(countOf(text, "<data_member>\n"), 5000);
}

// The records the class lowering adds while it writes a class.
class LoweringBrowse : public ClassTreeTest {
 protected:
  // The option goes on after the base set-up, so nothing done there can switch it off again.
  void SetUp() override {
    ClassTreeTest::SetUp();
    clearBrowseDatabase();
    cpppOutputState().options.browse = true;
  }
  void TearDown() override {
    clearBrowseDatabase();
    ClassTreeTest::TearDown();
  }
  TempFolder folder;
};

TEST_F(LoweringBrowse, ClassDataAndFunctionRecords) {
  // Base is there to give Stream a base part and a table pointer, the two members that must not be
  // recorded.
  BuiltClass& base = defineClass("Base", ClassKey::classKey, 1, 3);
  makeVirtual(base, 1);
  setSlot(base, 0, method(base, "show", voidType, {}, MemberOptions{.isVirtual = true}));
  BuiltClass& c = defineClass("Stream", ClassKey::classKey, 5, 15);
  derive(c, base);
  // The three fields differ in access, so each protection word appears once among them.
  field(c, "count", intType, CpppSpec::protectPrivate);
  staticMember(c, "open", intType);
  field(c, "name", pointer(charType), CpppSpec::protectProtected);
  field(c, "owner", reference(c.type));
  method(c, "operator<<", reference(c.type), {intType});
  method(c, "operator+", c.type, {c.type});
  method(c, "size", intType, {}, MemberOptions{.access = CpppSpec::protectProtected, .isConst = true});
  constructor(c, {intType});
  destructor(c);
  // Nothing is recorded while the tree is built; the records appear as the two classes are
  // written.
  writeClasses({&base, &c});

  ASSERT_EQ(browseDatabase().size(), 2u);
  // The lowering uses the C name as key: an underscore, the length of the name and the name, so
  // the six letters of Stream give _6Stream.
  const BrowseClass& record = browseDatabase().find("_6Stream")->second;
  EXPECT_EQ(record.name, "Stream");
  EXPECT_EQ(record.classKind, 0);
  EXPECT_EQ(record.file, kFile);
  EXPECT_EQ(record.line, 5);
  EXPECT_EQ(record.endLine, 15);
  // _base_struct and _vfptr are the class's own: no records.
  ASSERT_EQ(record.dataMembers.size(), 4u);
  EXPECT_EQ(record.dataMembers[0].name, "open");  // the static one is met first
  EXPECT_EQ(record.dataMembers[0].isStatic, "yes");
  EXPECT_EQ(record.dataMembers[1].name, "count");
  EXPECT_EQ(record.dataMembers[1].type, "int count;");
  EXPECT_EQ(record.dataMembers[1].protection, "private");
  EXPECT_EQ(record.dataMembers[1].isStatic, "no");
  EXPECT_EQ(record.dataMembers[2].type, "char *name;");
  EXPECT_EQ(record.dataMembers[2].protection, "protected");
  EXPECT_EQ(record.dataMembers[3].type, "Stream &amp;owner;");
  ASSERT_EQ(record.functionMembers.size(), 5u);
  // The record already holds entities for the reference and the operator, which is why the file
  // writer must leave existing ones alone. A space precedes << but not the + of the next
  // prototype.
  EXPECT_EQ(record.functionMembers[0].prototype, "Stream &amp;operator &lt;&lt;(int)");
  EXPECT_EQ(record.functionMembers[1].prototype, "Stream operator+(Stream)");
  // The method is const, but the prototype does not say so.
  EXPECT_EQ(record.functionMembers[2].prototype, "int size()");
  EXPECT_EQ(record.functionMembers[2].protection, "protected");
  EXPECT_EQ(record.functionMembers[3].prototype, "Stream(int)");
  EXPECT_EQ(record.functionMembers[4].prototype, "~Stream()");
  // The static member was still written as its declaration.
  EXPECT_EQ(countOf(writeClasses({}), "extern"), 0);

  std::string error;
  ASSERT_TRUE(writeBrowseFile(folder.file("stream"), error)) << error;
  EXPECT_EQ(xmlProblems(folder.file("stream_browse.xml")), "");
}

// The exact text shows one declaration, placed ahead of the struct. With its only member moved
// out, the struct gets _DUMMY as its body.
TEST_F(LoweringBrowse, TheStaticMemberIsDeclaredOnceWhateverTheBrowseRecord) {
  BuiltClass& c = defineClass("Stats", ClassKey::structKey, 1, 4);
  CpppAst_Object_Variable* count = staticMember(c, "count", intType);
  EXPECT_EQ(writeClasses({&c}), "extern  int _1smcount__5Stats;struct _5Stats{char _DUMMY;};");
  // Writing has renamed the object itself: its identifier is now the C name, which ends in the C
  // name of its class.
  EXPECT_STREQ(count->identifier.text(), "_1smcount__5Stats");
  ASSERT_EQ(browseDatabase().begin()->second.dataMembers.size(), 1u);
}

TEST_F(LoweringBrowse, AMemberOutsideItsClassLinesIsDropped) {
  BuiltClass& c = defineClass("Short", ClassKey::classKey, 1, 2);
  field(c, "a", intType);
  CpppAst_Object_Variable* far = field(c, "far", intType);
  place(far, 50, 50);
  writeClasses({&c});
  ASSERT_EQ(browseDatabase().begin()->second.dataMembers.size(), 1u);
  EXPECT_EQ(browseDatabase().begin()->second.dataMembers[0].name, "a");
}

// The other route to the database: a walk over the tree, without writing C. Its keys are plain
// identifiers, "Plain" and not "_5Plain", so they do not match those of the lowering.
TEST_F(LoweringBrowse, ThePassOverTheTreeAddsClassRecordsByIdentifier) {
  BuiltClass& s = defineClass("Plain", ClassKey::structKey, 3, 6);
  BuiltClass& u = defineClass("Bits", ClassKey::unionKey, 7, 8);
  CpppBrowseCollector collector;
  s.definition->collectBrowse(collector);
  u.definition->collectBrowse(collector);
  ASSERT_EQ(browseDatabase().size(), 2u);
  const BrowseClass& plain = browseDatabase().find("Plain")->second;
  EXPECT_EQ(plain.name, "Plain");
  EXPECT_EQ(plain.classKind, 1);
  EXPECT_EQ(plain.line, 3);
  EXPECT_EQ(plain.endLine, 6);
  EXPECT_EQ(browseDatabase().find("Bits")->second.classKind, 2);
  // Off: nothing.
  clearBrowseDatabase();
  // Both routes are tried again on the same class, the walk and then the writing; each has to look
  // at the option itself.
  cpppOutputState().options.browse = false;
  s.definition->collectBrowse(collector);
  writeClasses({&s});
  EXPECT_TRUE(browseDatabase().empty());
}

// Two units written in turn, each browse file after emptying the
// database as the translator does at the start of a source.
TEST_F(LoweringBrowse, EachUnitListsItsOwnClasses) {
  BuiltClass& first = defineClass("First", ClassKey::classKey, 1, 3);
  field(first, "a", intType);
  clearBrowseDatabase();
  writeClasses({&first});
  std::string error;
  ASSERT_TRUE(writeBrowseFile(folder.file("one"), error)) << error;
  clearNameMap();
  BuiltClass& second = defineClass("Second", ClassKey::classKey, 1, 3);
  field(second, "b", intType);
  // Without this the record of First would still be in the database and would be listed in the
  // second file as well.
  clearBrowseDatabase();
  writeClasses({&second});
  ASSERT_TRUE(writeBrowseFile(folder.file("two"), error)) << error;
  const std::string one = TempFolder::read(folder.file("one_browse.xml"));
  const std::string two = TempFolder::read(folder.file("two_browse.xml"));
  // Each file is checked both ways: its own class is there and the other unit's name is nowhere in
  // the text.
  EXPECT_NE(one.find("<class_name>First</class_name>"), std::string::npos);
  EXPECT_EQ(one.find("Second"), std::string::npos);
  EXPECT_NE(two.find("<class_name>Second</class_name>"), std::string::npos);
  EXPECT_EQ(two.find("First"), std::string::npos);
  EXPECT_EQ(xmlProblems(folder.file("one_browse.xml")), "");
  EXPECT_EQ(xmlProblems(folder.file("two_browse.xml")), "");
}

}  // namespace
