// The memory windows' lines and rules over a simulator session, and at the
// stops of the pulse sample's and the recur fixture's sessions against
// pathwise-debug's `mem` dumps and s51's dumps of the same program.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "debug/engine/tools/RunController.h"
#include "ide/debugger/MemoryBuffer.h"
#include "ide/debugger/tests/CpuTestSession.h"

namespace ide::test {
namespace {

std::string Pulse() { return SourceDir() + "/samples/pulse/pulse.omf"; }

// A loaded session with one view on it. The base class is built first, so `host` exists when
// `view` binds to it, and the first Refresh happens once the space and the line count are set.
struct MemoryView : CpuSession {
  CMemoryViewCore view{host};
  MemoryView(LOCATE space, unsigned lines, const std::string& program = Pulse()) : CpuSession(program) {
    view.SetSpace(space);
    view.SetScreenLines(lines);
    view.Refresh();
  }
  // Writes past the view, straight into the session. The view keeps its old lines until it is
  // refreshed or scrolled. The bytes come by value because the const is cast away from nothing:
  // WriteBlock gets a modifiable buffer.
  void Write(LOCATE space, uint32_t address, std::vector<uint8_t> bytes) {
    debug().WriteBlock(space, address, static_cast<int32_t>(bytes.size()), bytes.data(), -1);
  }
  // Reads the session directly, so it can serve as an independent check on the view and does not
  // count among the buffer's reads. A failed read would give 0 if the byte is left untouched.
  uint8_t Read(LOCATE space, uint32_t address) {
    unsigned char b = 0;
    debug().ReadBlock(space, address, 1, &b, -1);
    return b;
  }
};

// The 16 bytes of a dump line.
std::vector<int> LineBytes(const std::string& line) {
  // Byte k sits at three columns per byte from the first one: with the first at column 12, byte 1
  // is at 15 and byte 15 at 57. A byte shown as "--" becomes -1, which no real byte can equal.
  std::vector<int> bytes;
  for (int k = 0; k < kDumpBytesPerLine; ++k) {
    const std::string digits = line.substr(static_cast<std::size_t>(kDumpFirstByteColumn + 3 * k), 2);
    bytes.push_back(digits == "--" ? -1 : static_cast<int>(std::stoul(digits, nullptr, 16)));
  }
  return bytes;
}

// The 80C52 of the sessions: 128 bytes of direct data (space 4; its upper
// 128 bytes of internal RAM are indirect only), 64 KB code and xdata, no
// EEPROM.
TEST(MemoryView, LineCountsOfTheSpaces) {
  // A line holds 16 bytes, so 128 bytes make 8 lines and 64 KB make 4096.
  const struct {
    LOCATE space;
    long lines;
  } cases[] = {{LOC_DEFDATA, 8}, {LOC_CODE, 4096}, {LOC_XDATA, 4096}, {LOC_SFR, 8}, {kEepromSpace, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space);
    MemoryView t(c.space, 10);
    EXPECT_EQ(t.view.GetLineCount(), c.lines);
    if (c.lines == 0) {
      // A chip without EEPROM: an empty view (the trailing blank line only).
      EXPECT_EQ(t.view.Buffer().LineCount(), 1u);
      EXPECT_EQ(std::string(t.view.GetLineChars(0)), std::string(43, ' '));
    }
  }
}

TEST(MemoryView, DumpLinesLettersAddressesAndCharacters) {
  MemoryView t(LOC_XDATA, 4);
  // Covers the character column: 0x41, 0x7A and 0x30 print as A, z and 0, while the blank, 0x7F,
  // 0xC4 and 0x00 appear as dots. The dot for 0x2E is the character itself.
  t.Write(LOC_XDATA, 0x10, {0x41, 0x20, 0x2E, 0x7F, 0x7A, 0x30, 0xC4, 0x00});
  t.view.Refresh();
  ASSERT_EQ(t.view.Buffer().LineCount(), 5u) << "four lines and the blank one";
  const std::string line = t.view.GetLineChars(1);
  EXPECT_EQ(line, "X:000010    41 20 2E 7F 7A 30 C4 00 00 00 00 00 00 00 00 00    A...z0..........");
  // 12 columns of address, 47 of bytes with their blanks, 4 blanks and 16 characters make 79.
  EXPECT_EQ(line.size(), 79u);
  EXPECT_EQ(t.view.GetLineLength(1), 79);
  EXPECT_EQ(t.view.GetLineLength(9), 80) << "no line: the full width";
  EXPECT_STREQ(t.view.GetLineChars(4), "                                           ");
  const struct {
    LOCATE space;
    const char* start;
  } letters[] = {{LOC_CODE, "C:000000"}, {LOC_DEFDATA, "D:000000"}, {LOC_SFR, "S:000080"}};
  for (const auto& c : letters) {
    MemoryView v(c.space, 2);
    EXPECT_EQ(std::string(v.view.GetLineChars(0)).substr(0, 8), c.start);
  }
  // The letter depends on the space alone, so it can be asked for without a view, even for a space
  // this chip does not have.
  EXPECT_EQ(CMemoryBuffer::LocationToChar(kEepromSpace), 'E');
  EXPECT_EQ(CMemoryBuffer::LocationToChar(LOC_BIT), 'Z');
}

TEST(MemoryView, TheSfrDumpStartsAt0x80AndNeverReadsPastTheSpace) {
  MemoryView t(LOC_SFR, 10);
  ASSERT_EQ(t.view.Buffer().LineCount(), 9u) << "8 lines of 0x80-0xFF, then the blank line";
  std::vector<int> expected;
  for (uint32_t a = 0x80; a < 0x90; ++a) expected.push_back(t.Read(LOC_SFR, a));
  EXPECT_EQ(LineBytes(t.view.GetLineChars(0)), expected);
  EXPECT_EQ(std::string(t.view.GetLineChars(7)).substr(0, 8), "S:0000F0");
  // Ten lines were asked for, which would be 160 bytes; the single read is cut to the 128 the
  // space holds.
  EXPECT_EQ(t.view.Buffer().ReadCount(), 1u);
  EXPECT_EQ(t.view.Buffer().ReadBytes(), 128u);
}

TEST(MemoryView, EveryScrollReadsTheScreenLinesOnce) {
  MemoryView t(LOC_CODE, 12);
  // The first refresh has already read once, so the counts are taken as a base and the differences
  // are compared.
  const uint64_t reads = t.view.Buffer().ReadCount(), bytes = t.view.Buffer().ReadBytes();
  ASSERT_TRUE(t.view.OnVScroll(kPageDown));
  EXPECT_EQ(t.view.TopLine(), 11u);
  EXPECT_EQ(t.view.Buffer().ReadCount(), reads + 1);
  EXPECT_EQ(t.view.Buffer().ReadBytes(), bytes + 12 * 16);
  EXPECT_EQ(std::string(t.view.GetLineChars(0)).substr(0, 8), "C:0000B0");
}

TEST(MemoryView, ScrollingLimits) {
  MemoryView t(LOC_XDATA, 6);
  const struct {
    int code;
    unsigned position;
    unsigned top;  // from top line 2
  } cases[] = {{kLineUp, 0, 1}, {kLineDown, 0, 3}, {kPageUp, 0, 0}, {kPageDown, 0, 7}, {kThumbPosition, 12, 12},
               {kThumbPosition, 5000, 4095}, {kScrollTop, 0, 0}, {kScrollBottom, 0, 4091}, {kThumbTrack, 9, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    t.view.OnVScroll(kThumbPosition, 2);
    ASSERT_EQ(t.view.TopLine(), 2u);
    t.view.OnVScroll(c.code, c.position);
    EXPECT_EQ(t.view.TopLine(), c.top);
    char start[16];
    std::snprintf(start, sizeof start, "X:%06X", c.top * 16);
    EXPECT_EQ(std::string(t.view.GetLineChars(0)).substr(0, 8), start);
  }
  t.view.OnVScroll(kScrollTop);
  EXPECT_FALSE(t.view.OnVScroll(kLineUp)) << "line up at the top";
  // From 4090 the six screen lines are 4090 to 4095, the last of the space. Scroll-to-bottom goes
  // one line further, to 4091, and so also shows the trailing blank line.
  t.view.OnVScroll(kThumbPosition, 4090);
  EXPECT_FALSE(t.view.OnVScroll(kLineDown)) << "line down with the last line on screen";
  EXPECT_FALSE(t.view.ScrollBy(3));
  EXPECT_TRUE(t.view.ScrollBy(-3));
  EXPECT_EQ(t.view.TopLine(), 4087u);
  EXPECT_FALSE(t.view.OnHScroll(kLineUp, 40));
  // For a width of 80 and a page of 40 the end is 80 - 40 + 1 = 41, the same rule as for the
  // lines. A further page down is held at column 79.
  EXPECT_TRUE(t.view.OnHScroll(kScrollBottom, 40));
  EXPECT_EQ(t.view.FirstColumn(), 41);
  EXPECT_TRUE(t.view.OnHScroll(kPageDown, 40));
  EXPECT_EQ(t.view.FirstColumn(), 79);
  // A window wide enough for the full 80 columns has nothing to scroll, so the first column goes
  // back to 0.
  EXPECT_TRUE(t.view.FitWidth(80));
  EXPECT_EQ(t.view.FirstColumn(), 0);
}

TEST(MemoryView, ColoursOfCategoryTwo) {
  MemoryView t(LOC_DEFDATA, 2);
  // In the coloured cases the low byte repeats the index, so 18 gives 0x12, under a high byte of
  // 0x20 or 0x40. Indexes 12 and 17 give plain 0xFF instead.
  const struct {
    int index;
    uint32_t colour;
  } cases[] = {{0, 0x200000}, {1, 0x200001}, {2, 0x400002}, {3, 0x200003}, {5, 0x200005}, {6, 0x400006},
               {12, 0xFF}, {17, 0xFF}, {18, 0x400012}};
  for (const auto& c : cases) EXPECT_EQ(t.view.GetColor(c.index), c.colour) << c.index;
}

TEST(MemoryView, DoubleClickEditsTheByteUnderThePointer) {
  // The address is the base of the space plus 16 * (top + row) plus the byte's index. Top 0x10 and
  // column 15 give 0x100 + (15 - 12) / 3 = 0x101; column 17 divides to the same byte. In the
  // character column, 63 + 4 is byte 4, and on row 3 that is 0x34.
  const struct {
    LOCATE space;
    unsigned top;  // the view's top line
    unsigned row;
    int column;
    uint32_t address;  // the byte written, or none
    bool edits;
  } cases[] = {
      {LOC_CODE, 0x10, 0, 15, 0x101, true},       // second byte of C:000100, first digit
      {LOC_CODE, 0x10, 0, 17, 0x101, true},       // the blank after it
      {LOC_CODE, 0x10, 1, 12 + 45, 0x11F, true},  // the sixteenth byte
      {LOC_DEFDATA, 0, 3, 63 + 4, 0x34, true},    // the character column
      {LOC_XDATA, 2, 0, 12, 0x20, true},
      {LOC_SFR, 0, 1, 12 + 3 * 0, 0x90, true},
      {LOC_CODE, 0x10, 0, 5, 0, false},   // the address column
      {LOC_CODE, 0x10, 0, 60, 0, false},  // between the bytes and the characters
      {LOC_CODE, 0x10, 0, 79, 0, false},  // past the line
      {LOC_CODE, 0x10, 9, 15, 0, false},  // below the rows on screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.space << " row " << c.row << " column " << c.column);
    MemoryView t(c.space, 4);
    t.view.OnVScroll(kThumbPosition, c.top);
    t.host.answers = {0x55};
    // Taken before the edit, as the prompt must offer the old value. For the cases without an edit
    // the address is a mere placeholder and the result goes unused.
    const uint8_t before = t.Read(c.space, c.address);
    EXPECT_EQ(t.view.EditByte(c.row, c.column), c.edits);
    if (!c.edits) {
      // A click beside the bytes must not even ask for a value.
      EXPECT_TRUE(t.host.presets.empty());
      continue;
    }
    ASSERT_EQ(t.host.presets.size(), 1u);
    char preset[8];
    // The preset has no leading zeros: a byte of 7 is offered as "0x7".
    std::snprintf(preset, sizeof preset, "0x%X", before);
    EXPECT_EQ(t.host.presets[0], preset);
    EXPECT_EQ(t.Read(c.space, c.address), 0x55);
    // The view shows the new byte at once.
    uint32_t shown = 0;
    // The same cell must map back to the address that was written.
    ASSERT_TRUE(t.view.ByteAddressAt(c.row, c.column, shown));
    EXPECT_EQ(shown, c.address);
  }
}

TEST(MemoryView, CancelAndOutOfRangeValuesWriteNothing) {
  MemoryView t(LOC_XDATA, 4);
  t.Write(LOC_XDATA, 0, {0x12});
  t.view.Refresh();
  EXPECT_FALSE(t.view.EditByte(0, 12));  // no answer: Cancel
  // 0x100 is the first value that does not fit a byte. Cut to eight bits it would store 0, which
  // the check for 0x12 below would reveal.
  t.host.answers = {0x100};
  EXPECT_FALSE(t.view.EditByte(0, 12));
  EXPECT_EQ(t.Read(LOC_XDATA, 0), 0x12);
}

TEST(MemoryView, WithoutASessionTheViewsAreEmpty) {
  MemoryView t(LOC_DEFDATA, 4);
  // The session is taken away after the view has been filled, so the calls below meet a view that
  // still had lines.
  t.host.debug = nullptr;
  // No session gives -1, unlike a space the chip lacks, which gives 0.
  EXPECT_EQ(t.view.GetLineCount(), -1);
  EXPECT_FALSE(t.view.EditByte(0, 12));
  EXPECT_FALSE(t.view.OnVScroll(kLineDown));
  // A buffer with no session attached still formats lines, with zeros for the bytes.
  CMemoryBuffer alone;
  EXPECT_EQ(alone.TopMemoryBuffer(LOC_DEFDATA, 0, 2), 0u);
  EXPECT_EQ(std::string(alone.GetLine(0)), "D:000000    00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00    ................");
  EXPECT_EQ(alone.TopMemoryBuffer(LOC_DEFDATA, 3, 0), 0u) << "no lines";
  // A line past the end is an empty string, so the caller can use the pointer without a null
  // check.
  EXPECT_STREQ(alone.GetLine(5), "");
}

TEST(MemoryView, AStopKeepsAScrolledViewWithFreshValues) {
  MemoryView t(LOC_DEFDATA, 4);
  ASSERT_EQ(t.debug().SetStartupSkip(), EC_OK);
  RunController run(t.debug());
  StopInfo stop;
  ASSERT_EQ(run.StartUp(stop), EC_OK);
  // Three lines down put address 3 * 16 = 0x30 first on the screen, the byte written next.
  for (int i = 0; i < 3; ++i) t.view.OnVScroll(kLineDown);
  ASSERT_EQ(t.view.TopLine(), 3u);
  t.Write(LOC_DEFDATA, 0x30, {0xA7});
  ASSERT_EQ(run.StepOver(stop), EC_OK);
  t.view.Refresh();
  EXPECT_EQ(t.view.TopLine(), 3u);
  EXPECT_EQ(std::string(t.view.GetLineChars(0)).substr(0, 14), "D:000030    A7");
}

// ---- the peers ----

using Dump = std::map<uint32_t, int>;  // address -> byte

// Our windows' bytes: a view of the space over `lines` lines from line 0.
Dump ViewBytes(IDebugWindowHost& host, LOCATE space, unsigned lines) {
  // Collects the bytes from the text of the lines, not from the session, so the formatting and the
  // addresses are tested along with the values.
  CMemoryViewCore view(host, space);
  view.SetScreenLines(lines);
  view.Refresh();
  Dump out;
  // Leaves out the blank line at the end, which has no address to parse. Adding to `row` instead
  // of subtracting from the unsigned count keeps an empty buffer from wrapping round.
  for (unsigned row = 0; row + 1 < view.Buffer().LineCount(); ++row) {
    const std::string line = view.GetLineChars(row);
    const uint32_t address = static_cast<uint32_t>(std::stoul(line.substr(2, 6), nullptr, 16));
    const std::vector<int> bytes = LineBytes(line);
    for (int k = 0; k < kDumpBytesPerLine; ++k) out[address + static_cast<uint32_t>(k)] = bytes[static_cast<std::size_t>(k)];
  }
  return out;
}

// Lines "idata 00F0: 01 02 ..." of pathwise-debug, one map per stop.
std::vector<std::map<std::string, Dump>> PathwiseDumps(const std::string& out) {
  std::vector<std::map<std::string, Dump>> stops;
  std::istringstream in(out);
  // The whole line must match, so other output is passed over. The digits are upper case, unlike
  // those of s51.
  std::regex dump(R"(^(idata|xdata|code|sfr) ([0-9A-F]{4}):((?: [0-9A-F]{2})+)$)");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("stop ", 0) == 0) stops.emplace_back();
    std::smatch m;
    // Dumps before the first "stop" line belong to no stop and are dropped.
    if (stops.empty() || !std::regex_match(line, m, dump)) continue;
    uint32_t at = static_cast<uint32_t>(std::stoul(m[2], nullptr, 16));
    std::istringstream bytes(m[3]);
    // "idata 00F0: 01 02" stores 1 at 0xF0 and 2 at 0xF1. Later lines of a stop add to the same
    // map.
    for (std::string b; bytes >> b; ++at) stops.back()[m[1]][at] = static_cast<int>(std::stoul(b, nullptr, 16));
  }
  return stops;
}

// s51's "dump iram|xram|rom" lines ("0x0010   00 01 ... ascii"), one map
// per stop (each stop's dumps follow its "run").
std::vector<std::map<std::string, Dump>> S51Dumps(const std::string& out) {
  std::vector<std::map<std::string, Dump>> stops;
  std::istringstream in(out);
  // Matches from the start of the line but not to its end, which leaves the characters after the
  // bytes alone. At most 16 bytes are taken.
  std::regex bytesLine(R"(^0x([0-9a-f]{2,4}) +((?:[0-9a-f]{2} ){1,16}))");
  std::string space;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("run", 0) == 0) stops.emplace_back();
    if (line.rfind("dump ", 0) == 0) {
      // Takes the word after "dump ": "dump iram 0 0xff 16" gives "iram". The byte lines carry no
      // space name, so they go to the last one seen.
      space = line.substr(5, line.find(' ', 5) - 5);
      continue;
    }
    std::smatch m;
    if (stops.empty() || space.empty() || !std::regex_search(line, m, bytesLine)) continue;
    uint32_t at = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
    std::istringstream bytes(m[2]);
    for (std::string b; bytes >> b; ++at) stops.back()[space][at] = static_cast<int>(std::stoul(b, nullptr, 16));
  }
  return stops;
}

// The bytes of `ours` that `peer` shows too differ nowhere; at least
// `expected` bytes are compared.
void ExpectSame(const Dump& ours, const Dump& peer, std::size_t expected, const char* what) {
  SCOPED_TRACE(what);
  // Addresses that only one side shows are skipped, for example the upper 128 bytes of internal
  // RAM. The count makes sure that a dump that failed to parse, and so compares nothing, does not
  // pass.
  std::size_t compared = 0;
  for (const auto& [address, byte] : peer) {
    auto at = ours.find(address);
    if (at == ours.end()) continue;
    ++compared;
    EXPECT_EQ(at->second, byte) << std::hex << "at 0x" << address;
  }
  EXPECT_GE(compared, expected);
}

TEST(MemoryWindowsAgainstPeers, AtEveryStopTheWindowsEqualPathwiseAndS51) {
  struct Case {
    const char* name;
    std::string folder;
    std::string source;
    std::vector<std::string> commands;  // next, step, out
  };
  const Case cases[] = {
      {"pulse", SourceDir() + "/samples/pulse/", "pulse.c", {"next", "next", "next", "step", "next", "out"}},
      {"recur", SourceDir() + "/debug/engine/tests/fixtures/recur/", "recur.c",
       {"next", "next", "step", "step", "step", "out", "out"}},
  };
  // Run at the first stop and after each command, so both programs give one set of dumps per stop.
  const std::string dumps = "mem idata:0:256; mem xdata:0:512; mem code:0:4096; mem sfr:0x80:128; ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write(c.source, ReadAll(c.folder + c.source));
    const std::string program = SdccBuild(folder, {c.source}, {"--model-large"});
    ASSERT_FALSE(program.empty());

    // Our session, stopped as pathwise-debug stops: the windows at each stop.
    CpuSession session(program);
    ASSERT_EQ(session.loaded, EC_OK);
    ASSERT_EQ(session.debug().SetStartupSkip(), EC_OK);
    RunController run(session.debug());
    StopInfo stop;
    std::vector<uint32_t> pcs;
    std::vector<std::map<std::string, Dump>> ours;
    // Keeps the program counter and the four windows of the current stop. The counters later
    // become the breakpoints for s51. The DATA view asks for 16 lines but gets 8, as the space
    // ends at 128 bytes.
    auto record = [&] {
      pcs.push_back(stop.pc);
      ours.push_back({{"data", ViewBytes(session.host, LOC_DEFDATA, 16)},
                      {"xdata", ViewBytes(session.host, LOC_XDATA, 32)},
                      {"code", ViewBytes(session.host, LOC_CODE, 256)},
                      {"sfr", ViewBytes(session.host, LOC_SFR, 8)}});
    };
    ASSERT_EQ(run.StartUp(stop), EC_OK);
    record();
    std::string script = dumps;
    for (const std::string& command : c.commands) {
      // Anything other than next or step is run as a step out.
      const ERRORCODE e = command == "next" ? run.StepOver(stop) : command == "step" ? run.StepInto(stop) : run.StepOut(stop);
      ASSERT_EQ(e, EC_OK) << command;
      record();
      script += command + "; " + dumps;
    }

    ASSERT_EQ(RunProgram({PATHWISE_DEBUG, "--commands", script, program}, folder.path + "pw.out", folder.path + "pw.err"), 0);
    const auto pathwise = PathwiseDumps(ReadAll(folder.path + "pw.out"));
    // Stops are paired by index, so the counts must agree before a comparison makes sense.
    ASSERT_EQ(pathwise.size(), ours.size()) << ReadAll(folder.path + "pw.out");

    // Both RAMs are filled with zeros before the program is loaded, so bytes it does not write
    // have a known value. The program's name must end in a dot and three letters, which are
    // replaced by .ihx.
    std::string commands = "fill iram 0 0xff 0\nfill xram 0 0xffff 0\nfile \"" +
                           program.substr(0, program.size() - 4) + ".ihx\"\n";
    // s51 is led to the same stops by address: set a breakpoint, run to it, dump, and delete it so
    // that it cannot halt a later run.
    for (uint32_t pc : pcs) {
      char line[200];
      std::snprintf(line, sizeof line,
                    "break 0x%04x\nrun\ndump iram 0 0xff 16\ndump xram 0 0x1ff 16\ndump rom 0 0xfff 16\ndelete\n", pc);
      commands += line;
    }
    commands += "quit\n";
    const std::string file = folder.Write("s51.cmd", commands);
    // The exit status is not looked at; an s51 that is absent or runs out of time shows up in the
    // stop count below. The empty input keeps it from waiting at a prompt.
    RunProgram({"sh", "-c", "timeout 60 s51 -t 8051 -C '" + file + "' < /dev/null"}, folder.path + "s51.out",
               folder.path + "s51.err");
    const auto peer = S51Dumps(ReadAll(folder.path + "s51.out"));
    ASSERT_EQ(peer.size(), ours.size()) << ReadAll(folder.path + "s51.out");

    for (std::size_t i = 0; i < ours.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "stop " << i << " at 0x" << std::hex << pcs[i]);
      std::map<std::string, Dump>& mine = ours[i];
      ExpectSame(mine["data"], pathwise[i].at("idata"), 128, "DATA against mem idata");
      ExpectSame(mine["xdata"], pathwise[i].at("xdata"), 512, "XDATA against mem xdata");
      ExpectSame(mine["code"], pathwise[i].at("code"), 4096, "CODE against mem code");
      ExpectSame(mine["sfr"], pathwise[i].at("sfr"), 128, "SFR against mem sfr");
      ExpectSame(mine["data"], peer[i].at("iram"), 128, "DATA against s51's iram");
      ExpectSame(mine["xdata"], peer[i].at("xram"), 512, "XDATA against s51's xram");
      // The floor of 4000 lets up to 96 of the 4096 code bytes be absent from the dump; those
      // present must still match.
      ExpectSame(mine["code"], peer[i].at("rom"), 4000, "CODE against s51's rom");
    }
  }
}

}  // namespace
}  // namespace ide::test

namespace ide::test {
namespace {

TEST(MemoryView, AFailedReadShowsDashesNotZeros) {
  // An emulator session whose link never opened (no log-in): every read of
  // the target fails.
  TempFolder trace;
  const char* registry = std::getenv("NORVANE_REGISTRY");
  // Copied because a later setenv may invalidate the pointer from getenv. After that the pointer
  // serves just to tell whether the variable was set.
  const std::string saved = registry != nullptr ? registry : "";
  setenv("NORVANE_REGISTRY", (trace.path + "registry.ini").c_str(), 1);
  TDebugClass debug(DT_EMULATOR, trace.path);
  debug.SetEMUMode(EM_EMULATOR);
  debug.SetRefParam();
  debug.Init();
  RecordingHost host;
  host.debug = &debug;
  unsigned char probe = 0;
  // The test proves something only if reads really fail, so this is checked first.
  ASSERT_NE(debug.ReadBlock(LOC_XDATA, 0, 1, &probe, -1), EC_OK);
  CMemoryViewCore view(host, LOC_XDATA);
  view.SetScreenLines(2);
  view.Refresh();
  const std::string line = view.GetLineChars(0);
  EXPECT_EQ(line, "X:000000    -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --    ................");
  // Dashes take the same two columns as digits, so the line keeps its 79 columns and the
  // characters stay in place.
  EXPECT_EQ(line.size(), 79u);
  EXPECT_FALSE(view.EditByte(0, 12)) << "a byte that cannot be read is not edited";
  EXPECT_TRUE(host.presets.empty());
  // A variable that was not set before is removed again, since an empty value is not the same as
  // none.
  if (registry != nullptr)
    setenv("NORVANE_REGISTRY", saved.c_str(), 1);
  else
    unsetenv("NORVANE_REGISTRY");
}

}  // namespace
}  // namespace ide::test
