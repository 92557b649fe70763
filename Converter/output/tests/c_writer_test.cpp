// The writer core: the template language, the low-level writers, line
// synchronisation and catch-up under each option, clone and restore, the
// error guard, and the generation entry.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/NodeServices.h"
#include "Converter/output/tests/WriterTest.h"

namespace {

class CWriterTest : public WriterTest {
 protected:
  // A list of the integer literals 1, 2, 3 (each writes its value).
  CpppAst* numbers() {
    return keep(new CpppAst_ExprList(new CpppAst_Integer(1), new CpppAst_Integer(2), new CpppAst_Integer(3)));
  }
};

std::string render(CpppAst* node, const char* text, void (*setUp)(CpppOutput&) = nullptr) {
  CpppOutput out;
  if (setUp) setUp(out);
  out.writeTemplate(text, node);
  return out.text();
}

TEST_F(CWriterTest, TemplateEscapes) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"%0 %1", "1 2"},
      {"%2%i", "33"},               // "%i" repeats the last digit escape
      {"%i", "1"},                  // before any digit escape: son 0
      {"(%1%0%2)", "(213)"},
      {"a%$b", "a_b"},
      {"a%qb", "ab"},               // an unknown escape goes with its percent sign
      {"a    b", "a b"},            // blanks after a blank are dropped
      {"a \t\n b", "a b"},
      {"x%", "x"},                  // a trailing percent sign ends the template
      {"%n%n", ""},                 // in a mapped file "%n" breaks no line
      {"", ""},
  };
  CpppAst* list = numbers();
  for (const Case& c : cases) EXPECT_EQ(render(list, c.text), c.expected) << c.text;
  EXPECT_EQ(render(list, nullptr), "");
}

TEST_F(CWriterTest, IndentationComesWithTheFirstCharacterOfALine) {
  CpppAst* list = numbers();
  // With "-STRIP" every "%n" ends a line; the next character brings the
  // indentation of the level then in force.
  cpppOutputState().options.strip = true;
  EXPECT_EQ(render(list, "{%t%n%0;%n%1;%T%n}"), "{\n    1;\n    2;\n}");
  EXPECT_EQ(render(list, "%t%t%n%Ix"), "\n        x");
  // A line start leaves last blank false: the first blank is written, the
  // second dropped.
  EXPECT_EQ(render(list, "%t%n  x"), "\n     x");
  // A level below zero writes no indentation.
  EXPECT_EQ(render(list, "%T%T%nx"), "\nx");
}

TEST_F(CWriterTest, AMissingSonWritesNothingAndIsReportedInVerboseMode) {
  std::ostringstream verbose;
  cpppState().verbose = true;
  cpppState().verboseOut = &verbose;
  EXPECT_EQ(render(numbers(), "a%7b"), "ab");
  EXPECT_EQ(verbose.str(), "OUTERR: attempt to output son 7 of ExprList\n");
  EXPECT_EQ(render(EMPTY, "[%0]"), "[]");
}

TEST_F(CWriterTest, ErroneousNodesWriteNothingAndATemplateOnThemWritesTheErrorMark) {
  CpppAst* list = numbers();
  list->son(1)->markSemError();
  EXPECT_EQ(render(list, "%0 %1 %2"), "1 3");  // the blank after the blank is dropped
  CpppOutput out;
  list->son(1)->cOutput(out);
  EXPECT_EQ(out.text(), "");

  CpppAst* broken = numbers();
  broken->son(0)->error = true;
  CpppOutput viaGuard;
  broken->son(0)->cOutput(viaGuard);
  EXPECT_EQ(viaGuard.text(), "");
  EXPECT_EQ(render(broken->son(0), "%0"), " *ERROR* ");
  // A semantic error alone keeps the template (only the guard skips it).
  EXPECT_EQ(render(list->son(1), "x"), "x");
}

TEST_F(CWriterTest, WriteTextAndWriteChar) {
  struct Case {
    const char* text;
    const char* expected;
  } names[] = {
      {"operatornew", "malloc"},       {"operatornew_array", "malloc"},
      {"operatordelete", "free"},      {"operatordelete_array", "free"},
      {"operatornew_arrayx", "operatornew_arrayx"},  // a longer name is not an allocation name
      {"operatornewer", "operatornewer"},
      {"operatordelet", "operatordelet"},
      {"plain", "plain"},
  };
  for (const Case& c : names) {
    CpppOutput out;
    out.writeText(c.text);
    EXPECT_EQ(out.text(), c.expected) << c.text;
  }
  struct Byte {
    unsigned char byte;
    const char* expected;
  } bytes[] = {{'A', "A"}, {' ', " "}, {'~', "~"}, {10, "\\n"}, {9, "\\t"}, {8, "\\b"}, {13, "\\r"},
               {12, "\\f"}, {7, "\\007"}, {0, "\\000"}, {127, "\\177"}, {200, "\\310"}, {255, "\\377"}};
  for (const Byte& b : bytes) {
    CpppOutput out;
    out.writeChar(b.byte);
    EXPECT_EQ(out.text(), b.expected) << int(b.byte);
  }
}

// Long texts are scanned eight bytes at a time: a byte that needs an escape
// is found at any place of a run, the printable bytes next to the range's
// ends (31 and 32, 126 and 127) among them.
TEST_F(CWriterTest, WriteTextEscapesAByteAnywhereInALongText) {
  struct Byte {
    unsigned char byte;
    const char* expected;
  } bytes[] = {{31, "\\037"}, {32, " "},       {126, "~"},       {127, "\\177"}, {128, "\\200"},
               {255, "\\377"}, {10, "\\n"},   {1, "\\001"},   {'A', "A"}};
  const std::string run = "abcdefghijklmnopqrstu";  // 21 bytes: two words and a tail
  for (const Byte& b : bytes) {
    for (std::size_t at = 0; at <= run.size(); ++at) {
      std::string text = run.substr(0, at) + static_cast<char>(b.byte) + run.substr(at);
      CpppOutput out;
      out.writeText(text);
      EXPECT_EQ(out.text(), run.substr(0, at) + b.expected + run.substr(at)) << int(b.byte) << " at " << at;
    }
  }
  // Two escapes in one word, and a text of escapes only.
  CpppOutput both;
  both.writeText(std::string("ab\tcd\x7f") + "efghijklmn");
  EXPECT_EQ(both.text(), "ab\\tcd\\177efghijklmn");
  CpppOutput only;
  only.writeText(std::string(9, '\x01'));
  EXPECT_EQ(only.text(), std::string("\\001\\001\\001\\001\\001\\001\\001\\001\\001"));
}

// A list that asks the writer for every kind of step behind its pending
// first son: texts, a byte, raw bytes, calls holding a short string, a
// long string and more bytes than a call's own room, a call that writes a
// son and queues a call behind it, and enough calls that their slots move.
class QueueProbe : public CpppAst_ExprList {
 public:
  using CpppAst_ExprList::CpppAst_ExprList;
  void cOutputNode(CpppOutput& out) override {
    out.writeText("[");
    out.writeNode(son(0));
    out.writeText("|");
    out.writeChar('\n');
    out.writeRaw("r");
    std::string shortText = "s";
    std::string longText(40, 'L');
    std::array<char, 100> large{};
    large[99] = 'B';
    out.then([shortText](CpppOutput& o) { o.writeText(shortText); });
    out.then([longText](CpppOutput& o) { o.writeInt(static_cast<int32_t>(longText.size())); });
    out.then([large](CpppOutput& o) { o.writeChar(static_cast<unsigned char>(large[99])); });
    out.then([this](CpppOutput& o) {
      o.writeNode(son(1));
      o.then([](CpppOutput& w) { w.writeText("q"); });
    });
    for (int i = 0; i < 30; ++i) out.then([digit = std::to_string(i % 10)](CpppOutput& o) { o.writeText(digit); });
    out.writeText("]");
  }
};

TEST_F(CWriterTest, StepsBehindAPendingSonRunInTheOrderTheyWereAsked) {
  const std::string tail = "|\\nrs40B";
  const std::string digits = "012345678901234567890123456789";
  CpppAst* flat = keep(new QueueProbe(new CpppAst_Integer(1), new CpppAst_Integer(2)));
  const std::string inner = "[1" + tail + "2q" + digits + "]";
  CpppOutput out;
  flat->cOutput(out);
  EXPECT_EQ(out.text(), inner);
  // The same steps one level down, queued while the outer ones wait (their
  // calls move as the slots grow); the second writing of the tree on the
  // same writer takes the slots the first one freed.
  CpppAst* nested =
      keep(new QueueProbe(new QueueProbe(new CpppAst_Integer(1), new CpppAst_Integer(2)), new CpppAst_Integer(3)));
  const std::string outer = "[" + inner + tail + "3q" + digits + "]";
  CpppOutput again;
  nested->cOutput(again);
  EXPECT_EQ(again.text(), outer);
  nested->cOutput(again);
  EXPECT_EQ(again.text(), outer + outer);
}

TEST_F(CWriterTest, NumbersAreCConstantsOfTheSameValue) {
  CpppOutput out;
  out.writeInt(-7);
  out.writeText(" ");
  out.writeLong(2147483647);
  out.writeText(" ");
  out.writeUnsigned(4294967295u);
  EXPECT_EQ(out.text(), "-7 2147483647 4294967295");

  struct Case {
    double value;
    const char* expected;
  } cases[] = {{2.0, "2.0"}, {0.5, "0.5"}, {0.1, "0.1"}, {1e20, "1e+20"}, {1.5e-7, "1.5e-07"}, {0.0, "0.0"},
               {123456789012.0, "123456789012.0"}};
  for (const Case& c : cases) EXPECT_EQ(cFloatingConstant(c.value), c.expected) << c.value;
  // Any double reads back as itself.
  for (double value : {1.0 / 3.0, 3.141592653589793, 1e-300, 1.7976931348623157e308, 4.9e-324}) {
    std::string text = cFloatingConstant(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
  }
}

// ---------------------------------------------------------------- lines

// A writer standing on line `line` of a.cpp, with the threshold at 41.
struct Mapped {
  explicit Mapped(int64_t line) {
    cpppOutputState().generatedThreshold = 41;
    out.mainFile = "a.cpp";
    out.currentPosition = CpppPosition("a.cpp", line);
  }
  std::string sync(const char* file, int64_t line) {
    size_t before = out.text().size();
    out.syncPosition(CpppPosition(file, line));
    return out.text().substr(before);
  }
  CpppOutput out;
};

TEST_F(CWriterTest, SynchronisationWritesANewlineADirectiveOrANolinesRegion) {
  Mapped m(7);
  EXPECT_EQ(m.sync("a.cpp", 8), "\n");
  EXPECT_EQ(m.sync("a.cpp", 20), "\n#line 20 \"a.cpp\" /0\n");
  EXPECT_EQ(m.sync("a.cpp", 20), "");  // the same position: nothing
  EXPECT_EQ(m.sync("a.cpp", 45), "\n#pragma save nolines\n\n#line 45 \"a.cpp\" /0\n");
  EXPECT_EQ(m.out.nolinesState, 1);
  EXPECT_EQ(m.sync("a.cpp", 46), "\n");  // generated again: the region stays open
  EXPECT_EQ(m.sync("a.cpp", 21), "\n#pragma restore\n\n#line 21 \"a.cpp\" /0\n");
  EXPECT_EQ(m.out.nolinesState, 0);
  EXPECT_EQ(m.sync("b.h", 3), "\n#line 3 \"b.h\" /0\n");
  EXPECT_EQ(m.out.lastMainLine, 21);
  EXPECT_STREQ(m.out.mainFile, "a.cpp");
}

TEST_F(CWriterTest, SynchronisationUnderTheLineOptions) {
  struct Case {
    const char* name;
    void (*set)(CpppOutputOptions&);
    const char* to20;   // from line 7 to 20
    const char* to45;   // then to the generated line 45
    const char* to21;   // then back to line 21
  } cases[] = {
      {"-LDS", [](CpppOutputOptions& o) { o.lds = true; }, "\n#line 20 \"a.cpp\" \n", "\n#line 45 \"a.cpp\" \n",
       "\n#line 21 \"a.cpp\" \n"},
      {"-ZEROL", [](CpppOutputOptions& o) { o.zeroLines = true; }, "\n#line 20 \"a.cpp\" /0\n",
       "\n#pragma save nolines\n\n#line 0\n", "\n#pragma restore\n\n#line 21 \"a.cpp\" /0\n"},
      {"-NODUMMYLOC", [](CpppOutputOptions& o) { o.noDummyLocations = true; }, "\n#line 20 \"a.cpp\" /0\n",
       "\n#pragma save nolines\n", "\n#pragma restore\n\n#line 21 \"a.cpp\" /0\n"},
      {"-STRIP", [](CpppOutputOptions& o) { o.strip = true; }, "", "", ""},
  };
  for (const Case& c : cases) {
    cpppOutputState().options = CpppOutputOptions();
    c.set(cpppOutputState().options);
    Mapped m(7);
    EXPECT_EQ(m.sync("a.cpp", 20), c.to20) << c.name;
    EXPECT_EQ(m.sync("a.cpp", 45), c.to45) << c.name;
    EXPECT_EQ(m.sync("a.cpp", 21), c.to21) << c.name;
  }
}

TEST_F(CWriterTest, IncludedFilesGetNoLinesWithNoDbgInc) {
  cpppOutputState().options.noDebugIncluded = true;
  Mapped m(7);
  EXPECT_EQ(m.sync("b.h", 2), "\n#pragma save nolines\n\n#line 2 \"b.h\" /0\n");
  EXPECT_EQ(m.sync("a.cpp", 9), "\n#pragma restore\n\n#line 9 \"a.cpp\" /0\n");
}

TEST_F(CWriterTest, DirectiveFileNamesAreEscaped) {
  Mapped m(7);
  EXPECT_EQ(m.sync("dir\\my \"file\".cpp", 1), "\n#line 1 \"dir\\\\my \\\"file\\\".cpp\" /0\n");
}

TEST_F(CWriterTest, SuppressAndTheEmptyPositionSynchroniseNothing) {
  Mapped m(7);
  m.out.suppress = true;
  EXPECT_EQ(m.sync("a.cpp", 30), "");
  m.out.suppress = false;
  EXPECT_EQ(m.sync(nullptr, 0), "");
  // Without a current position a synchronisation writes a directive.
  CpppOutput fresh;
  fresh.syncPosition(CpppPosition("a.cpp", 2));
  EXPECT_EQ(fresh.text(), "\n#line 2 \"a.cpp\" /0\n");
  EXPECT_STREQ(fresh.mainFile, "a.cpp");
}

TEST_F(CWriterTest, CatchUpWritesTheMissingLinesBeforeANode) {
  CpppAst* list = numbers();
  list->setPosition(CpppPosition("a.cpp", 10));
  Mapped m(7);
  m.out.indentLevel = 1;
  m.out.writeTemplate("%0", list);
  EXPECT_EQ(m.out.text(), "\n\n\n    1");
  EXPECT_EQ(m.out.currentPosition.line(), 10);
  // A node on an earlier line or in another file: no catch-up.
  CpppAst* earlier = numbers();
  earlier->setPosition(CpppPosition("a.cpp", 3));
  m.out.writeTemplate("%1", earlier);
  CpppAst* other = numbers();
  other->setPosition(CpppPosition("b.h", 30));
  m.out.writeTemplate("%2", other);
  EXPECT_EQ(m.out.text(), "\n\n\n    123");
  // The end position when asked for.
  CpppAst* body = numbers();
  body->setPosition(CpppPosition("a.cpp", 11));
  body->extendPosition(CpppPosition("a.cpp", 13));
  m.out.catchUp(body, true);
  EXPECT_EQ(m.out.currentPosition.line(), 13);
  // None with "-STRIP".
  cpppOutputState().options.strip = true;
  CpppAst* later = numbers();
  later->setPosition(CpppPosition("a.cpp", 30));
  size_t before = m.out.text().size();
  m.out.catchUp(later, false);
  EXPECT_EQ(m.out.text().size(), before);
}

// A gap of more than sixteen lines is a line directive, not blank lines:
// a "#line" far ahead gives no C file that grows with its number.
TEST_F(CWriterTest, ALongGapIsALineDirective) {
  struct Row {
    int64_t line;
    bool lds;
    const char* text;
  } rows[] = {
      {23, false, "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n1"},
      {24, false, "\n#line 24 \"a.cpp\" /0\n1"},
      {2000000000, false, "\n#line 2000000000 \"a.cpp\" /0\n1"},
      {2000000000, true, "\n#line 2000000000 \"a.cpp\" \n1"},
  };
  for (const Row& row : rows) {
    cpppOutputState().options.lds = row.lds;
    CpppAst* list = numbers();
    list->setPosition(CpppPosition("a.cpp", row.line));
    Mapped m(7);
    m.out.writeTemplate("%0", list);
    EXPECT_EQ(m.out.text(), row.text) << row.line;
    EXPECT_EQ(m.out.currentPosition.line(), row.line);
  }
}

TEST_F(CWriterTest, ATemporaryWriterHasNoPositionAndCatchesNothingUp) {
  CpppAst* list = numbers();
  list->setPosition(CpppPosition("a.cpp", 10));
  EXPECT_EQ(render(list, "%0"), "1");
}

TEST_F(CWriterTest, SyncToNodeGivesAPositionlessNodeTheNextGeneratedLine) {
  cpppOutputState().generatedPosition = CpppPosition("a.cpp", 40);
  Mapped m(7);
  CpppAst* fresh = numbers();
  m.out.syncToNode(fresh);
  EXPECT_EQ(m.out.text(), "\n#pragma save nolines\n\n#line 41 \"a.cpp\" /0\n");
  EXPECT_EQ(fresh->beginPosition().line(), 41);
  EXPECT_EQ(fresh->endPosition().line(), 41);
  // EMPTY advances the generated line too; a node with a position keeps it.
  m.out.syncToNode(EMPTY);
  EXPECT_EQ(m.out.currentPosition.line(), 42);
  CpppAst* placed = numbers();
  placed->setPosition(CpppPosition("a.cpp", 12));
  m.out.syncToNode(placed);
  EXPECT_EQ(m.out.currentPosition.line(), 12);
  EXPECT_EQ(cpppOutputState().generatedPosition.line(), 42);
}

TEST_F(CWriterTest, GeneratedCodeSyncTextCarriesTheNolinesRegion) {
  cpppOutputState().generatedPosition = CpppPosition("a.cpp", 40);
  Mapped m(7);
  std::string text = m.out.generatedCodeSyncText();
  EXPECT_EQ(text, "\n#pragma save nolines\n\n#line 41 \"a.cpp\" /0\n");
  EXPECT_EQ(m.out.nolinesState, 1);
  EXPECT_EQ(m.out.text(), "");  // rendered, not written
  // The second generated text opens no second region; the next ordinary
  // line closes the one region once.
  EXPECT_EQ(m.out.generatedCodeSyncText(), "\n#line 42 \"a.cpp\" /0\n");
  EXPECT_EQ(m.sync("a.cpp", 9), "\n#pragma restore\n\n#line 9 \"a.cpp\" /0\n");
}

TEST_F(CWriterTest, CloneAndRestoreCarryTheLineState) {
  std::ostringstream stream;
  CpppOutput out(stream);
  out.suppress = true;
  out.indentLevel = 3;
  out.mainFile = "a.cpp";
  out.nolinesState = 1;
  out.statementMode = 2;
  std::unique_ptr<CpppOutput> saved = out.clone();
  EXPECT_EQ(saved->indentLevel, 3);
  EXPECT_TRUE(saved->suppress);
  EXPECT_EQ(saved->statementMode, 0);  // only the four fields
  out.suppress = false;
  out.indentLevel = 0;
  out.mainFile = "b.cpp";
  out.nolinesState = 0;
  out.restoreFrom(*saved);
  EXPECT_TRUE(out.suppress);
  EXPECT_EQ(out.indentLevel, 3);
  EXPECT_STREQ(out.mainFile, "a.cpp");
  EXPECT_EQ(out.nolinesState, 1);
  // The clone writes to the same output, in order.
  out.writeText("a");
  saved->writeText("b");
  out.writeText("c");
  out.flush();
  EXPECT_EQ(stream.str(), "abc");
}

TEST_F(CWriterTest, NewLineUnderTheModes) {
  struct Case {
    const char* name;
    bool strip, lds, suppress, lineMapping;
    int nolines;
    bool breaks;
  } cases[] = {
      {"mapped", false, false, false, true, 0, false},
      {"nolines region", false, false, false, true, 1, true},
      {"nolines region with -LDS", false, true, false, true, 1, false},
      {"line mapping off", false, false, false, false, 0, true},
      {"-STRIP", true, false, false, true, 0, true},
      {"-STRIP under suppress", true, false, true, true, 0, false},
  };
  for (const Case& c : cases) {
    cpppOutputState().options.strip = c.strip;
    cpppOutputState().options.lds = c.lds;
    CpppOutput out;
    out.suppress = c.suppress;
    out.lineMapping = c.lineMapping;
    out.nolinesState = c.nolines;
    out.currentPosition = CpppPosition("a.cpp", 5);
    out.writeText("x");
    out.newLine();
    EXPECT_EQ(out.text(), c.breaks ? "x\n" : "x") << c.name;
    EXPECT_EQ(out.currentPosition.line(), c.breaks ? 6 : 5) << c.name;
    EXPECT_EQ(out.indentPending, c.breaks) << c.name;
  }
}

TEST_F(CWriterTest, AWriterOnAStreamHandsItTheWholeText) {
  std::ostringstream stream;
  {
    CpppOutput out(stream);
    std::string big(200000, 'x');
    out.writeText(big);
    out.writeText("end");
  }
  EXPECT_EQ(stream.str().size(), 200003u);
  EXPECT_EQ(stream.str().substr(199998), "xxend");
}

TEST_F(CWriterTest, TemporaryWritersReuseTheirBuffers) {
  const char* first = nullptr;
  {
    CpppOutput out;
    out.writeText(std::string(1000, 'a'));
    first = out.text().data();
  }
  CpppOutput again;
  again.writeText("b");
  EXPECT_EQ(again.text(), "b");
  EXPECT_EQ(again.text().data(), first);  // the pooled buffer, not a new one
}

// ---------------------------------------------------------------- the prologue and writeC

TEST_F(CWriterTest, TheProgramPrologue) {
  struct Case {
    const char* name;
    bool asmSeen, dynamic;
    const char* expected;
  } cases[] = {
      {"plain", false, false, "\n#line 1 \"p.cpp\" /0\ntypedef int bool;"},
      {"inline assembler", true, false, "\n#line 1 \"p.cpp\" /0\n#pragma src\ntypedef int bool;"},
      {"dynamic memory", false, true,
       "\n#line 1 \"p.cpp\" /0\nextern void xdata *malloc(unsigned int size);extern void free(void xdata *p);"
       "typedef int bool;"},
  };
  for (const Case& c : cases) {
    CpppParserNodes::usesAsm = c.asmSeen;
    CpppParserNodes::usesNewDelete = c.dynamic;
    CpppPosition end("p.cpp", 12);  // the last position the front end made
    auto* program = keep(new CpppAst_Program(new CpppAst_DeclList()));
    CpppOutput out;
    program->cOutput(out);
    EXPECT_EQ(out.text(), c.expected) << c.name;
    EXPECT_EQ(cpppOutputState().generatedThreshold, 13) << c.name;
    if (c.asmSeen) {
      EXPECT_EQ(out.currentPosition.line(), 2) << c.name;
    }
  }
}

TEST_F(CWriterTest, ThePrologueUnderStripBreaksItsLines) {
  cpppOutputState().options.strip = true;
  CpppPosition end("p.cpp", 3);
  auto* program = keep(new CpppAst_Program(new CpppAst_DeclList()));
  CpppOutput out;
  program->cOutput(out);
  EXPECT_EQ(out.text(), "typedef int bool;\n\n");
}

class WriteCFile : public CWriterTest {
 protected:
  void SetUp() override {
    CWriterTest::SetUp();
    char pattern[] = "/tmp/c_writer_XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override {
    chmod(folder.c_str(), 0700);
    std::system(("rm -rf '" + folder + "'").c_str());
    CWriterTest::TearDown();
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string folder;
};

TEST_F(WriteCFile, TheFileHoldsThePrologueAndNoTemporaryStays) {
  CpppPosition end("w.cpp", 4);
  CpppParser parser;
  parser.root = keep(new CpppAst_Program(new CpppAst_DeclList()));
  std::string error;
  ASSERT_TRUE(parser.writeC(folder + "/w_out.c", error)) << error;
  EXPECT_EQ(read(folder + "/w_out.c"), "\n#line 1 \"w.cpp\" /0\ntypedef int bool;");
  EXPECT_EQ(std::system(("test $(ls -A '" + folder + "' | wc -l) -eq 1").c_str()), 0);
  parser.root = nullptr;
}

TEST_F(WriteCFile, AnOutputFolderThatCannotBeWrittenFailsWithTheReason) {
  CpppParser parser;
  parser.root = keep(new CpppAst_Program(new CpppAst_DeclList()));
  std::string error;
  // A file where the folder should be.
  std::ofstream(folder + "/plain") << "x";
  EXPECT_FALSE(parser.writeC(folder + "/plain/x_out.c", error));
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  // A folder without write permission (root writes into any folder).
  if (geteuid() != 0) {
    std::string target = folder + "/old_out.c";
    std::ofstream(target) << "old text";
    chmod(folder.c_str(), 0500);
    error.clear();
    EXPECT_FALSE(parser.writeC(target, error));
    EXPECT_NE(error.find("ermission denied"), std::string::npos) << error;
    EXPECT_EQ(read(target), "old text");
  }
  parser.root = nullptr;
}

TEST_F(WriteCFile, AMissingFolderFailsWithTheReason) {
  CpppParser parser;
  std::string error;
  EXPECT_FALSE(parser.writeC(folder + "/no/such/x_out.c", error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST_F(CWriterTest, TheStateResetRestartsTheNameCounters) {
  cpppOutputState().privateNameCounter = 5;
  cpppOutputState().argumentNameCounter = 7;
  cpppOutputState().options.strip = true;
  CpppParserNodes::usesAsm = true;
  resetOutputState();
  EXPECT_EQ(cpppOutputState().privateNameCounter, 0);
  EXPECT_EQ(cpppOutputState().argumentNameCounter, 0);
  EXPECT_FALSE(cpppOutputState().options.strip);
  EXPECT_FALSE(CpppParserNodes::usesAsm);
}

}  // namespace
