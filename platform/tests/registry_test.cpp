/*
 * Tests a store that maps a key and a value name to a string and keeps everything in one text
 * file. The fixture points NORVANE_REGISTRY at a file in a fresh folder, so each test starts with
 * an empty store. The first tests check lookup and the file's escaping; the later ones fork real
 * processes to check that writers take turns, replace the file whole and clear up after dead ones.
 * Those rely on the names beside the file: a ".lock" and temporaries ending in ".tmp." and the
 * writer's pid.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// "w<writer>_<index>", built without operator+ on temporaries, which GCC 12
// flags with a false -Wrestrict warning in optimised builds.
std::string ValueName(int writer, int index) {
  // Two ints of at most 11 characters each, two letters and the final NUL make 25, so 32 is
  // enough.
  char name[32];
  std::snprintf(name, sizeof name, "w%d_%d", writer, index);
  return name;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  // Opening a stream for writing does not create missing folders.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/norvane-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The folder "sub" is not created here, so a first write has to make it.
    file_ = dir_ + "/sub/registry.ini";
    setenv("NORVANE_REGISTRY", file_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("NORVANE_REGISTRY");
    fs::remove_all(dir_);
  }
  std::string dir_;
  std::string file_;
};

TEST_F(RegistryTest, PathFollowsTheEnvironment) {
  EXPECT_EQ(RegistryPath(), file_);
  // With the first variable gone, the path comes from XDG_CONFIG_HOME with a fixed tail added.
  unsetenv("NORVANE_REGISTRY");
  setenv("XDG_CONFIG_HOME", "/somewhere", 1);
  EXPECT_EQ(RegistryPath(), "/somewhere/Norvane/registry.ini");
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RegistryTest, MissingFileKeyOrValueReadsAsNothing) {
  EXPECT_FALSE(RegistryRead("Software\\Keil\\µVision2", "Path").has_value()) << "no file";
  ASSERT_TRUE(RegistryWrite("Software\\Keil\\µVision2", "Path", "/opt/keil"));
  EXPECT_FALSE(RegistryRead("Software\\Other", "Path").has_value()) << "no key";
  EXPECT_FALSE(RegistryRead("Software\\Keil\\µVision2", "Version").has_value()) << "no value";
}

TEST_F(RegistryTest, RoundTripIsCaseBlindAndKeepsData) {
  ASSERT_TRUE(RegistryWrite("Software\\Keil\\µVision2", "Path", "C:\\Keil"));
  ASSERT_TRUE(RegistryWrite("Software\\Norvane\\IDE", "Text", "two\nlines = and \\ backslash"));
  ASSERT_TRUE(RegistryWrite("Software\\Norvane\\IDE", "Empty", ""));
  // Only ASCII letters change case here; the µ is spelled the same way throughout.
  EXPECT_EQ(RegistryRead("software\\keil\\µVision2", "PATH").value_or("?"), "C:\\Keil");
  EXPECT_EQ(RegistryRead("Software\\Norvane\\IDE", "Text").value_or("?"), "two\nlines = and \\ backslash");
  // The "?" fallback tells a stored empty string from a missing value.
  EXPECT_EQ(RegistryRead("Software\\Norvane\\IDE", "Empty").value_or("?"), "");
  ASSERT_TRUE(RegistryWrite("SOFTWARE\\KEIL\\µVision2", "path", "/new"));
  EXPECT_EQ(RegistryRead("Software\\Keil\\µVision2", "Path").value_or("?"), "/new") << "overwrites, no twin";
  EXPECT_TRUE(RegistryDelete("Software\\Keil\\µVision2", "Path"));
  EXPECT_FALSE(RegistryRead("Software\\Keil\\µVision2", "Path").has_value());
  EXPECT_FALSE(RegistryDelete("Software\\Keil\\µVision2", "Path")) << "already gone";
}

TEST_F(RegistryTest, RefusesEmptyKeyOrName) {
  std::string error;
  EXPECT_FALSE(RegistryWrite("", "a", "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(RegistryWrite("Key", "", "x"));
  EXPECT_FALSE(fs::exists(file_)) << "nothing written";
}

// Keys, names and data with every character the file gives a meaning to.
TEST_F(RegistryTest, EveryKeyNameAndDataRoundTrips) {
  struct Case {
    const char* what;
    // These are std::string because some hold a NUL, which would cut a plain literal short; such
    // cases give their length, as in 9 for "Soft", NUL and "ware". A lone \xB5 is not valid UTF-8,
    // so text must pass through as bytes.
    std::string key, name, data;
  };
  const std::vector<Case> cases = {
      {"plain", "Software\\Keil\\µVision2", "Path", "/opt/keil"},
      {"leading and trailing blanks", "  Software\\Blank  ", "  Path  ", "  data  "},
      {"semicolon", ";Software", ";Path", ";data"},
      {"hash", "#Software", "#Path", "#data"},
      {"name and data that make a section", "[Software", "[a", "b]"},
      {"closing brackets", "Software]", "a]", "]"},
      {"brackets around", "[Software]", "[Path]", "[data]"},
      {"equals signs", "Soft=ware", "a=b", "=c="},
      {"leading equals", "=Software", "=Path", "="},
      {"backslashes", "Software\\\\Keil\\", "\\Path\\", "C:\\Keil\\new\\"},
      {"escape look-alikes", "Software\\n\\r\\0\\", "a\\=b\\n", "\\0\\n\\r\\="},
      {"CR and LF", "Soft\r\nware\r", "Pa\rth\n", "\r\nline\r"},
      {"lines that look like sections", "Software]\n[Other", "x]\n[y", "z]\n[w]\n"},
      {"NUL", std::string("Soft\0ware", 9), std::string("Pa\0th", 5), std::string("da\0ta\0", 6)},
      {"non-ASCII", "Software\\Keil\\\xB5Vision2", "\xB5Path", "µ and \xB5"},
      {"empty data", "Software\\Empty", "Empty", ""},
      {"long data", "Software\\Long", "Long", std::string(100000, 'x') + "\n[y]=\\"},
  };
  auto expectAll = [&](const char* stage) {
    for (const Case& c : cases)
      EXPECT_EQ(RegistryRead(c.key, c.name).value_or("<missing>"), c.data) << c.what << ", " << stage;
  };
  // All cases go into one file before the first is read, so an entry with bad escaping would also
  // show up as damage to its neighbours.
  for (const Case& c : cases) ASSERT_TRUE(RegistryWrite(c.key, c.name, c.data)) << c.what;
  expectAll("same process");

  std::string copy = dir_ + "/copy.ini";
  fs::copy_file(file_, copy);
  // Under a new path the values must come from parsing the file, not from anything remembered
  // about the first path.
  setenv("NORVANE_REGISTRY", copy.c_str(), 1);
  expectAll("fresh store over a copy of the file");

  std::string before = ReadText(copy);
  for (const Case& c : cases) ASSERT_TRUE(RegistryWrite(c.key, c.name, c.data)) << c.what;
  EXPECT_EQ(ReadText(copy), before) << "writing the same values again keeps the file";
  ASSERT_TRUE(RegistryWrite("Software\\Other", "v", "1"));
  expectAll("after another write");
}

// A file as the earlier plain form wrote it, with a CRLF line and a hand edit.
TEST_F(RegistryTest, PlainFilesReadAsTheyWereWritten) {
  // Escapes are decoded in data but not in these keys and names: "\n" in the Note data becomes a
  // line feed, while "[Software\new\x]" keeps its backslashes. A CR before the line end is dropped
  // and blanks around the equals sign are kept. A backslash at the end of data stays, an unknown
  // escape such as "\q" gives "q", and a line without an equals sign must not disturb the rest.
  WriteText(file_,
            "; settings\n"
            "[Software\\Keil\\µVision2]\r\n"
            "Path=C:\\\\Keil\\\\new\r\n"
            "Note=two\\nlines\\rand a \\\\ backslash\n"
            "\n"
            "[Software\\new\\x]\n"
            "a\\b=1\n"
            " spaced = 2 \n"
            "#hash=3\n"
            "trail=4\\\n"
            "odd=\\q\n"
            "stray line\n");
  const struct {
    const char* key;
    const char* name;
    const char* data;
  } expected[] = {
      {"Software\\Keil\\µVision2", "Path", "C:\\Keil\\new"},
      {"Software\\Keil\\µVision2", "Note", "two\nlines\rand a \\ backslash"},
      {"Software\\new\\x", "a\\b", "1"},
      {"Software\\new\\x", " spaced ", " 2 "},
      {"Software\\new\\x", "#hash", "3"},
      {"Software\\new\\x", "trail", "4\\"},
      {"Software\\new\\x", "odd", "q"},
  };
  // The second pass reads the file after the store has rewritten it, so the conversion must not
  // change a single value.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& e : expected)
      EXPECT_EQ(RegistryRead(e.key, e.name).value_or("<missing>"), e.data) << e.name << ", pass " << pass;
    ASSERT_TRUE(RegistryWrite("Software\\Other", "v", "1")) << "rewrite, then read again";
  }
}

TEST_F(RegistryTest, WriteChangesTheValueAReadReturnsWhenAKeyRepeats) {
  // "[K]" and "[k]" are the same key, and a read returns the first "a", which is 1. A write that
  // changed the second one would seem to succeed while reads still gave 1. "b" stands only in the
  // later section, so a lookup must go on past the first.
  WriteText(file_, "[K]\na=1\n[k]\na=2\nb=3\n");
  ASSERT_EQ(RegistryRead("K", "a").value_or("?"), "1");
  ASSERT_TRUE(RegistryWrite("K", "a", "new"));
  EXPECT_EQ(RegistryRead("K", "a").value_or("?"), "new");
  ASSERT_TRUE(RegistryWrite("K", "c", "4"));
  EXPECT_EQ(RegistryRead("K", "c").value_or("?"), "4");
  EXPECT_EQ(RegistryRead("k", "b").value_or("?"), "3");
}

// A writer that cannot read the file must not replace it with only its own
// value. Root reads any file, so the writer runs as nobody.
TEST_F(RegistryTest, UnreadableFileIsLeftAlone) {
  ASSERT_TRUE(RegistryWrite("K", "a", "1"));
  ASSERT_EQ(chmod(file_.c_str(), 0), 0);
  // Open folders and an open lock file leave the file's own mode as the only obstacle. The writer
  // would be able to replace the file, so it must stop because it cannot read it.
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  ASSERT_EQ(chmod(fs::path(file_).parent_path().c_str(), 0777), 0);
  ASSERT_EQ(chmod((file_ + ".lock").c_str(), 0666), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Exit codes tell the parent what happened: 0 for the expected refusal, 1 for a write that
    // went through, 2 when the user could not be changed, 3 for another error. _exit keeps the
    // forked copy from running the test program's own cleanup.
    if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
    std::string error;
    bool wrote = RegistryWrite("K", "b", "2", &error);
    _exit(wrote ? 1 : error.find("Permission denied") != std::string::npos ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // Without root rights the check below could not read the file either.
  ASSERT_EQ(chmod(file_.c_str(), 0600), 0);
  EXPECT_EQ(RegistryRead("K", "a").value_or("<missing>"), "1");
}

TEST_F(RegistryTest, ReplacingKeepsTheFileMode) {
  ASSERT_TRUE(RegistryWrite("K", "a", "1"));
  // A write puts a new file in place of the old one, so the mode has to be carried over on
  // purpose.
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
  ASSERT_TRUE(RegistryWrite("K", "b", "2"));
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Each write reads the whole file and replaces it, so two writers at once could drop each other's
// values unless they take turns. The 100 values are all different: writer 2 stores 2007 under
// "w2_7".
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kValuesEach = 25;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < kValuesEach; ++i)
        ok &= RegistryWrite("Software\\Norvane\\Test", ValueName(w, i),
                            std::to_string(w * 1000 + i));
      _exit(ok ? 0 : 1);
    }
  }
  for (int w = 0; w < kWriters; ++w) {
    int status = 0;
    // Children are collected in whatever order they finish.
    ASSERT_GT(wait(&status), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kValuesEach; ++i)
      EXPECT_EQ(RegistryRead("Software\\Norvane\\Test", ValueName(w, i))
                    .value_or("missing"),
                std::to_string(w * 1000 + i));
  for (const auto& entry : fs::directory_iterator(fs::path(file_).parent_path()))
    EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << "no temporary left behind";
}

// The pid of a process that has ended and been reaped.
pid_t DeadPid() {
  // The wait matters: an unreaped child would still count as an existing process.
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.find(".tmp.") != std::string::npos) names.push_back(name);
  }
  return names;
}

// Which leftovers the next writer removes: only its own file's temporaries
// whose process is gone.
TEST_F(RegistryTest, NextWriterRemovesOnlyTemporariesOfGoneProcesses) {
  ASSERT_TRUE(RegistryWrite("K", "a", "1"));
  int hold[2];
  ASSERT_EQ(pipe(hold), 0);
  pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    // The child must drop its own copy of the write end, or its read would not end when the test
    // closes the other one.
    close(hold[1]);
    char byte;
    ssize_t ignored = read(hold[0], &byte, 1);  // until the test closes the pipe
    (void)ignored;
    _exit(0);
  }
  close(hold[0]);
  const std::string dead = std::to_string(DeadPid());
  // A leftover goes only if its name is this file's, the rest is a whole pid and that process is
  // gone. A trailing "x", an empty pid and a number too large for 64 bits are no pids, so those
  // files stay.
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {"registry.ini.tmp." + dead, true},
      {"registry.ini.tmp." + std::to_string(live), false},
      {"other.ini.tmp." + dead, false},
      {"registry.ini.tmp." + dead + "x", false},
      {"registry.ini.tmp.", false},
      {"registry.ini.tmp.99999999999999999999", false},
  };
  const std::string folder = fs::path(file_).parent_path().string();
  for (const auto& c : cases) WriteText(folder + "/" + c.name, "left behind");
  EXPECT_TRUE(RegistryWrite("K", "b", "2"));
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(folder + "/" + c.name), c.removed) << c.name;
  // Closing the pipe is what lets the child exit, so it must come before the wait.
  close(hold[1]);
  waitpid(live, nullptr, 0);
}

// Writers killed by SIGKILL the moment their temporary appears (seen with
// inotify), so most die between writing it and the rename. Each new writer
// clears its dead predecessors' temporaries, and the file always holds one
// whole value.
TEST_F(RegistryTest, KilledWritersLeaveNoTemporariesForLong) {
  // The value is 262144 bytes long, which stretches the time between creating the temporary and
  // renaming it.
  const std::string big(1 << 18, 'v');
  ASSERT_TRUE(RegistryWrite("K", "big", big));
  const std::string folder = fs::path(file_).parent_path().string();
  int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch is in place before the first fork, so no writer can create its temporary unseen.
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
  int caught = 0;  // kills that left the victim's temporary behind
  // Whether a kill lands before the rename is a matter of timing, so up to 200 are tried until 10
  // have left a temporary.
  for (int kills = 0; kills < 200 && caught < 10; ++kills) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // This loop ends only by the kill. The changing suffix makes each value differ from the one
      // before.
      for (int i = 0;; ++i) RegistryWrite("K", "big", big + std::to_string(i));
    }
    const std::string own = "registry.ini.tmp." + std::to_string(pid);
    for (bool seen = false; !seen;) {
      pollfd ready{watch, POLLIN, 0};
      ASSERT_EQ(poll(&ready, 1, 10000), 1) << "the writer made no temporary";
      // The bytes are read as inotify_event records, so the buffer needs their alignment.
      alignas(inotify_event) char events[4096];
      ssize_t size = read(watch, events, sizeof events);
      ASSERT_GT(size, 0);
      for (ssize_t at = 0; at < size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        // Events of earlier writers may still be queued; the pid in the name picks out the current
        // one.
        if (event->len > 0 && own == event->name) seen = true;
        // Records vary in length: a fixed header, then len bytes of padded name.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // An unreaped victim would still seem alive, and the next writer would then spare its
    // temporary.
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    std::vector<std::string> left = Temporaries(folder);
    // Each writer clears older leftovers before making its own temporary, so at most the last
    // victim's may remain.
    for (const std::string& name : left) EXPECT_EQ(name, own) << "after kill " << kills;
    if (!left.empty()) ++caught;
    // The suffix depends on when the kill came, so only the common start is compared; a cut-off
    // value would be too short to match.
    ASSERT_EQ(RegistryRead("K", "big").value_or("").compare(0, big.size(), big), 0) << "a whole value";
  }
  close(watch);
  // With no kill in that window the checks above would have proved nothing.
  ASSERT_GT(caught, 0) << "no kill landed between the temporary and the rename";
  // One more write, this time left to finish, must remove the last victim's temporary and leave
  // none of its own.
  ASSERT_TRUE(RegistryWrite("K", "after", "1"));
  EXPECT_TRUE(Temporaries(folder).empty());
}

}  // namespace
