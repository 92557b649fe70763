// The watches of the pulse sample at the stops of a session, each value
// against what pathwise-debug's print shows at the same stop and against
// the bytes s51 (sdcc-ucsim's simulator, run as a peer on the same HEX
// file) holds there; then changes, each of which must write exactly its
// type's bytes, and none for a wrong entry.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "debug/simulator/tests/S51Output.h"
#include "libs/evaluate/tests/PeerMemory.h"
#include "libs/evaluate/tests/WatchSession.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// One "var NAME SPACE WORD 0xADDRESS TYPE WORD = VALUE" line of print.
struct Printed {
  bool found = false;
  int space = 0;
  unsigned address = 0;
  std::string value;  // the raw value's hex, or "0"/"1" for a bit
  int bit = -1;       // the bit of the byte print selected ("ACC.3")
};

// print's lines of each stop (the text from one "stop" line to the next).
std::vector<std::map<std::string, Printed>> PrintedStops(const std::string& out, std::vector<unsigned>& pcs,
                                                         unsigned& line27) {
  std::vector<std::map<std::string, Printed>> stops;
  std::regex var(R"(^var (\S+) (\d+) \S+ 0x([0-9A-F]+) \d+ .*?(?: bit (\d))? = (\S+))");
  std::regex none(R"(^var (\S+) none )");
  std::regex stop(R"(^stop 0x([0-9A-F]+) )");
  std::regex line(R"(^line pulse.c:27 0x([0-9A-F]+))");
  std::istringstream in(out);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (std::regex_search(text, m, stop)) {
      stops.emplace_back();
      pcs.push_back(std::stoul(m[1], nullptr, 16));
    } else if (std::regex_search(text, m, line)) {
      line27 = std::stoul(m[1], nullptr, 16);
    } else if (!stops.empty() && std::regex_search(text, m, var)) {
      stops.back()[m[1]] = {true, std::stoi(m[2]), static_cast<unsigned>(std::stoul(m[3], nullptr, 16)), m[5],
                            m[4].matched ? std::stoi(m[4]) : -1};
    } else if (!stops.empty() && std::regex_search(text, m, none)) {
      stops.back()[m[1]] = Printed{};
    }
  }
  return stops;
}

struct StopView {
  const std::map<std::string, Printed>& printed;
  const PeerMemory& peer;
  unsigned line27;
  const Printed& Of(const std::string& name) const {
    static const Printed missing;
    auto found = printed.find(name);
    return found != printed.end() ? found->second : missing;
  }
  int ByteOf(const std::string& name, unsigned offset = 0) const {
    const Printed& p = Of(name);
    return p.found ? peer.Byte(p.space, p.address + offset) : -1;
  }
};

struct WatchCase {
  const char* text;
  const char* printed;  // the name print is asked, "" when it cannot show it
  std::function<std::string(const StopView&)> expected;  // "" when the watch does not apply at the stop
};

std::string ByteText(int byte) { return byte < 0 ? "" : Hex(static_cast<unsigned>(byte)); }

const std::vector<WatchCase>& Watches() {
  static const std::vector<WatchCase> cases = {
      {"level", "level", [](const StopView& s) { return ByteText(s.ByteOf("level")); }},
      {"slot", "slot", [](const StopView& s) { return ByteText(s.ByteOf("slot")); }},
      {"received", "received", [](const StopView& s) { return ByteText(s.ByteOf("received")); }},
      {"history", "history", [](const StopView& s) { return ByteText(s.ByteOf("history")); }},
      {"history[3]", "", [](const StopView& s) { return ByteText(s.ByteOf("history", 3)); }},
      {"history[slot]", "",
       [](const StopView& s) {
         const int slot = s.ByteOf("slot");
         return slot < 0 ? std::string("<no symbol slot>") : ByteText(s.ByteOf("history", static_cast<unsigned>(slot)));
       }},
      {"&history[2]", "", [](const StopView& s) { return "X:" + Hex(s.Of("history").address + 2); }},
      {"P1", "P1", [](const StopView& s) { return ByteText(s.peer.Byte(LOC_SFR, 0x90)); }},
      {"P1_0", "P1_0", [](const StopView& s) { return "0x" + std::to_string(s.peer.Bit(0x90)); }},
      {"ACC.3", "ACC.3", [](const StopView& s) { return "0x" + std::to_string(s.peer.Bit(0xE3)); }},
      {"R7", "R7", [](const StopView& s) { return ByteText(s.ByteOf("R7")); }},
      {"X:0x9", "", [](const StopView& s) { return ByteText(s.peer.Byte(LOC_XDATA, 9)); }},
      {"#pulse#27", "", [](const StopView& s) { return "C:" + Hex(s.line27); }},
      {"sample", "sample", [](const StopView& s) { return ByteText(s.ByteOf("sample")); }},
      // sdcc stores the low byte first, and the session's type table reads
      // it so: the int at level's address is level + 256 x the byte after it.
      {"*(unsigned int xdata *)&level", "",
       [](const StopView& s) {
         const Printed& level = s.Of("level");
         const int low = s.peer.Byte(LOC_XDATA, level.address), high = s.peer.Byte(LOC_XDATA, level.address + 1);
         return low < 0 || high < 0 ? std::string() : Hex(static_cast<unsigned>(low + 256 * high));
       }},
  };
  return cases;
}

// The stops of the sample's session script (its breakpoint at line 27 and
// two go's as runs to that line), and one inside smooth again.
const char* const kRunCommands[] = {"",     "next", "next",          "next",
                                    "step", "next", "out",           "run-to pulse.c:27",
                                    "run-to pulse.c:17", "run-to pulse.c:27"};

TEST(PulseWatches, ValuesAgreeWithPrintAndS51AtEveryStop) {
  if (!S51Available()) GTEST_SKIP() << "s51 is not installed";
  const std::string program = SourceDir() + "samples/pulse/pulse.omf";

  // pathwise-debug: the same stops, print of every watch it can show.
  std::string script = "line pulse.c:27; ";
  for (const char* run : kRunCommands) {
    if (*run != '\0') script += std::string(run) + "; ";
    for (const WatchCase& w : Watches())
      if (*w.printed != '\0') script += "print " + std::string(w.printed) + "; ";
  }
  TempFolder folder;
  RunProgram({PATHWISE_DEBUG, "--commands", script, program}, folder.path + "print", folder.path + "print.err");
  std::vector<unsigned> pcs;
  unsigned line27 = 0;
  const std::string printText = ReadAll(folder.path + "print");
  std::vector<std::map<std::string, Printed>> printed = PrintedStops(printText, pcs, line27);
  ASSERT_EQ(printed.size(), std::size(kRunCommands)) << printText;
  ASSERT_NE(line27, 0u) << printText;

  // s51: a breakpoint at each stop's address in turn, then the dumps.
  std::vector<PeerMemory> peer = RunS51To(SourceDir() + "samples/pulse/pulse.ihx", pcs, folder);
  ASSERT_EQ(peer.size(), pcs.size());

  WatchSession session;
  ASSERT_TRUE(session.Start(program));
  for (std::size_t stop = 0; stop < pcs.size(); ++stop) {
    SCOPED_TRACE("stop " + std::to_string(stop) + " at " + Hex(pcs[stop]));
    if (*kRunCommands[stop] != '\0') {
      ASSERT_TRUE(RunCommand(session, kRunCommands[stop])) << kRunCommands[stop];
    }
    ASSERT_EQ(session.debug.GetPCCounter(), pcs[stop]);
    const StopView view{printed[stop], peer[stop], line27};
    for (const WatchCase& w : Watches()) {
      SCOPED_TRACE(w.text);
      const WatchText shown = Watch(w.text);
      if (*w.printed != '\0' && !view.Of(w.printed).found) {
        // print finds no such name here (sample outside smooth).
        EXPECT_EQ(shown.text, std::string("<no symbol ") + w.text + ">");
        EXPECT_EQ(shown.set, 0);
        continue;
      }
      const std::string expected = w.expected(view);
      ASSERT_FALSE(expected.empty()) << "the peer shows no bytes";
      EXPECT_EQ(shown.text, expected);
      if (expected[0] == '<') continue;
      EXPECT_EQ(shown.result, 0);
      EXPECT_EQ(shown.set, 1);
      if (*w.printed == '\0') continue;
      // The same place and raw value as print.
      const Printed& p = view.Of(w.printed);
      EvalWatchInspectElement element;
      std::string copy = w.text;
      element.SetWatchString(copy.data());
      // A selected bit of an SFR is the bit at its bit address.
      EXPECT_EQ(element.Checked()->value.address, p.bit < 0 ? p.address : p.address + static_cast<unsigned>(p.bit));
      if (p.value == "0" || p.value == "1") {
        EXPECT_EQ(shown.text, "0x" + p.value);
      } else {
        EXPECT_EQ(shown.text, p.value);
      }
    }
  }
}

// The bytes of the spaces a change may touch.
struct Snapshot {
  std::vector<unsigned char> iram = std::vector<unsigned char>(128), sfr = std::vector<unsigned char>(128),
                             xram = std::vector<unsigned char>(0x200);
  explicit Snapshot(TDebugClass& debug) {
    EXPECT_EQ(debug.ReadBlock(LOC_DEFDATA, 0, 128, iram.data(), -1), EC_OK);
    EXPECT_EQ(debug.ReadBlock(LOC_SFR, 0x80, 128, sfr.data(), -1), EC_OK);
    EXPECT_EQ(debug.ReadBlock(LOC_XDATA, 0, 0x200, xram.data(), -1), EC_OK);
  }
  // "space:address=old>new" for every byte that differs.
  std::vector<std::string> Diff(const Snapshot& after) const {
    std::vector<std::string> changes;
    auto compare = [&](const char* name, const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                       unsigned base) {
      for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
          changes.push_back(std::string(name) + ":" + Hex(static_cast<unsigned>(base + i)) + "=" + Hex(a[i]) + ">" +
                            Hex(b[i]));
    };
    compare("I", iram, after.iram, 0);
    compare("S", sfr, after.sfr, 0x80);
    compare("X", xram, after.xram, 0);
    return changes;
  }
};

TEST(PulseWatches, ChangesWriteExactlyTheirTypesBytes) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  ASSERT_TRUE(session.RunToLine("pulse", 27));
  TDebugClass& debug = session.debug;
  // The places as the session's symbols give them.
  const unsigned level = Watch("&level").text == "X:0x9" ? 9 : 0;
  ASSERT_EQ(level, 9u) << Watch("&level").text;
  const std::string history = Watch("&history[0]").text;
  ASSERT_EQ(history, "X:0x1");
  unsigned char psw = 0;
  debug.ReadBlock(LOC_SFR, 0xD0, 1, &psw, -1);
  const unsigned r7 = (psw & 0x18u) + 7;
  struct Case {
    const char* watch;
    const char* entry;
    bool accepted;
    std::vector<std::string> changes;  // as Snapshot::Diff writes them; old values filled in below
    const char* shown;                 // the watch afterwards
  } cases[] = {
      {"level", "0x12", true, {"X:0x9"}, "0x12"},
      {"level", "256", false, {}, nullptr},
      {"level", "-1", true, {"X:0x9"}, "0xFF"},
      {"level", "abc", false, {}, nullptr},
      {"level", "1.5", false, {}, nullptr},
      {"history[3]", "'A'", true, {"X:0x4"}, "0x41"},
      {"X:0x9", "7", true, {"X:0x9"}, "0x7"},
      {"R7", "0x5A", true, {"I:" + Hex(r7)}, "0x5A"},
      {"ACC.3", "1", true, {"S:0xE0"}, "0x1"},
      {"ACC.3", "2", false, {}, nullptr},
      {"P1_0", "0", true, {"S:0x90"}, "0x0"},
      // Through a cast pointer: the two bytes of the int, low byte first.
      {"*(unsigned int xdata *)&level", "0x1234", true, {"X:0x9", "X:0xA"}, "0x1234"},
      {"(unsigned int)level", "1", false, {}, nullptr},  // a cast value is no lvalue
      {"history", "0x1FF", false, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.watch) + " = " + c.entry);
    Snapshot before(debug);
    EXPECT_EQ(Change(debug, c.watch, c.entry), c.accepted);
    Snapshot after(debug);
    std::vector<std::string> changes = before.Diff(after);
    ASSERT_EQ(changes.size(), c.changes.size()) << (changes.empty() ? "" : changes[0]);
    for (std::size_t i = 0; i < changes.size(); ++i) {
      EXPECT_EQ(changes[i].substr(0, changes[i].find('=')), c.changes[i]);
    }
    if (c.shown != nullptr) {
      EXPECT_EQ(Watch(c.watch).text, c.shown);
    }
  }
  // A bit change writes that bit alone: ACC's other bits stand.
  unsigned char acc = 0xA5;
  debug.WriteBlock(LOC_SFR, 0xE0, 1, &acc, -1);
  ASSERT_TRUE(Change(debug, "ACC.3", "1"));
  debug.ReadBlock(LOC_SFR, 0xE0, 1, &acc, -1);
  EXPECT_EQ(acc, 0xADu);
}

}  // namespace
