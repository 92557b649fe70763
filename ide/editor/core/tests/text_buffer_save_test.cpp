// Saving a CLucidTextBuffer: byte-for-byte round trips in
// every separator mode, the mode kept, and failed saves that leave the old
// file and the modified flag as they were and no temporary file behind:
// a missing folder, a full file system (a child with a file-size limit),
// and a rename onto a folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "ide/editor/core/tests/BufferTestUtil.h"

namespace {

int CountTemporaries(const std::string& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("CRE", 0) == 0) ++n;
  return n;
}

struct RoundTrip {
  const char* name;
  std::string bytes;
};

TEST(TextBufferSave, RoundTripsByteForByte) {
  const RoundTrip cases[] = {
      {"LF lines", "a\nb\n"},
      {"CR LF lines", "first\r\nsecond\r\n\r\nlast"},
      {"LF CR lines", "a\n\rb\n\rc"},
      {"a lone CR in CR LF mode", "x\r\r\ny\r\n"},
      {"no separator", "just one line"},
      {"empty", ""},
      {"tabs and high bytes", "\tint x;\xe9\xff\n}\n"},
  };
  TempFolder folder;
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = folder.File("in.txt"), out = folder.File("out.txt");
    WriteBytes(in, c.bytes);
    CLucidTextBuffer buffer;
    ASSERT_TRUE(buffer.LoadFromFile(in));
    ASSERT_TRUE(buffer.SaveToFile(out));
    EXPECT_EQ(ReadBytes(out), c.bytes);
    ASSERT_TRUE(buffer.SaveToFile(in));  // over itself
    EXPECT_EQ(ReadBytes(in), c.bytes);
    EXPECT_EQ(CountTemporaries(folder.Path()), 0);
  }
}

TEST(TextBufferSave, ModesAndLargeFile) {
  TempFolder folder;
  std::string path = folder.File("f.txt");
  WriteBytes(path, "a\n\rb");
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(path));
  ASSERT_TRUE(buffer.SaveToFile(path));
  EXPECT_EQ(ReadBytes(path), "a\n\rb");  // LF CR between lines, nothing after the last
  ASSERT_TRUE(buffer.SaveToFile(path, CRLF_MODE_UNIX));
  EXPECT_EQ(ReadBytes(path), "a\nb");
  ASSERT_TRUE(buffer.SaveToFile(path, CRLF_MODE_DOS));
  EXPECT_EQ(ReadBytes(path), "a\r\nb");
  // More than one write's worth of text.
  std::string big;
  for (int i = 0; i < 60000; ++i) big += "line " + std::to_string(i) + " of the large file\r\n";
  WriteBytes(path, big);
  CLucidTextBuffer large;
  ASSERT_TRUE(large.LoadFromFile(path));
  EXPECT_EQ(large.GetLineCount(), 60001);
  std::string copy = folder.File("copy.txt");
  ASSERT_TRUE(large.SaveToFile(copy));
  EXPECT_EQ(ReadBytes(copy), big);
}

TEST(TextBufferSave, ClearsModifiedAndKeepsTheMode) {
  TempFolder folder;
  std::string path = folder.File("m.txt");
  WriteBytes(path, "old");
  ::chmod(path.c_str(), 0640);
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(path));
  int l = 0, c = 0;
  buffer.InsertText(nullptr, 0, 3, "er", l, c);
  EXPECT_TRUE(buffer.IsModified());
  ASSERT_TRUE(buffer.SaveToFile(path, CRLF_MODE_AUTO, false));
  EXPECT_TRUE(buffer.IsModified());  // clear-modified off
  ASSERT_TRUE(buffer.SaveToFile(path));
  EXPECT_FALSE(buffer.IsModified());
  EXPECT_EQ(buffer.GetSyncPosition(), buffer.GetUndoPosition());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(path), "older");
  // Undo back to the loaded text differs from the saved one: modified.
  CTextPos cursor;
  buffer.Undo(cursor);
  EXPECT_TRUE(buffer.IsModified());
  buffer.Redo(cursor);
  EXPECT_FALSE(buffer.IsModified());
}

TEST(TextBufferSave, AFileWithoutWritePermissionIsNotReplaced) {
  TempFolder folder;
  std::string path = folder.File("ro.txt");
  WriteBytes(path, "old");
  ::chmod(path.c_str(), 0444);
  CLucidTextBuffer buffer;
  buffer.InitNew();
  int l = 0, c = 0;
  buffer.InsertText(nullptr, 0, 0, "new", l, c);
  EXPECT_FALSE(buffer.SaveToFile(path));
  EXPECT_EQ(buffer.GetLastErrorText(), "cannot replace " + path + ": the file is read-only");
  EXPECT_TRUE(buffer.IsModified());
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(CountTemporaries(folder.Path()), 0);
}

// A save killed before its rename leaves its temporary file, named as the
// editor's own for that file; the next save of the file removes it, and
// leaves those of other files, of a save still running and foreign files.
TEST(TextBufferSave, TheNextSaveRemovesTheTemporaryFilesOfAKilledSave) {
  TempFolder folder;
  std::string path = folder.File("main.c");
  WriteBytes(path, "old");
  // A child killed inside its save: past its file-size limit the system
  // ends it with SIGXFSZ while it writes the temporary file.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    CLucidTextBuffer big;
    big.InitNew();
    int l = 0, c = 0;
    big.InsertText(nullptr, 0, 0, std::string(100000, 'x').c_str(), l, c);
    big.SaveToFile(path);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  auto temporaries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      if (entry.path().filename().string().rfind("CRE", 0) == 0) names.push_back(entry.path().filename().string());
    return names;
  };
  std::vector<std::string> left = temporaries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind("CRE~main.c~" + std::to_string(child) + "~", 0), 0u) << left[0];
  EXPECT_EQ(ReadBytes(path), "old");
  // Beside it: one of another file, one of this process (a save running
  // now) and a file of the user's with a like name.
  WriteBytes(folder.File("CRE~other.c~" + std::to_string(child) + "~abcdef"), "o");
  const std::string running = "CRE~main.c~" + std::to_string(getpid()) + "~abcdef";
  WriteBytes(folder.File(running), "r");
  WriteBytes(folder.File("CRE~main.c~notes"), "n");
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(path));
  int l = 0, c = 0;
  buffer.InsertText(nullptr, 0, 3, "er", l, c);
  ASSERT_TRUE(buffer.SaveToFile(path));
  EXPECT_EQ(ReadBytes(path), "older");
  std::vector<std::string> after = temporaries();
  std::sort(after.begin(), after.end());
  std::vector<std::string> kept{"CRE~main.c~notes", running, "CRE~other.c~" + std::to_string(child) + "~abcdef"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(after, kept);
}

TEST(TextBufferSave, ThroughASymbolicLink) {
  TempFolder folder;
  std::string real = folder.File("real.txt"), link = folder.File("link.txt");
  WriteBytes(real, "a");
  std::filesystem::create_symlink(real, link);
  CLucidTextBuffer buffer;
  ASSERT_TRUE(buffer.LoadFromFile(link));
  int l = 0, c = 0;
  buffer.InsertText(nullptr, 0, 1, "b", l, c);
  ASSERT_TRUE(buffer.SaveToFile(link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), "ab");
}

TEST(TextBufferSave, MissingFolderFails) {
  TempFolder folder;
  CLucidTextBuffer buffer;
  buffer.InitNew();
  int l = 0, c = 0;
  buffer.InsertText(nullptr, 0, 0, "text", l, c);
  EXPECT_FALSE(buffer.SaveToFile(folder.File("no/such/folder/x.txt")));
  EXPECT_TRUE(buffer.IsModified());
  EXPECT_FALSE(buffer.GetLastErrorText().empty());
  // A folder that is a file.
  WriteBytes(folder.File("plain"), "p");
  EXPECT_FALSE(buffer.SaveToFile(folder.File("plain/x.txt")));
  EXPECT_EQ(ReadBytes(folder.File("plain")), "p");
}

TEST(TextBufferSave, RenameOntoAFolderFailsAndCleansUp) {
  TempFolder folder;
  std::string target = folder.File("dir");
  std::filesystem::create_directory(target);
  WriteBytes(target + "/inside", "keep");
  CLucidTextBuffer buffer;
  buffer.InitNew();
  int l = 0, c = 0;
  buffer.InsertText(nullptr, 0, 0, "text", l, c);
  EXPECT_FALSE(buffer.SaveToFile(target));
  EXPECT_TRUE(buffer.IsModified());
  EXPECT_EQ(ReadBytes(target + "/inside"), "keep");
  EXPECT_EQ(CountTemporaries(folder.Path()), 0);
}

// A short write (the file-size limit stands for a full disk) leaves the old
// file whole. It runs in a child, since the limit holds for the process.
TEST(TextBufferSave, ShortWriteLeavesTheOldFile) {
  TempFolder folder;
  std::string path = folder.File("full.txt");
  std::string old(1000, 'o');
  WriteBytes(path, old);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    CLucidTextBuffer buffer;
    if (!buffer.LoadFromFile(path)) _exit(10);
    int l = 0, c = 0;
    std::string more(100000, 'n');
    buffer.InsertText(nullptr, 0, 0, more.c_str(), l, c);
    if (buffer.SaveToFile(path)) _exit(11);
    if (!buffer.IsModified()) _exit(12);
    if (buffer.GetLastErrorText().find("cannot write") == std::string::npos) _exit(13);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(CountTemporaries(folder.Path()), 0);
}

}  // namespace
