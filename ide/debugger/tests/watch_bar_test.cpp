// The watch bar's four lists and their profile keys, the variables bar's
// symbol rows and "Place", on the pulse sample against pathwise-debug's
// symbols and locals.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "ide/debugger/WatchBars.h"
#include "ide/debugger/tests/ListFakes.h"
#include "libs/evaluate/tests/TypedProgram.h"
#include "libs/evaluate/tests/WatchSession.h"

namespace {

using ide::CMemoryProfile;
using ide::CVariablesBar;
using ide::CWatchBar;

// Probes the names "Watch", list and row for rows 0 to 19 and returns the hits as "key=value" in
// row order: list 1, row 2 is "Watch12". A missing row does not end the scan, so a key left behind
// after a gap still shows up in the comparison.
std::vector<std::string> Keys(CMemoryProfile& profile, const std::string& section, int list) {
  std::vector<std::string> found;
  for (int row = 0; row < 20; ++row) {
    const std::string key = "Watch" + std::to_string(list) + std::to_string(row);
    if (profile.Has(section, key)) found.push_back(key + "=" + profile.GetProfileString(section, key));
  }
  return found;
}

TEST(WatchBar, KeysPerListAndRowWithoutGaps) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  CWatchBar bar;
  // AddWatch appends to the list of the active tab, so the three rows must end up under keys that
  // begin with "Watch1".
  bar.SetActiveTab(1);
  for (const char* w : {"level", "history[2]", "P1"}) bar.AddWatch(w);
  CMemoryProfile profile;
  profile.WriteProfileString("Bars\\Watch", "stale", "1");
  bar.SaveState(profile);
  EXPECT_FALSE(profile.Has("Bars\\Watch", "stale"));  // the section is written whole
  // A list without rows writes no key at all, not even an empty "Watch00".
  EXPECT_EQ(Keys(profile, "Bars\\Watch", 0), std::vector<std::string>{});
  EXPECT_EQ(Keys(profile, "Bars\\Watch", 1),
            (std::vector<std::string>{"Watch10=level", "Watch11=history[2]", "Watch12=P1"}));
  // Nothing set the bar's keys before the save, so these are the values it starts with, read back
  // as text.
  EXPECT_EQ(profile.GetProfileString("Bars\\Watch", "DockBarID"), "59422");
  EXPECT_EQ(profile.GetProfileString("Bars\\Watch", "Visibility"), "0");

  // A second bar, so that its rows can only have come from the profile. The session is still
  // running, which lets the loaded expressions evaluate.
  CWatchBar loaded;
  loaded.LoadState(profile);
  ASSERT_EQ(loaded.List(1).RowCount(), 3);
  EXPECT_EQ(loaded.List(1).CellText(1, 0), "history[2]");
  EXPECT_EQ(loaded.List(1).CellText(2, 1), "0xFF");  // evaluated as it is read
  EXPECT_EQ(loaded.List(0).RowCount(), 0);

  // Deleting the middle row renumbers the keys.
  loaded.SetActiveTab(1);
  loaded.List(1).Select(1);
  loaded.OnDeleteWatch();
  // Saved into the same profile on purpose: "Watch12" from the first save has to be gone, or Keys
  // would list three entries.
  loaded.SaveState(profile);
  EXPECT_EQ(Keys(profile, "Bars\\Watch", 1), (std::vector<std::string>{"Watch10=level", "Watch11=P1"}));

  // Reading stops at the first missing or empty key.
  CMemoryProfile gaps;
  gaps.WriteProfileString("Bars\\Watch", "Watch00", "level");
  // Row 1 has no key, so reading ends after "level" and this entry is not reached.
  gaps.WriteProfileString("Bars\\Watch", "Watch02", "slot");
  // An overlong expression is loaded all the same, cut to its first 255 characters.
  gaps.WriteProfileString("Bars\\Watch", "Watch30", std::string(4000, 'x'));
  CWatchBar fromGaps;
  fromGaps.LoadState(gaps);
  EXPECT_EQ(fromGaps.List(0).RowCount(), 1);
  ASSERT_EQ(fromGaps.List(3).RowCount(), 1);
  EXPECT_EQ(fromGaps.List(3).CellText(0, 0).size(), 255u);
  // The profile holds watches but no bar keys: the id and the visibility keep their starting
  // values and the style stays without a value.
  EXPECT_EQ(fromGaps.keys.dockBarId, 59422);
  EXPECT_EQ(fromGaps.keys.visibility, 0);
  EXPECT_FALSE(fromGaps.keys.style.has_value());

  // A section of 10 000 keys: read up to the first gap.
  CMemoryProfile many;
  // The names run from "Watch20" to "Watch29999". Digits after the 2 are the row number, so row 10
  // is "Watch210", and loading must go on past one-digit rows.
  for (int row = 0; row < 10000; ++row) many.WriteProfileString("Bars\\Watch", "Watch2" + std::to_string(row), "P1");
  CWatchBar fromMany;
  fromMany.LoadState(many);
  EXPECT_EQ(fromMany.List(2).RowCount(), 10000);
}

TEST(WatchBar, CommandsAndRefreshWorkOnTheActiveTab) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  CWatchBar bar;
  ScriptedEntry entry;
  entry.answer = "level";
  // No tab has been chosen yet, so the scripted answer lands in list 0, the tab active from the
  // start.
  bar.OnAddWatch(entry);
  bar.SetActiveTab(2);
  bar.AddWatch("level");
  ASSERT_EQ(bar.List(0).RowCount(), 1);
  ASSERT_EQ(bar.List(2).RowCount(), 1);
  // The value is there before RefreshValues is called: a row gets its value when it is added.
  EXPECT_EQ(bar.List(0).CellText(0, 1), "0x0");

  unsigned char level = 0x42;
  // Writes the byte of "level" at XDATA address 9 directly through the debugger. The lists are not
  // told, so they show the change only after a refresh.
  session.debug.WriteBlock(LOC_XDATA, 9, 1, &level, -1);
  bar.RefreshValues();
  EXPECT_EQ(bar.List(2).CellText(0, 1), "0x42");
  EXPECT_EQ(bar.List(0).CellText(0, 1), "0x0");  // not the visible tab: its last refresh stands
  bar.SetActiveTab(0);
  bar.RefreshValues();
  EXPECT_EQ(bar.List(0).CellText(0, 1), "0x42");

  // Edit: the selected row of the active list, preset with its expression.
  bar.List(0).Select(0);
  entry.answer = "P1";
  // The entry records the text a dialog opens with. Clearing it here leaves only the preset of the
  // edit below to compare.
  entry.presets.clear();
  bar.OnEditWatch(entry);
  ASSERT_EQ(entry.presets, std::vector<std::string>{"level"});
  EXPECT_EQ(bar.List(0).CellText(0, 0), "P1");
  EXPECT_EQ(bar.List(0).CellText(0, 1), "0xFF");
  entry.ok = false;
  bar.OnEditWatch(entry);
  EXPECT_EQ(bar.List(0).CellText(0, 0), "P1");
  bar.OnDeleteAllWatches();
  EXPECT_EQ(bar.List(0).RowCount(), 0);
  // Deleting all watches empties the active list only; the row on tab 2 survives.
  EXPECT_EQ(bar.List(2).RowCount(), 1);
}

// An sdcc program's variables of every type (types.c of the loader's
// fixtures, at its last line): the Watch window and the Variables window
// show structs, arrays, longs and what pointers point to whole, as the
// program's debug file types them.
TEST(WatchBar, SdccStructsArraysAndPointersShowWhole) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "debug/loader/tests/fixtures/sdcctypes/types.omf"));
  // The expected values hold only once the program has run up to this line, so a failed run ends
  // the test here.
  ASSERT_TRUE(session.RunToLine("types", 58));
  // Used for the watch on "st" and for its row in the variables bar, which must agree. A signed
  // value with its top bit set is followed by its decimal reading: the two-byte 0xFED4 is 65236,
  // and 65236 - 65536 = -300. The closing zero of the name has no character beside it.
  const char* const node = "{head=0x7, count=0xFED4 (-300), total=0x186A0, name={0x61 'a', 0x62 'b', 0x0}}";
  const struct {
    const char* watch;
    const char* value;
  } watches[] = {
      {"st", node},
      {"st.head", "0x7"},
      {"arr[2]", "0x7CF"},
      {"p->count", "0xFED4 (-300)"},
      {"*gp", "0x61 'a'"},
      {"xl", "{0x7, 0xFFFFFFF9 (-7)}"},
      {"pr[0].next->f.b", "0x1E"},
  };
  CWatchBar bar;
  for (const auto& w : watches) bar.AddWatch(w.watch);
  bar.RefreshValues();
  // The loop below uses the row number as an index into the table, so a wrong count must stop the
  // test first.
  ASSERT_EQ(bar.List(0).RowCount(), static_cast<int>(std::size(watches)));
  for (int row = 0; row < bar.List(0).RowCount(); ++row) {
    EXPECT_EQ(bar.List(0).CellText(row, 0), watches[row].watch);
    EXPECT_EQ(bar.List(0).CellText(row, 1), watches[row].value);
  }

  ide::CDebuggerSymbols symbols(session.debug);
  CVariablesBar variables;
  variables.RefreshSymbols(&symbols);
  // Looked up by name because the order of the rows does not matter here. A symbol that is not
  // listed yields an empty string, which fails the comparison.
  std::map<std::string, std::string> shown;
  for (int row = 0; row < variables.global.RowCount(); ++row)
    shown[variables.global.CellText(row, 0)] = variables.global.CellText(row, 1);
  EXPECT_EQ(shown["st"], node);
  // 0xFFFE1DC0 is 2^32 - 123456, so the four-byte value reads as -123456.
  EXPECT_EQ(shown["big"], "0xFFFE1DC0 (-123456)");
  // Both members show the same four bytes: the array lists them from the lowest address, 0x44
  // first, and the long takes that byte as its lowest. 0x11 is not printable and gets no
  // character.
  EXPECT_EQ(shown["uu"], "{b={0x44 'D', 0x33 '3', 0x22 '\"', 0x11}, l=0x11223344}");
}

// A file that cannot be opened gives an empty string. The tests for empty symbol lists further
// down then stop the test.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of pathwise-debug's "symbol NAME#TYPE#LOCATION#" lines after
// the marker line ("symbols" or "locals" is echoed by neither, so the
// script prints a run in between).
std::vector<std::string> SymbolLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Keeps the lines that begin with "symbol " and cuts off those 7 characters. Other output is
  // dropped and the order is kept.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("symbol ", 0) == 0) lines.push_back(line.substr(7));
  return lines;
}

TEST(VariablesBar, GlobalAndLocalRowsAreTheDebuggersSymbols) {
  const std::string program = SourceDir() + "samples/pulse/pulse.omf";
  TempFolder folder;
  RunProgram({PATHWISE_DEBUG, "--commands", "symbols", program}, folder.path + "g", folder.path + "e");
  RunProgram({PATHWISE_DEBUG, "--commands", "run-to pulse.c:17; locals", program}, folder.path + "l",
             folder.path + "e");
  std::vector<std::string> globals = SymbolLines(ReadAll(folder.path + "g"));
  const std::vector<std::string> locals = SymbolLines(ReadAll(folder.path + "l"));
  // The program's own globals first, the chip's SFRs and their bits after
  // them, each in the debugger's order.
  std::stable_partition(globals.begin(), globals.end(), [](const std::string& text) {
    // True puts a symbol in the front group, so "X:0x9" goes before "D:0x80". The partition has to
    // be stable because the rows are compared one by one in order.
    return !CVariablesBar::IsSfrLocation(CVariablesBar::SplitSymbolText(text).location);
  });
  // With empty lists the loops below would check nothing and still pass.
  ASSERT_FALSE(globals.empty());
  ASSERT_FALSE(locals.empty());

  WatchSession session;
  ASSERT_TRUE(session.Start(program));
  ASSERT_TRUE(session.RunToLine("pulse", 17));
  ide::CDebuggerSymbols symbols(session.debug);
  CVariablesBar bar;
  bar.RefreshSymbols(&symbols);
  ASSERT_EQ(bar.global.RowCount(), static_cast<int>(globals.size()));
  for (std::size_t i = 0; i < globals.size(); ++i) {
    const ide::SymbolText parts = CVariablesBar::SplitSymbolText(globals[i]);
    EXPECT_EQ(bar.global.CellText(static_cast<int>(i), 0), parts.name);
    // A global's value cell holds only the value, and stays empty when the evaluation does not
    // report set as 1.
    EXPECT_EQ(bar.global.CellText(static_cast<int>(i), 1), Watch(parts.name).set == 1 ? Watch(parts.name).text : "");
  }
  ASSERT_EQ(bar.local.RowCount(), static_cast<int>(locals.size()));
  for (std::size_t i = 0; i < locals.size(); ++i) {
    const ide::SymbolText parts = CVariablesBar::SplitSymbolText(locals[i]);
    EXPECT_EQ(bar.local.CellText(static_cast<int>(i), 0), parts.name);
    // A local's cell differs from a global's: the location comes first, then a space and the
    // value.
    EXPECT_EQ(bar.local.CellText(static_cast<int>(i), 1), parts.location + " " + Watch(parts.name).text);
  }
  EXPECT_EQ(bar.local.CellText(0, 0), "sample");
  EXPECT_EQ(bar.global.CellText(0, 0), "history");
  EXPECT_EQ(bar.global.CellText(1, 0), "level");

  // No debugger object: the rows stay.
  bar.RefreshSymbols(nullptr);
  EXPECT_EQ(bar.global.RowCount(), static_cast<int>(globals.size()));
}

TEST(VariablesBar, AProgramWithoutProceduresHasNoLocals) {
  // Declared before the session, so the folder is destroyed after it and the program file outlasts
  // its use.
  TempFolder folder;
  WatchSession session;
  ASSERT_TRUE(session.Start(WriteTypedProgram(folder), false));
  ide::CDebuggerSymbols symbols(session.debug);
  CVariablesBar bar;
  bar.RefreshSymbols(&symbols);
  EXPECT_EQ(bar.local.RowCount(), 0);
  // Having no locals must not keep the globals from being filled, and the cell read below needs at
  // least one row.
  ASSERT_GT(bar.global.RowCount(), 0);
  EXPECT_EQ(bar.global.CellText(0, 0), "pts");
}

// A part counts only when a '#' closes it: "level#byte#" has no location, and "level" alone does
// not even give a name. Text after the third '#' is ignored, so "a#b#c#d#" ends with "c".
TEST(VariablesBar, SplitSymbolText) {
  struct Case {
    const char* text;
    const char* name;
    const char* type;
    const char* location;
  } cases[] = {
      {"level#unsigned char#X:0x9#", "level", "unsigned char", "X:0x9"},
      {"level#byte#", "level", "byte", ""},
      {"level#", "level", "", ""},
      {"level", "", "", ""},
      {"", "", "", ""},
      {"a#b#c#d#", "a", "b", "c"},
  };
  for (const Case& c : cases) {
    const ide::SymbolText parts = CVariablesBar::SplitSymbolText(c.text);
    EXPECT_EQ(parts.name, c.name) << c.text;
    EXPECT_EQ(parts.type, c.type) << c.text;
    EXPECT_EQ(parts.location, c.location) << c.text;
  }
}

// Only the direct (D) and bit (B) spaces count, from 0x80 to 0xFF inclusive. I:0x80 is false
// because indirect addressing on an 8051 reaches RAM there, not the SFRs. A prefix without a
// readable hex number is false as well.
TEST(VariablesBar, SfrLocationsAreDirectAndBitAddressesFrom0x80) {
  const struct {
    const char* location;
    bool sfr;
  } cases[] = {{"D:0x80", true}, {"D:0xFF", true}, {"B:0x90", true}, {"D:0x7F", false}, {"B:0x7F", false},
               {"X:0x80", false}, {"I:0x80", false}, {"C:0xBD", false}, {"D:0x100", false}, {"", false},
               {"D:", false}, {"D:0xZZ", false}};
  for (const auto& c : cases) EXPECT_EQ(CVariablesBar::IsSfrLocation(c.location), c.sfr) << c.location;
}

TEST(VariablesBar, PlaceIsElevenLittleEndianIntegers) {
  CVariablesBar bar;
  bar.placement = {2, 1, -1, -1, -1, -1, 10, 20, 310, 220};
  // Differs from the starting value 59422, so the loaded bar can only have it from the profile.
  bar.keys.dockBarId = 59419;
  CMemoryProfile profile;
  bar.SaveState(profile);
  const auto place = profile.GetProfileBinary("Bars\\Variables", "Place");
  ASSERT_TRUE(place.has_value());
  ASSERT_EQ(place->size(), 44u);
  // The first integer is the size of the whole block, 44 = 11 * 4 bytes; the ten placement values
  // follow, beginning with 2.
  EXPECT_EQ((std::vector<uint8_t>(place->begin(), place->begin() + 8)), (std::vector<uint8_t>{44, 0, 0, 0, 2, 0, 0, 0}));
  // Byte 36 starts integer 9. The size takes slot 0, so this is placement[8], and 310 = 0x136 is
  // stored as 0x36, 1, 0, 0.
  EXPECT_EQ((std::vector<uint8_t>(place->begin() + 36, place->begin() + 40)), (std::vector<uint8_t>{0x36, 1, 0, 0}));

  CVariablesBar loaded;
  loaded.LoadState(profile);
  EXPECT_TRUE(loaded.placementRead);
  EXPECT_EQ(loaded.placement, bar.placement);
  EXPECT_EQ(loaded.keys.dockBarId, 59419);

  // Without "Place" nothing is read; a "Place" of another length is
  // skipped and the other keys still count.
  CMemoryProfile noPlace;
  noPlace.WriteProfileInt("Bars\\Variables", "DockBarID", 59419);
  CVariablesBar defaults;
  defaults.LoadState(noPlace);
  // The id is in the profile but is not taken: "Place" has to be present before the other keys are
  // looked at.
  EXPECT_EQ(defaults.keys.dockBarId, 59422);
  EXPECT_EQ(defaults.keys.visibility, 1);
  for (std::vector<uint8_t> bad : {std::vector<uint8_t>(40, 0), std::vector<uint8_t>(48, 0)}) {
    // The size field claims the right 44 while the data is one integer short or one too long, so
    // the real length must be checked too.
    bad[0] = 44;
    CMemoryProfile wrong;
    wrong.WriteProfileBinary("Bars\\Variables", "Place", bad);
    wrong.WriteProfileInt("Bars\\Variables", "Visibility", 0);
    CVariablesBar skipped;
    skipped.LoadState(wrong);
    EXPECT_FALSE(skipped.placementRead);
    // Visibility starts as 1, so 0 proves that the key was read although "Place" was refused.
    EXPECT_EQ(skipped.keys.visibility, 0);
  }
  std::vector<uint8_t> otherLength(44, 0);
  // The reverse case: 44 bytes of data whose size field says 40 are refused too.
  otherLength[0] = 40;
  CMemoryProfile wrong;
  wrong.WriteProfileBinary("Bars\\Variables", "Place", otherLength);
  CVariablesBar skipped;
  skipped.LoadState(wrong);
  EXPECT_FALSE(skipped.placementRead);
}

}  // namespace
