// CLucidTextBuffer by tables: loading in every separator mode,
// edits and their hints, the update contexts, undo and redo with groups and
// the modified flag, the undo limit, line flags and bookmarks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "ide/editor/core/tests/BufferTestUtil.h"

namespace {

struct LoadCase {
  const char* name;
  std::string bytes;
  int mode;                        // the mode passed to LoadFromFile
  int detected;                    // the buffer's mode afterwards
  std::vector<std::string> lines;  // the lines loaded
};

std::vector<LoadCase> LoadCases() {
  return {
      {"no LF: mode 0, one line with a lone CR", "ab\rc", -1, 0, {"ab\rc"}},
      {"LF lines: mode 2", "a\nb\n", -1, 2, {"a", "b", ""}},
      {"LF CR: mode 1", "a\n\rb", -1, 1, {"a", "b"}},
      {"CR LF: mode 0", "one\r\ntwo\r\n", -1, 0, {"one", "two", ""}},
      {"CR CR LF is no break in mode 0", "x\r\r\ny", -1, 0, {"x\r\r\ny"}},
      {"empty file: one empty line", "", -1, 0, {""}},
      {"a lone LF at the end of the chunk is mode 2", "abc\n", -1, 2, {"abc", ""}},
      {"mode forced to 2 on CR LF text", "a\r\nb", 2, 2, {"a\r", "b"}},
      {"mode forced to 0 on LF text", "a\nb", 0, 0, {"a\nb"}},
      {"LF CR LF CR in mode 1", "a\n\rb\n\r", -1, 1, {"a", "b", ""}},
      {"CR LF after a CR LF pair", "\r\n\r\n", -1, 0, {"", "", ""}},
      {"mixed: a lone LF stays in mode 0", "a\nb\r\nc", 0, 0, {"a\nb", "c"}},
  };
}

TEST(TextBufferLoad, CaseTable) {
  TempFolder folder;
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.name);
    std::string path = folder.File("load.txt");
    WriteBytes(path, c.bytes);
    CLucidTextBuffer buffer;
    RecordingView view;
    buffer.AddView(&view);
    ASSERT_TRUE(buffer.LoadFromFile(path, c.mode));
    EXPECT_TRUE(buffer.IsInitialized());
    EXPECT_EQ(buffer.GetCRLFMode(), c.detected);
    EXPECT_EQ(Lines(buffer), c.lines);
    EXPECT_FALSE(buffer.IsModified());
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0].hints, UPDATE_RESET);
    EXPECT_EQ(view.updates[0].line, -1);
    for (int i = 0; i < buffer.GetLineCount(); ++i) {
      EXPECT_EQ(buffer.GetLineCapacity(i), (buffer.GetLineLength(i) / 16 + 1) * 16);
      EXPECT_EQ(buffer.GetLineFlags(i), 0u);
    }
  }
}

// A separator split between two 32 KB chunks still ends the line, and a
// long line crosses chunks whole.
TEST(TextBufferLoad, SeparatorAcrossChunks) {
  TempFolder folder;
  std::string path = folder.File("chunks.txt");
  std::string first(CLucidTextBuffer::kLoadChunk - 1, 'a');
  std::string longLine(100000, 'b');
  WriteBytes(path, first + "\r\n" + longLine + "\r\nend");
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(path));
  EXPECT_EQ(buffer.GetCRLFMode(), 0);
  ASSERT_EQ(buffer.GetLineCount(), 3);
  EXPECT_EQ(buffer.GetLine(0), first);
  EXPECT_EQ(buffer.GetLine(1), longLine);
  EXPECT_EQ(buffer.GetLine(2), "end");
}

// The lines of a byte-by-byte reading: a line ends where the whole
// separator has matched; a mismatching byte is not tested again.
std::vector<std::string> SplitByteByByte(const std::string& text, const std::string& sep) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    if (text[i] != sep[0]) {
      ++i;
    } else if (sep.size() == 1) {
      lines.push_back(text.substr(start, i - start));
      start = i = i + 1;
    } else if (i + 1 >= text.size()) {
      break;
    } else if (text[i + 1] == sep[1]) {
      lines.push_back(text.substr(start, i - start));
      start = i = i + 2;
    } else {
      i += 2;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

// A small seeded generator of the load tests' texts.
struct Lcg {
  uint32_t seed;
  uint32_t operator()() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
};

// The mode a load detects: by the bytes around the first LF.
int ModeOfFirstLineFeed(const std::string& bytes) {
  const size_t lf = bytes.find('\n');
  if (lf == std::string::npos || (lf > 0 && bytes[lf - 1] == '\r')) return CRLF_MODE_DOS;
  return lf + 1 < bytes.size() && bytes[lf + 1] == '\r' ? CRLF_MODE_LFCR : CRLF_MODE_UNIX;
}

// Megabytes of CR, LF and letters are read in pieces: separators split
// between pieces (the file in the page cache is read a whole piece at a time), CR runs, the first LF far into the file and a CR as the
// last byte all give the lines of a byte-by-byte reading in every mode.
TEST(TextBufferLoad, PiecewiseReadMatchesByteByByte) {
  TempFolder folder;
  const std::string path = folder.File("mixed.txt");
  Lcg next{7};
  std::string text(300000, 'a');  // no LF in the first read piece
  for (int i = 0; i < 1200000; ++i) {
    const uint32_t r = next() % 8;
    text += r == 0 ? '\r' : r == 1 ? '\n' : static_cast<char>('a' + r);
  }
  // Two-byte separators and CR runs across the ends of read pieces.
  const size_t piece = CLucidTextBuffer::kReadPiece;
  text.replace(2 * piece - 1, 2, "\r\n");
  text.replace(3 * piece - 1, 2, "\n\r");
  text.replace(4 * piece - 2, 4, "\r\r\r\n");
  text.replace(5 * piece - 1, 3, "\r\r\n");
  const char* const kSep[] = {"\r\n", "\n\r", "\n"};
  for (const std::string& tail : {std::string("\r"), std::string("\n"), std::string("z")}) {
    const std::string bytes = text + tail;
    WriteBytes(path, bytes);
    for (int mode : {-1, 0, 1, 2}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " tail " + std::to_string(tail[0]));
      CLucidTextBuffer buffer;
      ASSERT_TRUE(buffer.LoadFromFile(path, mode));
      const int expectedMode = mode >= 0 ? mode : ModeOfFirstLineFeed(bytes);
      EXPECT_EQ(buffer.GetCRLFMode(), expectedMode);
      EXPECT_TRUE(Lines(buffer) == SplitByteByByte(bytes, kSep[expectedMode]));
      ASSERT_TRUE(buffer.SaveToFile(path + ".out"));
      EXPECT_TRUE(ReadBytes(path + ".out") == bytes);
    }
  }
}

// A file shared among threads gives the lines of a byte-by-byte reading
// however it is split, in every mode: separators and CR runs at the parts'
// ends, lines spanning several parts, no separator at all, the first LF in
// the last part, a CR as the last byte.
TEST(TextBufferLoad, SharedAmongThreadsMatchesByteByByte) {
  TempFolder folder;
  const std::string path = folder.File("shared.txt");
  Lcg next{11};
  auto randomText = [&](size_t size, uint32_t crIn, uint32_t lfIn) {
    std::string text;
    for (size_t i = 0; i < size; ++i) {
      const uint32_t r = next() % 64;
      text += r < crIn ? '\r' : r < crIn + lfIn ? '\n' : static_cast<char>('a' + r % 26);
    }
    return text;
  };
  std::string crRuns;
  while (crRuns.size() < 30000) crRuns += std::string(next() % 6, '\r') + (next() % 2 ? "\n" : "ab");
  std::string pairs;
  for (int i = 0; i < 6000; ++i) pairs += next() % 2 ? "\r\n" : "\n\r";
  const struct {
    const char* name;
    std::string bytes;
  } kTexts[] = {
      {"dense CR and LF", randomText(40000, 16, 16)},
      {"sparse separators", randomText(40000, 1, 1)},
      {"CR runs", crRuns},
      {"separator pairs only", pairs},
      {"a line across every part", std::string(30000, 'b') + "\r\n" + randomText(2000, 8, 8)},
      {"no separator", std::string(20000, 'c')},
      {"first LF in the last part", std::string(30000, 'x') + "\n\rq\n\r"},
      {"a CR last", randomText(20000, 8, 8) + "\r"},
  };
  const char* const kSep[] = {"\r\n", "\n\r", "\n"};
  for (const auto& text : kTexts) {
    WriteBytes(path, text.bytes);
    for (int mode : {-1, 0, 1, 2}) {
      const int expectedMode = mode >= 0 ? mode : ModeOfFirstLineFeed(text.bytes);
      const std::vector<std::string> expected = SplitByteByByte(text.bytes, kSep[expectedMode]);
      for (int threads : {2, 3, 7}) {
        for (size_t minPart : {size_t{1}, size_t{997}, size_t{4096}}) {
          SCOPED_TRACE(std::string(text.name) + ", mode " + std::to_string(mode) + ", " + std::to_string(threads) +
                       " threads, parts of " + std::to_string(minPart));
          CLucidTextBuffer buffer;
          buffer.SetLoadSplit({1, minPart, threads});
          ASSERT_TRUE(buffer.LoadFromFile(path, mode)) << buffer.GetLastErrorText();
          EXPECT_GE(buffer.GetLoadThreads(), 2);
          EXPECT_LE(buffer.GetLoadThreads(), threads);
          EXPECT_EQ(buffer.GetCRLFMode(), expectedMode);
          EXPECT_TRUE(Lines(buffer) == expected);
          for (int i = 0; i < buffer.GetLineCount(); ++i) {
            EXPECT_EQ(buffer.GetLineCapacity(i), (buffer.GetLineLength(i) / 16 + 1) * 16);
            EXPECT_EQ(buffer.GetLineFlags(i), 0u);
          }
        }
      }
    }
  }
}

// A text whose bytes and line table would take more than the load's
// memory bound is refused with a message, read in order or shared among
// threads, before the table is made; the buffer keeps the text it had, and
// within the bound the same file loads.
TEST(TextBufferLoad, ATextPastTheMemoryBoundIsRefusedAndTheOldTextStays) {
  TempFolder folder;
  const std::string empty = folder.File("empty-lines.c"), one = folder.File("one-line.c");
  WriteBytes(empty, std::string(200000, '\n'));  // 200 001 lines: a table of about 4.8 MB
  WriteBytes(one, std::string(200000, 'x') + "\n");
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "in order");
    CLucidTextBuffer buffer;
    if (shared) buffer.SetLoadSplit({1, 4096, 3});
    buffer.SetLoadMemoryBound(size_t{1} << 20);
    ASSERT_TRUE(buffer.LoadFromFile(one)) << buffer.GetLastErrorText();
    EXPECT_FALSE(buffer.LoadFromFile(empty));
    EXPECT_EQ(buffer.GetLastErrorText().rfind(
                  "cannot open " + empty + ": it needs more than the 1 MB of memory the editor may take (its text", 0),
              0u)
        << buffer.GetLastErrorText();
    ASSERT_EQ(buffer.GetLineCount(), 2);
    EXPECT_EQ(buffer.GetLineLength(0), 200000);
    buffer.SetLoadMemoryBound(0);
    ASSERT_TRUE(buffer.LoadFromFile(empty)) << buffer.GetLastErrorText();
    EXPECT_EQ(buffer.GetLineCount(), 200001);
  }
}

// A file of the size at which a load is shared among threads, with the
// buffer's own split: the lines of a reading in order, and the same bytes
// saved.
TEST(TextBufferLoad, LargeFileSharedByDefault) {
  TempFolder folder;
  const std::string path = folder.File("large.c");
  std::string bytes;
  for (int i = 0; bytes.size() < CLucidTextBuffer::SLoadSplit().parallelFrom + 12345; ++i)
    bytes += "  value_" + std::to_string(i) + " = value_" + std::to_string(i * 7 % 1000) + ";" + (i % 3 != 1 ? "\r\n" : "\n");
  WriteBytes(path, bytes);
  CLucidTextBuffer shared, inOrder;
  inOrder.SetLoadSplit({1, 1, 1});
  ASSERT_TRUE(shared.LoadFromFile(path));
  ASSERT_TRUE(inOrder.LoadFromFile(path));
  if (std::thread::hardware_concurrency() >= 2) {
    EXPECT_GE(shared.GetLoadThreads(), 2);
  }
  EXPECT_EQ(inOrder.GetLoadThreads(), 1);
  EXPECT_EQ(shared.GetCRLFMode(), CRLF_MODE_DOS);
  EXPECT_TRUE(Lines(shared) == Lines(inOrder));
  EXPECT_TRUE(Lines(shared) == SplitByteByByte(bytes, "\r\n"));
  ASSERT_TRUE(shared.SaveToFile(path + ".out"));
  EXPECT_TRUE(ReadBytes(path + ".out") == bytes);
}

// A file emptied and written again while it is loaded, over and over: at
// every moment it holds a beginning of its text, so whatever a load reads
// (shared or, once a part comes back short, again in order) is one.
TEST(TextBufferLoad, FileRewrittenWhileLoadedGivesABeginningOfIt) {
  TempFolder folder;
  const std::string path = folder.File("rewritten.txt");
  std::string text;
  for (int i = 0; text.size() < (1u << 20); ++i) text += "line " + std::to_string(i) + "\n";
  WriteBytes(path, text);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    while (!done) {
      if (::ftruncate(fd, 0) != 0) break;
      for (size_t at = 0; at < text.size() && !done;) {
        const ssize_t n = ::pwrite(fd, text.data() + at, std::min<size_t>(text.size() - at, 65536), static_cast<off_t>(at));
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
    }
    ::close(fd);
  });
  int shared = 0;
  for (int round = 0; round < 40; ++round) {
    CLucidTextBuffer buffer;
    buffer.SetLoadSplit({1, 65536, 4});
    ASSERT_TRUE(buffer.LoadFromFile(path)) << buffer.GetLastErrorText();
    std::string read;
    for (int i = 0; i < buffer.GetLineCount(); ++i) {
      if (i > 0) read += '\n';
      read += buffer.GetLine(i);
    }
    EXPECT_EQ(text.compare(0, read.size(), read), 0) << "round " << round << ": " << read.size() << " bytes";
    shared += buffer.GetLoadThreads() > 1;
  }
  done = true;
  writer.join();
  RecordProperty("loads shared among threads", shared);
}

// A file longer than the size stat gives (a /proc file says 0) is read
// whole: the block grows several times after lines have been cut in it,
// and those lines move with it.
TEST(TextBufferLoad, FileLongerThanItsSizeIsReadWhole) {
  const std::string path = "/proc/kallsyms";
  const std::string bytes = ReadBytes(path);
  if (bytes.size() < 4u * CLucidTextBuffer::kLoadChunk) GTEST_SKIP() << path << " is not readable here";
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(path)) << buffer.GetLastErrorText();
  EXPECT_EQ(buffer.GetCRLFMode(), CRLF_MODE_UNIX);
  EXPECT_TRUE(Lines(buffer) == SplitByteByByte(bytes, "\n"));
}

TEST(TextBufferLoad, Failures) {
  TempFolder folder;
  CLucidTextBuffer buffer;
  RecordingView view;
  buffer.AddView(&view);
  EXPECT_FALSE(buffer.LoadFromFile(folder.File("missing.txt")));
  EXPECT_NE(buffer.GetLastErrorText().find("No such file"), std::string::npos);
  EXPECT_FALSE(buffer.LoadFromFile(folder.Path()));  // a folder cannot be read
  EXPECT_FALSE(buffer.IsInitialized());
  EXPECT_TRUE(view.updates.empty());
}

// A FIFO without a writer would block the open and /dev/zero never ends:
// both are refused at once, as a folder is, and the buffer stays as it was.
TEST(TextBufferLoad, NonRegularFilesAreRefusedAtOnce) {
  TempFolder folder;
  const std::string fifo = folder.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = folder.File("text.c");
  WriteBytes(text, "int x;\n");
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(text));
  for (const std::string& path : {fifo, std::string("/dev/zero"), folder.Path()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(buffer.LoadFromFile(path));
    EXPECT_NE(buffer.GetLastErrorText().find("not a regular file"), std::string::npos);
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"int x;", ""}));
  }
}

// Loaded lines lie side by side in one block: growing one must not
// overwrite the next, and a shortened one must not save the bytes it gave up.
TEST(TextBufferLoad, LoadedLinesGrowAndShrinkApart) {
  TempFolder folder;
  const std::string path = folder.File("lines.txt"), saved = folder.File("saved.txt");
  WriteBytes(path, "ab\ncd\nef");
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(path));
  buffer.AppendLine(0, "XYZ");
  int endLine = 0, endChar = 0;
  ASSERT_TRUE(buffer.InsertText(nullptr, 1, 1, "123", endLine, endChar, CE_ACTION_TYPING));
  ASSERT_TRUE(buffer.DeleteText(nullptr, 2, 1, 2, 2, CE_ACTION_DELETE));
  EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"abXYZ", "c123d", "e"}));
  ASSERT_TRUE(buffer.SaveToFile(saved));
  EXPECT_EQ(ReadBytes(saved), "abXYZ\nc123d\ne");
  ASSERT_TRUE(buffer.SaveToFile(saved, CRLF_MODE_DOS));
  EXPECT_EQ(ReadBytes(saved), "abXYZ\r\nc123d\r\ne");
}

// In CR LF mode CR CR LF ends no line, so a line may hold a CR LF of its
// own; saved unchanged it comes back byte for byte, and cut short before
// that CR LF it loses it.
TEST(TextBufferLoad, LineHoldingItsSeparatorSavesWhatItHolds) {
  TempFolder folder;
  const std::string path = folder.File("crcrlf.txt"), saved = folder.File("saved.txt");
  const std::string bytes = "x\r\r\ny\r\nz";
  WriteBytes(path, bytes);
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(path, CRLF_MODE_DOS));
  ASSERT_EQ(Lines(buffer), (std::vector<std::string>{"x\r\r\ny", "z"}));
  ASSERT_TRUE(buffer.SaveToFile(saved));
  EXPECT_EQ(ReadBytes(saved), bytes);
  ASSERT_TRUE(buffer.DeleteText(nullptr, 0, 2, 0, 5, CE_ACTION_DELETE));
  ASSERT_TRUE(buffer.SaveToFile(saved));
  EXPECT_EQ(ReadBytes(saved), "x\r\r\nz");
}

TEST(TextBufferLoad, ReadOnlyAttribute) {
  TempFolder folder;
  std::string path = folder.File("ro.txt");
  WriteBytes(path, "x");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(path));
  EXPECT_TRUE(buffer.GetReadOnly());
  int endLine = 0, endChar = 0;
  EXPECT_FALSE(buffer.InsertText(nullptr, 0, 0, "y", endLine, endChar));
  EXPECT_FALSE(buffer.DeleteText(nullptr, 0, 0, 0, 1));
  EXPECT_EQ(buffer.GetLine(0), "x");
  EXPECT_FALSE(buffer.IsModified());
}

TEST(TextBuffer, InitNew) {
  CLucidTextBuffer buffer;
  RecordingView view;
  buffer.AddView(&view);
  EXPECT_TRUE(buffer.InitNew());
  EXPECT_EQ(Lines(buffer), std::vector<std::string>{""});
  EXPECT_EQ(buffer.GetCRLFMode(), 0);
  ASSERT_EQ(view.updates.size(), 1u);
  EXPECT_EQ(view.updates[0].hints, 0x1000u);
  buffer.FreeAll();
  EXPECT_FALSE(buffer.IsInitialized());
  EXPECT_EQ(buffer.GetLineCount(), 0);
  EXPECT_EQ(buffer.FindLineWithFlag(LF_BOOKMARK), -1);
}

struct InsertCase {
  const char* name;
  std::vector<std::string> before;
  int line, pos;
  const char* text;
  std::vector<std::string> after;
  CTextPos end;
  uint32_t hints;
};

TEST(TextBufferEdit, InsertTable) {
  const InsertCase cases[] = {
      {"an LF is an ordinary character", {"ab"}, 0, 1, "p\nq", {"ap\nqb"}, {4, 0}, 0x0101},
      {"CR LF splits", {"ab"}, 0, 1, "p\r\nq", {"ap", "qb"}, {1, 1}, 0x0003},
      {"a lone CR splits", {"ab"}, 0, 1, "p\rq", {"ap", "qb"}, {1, 1}, 0x0003},
      {"three lines in the middle", {"x", "yz", "w"}, 1, 1, "1\r\n2\r\n3", {"x", "y1", "2", "3z", "w"}, {1, 3}, 0x0003},
      {"at the end of a line", {"ab"}, 0, 2, "cd", {"abcd"}, {4, 0}, 0x0101},
      {"a trailing separator", {"ab"}, 0, 2, "\r\n", {"ab", ""}, {0, 1}, 0x0003},
      {"the empty text", {"ab"}, 0, 1, "", {"ab"}, {1, 0}, 0x0101},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    CLucidTextBuffer buffer;
    for (const std::string& l : c.before) buffer.InsertLine(l.c_str());
    RecordingView view;
    buffer.AddView(&view);
    int endLine = -1, endChar = -1;
    ASSERT_TRUE(buffer.InsertText(&view, c.line, c.pos, c.text, endLine, endChar, CE_ACTION_TYPING));
    EXPECT_EQ(Lines(buffer), c.after);
    EXPECT_EQ(endLine, c.end.y);
    EXPECT_EQ(endChar, c.end.x);
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0].hints, c.hints);
    EXPECT_EQ(view.updates[0].line, c.line);
    EXPECT_TRUE(buffer.IsModified());
    // The source view is told of the operation with the last record.
    ASSERT_EQ(view.operations.size(), 1u);
    EXPECT_EQ(view.operations[0], std::string("4:") + c.text);
    // Undo restores the text.
    CTextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(Lines(buffer), c.before);
    EXPECT_EQ(cursor, (CTextPos{c.pos, c.line}));  // the start of the insertion
    EXPECT_FALSE(buffer.IsModified());
    ASSERT_TRUE(buffer.Redo(cursor));
    EXPECT_EQ(Lines(buffer), c.after);
    EXPECT_EQ(cursor, c.end);
  }
}

struct DeleteCase {
  const char* name;
  std::vector<std::string> before;
  CTextPos start, end;
  std::vector<std::string> after;
  uint32_t hints;
  const char* deleted;  // GetText of the block, lines joined by CR LF
};

TEST(TextBufferEdit, DeleteTable) {
  const DeleteCase cases[] = {
      {"joins line 0 with line 2", {"abcdef", "gh", "ijk"}, {3, 0}, {0, 2}, {"abcijk"}, 0x0003, "def\r\ngh\r\n"},
      {"inside one line", {"abcdef"}, {1, 0}, {4, 0}, {"aef"}, 0x0101, "bcd"},
      {"a line break", {"ab", "cd"}, {2, 0}, {0, 1}, {"abcd"}, 0x0003, "\r\n"},
      {"to the end", {"ab", "cd", "ef"}, {1, 1}, {2, 2}, {"ab", "c"}, 0x0003, "d\r\nef"},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    CLucidTextBuffer buffer;
    for (const std::string& l : c.before) buffer.InsertLine(l.c_str());
    std::string text;
    buffer.GetText(c.start.y, c.start.x, c.end.y, c.end.x, text);
    EXPECT_EQ(text, c.deleted);
    RecordingView view;
    buffer.AddView(&view);
    ASSERT_TRUE(buffer.DeleteText(&view, c.start.y, c.start.x, c.end.y, c.end.x, CE_ACTION_DELETE));
    EXPECT_EQ(Lines(buffer), c.after);
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0].hints, c.hints);
    EXPECT_EQ(view.updates[0].line, c.start.y);
    CTextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(Lines(buffer), c.before);
    EXPECT_EQ(cursor, c.end);  // the end of the restored block
    ASSERT_TRUE(buffer.Redo(cursor));
    EXPECT_EQ(Lines(buffer), c.after);
    EXPECT_EQ(cursor, c.start);
  }
}

TEST(TextBufferEdit, BadPositionsChangeNothing) {
  CLucidTextBuffer buffer;
  buffer.InsertLine("abc");
  int endLine = 0, endChar = 0;
  EXPECT_FALSE(buffer.InsertText(nullptr, 1, 0, "x", endLine, endChar));
  EXPECT_FALSE(buffer.InsertText(nullptr, 0, 4, "x", endLine, endChar));
  EXPECT_FALSE(buffer.DeleteText(nullptr, 0, 2, 0, 1));
  EXPECT_FALSE(buffer.DeleteText(nullptr, 0, 0, 3, 0));
  EXPECT_EQ(Lines(buffer), std::vector<std::string>{"abc"});
  EXPECT_FALSE(buffer.CanUndo());
}

TEST(TextBufferEdit, GetTextSeparator) {
  CLucidTextBuffer buffer;
  buffer.InsertLine("ab");
  buffer.InsertLine("cd");
  std::string text;
  buffer.GetText(0, 1, 1, 1, text, "\n");
  EXPECT_EQ(text, "b\nc");
}

struct ContextCase {
  bool insert;
  CTextPos start, end, point, moved;
};

TEST(TextBufferContexts, RecalcPointTable) {
  const ContextCase cases[] = {
      {true, {2, 1}, {3, 3}, {5, 0}, {5, 0}},   // a line before: unchanged
      {true, {2, 1}, {3, 3}, {1, 4}, {1, 6}},   // a line after: down by 2
      {true, {2, 1}, {3, 3}, {2, 1}, {2, 1}},   // at the insertion point: stays
      {true, {2, 1}, {3, 3}, {4, 1}, {5, 3}},   // after it on the line
      {false, {2, 1}, {3, 3}, {1, 5}, {1, 3}},  // a line after: up by 2
      {false, {2, 1}, {3, 3}, {7, 3}, {6, 1}},  // on the end line after the end
      {false, {2, 1}, {3, 3}, {9, 1}, {2, 1}},  // on the start line after the start
      {false, {2, 1}, {3, 3}, {0, 2}, {2, 1}},  // inside the block
      {false, {2, 1}, {3, 3}, {1, 1}, {1, 1}},  // before the start
  };
  for (const ContextCase& c : cases) {
    CTextPos p = c.point;
    if (c.insert) CInsertContext(c.start, c.end).RecalcPoint(p);
    else CDeleteContext(c.start, c.end).RecalcPoint(p);
    EXPECT_EQ(p, c.moved) << (c.insert ? "insert" : "delete") << " point " << c.point.x << "," << c.point.y;
  }
}

TEST(TextBufferUndo, GroupsAndDescriptions) {
  CLucidTextBuffer buffer;
  buffer.InitNew();
  RecordingView view;
  int l = 0, c = 0;
  // Typing merges consecutive characters into one group.
  for (const char* ch : {"a", "b", "c"}) {
    buffer.BeginUndoGroup(true);
    buffer.InsertText(&view, 0, buffer.GetLineLength(0), ch, l, c, CE_ACTION_TYPING);
    buffer.FlushUndoGroup(&view);
  }
  buffer.BeginUndoGroup(false);
  buffer.DeleteText(&view, 0, 0, 0, 1, CE_ACTION_DELSEL);
  buffer.InsertText(&view, 0, 0, "XY", l, c, CE_ACTION_PASTE);
  buffer.FlushUndoGroup(&view);
  EXPECT_EQ(buffer.GetLine(0), "XYbc");
  std::string text;
  EXPECT_TRUE(buffer.GetUndoDescription(text));
  EXPECT_EQ(text, "Delete Selection");
  CTextPos cursor;
  ASSERT_TRUE(buffer.Undo(cursor));
  EXPECT_EQ(buffer.GetLine(0), "abc");
  EXPECT_TRUE(buffer.GetUndoDescription(text));
  EXPECT_EQ(text, "Typing");
  EXPECT_TRUE(buffer.GetRedoDescription(text));
  EXPECT_EQ(text, "Delete Selection");
  ASSERT_TRUE(buffer.Undo(cursor));
  EXPECT_EQ(buffer.GetLine(0), "");
  EXPECT_FALSE(buffer.CanUndo());
  EXPECT_FALSE(buffer.IsModified());
  ASSERT_TRUE(buffer.Redo(cursor));
  EXPECT_EQ(buffer.GetLine(0), "abc");
  ASSERT_TRUE(buffer.Redo(cursor));
  EXPECT_EQ(buffer.GetLine(0), "XYbc");
  EXPECT_FALSE(buffer.CanRedo());
  EXPECT_FALSE(buffer.GetActionDescription(11, text));
  EXPECT_TRUE(buffer.GetActionDescription(10, text));
  EXPECT_EQ(text, "Auto Indent");
}

TEST(TextBufferUndo, OldestGroupDroppedAtTheLimit) {
  CLucidTextBuffer buffer;
  buffer.InitNew();
  int l = 0, c = 0;
  // A first group of three records, then single-record groups.
  buffer.BeginUndoGroup(false);
  for (int i = 0; i < 3; ++i) buffer.InsertText(nullptr, 0, 0, "g", l, c);
  buffer.FlushUndoGroup(nullptr);
  for (int i = 3; i < 1024; ++i) buffer.InsertText(nullptr, 0, 0, "x", l, c);
  EXPECT_EQ(buffer.GetUndoRecordCount(), 1024);
  buffer.InsertText(nullptr, 0, 0, "y", l, c);
  EXPECT_EQ(buffer.GetUndoRecordCount(), 1022);  // the first group of 3 went
  buffer.InsertText(nullptr, 0, 0, "z", l, c);
  EXPECT_EQ(buffer.GetUndoRecordCount(), 1023);
  CTextPos cursor;
  while (buffer.CanUndo()) buffer.Undo(cursor);
  EXPECT_EQ(buffer.GetLine(0), "ggg");  // the dropped group cannot be undone
  // The saved state (the new buffer) fell off the front: still modified.
  EXPECT_TRUE(buffer.IsModified());
  EXPECT_EQ(buffer.GetDroppedUndoGroups(), 1);
}

// Random edits of a loaded file, one undo group each (some of two edits),
// with a save half-way: undoing step by step gives back each earlier text
// down to the loaded one, redoing each later one up to the last, and the
// buffer reads unmodified exactly at the saved text.
TEST(TextBufferUndo, RandomEditsUndoAndRedoStepByStep) {
  TempFolder folder;
  const std::string path = folder.File("edited.c");
  WriteBytes(path, "int a;\r\nint b;\r\n\r\nvoid f(void) {\r\n  a = b;\r\n}\r\n");
  const char* const kTexts[] = {"x", "/* note */", "\r\n", "if (a)\r\n  b++;\r\n", "\t", "z\rq"};
  for (uint32_t seed : {3u, 17u, 99u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Lcg next{seed};
    CLucidTextBuffer buffer;
    ASSERT_TRUE(buffer.LoadFromFile(path));
    std::vector<std::vector<std::string>> texts{Lines(buffer)};
    const int edits = 120, saveAt = 40 + static_cast<int>(next() % 40);
    for (int e = 0; e < edits; ++e) {
      const int records = next() % 4 == 0 ? 2 : 1;
      buffer.BeginUndoGroup(false);
      for (int r = 0; r < records; ++r) {
        const int line = static_cast<int>(next() % static_cast<uint32_t>(buffer.GetLineCount()));
        const int pos = static_cast<int>(next() % static_cast<uint32_t>(buffer.GetLineLength(line) + 1));
        int endLine = 0, endChar = 0;
        if (next() % 3 == 0 && buffer.GetLineCount() > 1) {
          endLine = std::min(buffer.GetLineCount() - 1, line + static_cast<int>(next() % 3));
          endChar = static_cast<int>(next() % static_cast<uint32_t>(buffer.GetLineLength(endLine) + 1));
          if (endLine == line && endChar < pos) endChar = pos;
          ASSERT_TRUE(buffer.DeleteText(nullptr, line, pos, endLine, endChar, CE_ACTION_DELETE));
        } else {
          ASSERT_TRUE(buffer.InsertText(nullptr, line, pos, kTexts[next() % 6], endLine, endChar, CE_ACTION_TYPING));
        }
      }
      buffer.FlushUndoGroup(nullptr);
      texts.push_back(Lines(buffer));
      if (e + 1 == saveAt) {
        ASSERT_TRUE(buffer.SaveToFile(folder.File("saved.c")));
      }
    }
    CTextPos cursor;
    for (int step = edits; step > 0; --step) {
      EXPECT_EQ(buffer.IsModified(), step != saveAt) << "before undo " << step;
      ASSERT_TRUE(buffer.Undo(cursor));
      ASSERT_TRUE(Lines(buffer) == texts[static_cast<size_t>(step - 1)]) << "after undo " << step;
    }
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_TRUE(buffer.IsModified());  // the loaded text is not the saved one
    for (int step = 1; step <= edits; ++step) {
      ASSERT_TRUE(buffer.Redo(cursor));
      ASSERT_TRUE(Lines(buffer) == texts[static_cast<size_t>(step)]) << "after redo " << step;
      EXPECT_EQ(buffer.IsModified(), step != saveAt) << "after redo " << step;
    }
    EXPECT_FALSE(buffer.CanRedo());
  }
}

// One edit of more records than the history holds (Select All and Tab over
// a large file) keeps them all: its undo gives back the whole text, and the
// groups before it are the ones dropped.
TEST(TextBufferUndo, AnEditLargerThanTheHistoryUndoesWhole) {
  CLucidTextBuffer buffer;
  buffer.InitNew();
  int l = 0, c = 0;
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "line " + std::to_string(i) + "\r\n";
  buffer.InsertText(nullptr, 0, 0, text.c_str(), l, c);
  std::vector<std::string> before;
  for (int i = 0; i < buffer.GetLineCount(); ++i) before.emplace_back(buffer.GetLine(i));
  buffer.BeginUndoGroup(false);
  for (int i = 0; i < 1500; ++i) buffer.InsertText(nullptr, i, 0, "\t", l, c);
  buffer.FlushUndoGroup(nullptr);
  EXPECT_EQ(buffer.GetLine(1499), "\tline 1499");
  EXPECT_EQ(buffer.GetUndoRecordCount(), 1500);
  EXPECT_EQ(buffer.GetDroppedUndoGroups(), 1);  // the first insertion's group
  CTextPos cursor;
  ASSERT_TRUE(buffer.Undo(cursor));
  std::vector<std::string> after;
  for (int i = 0; i < buffer.GetLineCount(); ++i) after.emplace_back(buffer.GetLine(i));
  EXPECT_EQ(after, before);
  // The next edit starts a group of its own and the big one is dropped whole.
  ASSERT_TRUE(buffer.Redo(cursor));
  buffer.InsertText(nullptr, 0, 0, "x", l, c);
  EXPECT_EQ(buffer.GetUndoRecordCount(), 1);
  EXPECT_EQ(buffer.GetDroppedUndoGroups(), 2);
}

// A fixed fault: after undoing past the saved state and typing
// anew, the saved state is gone, so reaching the same record count again
// must not clear the modified flag.
TEST(TextBufferUndo, SavedStateLostWithTheRedoTailStaysModified) {
  TempFolder folder;
  CLucidTextBuffer buffer;
  buffer.InitNew();
  int l = 0, c = 0;
  buffer.InsertText(nullptr, 0, 0, "a", l, c);
  buffer.InsertText(nullptr, 0, 1, "b", l, c);
  ASSERT_TRUE(buffer.SaveToFile(folder.File("s.txt")));
  EXPECT_FALSE(buffer.IsModified());
  CTextPos cursor;
  buffer.Undo(cursor);
  EXPECT_TRUE(buffer.IsModified());
  buffer.InsertText(nullptr, 0, 1, "X", l, c);  // drops the redo tail
  buffer.Undo(cursor);
  buffer.Redo(cursor);
  EXPECT_EQ(buffer.GetLine(0), "aX");
  EXPECT_TRUE(buffer.IsModified());
  buffer.Undo(cursor);
  EXPECT_TRUE(buffer.IsModified());
}

TEST(TextBufferFlags, SetLineFlag) {
  CLucidTextBuffer buffer;
  for (int i = 0; i < 8; ++i) buffer.InsertLine("x");
  RecordingView view;
  buffer.AddView(&view);
  buffer.SetLineFlag(2, LF_MARKED, true);
  ASSERT_EQ(view.updates.size(), 1u);
  EXPECT_EQ(view.updates[0].hints, 0x0300u);
  view.updates.clear();
  buffer.SetLineFlag(5, LF_MARKED, true);  // moves the marker: two notifications
  ASSERT_EQ(view.updates.size(), 2u);
  EXPECT_EQ(view.updates[0].line, 2);
  EXPECT_EQ(view.updates[1].line, 5);
  EXPECT_EQ(buffer.GetLineWithFlag(LF_MARKED), 5);
  EXPECT_EQ(buffer.GetLineFlags(2), 0u);
  view.updates.clear();
  buffer.SetLineFlag(5, LF_MARKED, true);  // no change: nothing
  buffer.SetLineFlag(3, LF_MARKED | LF_BOOKMARK, true);  // two bits: ignored
  buffer.SetLineFlag(3, 0, true);
  EXPECT_TRUE(view.updates.empty());
  // Without removal a numbered bookmark can end up on two lines.
  buffer.SetLineFlag(1, 1u << 3, true, false);
  buffer.SetLineFlag(6, 1u << 3, true, false);
  EXPECT_EQ(buffer.FindLineWithFlag(1u << 3), 1);
  EXPECT_EQ(buffer.GetLineFlags(6), 1u << 3);
  // Line -1: the first line with the flag.
  buffer.SetLineFlag(-1, 1u << 3, false);
  EXPECT_EQ(buffer.FindLineWithFlag(1u << 3), 6);
  EXPECT_EQ(buffer.GetLineWithFlag(LF_MARKED | LF_BOOKMARK), -1);
}

TEST(TextBufferFlags, BookmarkNavigation) {
  CLucidTextBuffer buffer;
  for (int i = 0; i < 10; ++i) buffer.InsertLine("x");
  EXPECT_EQ(buffer.FindNextBookmarkLine(0), -1);
  buffer.SetLineFlag(3, LF_BOOKMARK, true, false);
  buffer.SetLineFlag(7, LF_BOOKMARK, true, false);
  EXPECT_EQ(buffer.FindNextBookmarkLine(0), 3);
  EXPECT_EQ(buffer.FindNextBookmarkLine(3), 7);
  EXPECT_EQ(buffer.FindNextBookmarkLine(7), 3);  // wraps
  EXPECT_EQ(buffer.FindNextBookmarkLine(5), 7);
  EXPECT_EQ(buffer.FindPrevBookmarkLine(9), 7);
  EXPECT_EQ(buffer.FindPrevBookmarkLine(7), 3);
  EXPECT_EQ(buffer.FindPrevBookmarkLine(3), 7);  // wraps
  EXPECT_EQ(buffer.FindPrevBookmarkLine(1), 7);
}

TEST(TextBufferLines, AppendLineCapacity) {
  CLucidTextBuffer buffer;
  buffer.InsertLine("abc");
  EXPECT_EQ(buffer.GetLineCapacity(0), 16);
  buffer.AppendLine(0, "0123456789ab");  // 15 characters fit in 16
  EXPECT_EQ(buffer.GetLineCapacity(0), 16);
  buffer.AppendLine(0, "x");  // 16 do not
  EXPECT_EQ(buffer.GetLineCapacity(0), 32);
  EXPECT_EQ(buffer.GetLine(0), "abc0123456789abx");
  buffer.AppendLine(0, nullptr);
  buffer.AppendLine(0, "");
  EXPECT_EQ(buffer.GetLineLength(0), 16);
  buffer.InsertLine(nullptr, -1, 0);
  EXPECT_EQ(buffer.GetLine(0), "");
  EXPECT_EQ(buffer.GetLineCount(), 2);
}

TEST(TextBufferViews, WalkAndRemove) {
  CLucidTextBuffer buffer;
  RecordingView a, b;
  buffer.AddView(&a);
  buffer.AddView(&b);
  int pos = buffer.GetFirstViewPosition();
  EXPECT_EQ(buffer.GetNextView(pos), &a);
  EXPECT_EQ(buffer.GetNextView(pos), &b);
  EXPECT_EQ(pos, -1);
  buffer.RemoveView(&a);
  buffer.RemoveView(&a);  // not attached: nothing
  buffer.InitNew();
  EXPECT_TRUE(a.updates.empty());
  EXPECT_EQ(b.updates.size(), 1u);
}

}  // namespace

namespace {

// Found by editor_core_fuzz: a loaded line may hold NUL bytes, and undoing
// the deletion of some of them must put all of them back.
TEST(TextBufferUndo, UndoRestoresLinesHoldingNulBytes) {
  TempFolder folder;
  std::string path = folder.File("nul.txt");
  const std::string bytes("a\n\r\xa3\x01\x00\xa3", 7);
  WriteBytes(path, bytes);
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(path));
  ASSERT_EQ(buffer.GetLineCount(), 2);
  ASSERT_TRUE(buffer.DeleteText(nullptr, 1, 0, 1, 3));
  EXPECT_EQ(buffer.GetLine(1), "\xa3");
  CTextPos cursor;
  ASSERT_TRUE(buffer.Undo(cursor));
  EXPECT_EQ(buffer.GetLine(1), std::string("\xa3\x01\x00\xa3", 4));
  EXPECT_EQ(cursor, (CTextPos{3, 1}));
  ASSERT_TRUE(buffer.Redo(cursor));
  ASSERT_TRUE(buffer.Undo(cursor));
  ASSERT_TRUE(buffer.SaveToFile(path));
  EXPECT_EQ(ReadBytes(path), bytes);
}

}  // namespace

namespace {

// A fixed fault: the deleted text is kept with its lines joined
// by CR LF and inserted again on undo, which would also break the lines at
// every CR they hold (a lone CR in CR LF mode, a CR at a line's end in LF
// mode). Undo must give back the very lines.
TEST(TextBufferUndo, UndoOfADeletionKeepsCRsInsideLines) {
  struct Case {
    const char* name;
    std::string bytes;
    int mode;
    CTextPos start, end;
  };
  const Case cases[] = {
      {"lone CRs in CR LF mode", "a\rb\r\nc\rd\r\ne", CRLF_MODE_DOS, {1, 0}, {2, 1}},
      {"CRs at the ends of LF lines", "one\r\ntwo\r\nthree", CRLF_MODE_UNIX, {0, 0}, {2, 2}},
      {"CR CR LF inside a line", "x\r\r\ny\r\nz", CRLF_MODE_DOS, {1, 0}, {0, 1}},
      {"a CR LF inside an LF CR line", "a\r\nb\n\rc", CRLF_MODE_LFCR, {1, 0}, {1, 1}},
      {"a CR in one line", "ab\rcd\r\n", CRLF_MODE_DOS, {1, 0}, {4, 0}},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder.File("cr.txt");
    WriteBytes(path, c.bytes);
    CLucidTextBuffer buffer;
    ASSERT_TRUE(buffer.LoadFromFile(path, c.mode));
    std::vector<std::string> before = Lines(buffer);
    ASSERT_GE(before.size(), 2u);
    ASSERT_TRUE(buffer.DeleteText(nullptr, c.start.y, c.start.x, c.end.y, c.end.x));
    std::vector<std::string> after = Lines(buffer);
    CTextPos cursor;
    ASSERT_TRUE(buffer.Undo(cursor));
    EXPECT_EQ(Lines(buffer), before);
    EXPECT_EQ(cursor, c.end);
    ASSERT_TRUE(buffer.Redo(cursor));
    EXPECT_EQ(Lines(buffer), after);
    ASSERT_TRUE(buffer.Undo(cursor));
    ASSERT_TRUE(buffer.SaveToFile(path));
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

}  // namespace

namespace {

// A buffer loaded again without FreeAll must not offer the old text's
// records for redo.
TEST(TextBufferUndo, ALoadStartsANewHistory) {
  TempFolder folder;
  std::string path = folder.File("h.txt");
  WriteBytes(path, "abc");
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(path));
  int l = 0, c = 0;
  buffer.InsertText(nullptr, 0, 3, "def", l, c);
  CTextPos cursor;
  buffer.Undo(cursor);
  EXPECT_TRUE(buffer.CanRedo());
  ASSERT_TRUE(buffer.LoadFromFile(path));
  EXPECT_FALSE(buffer.CanRedo());
  EXPECT_FALSE(buffer.CanUndo());
  buffer.InsertText(nullptr, 0, 0, "x", l, c);
  buffer.InitNew();
  EXPECT_FALSE(buffer.CanUndo());
}

}  // namespace
