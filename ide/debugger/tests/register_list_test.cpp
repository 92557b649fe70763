// The CPU register list at every stop of the pulse and recur sessions
// against pathwise-debug's regs and s51's SFRs and registers; its folding
// rows; the register changes.
#include <gtest/gtest.h>

#include "ide/debugger/ExpandList.h"
#include "ide/debugger/tests/ListFakes.h"
#include "debug/simulator/tests/S51Output.h"
#include "ide/debugger/tests/SessionStops.h"

namespace {

using ide::CExpandListCtrl;
using ide::CRegisterList;

std::string Hex2(unsigned v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", v);
  return text;
}

// The value of each row's name, every row whether shown or folded in.
std::map<std::string, std::string> RowValues(const CRegisterList& list) {
  std::map<std::string, std::string> values;
  for (const auto& row : list.Rows()) values[row.cells[0]] = row.cells[2];
  return values;
}

TEST(RegisterList, RowsEqualRegsAndS51AtEveryStop) {
  if (!S51Available()) GTEST_SKIP() << "s51 is not installed";
  const char* const flags[] = {"CY", "AC", "F0", "RS1", "RS0", "OV", "", "P"};  // PSW bits 7 down to 0
  for (const SessionProgram& p : SampleSessions()) {
    SCOPED_TRACE(p.source);
    TempFolder folder;
    const std::string omf = BuildFixture(folder, p.source);
    ASSERT_FALSE(omf.empty());
    const std::vector<ToolStop> tool = ToolStops(omf, p.runs, "regs", folder);
    ASSERT_EQ(tool.size(), p.runs.size() + 1);
    std::vector<unsigned> pcs;
    for (const ToolStop& s : tool) pcs.push_back(s.pc);
    const std::vector<PeerMemory> peer = RunS51To(omf.substr(0, omf.size() - 4) + ".ihx", pcs, folder);
    ASSERT_EQ(peer.size(), pcs.size());

    WatchSession session;
    ASSERT_TRUE(session.Start(omf));
    CRegisterList list;
    list.FillRegisters(&session.debug);
    for (std::size_t i = 0; i < tool.size(); ++i) {
      SCOPED_TRACE("stop " + std::to_string(i));
      if (i > 0) {
        ASSERT_TRUE(RunCommand(session, p.runs[i - 1])) << p.runs[i - 1];
      }
      ASSERT_EQ(session.debug.GetPCCounter(), tool[i].pc);
      list.RefreshValues(&session.debug);
      std::map<std::string, std::string> values = RowValues(list);
      ASSERT_EQ(tool[i].regs.size(), 14u);
      for (const auto& [name, value] : tool[i].regs) EXPECT_EQ(values[name], Hex2(value)) << name;
      const PeerMemory& s51 = peer[i];
      const unsigned psw = static_cast<unsigned>(s51.sfr[0xD0]);
      EXPECT_EQ(values["A"], Hex2(static_cast<unsigned>(s51.sfr[0xE0])));
      EXPECT_EQ(values["B"], Hex2(static_cast<unsigned>(s51.sfr[0xF0])));
      EXPECT_EQ(values["SP"], Hex2(static_cast<unsigned>(s51.sfr[0x81])));
      EXPECT_EQ(values["PSW"], Hex2(psw));
      EXPECT_EQ(values["DPTR"], Hex2(static_cast<unsigned>(s51.sfr[0x83] * 256 + s51.sfr[0x82])));
      for (int r = 0; r < 8; ++r)
        EXPECT_EQ(values["R" + std::to_string(r)], Hex2(static_cast<unsigned>(s51.iram[(psw & 0x18) + r]))) << r;
      for (int bit = 0; bit < 8; ++bit) {
        if (*flags[7 - bit] != '\0') {
          EXPECT_EQ(values[flags[7 - bit]], Hex2(psw >> bit & 1)) << flags[7 - bit];
        }
      }
    }
  }
}

TEST(RegisterList, FillShowsRootRegistersAndAFoldedPsw) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  CRegisterList list;
  list.FillRegisters(nullptr);
  EXPECT_EQ(list.ItemCount(), 0);
  list.FillRegisters(&session.debug);
  // Registers, A B SP DPTR PC R0-R7, PSW; the seven flags folded in.
  ASSERT_EQ(list.ItemCount(), 15);
  EXPECT_EQ(list.Rows().size(), 22u);
  EXPECT_EQ(list.ItemText(0, 0), "Registers");
  EXPECT_EQ(list.StateImage(0), 2);
  EXPECT_EQ(list.ItemText(1, 0), "A");
  EXPECT_EQ(list.ItemText(1, 1), "0xE0");
  EXPECT_EQ(list.StateImage(1), 0);
  EXPECT_EQ(list.ItemText(14, 0), "PSW");
  EXPECT_EQ(list.ItemText(14, 1), "0xD0");
  EXPECT_EQ(list.StateImage(14), 1);

  // PSW unfolds into its flags; a click left of the icon past the indent toggles.
  EXPECT_FALSE(list.OnClick(14, 20, 16));  // right of the icon's left edge
  EXPECT_TRUE(list.OnClick(14, 8, 16));
  ASSERT_EQ(list.ItemCount(), 22);
  EXPECT_EQ(list.ItemText(15, 0), "CY");
  EXPECT_EQ(list.ItemText(15, 1), "0xD7");
  EXPECT_EQ(list.StateImage(14), 2);
  EXPECT_FALSE(list.OnClick(15, 8, 16));  // a flag's indent is 16 pixels: the click lies within it
  list.Select(15);
  EXPECT_TRUE(list.OnKeyDown(ide::VK_LEFT));  // a folded row: up to the nearest shallower row
  EXPECT_EQ(list.Selected(), 14);

  // The root folds everything; unfolding it shows PSW as it was.
  list.Select(0);
  EXPECT_TRUE(list.OnKeyDown(ide::VK_LEFT));
  EXPECT_EQ(list.ItemCount(), 1);
  EXPECT_TRUE(list.OnKeyDown(ide::VK_RIGHT));
  EXPECT_EQ(list.ItemCount(), 22);  // PSW was expanded
  list.Select(14);
  EXPECT_TRUE(list.OnKeyDown(ide::VK_SUBTRACT));
  EXPECT_EQ(list.ItemCount(), 15);
  list.Select(0);
  EXPECT_TRUE(list.OnKeyDown(ide::VK_SUBTRACT));
  EXPECT_TRUE(list.OnKeyDown(ide::VK_ADD));
  EXPECT_EQ(list.ItemCount(), 15);  // PSW stays folded
  EXPECT_EQ(list.StateImage(14), 1);
  // '*' on the folded root unfolds everything, the flags too.
  list.OnKeyDown(ide::VK_LEFT);
  list.OnChar('*');
  EXPECT_EQ(list.ItemCount(), 22);
  EXPECT_EQ(list.StateImage(14), 2);
  // Right on an expanded row moves to the next deeper item.
  list.Select(14);
  list.OnKeyDown(ide::VK_RIGHT);
  EXPECT_EQ(list.Selected(), 15);
  // A register row is not expandable: no state image, nothing unfolds.
  list.Select(1);
  EXPECT_TRUE(list.OnKeyDown(ide::VK_ADD));
  EXPECT_EQ(list.StateImage(1), 0);
  EXPECT_EQ(list.ItemCount(), 22);
  EXPECT_FALSE(list.OnKeyDown('A'));  // other keys go to default processing
}

TEST(RegisterList, ChangesWrapInTheRegistersWidth) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  TDebugClass& debug = session.debug;
  CRegisterList list;
  list.FillRegisters(&debug);
  auto position = [&](const std::string& name) {
    for (int p = 0; p < list.ItemCount(); ++p)
      if (list.ItemText(p, 0) == name) return p;
    return -1;
  };
  auto sfr = [&](uint32_t address) {
    unsigned char byte = 0;
    debug.ReadBlock(LOC_SFR, address, 1, &byte, -1);
    return byte;
  };
  auto setSfr = [&](uint32_t address, unsigned char value) { debug.WriteBlock(LOC_SFR, address, 1, &value, -1); };
  struct Case {
    const char* reg;
    uint32_t address;      // the SFR (DPTR: DPL, with DPH above it)
    unsigned before;
    int command;
    bool ok;
    const char* answer;
    unsigned after;
    std::size_t dialogs;
  } cases[] = {
      {"A", 0xE0, 0xFF, ide::ID_REG_INCREMENT, true, "", 0x00, 0},
      {"A", 0xE0, 0x00, ide::ID_REG_DECREMENT, true, "", 0xFF, 0},
      {"DPTR", 0x82, 0x0000, ide::ID_REG_DECREMENT, true, "", 0xFFFF, 0},
      {"DPTR", 0x82, 0xFFFF, ide::ID_REG_INCREMENT, true, "", 0x0000, 0},
      {"B", 0xF0, 0x42, ide::ID_REG_ZERO, true, "", 0x00, 0},
      {"B", 0xF0, 0x42, ide::ID_REG_CHANGE, true, "1F", 0x1F, 1},
      {"B", 0xF0, 0x42, ide::ID_REG_CHANGE, true, "0x1F", 0x1F, 1},
      {"B", 0xF0, 0x42, ide::ID_REG_CHANGE, true, "1FF", 0x42, 1},   // wider than the register
      {"B", 0xF0, 0x42, ide::ID_REG_CHANGE, true, "xyz", 0x42, 1},
      {"B", 0xF0, 0x42, ide::ID_REG_CHANGE, false, "1F", 0x42, 1},   // Cancel
      {"DPTR", 0x82, 0x1234, ide::ID_REG_CHANGE, true, "ABCD", 0xABCD, 1},
      {"PSW", 0xD0, 0x00, ide::ID_REG_INCREMENT, true, "", 0x01, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reg) + " " + std::to_string(c.command) + " " + c.answer);
    const bool wide = std::string(c.reg) == "DPTR";
    setSfr(c.address, static_cast<unsigned char>(c.before));
    if (wide) setSfr(c.address + 1, static_cast<unsigned char>(c.before >> 8));
    list.RefreshValues(&debug);
    list.Select(position(c.reg));
    ASSERT_GT(list.Selected(), 0);
    ScriptedEntry entry;
    entry.ok = c.ok;
    entry.answer = c.answer;
    list.ModifyRegister(c.command, &debug, entry);
    EXPECT_EQ(entry.presets.size(), c.dialogs);
    const unsigned now = wide ? sfr(c.address + 1) * 256u + sfr(c.address) : sfr(c.address);
    EXPECT_EQ(now, c.after);
    EXPECT_EQ(list.ItemText(list.Selected(), 2), Hex2(c.after));  // refreshed
    if (c.dialogs == 1) {
      EXPECT_EQ(entry.presets[0], wide ? "0x1234" : "0x42");
    }
  }
  // The root row and a flag row change nothing and ask nothing.
  setSfr(0xD0, 0x80);
  list.Select(position("PSW"));
  list.OnKeyDown(ide::VK_RIGHT);
  for (const char* name : {"Registers", "CY"}) {
    list.Select(position(name));
    ScriptedEntry entry;
    entry.answer = "0";
    list.ModifyRegister(ide::ID_REG_CHANGE, &debug, entry);
    list.ModifyRegister(ide::ID_REG_ZERO, &debug, entry);
    EXPECT_TRUE(entry.presets.empty()) << name;
    EXPECT_EQ(sfr(0xD0), 0x80) << name;
  }
}

}  // namespace
