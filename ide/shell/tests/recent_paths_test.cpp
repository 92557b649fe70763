/*
 * Checks the shell's list, path and menu rules on plain values. The recent list is filled,
 * trimmed, written to a memory profile and read back by a second list; the path helpers turn one
 * string into another; the menu choice maps a project tree item to a menu number. No file named
 * here has to exist.
 */
#include <gtest/gtest.h>

#include "ide/shell/core/AppPaths.h"
#include "ide/shell/core/RecentList.h"
#include "ide/shell/core/WorkspaceMenu.h"

namespace ide {
namespace {

TEST(RecentList, NewestFirstWithoutDuplicatesAndAtMostItsSize) {
  CRecentFileList list(0, "RecentProjectList", "Project%d", 4, 30);
  // Adding "/a.uv2" again moves it to the front, giving a, c, b. Then d fills the fourth place,
  // and e pushes out b, the oldest, leaving e, d, a, c.
  for (const char* p : {"/a.uv2", "/b.uv2", "/c.uv2", "/a.uv2", "/d.uv2", "/e.uv2"}) list.Add(p);
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"/e.uv2", "/d.uv2", "/a.uv2", "/c.uv2"}));
  CMemoryProfile profile;
  // The index counts from 0, so this drops "/d.uv2"; the stored names count from 1.
  list.Remove(1);
  list.WriteList(profile);
  EXPECT_EQ(profile.GetProfileString("RecentProjectList", "Project1"), "/e.uv2");
  EXPECT_EQ(profile.GetProfileString("RecentProjectList", "Project3"), "/c.uv2");
  // The unused fourth slot is written as empty text, not left out, so the default "x" is not
  // returned. A longer list stored earlier therefore leaves no stale entry.
  EXPECT_EQ(profile.GetProfileString("RecentProjectList", "Project4", "x"), "");
  CRecentFileList read(0, "RecentProjectList", "Project%d", 4, 30);
  read.ReadList(profile);
  EXPECT_EQ(read.Paths(), (std::vector<std::string>{"/e.uv2", "/a.uv2", "/c.uv2"}));
}

TEST(RecentList, DisplayNamesKeepWithinTheirLength) {
  CRecentFileList list(0, "Recent File List", "File%d", 4, 30);
  list.Add("/home/user/projects/a-rather-long-name-of-a-source-file.c");
  list.Add("/short/b.c");
  EXPECT_EQ(list.GetDisplayName(0), "/short/b.c");
  // A path that is too long loses its folder first; the name is then cut to 27 characters plus
  // three dots, exactly the limit of 30.
  EXPECT_EQ(list.GetDisplayName(1), "a-rather-long-name-of-a-sou...");
  EXPECT_EQ(list.GetDisplayName(1).size(), 30u);
  EXPECT_EQ(list.GetDisplayName(5), "");
}

TEST(AppPaths, NamesDerivedFromPaths) {
  EXPECT_EQ(TempCopyName("/p/main.c"), "/p/main__temp.c");
  // Without an extension the mark goes at the end; otherwise it stands before the dot.
  EXPECT_EQ(TempCopyName("/p/Makefile"), "/p/Makefile__temp");
  EXPECT_EQ(OriginalOfTempCopy("/p/main__temp.c"), "/p/main.c");
  // An empty result means the name carries no mark, so it is not a temporary copy.
  EXPECT_EQ(OriginalOfTempCopy("/p/main.c"), "");
  EXPECT_EQ(InstallFolderOf("/opt/w/bin/wrenfield"), "/opt/w/");
  EXPECT_EQ(StdDirectoryOf("/opt/w/bin/wrenfield", true), "/opt/w/Include");
  EXPECT_EQ(StdDirectoryOf("/opt/w/bin/wrenfield", false), "/opt/w/Lib");
  EXPECT_EQ(HelpFilePathOf("/opt/w/bin/wrenfield"), "/opt/w/Help/Wrenfield.hlp");
  // With no folder above the program to strip, the result stays at the root.
  EXPECT_EQ(InstallFolderOf("/wrenfield"), "/");
  // An empty program path gives an empty folder, not "/Include".
  EXPECT_EQ(StdDirectoryOf("", true), "");
  for (const char* p : {"x.uv2", "X.UV2", "old.prj", "OLD.Prj"}) EXPECT_TRUE(IsProjectFile(p)) << p;
  // Only the last extension counts, and "uv2" without a dot is a bare name.
  for (const char* p : {"x.c", "uv2", "x.uv2.bak"}) EXPECT_FALSE(IsProjectFile(p)) << p;
}

TEST(WorkspaceMenu, TheMenuFollowsTheItemUnderThePointer) {
  using K = ProjectTreeItem::Kind;
  // Menu 0 means no menu: no project open, a tab other than 0, or a file item without a name. File
  // items are told apart by extension regardless of case, so "main.C" and "start.A51" get 4008
  // while "readme.txt" gets 4138.
  struct Case {
    bool project;
    int tab;
    K kind;
    const char* text;
    uint32_t menu;
  } cases[] = {
      {true, 0, K::Root, "Blinky", 4136},     {true, 0, K::File, "main.C", 4008},
      {true, 0, K::File, "start.A51", 4008},  {true, 0, K::File, "util.cpp", 4008},
      {true, 0, K::File, "readme.txt", 4138}, {true, 0, K::Group, "Source Group 1", 4013},
      {true, 0, K::File, "", 0},              {false, 0, K::Root, "Blinky", 0},
      {true, 1, K::Root, "Blinky", 0},        {true, -1, K::Root, "Blinky", 0},
  };
  for (const Case& c : cases) {
    ProjectTreeItem item{c.kind, c.text, 0};
    EXPECT_EQ(ChooseWorkspaceMenu(c.project, c.tab, &item), c.menu) << c.text << " tab " << c.tab;
  }
  EXPECT_EQ(ChooseWorkspaceMenu(true, 0, nullptr), 0u);
}

}  // namespace
}  // namespace ide
