// The registry functions and the Keil installation check over test
// installations: a registry file of the test's own (NORVANE_REGISTRY), a
// Keil root with C51/BIN/C51.EXE copied from the PE fixtures (or built) and
// padded to the size each case needs, and the log each failure leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Converter/driver/KeilCheck.h"
#include "Converter/driver/tests/PeBuilder.h"
#include "Converter/driver/tests/ToolTestUtil.h"
#include "Converter/driver/toolinfo/ToolInfo.h"
#include "platform/Platform.h"

namespace {

using namespace tooltest;
using Args = std::vector<std::string>;

// "\xC2\xB5" is the micro sign in UTF-8. The hex escape ends at the V, which is no hex digit; a
// letter from A to F there would be read as part of the escape.
const char* const kKeilKey = "Software\\Keil\\\xC2\xB5Vision2";

// A registry file and a Keil root of the test's own.
class Installation {
 public:
  // NORVANE_REGISTRY names a file that does not exist yet; the first write to it needs the folder
  // made in the body.
  Installation() : registry_("NORVANE_REGISTRY", scratch_ / "config/registry.ini") {
    fs::create_directories(scratch_ / "config");
  }

  std::string root() const { return scratch_ / "Keil root"; }
  std::string log() const { return scratch_ / "config/c51_err.log"; }
  std::string registryFile() const { return scratch_ / "config/registry.ini"; }
  const ScratchFolder& scratch() const { return scratch_; }

  // A failed ASSERT leaves this function alone: the failure is recorded, but the calling set-up
  // goes on to its next statement.
  void registerRoot(const std::string& text) { ASSERT_TRUE(platform::RegistryWrite(kKeilKey, "Path", text)); }

  // Puts `bytes` at `relative` under the root, padded with zeros to `size`.
  std::string installCompiler(const std::string& bytes, uintmax_t size,
                              const std::string& relative = "C51/BIN/C51.EXE") {
    const std::string path = root() + "/" + relative;
    writeFile(path, bytes);
    // The resize cuts as well as pads, so `size` must not be below the length of `bytes` or the
    // end of the image is lost.
    fs::resize_file(path, size);
    return path;
  }

 private:
  // Must stay declared before registry_, whose initializer takes its path from this folder.
  // Destruction runs the other way, so the variable's scope ends while the folder still stands.
  ScratchFolder scratch_;
  ScopedEnv registry_;
};

std::string fixtureBytes(const char* name) { return readFile(peFixture(name)); }

std::string builtVersion(const std::u16string& version) {
  const pebuild::Bytes bytes = pebuild::build(false, pebuild::versionInfo({{u"ProductVersion", version}})).bytes;
  // Copying by iterators keeps the zero bytes of the image; a copy from a C string would stop at
  // the first one.
  return std::string(bytes.begin(), bytes.end());
}

// The lines every log has after its first, as this machine fills them.
Args systemLines() {
  struct utsname names;
  // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
  EXPECT_EQ(::uname(&names), 0);
  unsigned major = 0, minor = 0, build = 0;
  // Reading stops at the first mismatch and the rest stay 0: "5.15.0-91-generic" gives 5, 15 and
  // 0, while "6.1-rc2" gives 6, 1 and 0.
  std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
  // The check runs inside this test program, so the folder expected in the log is that of the
  // test's own executable, with its links resolved.
  const std::string program = fs::canonical("/proc/self/exe").parent_path().string() + "/";
  // The empty first element is the blank line below the sentence of the failure kind; a log of an
  // unknown kind begins with it.
  return {"",
          "System Information:",
          "===================",
          "dwOSVersionInfoSize=148",
          "dwMajorVersion=" + std::to_string(major),
          "dwMinorVersion=" + std::to_string(minor),
          "dwBuildNumber=" + std::to_string(build),
          "dwPlatformId=0",
          std::string("szCSDVersion=") + names.version,
          "",
          "Norvane EC++ Binary Folder = '" + program + "'"};
}

// Indexed by failure kind, so the order matters. Entry 0 only fills the place of a passed check,
// which leaves no log.
const char* const kKindLines[] = {
    "",
    "Keil uVision2 either is not installed or badly installed on your PC.",
    "Information about 'c51.exe' could not be obtained. This file either does not exist or corrupted.",
    "The specified 'c51.exe' could not be used by Norvane EC++. Make sure you have Keil uVision2 "
    "evaluation whose version is 6.22 or later.",
    "Reading of 'c51.exe' failed due to unknown reason.",
};

// `kind` must be 1 to 4, as the index is not checked. `folderLines` is empty for kinds 1 and 2,
// whose logs end with the binary folder.
Args expectedLog(int kind, const Args& folderLines) {
  Args out{kKindLines[kind]};
  for (const std::string& line : systemLines()) out.push_back(line);
  for (const std::string& line : folderLines) out.push_back(line);
  return out;
}

TEST(KeilCheck, Installations) {
  struct Case {
    const char* name;
    // Sets the installation up; returns the lines after the folder line.
    std::function<Args(Installation&)> setUp;
    int kind;  // 0: the check passes
  };
  const Case cases[] = {
      {"no key", [](Installation&) { return Args{}; }, 1},
      {"no C51.EXE", [](Installation& i) { i.registerRoot(i.root()); return Args{}; }, 2},
      {"737,279 bytes", [](Installation& i) {
         i.registerRoot(i.root());
         // One byte under the smallest size that passes, 737,280 (720 * 1024). The version is the
         // same in both cases, so size alone decides. The last log line is the size in
         // hexadecimal: 737,279 is B3FFF.
         i.installCompiler(fixtureBytes("c51-623-pe32.exe"), 737279);
         return Args{"Keil uVision2 Folder = '" + i.root() + "'", "Version of C51 = 6.23", "3. B3FFF"};
       }, 3},
      {"737,280 bytes", [](Installation& i) {
         i.registerRoot(i.root());
         i.installCompiler(fixtureBytes("c51-623-pe32.exe"), 737280);
         return Args{};
       }, 0},
      {"version 5.50", [](Installation& i) {
         i.registerRoot(i.root());
         i.installCompiler(fixtureBytes("c51-550-pe32plus.exe"), 800000);
         return Args{"Keil uVision2 Folder = '" + i.root() + "'", "Version of C51 = 5.50", "3. C3500"};
       }, 3},
      {"version 6.0", [](Installation& i) {
         i.registerRoot(i.root());
         i.installCompiler(builtVersion(u"6.0"), 737280);
         return Args{};
       }, 0},
      {"version 9.01", [](Installation& i) {
         i.registerRoot(i.root());
         i.installCompiler(fixtureBytes("c51-901-pe32.exe"), 737280);
         return Args{};
       }, 0},
      {"version 10.0 begins with 1", [](Installation& i) {
         i.registerRoot(i.root());
         // Refused at a size at which 6.0 passes, so a check that compared versions as numbers
         // would break this case.
         i.installCompiler(builtVersion(u"10.0"), 737280);
         return Args{"Keil uVision2 Folder = '" + i.root() + "'", "Version of C51 = 10.0", "3. B4000"};
       }, 3},
      {"no version resource", [](Installation& i) {
         i.registerRoot(i.root());
         i.installCompiler(fixtureBytes("c51-noversion-pe32plus.exe"), 737280);
         return Args{"Keil uVision2 Folder = '" + i.root() + "'", "Version of C51 = ", "3. B4000"};
       }, 3},
      {"no ProductVersion string", [](Installation& i) {
         i.registerRoot(i.root());
         i.installCompiler(fixtureBytes("c51-noproduct-pe32plus.exe"), 737280);
         return Args{"Keil uVision2 Folder = '" + i.root() + "'", "Version of C51 = ", "3. B4000"};
       }, 3},
      {"root with '\\', a trailing separator, files in lower case", [](Installation& i) {
         std::string root = i.root() + "\\";
         // Turns the separators inside the path too, so the stored root has no '/' left and the
         // check must translate it before it can open anything.
         for (char& c : root) c = c == '/' ? '\\' : c;
         i.registerRoot(root);
         i.installCompiler(fixtureBytes("c51-623-pe32.exe"), 737280, "c51/bin/c51.exe");
         return Args{};
       }, 0},
      {"root in quotes", [](Installation& i) {
         // The quotes count as part of the path: the compiler is in place, yet the result is the
         // same as for a missing one.
         i.registerRoot("\"" + i.root() + "\"");
         i.installCompiler(fixtureBytes("c51-623-pe32.exe"), 737280);
         return Args{};
       }, 2},
      {"C51.EXE is a folder", [](Installation& i) {
         i.registerRoot(i.root());
         fs::create_directories(i.root() + "/C51/BIN/C51.EXE");
         struct stat info;
         ::stat((i.root() + "/C51/BIN/C51.EXE").c_str(), &info);
         // The size of a folder depends on the file system, so the expected line is computed: 4096
         // bytes would give "3. 1000". The name exists, hence kind 3 and not 2.
         char hex[32];
         std::snprintf(hex, sizeof hex, "3. %llX", static_cast<unsigned long long>(info.st_size));
         return Args{"Keil uVision2 Folder = '" + i.root() + "'", "Version of C51 = ", hex};
       }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation;
    // An old log shows both outcomes: a passed check has to remove it, and a failed one has to
    // replace it, since text added at its end would not match the expected lines.
    writeFile(installation.log(), "a log of an earlier check\n");
    // Must come before the check. The lines are made here because they contain this installation's
    // own root.
    const Args folderLines = c.setUp(installation);
    const bool passed = checkKeilInstallation();
    EXPECT_EQ(passed, c.kind == 0);
    if (c.kind == 0) {
      EXPECT_FALSE(fs::exists(installation.log()));
    } else {
      EXPECT_EQ(lines(readFile(installation.log())), expectedLog(c.kind, folderLines));
    }
  }
}

// A C51.EXE that cannot be read: as root every file is readable, so the
// check then runs in a child that has given up root for "nobody".
TEST(KeilCheck, UnreadableCompiler) {
  Installation installation;
  installation.registerRoot(installation.root());
  const std::string path = installation.installCompiler(fixtureBytes("c51-623-pe32.exe"), 737280);
  ::chmod(path.c_str(), 0);
  ::chmod(installation.scratch().path().c_str(), 0755);
  ::chmod((installation.scratch() / "config").c_str(), 0777);
  ::chmod(installation.registryFile().c_str(), 0644);
  // The modes set above let another user enter the scratch folder, read the registry file and
  // create the log in "config"; only the compiler stays closed.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is changed, the process may no longer change its group.
    // Exit code 2 keeps a failed change apart from a passed (0) or refused (1) check.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(checkKeilInstallation() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(lines(readFile(installation.log())),
            expectedLog(4, {"Keil uVision2 Folder = '" + installation.root() + "'", "Version of C51 = ",
                            "'" + path + "' does not exist."}));
}

TEST(KeilCheck, LogOfAnyKind) {
  Installation installation;
  logC51Failure(9);  // no first line for an unknown kind
  // Compared with systemLines() directly, as expectedLog() has no entry for kind 9.
  EXPECT_EQ(lines(readFile(installation.log())), systemLines());
  // A log that cannot be created is skipped.
  ScopedEnv registry("NORVANE_REGISTRY", installation.scratch() / "no folder/registry.ini");
  // The kind is a known one here, so the missing folder is the only obstacle; it must not be
  // created for the log either.
  logC51Failure(1);
  EXPECT_FALSE(fs::exists(installation.scratch() / "no folder"));
}

TEST(ReadRegistry, BadStoresGiveFalse) {
  ScratchFolder scratch;
  const std::string file = scratch / "registry.ini";
  struct Case {
    const char* name;
    // An empty string is a case of its own: the file exists but holds nothing.
    std::optional<std::string> contents;  // nothing: no file
  };
  const Case cases[] = {
      {"missing file", std::nullopt},
      {"empty file", ""},
      {"malformed file", "[[[\n=\x01\xff\n[Software\\Keil\n"},
      {"key without the value", "[Software\\Keil\\\xC2\xB5Vision2]\nOther=x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    if (c.contents) writeFile(file, *c.contents);
    ScopedEnv registry("NORVANE_REGISTRY", file);
    // A marker that is neither null nor a real buffer: it shows that a failed read leaves `out`
    // untouched. It is only compared, not dereferenced.
    char* out = reinterpret_cast<char*>(0x1);
    std::string key = kKeilKey;
    EXPECT_FALSE(ReadRegistry(key.data(), out));
    EXPECT_EQ(out, reinterpret_cast<char*>(0x1));
    // The key is never created: the file stays as it was.
    EXPECT_EQ(fs::exists(file), c.contents.has_value());
    if (c.contents) {
      // Compares the bytes, so a store that was rewritten in a tidier form would fail too.
      EXPECT_EQ(readFile(file), *c.contents);
    }
  }
  ScopedEnv folder("NORVANE_REGISTRY", scratch.path());
  char* out = nullptr;
  std::string key = kKeilKey;
  EXPECT_FALSE(ReadRegistry(key.data(), out)) << "a folder as the file";
  EXPECT_FALSE(ReadRegistry(nullptr, out));
}

TEST(ReadRegistry, ValuesOfAnyLength) {
  ScratchFolder scratch;
  ScopedEnv registry("NORVANE_REGISTRY", scratch / "registry.ini");
  // An empty value is still a successful read with a buffer to free. 258 and 259 take 259 and 260
  // bytes with the terminator, and 5000 shows that a long value is not cut.
  for (size_t length : {size_t{0}, size_t{1}, size_t{258}, size_t{259}, size_t{5000}}) {
    SCOPED_TRACE(length);
    const std::string value = std::string(length, 'k');
    ASSERT_TRUE(platform::RegistryWrite(kKeilKey, "Path", value));
    char* out = nullptr;
    std::string key = kKeilKey;
    ASSERT_TRUE(ReadRegistry(key.data(), out));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), value);
    // The buffer belongs to the caller after a successful read and is released with FreeArray.
    FreeArray(out);
  }
  // Null is accepted, so a caller whose pointer was null before a failed read can free it without
  // a test.
  FreeArray(nullptr);
}

}  // namespace
