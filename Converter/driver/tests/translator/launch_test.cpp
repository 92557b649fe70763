// The three preprocessor launches on their own: the same text from each,
// the argument preparation, the "prep arg" lines, the failures and their
// messages, and the reading of a spawned run's diagnostic lines. The spawned
// runs start the real ecpp program of this build.
#include <gtest/gtest.h>
#include <unistd.h>

#include "Converter/CppLib/pp.h"
#include "Converter/driver/PreprocessorLaunch.h"
#include "Converter/driver/tests/translator/TranslatorFixture.h"
#include "Converter/frontend/Library.h"

namespace {

using Strings = std::vector<std::string>;

// Runs small sources through the in-process, threaded and spawned launches and compares text,
// status and messages. The in-process launch writes a file named by its last argument; the other
// two return a descriptor, which readToEnd drains and closes before finishPreprocessor collects
// the status. That order matters, because a writer blocks once a pipe is full. Messages arrive in
// the caller's ErrMsgChain for a threaded run and in cpppState().messages for the others.
std::string readToEnd(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return text;
}

class LaunchTest : public TranslatorFixture {
 protected:
  void SetUp() override {
    // The base part comes first because write needs its folder. The message list is process-wide
    // and the base does not reset it, so it is cleared here for the tests that count its records.
    TranslatorFixture::SetUp();
    cpppState().messages.clear();
    write("inc dir/board.h", "#define LED 3\nint led = LED;\n");
    source_ = write("main file.cpp", "#include \"board.h\"\n#ifdef FAST\nint f = 1;\n#else\nint s = 2;\n#endif\n");
  }
  Strings arguments(const std::string& extra = "") {
    // The include folder has a blank in its name and is passed in quotes, so the header is found
    // only if preparation strips them. The source stays last; callers append an output file after
    // it for the in-process run.
    Strings a{"cpp.exe", "-D__cplusplus=1", "-+", "-lang-c++", "-I\"" + path("inc dir") + "\""};
    if (!extra.empty()) a.push_back(extra);
    a.push_back(source_);
    return a;
  }
  std::string source_;
};

TEST_F(LaunchTest, PreparationRemovesQuotesAndNeverAddsThem) {
  // Quotes go only as a pair around the whole argument or around the value of -I. A lone quote and
  // the pair inside -D stay, a bare pair becomes an empty argument, and a blank gains no quotes.
  Strings given{"cpp.exe", "\"a b.cpp\"", "-I\"x y\"", "-Iplain", "\"", "\"\"", "-D\"Q\"", "with blank", ""};
  Strings expected{"cpp.exe", "a b.cpp", "-Ix y", "-Iplain", "\"", "", "-D\"Q\"", "with blank", ""};
  EXPECT_EQ(preparePreprocessorArguments(given), expected);
}

TEST_F(LaunchTest, AllThreeModesGiveTheSameText) {
  Strings saved = arguments("-DFAST");
  saved.push_back("\"" + path("out.i") + "\"");
  ASSERT_EQ(runPreprocessorInProcess("cpp.exe", saved), 0);
  std::string inProcess = read(path("out.i"));
  EXPECT_NE(inProcess.find("int led = 3;"), std::string::npos);
  EXPECT_NE(inProcess.find("int f = 1;"), std::string::npos);

  ErrMsgChain head{};
  // The launch gets a pointer to a local, so finishPreprocessor must return before head leaves
  // scope. Only head.next is freed, as head itself is on the stack.
  int fd = startPreprocessorThread("cpp.exe", arguments("-DFAST"), &head);
  ASSERT_GE(fd, 0);
  std::string threaded = readToEnd(fd);
  EXPECT_EQ(finishPreprocessor(), 0);
  freeErrMsgChain(head.next);

  fd = spawnPreprocessor(std::string(ECPP_FOLDER) + "cpp.exe", arguments("-DFAST"));
  ASSERT_GE(fd, 0);
  std::string spawned = readToEnd(fd);
  EXPECT_EQ(finishPreprocessor(), 0);

  EXPECT_EQ(threaded, inProcess);
  EXPECT_EQ(spawned, inProcess);
  EXPECT_TRUE(cpppState().messages.empty());
}

TEST_F(LaunchTest, DumpLevelFourListsThePreparedArguments) {
  translatorSettings().dumpLevel = 4;
  ErrMsgChain head{};
  int fd = startPreprocessorThread("cpp.exe", arguments(), &head);
  ASSERT_GE(fd, 0);
  readToEnd(fd);
  finishPreprocessor();
  freeErrMsgChain(head.next);
  // Numbering starts at 0 with the program name, and the -I entry already shows its quotes
  // removed.
  std::string expected = "prep arg[0]='cpp.exe'\nprep arg[1]='-D__cplusplus=1'\nprep arg[2]='-+'\n"
                         "prep arg[3]='-lang-c++'\nprep arg[4]='-I" + path("inc dir") + "'\n"
                         "prep arg[5]='" + source_ + "'\n";
  EXPECT_EQ(takeErr(), expected);
  // One level lower prints nothing; the earlier takeErr emptied the buffer, so only this run could
  // fill it.
  translatorSettings().dumpLevel = 3;
  fd = spawnPreprocessor(std::string(ECPP_FOLDER) + "cpp.exe", arguments());
  readToEnd(fd);
  finishPreprocessor();
  EXPECT_EQ(takeErr(), "");
}

TEST_F(LaunchTest, AMissingIncludeFailsWithItsMessageInEveryMode) {
  source_ = write("broken.cpp", "int a;\n#include \"nothere.h\"\nint b;\n");
  const std::string text = "nothere.h: No such file or directory";

  Strings saved = arguments();
  saved.push_back(path("broken.i"));
  EXPECT_EQ(runPreprocessorInProcess("cpp.exe", saved), -3);
  EXPECT_NE(takeErr().find("Can not start preprocessor: "), std::string::npos);
  ASSERT_EQ(cpppState().messages.size(), 1u);
  EXPECT_EQ(cpppState().messages[0].text, text);
  EXPECT_EQ(cpppState().messages[0].kind, 1);
  EXPECT_EQ(cpppState().messages[0].line, 2);
  // Cleared so that the count of one after the spawned run is not raised by this record.
  cpppState().messages.clear();

  ErrMsgChain head{};
  int fd = startPreprocessorThread("cpp.exe", arguments(), &head);
  // Starting succeeds even though the include is missing; the failure shows only in the status
  // from finishPreprocessor.
  ASSERT_GE(fd, 0);
  readToEnd(fd);
  EXPECT_NE(finishPreprocessor(), 0);
  ASSERT_NE(head.next, nullptr);
  EXPECT_STREQ(head.next->text, text.c_str());
  freeErrMsgChain(head.next);

  fd = spawnPreprocessor(std::string(ECPP_FOLDER) + "cpp.exe", arguments());
  ASSERT_GE(fd, 0);
  readToEnd(fd);
  EXPECT_NE(finishPreprocessor(), 0);
  ASSERT_EQ(cpppState().messages.size(), 1u);
  EXPECT_EQ(cpppState().messages[0].text, text);
  EXPECT_EQ(cpppState().messages[0].file, source_);
  EXPECT_EQ(cpppState().messages[0].line, 2);
  // The child's diagnostic reached our error stream as the thread's does.
  EXPECT_NE(takeErr().find(text), std::string::npos);
}

TEST_F(LaunchTest, ASpawnedPreprocessorThatCannotBeFoundFails) {
  // Copied into a string because setenv may invalidate the pointer that getenv returned. Neither
  // the folder in the program path nor the one put in PATH is ever created, so both places come up
  // empty.
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", path("nowhere").c_str(), 1);
  int fd = spawnPreprocessor(path("empty/") + "cpp.exe", arguments());
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(fd, -3);
  EXPECT_EQ(takeErr(), "Can not start preprocessor: ecpp: No such file or directory\n");
  EXPECT_EQ(finishPreprocessor(), -1);  // nothing was started
}

TEST_F(LaunchTest, ASecondThreadRunStartsOnlyAfterTheFirstHasEnded) {
  // Many runs back to back: each waits for the last one's status, so none
  // meets a preprocessor thread still marked running.
  for (int i = 0; i < 50; ++i) {
    ErrMsgChain head{};
    int fd = startPreprocessorThread("cpp.exe", arguments(), &head);
    ASSERT_GE(fd, 0) << i;
    // Half of them are abandoned after the first bytes, as "Error parsing
    // file" does: the run ends on the broken pipe.
    if (i % 2) {
      char byte;
      // Reading one byte proves that the run has begun to write before its reader goes away.
      ASSERT_EQ(::read(fd, &byte, 1), 1);
      ::close(fd);
    } else {
      readToEnd(fd);
    }
    int status = finishPreprocessor();
    // An abandoned run's status is left open, since its short text may or may not be fully written
    // when the descriptor closes.
    if (i % 2 == 0) {
      EXPECT_EQ(status, 0);
    }
    freeErrMsgChain(head.next);
  }
  takeErr();
}

TEST_F(LaunchTest, DiagnosticLinesBecomeRecords) {
  // Seven lines give four records: the two include-trail lines and the empty one are dropped. The
  // file name ends at the colon before the line number, so the colons in C:\dir\h1.h and odd:name
  // survive. Without a number, as in the ecpp line, the file is empty, the line is 0 and the whole
  // text is kept. A "warning: " prefix is removed and gives kind 0 instead of 1.
  addPreprocessorDiagnostics(
      "In file included from a.c:1:\n"
      "                 from b.c:2,\n"
      "h1.h:1: warning: #warning careful\n"
      "C:\\dir\\h1.h:22: nothere.h: No such file or directory\n"
      "ecpp: nofile.c: No such file or directory\n"
      "odd:name:7: text: with colons\n"
      "\n");
  const MessageList& m = cpppState().messages;
  // Has to be an ASSERT, because the loop below indexes four records.
  ASSERT_EQ(m.size(), 4u);
  struct Expected {
    int kind;
    const char* file;
    int line;
    const char* text;
  } expected[] = {
      {0, "h1.h", 1, "#warning careful"},
      {1, "C:\\dir\\h1.h", 22, "nothere.h: No such file or directory"},
      {1, "", 0, "ecpp: nofile.c: No such file or directory"},
      {1, "odd:name", 7, "text: with colons"},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(m[i].kind, expected[i].kind) << i;
    EXPECT_EQ(m[i].file, expected[i].file) << i;
    EXPECT_EQ(m[i].line, expected[i].line) << i;
    EXPECT_EQ(m[i].text, expected[i].text) << i;
  }
}

}  // namespace
