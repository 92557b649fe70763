// The output window's plain side: the msg_out forms, the tool-line writer
// over real sdcc, sdas8051 and linker messages, the queue from a worker,
// the limits of a list, double-click targets and Save to....
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "ide/shell/core/OutputWindow.h"
#include "ide/shell/tests/TempFolder.h"

namespace ide {
namespace {

// A file that can't be opened gives an empty string and no error here. The tests notice it through
// the line counts they assert before using the lines.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(NORVANE_SOURCE_DIR) + "/ide/shell/tests/fixtures/tool-output/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// getline removes only the '\n', so a '\r' in the fixture would stay in the line. A final newline
// adds no empty line at the end.
std::vector<std::string> FixtureLines(const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(Fixture(name));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// msg_out and AddToolOutputLine write to the window registered with SetOutputWindow. TearDown must
// take the registration back, because the window dies with the fixture and a later call would
// otherwise reach a dead object.
class OutputWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { SetOutputWindow(&window); }
  void TearDown() override { SetOutputWindow(nullptr); }
  const std::deque<OutputLine>& Build() { return window.Tab(0).Lines(); }

  // The window keeps using this object, so it has to be declared first: members are built in order
  // of declaration and destroyed in reverse.
  CQueueUiThread ui;
  COutputWindow window{ui};
};

// The answer depends only on the tab number: 0 to 3 come back as given and others give -1. It says
// nothing about whether a line was added, since null or empty text still answers 2, and so does a
// call without a window, with its own number.
TEST_F(OutputWindowTest, FormAAndBGoToTheirTabAndAnswerTheTab) {
  EXPECT_EQ(msg_out(1, "Start debug session!", 0), 1);
  ASSERT_EQ(window.Tab(1).Lines().size(), 1u);
  EXPECT_EQ(window.Tab(1).Lines()[0].text, "Start debug session!");
  for (int tab : {7, -1, 99}) EXPECT_EQ(msg_out(tab, "lost", 0), -1);
  EXPECT_EQ(msg_out(3, std::string("B form")), 3);
  EXPECT_EQ(msg_out(2, nullptr, 0), 2);  // a null text adds nothing
  EXPECT_EQ(msg_out(2, "", 0), 2);
  EXPECT_TRUE(window.Tab(2).Lines().empty());
  EXPECT_EQ(window.Tab(3).Lines().size(), 1u);
  for (int tab : {0, 2}) EXPECT_TRUE(window.Tab(tab).Lines().empty());
  // Without a window the answers still come.
  SetOutputWindow(nullptr);
  EXPECT_EQ(msg_out(1, "nowhere", 0), 1);
  EXPECT_EQ(msg_out(8, "nowhere", 0), -1);
}

// In form D the first argument picks the word, 1 for ERROR and 0 for WARNING, and another value
// leaves it out along with the asterisks. Form E takes 1 for warning and 4 for error; with 0 the
// word is empty, which leaves two blanks in "m.c(9):  C1: t". A null file or text counts as empty.
TEST_F(OutputWindowTest, FormsDEAndFFormatTheirLinesAndRecords) {
  // A form that marks the path shows where form F puts the shown path; a
  // line without a file asks for none.
  auto marked = [](const std::string& f) { return "<" + f + ">"; };
  // Form F prints 777 for a code of 0 or below and leaves out "(line)" when the line is 0. Kind 4
  // hides the file and line but keeps them in the record. Kind 5 shows only path and text and
  // records no file, so such a line can't be opened. An unknown kind just has no word in front.
  struct Case {
    OutputLine got;
    std::string text, file;
    int line;
  } cases[] = {
      {FormDLine(1, 10, "main.cpp", 12, "x undeclared"),
       "*** ERROR 10 IN 12 (main.cpp, LINE 12): x undeclared", "main.cpp", 12},
      {FormDLine(0, 3, "a.c", 4, "w"), "*** WARNING 3 IN 4 (a.c, LINE 4): w", "a.c", 4},
      {FormDLine(5, 3, "a.c", 4, "w"), " 3 IN 4 (a.c, LINE 4): w", "a.c", 4},
      {FormDLine(1, 1, nullptr, 0, nullptr), "*** ERROR 1 IN 0 (, LINE 0): ", "", 0},
      {FormELine(1, "C182", "m.c", 9, "pointer"), "m.c(9): warning C182: pointer", "m.c", 9},
      {FormELine(4, "C1", "m.c", 9, "t"), "m.c(9): error C1: t", "m.c", 9},
      {FormELine(0, "C1", "m.c", 9, "t"), "m.c(9):  C1: t", "m.c", 9},
      {FormFLine(2, "sdcc", 0, "/prj/src/Main.c", 7, "syntax error", marked),
       "ERROR(sdcc:777):</prj/src/Main.c>(7):syntax error", "/prj/src/Main.c", 7},
      {FormFLine(1, "sdcc", 158, "/other/x.c", 3, "w", marked),
       "WARNING(sdcc:158):</other/x.c>(3):w", "/other/x.c", 3},
      {FormFLine(3, "L", 5, "/prj/o.lib", 0, "lost", marked), "FATAL(L:5):</prj/o.lib>:lost", "/prj/o.lib", 0},
      {FormFLine(2, "plib", 1, "a.obj", 0, "x", nullptr), "ERROR(plib:1):a.obj:x", "a.obj", 0},
      {FormFLine(4, "c51", 2, "a.c", 1, "oops", nullptr), "INTERNAL(c51:2):oops", "a.c", 1},
      {FormFLine(5, "c51", 1, "/prj/src/a.c", 1, " compiled", marked), "</prj/src/a.c> compiled", "", 0},
      {FormFLine(0, "t", -4, nullptr, 1, nullptr, marked), "(t:777):(1):", "", 1},
      {FormFLine(9, "t", 1, "f", 2, "x", nullptr), "(t:1):f(2):x", "f", 2},
  };
  // The shown text and the record are checked apart, because the record keeps the full path
  // whatever the path form makes of it for showing.
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.text, c.text);
    EXPECT_EQ(c.got.file, c.file) << c.text;
    EXPECT_EQ(c.got.line, c.line) << c.text;
  }
}

// Which form runs is decided by the types of the arguments, and each of these answers 0, the Build
// tab. The same message goes in twice, through msg_out and through AddToolOutputLine, to show the
// difference: the first shortens the path and keeps no record, the second does the opposite.
TEST_F(OutputWindowTest, TheFormsWriteToBuild) {
  window.SetProjectFolder("/prj/");
  // The project's path formatter sits a floor above the shell; this form
  // stands in for it: the path after the project folder.
  window.SetPathForm([](const std::string& file, const std::string& folder) {
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // file begins with the folder. "/prj/Main.c" becomes "Main.c", and a path outside the project
    // comes back whole.
    return file.rfind(folder, 0) == 0 ? file.substr(folder.size()) : file;
  });
  EXPECT_EQ(msg_out(ERR_ERROR, 10, "main.cpp", 12, "x"), 0);
  EXPECT_EQ(msg_out(MSG_ERROR, "sdcc", 0, "/prj/Main.c", 7, "bad"), 0);
  EXPECT_EQ(msg_out(MSG_WARNING, "ignored", "C1", "m.c", 2, "t"), 0);
  EXPECT_EQ(msg_out("/prj/src/a.c:5: missing ;"), 0);
  AddToolOutputLine("/prj/src/a.c:5: missing ;");
  ASSERT_EQ(Build().size(), 5u);
  EXPECT_EQ(Build()[1].text, "ERROR(sdcc:777):Main.c(7):bad");
  EXPECT_EQ(Build()[3].text, "src/a.c:5:missing ;");  // form C: the shown path, no record
  EXPECT_EQ(Build()[3].file, "");
  EXPECT_EQ(Build()[4].text, "/prj/src/a.c:5:missing ;");  // the tool line keeps its file
  EXPECT_EQ(Build()[4].file, "/prj/src/a.c");
  EXPECT_EQ(Build()[4].line, 5);
}

// The shown line is rebuilt from file, number and text, so the blank after the number's colon
// disappears: "t.c:6: syntax" becomes "t.c:6:syntax". A drive colon, as in "C:\\w\\a.c:12:", must
// not be taken for the end of the file name. When no number is found, only the text after the last
// colon and blank may remain.
TEST_F(OutputWindowTest, ToolLinesOfRealToolsLinkToTheirFiles) {
  struct Case {
    std::string message, shown, file;
    int line;
  };
  std::vector<std::string> sdcc = FixtureLines("err.txt");
  std::vector<std::string> warn = FixtureLines("werr.txt");
  std::vector<std::string> as = FixtureLines("aerr.txt");
  std::vector<std::string> link = FixtureLines("uerr.txt");
  // These counts come before the lines are indexed, so a fixture that is missing or too short ends
  // the test instead of reading past the vector.
  ASSERT_EQ(sdcc.size(), 2u);
  ASSERT_EQ(warn.size(), 2u);
  ASSERT_GE(as.size(), 1u);
  ASSERT_EQ(link.size(), 2u);
  Case cases[] = {
      {sdcc[0], "t.c:6:syntax error: token -> 'count' ; column 19", "t.c", 6},
      {sdcc[1], "t.c:7:error 1: Syntax error, declaration ignored at 'undeclared_name'", "t.c", 7},
      {warn[0], "/tmp/svc57-fx/w.c:6:warning 158: overflow in implicit constant conversion",
       "/tmp/svc57-fx/w.c", 6},
      {warn[1], "/tmp/svc57-fx/w.c:6:warning 85: in function set unreferenced function argument : 'unused'",
       "/tmp/svc57-fx/w.c", 6},
      {as[0], "a.asm:3:Error: <q> missing or improper operators, terminators, or delimiters", "a.asm", 3},
      {link[1], link[1], "", 0},  // the linker's line as it is
      {"C:\\w\\a.c:12: missing ;", "C:\\w\\a.c:12:missing ;", "C:\\w\\a.c", 12},
      {"abc", "", "", 0},                       // three characters: an empty line
      {"C:", "", "", 0},
      {"::::::", ":::::", "", 0},               // ends in a colon: no file
      {"main.c:x12: text", "text", "", 0},      // no number after the colon: line 0
      {"cc1: error: bad\r\n", "bad", "", 0},
      {"f.c:12abc: t", "t", "", 0},
      {"no colon at all", "no colon at all", "", 0},
  };
  for (const Case& c : cases) {
    OutputLine got = ToolOutputLine(c.message);
    EXPECT_EQ(got.text, c.shown) << c.message;
    EXPECT_EQ(got.file, c.file) << c.message;
    EXPECT_EQ(got.line, c.line) << c.message;
  }
  // ToolLineNumber alone reads the leading digits, so "12abc" gives 12, yet in a whole message
  // "f.c:12abc:" names no file. A number too large for an int gives 0, which means no line.
  EXPECT_EQ(ToolLineNumber("12abc"), 12);
  EXPECT_EQ(ToolLineNumber("x"), 0);
  EXPECT_EQ(ToolLineNumber("99999999999"), 0);
}

// The limit applies to the shown text in bytes, with the three dots added on top. File and line
// must still be found, so a double-click works on a line that was cut.
TEST_F(OutputWindowTest, AHugeLineIsCutForShowingAndKeepsItsRecord) {
  std::string huge(10 * 1024 * 1024, 'x');
  AddToolOutputLine(("big.c:4: " + huge).c_str());
  ASSERT_EQ(Build().size(), 1u);
  EXPECT_EQ(Build()[0].text.size(), kMaxShownLineBytes + 3);
  EXPECT_EQ(Build()[0].text.substr(kMaxShownLineBytes), "...");
  EXPECT_EQ(Build()[0].file, "big.c");
  EXPECT_EQ(Build()[0].line, 4);
  AddToolOutputLine(nullptr);  // a null text is an empty message: an empty line
  EXPECT_EQ(Build().size(), 2u);
  EXPECT_EQ(msg_out(static_cast<const char*>(nullptr)), 0);
}

TEST_F(OutputWindowTest, ALongListDropsItsOldestLinesInOneBlock) {
  COutputLines lines;
  std::vector<OutputChange> changes;
  lines.SetListener([&](const OutputChange& c) { changes.push_back(c); });
  std::vector<OutputLine> batch(kMaxOutputLines);
  // This line is chosen to become the first one left. Two more lines will exceed the limit by 2,
  // and the list then shrinks to the limit less one block, so kOutputDropBlock + 2 lines go and
  // this index moves to the front.
  batch[kOutputDropBlock + 2].text = "oldest kept";
  lines.AddLines(std::move(batch));
  ASSERT_EQ(lines.Lines().size(), kMaxOutputLines);  // at the limit nothing goes
  std::vector<OutputLine> more = {{"a", {}, 0}, {"b", {}, 0}};
  lines.AddLines(std::move(more));
  // Past it, the oldest go as one block, so the next batches remove nothing.
  ASSERT_EQ(lines.Lines().size(), kMaxOutputLines - kOutputDropBlock);
  EXPECT_EQ(lines.Lines().front().text, "oldest kept");
  EXPECT_EQ(lines.Lines().back().text, "b");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].removedFront, kOutputDropBlock + 2);
  EXPECT_EQ(changes[1].added, 2u);
  // One more line now fits without a removal. Dropping a whole block at once means that a view
  // doesn't have to remove lines from the front on each later batch.
  lines.AddLines({{"c", {}, 0}});
  EXPECT_EQ(changes.back().removedFront, 0u);
  EXPECT_EQ(lines.Lines().size(), kMaxOutputLines - kOutputDropBlock + 1);
  // A single batch above the limit keeps only its own newest lines: a reset.
  std::vector<OutputLine> flood(kMaxOutputLines + 5);
  flood.back().text = "last";
  lines.AddLines(std::move(flood));
  EXPECT_TRUE(changes.back().reset);
  EXPECT_EQ(lines.Lines().size(), kMaxOutputLines - kOutputDropBlock);
  EXPECT_EQ(lines.Lines().back().text, "last");
  lines.Clear();
  EXPECT_TRUE(changes.back().reset);
}

// The test's own thread counts as the user-interface thread. Its AddLines first drains the queue
// and then adds the batch, so the order is "queued", "one", "two", "three", and the listener hears
// of two changes, not four.
TEST_F(OutputWindowTest, ABatchGoesInAsOneChangeAfterWhatIsQueued) {
  std::vector<OutputChange> changes;
  window.Tab(0).SetListener([&](const OutputChange& c) { changes.push_back(c); });
  std::thread worker([this] { window.AddLine(0, "queued"); });
  worker.join();
  EXPECT_TRUE(Build().empty());
  window.AddLines(0, {{"one", {}, 0}, {"two", "t.c", 2}, {"three", {}, 0}});
  ASSERT_EQ(Build().size(), 4u);
  EXPECT_EQ(Build()[0].text, "queued");
  EXPECT_EQ(Build()[2].file, "t.c");
  ASSERT_EQ(changes.size(), 2u);  // the queued line, then the batch at once
  EXPECT_EQ(changes[1].added, 3u);
  // From a worker the batch waits in the queue, in order.
  std::thread later([this] {
    window.AddLines(0, {{"w1", {}, 0}, {"w2", {}, 0}});
    window.AddLine(0, "w3");
  });
  later.join();
  // The count is in lines, not in calls: a batch of two and a single line make 3.
  EXPECT_EQ(window.QueuedCount(), 3u);
  window.Flush();
  ASSERT_EQ(Build().size(), 7u);
  EXPECT_EQ(Build()[4].text, "w1");
  EXPECT_EQ(Build()[6].text, "w3");
  // Tabs outside 0 to 3 are ignored, and an empty batch adds nothing.
  for (int tab : {-1, 4}) window.AddLines(tab, {{"lost", {}, 0}});
  window.AddLines(0, {});
  EXPECT_EQ(Build().size(), 7u);
}

// Unlike ToolOutputLine, this keeps a line exactly as written when it names no source line:
// "x.c:zz: text" stays whole instead of shrinking to its last part. Only a line with a file and a
// number is rebuilt, without the blank after the number.
TEST(UserToolOutputLinesTest, LinesThatNameASourceKeepTheirRecord) {
  struct Case {
    std::string line, text, file;
    int number;
  };
  const Case cases[] = {
      {"main.c:12: error 1: x", "main.c:12:error 1: x", "main.c", 12},
      {"/abs/u.asm:3: Error: <o>", "/abs/u.asm:3:Error: <o>", "/abs/u.asm", 3},
      {"a b", "a b", "", 0},                        // printf's line, as written
      {"make: *** [all] Error 2", "make: *** [all] Error 2", "", 0},
      {"x.c:zz: text", "x.c:zz: text", "", 0},      // no line number: as written
      {"?ASlink-Warning-Undefined Global '_f'", "?ASlink-Warning-Undefined Global '_f'", "", 0},
  };
  std::vector<std::string> in;
  for (const Case& c : cases) {
    in.push_back(c.line);
    in.push_back("");  // empty lines are left out
  }
  std::vector<OutputLine> out = UserToolOutputLines(in);
  // Twelve lines go in and six come out, as half of them are empty. The sizes must agree before
  // the loop uses one index for both lists.
  ASSERT_EQ(out.size(), std::size(cases));
  for (std::size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(out[i].text, cases[i].text);
    EXPECT_EQ(out[i].file, cases[i].file);
    EXPECT_EQ(out[i].line, cases[i].number);
  }
}

TEST_F(OutputWindowTest, AWorkersLinesWaitInTheQueueAndKeepTheirOrder) {
  int wakeups = 0;
  window.onQueued = [&] { ++wakeups; };
  window.AddLine(0, "first");  // the user-interface thread: at once
  std::thread worker([] {
    for (int i = 0; i < 1000; ++i) msg_out(ERR_WARNING, i, "w.c", i, "from the worker");
    msg_out(0, "text", 0);
  });
  worker.join();
  EXPECT_EQ(Build().size(), 1u);
  EXPECT_EQ(window.QueuedCount(), 1001u);
  window.AddLine(0, "after");  // flushes what is queued first
  ASSERT_EQ(Build().size(), 1003u);
  EXPECT_EQ(Build()[1].line, 0);
  EXPECT_EQ(Build()[1000].line, 999);
  EXPECT_EQ(Build()[1001].text, "text");
  EXPECT_EQ(Build()[1002].text, "after");
  // The wake-up was posted when the lines were queued and runs only now, with the queue already
  // empty. A handler for onQueued must therefore cope with finding nothing to do.
  ui.RunPending();
  EXPECT_EQ(wakeups, 1);  // one wake-up for the whole batch
}

// A drain of bounded time takes a slice and leaves the rest queued in
// order, before lines written later, whoever drains next.
TEST_F(OutputWindowTest, ABoundedDrainLeavesTheRestInOrder) {
  std::vector<std::size_t> added;
  window.Tab(0).SetListener([&](const OutputChange& c) { added.push_back(c.added); });
  // Joining inside the helper means that the lines are fully queued before the next step, so the
  // amounts below don't depend on timing.
  auto write = [](int from, int to) {
    std::thread worker([=] {
      for (int i = from; i < to; ++i) msg_out(ERR_WARNING, i, "w.c", i, "w");
    });
    worker.join();
  };
  write(0, 20000);
  // FlushFor answers whether lines are still waiting. Even with no time at all it takes one slice,
  // so repeated calls are sure to get through the queue.
  EXPECT_TRUE(window.FlushFor(std::chrono::microseconds(0)));  // one slice
  ASSERT_EQ(added.size(), 1u);
  EXPECT_LT(added[0], 20000u);
  // What is shown and what is queued must add up to 20000: the slice may neither lose a line nor
  // count one twice.
  EXPECT_EQ(window.QueuedCount(), 20000u - Build().size());
  write(20000, 20010);  // behind what the first drain left
  EXPECT_TRUE(window.FlushFor(std::chrono::microseconds(0)));
  // AddLine can't stop after a slice, since its own line has to come last. It drains the rest
  // first, giving 20000 + 10 + 1 = 20011 lines.
  window.AddLine(0, "ui");  // the user-interface thread: after all of it
  ASSERT_EQ(Build().size(), 20011u);
  // An assertion ends the loop at the first line out of order, where an expectation could report
  // thousands.
  for (int i = 0; i < 20010; ++i) ASSERT_EQ(Build()[static_cast<std::size_t>(i)].line, i);
  EXPECT_EQ(Build().back().text, "ui");
  EXPECT_EQ(window.QueuedCount(), 0u);
  EXPECT_FALSE(window.FlushFor(std::chrono::milliseconds(5)));
  // A drain with time enough takes everything and says none is left.
  write(0, 100);
  EXPECT_FALSE(window.FlushFor(std::chrono::seconds(10)));
  EXPECT_EQ(Build().size(), 20111u);
}

// Clearing and selecting go through the same queue as the lines. If the clear ran early, "old"
// would stay; if it ran late, "new" would be wiped.
TEST_F(OutputWindowTest, ClearAndSelectTravelInOrder) {
  std::vector<int> selected;
  window.onSelectTab = [&](int tab) { selected.push_back(tab); };
  std::thread worker([this] {
    window.AddLine(2, "old");
    window.ClearTab(2);
    window.SelectTab(2);
    window.AddLine(2, "new");
  });
  worker.join();
  window.Flush();
  ASSERT_EQ(window.Tab(2).Lines().size(), 1u);
  EXPECT_EQ(window.Tab(2).Lines()[0].text, "new");
  // The braces make a list with the single element 2, so the tab was selected exactly once.
  EXPECT_EQ(selected, std::vector<int>{2});
}

TEST_F(OutputWindowTest, DoubleClickTargetsFollowTheTabAndTheExtension) {
  TempFolder folder;
  std::string prj = folder.Path() + "/";
  mkdir((prj + "Src").c_str(), 0755);
  // The temporary stream is closed at the end of this statement, so the file exists on disk before
  // the first lookup.
  std::ofstream(prj + "Src/Main.c") << "x\n";
  struct Case {
    OutputLine line;
    int tab;
    bool opens;
    std::string path;
    bool goTo, mark;
  } cases[] = {
      {{"t", "src/main.c", 3}, 0, true, prj + "Src/Main.c", true, true},
      {{"t", prj + "Src/Main.c", 3}, 2, true, prj + "Src/Main.c", true, false},
      {{"t", prj + "Src/Main.c", 3}, 3, true, prj + "Src/Main.c", true, false},
      {{"t", prj + "Src/Main.c", 3}, 1, true, prj + "Src/Main.c", false, false},
      {{"t", "out.HEX", 3}, 0, false, "", false, false},
      {{"t", "a.obj", 1}, 0, false, "", false, false},
      {{"t", "a.abs", 1}, 0, false, "", false, false},
      {{"t", "a.opt", 1}, 0, false, "", false, false},
      {{"t", "a.lib", 1}, 0, false, "", false, false},
      {{"t", "a.aof", 1}, 0, false, "", false, false},
      {{"t", "a.c", 0}, 0, false, "", false, false},
      {{"t", "", 4}, 0, false, "", false, false},
  };
  for (const Case& c : cases) {
    auto target = OutputLineTarget(c.line, c.tab, prj);
    ASSERT_EQ(target.has_value(), c.opens) << c.line.file;
    // A case that opens nothing has no target to look into, and reading an empty optional is
    // undefined.
    if (!target) continue;
    EXPECT_EQ(target->path, c.path);
    EXPECT_EQ(target->line, 3);
    EXPECT_EQ(target->goToLine, c.goTo);
    EXPECT_EQ(target->mark, c.mark);
  }
}

// An empty line is saved as a bare line end, so it keeps its place in the file. Only the text is
// written: the "f.c" and 3 recorded with the last line don't appear.
TEST_F(OutputWindowTest, SaveWritesEachLineWithOneCrLfAndFailsWithoutTouchingAnything) {
  TempFolder folder;
  COutputLines lines;
  lines.AddLine("one");
  lines.AddLine("");
  lines.AddLine("three", "f.c", 3);
  std::string path = folder.Path() + "/out.txt";
  std::string error;
  ASSERT_TRUE(SaveOutputLines(lines, path, &error)) << error;
  // Binary mode keeps the stream from turning "\r\n" into "\n" on Windows, which would hide the
  // very bytes being checked.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "one\r\n\r\nthree\r\n");
  // Counting starts at 0, so this takes one line from index 2.
  EXPECT_EQ(LinesWithCrLf(lines, 2, 1), "three\r\n");
  // The folder doesn't exist, so the file can't be created. The call answers false and the message
  // has to name the path that failed.
  EXPECT_FALSE(SaveOutputLines(lines, folder.Path() + "/missing/out.txt", &error));
  EXPECT_NE(error.find("missing/out.txt"), std::string::npos);
}

}  // namespace
}  // namespace ide
