// The class browse reader: its events, the records it stores, the XML walk
// over real browse files of the translator, and the malformed ones.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ide/editor/core/ClassInfoReader.h"

namespace fs = std::filesystem;

namespace {

// Leaves the class open on purpose: the reader holds it back until another class starts or Finish
// is called. The key doubles as the name, so tests can look a class up by the name they gave.
void StartClass(ClassInfoReader& reader, const char* key, const char* file, const char* line) {
  reader.ElementStart("class");
  reader.Field("class_key", key);
  reader.Field("class_name", key);
  reader.Field("class_location_file", file);
  reader.Field("class_location_line", line);
}

// Follows one class from its first event to its storing, to show that members collect on the open
// class and do not leak into the next one.
TEST(ClassInfoReader, AClassIsStoredWhenTheNextBeginsOrTheFileEnds) {
  ClassInfoReader reader;
  EXPECT_EQ(reader.GetState(), ClassInfoReader::kFresh);
  reader.ElementStart("classes");
  EXPECT_EQ(reader.GetState(), ClassInfoReader::kReading);
  StartClass(reader, "A", "a.cpp", "3");
  reader.ElementStart("data_member");
  reader.Field("member_name", "x");
  reader.Field("member_location_line", "4");
  reader.ElementStart("function_member");
  reader.Field("function_proto", "int f()");
  // A has its key, its location and both members by now, yet it is not visible, because nothing
  // has closed it.
  EXPECT_TRUE(reader.Classes().empty());
  // The start of B is what stores A; B itself then waits for Finish.
  StartClass(reader, "B", "a.cpp", "9");
  ASSERT_EQ(reader.Classes().size(), 1u);
  const CClassInfo& a = reader.Classes().find("A")->second;
  ASSERT_EQ(a.dataMembers.size(), 1u);
  ASSERT_EQ(a.memberFunctions.size(), 1u);
  EXPECT_EQ(a.dataMembers[0].name, "x");
  EXPECT_EQ(a.dataMembers[0].line, 4);
  EXPECT_EQ(a.memberFunctions[0].prototype, "int f()");
  EXPECT_EQ(a.line, 3);
  reader.Finish();
  ASSERT_EQ(reader.Classes().size(), 2u);
  const CClassInfo& b = reader.Classes().find("B")->second;
  EXPECT_TRUE(b.dataMembers.empty() && b.memberFunctions.empty());  // A's members stayed with A
  EXPECT_EQ(b.line, 9);
}

// Identity is the key, file and line together, so a key alone may stand for several records. Of
// the four starts below the second repeats the first, which leaves three under K.
TEST(ClassInfoReader, TheSameKeyFileAndLineIsStoredOnce) {
  ClassInfoReader reader;
  StartClass(reader, "K", "h.h", "5");
  StartClass(reader, "K", "h.h", "5");   // the same class from a second source
  StartClass(reader, "K", "h.h", "6");   // another line: another class
  StartClass(reader, "K", "h.hh", "5");  // another file
  reader.Finish();
  EXPECT_EQ(reader.Classes().count("K"), 3u);
}

TEST(ClassInfoReader, FieldsAreDecodedAndConverted) {
  struct Case {
    const char* raw;
    const char* decoded;
  } texts[] = {
      {"operator &lt;&lt;", "operator <<"},
      {"&amp;amp;", "&amp;"},   // decoded once
      {"&amp;lt;", "&lt;"},
      {"a &quot;b&quot; &apos;c&apos;", "a \"b\" 'c'"},
      {"&#65;&#x42;&#233;", "AB\xC3\xA9"},
      {"& &x; &#; &#xZZ; &#0;", "& &x; &#; &#xZZ; &#0;"},  // not entities: kept
      {"", ""},
  };
  // Decoding makes a single pass and does not scan its own output again. A numeric reference
  // becomes UTF-8: 233 is 0xE9, which gives the two bytes C3 A9. A reference without valid digits,
  // or one to character zero, stays in the text as written.
  for (const Case& c : texts) EXPECT_EQ(ClassInfoReader::DecodeEntities(c.raw), c.decoded) << c.raw;

  struct TypeCase {
    const char* text;
    // The stored code: 1 for struct, 2 for union and 0 for class. The other words here fall back
    // to 0, and so does "Struct", as the comparison respects case.
    int type;
  } types[] = {{"class", 0}, {"struct", 1}, {"union", 2}, {"enum", 0}, {"unknown", 0}, {"Struct", 0}};
  for (const TypeCase& c : types) {
    ClassInfoReader reader;
    reader.ElementStart("class");
    reader.Field("class_key", "T");
    reader.Field("class_type", c.text);
    // A number is read from its leading digits, so "12x" gives 12; "none" has no digits and gives
    // 0.
    reader.Field("class_location_line", "12x");
    reader.Field("class_location_end_line", "none");
    reader.Finish();
    ASSERT_EQ(reader.Classes().size(), 1u);
    EXPECT_EQ(reader.Classes().begin()->second.type, c.type) << c.text;
    EXPECT_EQ(reader.Classes().begin()->second.line, 12);
    EXPECT_EQ(reader.Classes().begin()->second.endLine, 0);
  }
}

// Elements and fields have separate sets of names. A name known in one set is still refused in the
// other, which is why "class_name" fails as an element and "class" fails as a field.
TEST(ClassInfoReader, AnUnknownNameStopsTheReading) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing and get the reader as
    // their argument.
    void (*event)(ClassInfoReader&);
  } cases[] = {
      {"unknown element", [](ClassInfoReader& r) { r.ElementStart("foo"); }},
      {"field as element", [](ClassInfoReader& r) { r.ElementStart("class_name"); }},
      {"structural name as field", [](ClassInfoReader& r) { r.Field("class", "x"); }},
      {"unknown field", [](ClassInfoReader& r) { r.Field("colour", "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClassInfoReader reader;
    StartClass(reader, "A", "a.cpp", "1");
    // When the bad event arrives, A is stored and B is still open; the two classes show the
    // different fates of finished and unfinished records.
    StartClass(reader, "B", "a.cpp", "2");  // A stored
    c.event(reader);
    EXPECT_EQ(reader.GetState(), ClassInfoReader::kStopped);
    StartClass(reader, "C", "a.cpp", "3");  // ignored, and B is not completed by it
    // Finish after a stop does not store the open class, so B is lost and only A remains.
    reader.Finish();
    ASSERT_EQ(reader.Classes().size(), 1u);
    EXPECT_EQ(reader.Classes().begin()->first, "A");
  }
}

// The walk: a small file, then the malformed ones with their lines.
TEST(ClassBrowseText, WalksElementsAndFields) {
  // The location and member elements only group other elements, while the innermost ones carry the
  // text. The declaration, the comment and the white space between tags must pass without an event
  // that stops the reader.
  const std::string text =
      "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<classes>\n<class>\n <class_key>_1_1S</class_key>\n"
      " <class_name>S</class_name>\n <class_type>struct</class_type>\n <class_location>\n"
      "  <class_location_file>a&amp;b.cpp</class_location_file>\n"
      "  <class_location_line>7</class_location_line>\n </class_location>\n <class_members>\n"
      "  <no_members></no_members>\n </class_members>\n</class>\n</classes>\n";
  ClassInfoReader reader;
  std::string message;
  ASSERT_TRUE(ReadClassBrowseText(text, "s_browse.xml", reader, message)) << message;
  // The walk does not store the last class by itself as far as callers may rely on; they call
  // Finish once their reading is done.
  reader.Finish();
  ASSERT_EQ(reader.Classes().size(), 1u);
  const CClassInfo& s = reader.Classes().begin()->second;
  EXPECT_EQ(s.name, "S");
  EXPECT_EQ(s.type, 1);
  EXPECT_EQ(s.file, "a&b.cpp");
  EXPECT_EQ(s.line, 7);
}

TEST(ClassBrowseText, MalformedFilesStopWithOneLine) {
  const std::string good = "<classes>\n<class><class_key>A</class_key></class>\n";
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {good + "<class><class_key>B</class_name>", "x_browse.xml(3): class browse file malformed: end tag </class_name> does not match"},
      {good + "<class>\n<class_key>B", "x_browse.xml(4): class browse file malformed: the file ends inside <class_key>"},
      {good + "<class><class_key><b>x</b></class_key>", "x_browse.xml(3): class browse file malformed: element <b> inside a text field"},
      {good + "<class", "x_browse.xml(3): class browse file malformed: unterminated tag <class>"},
      {good + "<!-- open", "x_browse.xml(3): class browse file malformed: unterminated comment"},
      {good + "<>", "x_browse.xml(3): class browse file malformed: element without a name"},
      {"junk<classes></classes>", "x_browse.xml(1): class browse file malformed: text outside the root element"},
      {good + "<class><class_key>" + std::string(kBrowseTextLimit + 1, 'k') + "</class_key>",
       "x_browse.xml(3): class browse file malformed: a text above 64 KB in <class_key>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ClassInfoReader reader;
    std::string message;
    EXPECT_FALSE(ReadClassBrowseText(c.text, "x_browse.xml", reader, message));
    EXPECT_EQ(message, c.message);
    // What was stored before the fault stays: A, completed by the second class start.
    reader.Finish();
    // Cases without another class start, such as the open comment, leave A pending, and the Finish
    // above stores it. The "junk" case does not begin with the good text and so has no A to keep.
    EXPECT_EQ(reader.Classes().count("A"), c.text.rfind(good, 0) == 0 ? 1u : 0u);
  }
  // Nesting: 32 levels are read, a 33rd is refused.
  auto nested = [](int depth) {
    // Openings are appended and closings put in front, so a depth of 2 gives two opening tags
    // followed by two closing ones, and only the depth can be at fault.
    std::string open, close;
    for (int i = 0; i < depth; ++i) open += "<class_members>", close = "</class_members>" + close;
    return open + close;
  };
  ClassInfoReader reader;
  std::string message;
  EXPECT_TRUE(ReadClassBrowseText(nested(32), "n.xml", reader, message)) << message;
  EXPECT_FALSE(ReadClassBrowseText(nested(33), "n.xml", reader, message));
  EXPECT_EQ(message, "n.xml(1): class browse file malformed: nesting deeper than 32");
  // A file that cannot be read says so on one line, with line 0.
  EXPECT_FALSE(ReadClassBrowseFile("/nonexistent/a_browse.xml", reader, message));
  // Only the beginning is compared; the reason after it is left open.
  EXPECT_EQ(message.rfind("/nonexistent/a_browse.xml(0): class browse file malformed: ", 0), 0u) << message;
}

// Real browse files: the translator's for committed sources, read by one
// reader, against xmllint's counts of the same files.
std::string Output(const std::string& command) {
  // Returns what the command wrote to standard output, or an empty string if it could not be
  // started. The exit status is dropped, so callers must judge success by the text.
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  // The buffer has no terminating zero, so the byte count from fread decides how much is appended.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

int XmlCount(const std::string& file, const std::string& what) {
  // The quotes keep the shell away from the expression and the path. Output that does not begin
  // with a number counts as 0.
  return std::atoi(Output("xmllint --xpath 'count(" + what + ")' '" + file + "'").c_str());
}

TEST(ClassBrowseFile, ReadsTheTranslatorsFilesAsXmllintCountsThem) {
  const fs::path sources = fs::path(BROWSE_SOURCES);
  // The process id keeps parallel runs apart; a folder left under the same name is cleared before
  // use.
  const fs::path work = fs::temp_directory_path() / ("class-browse-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  for (const char* name : {"shapes.cpp", "first.cpp", "second.cpp", "shape.h"})
    fs::copy_file(sources / name, work / name);
  // Changing into the work folder lets the sources be named without a path, and the browse files
  // are then looked for beside them.
  const std::string translate = std::string("cd '") + work.string() + "' && '" + ECPP_TRANSLATE_PATH +
                                "' -BCLASS shapes.cpp first.cpp second.cpp";
  ASSERT_NE(Output(translate).find("result 0"), std::string::npos);

  // One file: every class and member the XML holds.
  {
    const std::string file = (work / "shapes_browse.xml").string();
    // The echo runs only if xmllint succeeds, and its error output is merged in, so equality
    // demands both success and silence.
    ASSERT_EQ(Output("xmllint --noout '" + file + "' 2>&1 && echo well-formed"), "well-formed\n");
    ClassInfoReader reader;
    std::string message;
    ASSERT_TRUE(ReadClassBrowseFile(file, reader, message)) << message;
    reader.Finish();
    size_t data = 0, functions = 0;
    for (const auto& [key, info] : reader.Classes()) data += info.dataMembers.size(), functions += info.memberFunctions.size();
    // The counts can agree only because no class is repeated within this file; a repeated one
    // would be stored once but counted twice.
    EXPECT_EQ(static_cast<int>(reader.Classes().size()), XmlCount(file, "//class"));
    EXPECT_EQ(static_cast<int>(data), XmlCount(file, "//data_member"));
    EXPECT_EQ(static_cast<int>(functions), XmlCount(file, "//function_member"));
    // The operator's prototype and the union's type come through decoded.
    bool sawOperator = false, sawUnion = false;
    for (const auto& [key, info] : reader.Classes()) {
      for (const CMemberFunctionInfo& f : info.memberFunctions)
        sawOperator |= f.prototype == "Stream &operator <<(int)";
      sawUnion |= info.name == "Word" && info.type == 2;
    }
    EXPECT_TRUE(sawOperator);
    EXPECT_TRUE(sawUnion);
  }
  // Two sources sharing a header: its class once.
  {
    ClassInfoReader reader;
    std::string message;
    // One reader takes both files and Finish comes after the second, so duplicates are recognised
    // across files.
    for (const char* name : {"first_browse.xml", "second_browse.xml"}) {
      ASSERT_TRUE(ReadClassBrowseFile((work / name).string(), reader, message)) << message;
    }
    reader.Finish();
    const int inFiles = XmlCount((work / "first_browse.xml").string(), "//class") +
                        XmlCount((work / "second_browse.xml").string(), "//class");
    // Shape is the one class in both files. If they held First and Shape, then Second and Shape,
    // xmllint would count four and the reader would keep three.
    EXPECT_EQ(static_cast<int>(reader.Classes().size()), inFiles - 1);
    int shapes = 0;
    for (const auto& [key, info] : reader.Classes()) shapes += info.name == "Shape";
    EXPECT_EQ(shapes, 1);
  }
  fs::remove_all(work);
}

}  // namespace
