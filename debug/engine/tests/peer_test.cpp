// pathwise-debug against sdcc's own debug records of the same program: every
// line record of the .cdb ("L:C$file$line$...:ADDR") is an address of that
// source line, and every global ("L:G$name$...") and local
// ("L:Lmodule.function$name$...") record is what the session finds for the
// name, the locals with the PC at their function. Checked on the committed
// fixture (with the .map's line labels as a second source) and live on two
// programs compiled here: two modules each, locals in several functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "debug/engine/tests/CdbRecords.h"
#include "debug/engine/tests/SimSession.h"

namespace {

// A file that cannot be opened gives an empty list and no error, so callers need a check of their
// own, such as the label count in the fixture test.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The extra arguments go before "--commands", and the program comes last. Both output streams go
// to separate files, and what is returned is the standard output alone. The exit status comes back
// through the reference, which callers check before they trust the text.
std::string RunDebug(const std::string& program, const std::string& commands, int& status,
                     const std::vector<std::string>& extra = {}) {
  TempFolder out;
  std::vector<std::string> args{PATHWISE_DEBUG};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {"--commands", commands, program});
  status = RunProgram(args, out.path + "stdout", out.path + "stderr");
  std::ifstream in(out.path + "stdout");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the queries of every record and checks each answer.
void CompareWithCdb(const std::string& program, const CdbRecords& cdb) {
  // Without these checks, a .cdb that yields no records would leave the loops below with nothing
  // to compare, and the test would pass.
  ASSERT_FALSE(cdb.lines.empty());
  ASSERT_FALSE(cdb.globals.empty());
  ASSERT_FALSE(cdb.locals.empty());
  std::string commands;
  for (const auto& [key, addresses] : cdb.lines) {
    std::string module = key.first.substr(0, key.first.rfind('.'));
    commands += "line " + key.first + ":" + std::to_string(key.second) + ";";
    commands += "print #" + module + "#" + std::to_string(key.second) + ";";
  }
  for (const CdbRecords::Symbol& s : cdb.globals) commands += "print " + s.name + ";";
  for (const CdbRecords::Symbol& s : cdb.locals) {
    // This comes before the lookup because at() throws for a function that has no record. The
    // message names the function instead.
    ASSERT_EQ(cdb.functions.count(s.function), 1u) << s.function;
    commands += "pc " + std::to_string(cdb.functions.at(s.function)) + "; print " + s.name + ";";
  }
  int status = -1;
  std::string output = RunDebug(program, commands, status);
  ASSERT_EQ(status, 0) << output;
  std::istringstream lines(output);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("load 0 modules ", 0), 0u) << line;

  // Answers of other kinds are skipped and cannot be read again. The end of the output also stops
  // the loop, and the text returned then does not fit the pattern that the caller checks.
  auto next = [&](const std::string& word) {
    std::string text;
    while (std::getline(lines, text) && text.rfind(word + " ", 0) != 0) {
    }
    return text;
  };
  for (const auto& [key, addresses] : cdb.lines) {
    std::string where = key.first + ":" + std::to_string(key.second);
    std::string answer = next("line");
    uint32_t address = 0;
    // The file and line are part of the pattern, so an answer for another line does not match and
    // the count of converted fields is not 1.
    ASSERT_EQ(std::sscanf(answer.c_str(), ("line " + where + " 0x%X").c_str(), &address), 1) << answer;
    // A source line can have several addresses, as the head of a loop may. The session has to name
    // one of them, not a particular one.
    EXPECT_EQ(addresses.count(address), 1u) << answer;
    std::string var = next("var");
    int space = 0, type = 0;
    // The two "%*s" fields are read but not counted, so 3 stands for space, address and type. The
    // address is set anew here and compared with the same records as the answer to "line".
    ASSERT_EQ(std::sscanf(var.c_str(), "var %*s %d %*s 0x%X %d", &space, &address, &type), 3) << var;
    EXPECT_EQ(space, LOC_CODE) << var;
    EXPECT_EQ(addresses.count(address), 1u) << var;
  }
  // The symbol's name is part of the pattern, as above. Address and space are compared, while the
  // type is just read to complete the match. The context adds the function's name to a local's
  // failure message.
  auto checkSymbol = [&](const CdbRecords::Symbol& s, const std::string& context) {
    std::string var = next("var");
    int space = 0, type = 0;
    uint32_t address = 0;
    ASSERT_EQ(std::sscanf(var.c_str(), ("var " + s.name + " %d %*s 0x%X %d").c_str(), &space, &address, &type), 3)
        << var << context;
    EXPECT_EQ(address, s.address) << var << context;
    EXPECT_EQ(space, s.space) << var << context;
  };
  for (const CdbRecords::Symbol& s : cdb.globals) checkSymbol(s, "");
  for (const CdbRecords::Symbol& s : cdb.locals) {
    // Each local had its own "pc" command, so its answer is taken before the symbol's. If it is
    // missing, this reads to the end and the symbol check fails.
    next("pc");
    checkSymbol(s, " in " + s.function);
  }
  EXPECT_EQ(next("result"), "result 0 (success)");
}

TEST(SdccPeer, FixtureAgreesWithItsCdbAndMap) {
  std::string folder = FixtureFolder();
  CdbRecords cdb = CdbRecords::Read(folder + "main.cdb");
  // The map's line labels ("C$main.c$17$2_0$6") are the same addresses.
  std::size_t labels = 0;
  for (const std::string& line : ReadLines(folder + "main.map")) {
    std::istringstream in(line);
    std::string area, value, label;
    // Blank and short lines fail the three reads, and other areas or labels are passed over. What
    // remains are the line labels of the code area.
    if (!(in >> area >> value >> label) || area != "C:" || label.rfind("C$", 0) != 0) continue;
    std::vector<std::string> parts;
    std::stringstream split(label);
    for (std::string part; std::getline(split, part, '$');) parts.push_back(part);
    ASSERT_GE(parts.size(), 3u) << line;
    // A key that the .cdb lacks is created here with no addresses, so the expectation below fails
    // for it. The map writes the address in hexadecimal without a prefix, hence the base 16.
    const auto& addresses = cdb.lines[std::make_pair(parts[1], static_cast<unsigned>(std::stoul(parts[2])))];
    EXPECT_EQ(addresses.count(static_cast<uint32_t>(std::stoul(value, nullptr, 16))), 1u) << line;
    ++labels;
  }
  // The fixed count catches a filter that matches too little, since a loop that skips every line
  // would report nothing.
  EXPECT_EQ(labels, 23u);
  CompareWithCdb(folder + "main.omf", cdb);
}

std::string FixtureText(const std::string& name) {
  std::ifstream in(FixtureFolder() + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char kStats[] = R"(/* Running statistics over the samples of filter.c. */
struct range {
  int low;
  int high;
};

__xdata struct range seen;
__xdata long sum_all;

void stats_reset(void) {
  seen.low = 32767;
  seen.high = -32768;
  sum_all = 0;
}

void stats_add(int sample) {
  int value = sample;
  if (value < seen.low)
    seen.low = value;
  if (value > seen.high)
    seen.high = value;
  sum_all += value;
}

int stats_span(void) {
  int span;
  span = seen.high - seen.low;
  return span;
}
)";

// After head moves on, k = 0 reads the oldest sample with weight 1 and k = 3 the newest with
// weight 4. The weights add up to 10, hence the division. The first input, -40 in a ring of zeros,
// gives -160 / 10 = -16. The mask TAPS - 1 wraps the index correctly just for powers of two.
const char kFilter[] = R"(/* A moving-average filter over a ring of samples. */
extern void stats_reset(void);
extern void stats_add(int sample);
extern int stats_span(void);

#define TAPS 4

__xdata int ring[TAPS];
unsigned char head;
__code const unsigned char weights[TAPS] = {1, 2, 3, 4};

int filter_step(int input) {
  long acc = 0;
  unsigned char k;
  unsigned char at;
  ring[head] = input;
  head = (head + 1) & (TAPS - 1);
  for (k = 0; k < TAPS; k++) {
    at = (head + k) & (TAPS - 1);
    acc += (long)ring[at] * weights[k];
  }
  return (int)(acc / 10);
}

int span_seen;

void main(void) {
  int n;
  int out;
  stats_reset();
  for (n = 0; n < 20; n++) {
    out = filter_step(n * 7 - 40);
    stats_add(out);
  }
  span_seen = stats_span();
  for (;;) {
  }
}
)";

TEST(SdccPeer, TwoLiveProgramsAgreeWithTheirCdb) {
  struct Program {
    std::vector<std::pair<std::string, std::string>> sources;  // the first holds main
  };
  const Program programs[] = {
      {{{"main.c", FixtureText("main.c")}, {"util.c", FixtureText("util.c")}}},
      {{{"filter.c", kFilter}, {"stats.c", kStats}}},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.sources[0].first);
    // Each program gets its own folder, so the files of one build cannot be taken for those of the
    // other.
    TempFolder folder;
    std::vector<std::string> names;
    for (const auto& [name, text] : p.sources) {
      folder.Write(name, text);
      names.push_back(name);
    }
    std::string program = SdccBuild(folder, names, {"--model-large"});
    ASSERT_FALSE(program.empty()) << "sdcc failed";
    // The last four characters of the program's name are its extension. They are replaced to reach
    // the .cdb that the same build wrote beside it.
    std::string cdbPath = program.substr(0, program.size() - 4) + ".cdb";
    CompareWithCdb(program, CdbRecords::Read(cdbPath));
  }
}

TEST(SdccPeer, SourcesInOtherCaseAreFoundAndListLikeSed) {
  TempFolder folder;
  folder.Write("main.c", FixtureText("main.c"));
  folder.Write("util.c", FixtureText("util.c"));
  std::string program = SdccBuild(folder, {"main.c", "util.c"}, {"--model-large"});
  ASSERT_FALSE(program.empty()) << "sdcc failed";
  // The file is renamed after the build, so the debug records still say util.c while the disk
  // holds UTIL.C.
  std::filesystem::rename(folder.path + "util.c", folder.path + "UTIL.C");
  int status = -1;
  std::string output = RunDebug(program, "modules; list util.c:1-25; list main.c:1-23", status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("module 4 util UTIL.C found\n"), std::string::npos) << output;
  // The sources end their lines in LF alone: the listed lines are sed's.
  for (const auto& [name, shown, last] : {std::tuple{"UTIL.C", "util.c", 25}, std::tuple{"main.c", "main.c", 23}}) {
    TempFolder out;
    // sed reads the file under its name on disk and stops at its end, so the range 1 to 25 gives
    // the 19 lines of UTIL.C.
    ASSERT_EQ(RunProgram({"sed", "-n", "1," + std::to_string(last) + "p", folder.path + name}, out.path + "sed"), 0);
    std::vector<std::string> expected = ReadLines(out.path + "sed");
    std::string listed;
    // The expected lines are joined into one text, so the search below succeeds just when they
    // stand in the output in order with nothing between them. They carry the name that was asked
    // for, util.c, not the one on disk.
    for (std::size_t i = 0; i < expected.size(); ++i)
      listed += "source " + std::string(shown) + ":" + std::to_string(i + 1) + " " + expected[i] + "\n";
    EXPECT_NE(output.find(listed), std::string::npos) << output;
  }
  // util.c has 19 lines: the listing stops there.
  EXPECT_EQ(output.find("source util.c:20 "), std::string::npos);
}

}  // namespace
