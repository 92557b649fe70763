// Output files are whole or absent: a commit replaces the old file in one
// step and keeps its mode, an abandoned write leaves it alone, and a file
// that cannot be made names itself and the system's reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "Converter/output/AtomicFile.h"
#include "TempFolder.h"

namespace {

mode_t modeOf(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
  return s.st_mode & 07777;
}

TEST(AtomicFile, CommitReplacesTheOldFileAndKeepsItsMode) {
  TempFolder folder;
  std::string path = folder.file("m_out.c");
  TempFolder::write(path, "old text that is longer than the new one\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

  AtomicFile file(path);
  ASSERT_TRUE(file.open()) << file.error();
  file.stream() << "new\n";
  file.stream().flush();
  // Until the commit, readers see the old file.
  EXPECT_EQ(TempFolder::read(path), "old text that is longer than the new one\n");
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(TempFolder::read(path), "new\n");
  EXPECT_EQ(modeOf(path), 0640u);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"m_out.c"});
}

TEST(AtomicFile, ANewFileGetsTheUsualModeAndLargeTextArrivesWhole) {
  TempFolder folder;
  std::string path = folder.file("big.LST");
  mode_t mask = ::umask(022);
  ::umask(mask);
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "line " + std::to_string(i) + "\n";
  std::string error;
  ASSERT_TRUE(writeFileAtomically(path, text, &error)) << error;
  EXPECT_EQ(TempFolder::read(path), text);
  EXPECT_EQ(modeOf(path), 0666u & ~mask);
}

TEST(AtomicFile, AnAbandonedWriteLeavesTheOldFile) {
  TempFolder folder;
  std::string path = folder.file("m.sym");
  TempFolder::write(path, "kept\n");
  {
    AtomicFile file(path);
    ASSERT_TRUE(file.open());
    file.stream() << "half";
  }  // no commit
  EXPECT_EQ(TempFolder::read(path), "kept\n");
  AtomicFile again(path);
  ASSERT_TRUE(again.open());
  again.stream() << "half";
  again.abandon();
  EXPECT_EQ(TempFolder::read(path), "kept\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"m.sym"});
}

TEST(AtomicFile, FailuresNameTheFileAndTheReason) {
  TempFolder folder;
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {folder.file("missing/m_out.c"), "No such file or directory"},
      {folder.path(), "Is a directory"},
  };
  for (const Case& c : cases) {
    AtomicFile file(c.path);
    EXPECT_FALSE(file.open()) << c.path;
    EXPECT_EQ(file.error(), c.path + ": " + c.reason);
    file.stream() << "dropped";  // writes to a file that is not open go nowhere
    EXPECT_FALSE(file.commit());
    std::string error;
    EXPECT_FALSE(writeFileAtomically(c.path, "x", &error));
    EXPECT_EQ(error, c.path + ": " + c.reason);
  }
  EXPECT_TRUE(folder.names().empty());
}

}  // namespace
