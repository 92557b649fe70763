// The tool output filters and the line splitter: the Keil message forms
// and key words, sdcc's message forms as sdcc 4.2, sdas8051 and its linker
// print them (the lines below were printed by those programs on this
// machine), and the splitting of a pipe's bytes into lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ide/project/ToolOutputFilter.h"
#include "ide/project/tests/BuildTestOutput.h"

namespace ide {
namespace {

// Feeds fixed lines to the two message filters and raw byte chunks to the line splitter, then
// compares what comes out. A filter takes lines one at a time through AddLine, which also counts
// errors and warnings, and holds the kept ones until Flush hands them to an IBuildOutput. The
// static parsers that find file, line number and message kind are called directly, without a
// filter object. The splitter passes whole lines to a CToolLineCollector, the base the AllLines
// sink derives from, and needs Finish after the last read to release a line without an end.
TEST(ToolOutputFilter, KeepsAndCountsByKeyWord) {
  struct Case {
    const char* line;
    bool kept;
    int errors, warnings;
  };
  // Keeping and counting are separate: "linking..." is kept but adds to no count. ERROR and FATAL
  // in one line make one error, while ERROR and WARNING add one to each count. The key words match
  // in upper case, so "*** error" is dropped.
  const Case cases[] = {
      {"", false, 0, 0},
      {"*** ERROR C141 IN LINE 7 OF MAIN.C: syntax error near '}'", true, 1, 0},
      {"*** FATAL ERROR L210: I/O ERROR ON INPUT FILE", true, 1, 0},
      {"*** ERROR and *** FATAL in one line", true, 1, 0},
      {"*** ERROR and *** WARNING in one line", true, 1, 1},
      {"*** WARNING C280 IN LINE 4 OF MAIN.C: 'x': unreferenced local variable", true, 0, 1},
      {"error C141: lower case is neither kept nor counted", false, 0, 0},
      {"C51 COMPILER V9.99 - TEST DOUBLE", false, 0, 0},
      {"compiling main.c...", true, 0, 0},
      {"assembling start.a51...", true, 0, 0},
      {"linking...", true, 0, 0},
      {"Program Size: data=9.0 xdata=0 code=16", false, 0, 0},
      {"\"blinky\" - 0 Error(s), 0 Warning(s). target", true, 0, 0},
      {"Build target 'Target 1'", true, 0, 0},
      {"INPUT FILE NOT FOUND", true, 0, 0},
      {"SEGMENT ?PR?MAIN OVERLAPS", true, 0, 0},
      {"EXCEPTION 0003H", true, 0, 0},
      {"*** error lower case after stars", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new filter for each case, because the counts add up over the lines a filter is given.
    CToolOutputFilter filter;
    filter.AddLine(c.line);
    EXPECT_EQ(filter.Kept().size(), c.kept ? 1u : 0u);
    EXPECT_EQ(filter.errorCount, c.errors);
    EXPECT_EQ(filter.warningCount, c.warnings);
  }
}

TEST(ToolOutputFilter, FileAndLineOfTheKeilForms) {
  struct Case {
    const char* line;
    const char* file;
    int number;
  };
  const Case cases[] = {
      {"*** ERROR #A45 IN 12 (MAIN.A51, LINE 12): UNDEFINED SYMBOL", "MAIN.A51", 12},
      {"*** ERROR C141 IN LINE 7 OF MAIN.C: syntax error near '}'", "MAIN.C", 7},
      {"*** WARNING C280 IN LINE 0012 OF SUB DIR\\UTIL.C: 'x'", "SUB DIR\\UTIL.C", 12},
      // "(" without "," takes the OF form.
      {"*** ERROR C200 IN LINE 3 OF A.C: '(' expected", "A.C", 3},
      // "," before "(": empty, though the OF form is there.
      {"*** ERROR, IN LINE 3 OF A.C: f(x)", "", 3},
      // The comma right behind the parenthesis: empty.
      {"*** ERROR (, LINE 4): X", "", 4},
      {"LINE X OF B.C: text", "B.C", 0},
      {"no line word OF C.C: text", "C.C", -1},
      {"Build target 'Target 1'", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The old content shows that GetFileName empties the string when it finds no name; a caller
    // reusing one string does not see the previous file.
    std::string file = "stale";
    CToolOutputFilter::GetFileName(c.line, file);
    EXPECT_EQ(file, c.file);
    EXPECT_EQ(CToolOutputFilter::GetLineNumber(c.line), c.number);
  }
}

TEST(ToolOutputFilter, FlushLinksEachKeptLineAndForgetsThem) {
  CToolOutputFilter filter;
  filter.AddLine("compiling main.c...");
  filter.AddLine("*** ERROR C141 IN LINE 7 OF MAIN.C: syntax error");
  filter.Flush(nullptr);  // no bar: nothing, and the lines stay
  EXPECT_EQ(filter.Pending(), 2u);
  test::RecordingOutput out;
  filter.Flush(&out);
  // Both lines go out in one batch. The link is added where a file was found, so the compiling
  // line has none.
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"compiling main.c...",
                                                   "*** ERROR C141 IN LINE 7 OF MAIN.C: syntax error -> MAIN.C:7"}));
  EXPECT_EQ(filter.Pending(), 0u);
  // With nothing pending, Flush sends no empty batch, so the batch count stays 1. The error count
  // outlives the flush and can serve as a total after the lines are gone.
  filter.Flush(&out);
  EXPECT_EQ(out.batches, 1);
  EXPECT_EQ(filter.errorCount, 1);
}

TEST(SdccOutputFilter, EveryMessageFormOfTheTools) {
  // runTool is the program that was started and tool the name the message ends up with; they
  // differ for linker messages, which give "l" though sdcc was run. The type is 1 for a warning, 2
  // for an error, 3 for a fatal error and 0 where the line is no message.
  struct Case {
    const char* line;
    const char* runTool;
    bool message;
    int type;
    const char* tool;
    int id;
    const char* file;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"u.c:1: error 20: Undefined identifier 'x'", "sdcc", true, 2, "sdcc", 20, "u.c", 1, "Undefined identifier 'x'"},
      {"h.c:1: warning 190: ISO C forbids an empty source file", "sdcc", true, 1, "sdcc", 190, "h.c", 1,
       "ISO C forbids an empty source file"},
      // The whole text after the line number: "syntax error" is the message's kind.
      {"s.c:1: syntax error: token -> '}' ; column 26", "sdcc", true, 2, "sdcc", 0, "s.c", 1,
       "syntax error: token -> '}' ; column 26"},
      {"h.c:1:21: fatal error: nothere.h: No such file or directory", "sdcc", true, 3, "sdcc", 0, "h.c", 1,
       "nothere.h: No such file or directory"},
      {"h.c:2:2: error: #error stop here", "sdcc", true, 2, "sdcc", 0, "h.c", 2, "#error stop here"},
      {"h.c:2:2: warning: #warning look", "sdcc", true, 1, "sdcc", 0, "h.c", 2, "#warning look"},
      {"at 1: warning 117: unknown compiler option '--foo' ignored", "sdcc", true, 1, "sdcc", 117, "", 0,
       "unknown compiler option '--foo' ignored"},
      {"at 1: error 98: conflict", "sdcc", true, 2, "sdcc", 98, "", 0, "conflict"},
      {"bad.a51:3: Error: <o> .org in REL area or directive / mnemonic error", "sdas", true, 2, "sdas", 0, "bad.a51",
       3, "<o> .org in REL area or directive / mnemonic error"},
      {"?ASlink-Error-Insufficient ROM/EPROM/FLASH memory.", "sdcc", true, 2, "l", 0, "", 0,
       "Insufficient ROM/EPROM/FLASH memory."},
      {"?ASlink-Warning-Undefined Global '_g' referenced by module 'm'", "sdcc", true, 2, "l", 0, "", 0,
       "Undefined Global '_g' referenced by module 'm'"},
      {"?ASlink-Warning-Conflicting sdcc options:", "sdcc", true, 1, "l", 0, "", 0, "Conflicting sdcc options:"},
      {"sdar: cannot open x.rel", "plib", true, 2, "plib", 0, "", 0, "cannot open x.rel"},
      {"C:\\w\\a.c:12: error 1: drive colon", "sdcc", true, 2, "sdcc", 1, "C:\\w\\a.c", 12, "drive colon"},
      // Continuation and notes: plain lines.
      {"compilation terminated.", "sdcc", false, 0, "", 0, "", 0, ""},
      {"   from type 'int'", "sdcc", false, 0, "", 0, "", 0, ""},
      {"main.c:12: note: something", "sdcc", false, 0, "", 0, "", 0, ""},
      {"file:notanumber: error 3: x", "sdcc", false, 0, "", 0, "", 0, ""},
      {":3: error 3: no file", "sdcc", false, 0, "", 0, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CSdccOutputFilter::Parsed p;
    ASSERT_EQ(CSdccOutputFilter::Parse(c.line, c.runTool, p), c.message);
    // For a plain line only the return value counts; the remaining fields of such a case are
    // fillers.
    if (!c.message) continue;
    EXPECT_EQ(p.type, c.type);
    EXPECT_EQ(p.tool, c.tool);
    EXPECT_EQ(p.id, c.id);
    EXPECT_EQ(p.file, c.file);
    EXPECT_EQ(p.line, c.number);
    EXPECT_EQ(p.text, c.text);
  }
}

TEST(SdccOutputFilter, CountsMessagesLinksModulesAndKeepsOtherLinesPlain) {
  CSdccOutputFilter filter("sdcc");
  filter.SetModuleSources({"/p/Main.c", "/p/delay.a51"});
  for (const char* line : {"h.c:1:21: fatal error: nothere.h: No such file or directory", "compilation terminated.",
                           "h.c:1: warning 190: ISO C forbids an empty source file", "",
                           "?ASlink-Warning-Undefined Global '_g' referenced by module 'main'"}) {
    filter.AddLine(line);
  }
  // The two errors are the fatal error and the undefined global. "compilation terminated." is
  // shown without being counted, and the empty line is not shown at all.
  EXPECT_EQ(filter.errorCount, 2);
  EXPECT_EQ(filter.warningCount, 1);
  test::RecordingOutput out;
  filter.Flush(&out);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{
                             "tool 3 sdcc:0 nothere.h: No such file or directory -> h.c:1",
                             "compilation terminated.",
                             "tool 1 sdcc:190 ISO C forbids an empty source file -> h.c:1",
                             "tool 2 l:0 Undefined Global '_g' referenced by module 'main' -> /p/Main.c:0",
                         }));
}

// A collector that keeps every line it is given.
class AllLines : public CToolLineCollector {
 public:
  void AddLine(const std::string& line) override { lines.push_back(line); }
  void Flush(IBuildOutput*) override {}
  std::size_t Pending() const override { return 0; }
  std::vector<std::string> lines;
};

TEST(LineSplitter, SplitsAtLineFeedsWhateverTheReadsAre) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> lines;
  };
  // Each string in reads is one Add call, so a case can break a line, or the pair \r\n, between
  // two reads. Carriage returns are removed wherever they stand and never end a line. A NUL
  // becomes a space; its string needs the explicit length 9 (3 + 1 + 4 + 1), or it would stop at
  // the NUL.
  const Case cases[] = {
      {{"one\r\ntwo\n"}, {"one", "two"}},
      {{"par", "tial line\nnext"}, {"partial line", "next"}},  // joined; last line without an end passed on
      {{"a\r", "\nb\r\r\n"}, {"a", "b"}},
      {{"\r\n\r\n"}, {"", ""}},  // empty lines reach the collector, which ignores them
      {{std::string("nul\0byte\n", 9)}, {"nul byte"}},
      {{"mac\rline\n"}, {"macline"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    AllLines sink;
    CLineSplitter splitter(sink);
    for (const std::string& read : c.reads) splitter.Add(read);
    splitter.Finish();
    EXPECT_EQ(sink.lines, c.lines);
  }
}

TEST(LineSplitter, CutsALineAt64KAndDropsItsRest) {
  AllLines sink;
  CLineSplitter splitter(sink);
  const std::string chunk(10000, 'x');
  // The limit is reached within the seventh chunk (70000 bytes). The bytes after it are thrown
  // away, not passed on as further lines, until the line feed that opens the next read ends the
  // long line.
  for (int i = 0; i < 200; ++i) splitter.Add(chunk);  // 2 MB without a line end
  splitter.Add("\nafter\n");
  splitter.Finish();
  // An assertion that stops here, since the next two lines index into the vector.
  ASSERT_EQ(sink.lines.size(), 2u);
  EXPECT_EQ(sink.lines[0].size(), CLineSplitter::kMaxLine);
  EXPECT_EQ(sink.lines[1], "after");
}

}  // namespace
}  // namespace ide
