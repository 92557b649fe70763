// File-name texts: recorded names split at either separator or a drive
// colon, joins without a doubled separator, and the case-blind literal
// lookup of a name in a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "debug/engine/Pathwise.h"
#include "debug/engine/tests/TempFolder.h"

namespace {

using pathwise::FileNamePart;
using pathwise::FindInFolder;
using pathwise::JoinPath;
using pathwise::SplitPath;

TEST(FileNames, SplitsRecordedNames) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"MAIN.C", "", "MAIN.C"},
      {"C:\\SRC\\MAIN.C", "C:\\SRC\\", "MAIN.C"},
      {"C:MAIN.C", "C:", "MAIN.C"},
      {"/home/u/src/main.c", "/home/u/src/", "main.c"},
      {"src\\sub/util.c", "src\\sub/", "util.c"},
      {"folder/", "folder/", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string folder, name;
    SplitPath(c.path, folder, name);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
  }
}

TEST(FileNames, JoinsWithOneSeparator) {
  EXPECT_EQ(JoinPath("/src/", "a.c"), "/src/a.c");
  EXPECT_EQ(JoinPath("/src", "a.c"), "/src/a.c");
  EXPECT_EQ(JoinPath("C:\\SRC\\", "A.C"), "C:\\SRC\\A.C");
  EXPECT_EQ(JoinPath("", "a.c"), "a.c");
}

TEST(FileNames, FindsNamesLiterallyWithoutRegardToCase) {
  TempFolder dir;
  dir.Write("main.c", "x");
  dir.Write("star*.c", "x");
  std::filesystem::create_directory(dir.path + "Sub.c");
  EXPECT_EQ(FindInFolder(dir.path, "MAIN.C"), "main.c");
  EXPECT_EQ(FindInFolder(dir.path, "main.c"), "main.c");
  EXPECT_EQ(FindInFolder(dir.path, "star*.c"), "star*.c");
  // No pattern matching: "*" and "?" match only themselves.
  EXPECT_EQ(FindInFolder(dir.path, "*.c"), "");
  EXPECT_EQ(FindInFolder(dir.path, "mai?.c"), "");
  // Folders and names with separators are never files of the folder.
  EXPECT_EQ(FindInFolder(dir.path, "sub.c"), "");
  EXPECT_EQ(FindInFolder(dir.path, "../main.c"), "");
  EXPECT_EQ(FindInFolder(dir.path + "missing/", "main.c"), "");
}

TEST(FileNames, PrefersTheExactNameAmongCaseVariants) {
  TempFolder dir;
  dir.Write("Util.c", "a");
  dir.Write("util.c", "b");
  EXPECT_EQ(FindInFolder(dir.path, "util.c"), "util.c");
  EXPECT_EQ(FindInFolder(dir.path, "Util.c"), "Util.c");
  std::string other = FindInFolder(dir.path, "UTIL.C");
  EXPECT_TRUE(other == "util.c" || other == "Util.c") << other;
}

TEST(FileNames, AFolderCacheAnswersAsFindInFolder) {
  TempFolder dir;
  dir.Write("Main.C", "x");
  dir.Write("sub.C", "x");
  std::filesystem::create_directory(dir.path + "SUB.c");  // a folder of the same name, other case
  pathwise::FolderCache cache;
  for (const char* name : {"main.c", "MAIN.C", "Main.C", "sub.c", "SUB.C", "none.c", "*.C", "../Main.C"})
    EXPECT_EQ(cache.Find(dir.path, name), FindInFolder(dir.path, name)) << name;
  EXPECT_EQ(cache.Find(dir.path, "SUB.c"), "sub.C");  // the file, not the folder
  // A file added after the folder was read is still found by its own name.
  dir.Write("late.c", "x");
  EXPECT_EQ(cache.Find(dir.path, "late.c"), "late.c");
  EXPECT_EQ(cache.Find(dir.path + "missing/", "main.c"), "");
}

}  // namespace
