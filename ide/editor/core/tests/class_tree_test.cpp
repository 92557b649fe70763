// The class view's rows from browse files, and where a definition is found.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ide/editor/core/ClassTree.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty root with "obj" for browse files and "Src" for sources. The static
// helpers build XML fragments that nest: members go into a class, and classes go between the root
// tags a test writes.
class ClassTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("class-tree-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "obj");
    fs::create_directories(root_ / "Src");
  }
  // Runs after a failed assertion too, so the folder does not outlive the test.
  void TearDown() override { fs::remove_all(root_); }
  std::string Write(const fs::path& relative, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned. The parent folder must already exist.
    std::ofstream(root_ / relative) << text;
    return (root_ / relative).string();
  }
  // The key is built from line and name, so "beta" at 10 gets "_10_beta" and the same arguments
  // always describe the same record. Text is inserted without escaping; callers must pass text
  // that is valid inside XML.
  static std::string Class(const std::string& name, const std::string& file, int line, const std::string& members) {
    return "<class><class_key>_" + std::to_string(line) + "_" + name + "</class_key><class_name>" + name +
           "</class_name><class_type>class</class_type><class_location><class_location_file>" + file +
           "</class_location_file><class_location_line>" + std::to_string(line) +
           "</class_location_line></class_location><class_members>" + members + "</class_members></class>\n";
  }
  static std::string Function(const std::string& proto, int line, const std::string& protection) {
    return "<function_member><function_proto>" + proto + "</function_proto><function_location>"
           "<function_location_file>a.cpp</function_location_file><function_location_line>" +
           std::to_string(line) + "</function_location_line></function_location><function_protection>" +
           protection + "</function_protection></function_member>";
  }
  // Protection and the static flag are fixed, as the tests vary only name, type and line.
  static std::string Data(const std::string& name, const std::string& type, int line) {
    return "<data_member><member_name>" + name + "</member_name><member_type>" + type +
           "</member_type><member_location><member_location_file>a.cpp</member_location_file>"
           "<member_location_line>" + std::to_string(line) +
           "</member_location_line></member_location><member_protection>private</member_protection>"
           "<member_static>no</member_static></data_member>";
  }
  fs::path root_;
};

TEST_F(ClassTreeTest, RowsAreClassesByNameWithFunctionsThenDataInFileOrder) {
  // The translator writes functions first; data members written before a
  // function still come after the functions in the tree.
  const std::string first = Write("obj/a_browse.xml",
      "<classes>\n" + Class("zeta", "a.cpp", 30, Data("z", "int z;", 31)) +
      Class("Alpha", "a.cpp", 3, Data("count", "int count;", 5) + Function("int Get() const", 4, "public") +
                                     Function("void Set(int)", 6, "protected")) +
      Class("beta", "shared.h", 10, "<no_members></no_members>") + "</classes>\n");
  // Repeats beta with the same key, file and line, which must not add a second row.
  const std::string second =
      Write("obj/b_browse.xml", "<classes>\n" + Class("beta", "shared.h", 10, "") + "</classes>\n");
  CClassBrowseSet set;
  // Load returns one message for each file it could not read fully, so an empty list means that
  // both were read.
  EXPECT_TRUE(set.Load({first, second}).empty());
  std::vector<std::string> captions;
  // Flattens a row to one string: two spaces mark a member, and a tooltip follows a colon. The
  // data member "count" becomes "  count : int count;", while functions have no tooltip.
  for (const ClassTreeItem& item : set.Items())
    captions.push_back((item.parent < 0 ? "" : "  ") + item.caption + (item.tooltip.empty() ? "" : " : " + item.tooltip));
  EXPECT_EQ(captions, (std::vector<std::string>{"Alpha", "  int Get() const", "  void Set(int)", "  count : int count;",
                                                "beta", "zeta", "  z : int z;"}));
  // Row 2 is Set. Its parent is an index into the same list, and 0 is the row of Alpha.
  const ClassTreeItem& set_ = set.Items()[2];
  EXPECT_EQ(set_.kind, ClassTreeItem::kMemberFunction);
  EXPECT_EQ(set_.protection, "protected");
  EXPECT_EQ(set_.line, 6);
  EXPECT_EQ(set_.parent, 0);
  // Each row remembers the folder of its browse file, the kind of folder ResolveDefinitionFile
  // takes as its last argument.
  EXPECT_EQ(set_.browseFolder, (root_ / "obj").string());
  EXPECT_EQ(set.Items()[3].kind, ClassTreeItem::kDataMember);
}

TEST_F(ClassTreeTest, AMalformedFileIsReportedAndTheOthersAreRead) {
  const std::string bad = Write("obj/bad_browse.xml", "<classes>\n" + Class("Kept", "a.cpp", 1, "") +
                                                        "<class><class_name>Lost</class_key>");
  const std::string good = Write("obj/good_browse.xml", "<classes>" + Class("Good", "a.cpp", 2, "") + "</classes>");
  CClassBrowseSet set;
  std::vector<std::string> messages = set.Load({bad, (root_ / "none_browse.xml").string(), good});
  // Messages follow the order of the files given, and a failure does not end the loop over them.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], bad + "(3): class browse file malformed: end tag </class_key> does not match");
  EXPECT_EQ(messages[1].rfind((root_ / "none_browse.xml").string() + "(0): class browse file malformed: ", 0), 0u);
  std::vector<std::string> names;
  for (const ClassTreeItem& item : set.Items()) names.push_back(item.caption);
  // The class completed before the fault, and the next file's.
  EXPECT_EQ(names, (std::vector<std::string>{"Good", "Kept"}));
}

TEST_F(ClassTreeTest, DefinitionsAreFoundInTheProjectThenTheBrowseFolder) {
  const std::string main = Write("Src/Main.cpp", "int main() { return 0; }\n");
  // This name exists only in the browse folder, so finding it proves the second place is searched.
  const std::string util = Write("obj/util.cpp", "\n");
  const std::string project = root_.string();
  const std::string browse = (root_ / "obj").string();
  struct Case {
    std::string file;
    std::string found;
  } cases[] = {
      {"Src/Main.cpp", main},
      {"src/main.CPP", main},    // without regard to case
      {"Src\\Main.cpp", main},   // a folder separator of the other kind
      {main, main},              // absolute
      {"util.cpp", util},        // not in the project folder: the browse file's
      {"./Src/../Src/Main.cpp", main},
      {"missing.cpp", ""},
      {"Src", ""},               // a folder is no definition
      {"", ""},
  };
  // The result is the path as spelled on disk, not as asked for: "src/main.CPP" gives the path
  // ending in "Src/Main.cpp", and dot segments are resolved. An empty string means nothing was
  // found.
  for (const Case& c : cases) EXPECT_EQ(ResolveDefinitionFile(c.file, project, browse), c.found) << c.file;
  // Without a project folder only the browse folder remains, and "obj" holds no "Src/Main.cpp".
  EXPECT_EQ(ResolveDefinitionFile("Src/Main.cpp", "", browse), "");
}

}  // namespace
