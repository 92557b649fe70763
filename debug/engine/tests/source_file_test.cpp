// The source text view: line ends of LF and CR LF files, tab expansion, the
// window over files larger than 64 KB and 4 MB, and files that are binary,
// too long, or change after they were indexed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "debug/engine/Pathwise.h"
#include "debug/engine/tests/TempFolder.h"

namespace {

// Every line of an indexed file, through a buffer of 255 characters.
std::vector<std::string> AllLines(TSourceFile& file) {
  std::vector<std::string> lines;
  for (uint32_t i = 0; i < file.LineCount(); ++i) {
    char buffer[256];
    // EXPECT rather than ASSERT, because the gtest ASSERT macros need a function that returns
    // void. The size passed to GetLine leaves out the terminator, hence 255 for an array of 256.
    EXPECT_EQ(file.GetLine(i, buffer, 255), 1) << i;
    lines.push_back(buffer);
  }
  return lines;
}

// Each row is written to a file of its own, indexed and read back. A CR is dropped only directly
// before an LF, so "a\rb\nc\r" gives "a\rb" and "c\r". Bytes after the last LF form one more line,
// while a closing LF does not start an empty one.
TEST(SourceFile, LineEndsOfLfAndCrLfFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"three CR LF lines", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
      {"and a fourth without a line end", "one\r\ntwo\r\nthree\r\nfour", {"one", "two", "three", "four"}},
      {"LF only", "one\ntwo\nthree\n", {"one", "two", "three"}},
      {"mixed", "a\r\nb\nc", {"a", "b", "c"}},
      {"no line end at all", "just text", {"just text"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"a lone CR stays in the line", "a\rb\nc\r", {"a\rb", "c\r"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    TSourceFile file(dir.Write("f.c", c.bytes).c_str());
    ASSERT_EQ(file.BuildLineIndex(), 1);
    EXPECT_EQ(file.LineCount(), c.lines.size());
    EXPECT_EQ(AllLines(file), c.lines);
    EXPECT_FALSE(file.IsOpen());  // open only while reading
    char buffer[8] = "x";
    // Valid indexes end at LineCount() - 1, so this is the first one refused; for the empty file
    // it is index 0.
    EXPECT_EQ(file.GetLine(file.LineCount(), buffer, 7), 0);
  }
}

TEST(SourceFile, TabsBecomeTabSizeBlanks) {
  TempFolder dir;
  TSourceFile file(dir.Write("t.c", "a\tb\r\n\tx\t\r\n").c_str());
  ASSERT_EQ(file.BuildLineIndex(), 1);
  // A tab adds a fixed eight blanks and does not fill up to the next tab stop: after "a" a stop
  // would need seven blanks, here there are eight. The tab before the CR LF is expanded as well.
  EXPECT_EQ(AllLines(file), (std::vector<std::string>{"a        b", "        x        "}));
}

// The size limits the characters written, without the terminator, and can cut a tab in the middle:
// with size 5, "a\tb" gives "a" and four of the eight blanks. A tab size of 0 still gives one
// blank, so the words stay apart.
TEST(SourceFile, ExpandTabsCutsAtTheSizeAndTerminates) {
  struct Case {
    int tabSize;
    const char* text;
    std::size_t size;
    const char* expected;
  } cases[] = {
      {8, "a\tb", 20, "a        b"}, {4, "a\tb", 20, "a    b"}, {0, "a\tb", 20, "a b"},
      {8, "a\tb", 5, "a    "},       {8, "abcdef", 3, "abc"},   {8, "", 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Room for size characters, the terminator and one guard byte, which must still be '#' after
    // the call.
    std::vector<char> buffer(c.size + 2, '#');
    std::size_t written = ExpandTabs(c.tabSize, c.text, std::strlen(c.text), buffer.data(), c.size);
    EXPECT_STREQ(buffer.data(), c.expected);
    EXPECT_EQ(written, std::strlen(c.expected));
    EXPECT_EQ(buffer[c.size + 1], '#');  // nothing past size + 1
  }
}

TEST(SourceFile, SmallBuffersAndLongLines) {
  TempFolder dir;
  std::string longLine(400, 'L');
  TSourceFile file(dir.Write("l.c", "abc\r\n" + longLine + "\r\n").c_str());
  ASSERT_EQ(file.BuildLineIndex(), 1);
  char buffer[300];
  // The fill makes it visible whether a refused call has touched the buffer.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(file.GetLine(0, buffer, 1), 0);  // below 2: nothing copied
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(file.GetLine(0, buffer, 0), 0);
  EXPECT_EQ(file.GetLine(0, nullptr, 10), 0);
  // The smallest size accepted: two characters of "abc" and the terminator, so three bytes are
  // written.
  EXPECT_EQ(file.GetLine(0, buffer, 2), 1);
  EXPECT_STREQ(buffer, "ab");
  // The buffer could take 299 characters, so the cut at 255 comes from GetLine's own limit and not
  // from the size given.
  EXPECT_EQ(file.GetLine(1, buffer, 299), 1);
  EXPECT_EQ(std::string(buffer), std::string(255, 'L'));  // at most 255 characters of a line
}

// Lines of a file, each "line N" and a tab and a filler, CR LF ended.
std::string NumberedText(int lines, int width) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    // The tab makes each line show whether expansion also works after the window has moved, and
    // the number shows whether the right line was read.
    std::string line = "line " + std::to_string(i) + "\t" + std::string(static_cast<std::size_t>(width), '.');
    text += line + "\r\n";
  }
  return text;
}

TEST(SourceFile, ALineBeyondTheFirstWindowMovesTheWindow) {
  TempFolder dir;
  const std::string text = NumberedText(2000, 60);
  // Guards the test data: the text has 142893 bytes, so the last lines cannot lie in the first
  // window of 65535 bytes.
  ASSERT_GT(text.size(), 0x10000u);
  TSourceFile file(dir.Write("big.c", text).c_str());
  ASSERT_EQ(file.BuildLineIndex(), 1);
  ASSERT_EQ(file.LineCount(), 2000u);
  EXPECT_EQ(file.WindowIndex(), 0u);
  EXPECT_EQ(file.WindowLength(), 0xFFFFu);
  char buffer[256];
  ASSERT_EQ(file.GetLine(1999, buffer, 255), 1);
  EXPECT_EQ(std::string(buffer), "line 2000        " + std::string(60, '.'));  // tabs as in the first window
  EXPECT_GT(file.WindowIndex(), 0u);
  // Going back to the first line needs the first window again, so the window must move in both
  // directions.
  ASSERT_EQ(file.GetLine(0, buffer, 255), 1);
  EXPECT_EQ(std::string(buffer), "line 1        " + std::string(60, '.'));
  // Every line, in an order that moves the window back and forth.
  for (int i = 0; i < 2000; i += 97) {
    // Even steps count from the start and odd ones from the end: 0, 1902, 194, 1708 and so on.
    // Neighbouring reads are mostly far apart and force a new window.
    uint32_t index = static_cast<uint32_t>(i % 2 == 0 ? i : 1999 - i);
    ASSERT_EQ(file.GetLine(index, buffer, 255), 1);
    EXPECT_EQ(std::string(buffer), "line " + std::to_string(index + 1) + "        " + std::string(60, '.'));
  }
}

TEST(SourceFile, FilesOfFourMegabytesHaveWindowsPastIndex255) {
  TempFolder dir;
  const std::string text = NumberedText(60000, 70);
  ASSERT_GT(text.size(), 4u << 20);
  TSourceFile file(dir.Write("huge.c", text).c_str());
  ASSERT_EQ(file.BuildLineIndex(), 1);
  ASSERT_EQ(file.LineCount(), 60000u);
  char buffer[256];
  ASSERT_EQ(file.GetLine(59999, buffer, 255), 1);
  EXPECT_EQ(std::string(buffer), "line 60000        " + std::string(70, '.'));
  EXPECT_GT(file.WindowIndex(), 255u);
}

// The limit is 65535 lines, the largest count 16 bits can hold. A last line without a line end
// counts too, so 65535 line ends and an "x" are one line too many. A refused file is left with no
// lines, not with a partial index.
TEST(SourceFile, TooManyLinesAreNotIndexed) {
  TempFolder dir;
  TSourceFile most(dir.Write("most.c", std::string(65535, '\n')).c_str());
  EXPECT_EQ(most.BuildLineIndex(), 1);
  EXPECT_EQ(most.LineCount(), 65535u);
  TSourceFile over(dir.Write("over.c", std::string(65536, '\n')).c_str());
  EXPECT_EQ(over.BuildLineIndex(), 0);
  EXPECT_EQ(over.LineCount(), 0u);
  TSourceFile overByLastLine(dir.Write("last.c", std::string(65535, '\n') + "x").c_str());
  EXPECT_EQ(overByLastLine.BuildLineIndex(), 0);
  char buffer[8];
  EXPECT_EQ(over.GetLine(0, buffer, 7), 0);
}

TEST(SourceFile, BinaryBytesReadWithinTheBuffer) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(24);
  std::string bytes(200000, '\0');
  for (char& c : bytes) c = static_cast<char>(random() % 256);
  TempFolder dir;
  TSourceFile file(dir.Write("bin.c", bytes).c_str());
  ASSERT_EQ(file.BuildLineIndex(), 1);
  // About one byte in 256 is an LF, which makes some 780 lines; the check ensures that the loop
  // below has enough to read.
  ASSERT_GT(file.LineCount(), 100u);
  for (uint32_t i = 0; i < file.LineCount(); ++i) {
    // 38 characters, the terminator at index 38 at the latest, and a guard byte at 39. Zero bytes
    // in the data can end the string earlier, so only an upper bound of the length is checked.
    char buffer[40];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(file.GetLine(i, buffer, 38), 1);
    EXPECT_EQ(buffer[39], '#');
    EXPECT_LE(std::strlen(buffer), 38u);
  }
}

TEST(SourceFile, AFileThatChangesAfterIndexingGivesNoLine) {
  TempFolder dir;
  const std::string text = NumberedText(2000, 60);
  std::string path = dir.Write("gone.c", text);
  TSourceFile file(path.c_str());
  ASSERT_EQ(file.BuildLineIndex(), 1);
  // Removing the file takes effect at once because TSourceFile holds it open only while reading;
  // with an open descriptor the data would stay readable.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  char buffer[256];
  EXPECT_EQ(file.GetLine(1999, buffer, 255), 0);  // outside the window read before
  EXPECT_EQ(file.LoadWindow(-1), -1);
  // Shrunk to its first part: lines past the new end are not read.
  dir.Write("gone.c", text.substr(0, 0x12000));
  EXPECT_EQ(file.GetLine(1999, buffer, 255), 0);
  EXPECT_EQ(file.GetLine(1990, buffer, 255), 0);
  ASSERT_EQ(file.GetLine(5, buffer, 255), 1);
  EXPECT_EQ(std::string(buffer), "line 6        " + std::string(60, '.'));
}

TEST(SourceFile, FileOperationsOnMissingAndClosedFiles) {
  TempFolder dir;
  TSourceFile missing((dir.path + "none.c").c_str());
  EXPECT_EQ(missing.Open(), EC_NOFILE);
  EXPECT_EQ(missing.Close(), EC_NOFILE);
  EXPECT_EQ(missing.BuildLineIndex(), 0);
  EXPECT_EQ(missing.LoadWindow(-1), -1);
  // Calls on a file that is not open report -1 instead of a count, position or size, so 0 stays
  // free for real results such as the size of an empty file.
  char byte;
  EXPECT_EQ(missing.Read(&byte, 1), -1);
  EXPECT_EQ(missing.Seek(0), -1);
  EXPECT_EQ(missing.Size(), -1);
  TSourceFile folder(dir.path.c_str());
  EXPECT_EQ(folder.Open(), EC_NOFILE);  // a folder is no source

  TSourceFile made((dir.path + "new.c").c_str());
  ASSERT_EQ(made.Create(), EC_OK);
  // Create leaves the file open: Size and Close work without a call of Open.
  EXPECT_EQ(made.Size(), 0);
  EXPECT_EQ(made.Close(), EC_OK);
  TSourceFile present(dir.Write("p.c", "abcdef").c_str());
  ASSERT_EQ(present.Open(), EC_OK);
  EXPECT_EQ(present.Seek(2), 2);
  EXPECT_EQ(present.Size(), 6);
  char two[2];
  EXPECT_EQ(present.Read(two, 2), 2);  // Size kept the position
  // The two bytes have no terminator, so the string is built with an explicit length.
  EXPECT_EQ(std::string(two, 2), "cd");
}

}  // namespace
