// The source search paths: entry order and kinds, source path texts split at
// ";" and resolved against the module path without changing the process's
// folder, the module path, finding files, and the path text copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug/engine/Pathwise.h"
#include "debug/engine/tests/TempFolder.h"
#include "platform/ProgramPath.h"

namespace {

// getcwd leaves out the trailing slash except at the root, so it is added here: "/work" becomes
// "/work/" and "/" stays as it is. Callers can then append a piece such as "rel/" directly.
std::string Cwd() {
  char buffer[4096];
  EXPECT_NE(::getcwd(buffer, sizeof buffer), nullptr);
  std::string folder = buffer;
  if (folder.back() != '/') folder += '/';
  return folder;
}

// Entries as "TYPE:FOLDER".
std::vector<std::string> Entries(const TPathCollection& paths) {
  // The index order is kept because the tests compare it as the search order. The type numbers
  // seen in the expectations are 0 for the program's folder, 1 for the root placeholder, 2 for a
  // source path and 3 for the module path.
  std::vector<std::string> out;
  for (int i = 0; i < paths.GetPathNum(); ++i)
    out.push_back(std::to_string(paths.GetPathType(i)) + ":" + paths.GetPathToFind(i));
  return out;
}

// A collection as a debug session has it after loading a program in `moduleFolder`.
void InitWithModulePath(TPathCollection& paths, std::string moduleFolder) {
  // The folder is taken by value because SetAbsModulePath changes its argument in place, and a
  // caller's literal could not bind to it. InitColl runs first, so the program folder and the
  // placeholder stand ahead of the module entry.
  paths.InitColl();
  ASSERT_EQ(paths.SetAbsModulePath(moduleFolder), EC_OK);
}

// The literal "X:\\\\" is X: followed by two backslashes. The working path is that same
// placeholder entry, and it becomes null once the collection is emptied. An index just past the
// end or below zero gives null too.
TEST(PathCollection, InitAddsTheProgramFolderAndTheRootPlaceholder) {
  TPathCollection paths;
  paths.InitColl();
  EXPECT_EQ(Entries(paths), (std::vector<std::string>{"0:" + platform::RunningProgramFolder(), "1:X:\\\\"}));
  EXPECT_STREQ(paths.GetWorkingPath(), "X:\\\\");
  EXPECT_EQ(paths.GetPathToFind(2), nullptr);
  EXPECT_EQ(paths.GetPathToFind(-1), nullptr);
  paths.RemoveAllPathes();
  EXPECT_EQ(paths.GetPathNum(), 0);
  EXPECT_EQ(paths.GetWorkingPath(), nullptr);
}

// Source entries go ahead of entries that were already there, which is why the module path, set
// earlier, still ends up last. The two blanks before "lib" are dropped.
TEST(PathCollection, SourcePathsGoFirstResolvedAgainstTheModulePath) {
  const std::string before = Cwd();
  TPathCollection paths;
  InitWithModulePath(paths, "/work/prog");
  ASSERT_EQ(paths.SetSourcePath("src;  lib"), EC_OK);
  EXPECT_EQ(Entries(paths), (std::vector<std::string>{"2:/work/prog/src/", "2:/work/prog/lib/",
                                                      "0:" + platform::RunningProgramFolder(), "1:X:\\\\",
                                                      "3:/work/prog/"}));
  EXPECT_EQ(Cwd(), before);  // the process's folder never moves
}

// Backslashes count as separators, a closing slash is not doubled, and "." and ".." are resolved
// by text: "../up" under /m gives /up/. Blanks are cut at the front of a piece but kept inside and
// at its end.
TEST(PathCollection, SourcePathPiecesAreResolvedOneByOne) {
  struct Case {
    const char* text;
    std::vector<std::string> folders;  // the source path entries, in order
  } cases[] = {
      {"a", {"/m/a/"}},
      {"a/", {"/m/a/"}},
      {"\tsub\\dir", {"/m/sub/dir/"}},
      {"/abs/x;\\abs\\y", {"/abs/x/", "/abs/y/"}},
      {"../up;./here;a/../b", {"/up/", "/m/here/", "/m/b/"}},
      {";;a;; ;\t;b;", {"/m/a/", "/m/b/"}},  // empty and blank pieces are skipped
      {"", {}},
      {"name with blanks ;x", {"/m/name with blanks /", "/m/x/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh collection without InitColl holds just the module entry and the pieces of this case,
    // so nothing carries over from the case before.
    TPathCollection paths;
    std::string module = "/m";
    ASSERT_EQ(paths.SetAbsModulePath(module), EC_OK);
    ASSERT_EQ(paths.SetSourcePath(c.text), EC_OK);
    std::vector<std::string> folders;
    for (int i = 0; i < paths.GetPathNum(); ++i)
      if (paths.GetPathType(i) == PT_SOURCE) folders.push_back(paths.GetPathToFind(i));
    EXPECT_EQ(folders, c.folders);
  }
}

// Index 0 is the new piece, since source entries stand before the two that InitColl added.
TEST(PathCollection, WithoutAModulePathRelativePiecesUseTheCurrentFolder) {
  TPathCollection paths;
  paths.InitColl();
  ASSERT_EQ(paths.SetSourcePath("rel"), EC_OK);
  EXPECT_STREQ(paths.GetPathToFind(0), (Cwd() + "rel/").c_str());
}

TEST(PathCollection, ASecondSourcePathReplacesTheFirst) {
  TPathCollection paths;
  InitWithModulePath(paths, "/m/");
  ASSERT_EQ(paths.SetSourcePath("one;two;three"), EC_OK);
  ASSERT_EQ(paths.SetSourcePath("four"), EC_OK);
  EXPECT_EQ(Entries(paths), (std::vector<std::string>{"2:/m/four/", "0:" + platform::RunningProgramFolder(),
                                                      "1:X:\\\\", "3:/m/"}));
  // This drops the source entries together with the stored text. The program folder, the
  // placeholder and the module path remain, and MakeFindPath then overwrites "untouched" with an
  // empty string.
  paths.FreeSourcePath();
  EXPECT_EQ(paths.GetPathNum(), 3);
  char text[16] = "untouched";
  paths.MakeFindPath(text, sizeof text);
  EXPECT_STREQ(text, "");
}

TEST(PathCollection, ALongSourcePathKeepsEveryPieceWhole) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    std::string piece = "folder_number_" + std::to_string(i);
    text += piece + ";";
    expected.push_back("/m/" + piece + "/");
  }
  // The 40 pieces make 670 characters: ten of 16 and thirty of 17, each with its ";". The check
  // keeps the text longer than 255 should the pieces be changed, as a short text would not test
  // the length.
  ASSERT_GT(text.size(), 255u);
  TPathCollection paths;
  std::string module = "/m/";
  paths.SetAbsModulePath(module);
  ASSERT_EQ(paths.SetSourcePath(text.c_str()), EC_OK);
  std::vector<std::string> folders;
  for (int i = 0; i < paths.GetPathNum(); ++i)
    if (paths.GetPathType(i) == PT_SOURCE) folders.push_back(paths.GetPathToFind(i));
  EXPECT_EQ(folders, expected);
  // One byte more than the text leaves room for the terminator. The copy is compared with the text
  // as it was given, with its last ";", and not with the resolved folders.
  std::vector<char> copy(text.size() + 1);
  paths.MakeFindPath(copy.data(), copy.size());
  EXPECT_EQ(std::string(copy.data()), text);
}

// The failure discards more than the bad piece: "ok", which comes before it in the same text, and
// "kept" from the earlier call are both gone. The other three entries stay in their order.
TEST(PathCollection, APieceThatCannotBeMadeAbsoluteRemovesEverySourcePath) {
  TPathCollection paths;
  InitWithModulePath(paths, "/m/");
  ASSERT_EQ(paths.SetSourcePath("kept"), EC_OK);
  std::string tooLong = "ok;" + std::string(5000, 'x');
  EXPECT_EQ(paths.SetSourcePath(tooLong.c_str()), 7);
  EXPECT_EQ(Entries(paths), (std::vector<std::string>{"0:" + platform::RunningProgramFolder(), "1:X:\\\\", "3:/m/"}));
}

TEST(PathCollection, TheModulePathGetsItsSeparatorAndIsReplaced) {
  TPathCollection paths;
  paths.InitColl();
  std::string first = "/data/one";
  ASSERT_EQ(paths.SetAbsModulePath(first), EC_OK);
  EXPECT_EQ(first, "/data/one/");  // changed in place
  std::string second = "/data/two/";
  ASSERT_EQ(paths.SetAbsModulePath(second), EC_OK);
  EXPECT_EQ(Entries(paths), (std::vector<std::string>{"0:" + platform::RunningProgramFolder(), "1:X:\\\\",
                                                      "3:/data/two/"}));
  // An empty module path is refused before it can do harm to the entry in place: the count stays 3
  // and index 2 still holds "/data/two/".
  std::string empty;
  EXPECT_EQ(paths.SetAbsModulePath(empty), EC_FAIL);
  EXPECT_EQ(paths.GetPathNum(), 3);
  EXPECT_STREQ(paths.GetPathToFind(2), "/data/two/");
}

// main.c lies in both folders so that the result shows which one is searched first. Util.C lies in
// one of them, with a spelling that differs from the names asked for, so that diskName must come
// from the disk.
TEST(PathCollection, FindsTheFileNamePartInTheFirstFolderThatHoldsIt) {
  TempFolder dir;
  dir.Write("prog/main.c", "module");
  dir.Write("prog/src/main.c", "source");
  dir.Write("prog/src/Util.C", "util");
  TPathCollection paths;
  InitWithModulePath(paths, dir.path + "prog");
  ASSERT_EQ(paths.SetSourcePath("src"), EC_OK);
  struct Case {
    const char* name;
    ERRORCODE result;
    std::string folder;
    const char* diskName;
  } cases[] = {
      {"main.c", EC_OK, dir.path + "prog/src/", "main.c"},          // the source path comes first
      {"C:\\OTHER\\MAIN.C", EC_OK, dir.path + "prog/src/", "main.c"},  // only the name part counts
      {"D:util.c", EC_OK, dir.path + "prog/src/", "Util.C"},
      {"/elsewhere/UTIL.c", EC_OK, dir.path + "prog/src/", "Util.C"},
      {"missing.c", EC_FAIL, "", ""},
      {"*.c", EC_FAIL, "", ""},
      {"", EC_FAIL, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stale texts show that a failed search clears both results instead of leaving the old
    // ones. "*.c" fails although main.c exists, so the name is not used as a pattern.
    std::string folder = "stale", diskName = "stale";
    EXPECT_EQ(paths.GetPathOfFindFile(c.name, folder, &diskName), c.result);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(diskName, c.diskName);
  }
  paths.FreeSourcePath();
  std::string folder;
  ASSERT_EQ(paths.GetPathOfFindFile("main.c", folder), EC_OK);
  EXPECT_EQ(folder, dir.path + "prog/");  // then the module path
}

// With 10 bytes, nine characters and the terminator fit, which cuts "/abc/defghijkl" to
// "/abc/defg". With one byte, just the terminator is written.
TEST(PathCollection, MakeFindPathCopiesAtMostTheBufferLessOne) {
  TPathCollection paths;
  paths.SetSourcePath("/abc/defghijkl");
  char small[10];
  paths.MakeFindPath(small, sizeof small);
  EXPECT_STREQ(small, "/abc/defg");
  char one[1] = {'z'};
  paths.MakeFindPath(one, 1);
  EXPECT_EQ(one[0], '\0');
  char big[64];
  paths.MakeFindPath(big, sizeof big);
  EXPECT_STREQ(big, "/abc/defghijkl");
}

// FileFind and the process's one collection, as the line fix-up calls it.
class GlobalPaths : public ::testing::Test {
 protected:
  // The collection outlives a single test, so it is reset here, also after a failed assertion, to
  // keep its entries out of the next test.
  void TearDown() override { pathwise::ResetEngineState(); }
};

TEST_F(GlobalPaths, FileFindSearchesTheProcessCollection) {
  TempFolder dir;
  dir.Write("Ring.C", "x");
  std::string module = dir.path;
  pathwise::PathCollection().InitColl();
  ASSERT_EQ(pathwise::PathCollection().SetAbsModulePath(module), EC_OK);
  char folder[260];
  EXPECT_EQ(FileFind("C:\\SRC\\ring.c", folder), 0);
  EXPECT_EQ(std::string(folder), dir.path);
  EXPECT_EQ(FileFind("none.c", folder), 1);
  EXPECT_STREQ(folder, "");
  // Ring.C is still on disk at this point. The second search fails because the reset left no
  // folder to look in.
  pathwise::ResetEngineState();
  EXPECT_EQ(pathwise::PathCollection().GetPathNum(), 0);
  EXPECT_EQ(FileFind("Ring.C", folder), 1);
}

TEST_F(GlobalPaths, FileFindRefusesAFolderLongerThanItsField) {
  TempFolder dir;
  std::string deep = dir.path;
  while (deep.size() < 300) deep += "deeper_folder_name/";
  // Write takes a name relative to the temporary folder, so its path is cut off the front of deep.
  dir.Write(deep.substr(dir.path.size()) + "a.c", "x");
  std::string module = deep;
  pathwise::PathCollection().SetAbsModulePath(module);
  char folder[260];
  // Filling the field first proves that the empty string comes from the call. The folder has at
  // least 300 characters and the field 260, and the result is a failure with no folder, not a
  // shortened path.
  std::memset(folder, 'q', sizeof folder);
  EXPECT_EQ(FileFind("a.c", folder), 1);
  EXPECT_STREQ(folder, "");
}

}  // namespace
