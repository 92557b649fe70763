// Failure keeps the input: a truncated file, a folder the rewriter may not
// write to, and a file-size limit that stops the temporary all give 0, the
// input byte for byte as it was, and no temporary left beside it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "rewriter/Unfurl.h"
#include "rewriter/tests/RewriteFixture.h"

namespace {

// A file whose rewrite is larger than the input: every scope is demangled
// into a longer text.
std::vector<uint8_t> GrowingFile() {
  OmfBuilder b;
  b.Scope(0, "M");
  for (int i = 0; i < 200; ++i) b.Scope(2, "start" + std::to_string(i) + "__Q25Outer5MotorFiPCc");
  return b.file;
}

// Runs `body` in a child process and gives its exit status (-1 when it did
// not exit normally).
template <typename Body>
int InChild(Body body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

TEST_F(RewriteTest, TruncatedFileKeepsTheInput) {
  std::vector<uint8_t> file = GrowingFile();
  file.resize(file.size() - 3);  // the last record cut
  WriteBytes(Path("cut.abs"), file);
  for (int flag : {0, 1}) {
    EXPECT_EQ(Rewrite(Path("cut.abs").c_str(), flag), 0);
    EXPECT_EQ(ReadBytes(Path("cut.abs")), file);
  }
  std::list<CFixLine> none;
  EXPECT_EQ(Rewrite(Path("cut.abs").c_str(), &none), 0);
  EXPECT_EQ(Rewrite(Path("cut.abs").c_str()), 0);
  EXPECT_EQ(Rewrite(Path("cut.abs").c_str(), Path("out.abs").c_str()), 0);
  EXPECT_EQ(ReadBytes(Path("cut.abs")), file);
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"cut.abs"});
}

TEST_F(RewriteTest, FolderWithoutWritePermissionKeepsTheInput) {
  std::vector<uint8_t> file = GrowingFile();
  WriteBytes(Path("locked.abs"), file);
  chmod(Path("locked.abs").c_str(), 0644);
  chmod(dir_.c_str(), 0555);
  // Root writes anywhere, so the child drops to the unprivileged "nobody".
  int result = InChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 99;
    return Rewrite(Path("locked.abs").c_str(), 1);
  });
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(Path("locked.abs")), file);
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"locked.abs"});
}

TEST_F(RewriteTest, FileSizeLimitStopsTheTemporaryAndKeepsTheInput) {
  std::vector<uint8_t> file = GrowingFile();
  WriteBytes(Path("limit.abs"), file);
  int result = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails with EFBIG
    rlimit limit{file.size(), file.size()};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 99;
    return Rewrite(Path("limit.abs").c_str(), 1);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(Path("limit.abs")), file);
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"limit.abs"});
  // Without the limit the same file is rewritten.
  EXPECT_EQ(Rewrite(Path("limit.abs").c_str(), 1), 1);
  EXPECT_GT(ReadBytes(Path("limit.abs")).size(), file.size());
}

// A program reached through a symbolic link, absolute or relative: the
// file the link names gets the rewrite, the link stays a link, and no
// temporary is left in either folder.
TEST_F(RewriteTest, ALinkedFileIsRewrittenWhereTheLinkPoints) {
  const std::vector<uint8_t> file = GrowingFile();
  ASSERT_EQ(mkdir(Path("real").c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::string pointsTo;
  };
  const Case cases[] = {{"absolute.abs", Path("real/absolute.abs")}, {"relative.abs", "real/relative.abs"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path(std::string("real/") + c.name), file);
    ASSERT_EQ(symlink(c.pointsTo.c_str(), Path(c.name).c_str()), 0);
    EXPECT_EQ(Rewrite(Path(c.name).c_str(), 1), 1);
    struct stat status;
    ASSERT_EQ(lstat(Path(c.name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced by a file";
    const std::vector<uint8_t> rewritten = ReadBytes(Path(std::string("real/") + c.name));
    EXPECT_NE(rewritten, file) << "the linked file is unchanged";
    EXPECT_EQ(ReadBytes(Path(c.name)), rewritten);
  }
  EXPECT_EQ(FolderEntries(Path("real")), (std::vector<std::string>{"absolute.abs", "relative.abs"}));
}
