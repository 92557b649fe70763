/*
 * Exercises the logic behind the debugger's dialogs through their models, with no widgets
 * involved: reading typed numbers, enabling buttons and choosing a chip. The chip tests take their
 * expected lists from a separate dump program, so the dialog is compared with an independent
 * reading of the groups and probes. They also follow the dialog's life: OnInitDialog takes the
 * index block, and either Close or OnOK gives it up, but OnOK alone changes the device's chip.
 */
#include "ide/debugger/DebugDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "debug/engine/DebugClass.h"
#include "debug/engine/tests/TempFolder.h"
#include "debug/loader/tests/RunProgram.h"
#include "platform/MovableMemory.h"

namespace ide {
namespace {

TEST(AddBreakpointDialog, ReadsLinesInDecimalAndAddressesInHex) {
  // An empty value means the text must be refused. The line flag of such a row is not compared,
  // since there is no result to hold it.
  struct Case {
    const char* text;
    BreakAtKind kind;
    std::optional<unsigned long> value;
    bool line;
  } cases[] = {
      {"1a2", BreakAtKind::Address, 0x1A2, false},
      {"0x1A2", BreakAtKind::Address, 0x1A2, false},
      {"1a2", BreakAtKind::None, 0x1A2, false},  // no button: an address
      {"25", BreakAtKind::Line, 25, true},
      {"25abc", BreakAtKind::Line, 25, true},    // reading stops at the first non-digit
      {"1a2", BreakAtKind::Line, 1, true},
      {"", BreakAtKind::Address, std::nullopt, false},
      {"xyz", BreakAtKind::Line, std::nullopt, true},
      {"0x", BreakAtKind::Address, 0, false},    // the 0 before an x without digits
      {"99999999999999", BreakAtKind::Line, 0x7FFFFFFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<BreakAt> at = ReadBreakAt(c.text, c.kind);
    // The assertion ends the test on a mismatch, so the dereferences below happen only when both
    // sides hold a value.
    ASSERT_EQ(at.has_value(), c.value.has_value());
    if (!at) continue;
    EXPECT_EQ(at->value, *c.value);
    EXPECT_EQ(at->line, c.line);
  }
}

TEST(EnterValueDialog, PresetsReadsAndRefuses) {
  CEnterValueDlg d;
  d.SetValue(255);
  EXPECT_EQ(d.Text(), "0xFF");
  // Each spelling reads as hex 1F, 1 * 16 + 15 = 31: leading blanks and the 0x prefix are skipped,
  // and reading stops at the z.
  for (const char* text : {"1F", "0x1F", "  0x1f", "1Fz"}) {
    d.SetText(text);
    EXPECT_EQ(d.GetValue(), 31) << text;
    EXPECT_EQ(d.GetText(), std::string(text));
  }
  d.SetText("");
  // The value alone cannot tell an empty field from a typed zero; GetText and OnOK can. OnOK
  // returns the message to show, or nothing when the text is accepted.
  EXPECT_EQ(d.GetValue(), 0);
  EXPECT_FALSE(d.GetText());
  EXPECT_EQ(d.OnOK(), std::string(kEnterValueEmptyText));
  d.SetText("-10");
  EXPECT_EQ(d.GetValue(), -16);
  EXPECT_FALSE(d.OnOK());  // no check of the caller's: any text goes
  // The check sets an inclusive upper limit: FF passes and 100 (256) fails. It also turns away
  // negative values and text without digits, including the bare 0x that ReadBreakAt takes as 0.
  d.SetCheck(0xFF);
  for (const char* bad : {"-10", "100", "zz", "0x"}) {
    d.SetText(bad);
    EXPECT_EQ(d.OnOK(), std::string(kEnterValueBadText)) << bad;
  }
  for (const char* good : {"FF", "0xff", " 7 "}) {
    d.SetText(good);
    EXPECT_FALSE(d.OnOK()) << good;
  }
}

TEST(CommunicationAndModeDialogs, ButtonsFollowTheChoices) {
  CCommunicationDlg c;
  EXPECT_FALSE(c.PortButtonsEnabled());
  c.OnAutodetection();
  EXPECT_TRUE(c.PortButtonsEnabled());
  c.OnAutodetection();
  EXPECT_FALSE(c.PortButtonsEnabled());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(CCommunicationDlg::BaudButtonEnabled(i), i == 0 || i == 4) << i;
  EXPECT_STREQ(CCommunicationDlg::BaudText(5), "115200");

  CDebugModeDlg m;
  EXPECT_FALSE(m.DeviceListEnabled());
  m.mode = 1;
  EXPECT_TRUE(m.DeviceListEnabled());
  EXPECT_EQ(CDebugModeDlg::Devices(), std::vector<std::string>{"Tarvel"});
  // Device names match in either case, and an empty name gives the same kind as Tarvel.
  for (auto [text, kind] : {std::pair{"Tarvel", 10}, {"BRENNA", 1}, {"brenna", 1}, {"", 10}}) {
    m.device = text;
    EXPECT_EQ(m.DeviceKind(), kind) << text;
  }
}

TEST(ChipDialog, VendorCodes) {
  // Names match regardless of case; an unknown or empty one gives 0.
  for (auto [name, code] : {std::pair{"All", 1}, {"intel", 2}, {"PHILIPS", 3}, {"Siemens", 4}, {"dallas", 5},
                            {"Atmel", 6}, {"winbond", 7}, {"acme", 0}, {"", 0}})
    EXPECT_EQ(VendorCode(name), code) << name;
}

// The chips of each group as ledgerly-dump lists them: "chip N NAME TYPE
// ... GROUPS PROBES ...", groups and probes joined with ','.
std::vector<std::string> DumpChips(const std::string& group, const std::string& probe) {
  TempFolder folder;
  RunProgram({LEDGERLY_DUMP}, folder.path + "dump.txt");
  std::ifstream in(folder.path + "dump.txt");
  std::vector<std::string> chips;
  auto has = [](const std::string& list, const std::string& item) {
    // Commas around both strings make the search match whole items only: "80" is not found in
    // "801,802", because ",80," does not occur in ",801,802,".
    std::string l = "," + list + ",", i = "," + item + ",";
    for (auto* s : {&l, &i})
      for (char& ch : *s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return l.find(i) != std::string::npos;
  };
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    std::string word, n, name, type, ram, rom, timers, groups, probes;
    // Lines with fewer than nine fields, or of another record type, are skipped.
    if (!(f >> word >> n >> name >> type >> ram >> rom >> timers >> groups >> probes) || word != "chip") continue;
    // An empty probe name switches the probe filter off.
    if (has(groups, group) && (probe.empty() || has(probes, probe))) chips.push_back(name);
  }
  return chips;
}

TEST(ChipDialog, ListsTheDatabasesChipsPerVendorAndKeepsTheChipOnCancel) {
  TempFolder trace;
  TDebugClass debug(DT_EMULATOR, trace.path);
  debug.Init();
  // Copied by value, because GetChip gives a pointer and the code behind it is compared again
  // after each dialog.
  const unsigned short chip = *debug.GetChip();
  {
    CChipDlg d(&debug);
    d.OnInitDialog();
    ASSERT_FALSE(d.Vendors().empty());
    EXPECT_EQ(d.Core(), "8051");
    EXPECT_EQ(d.Description(), "Please, select a chip and press OK or press CANCEL.");
    EXPECT_TRUE(d.HoldsIndexBlock());
    // rfind from position 0 is a prefix test: the dialog's text may go on after the device's chip
    // name.
    EXPECT_EQ(d.ChipName().rfind(debug.ChipName(), 0), 0u) << d.ChipName();
    EXPECT_EQ(d.RomSize(), debug.RomedChip() ? std::to_string(debug.GetChipLastCode() + 1) + " bytes" : "ROMLESS");
    // Index 255 has no probe record to read, so the chips are then filtered by vendor alone. The
    // length limit of 11 covers a name that fills its field without a terminator.
    const std::string probe =
        debug.ProbeIndex() == 255 ? "" : std::string(debug.ProbeRecord().name, strnlen(debug.ProbeRecord().name, 11));
    for (int v = 0; v < static_cast<int>(d.Vendors().size()); ++v) {
      SCOPED_TRACE(d.Vendors()[v]);
      d.OnVendorChange(v);
      // Compares order as well as content: the dialog must list chips in the dump's order.
      EXPECT_EQ(d.Chips(), DumpChips(d.Vendors()[v], probe));
    }
    // Cancel: the device's chip stays.
    d.Close();
    EXPECT_FALSE(d.HoldsIndexBlock());
  }
  EXPECT_EQ(*debug.GetChip(), chip);

  CChipDlg d(&debug);
  d.OnInitDialog();
  int intel = -1;
  for (int v = 0; v < static_cast<int>(d.Vendors().size()); ++v)
    if (VendorCode(d.Vendors()[v]) == 2) intel = v;
  // Stops here if no vendor has code 2, before -1 could be used as an index.
  ASSERT_GE(intel, 0);
  d.OnVendorChange(intel);
  // Another chip than the device's: OK writes its type code.
  // (The list's selected position is the entry of the device's type code.)
  ASSERT_GE(d.Chips().size(), 2u);
  // Picks an entry that is certainly not the selected one, which is why two chips are required
  // above.
  const int other = d.Selected() == 0 ? 1 : 0;
  d.OnChipChange(other);
  EXPECT_EQ(d.Selected(), other);
  EXPECT_EQ(d.Description().rfind("Chip: " + d.Chips()[other] + ", ", 0), 0u) << d.Description();
  ASSERT_TRUE(d.OnOK());
  EXPECT_FALSE(d.HoldsIndexBlock());
  EXPECT_NE(*debug.GetChip(), chip);
}

TEST(ChipDialog, DescriptionOfRomlessAndRomedChips) {
  ChipInfo info{};
  std::memcpy(info.name, "80C31", 6);
  // Both limits are top addresses, so the sizes shown are one more: 0x7F gives 128 bytes and
  // 0x0FFF gives 4096.
  info.value3to5 = 0x7F;
  info.codeTop = 0x0FFF;
  info.timerCount = 2;
  // A nonzero value here makes the text say ROMLESS, even though codeTop is set.
  info.descriptor18 = 1;
  EXPECT_EQ(CChipDlg::ShowChipDescription(info), "Chip: 80C31, ROMLESS, 128 bytes on-chip RAM, 2 timer(s)");
  info.descriptor18 = 0;
  EXPECT_EQ(CChipDlg::ShowChipDescription(info), "Chip: 80C31, 4096 bytes ROM, 128 bytes on-chip RAM, 2 timer(s)");
  std::memcpy(info.name, "SIXTEENCHARSNAME", 16);  // a full name has no terminator
  EXPECT_EQ(CChipDlg::ShowChipDescription(info).rfind("Chip: SIXTEENCHARSNAME, ", 0), 0u);
}

TEST(ChipDialog, NothingWithoutADebugger) {
  CChipDlg d(nullptr);
  d.OnInitDialog();
  EXPECT_TRUE(d.Vendors().empty());
  EXPECT_TRUE(d.Chips().empty());
  // OK still succeeds with no debugger and nothing to choose.
  EXPECT_TRUE(d.OnOK());
}

}  // namespace
}  // namespace ide
