#include <gtest/gtest.h>

#include "ide/project/ProjectFileHost.h"

namespace ide {
namespace {

TEST(ProjectTree, TargetGroupsAndFilesInOrder) {
  std::vector<ProjectTreeItem> items;
  ASSERT_TRUE(ReadProjectTree(
      "### uVision2 Project, (C) Keil Software\r\n\r\nTarget (Blinky), 0x0000 // Tools: 'MCS-51'\r\n"
      "Group (Source)\r\nGroup (Docs)\r\n\r\nFile 1,1,<.\\blinky.c><blinky.c>\r\n"
      "File 2,5,<.\\README.md><README.md>\r\nFile 1,2,<.\\start.a51><start.a51>\r\n",
      "fallback", items));
  std::vector<std::string> texts;
  for (const auto& i : items) texts.push_back(std::string(i.depth, '-') + i.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Blinky", "-Source", "--blinky.c", "--start.a51",
                                             "-Docs", "--README.md"}));
  EXPECT_EQ(items[0].kind, ProjectTreeItem::Kind::Root);
  EXPECT_EQ(items[1].kind, ProjectTreeItem::Kind::Group);
}

TEST(ProjectTree, MalformedLinesAreRefused) {
  for (const char* text : {"Group Source\n", "Group (A)\nFile 11,1,<a.c><a.c>\n",
                           "Group (A)\nFile 1,1,a.c\n", "Group (A)\nFile x,1,<a.c>\n",
                           "Group (A)\nC51MSC (unclosed\n"}) {
    std::vector<ProjectTreeItem> items;
    EXPECT_FALSE(ReadProjectTree(text, "p", items)) << text;
  }
  std::vector<ProjectTreeItem> items;
  // A file of a group the text does not name is not shown.
  ASSERT_TRUE(ReadProjectTree("Group (A)\nFile 2,1,<b.c><b.c>\nFile 1,1,<a.c><a.c>\n", "p", items));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].text, "a.c");
  ASSERT_TRUE(ReadProjectTree("", "p", items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "p");
}

}  // namespace
}  // namespace ide
