// Golden listings with a fixed clock and banner: the title block, page
// headers, line prefixes, page breaks and width cutting, messages under
// their lines, included files in modes 1 and 2, line markers, the event
// dump, and sources that do not match their records. One case runs the real
// preprocessor and parser, so the front end's hooks are the ones that
// record; the others record through the listing's own calls.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>

#include "Converter/CppLib/pp.h"
#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/GrammarActions.h"
#include "Converter/frontend/Parser.h"
#include "Converter/output/Output.h"
#include "TempFolder.h"

namespace {

// 50 characters, as the real banner.
const std::string kBanner = "Marlow COMPILER V2.28; BUILT: Jan  1 2026 00:00:00";
const std::string kTitle = "\n" + kBanner + "\t\n\t\tmain.c\t\tSun Sep  9 01:46:40 2001\n\n\n\n stmt     level    source\n\n";
const std::string kEnd = "\nMarlow TRANSLATION COMPLETE AT Sun Sep  9 01:47:42 2001\n\n";

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    CpppLibrary::reload();
    listing().restoreDefaults();
    ticks = 0;
    listing().setClock([this] { return static_cast<std::time_t>(1000000000 + 62 * ticks++); });
    listing().setBanner(kBanner);
    listing().setMode(1);
    listing().reset();
    listing().setSourceName("main.c");
  }
  void TearDown() override {
    listing().restoreDefaults();
    cpppNestingHooks = CpppNestingHooks();
    cpppState().listing = nullptr;
  }
  static CpppListing& listing() { return CpppListing::instance(); }

  // Writes the file and answers its text with the folder shown as "<dir>".
  std::string writeListing() {
    std::string path = folder.file("main.LST");
    EXPECT_TRUE(listing().write(path)) << listing().error();
    return replaceAll(TempFolder::read(path), folder.path(), "<dir>");
  }
  // A file of the folder with its lines, and positions in it.
  const char* source(const std::string& name, const std::string& text) {
    names[name] = folder.file(name);
    TempFolder::write(names[name], text);
    return names[name].c_str();
  }
  CpppPosition at(const std::string& name, int64_t line) { return CpppPosition(names.at(name).c_str(), line); }

  TempFolder folder;
  std::map<std::string, std::string> names;
  int ticks = 0;
};

std::string numbered(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// The page header: the banner, 29 "-", then "Page nr." right-aligned in 79.
std::string pageHeader(int number) {
  return kBanner + std::string(29, '-') + "\n" + std::string(71, ' ') + "Page nr." + std::to_string(number) + "\n";
}

TEST_F(ListingTest, TitleBlockPageHeaderPrefixesAndMessages) {
  source("main.c", "int f()\n{\n  return 1;\n}\nint x;\n");
  listing().incNestLevel(at("main.c", 2));
  listing().decNestLevel(at("main.c", 4));
  listing().addMessage(at("main.c", 3), "main.c:3: warning W1 : first");
  listing().addMessage(at("main.c", 3), "main.c:3: warning W2 : second");
  listing().addMessage(at("main.c", 4), "main.c:4: error E1 : third");
  std::string expected = kTitle + kBanner +
                         "-----------------------------\n"
                         "                                                                       Page nr.0\n"
                         "    1              int f()\n"
                         "    2              {\n"
                         "    3     1          return 1;\n"
                         "main.c:3: warning W1 : first\n"
                         "main.c:3: warning W2 : second\n"
                         "    4     1        }\n"
                         "main.c:4: error E1 : third\n" +
                         kEnd;
  // The header line as set from the banner, checked apart from the text.
  EXPECT_EQ(listing().pageHeaderLine(), kBanner + std::string(29, '-') + "\n");
  std::string text = writeListing();
  EXPECT_EQ(text, expected);
  // Line 5 comes after the last record and is not listed.
  EXPECT_EQ(text.find("int x;"), std::string::npos);
}

TEST_F(ListingTest, PagesOfTwentyTwoLinesAndCutLines) {
  source("main.c", numbered(1, 30));
  listing().addMessage(at("main.c", 30), "last");
  std::string text = writeListing();
  std::string body = pageHeader(0);
  for (int i = 1; i <= 22; ++i) body += std::string(i < 10 ? "    " : "   ") + std::to_string(i) + "              line " + std::to_string(i) + "\n";
  body += pageHeader(1);
  for (int i = 23; i <= 30; ++i) body += "   " + std::to_string(i) + "              line " + std::to_string(i) + "\n";
  body += "last\n";
  EXPECT_EQ(text, kTitle + body + kEnd);

  // Width 20, height 3: a line longer than the width goes on in the next
  // listing line, which counts in the page.
  listing().setPageWidth(20);
  listing().setPageHeight(3);
  listing().setBanner("BANNER");
  ticks = 0;
  listing().reset();
  listing().setSourceName("main.c");
  source("main.c", "abcdefghijklmnopqrstuvwxyz\nshort\n");
  listing().addMessage(at("main.c", 2), "m");
  text = writeListing();
  std::string header0 = "BANNER--------------\n            Page nr.0\n";
  std::string header1 = "BANNER--------------\n            Page nr.1\n";
  std::string title = replaceAll(kTitle, kBanner, "BANNER");
  EXPECT_EQ(text, title + header0 + "    1              a\n" "bcdefghijklmnopqrstu\n" "vwxyz\n" + header1 +
                      "    2              s\n" "hort\n" "m\n" + kEnd);
}

TEST_F(ListingTest, LongAndCrLfLines) {
  std::string megabyte(1 << 20, 'x');
  source("main.c", "a\r\n" + megabyte + "\r\nc\r\n");
  listing().addMessage(at("main.c", 3), "m");
  listing().setPageHeight(1000000);
  std::string text = writeListing();
  std::string body = text.substr(kTitle.size() + pageHeader(0).size());
  std::string expected = "    1              a\n";
  std::string line2 = "    2              " + megabyte;
  for (std::size_t at = 0; at < line2.size(); at += 79) expected += line2.substr(at, 79) + "\n";
  expected += "    3              c\nm\n";
  EXPECT_EQ(body, expected + kEnd);
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(ListingTest, IncludedFilesInModeOneAndTwo) {
  source("main.c", "#include \"inc.h\"\nint a;\nint b;\n");
  source("inc.h", "int h1;\nint h2;\n");
  // As the scanner reports the markers of main.c including inc.h at line 1.
  auto record = [&] {
    listing().noteSourceLine(at("main.c", 1), at("inc.h", 1), 1);
    listing().addMessage(at("inc.h", 2), "inc.h:2: in the header");
    listing().noteSourceLine(at("inc.h", 3), at("main.c", 2), 2);
    listing().addMessage(at("main.c", 3), "main.c:3: in the source");
  };
  record();
  std::string mode1 = kTitle + pageHeader(0) +
                      "    1              #include \"inc.h\"\n"
                      "inc.h:2: in the header\n"
                      "    2              int a;\n"
                      "    3              int b;\n"
                      "main.c:3: in the source\n" +
                      kEnd;
  EXPECT_EQ(writeListing(), mode1);

  listing().setMode(2);
  listing().reset();
  listing().setSourceName("main.c");
  ticks = 0;
  listing().reset();
  listing().setSourceName("main.c");
  record();
  std::string mode2 = kTitle + pageHeader(0) +
                      "    1              #include \"inc.h\"\n"
                      "    1       = 1    int h1;\n"
                      "    2       = 1    int h2;\n"
                      "inc.h:2: in the header\n"
                      "    2              int a;\n"
                      "    3              int b;\n"
                      "main.c:3: in the source\n" +
                      kEnd;
  EXPECT_EQ(writeListing(), mode2);

  // An included file that cannot be opened in mode 2 is walked as in mode 1.
  std::filesystem::remove(names["inc.h"]);
  ticks = 0;
  listing().reset();
  listing().setSourceName("main.c");
  record();
  EXPECT_EQ(writeListing(), mode1);
}

TEST_F(ListingTest, LineMarkersAndTheRecordsTheyMake) {
  source("main.c", numbered(1, 9));
  source("inc.h", numbered(1, 2));
  // A marker that does not move records nothing.
  listing().noteSourceLine(at("main.c", 1), at("main.c", 1), 0);
  EXPECT_TRUE(listing().records().empty());
  listing().noteSourceLine(at("main.c", 2), at("inc.h", 1), 1);
  listing().noteSourceLine(at("inc.h", 3), at("main.c", 3), 2);
  // A marker without a flag: a resume record, the old line's action kept.
  listing().addMessage(at("main.c", 5), "five");
  listing().noteSourceLine(at("main.c", 5), at("main.c", 8), 0);
  // A message at a line before the records of its file goes in front.
  listing().addMessage(at("main.c", 1), "one");
  listing().incNestLevel(at("main.c", 5));

  std::ostringstream events;
  listing().setEventStream(&events);
  listing().setEventDump(true);
  writeListing();
  std::string f = folder.file("main.c"), h = folder.file("inc.h");
  EXPECT_EQ(events.str(), "Listing events:\n" +
                              f + ":1:\tnestLevel = 0;\tincludeAction = 0;\t n.err = 1\n" +
                              f + ":2:\tnestLevel = 0;\tincludeAction = 1;\t n.err = 0\n" +
                              h + ":1:\tnestLevel = 0;\tincludeAction = 3;\t n.err = 0\n" +
                              h + ":3:\tnestLevel = 0;\tincludeAction = 2;\t n.err = 0\n" +
                              f + ":3:\tnestLevel = 0;\tincludeAction = 3;\t n.err = 0\n" +
                              f + ":5:\tnestLevel = 1;\tincludeAction = 0;\t n.err = 1\n" +
                              f + ":8:\tnestLevel = 0;\tincludeAction = 3;\t n.err = 0\n");
  EXPECT_EQ(CpppListing::combineIncludeAction(4, 1), 5);
  EXPECT_EQ(CpppListing::combineIncludeAction(5, 1), 0);
  EXPECT_EQ(CpppListing::combineIncludeAction(0, 0), 0);
  EXPECT_EQ(CpppListing::combineIncludeAction(1, -1), 0);
}

TEST_F(ListingTest, AHeaderIncludedTwiceKeepsTheWalkOrder) {
  // The second inclusion's records follow the first's: a message in the
  // second goes to the first record of the header that reaches its line,
  // as a walk from the first record finds it.
  source("main.c", numbered(1, 4));
  source("inc.h", numbered(1, 3));
  listing().noteSourceLine(at("main.c", 1), at("inc.h", 1), 1);
  listing().noteSourceLine(at("inc.h", 4), at("main.c", 2), 2);
  listing().noteSourceLine(at("main.c", 2), at("inc.h", 1), 1);
  listing().noteSourceLine(at("inc.h", 4), at("main.c", 3), 2);
  listing().addMessage(at("inc.h", 2), "in the header");
  std::vector<std::string> order;
  for (const ListingRecord& r : listing().records())
    order.push_back(std::to_string(r.position.line()) + (r.messages.empty() ? "" : "*"));
  EXPECT_EQ(order, (std::vector<std::string>{"1", "1", "2*", "4", "2", "1", "4", "3"}));
}

// The records as a walk from the first record places them, kept in a
// plain list: the reference for the index on random event sequences.
struct WalkModel {
  struct Rec {
    std::string file;
    int64_t line;
    int32_t action;
    int32_t delta;
    int messages;
  };
  std::vector<Rec> recs;

  Rec& recordAt(const std::string& file, int64_t line) {
    for (std::size_t i = 0; i < recs.size(); ++i) {
      if (recs[i].file == file && recs[i].line == line) return recs[i];
      if (recs[i].file == file && recs[i].line > line) return *recs.insert(recs.begin() + i, Rec{file, line, 0, 0, 0});
    }
    recs.push_back(Rec{file, line, 0, 0, 0});
    return recs.back();
  }
  void noteInclude(const std::string& from, int64_t fromLine, const std::string& to, int64_t toLine, int32_t flag) {
    if (recs.empty()) {
      recs.push_back(Rec{from, fromLine, CpppListing::combineIncludeAction(0, flag), 0, 0});
      recs.push_back(Rec{to, toLine, 3, 0, 0});
      return;
    }
    for (std::size_t i = recs.size(); i-- > 0;) {
      Rec& r = recs[i];
      if (r.file == from && r.line < fromLine) {
        recs.push_back(Rec{from, fromLine, CpppListing::combineIncludeAction(0, flag), 0, 0});
        recs.push_back(Rec{to, toLine, 3, 0, 0});
        return;
      }
      if (r.file == from && r.line == fromLine) {
        r.action = CpppListing::combineIncludeAction(r.action, flag);
        recs.push_back(Rec{to, toLine, 3, 0, 0});
        return;
      }
    }
  }
};

TEST_F(ListingTest, TheIndexPlacesRecordsAsTheWalkFromTheFirstDoes) {
  source("a.c", "");
  source("b.h", "");
  source("c.h", "");
  const char* files[] = {"a.c", "b.h", "c.h"};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (int round = 0; round < 40; ++round) {
    listing().reset();
    WalkModel model;
    for (int step = 0; step < 300; ++step) {
      std::string file = files[next(3)], other = files[next(3)];
      int64_t line = 1 + next(round % 2 ? 12 : 200), otherLine = 1 + next(40);
      switch (next(4)) {
        case 0:
          listing().incNestLevel(at(file, line));
          ++model.recordAt(file, line).delta;
          break;
        case 1:
          listing().addMessage(at(file, line), "m");
          ++model.recordAt(file, line).messages;
          break;
        default: {
          int32_t flag = static_cast<int32_t>(next(3));
          if (file == other && line == otherLine) break;
          listing().noteSourceLine(at(file, line), at(other, otherLine), flag);
          model.noteInclude(file, line, other, otherLine, flag);
        }
      }
    }
    std::vector<std::string> got, expected;
    for (const ListingRecord& r : listing().records())
      got.push_back(std::filesystem::path(r.position.file()).filename().string() + ":" +
                    std::to_string(r.position.line()) + " a" + std::to_string(r.includeAction) + " d" +
                    std::to_string(r.nestingDelta) + " m" + std::to_string(r.messages.size()));
    for (const WalkModel::Rec& r : model.recs)
      expected.push_back(r.file + ":" + std::to_string(r.line) + " a" + std::to_string(r.action) + " d" +
                         std::to_string(r.delta) + " m" + std::to_string(r.messages));
    ASSERT_EQ(got, expected) << "round " << round;
  }
}

TEST_F(ListingTest, SourcesThatDoNotMatchTheirRecords) {
  // The source got shorter: lines it no longer has are not listed, their
  // messages still are.
  source("main.c", "only line\n");
  listing().addMessage(at("main.c", 3), "three");
  listing().addMessage(at("main.c", 7), "seven");
  EXPECT_EQ(writeListing(), kTitle + pageHeader(0) + "    1              only line\nthree\nseven\n" + kEnd);

  // The main source cannot be opened: title and completion line only.
  ticks = 0;
  listing().reset();
  listing().setSourceName("main.c");
  std::string gone = folder.file("gone.c");  // positions do not own their file text
  listing().addMessage(CpppPosition(gone.c_str(), 1), "lost");
  EXPECT_EQ(writeListing(), kTitle + kEnd);
}

TEST_F(ListingTest, NothingWithoutModeOrSourceName) {
  source("main.c", "x\n");
  std::string path = folder.file("main.LST");
  listing().setMode(0);
  listing().addMessage(at("main.c", 1), "m");
  listing().noteSourceLine(at("main.c", 1), at("main.c", 5), 0);
  EXPECT_TRUE(listing().records().empty());
  EXPECT_TRUE(listing().write(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  listing().setMode(1);
  listing().reset();
  listing().addMessage(at("main.c", 1), "m");
  EXPECT_TRUE(listing().write(path));  // no source name
  EXPECT_FALSE(std::filesystem::exists(path));
  // A listing that cannot be made says why and leaves nothing behind.
  listing().setSourceName("main.c");
  EXPECT_FALSE(listing().write(folder.file("no/such/main.LST")));
  EXPECT_EQ(listing().error(), folder.file("no/such/main.LST") + ": No such file or directory");
}

TEST_F(ListingTest, TheSavedPreprocessorOutputsRecordIsSkipped) {
  source("main.c", "a\nb\n");
  source("main.i", "x\n");
  listing().noteSourceLine(at("main.i", 1), at("main.c", 1), 0);
  listing().addMessage(at("main.c", 2), "m");
  listing().setSkipFirstRecord(true);
  EXPECT_EQ(writeListing(), kTitle + pageHeader(0) + "    1              a\n    2              b\nm\n" + kEnd);
}

// The real preprocessor and parser: markers, nesting and the diagnostics'
// messages arrive through the front end's hooks. A line shows the level
// before the changes recorded at it, so a brace opens the level of the
// lines after it.
TEST_F(ListingTest, RecordsThroughThePreprocessorAndTheParser) {
  const char* main = source("main.c", "#include \"inc.h\"\nint f()\n{\n  {\n    return 1;\n  }\n}\nint g( {\n");
  source("inc.h", "int h;\n");
  std::string preprocessed = folder.file("main.i");
  int fd = ::open(preprocessed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  char program[] = "cpp.exe";
  std::string input = main;
  char* argv[] = {program, input.data(), nullptr};
  ASSERT_EQ(pp_run(2, argv, fd, nullptr), 0);
  listing().setMode(2);
  ticks = 0;
  listing().reset();
  listing().setSourceName("main.c");
  std::ostringstream messages;
  CpppDiag diag(messages);
  CpppParser holder;
  CpppParser::parseText(holder, CpppDiagSink(&diag), TempFolder::read(preprocessed), main);
  ASSERT_NE(messages.str(), "");
  std::string message = replaceAll(messages.str(), folder.path(), "<dir>");
  std::string text = writeListing();
  std::string expected = kTitle + pageHeader(0) +
                         "    1              #include \"inc.h\"\n"
                         "    1       = 1    int h;\n"
                         "    2              int f()\n"
                         "    3              {\n"
                         "    4     1          {\n"
                         "    5     2            return 1;\n"
                         "    6     2          }\n"
                         "    7     1        }\n"
                         "    8              int g( {\n" +
                         message + kEnd;
  EXPECT_EQ(text, expected);
}

}  // namespace
