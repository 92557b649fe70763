// The run modes: in-process and run thread with a pipe give the same bytes;
// the status stays -1 until the run has ended; a second thread is refused
// while one is marked; a reader that goes away is a write error; a thousand
// runs in one process leave no option, macro or guard behind and keep memory
// flat.
#include "Converter/CppLib/tests/PpTestUtil.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PP_HAVE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PP_HAVE_ASAN 1
#endif
#ifdef PP_HAVE_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace pptest;

namespace {

size_t allocatedBytes() {
#ifdef PP_HAVE_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

struct Argv {
  std::vector<std::string> text;
  std::vector<char*> ptrs;
  explicit Argv(std::vector<std::string> args) : text(std::move(args)) {
    text.insert(text.begin(), "cpp.exe");
    for (auto& a : text) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(text.size()); }
  char** argv() { return ptrs.data(); }
};

// Waits (with a deadline) until the run thread has stored its status.
int waitStatus() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int s;
  while ((s = pp_status()) == -1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return s;
}

std::string readAll(int fd) {
  std::string out;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

void writeSources(Scratch& sc) {
  std::string header = "#ifndef H\n#define H\n#define TWICE(x) ((x) + (x))\n#endif\n";
  sc.write("h.h", header);
  std::string text = "#include \"h.h\"\n#include \"h.h\"\n";
  for (int i = 0; i < 40000; i++) text += "int v" + std::to_string(i) + " = TWICE(" + std::to_string(i) + ");\n";
  text += "#warning done\n";
  sc.write("big.c", text);
}

TEST(RunModes, InProcessAndThreadGiveTheSameBytes) {
  Scratch sc;
  writeSources(sc);
  // In process, output into a file descriptor.
  int fd = open(sc.path("inproc.i").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  Argv a({"-DEXTRA=1", sc.path("big.c")});
  ErrMsgChain head1{};
  testing::internal::CaptureStderr();
  int status = pp_run(a.argc(), a.argv(), fd, &head1);
  std::string err1 = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  std::string inproc = sc.read("inproc.i");
  EXPECT_GT(inproc.size(), 1000000u);

  // On the run thread, through a pipe.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Argv b({"-DEXTRA=1", sc.path("big.c")});
  ErrMsgChain head2{};
  PpStartRecord rec{fds[1], b.argv(), b.argc(), &head2};
  testing::internal::CaptureStderr();
  intptr_t handle = pp_start_thread(&rec);
  ASSERT_NE(handle, -1);
  // The output is larger than the pipe, so the run cannot end before it is
  // read: until then the status is -1 and a second thread is refused.
  EXPECT_EQ(pp_status(), -1);
  PpStartRecord other{-1, b.argv(), b.argc(), nullptr};
  EXPECT_EQ(pp_start_thread(&other), -1);
  std::string piped = readAll(fds[0]);
  close(fds[0]);
  EXPECT_EQ(waitStatus(), 0);
  std::string err2 = testing::internal::GetCapturedStderr();
  EXPECT_EQ(piped, inproc);
  EXPECT_EQ(err1, err2);
  ASSERT_NE(head1.next, nullptr);
  ASSERT_NE(head2.next, nullptr);
  EXPECT_STREQ(head1.next->text, "#warning done");
  EXPECT_STREQ(head2.next->text, "#warning done");
  EXPECT_EQ(head2.next->kind, 0);
  freeErrMsgChain(head1.next);
  freeErrMsgChain(head2.next);
  // The mark is gone once the status is set: a new thread may start.
  int fds2[2];
  ASSERT_EQ(pipe(fds2), 0);
  Argv c({"-"});
  PpStartRecord again{fds2[1], c.argv(), c.argc(), nullptr};
  EXPECT_NE(pp_start_thread(&again), -1);
  EXPECT_EQ(readAll(fds2[0]), "");
  close(fds2[0]);
  EXPECT_EQ(waitStatus(), 0);
}

TEST(RunModes, ThreadEndsAfterHelpAndFatalErrorsAndClosesThePipe) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{"--help"}, 0}, {{"x.c", "-D"}, 33}, {{"-w", "-P", "--foo"}, 3}};
  for (auto& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Argv a(c.args);
    PpStartRecord rec{fds[1], a.argv(), a.argc(), nullptr};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_NE(pp_start_thread(&rec), -1);
    std::string piped = readAll(fds[0]);
    close(fds[0]);
    EXPECT_EQ(waitStatus(), c.status);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(piped, "");
  }
}

TEST(RunModes, ClosedReaderIsAWriteErrorNotASignal) {
  Scratch sc;
  writeSources(sc);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  Argv a({sc.path("big.c")});
  ErrMsgChain head{};
  PpStartRecord rec{fds[1], a.argv(), a.argc(), &head};
  testing::internal::CaptureStderr();
  ASSERT_NE(pp_start_thread(&rec), -1);
  EXPECT_EQ(waitStatus(), 33);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cpp.exe: stdout: Broken pipe\n"), std::string::npos) << err;
  // The record of the write error follows the warning's.
  ASSERT_NE(head.next, nullptr);
  ASSERT_NE(head.next->next, nullptr);
  EXPECT_STREQ(head.next->next->text, "stdout: Broken pipe");
  freeErrMsgChain(head.next);
}

TEST(RunModes, AThousandRunsLeaveNothingBehind) {
  Scratch sc;
  sc.write("g.h", "#ifndef G\n#define G\nguarded\n#endif\n");
  sc.write("x.c",
           "#include \"g.h\"\n"
           "#ifdef PREV\nleak_prev\n#endif\n"
           "#ifdef KEEP\nleak_keep\n#endif\n"
           "#if #cpu(old)\nleak_assert\n#endif\n"
           "#define KEEP 1\n#assert cpu(old)\n"
           "V\n");
  size_t after10 = 0;
  for (int i = 0; i < 1000; i++) {
    std::vector<std::string> args = {"-DV=" + std::to_string(i), sc.path("x.c")};
    if (i % 2) args.insert(args.begin(), "-pedantic");
    if (i % 3 == 0) args.insert(args.begin(), "-D" + std::string("PREV"));
    Result r = run(sc, args, "out.i");
    ASSERT_EQ(r.status, 0) << i << r.err;
    std::string toks = tokenText(r.out);
    std::string want = std::string("guarded ") + (i % 3 == 0 ? "leak_prev " : "") + std::to_string(i);
    ASSERT_EQ(toks, want) << i;
    if (i == 10) after10 = allocatedBytes();
  }
  size_t after1000 = allocatedBytes();
  EXPECT_LT(after1000, after10 + 512 * 1024) << after10 << " -> " << after1000;
}

// The separate-process mode: ecpp writes the same bytes to its standard
// output and exits with the run status.
TEST(RunModes, SeparateProcessGivesTheSameBytesAndStatus) {
  Scratch sc;
  writeSources(sc);
  Result inproc = run(sc, {"-DEXTRA=1", sc.path("big.c")});
  std::string out;
  int status = runProgram({ECPP_PATH, "-w", "-DEXTRA=1", sc.path("big.c")}, &out);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(sc.strip(out), inproc.out);
  sc.write("bad.c", "#error stop\n");
  out.clear();
  EXPECT_EQ(runProgram({ECPP_PATH, sc.path("bad.c")}, &out), 33);
  EXPECT_EQ(runProgram({ECPP_PATH, "-P", "--nope"}, &out), 2);
}

TEST(RunModes, StatusIsMinusOneAfterReset) {
  Scratch sc;
  sc.write("x.c", "x\n");
  run(sc, {sc.path("x.c")});
  EXPECT_EQ(pp_status(), 0);
  pp_reset();
  EXPECT_EQ(pp_status(), -1);
}

TEST(RunModes, RunWithoutDiagnosticsHead) {
  Scratch sc;
  sc.write("x.c", "#error e\n");
  std::string out = sc.path("o.i");
  Argv a({sc.path("x.c"), out});
  testing::internal::CaptureStderr();
  pp_reset();
  int status = pp_main(a.argc(), a.argv(), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 33);
  EXPECT_EQ(sc.strip(err), "x.c:1: #error e\n");
}

// The clock is the caller's code run inside a run: an exception from it
// stands for any fault that is not the preprocessor's own report. It must
// end the run with 33 and the internal-error record in each mode, never
// leave the entry point.
time_t throwingClock() { throw std::runtime_error("clock broke"); }

TEST(RunModes, AnExceptionInsideARunBecomesAnInternalError) {
  Scratch sc;
  sc.write("x.c", "int a;\n__DATE__\n");
  std::string out = sc.path("o.i");
  enum Mode { kMain, kRun, kThread };
  for (Mode mode : {kMain, kRun, kThread}) {
    SCOPED_TRACE(mode);
    Argv a({sc.path("x.c"), out});
    ErrMsgChain head{};
    pp_set_clock(throwingClock);
    testing::internal::CaptureStderr();
    int status = -1;
    if (mode == kMain) {
      pp_reset();
      status = pp_main(a.argc(), a.argv(), &head);
    } else if (mode == kRun) {
      status = pp_run(a.argc(), a.argv(), -1, &head);
    } else {
      PpStartRecord rec{-1, a.argv(), a.argc(), &head};
      ASSERT_NE(pp_start_thread(&rec), -1);
      status = waitStatus();
    }
    std::string err = testing::internal::GetCapturedStderr();
    pp_set_clock(nullptr);
    EXPECT_EQ(status, 33);
    EXPECT_EQ(pp_status(), 33);
    EXPECT_EQ(err.rfind("cpp.exe: Internal compiler error at pp:", 0), 0u) << err;
    ASSERT_NE(head.next, nullptr);
    EXPECT_EQ(std::string(head.next->text).rfind("Internal compiler error at pp:", 0), 0u);
    EXPECT_EQ(head.next->kind, 1);
    EXPECT_EQ(sc.strip(head.next->file), "x.c");
    EXPECT_EQ(head.next->line, 2);
    EXPECT_EQ(head.next->next, nullptr);
    freeErrMsgChain(head.next);
    // The next run is whole again.
    Result r = run(sc, {sc.path("x.c")});
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

}  // namespace
