/*
 * Checks how a file path is rewritten relative to a base folder, recased, shortened or reduced to
 * some of its parts, according to flag bits. A table covers Windows and Linux forms, further tests
 * try extreme lengths and compare random paths with the realpath command, and the last test
 * follows messages through msg_out into an output window. There the displayed text changes while
 * the stored file name must not.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "ide/project/tests/TestHelpers.h"
#include "ide/project/FormatPath.h"
#include "ide/shell/core/OutputWindow.h"

namespace ide {
namespace {

constexpr int kOutputWindow = 0x64;  // relative folder, lower-case folder, name and extension
static_assert(kFpOutputWindow == kOutputWindow);

struct Case {
  const char* path;
  const char* base;
  // Counts one place more than the text may use: 20 allows 19 characters, so /.../src/main.c fits
  // but /.../deep/src/main.c, with 20, does not. Zero stands for 260.
  std::size_t length;
  int flags;
  // Relative paths are resolved against this folder, and an empty base falls back to it. For a
  // relative path it must itself be absolute, or there is no result.
  const char* current;
  const char* expected;  // nullptr: nothing
};

// Folder names are compared with case even in Windows forms: C:\prj against C:\Prj climbs two
// levels. In the two rows with 0x100 the shorter form comes back: /p/q/r/s.c instead of
// ../../../../s.c, but r/s.c instead of /p/q/r/s.c.
TEST(FormatPath, Table) {
  const Case cases[] = {
      // Windows forms
      {"C:\\prj\\src\\Main.C", "C:\\prj\\obj", 0, kOutputWindow, "C:\\", "..\\src\\main.c"},
      {"C:\\prj\\src\\Main.C", "C:\\prj\\obj\\", 0, kOutputWindow, "C:\\", "..\\src\\main.c"},
      {"C:\\prj\\obj\\X.A51", "C:\\prj\\obj", 0, kOutputWindow, "C:\\", "x.a51"},
      {"D:\\lib\\Y.LIB", "C:\\prj\\obj", 0, kOutputWindow, "C:\\", "d:\\lib\\y.lib"},
      {"D:\\lib\\Y.LIB", "C:\\prj\\obj", 0, 0x20 | 0x80, "C:\\", "D:\\lib\\Y.LIB"},
      {"C:\\prj\\src\\a.c", "C:\\Prj\\obj", 0, kOutputWindow, "C:\\", "..\\..\\prj\\src\\a.c"},
      {"src\\A.c", "C:\\prj\\obj", 0, kOutputWindow, "C:\\prj", "..\\src\\a.c"},
      {"C:\\prj\\Src\\Main.C", "", 0, 0x10 | 0x08 | 0x80, "C:\\", "C:\\PRJ\\SRC\\MAIN.C"},
      {"c:\\prj\\Main.C", "", 0, 0x01 | 0x10 | 0x40 | 0x200, "C:\\", "c:\\prj\\main"},
      {"c:\\prj\\Main.C", "", 0, 0x02 | 0x10 | 0x40, "C:\\", "\\prj\\main.c"},
      // Linux forms
      {"/prj/src/Main.C", "/prj/obj", 0, kOutputWindow, "/", "../src/main.c"},
      {"/prj/src/Main.C", "/prj/obj/", 0, kOutputWindow, "/", "../src/main.c"},
      {"/prj/obj/sub/X.c", "/prj/obj", 0, kOutputWindow, "/", "sub/x.c"},
      {"src/a.c", "/prj/obj", 0, kOutputWindow, "/prj", "../src/a.c"},
      {"./x/../a.c", "", 0, kOutputWindow, "/prj/obj", "a.c"},
      {"/prj/ob/a.c", "/prj/obj", 0, kOutputWindow, "/", "../ob/a.c"},
      {"/a//b///c.c", "/a/b", 0, kOutputWindow, "/", "c.c"},
      {"/p/q/r/s.c", "/p/q/r/t/u/v/w", 0, 0x100 | 0x40, "/", "/p/q/r/s.c"},
      {"/p/q/r/s.c", "/p/q", 0, 0x100 | 0x40, "/", "r/s.c"},
      {"/p/q/s.c", "/p", 0, 0x40, "/", "s.c"},
      {"/p/q/s.c", "/p", 0, 0x20, "/", "q/"},
      {"/home/user/projects/deep/src/main.c", "", 20, 0x10 | 0x40, "/", "/.../src/main.c"},
      {"/home/user/projects/deep/src/main.c", "", 12, 0x10 | 0x40, "/", "/.../main.c"},
      {"/home/user/projects/deep/src/verylongname.c", "", 10, 0x10 | 0x40, "/", "/verylong"},
      {"C:\\home\\user\\projects\\deep\\src\\main.c", "", 20, 0x10 | 0x40, "C:\\", "\\...\\src\\main.c"},
      // Nothing
      {"", "/p", 0, kOutputWindow, "/", nullptr},
      {"/p/a.c", "/p", 0, 0, "/", nullptr},
      {"a.c", "/p", 0, kOutputWindow, "", nullptr},
      {"a.c", "/p", 0, kOutputWindow, "relative/folder", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = FormatPath(c.path, c.base, c.length, c.flags, c.current);
    if (!c.expected) {
      EXPECT_FALSE(got.has_value()) << c.path;
    } else {
      // Has to be an ASSERT, since the next line dereferences the optional.
      ASSERT_TRUE(got.has_value()) << c.path;
      EXPECT_EQ(*got, c.expected) << c.path << " flags " << c.flags;
    }
  }
}

TEST(FormatPath, LongAndDotLadenPathsStayWithinTheLength) {
  std::string longPath = "/" + std::string(5000, 'a') + "/b.c";
  for (std::size_t length : {0u, 1u, 2u, 7u, 100u, 260u}) {
    auto got = FormatPath(longPath, "/x", length, 0x1FF, "/");
    ASSERT_TRUE(got.has_value());
    // With length 1 the bound is 0, so the result is an empty string that still counts as a value.
    EXPECT_LE(got->size(), (length ? length : 260) - 1);
  }
  std::string dots;
  for (int i = 0; i < 2000; ++i) dots += "../";
  // Climbing stops at the root, so the path becomes /a.c, which is ../a.c seen from /p. The input
  // of about 6000 characters is not cut, because the limit applies to the result.
  auto got = FormatPath(dots + "a.c", "/p", 0, kOutputWindow, "/q/r");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "../a.c");
}

// realpath -s -m --relative-to gives the same relative forms for lower-case paths.
TEST(FormatPath, RelativeFormsAgreeWithRealpath) {
  // A fixed seed repeats the same paths on every run, so a failure can be reproduced.
  std::mt19937 rng(61);
  // ob and objx sit beside obj to catch a comparison by text prefix instead of by whole folder
  // names. The modulus 7 below must match the number of names.
  const char* names[] = {"a", "b", "src", "obj", "x y", "ob", "objx"};
  auto randomPath = [&](int depth) {
    std::string p;
    for (int i = 0; i < depth; ++i) p += std::string("/") + names[rng() % 7];
    return p;
  };
  for (const std::string base : {"/prj/obj", "/a/b/c", "/"}) {
    std::vector<std::string> paths;
    std::string command = "realpath -s -m --relative-to='" + base + "'";
    for (int i = 0; i < 60; ++i) {
      paths.push_back(randomPath(1 + static_cast<int>(rng() % 4)) + "/f" + std::to_string(i) + ".c");
      command += " '" + paths.back() + "'";
    }
    // One realpath call handles all 60 paths and prints a line for each in argument order, which
    // lets the loop below pair lines with paths.
    std::istringstream lines(test::RunCommand(command));
    std::string line;
    for (const std::string& p : paths) {
      ASSERT_TRUE(std::getline(lines, line)) << command;
      // A missing result turns into "?" and shows up as a mismatch.
      EXPECT_EQ(FormatPath(p, base, 0, 0x20 | 0x40, "/").value_or("?"), line) << p << " base " << base;
    }
  }
}

// The output window as the frame sets it up: msg_out's forms C and F show
// their files through the path formatter with the project folder as base,
// given with or without its trailing separator; the record keeps the file.
TEST(FormatPath, TheOutputWindowsFormsShowPathsThroughIt) {
  struct Row {
    const char* file;  // the form's file
    const char* shownF;  // form F's line (type 2, tool sdcc, line 7, "bad")
  };
  const Row rows[] = {
      {"/prj/Work/Src/Main.C", "ERROR(sdcc:777):src/main.c(7):bad"},
      {"/prj/Work/main.c", "ERROR(sdcc:777):main.c(7):bad"},
      {"/prj/Other/X.C", "ERROR(sdcc:777):../other/x.c(7):bad"},
      {"/elsewhere/deep/Y.c", "ERROR(sdcc:777):../../elsewhere/deep/y.c(7):bad"},
      {"Src/Rel.c", "ERROR(sdcc:777):src/rel.c(7):bad"},
      {"/prj/Work/./a/../B.c", "ERROR(sdcc:777):b.c(7):bad"},
  };
  // Both spellings of the folder must give identical lines.
  for (const char* folder : {"/prj/Work", "/prj/Work/"}) {
    CQueueUiThread ui;
    COutputWindow window(ui);
    window.SetPathForm(OutputWindowPath);
    window.SetProjectFolder(folder);
    SetOutputWindow(&window);
    for (const Row& row : rows) msg_out(MSG_ERROR, "sdcc", 0, row.file, 7, "bad");
    // Line number 0 leaves out the parenthesised number, and MSG_TEXT adds no ERROR prefix.
    msg_out(MSG_TEXT, "c51", 1, "/prj/Work/Sub/A.c", 0, " compiled");
    // This form receives only text, so the path has to be found in it; the blank after the second
    // colon is dropped from the displayed line.
    msg_out("/prj/Work/Src/A.c:5: missing ;");
    // The window is local to this loop pass, so the global pointer must be cleared before the
    // window is destroyed.
    SetOutputWindow(nullptr);
    ui.RunPending();
    window.Flush();
    const auto& lines = window.Tab(0).Lines();
    // Guards the indexing below, which reaches two lines past the rows.
    ASSERT_EQ(lines.size(), std::size(rows) + 2) << folder;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      EXPECT_EQ(lines[i].text, rows[i].shownF) << folder << " " << rows[i].file;
      EXPECT_EQ(lines[i].file, rows[i].file);
    }
    EXPECT_EQ(lines[std::size(rows)].text, "sub/a.c compiled") << folder;
    EXPECT_EQ(lines[std::size(rows) + 1].text, "src/a.c:5:missing ;") << folder;
  }
  // Without a project the path shows as given.
  EXPECT_EQ(OutputWindowPath("/prj/Src/Main.C", ""), "/prj/Src/Main.C");
}

}  // namespace
}  // namespace ide
