// Find in Files without widgets: masks, the collection walk, the line
// search's rules, the lines it writes, bad input, and the same (path, line)
// set as `LC_ALL=C grep -rnI` on a generated tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "ide/frame/core/FindInFiles.h"
#include "ide/frame/core/FindInFilesDlgModel.h"
#include "ide/shell/tests/TempFolder.h"

namespace ide {
namespace {

std::vector<std::string> Texts(const COutputLines& lines) {
  std::vector<std::string> out;
  for (const OutputLine& l : lines.Lines()) out.push_back(l.text);
  return out;
}

class FindInFilesTest : public ::testing::Test {
 protected:
  // Runs one search into tab 2 and returns its lines.
  std::vector<std::string> Search(const std::string& what, uint32_t flags,
                                  const std::string& masks = "*.c") {
    FindInFilesQuery q{what, SplitMasks(masks), folder.Path(), flags, false};
    CCancelToken token;
    FindInFiles(q, window, token);
    return Texts(window.Tab(2));
  }
  // Runs one search into tab 2 and returns the files and line numbers it names.
  std::set<std::pair<std::string, int>> FoundLines(const FindInFilesQuery& q) {
    CCancelToken token;
    FindInFiles(q, window, token);
    std::set<std::pair<std::string, int>> found;
    for (const OutputLine& l : window.Tab(2).Lines())
      if (!l.file.empty()) found.insert({l.file, l.line});
    return found;
  }
  std::string P(const std::string& name) { return folder.File(name); }

  TempFolder folder;
  CQueueUiThread ui;
  COutputWindow window{ui};
};

TEST(FindMasksTest, MasksSplitAtTheDelimitersAndMatchWithoutCase) {
  EXPECT_EQ(SplitMasks("*.c, *.h"), (std::vector<std::string>{"*.c", "*.h"}));
  EXPECT_EQ(SplitMasks(" *.a51;*.inc|*.lst\t*.m*,"), (std::vector<std::string>{"*.a51", "*.inc", "*.lst", "*.m*"}));
  EXPECT_TRUE(SplitMasks("").empty());
  EXPECT_TRUE(SplitMasks(" ;,| \t").empty());
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.c", "main.c", true},   {"*.c", "MAIN.C", true},    {"*.c", "main.cpp", false},
      {"*.*", "Makefile", true}, {"m?in.*", "main.h", true}, {"*.m*", "x.mak", true},
      {"*a*b", "xaxbxb", true},  {"*a*b", "xaxbx", false},   {"", "x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskMatches(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST_F(FindInFilesTest, ThreeMatchesAreCountedAndLinked) {
  folder.Write("a.c", "int count;\nx\ncount = 1;\n");
  folder.Write("b.c", "return count;");
  folder.Write("c.h", "count\n");
  std::vector<std::string> lines = Search("count", FIND_MATCH_CASE);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Searching for 'count' ...");
  EXPECT_EQ(lines[1], P("a.c") + "(1):    int count;");
  EXPECT_EQ(lines[2], P("a.c") + "(3):    count = 1;");
  EXPECT_EQ(lines[3], P("b.c") + "(1):    return count;");
  EXPECT_EQ(lines[4], "3 occurrence(s) have been found.");
  const OutputLine& r = window.Tab(2).Lines()[2];
  EXPECT_EQ(r.file, P("a.c"));
  EXPECT_EQ(r.line, 3);
  // Two masks: the header too; a file matching both masks is searched twice.
  EXPECT_EQ(Search("count", FIND_MATCH_CASE, "*.c, *.h").back(), "4 occurrence(s) have been found.");
  EXPECT_EQ(Search("count", FIND_MATCH_CASE, "*.c;a.*").back(), "5 occurrence(s) have been found.");
}

TEST_F(FindInFilesTest, SubFoldersAreSearchedInByteOrderOnlyWithTheFlag) {
  folder.Write("sub/Z.txt", "hit\n");
  folder.Write("sub/a.txt", "hit\n");
  folder.Write("sub/deeper/b.txt", "hit\n");
  folder.Write("top.txt", "hit\n");
  EXPECT_EQ(Search("hit", 0, "*.*").size(), 3u);  // top.txt only
  std::vector<std::string> lines = Search("hit", FIND_SUBFOLDERS, "*.*");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], P("top.txt") + "(1):    hit");
  EXPECT_EQ(lines[2], P("sub/Z.txt") + "(1):    hit");
  EXPECT_EQ(lines[3], P("sub/a.txt") + "(1):    hit");
  EXPECT_EQ(lines[4], P("sub/deeper/b.txt") + "(1):    hit");
}

TEST_F(FindInFilesTest, ALongLineIsFoundWithItsOwnNumberAndThePieceThatHoldsIt) {
  std::string line(2500, 'x');
  line.replace(2490, 6, "needle");
  folder.Write("long.c", "first\n" + line + "\nlast needle\n");
  std::vector<std::string> lines = Search("needle", FIND_MATCH_CASE);
  ASSERT_EQ(lines.size(), 4u);
  std::string piece = line.substr(1998);  // the third 999-character piece
  EXPECT_EQ(lines[1], P("long.c") + "(2):    " + piece);
  EXPECT_EQ(lines[2], P("long.c") + "(3):    last needle");
  // Across the first two pieces of the file's reading: found, one result.
  std::string across(1500, 'y');
  across.replace(995, 8, "boundary");
  folder.Write("long.c", across + "\n");
  lines = Search("boundary", FIND_MATCH_CASE);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], P("long.c") + "(1):    " + across.substr(0, 999));
}

TEST_F(FindInFilesTest, AHugeLineIsSearchedInItsFirstPartAndTheNextLineKeepsItsNumber) {
  std::string huge = "needle" + std::string(40 << 20, 'x') + "needle\nneedle again\n";
  folder.Write("huge.c", huge);
  huge.clear();
  std::vector<std::string> lines = Search("needle", FIND_MATCH_CASE);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], P("huge.c") + "(1):    needle" + std::string(999 - 6, 'x'));
  EXPECT_EQ(lines[2], P("huge.c") + "(2):    needle again");
}

TEST_F(FindInFilesTest, AFolderOfAHundredThousandFilesIsCollectedInByteOrder) {
  // In memory when the machine has /dev/shm.
  std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/ide-find-XXXXXX" : folder.File("many-XXXXXX");
  std::string root = mkdtemp(pattern.data());
  for (int i = 0; i < 100000; ++i) {
    std::string name = root + "/f" + std::to_string(i) + (i % 2 ? ".c" : ".h");
    FILE* f = fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  std::vector<std::string> files;
  CollectFiles({"*.c"}, root, 0, files);
  std::filesystem::remove_all(root);
  ASSERT_EQ(files.size(), 50000u);
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
  EXPECT_EQ(files.front(), root + "/f1.c");
}

TEST_F(FindInFilesTest, TheFlagsDecideHowALineMatches) {
  struct Case {
    std::string line, what;
    uint32_t flags;
    bool match;
  } cases[] = {
      {"int count;", "cnt", FIND_WHOLE_WORD, false},
      {"cnt_1 = 0;", "cnt", FIND_WHOLE_WORD, false},
      {"x = cnt+1;", "cnt", FIND_WHOLE_WORD, true},
      {"cnt_1 = cnt;", "cnt", FIND_WHOLE_WORD, true},
      {"x = CNT+1;", "cnt", FIND_WHOLE_WORD, true},
      {"x = CNT+1;", "cnt", FIND_WHOLE_WORD | FIND_MATCH_CASE, false},
      {"a\tb", "a\\tb", FIND_REGEXP, true},
      {"atb", "a\\\\tb", FIND_REGEXP, true},  // "\\" decodes to one backslash: the expression a\tb
      {"a\tb", "a\\\\tb", FIND_REGEXP, false},
      {"x = cnt+1;", "c.t", FIND_REGEXP | FIND_WHOLE_WORD, true},
      {"count", "c.t", FIND_REGEXP | FIND_WHOLE_WORD, false},
      {"cnt", "^cnt$", FIND_REGEXP, true},
      {"Caf\xc3\xa9", "CAF\xc3\xa9", 0, true},
      {"caf\xc3\xa9", "CAF\xc3\x89", 0, false},  // bytes from 0x80 are no letters
      {"MixedCase", "mixedcase", 0, true},
      {"MixedCase", "mixedcase", FIND_MATCH_CASE, false},
      {"[x]", "[", 0, true},  // plain text is no expression
  };
  for (const Case& c : cases) {
    CFileSearcher s(c.what, c.flags);
    ASSERT_TRUE(s.IsValid()) << c.what;
    EXPECT_EQ(s.SearchLine(c.line) >= 0, c.match) << c.line << " / " << c.what;
  }
}

TEST_F(FindInFilesTest, BadInputGivesLinesNeverAFailure) {
  folder.Write("a.c", "text\n");
  // A pattern that does not compile is named with its error.
  EXPECT_EQ(Search("(", FIND_REGEXP).back(), "The regular expression \"(\" is not valid: unterminated ().");
  EXPECT_EQ(Search("a**", FIND_REGEXP | FIND_WHOLE_WORD).back(), "The regular expression \"a**\" is not valid: nested *?+.");
  // A missing folder.
  FindInFilesQuery q{"x", {"*.c"}, folder.File("none"), 0, true};
  CCancelToken token;
  FindInFiles(q, window, token);
  std::vector<std::string> lines = Texts(window.Tab(3));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Cannot open " + folder.File("none") + ": No such file or directory");
  EXPECT_EQ(lines[2], "Cannot find the string 'x'.");
  // An empty mask text collects nothing.
  EXPECT_EQ(Search("text", 0, " ; ").size(), 2u);
  // A binary file is skipped; a symbolic-link loop is not followed.
  folder.Write("bin.c", std::string("text\0text\n", 10));
  ASSERT_EQ(symlink(folder.Path().c_str(), folder.File("loop").c_str()), 0);
  lines = Search("text", FIND_SUBFOLDERS);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], P("a.c") + "(1):    text");
  // A file that cannot be read: a line, not counted.
  mkfifo(folder.File("pipe.c").c_str(), 0644);  // not a regular file: not collected
  EXPECT_EQ(Search("text", 0).back(), "1 occurrence(s) have been found.");
}

TEST_F(FindInFilesTest, AFileThatCannotBeOpenedGivesOneLine) {
  CFileSearcher s("x", 0);
  std::string error;
  int hits = 0;
  EXPECT_FALSE(s.SearchFile(folder.File("gone.c"), [&](const std::string&, int) { ++hits; }, nullptr, &error));
  EXPECT_EQ(error, "Cannot open " + folder.File("gone.c") + ": No such file or directory");
  // A folder opened as a file cannot be read.
  mkdir(folder.File("dir.c").c_str(), 0755);
  EXPECT_FALSE(s.SearchFile(folder.File("dir.c"), [&](const std::string&, int) { ++hits; }, nullptr, &error));
  EXPECT_EQ(error, "Cannot open " + folder.File("dir.c") + ": Is a directory");
  EXPECT_EQ(hits, 0);
}

TEST_F(FindInFilesTest, ACancelledSearchSaysSo) {
  for (int i = 0; i < 50; ++i) folder.Write("f" + std::to_string(i) + ".c", "hit\n");
  FindInFilesQuery q{"hit", {"*.c"}, folder.Path(), 0, false};
  CCancelToken token;
  token.Cancel();
  EXPECT_EQ(FindInFiles(q, window, token), 0);
  EXPECT_EQ(Texts(window.Tab(2)).back(), "Search cancelled.");
  // On the runner: a new search cancels the old one, which ends with its line.
  CFindInFilesRunner runner(ui, window);
  int ended = 0;
  runner.onEnded = [&](int) { ++ended; };
  runner.Start(q);
  runner.Start(q);
  ASSERT_TRUE(runner.Wait(10000));
  window.Flush();
  ui.RunPending();
  EXPECT_EQ(Texts(window.Tab(2)).back(), "50 occurrence(s) have been found.");
  EXPECT_EQ(ended, 2);
  EXPECT_FALSE(runner.Cancel());
}

// A running search tells how far it is: first that it collects (from 0
// files on), then the files searched of all it found, each count growing,
// the last collected count the number searched in the end; the status
// bar's texts say so.
TEST_F(FindInFilesTest, ASearchReportsItsProgressOnTheUserInterfaceThread) {
  for (int f = 0; f < 600; ++f) folder.Write("p/d" + std::to_string(f % 30) + "/f" + std::to_string(f) + ".c", "x\n");
  const FindInFilesQuery q{"needle", {"*.c"}, folder.Path() + "/p", FIND_SUBFOLDERS, false};
  CFindInFilesRunner runner(ui, window);
  std::vector<FindInFilesProgress> reports;
  runner.onProgress = [&](const FindInFilesProgress& p) { reports.push_back(p); };
  runner.Start(q);
  ASSERT_TRUE(runner.Wait(60000));
  ui.RunPending();
  ASSERT_GE(reports.size(), 2u);
  EXPECT_TRUE(reports.front().collecting);
  EXPECT_EQ(reports.front().files, 0u);
  size_t firstSearching = 0;
  while (firstSearching < reports.size() && reports[firstSearching].collecting) ++firstSearching;
  ASSERT_LT(firstSearching, reports.size());
  for (size_t i = 1; i < reports.size(); ++i) {
    EXPECT_GE(reports[i].files, i < firstSearching ? reports[i - 1].files : size_t{600}) << i;
    if (i > firstSearching) {
      EXPECT_GE(reports[i].searched, reports[i - 1].searched) << i;
    }
  }
  for (size_t i = firstSearching; i < reports.size(); ++i) {
    EXPECT_FALSE(reports[i].collecting) << i;
    EXPECT_EQ(reports[i].files, 600u) << i;
    EXPECT_LE(reports[i].searched, 600u) << i;
  }
  EXPECT_EQ(reports[firstSearching].searched, 0u);
  EXPECT_EQ(FindProgressText({true, 12, 0}), "Find in Files: collecting files (12 so far) ...");
  EXPECT_EQ(FindProgressText({false, 600, 35}), "Find in Files: 35 of 600 files searched ...");
}

// A second caller that comes while a first one waits for the search (its
// wait runs the event loop, which runs the posted call): a new search, an
// Escape's Cancel, a script's wait or the frame's end. Each search's thread
// is joined once, each end reaches onEnded once, and nothing touches a
// runner that the nested call destroyed.
TEST_F(FindInFilesTest, TwoCallersMeetingOnARunningSearchJoinItOnce) {
  std::string text;
  for (int l = 0; l < 400; ++l) text += "filler line " + std::to_string(l) + " with no match in it at all\n";
  for (int f = 0; f < 150; ++f) folder.Write("t/d" + std::to_string(f % 15) + "/f" + std::to_string(f) + ".c", text);
  const FindInFilesQuery q{"needle", {"*.c"}, folder.Path(), FIND_SUBFOLDERS | FIND_REGEXP, false};
  enum Op { kCancel, kWait, kStart, kDestroy };
  struct Case {
    Op outer, inner;
  } cases[] = {
      {kCancel, kCancel}, {kCancel, kWait}, {kCancel, kStart}, {kCancel, kDestroy},
      {kWait, kCancel},   {kWait, kWait},   {kWait, kStart},   {kWait, kDestroy},
      {kStart, kCancel},  {kStart, kWait},  {kStart, kStart},  {kStart, kDestroy},
  };
  const int rounds = std::getenv("FIND_RACE_ROUNDS") ? std::atoi(std::getenv("FIND_RACE_ROUNDS")) : 25;
  for (const Case& c : cases) {
    int nested = 0;
    for (int i = 0; i < rounds; ++i) {
      auto runner = std::make_unique<CFindInFilesRunner>(ui, window);
      int started = 1, ended = 0;
      runner->onEnded = [&](int) { ++ended; };
      runner->Start(q);
      bool outerWaits = true;
      ui.Post([&] {
        if (outerWaits) ++nested;
        switch (c.inner) {
          case kCancel: runner->Cancel(); break;
          case kWait: EXPECT_TRUE(runner->Wait(60000)); break;
          case kStart: runner->Start(q), ++started; break;
          case kDestroy: runner.reset(); break;
        }
      });
      CFindInFilesRunner* outer = runner.get();
      switch (c.outer) {
        case kCancel: outer->Cancel(); break;
        case kWait: outer->Wait(60000); break;
        case kStart: outer->Start(q), ++started; break;
        case kDestroy: break;
      }
      outerWaits = false;
      ui.RunPending();  // the second call, when the first one's wait ended before it came
      if (runner) {
        runner->Cancel();
        EXPECT_FALSE(runner->IsRunning());
        ui.RunPending();
        EXPECT_EQ(ended, started) << c.outer << " " << c.inner;
      }
      runner.reset();
      window.Flush();
      ui.RunPending();
    }
    // The nested call came while the first caller waited in some rounds at least.
    EXPECT_GT(nested, 0) << c.outer << " " << c.inner;
  }
}

// The peer: the same (path, line) set as grep on a generated tree.
std::set<std::pair<std::string, int>> GrepSet(const std::string& options, const std::string& what,
                                               const std::string& folder) {
  std::string command = "LC_ALL=C grep -rnI " + options + " --include='*.c' --include='*.h' -e '" +
                        what + "' " + folder;
  std::set<std::pair<std::string, int>> out;
  FILE* p = popen(command.c_str(), "r");
  char buffer[4096];
  while (p && fgets(buffer, sizeof buffer, p)) {
    std::string l = buffer;
    std::size_t a = l.find(':'), b = l.find(':', a + 1);
    out.insert({l.substr(0, a), std::stoi(l.substr(a + 1, b - a - 1))});
  }
  if (p) pclose(p);
  return out;
}

TEST_F(FindInFilesTest, ResultsEqualGrepsOnAGeneratedTree) {
  const char* words[] = {"count", "cnt", "Count_1", "CNT", "x_cnt", "cnt+1", "COUNTER", "value", "c9t"};
  for (int f = 0; f < 40; ++f) {
    std::string text;
    for (int l = 0; l < 60; ++l) {
      text += "  " + std::string(words[(f * 7 + l * 3) % 9]) + " = " + words[(f + l) % 9] + ";";
      if (l % 11 == 0) text += std::string(1200, 'z') + "cnt";
      text += "\n";
    }
    folder.Write((f % 3 ? "src/" : "") + std::string(f % 5 ? "m" : "N") + std::to_string(f) + (f % 2 ? ".c" : ".h"), text);
  }
  folder.Write("other.txt", "cnt\n");
  struct Case {
    std::string what, grepOptions;
    uint32_t flags;
  } cases[] = {
      {"cnt", "-F", FIND_MATCH_CASE},
      {"cnt", "-F -i", 0},
      {"cnt", "-F -w", FIND_MATCH_CASE | FIND_WHOLE_WORD},
      {"c[a-z0-9]t", "-E", FIND_MATCH_CASE | FIND_REGEXP},
      {"^  count", "-E -i", FIND_REGEXP},
      {"COUNT", "-F -w -i", FIND_WHOLE_WORD},
  };
  for (const Case& c : cases) {
    std::set<std::pair<std::string, int>> ours =
        FoundLines({c.what, {"*.c", "*.h"}, folder.Path(), c.flags | FIND_SUBFOLDERS, false});
    std::set<std::pair<std::string, int>> grep = GrepSet(c.grepOptions, c.what, folder.Path());
    EXPECT_FALSE(grep.empty()) << c.what;
    EXPECT_EQ(ours, grep) << c.what << " " << c.grepOptions;
  }
}

TEST_F(FindInFilesTest, ARegularExpressionKeepsTheLineNumbersOverManyBlocks) {
  // About 3.5 MB of lines with the searched words sparse, some lines ended
  // by CR LF: most blocks read end with lines after their last match, which
  // must still be counted.
  std::string text;
  for (int l = 1; text.size() < (7u << 19); ++l) {
    text += "filler line " + std::to_string(l);
    if (l % 9973 == 0) text += " cnt_" + std::to_string(l);
    if (l % 15013 == 0) text += " Counter";
    text += l % 5 == 0 ? "\r\n" : "\n";
  }
  folder.Write("many.c", text);
  struct Case {
    std::string what, grepOptions;
    uint32_t flags;
  } cases[] = {
      {"cnt_[0-9]+", "-E", FIND_MATCH_CASE | FIND_REGEXP},
      {"counter", "-E -i", FIND_REGEXP},
      {"^filler line [0-9]*7 cnt", "-E", FIND_MATCH_CASE | FIND_REGEXP},
      {"cnt_[0-9]*", "-E -w", FIND_MATCH_CASE | FIND_REGEXP | FIND_WHOLE_WORD},
  };
  for (const Case& c : cases) {
    std::set<std::pair<std::string, int>> ours = FoundLines({c.what, {"*.c"}, folder.Path(), c.flags, false});
    std::set<std::pair<std::string, int>> grep = GrepSet(c.grepOptions, c.what, folder.Path());
    ASSERT_FALSE(grep.empty()) << c.what;
    EXPECT_GT(grep.rbegin()->second, 100000) << c.what;  // matches in the later blocks too
    EXPECT_EQ(ours, grep) << c.what << " " << c.grepOptions;
  }
}

TEST_F(FindInFilesTest, AGigabyteFileEndsWithTheLinesGrepFindsInIt) {
  // 1 GB without taking the disk: a sparse file, text over its first 8 KB,
  // a line in the middle and one at its end, NUL bytes between them.
  std::string head;
  for (int i = 1; i <= 2000; ++i) head += "line " + std::to_string(i) + " filler text\n";
  head += "needle at the start\n";
  const std::string path = folder.Write("big.c", head);
  const off_t size = off_t(1) << 30;
  ASSERT_EQ(truncate(path.c_str(), size), 0);
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_TRUE(f);
  std::fseek(f, size / 2, SEEK_SET);
  std::fputs("\nneedle in the middle\n", f);
  std::fseek(f, size - 40, SEEK_SET);
  std::fputs("\nneedle at the end\n", f);
  std::fclose(f);
  CFindInFilesRunner runner(ui, window);
  runner.Start({"needle", {"*.c"}, folder.Path(), FIND_MATCH_CASE, false});
  ASSERT_TRUE(runner.Wait(600000));
  window.Flush();
  std::set<std::pair<std::string, int>> ours;
  for (const OutputLine& l : window.Tab(2).Lines())
    if (!l.file.empty()) ours.insert({l.file, l.line});
  // grep -I takes a file with holes for binary and shows nothing of it; read
  // as text (-a) it finds the three lines, as the search does.
  EXPECT_TRUE(GrepSet("-F", "needle", folder.Path()).empty());
  EXPECT_EQ(ours, GrepSet("-F -a", "needle", folder.Path()));
  EXPECT_EQ(ours, (std::set<std::pair<std::string, int>>{{path, 2001}, {path, 2003}, {path, 2005}}));
  const std::vector<std::string> lines = Texts(window.Tab(2));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "3 occurrence(s) have been found.");
}

}  // namespace
}  // namespace ide

namespace ide {
namespace {

TEST(FindInFilesDlgModelTest, HistoriesMasksAndProfile) {
  CMemoryProfile profile;
  FindInFilesHistories histories;
  CFindInFilesDlgModel model(profile, histories);
  model.Open("", "/prj/");
  // Defaults: sub-folders on, the rest off; the nine masks, the first shown.
  EXPECT_FALSE(model.matchCase || model.wholeWord || model.regExp || model.secondTab);
  EXPECT_TRUE(model.subfolders);
  ASSERT_EQ(histories.masks.size(), 9u);
  EXPECT_EQ(model.masks, "*.cpp;*.c;*.h;*.inl;*.cxx");
  EXPECT_EQ(histories.masks.back(), "*.*");
  EXPECT_EQ(model.folder, "/prj/");
  EXPECT_EQ(model.what, "");
  EXPECT_FALSE(model.CanFind());
  model.what = "cnt";
  EXPECT_TRUE(model.CanFind());
  model.folder.clear();
  EXPECT_FALSE(model.CanFind());
  // OK: the texts go to the front of their histories, the boxes to the profile.
  model.folder = "/other/";
  model.masks = "*.c";
  model.regExp = true;
  model.subfolders = false;
  model.secondTab = true;
  model.Accept();
  EXPECT_EQ(histories.what, std::vector<std::string>{"cnt"});
  EXPECT_EQ(histories.folders, (std::vector<std::string>{"/other/", "/prj/"}));
  EXPECT_EQ(histories.masks.front(), "*.c");
  EXPECT_EQ(histories.masks.size(), 9u);  // "*.c" moved, not doubled
  EXPECT_EQ(profile.GetProfileInt("FindInFiles", "FindRegExp", -1), 1);
  EXPECT_EQ(profile.GetProfileInt("FindInFiles", "LookSubfolders", -1), 0);
  EXPECT_EQ(profile.GetProfileInt("FindInFiles", "MatchCase", -1), 0);
  EXPECT_EQ(model.Flags(), FIND_REGEXP);
  FindInFilesQuery q = model.Query();
  EXPECT_TRUE(q.secondTab);
  EXPECT_EQ(q.masks, std::vector<std::string>{"*.c"});
  // Opening again: the stored boxes, "Output to pane 2" cleared, a preset
  // selection first in the find-what history.
  CFindInFilesDlgModel again(profile, histories);
  again.Open("selected", "/prj/");
  EXPECT_TRUE(again.regExp);
  EXPECT_FALSE(again.subfolders);
  EXPECT_FALSE(again.secondTab);
  EXPECT_EQ(again.what, "selected");
  EXPECT_EQ(histories.what, (std::vector<std::string>{"selected", "cnt"}));
  EXPECT_EQ(again.folder, "/prj/");
  EXPECT_EQ(again.masks, "*.c");
}

}  // namespace
}  // namespace ide
