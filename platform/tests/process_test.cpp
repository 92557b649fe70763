// Child processes started through the process layer: real programs of the
// machine (/bin/sh, env, yes, sleep), real pipes, real signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ExeLauncher.h"
#include "platform/Process.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Everything readable from `fd` until its end.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  // The end of a pipe shows as a read of 0, which comes only when every write end is closed, so
  // callers close their own copy first. An interrupted read is retried; any other error ends the
  // loop and returns the text so far.
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// The script travels as one argument after -c, so it needs no extra quoting. The first element,
// "sh", is the name the program sees as its argument 0, not the file to run.
ProcessStart Shell(const std::string& script) {
  ProcessStart request;
  request.program = "/bin/sh";
  request.arguments = {"sh", "-c", script};
  return request;
}

// Runs `request` with the descriptors chosen by `wire` connected to a fresh
// pipe; returns what the child wrote there and its exit status.
struct RunResult {
  std::string output;
  ExitStatus status;
};
// The request is taken by value because its two output descriptors are overwritten here. The order
// is start, close our write end, read to the end, then wait: waiting first would hang as soon as
// the child fills the pipe and blocks.
RunResult RunToPipe(ProcessStart request, bool out, bool err) {
  Pipe pipe;
  std::string error;
  EXPECT_TRUE(MakePipe(pipe, &error)) << error;
  // A stream that is not chosen goes to /dev/null. O_CLOEXEC keeps this extra descriptor from
  // staying open in the child.
  int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  request.standardOutput = out ? pipe.writeEnd : devNull;
  request.standardError = err ? pipe.writeEnd : devNull;
  ChildProcess child;
  EXPECT_TRUE(child.start(request, &error)) << error;
  // Our own copy of the write end would keep ReadAll from ever seeing the end.
  CloseDescriptor(pipe.writeEnd);
  ::close(devNull);
  RunResult result;
  result.output = ReadAll(pipe.readEnd);
  CloseDescriptor(pipe.readEnd);
  auto status = child.wait(&error);
  EXPECT_TRUE(status.has_value()) << error;
  if (status) result.status = *status;
  return result;
}

TEST(ProcessOutput, StreamsReachThePipeAsChosen) {
  struct Case {
    bool out, err;
    const char* expected;
  } cases[] = {
      {true, false, "to-out\n"},
      {false, true, "to-err\n"},
      {true, true, "to-out\nto-err\n"},
  };
  for (const Case& c : cases) {
    // One shell writes both lines in turn, so with both streams on the same pipe their order is
    // fixed.
    RunResult r = RunToPipe(Shell("echo to-out; echo to-err >&2"), c.out, c.err);
    EXPECT_EQ(r.output, c.expected) << c.out << c.err;
    EXPECT_TRUE(r.status.success());
  }
}

TEST(ProcessOutput, ArgumentsArriveUnsplitAndUnquoted) {
  ProcessStart request;
  request.program = "/bin/sh";
  // Element 0 differs from the program file; blanks, quotes and an empty
  // element must arrive as written, one argument each.
  request.arguments = {"cpp.exe", "-c", "for a in \"$@\"; do echo \"[$a]\"; done; echo \"0=$0\"",
                       "zero", "a b", "\"q\"", ""};
  // After -c and its script, sh takes the next argument as $0 and the rest as "$@". So "zero"
  // shows up only in the last line, and the loop prints the other three, the empty one as [].
  RunResult r = RunToPipe(request, true, false);
  EXPECT_EQ(r.output, "[a b]\n[\"q\"]\n[]\n0=zero\n");
}

TEST(ProcessOutput, EnvironmentVectorReplacesOurs) {
  ::setenv("NORVANE_PROCESS_TEST_LEAK", "1", 1);
  ProcessStart request;
  request.program = "env";  // found on PATH
  request.arguments = {"env"};
  // The exact comparison below fails if a single variable of ours gets through. The program env
  // must still be found, although this vector carries no PATH.
  request.environment = std::vector<std::string>{"ONLY=this", "SECOND=two words"};
  RunResult r = RunToPipe(request, true, false);
  EXPECT_EQ(r.output, "ONLY=this\nSECOND=two words\n");

  // With no vector at all the child inherits our environment, so the variable set at the top must
  // appear.
  request.environment.reset();
  r = RunToPipe(request, true, false);
  EXPECT_NE(r.output.find("NORVANE_PROCESS_TEST_LEAK=1\n"), std::string::npos);
  ::unsetenv("NORVANE_PROCESS_TEST_LEAK");
}

TEST(ProcessOutput, ChildHoldsNoOtherCopyOfThePipe) {
  // The child must see the pipe only as the descriptor it was handed: a
  // leaked read end keeps a dead reader's pipe alive, a leaked write end in a
  // lingering grandchild keeps the reader from seeing the end.
  Pipe pipe;
  ASSERT_TRUE(MakePipe(pipe));
  // A descriptor that survives the start of a program keeps its number. The child therefore looks
  // for our two numbers among its own open descriptors, and its output is just "checked" when
  // neither is there.
  std::string script = "for fd in " + std::to_string(pipe.readEnd) + " " + std::to_string(pipe.writeEnd) +
                       "; do if [ -e /proc/self/fd/$fd ]; then echo leaked $fd; fi; done; echo checked";
  ProcessStart request = Shell(script);
  request.standardOutput = pipe.writeEnd;
  ChildProcess child;
  ASSERT_TRUE(child.start(request));
  CloseDescriptor(pipe.writeEnd);
  EXPECT_EQ(ReadAll(pipe.readEnd), "checked\n");
  CloseDescriptor(pipe.readEnd);
  auto status = child.wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

TEST(ProcessStatus, ExitCodesAndSignals) {
  // An exit code has eight bits, so 255 is the largest one a status can carry. The last script
  // signals its own shell, which gives a status with a signal and no exit.
  struct Case {
    const char* script;
    bool exited;
    int code;
    int signal;
  } cases[] = {
      {"exit 0", true, 0, 0},
      {"exit 1", true, 1, 0},
      {"exit 255", true, 255, 0},
      {"kill -TERM $$", false, -1, SIGTERM},
  };
  for (const Case& c : cases) {
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.start(Shell(c.script), &error)) << error;
    auto status = child.wait(&error);
    ASSERT_TRUE(status) << error;
    EXPECT_EQ(status->exited, c.exited) << c.script;
    // For the killed child the -1 in the table is a filler and is not compared.
    if (c.exited) {
      EXPECT_EQ(status->code, c.code) << c.script;
    }
    EXPECT_EQ(status->signal, c.signal) << c.script;
    EXPECT_FALSE(child.running());
  }
}

TEST(ProcessGroup, ChildLeadsItsOwnGroup) {
  ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.start(Shell("sleep 30"), &error)) << error;
  // A process leads its group when the group id equals its own pid.
  EXPECT_EQ(::getpgid(child.pid()), child.pid());
  // Were the group ours, the SIGKILL below would end the test program too.
  EXPECT_NE(::getpgid(child.pid()), ::getpgrp());
  EXPECT_TRUE(child.endGroup(SIGKILL, &error)) << error;
  // endGroup only sends the signal; wait collects the child and tells how it ended.
  auto status = child.wait(&error);
  ASSERT_TRUE(status) << error;
  EXPECT_EQ(status->signal, SIGKILL);
}

// True when `pid` is gone or a zombie (killed, waiting for its reaper).
bool IsDead(pid_t pid) {
  // The state letter follows the command name, which stands in parentheses and may itself hold
  // blanks or a ')'. Hence the search for the last one: in "123 (sleep) Z 1" it is at index 10 and
  // the state at index 12. A file that cannot be opened counts as a process that is gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

TEST(ProcessGroup, EndGroupReachesGrandchildren) {
  Pipe pipe;
  std::string error;
  ASSERT_TRUE(MakePipe(pipe, &error)) << error;
  // The shell starts sleep in the background, prints its pid and stays in wait, so both are alive
  // when the signal is sent. A shell without job control leaves background commands in its own
  // group.
  ProcessStart request = Shell("sleep 30 & echo $!; wait");
  request.standardOutput = pipe.writeEnd;
  ChildProcess child;
  ASSERT_TRUE(child.start(request, &error)) << error;
  CloseDescriptor(pipe.writeEnd);
  // The pid is read byte by byte up to the newline. The sleeping grandchild also holds the write
  // end, so reading to the end of the pipe would last until it is gone.
  std::string line;
  char c;
  while (::read(pipe.readEnd, &c, 1) == 1 && c != '\n') line += c;
  pid_t grandchild = std::atoi(line.c_str());
  ASSERT_GT(grandchild, 0);
  ASSERT_TRUE(child.endGroup(SIGKILL, &error)) << error;
  ASSERT_TRUE(child.wait(&error)) << error;
  // The grandchild was reparented; give its reaper a moment, then it must
  // be gone or a zombie, never still sleeping.
  for (int i = 0; i < 200 && !IsDead(grandchild); ++i) ::usleep(10000);
  // The loop above polls every 10 ms up to 200 times, which gives the reaper about two seconds.
  EXPECT_TRUE(IsDead(grandchild));
  CloseDescriptor(pipe.readEnd);
}

TEST(ProcessGroup, DestroyingARunningChildEndsAndReapsIt) {
  pid_t pid;
  {
    ChildProcess child;
    ASSERT_TRUE(child.start(Shell("sleep 30")));
    pid = child.pid();
  }
  // Reaped by the destructor: not even a zombie is left.
  errno = 0;
  // Signal 0 delivers nothing and only asks whether the pid exists. A zombie still counts as
  // existing, so ESRCH shows that the child was really reaped.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(ProcessGroup, MovedChildIsOwnedOnce) {
  ChildProcess first;
  ASSERT_TRUE(first.start(Shell("exit 4")));
  ChildProcess second(std::move(first));
  // The moved-from object must let go of the pid, or both objects would try to end and reap the
  // same child.
  EXPECT_FALSE(first.running());
  // The shell may already have exited here. running() must stay true until the child is waited
  // for, or this check would depend on timing.
  ASSERT_TRUE(second.running());
  auto status = second.wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 4);
}

TEST(ProcessErrors, FailuresCarryTheSystemsReason) {
  ChildProcess child;
  std::string error;
  ProcessStart missing;
  missing.program = "/nonexistent/folder/no-such-program";
  missing.arguments = {"x"};
  EXPECT_FALSE(child.start(missing, &error));
  EXPECT_EQ(error, "cannot start /nonexistent/folder/no-such-program: No such file or directory");
  EXPECT_FALSE(child.running());

  // A name without a slash is searched on PATH, unlike the one above, yet it must end in the same
  // kind of message.
  missing.program = "norvane-no-such-program-on-path";
  EXPECT_FALSE(child.start(missing, &error));
  EXPECT_EQ(error, "cannot start norvane-no-such-program-on-path: No such file or directory");

  // A file that is not executable.
  fs::path plain = fs::temp_directory_path() / ("norvane-process-plain-" + std::to_string(::getpid()));
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // start. A file created this way has no execute bit, hence the refusal below.
  std::ofstream(plain) << "not a program\n";
  missing.program = plain.string();
  EXPECT_FALSE(child.start(missing, &error));
  EXPECT_EQ(error, "cannot start " + plain.string() + ": Permission denied");
  fs::remove(plain);

  // A default request names no program. The object has had no child at all by now, so wait and
  // endGroup must fail as well.
  ProcessStart empty;
  EXPECT_FALSE(child.start(empty, &error));
  EXPECT_FALSE(child.wait(&error));
  EXPECT_EQ(error, "cannot wait for child: No child processes");
  EXPECT_FALSE(child.endGroup(SIGKILL, &error));
}

TEST(ProcessErrors, SecondStartWhileRunningIsRefused) {
  ChildProcess child;
  ASSERT_TRUE(child.start(Shell("sleep 30")));
  pid_t first = child.pid();
  std::string error;
  // The refusal has to come before the stored pid is touched; a lost pid would leave the first
  // child with nobody to end or reap it.
  EXPECT_FALSE(child.start(Shell("exit 0"), &error));
  EXPECT_NE(error.find("still running"), std::string::npos);
  EXPECT_EQ(child.pid(), first);
}

// A volatile sig_atomic_t is a type that a signal handler may portably write while the main
// program reads it.
volatile sig_atomic_t alarmCount = 0;
void OnAlarm(int) { alarmCount = alarmCount + 1; }

TEST(ProcessWait, InterruptedWaitIsRetried) {
  struct sigaction action = {}, old = {};
  action.sa_handler = OnAlarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: waitpid returns EINTR
  ASSERT_EQ(::sigaction(SIGALRM, &action, &old), 0);
  alarmCount = 0;
  ChildProcess child;
  // The child lives for half a second while the timer fires every 50 ms, so the wait is
  // interrupted several times before exit code 6 arrives.
  ASSERT_TRUE(child.start(Shell("sleep 0.5; exit 6")));
  itimerval timer = {};
  timer.it_value.tv_usec = 50000;
  timer.it_interval.tv_usec = 50000;
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  std::string error;
  auto status = child.wait(&error);
  // A zeroed timer disarms it. This must come before the old SIGALRM action is restored, because
  // the default action would end the test program.
  timer = {};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  ::sigaction(SIGALRM, &old, nullptr);
  // The assertion waits until timer and handler are restored, since a failing ASSERT returns from
  // the test at once.
  ASSERT_TRUE(status) << error;
  EXPECT_EQ(status->code, 6);
  // Without a delivered alarm the test would pass without having interrupted anything.
  EXPECT_GT(alarmCount, 0);
}

TEST(ProcessWait, ChildWritingToAClosedPipeEndsEvenWhenWeIgnoreSigpipe) {
  struct sigaction ignore = {}, old = {};
  // Unlike a handler, an ignored signal stays ignored in a newly started program. Unless the start
  // puts SIGPIPE back to its default, yes would get a write error and exit instead of dying by the
  // signal.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  Pipe pipe;
  ASSERT_TRUE(MakePipe(pipe));
  ProcessStart request;
  request.program = "yes";
  request.arguments = {"yes"};
  request.standardOutput = pipe.writeEnd;
  ChildProcess child;
  ASSERT_TRUE(child.start(request));
  CloseDescriptor(pipe.writeEnd);
  // This was the last read end. If the child held a copy, yes would block on the full pipe and the
  // wait below would not return.
  CloseDescriptor(pipe.readEnd);
  auto status = child.wait();
  ::sigaction(SIGPIPE, &old, nullptr);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, SIGPIPE);
}

// Builds a small tree of program files and points PATH at root_/onpath alone, so that lookups
// cannot hit programs of the machine. PATH belongs to the whole process and is put back after each
// test.
class FindProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("norvane-findprog-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "first");
    fs::create_directories(root_ / "second");
    fs::create_directories(root_ / "onpath");
    MakeFile(root_ / "first" / "plain", false);       // not executable
    MakeFile(root_ / "second" / "plain", true);
    MakeFile(root_ / "second" / "tool", true);
    MakeFile(root_ / "onpath" / "tool", true);
    MakeFile(root_ / "onpath" / "pathonly", true);
    fs::create_directories(root_ / "first" / "dir");  // a folder, not a program
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", (root_ / "onpath").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(root_);
  }
  static void MakeFile(const fs::path& path, bool executable) {
    std::ofstream(path) << "#!/bin/sh\n";
    // With no execute bit set, even root is denied execution, so the outcome does not depend on
    // who runs the test.
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
  }
  fs::path root_;
  std::string oldPath_;
};

TEST_F(FindProgramTest, FoldersFirstThenPath) {
  // The second folder ends in a slash, and the expected paths show that joining must not double
  // it.
  std::vector<std::string> folders = {(root_ / "first").string(), (root_ / "second/").string()};
  struct Case {
    const char* name;
    std::string expected;  // empty: not found
  } cases[] = {
      {"tool", (root_ / "second/tool").string()},
      {"plain", (root_ / "second/plain").string()},  // the unexecutable one is skipped
      {"pathonly", (root_ / "onpath/pathonly").string()},
      {"dir", ""},
      {"missing", ""},
      {"", ""},
  };
  // "tool" is in second and in onpath, and the given folder wins over PATH. "dir" exists in first
  // but is a folder, so it counts as not found.
  for (const Case& c : cases) {
    auto found = FindProgram(c.name, folders);
    EXPECT_EQ(found.value_or(""), c.expected) << c.name;
  }
  // A name with a folder part is taken as it is.
  EXPECT_EQ(FindProgram((root_ / "onpath/tool").string()).value_or(""), (root_ / "onpath/tool").string());
  EXPECT_FALSE(FindProgram((root_ / "first/plain").string()));
}

TEST_F(FindProgramTest, EmptyAndRelativePathElementsAreNotTheCurrentFolder) {
  // The current folder holds a program of the name; PATH names it only by
  // an empty element (leading, inside, trailing) or a relative one.
  const fs::path previous = fs::current_path();
  // second holds an executable "plain", while the one in first cannot be executed. A hit below
  // could therefore only come from taking the current folder.
  fs::current_path(root_ / "second");
  for (const std::string& path : {std::string(":") + (root_ / "onpath").string(),
                                  (root_ / "onpath").string() + "::" + (root_ / "first").string(),
                                  (root_ / "onpath").string() + ":", std::string("."), std::string("second")}) {
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(FindProgram("plain")) << path;
    // An absolute element beside an empty one still counts, so "pathonly" is found except where
    // PATH holds nothing but a relative element.
    EXPECT_EQ(FindProgram("pathonly").value_or(""), path == "." || path == "second" ? "" : (root_ / "onpath/pathonly").string())
        << path;
  }
  // Seen from root_, the element "second" does lead to an executable "tool", so this checks that
  // relative elements are refused even when they would match.
  fs::current_path(root_);
  ::setenv("PATH", "second", 1);
  EXPECT_FALSE(FindProgram("tool"));
  // Going back here keeps the process from sitting in a folder that TearDown removes.
  fs::current_path(previous);
}

}  // namespace

namespace {

TEST(ProcessStartFolder, ChildRunsInTheGivenFolderAndOursStays) {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/norvane-process-folder-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = std::string(pattern) + "/a folder with blanks";
  fs::create_directories(folder);
  const fs::path before = fs::current_path();
  ProcessStart request = Shell("pwd");
  request.workingFolder = folder;
  EXPECT_EQ(RunToPipe(request, true, false).output, folder + "\n");
  // The change of folder must take place in the child alone, as the current folder is shared by
  // the whole process.
  EXPECT_EQ(fs::current_path(), before);

  // A folder that does not exist refuses the start with the system's reason.
  request.workingFolder = folder + "/missing";
  ChildProcess child;
  std::string error;
  EXPECT_FALSE(child.start(request, &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  fs::remove_all(pattern);
}

// Points the registry at a file in a fresh folder, so the launcher setting written here neither
// reads nor changes the user's own.
class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/norvane-launcher-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("NORVANE_REGISTRY", (dir_ + "/registry.ini").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("NORVANE_REGISTRY");
    fs::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(LauncherTest, ExeProgramsGoThroughTheLauncherOthersStartThemselves) {
  struct Case {
    const char* launcher;  // nullptr: value missing
    const char* program;
    std::vector<std::string> arguments;  // expected, "L" standing for the found launcher
    const char* file;                    // expected file; "L" the found launcher
  };
  // A launcher is used only when one is set and the program ends in ".exe" in any mix of case.
  // "/k/exe" has no dot before the letters and starts itself, and an empty setting behaves like a
  // missing one.
  const Case cases[] = {
      {nullptr, "/k/C51.EXE", {"/k/C51.EXE", "@command.txt"}, "/k/C51.EXE"},
      {"", "/k/c51.exe", {"/k/c51.exe", "@command.txt"}, "/k/c51.exe"},
      {"sh", "/k/c51.Exe", {"sh", "/k/c51.Exe", "@command.txt"}, "L"},
      {"sh", "/usr/bin/sdcc", {"/usr/bin/sdcc", "@command.txt"}, "/usr/bin/sdcc"},
      {"sh", "/k/exe", {"/k/exe", "@command.txt"}, "/k/exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Clears what the previous case wrote. The result is ignored because the first case has
    // nothing to delete.
    RegistryDelete("Software\\Norvane\\Tools", "ExeLauncher");
    if (c.launcher) {
      ASSERT_TRUE(RegistryWrite("Software\\Norvane\\Tools", "ExeLauncher", c.launcher));
    }
    std::string error;
    std::optional<LaunchCommand> command = LaunchCommandFor(c.program, {"@command.txt"}, &error);
    ASSERT_TRUE(command) << error;
    const std::string found = FindProgram("sh").value_or("?");
    // The file to start is the launcher's full path as found, while argument 0 keeps the name as
    // it was set, here "sh".
    EXPECT_EQ(command->program, std::string(c.file) == "L" ? found : c.file);
    EXPECT_EQ(command->arguments, c.arguments);
  }
  ASSERT_TRUE(RegistryWrite("Software\\Norvane\\Tools", "ExeLauncher", "norvane-no-such-launcher"));
  std::string error;
  // A launcher that is set but cannot be found is an error; the program is not started directly
  // instead.
  EXPECT_FALSE(LaunchCommandFor("/k/a51.exe", {}, &error));
  EXPECT_EQ(error, "the launcher norvane-no-such-launcher was not found");
}

}  // namespace
