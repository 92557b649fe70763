#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// "w<writer>_<index>", built without operator+ on temporaries, which GCC 12
// flags with a false -Wrestrict warning in optimised builds.
std::string ValueName(int writer, int index) {
  char name[32];
  std::snprintf(name, sizeof name, "w%d_%d", writer, index);
  return name;
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/norvane-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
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
  EXPECT_EQ(RegistryRead("software\\keil\\µVision2", "PATH").value_or("?"), "C:\\Keil");
  EXPECT_EQ(RegistryRead("Software\\Norvane\\IDE", "Text").value_or("?"), "two\nlines = and \\ backslash");
  EXPECT_EQ(RegistryRead("Software\\Norvane\\IDE", "Empty").value_or("?"), "");
  ASSERT_TRUE(RegistryWrite("SOFTWARE\\KEIL\\µVision2", "path", "/new"));
  EXPECT_EQ(RegistryRead("Software\\Keil\\µVision2", "Path").value_or("?"), "/new") << "overwrites, no twin";
  EXPECT_TRUE(RegistryDelete("Software\\Keil\\µVision2", "Path"));
  EXPECT_FALSE(RegistryRead("Software\\Keil\\µVision2", "Path").has_value());
  EXPECT_FALSE(RegistryDelete("Software\\Keil\\µVision2", "Path")) << "already gone";
}

TEST_F(RegistryTest, RefusesNamesThatWouldBreakTheFile) {
  std::string error;
  EXPECT_FALSE(RegistryWrite("Key", "a=b", "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(RegistryWrite("Key]\n[Other", "a", "x"));
  EXPECT_FALSE(RegistryWrite("", "a", "x"));
}

TEST_F(RegistryTest, ReplacingKeepsTheFileMode) {
  ASSERT_TRUE(RegistryWrite("K", "a", "1"));
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
  ASSERT_TRUE(RegistryWrite("K", "b", "2"));
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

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

}  // namespace
