// The CPU window's rules over a session on the simulator with the pulse
// sample (sdcc-built, with debug tables): the shown range, scrolling, line
// flags, selection texts, the commands and the written listing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "ide/debugger/CpuViewCore.h"
#include "ide/debugger/tests/CpuTestSession.h"

namespace ide::test {
namespace {

// Runs the CPU view's core against a simulator session and a recording host, without a window. A
// test sets the PC or the mixed mode, calls a command such as OnGoto to fill the container with a
// page, then reads lines, flags and addresses from that page. Errors, messages, watches and mark
// refreshes collect in the host, where the tests count them. The PC takes part in paging: a page
// asked for below it starts at the PC instead, so tests set the PC before they go anywhere.
std::string Pulse() { return SourceDir() + "/samples/pulse/pulse.omf"; }

// The session is a base class so that its host exists before the view member is built on it. The
// screen lines are set in the constructor because the page size follows from them: 20 gives the
// row numbers and limits used below.
struct CpuView : CpuSession {
  CCpuViewCore view{host};
  explicit CpuView(const std::string& program = Pulse(), unsigned short lines = 20) : CpuSession(program) {
    view.SetScreenLines(lines);
  }
  uint32_t Pc() { return debug().RetPCCounter(); }
  void SetPc(uint32_t pc) { debug().SetPCCounter(pc); }
  // Copies the page into strings, so that it can be compared with the page after a later scroll.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < view.Container().LineCount(); ++i) out.push_back(view.GetLineChars(static_cast<int>(i)));
    return out;
  }
};

TEST(CpuView, GotoAndTheStopsPcRule) {
  CpuView t;
  ASSERT_EQ(t.loaded, EC_OK);
  t.debug().mixedSource = 0;
  t.SetPc(0x0100);
  const struct {
    unsigned long goTo;
    uint32_t top;
  } cases[] = {{0x0200, 0x0200}, {0x0050, 0x0100}, {0x0100, 0x0100}, {0xFFFF - 2, 0xFFFF - 20},
               {0x12345, 0xFFFF - 20}};
  // With the PC at 0x0100, 0x0200 is kept and 0x0050 is raised to 0x0100. Near the end the top is
  // held at 0xFFFF - 20 = 0xFFEB, also for 0x12345, which lies outside the 64K of code memory.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.goTo);
    t.view.OnGoto(c.goTo);
    EXPECT_EQ(t.view.TopAddress(), c.top);
    EXPECT_EQ(t.view.Container().LineCount(), 20u);
    EXPECT_EQ(t.view.Container().RetLinePtr(0)->RetAddress(), c.top);
  }
  // A refresh keeps a page above the PC, and brings one below it to the PC.
  t.view.OnGoto(0x0200);
  t.view.OnUpdate();
  EXPECT_EQ(t.view.TopAddress(), 0x0200u);
  // Moving the PC alone doesn't move the page; the following OnUpdate finds 0x0200 below 0x0300
  // and pages from the PC.
  t.SetPc(0x0300);
  t.view.OnUpdate();
  EXPECT_EQ(t.view.TopAddress(), 0x0300u);
  t.SetPc(0x0100);
  t.view.OnOrigin();
  EXPECT_EQ(t.view.TopAddress(), 0x0100u);
  EXPECT_EQ(t.view.GetSelectedAddress(), 0x0100u);
}

TEST(CpuView, ScrollingByLinesAndPages) {
  CpuView t;
  t.debug().mixedSource = 0;
  t.view.OnGoto(0);
  EXPECT_FALSE(t.view.OnLineUp()) << "line up at 0";
  EXPECT_EQ(t.view.TopAddress(), 0u);
  const std::vector<std::string> first = t.Lines();
  ASSERT_TRUE(t.view.OnPageDown());
  const uint32_t second = t.view.TopAddress();
  EXPECT_EQ(second, t.view.Container().RetLinePtr(0)->RetAddress());
  // The next address is the last line's address plus its length in bytes. The line's content
  // starts with the hex bytes, two digits each, so the first blank gives the length: "90000C " has
  // it at 6, which makes 3 bytes.
  EXPECT_EQ(t.view.NextAddress(), t.view.Container().RetLinePtr(19)->RetAddress() +
                                     std::string(t.view.Container().RetLinePtr(19)->LineContLPSTR()).find(' ') / 2);
  ASSERT_TRUE(t.view.OnPageUp());
  EXPECT_EQ(t.view.TopAddress(), 0u);
  EXPECT_EQ(t.Lines(), first) << "page up gives the first page again";
  ASSERT_TRUE(t.view.OnLineDown());
  EXPECT_EQ(t.view.TopAddress(), t.view.Container().RetLinePtr(0)->RetAddress());
  EXPECT_EQ(t.Lines()[0], first[1]);
  EXPECT_EQ(t.Lines()[18], first[19]);
  ASSERT_TRUE(t.view.OnLineUp());
  EXPECT_EQ(t.Lines(), first);
  EXPECT_FALSE(t.view.OnVScroll(kThumbTrack, 0x400)) << "thumb tracking changes nothing";
  EXPECT_TRUE(t.view.OnVScroll(kThumbPosition, 0x400));
  EXPECT_EQ(t.view.TopAddress(), 0x400u);
  EXPECT_TRUE(t.view.OnVScroll(kScrollTop));
  EXPECT_EQ(t.view.TopAddress(), 0u);
  // Down at the end of code memory does nothing.
  t.view.OnGoto(0xFFFF);
  // The top is already held at the last page here, so it is read back and not assumed to be
  // 0xFFFF.
  const uint32_t end = t.view.TopAddress();
  EXPECT_FALSE(t.view.OnLineDown());
  EXPECT_EQ(t.view.TopAddress(), end);
}

TEST(CpuView, MixedLineDownWithASourceLineFirstKeepsTheTopAddress) {
  CpuView t;
  ASSERT_NE(t.debug().mixedSource, 0);
  ASSERT_TRUE(t.view.MixedEnabled());
  ASSERT_TRUE(t.view.MixedChecked());
  t.view.OnGoto(0x00BD);  // main, pulse.c:22
  // Row 0 is the source line and row 1 the instruction, both at 0x00BD. Scrolling one row takes
  // away just the source line, so the text changes and the top address doesn't.
  ASSERT_EQ(t.view.Container().IsFirstLineSLD(), 1);
  const std::string instruction = t.view.GetLineChars(1);
  ASSERT_TRUE(t.view.OnLineDown());
  EXPECT_EQ(t.view.TopAddress(), 0x00BDu);
  EXPECT_EQ(t.view.GetLineChars(0), instruction);
  t.view.OnMixed();
  EXPECT_FALSE(t.view.MixedChecked());
  EXPECT_EQ(t.view.Container().IsFirstLineSLD(), 0);
}

TEST(CpuView, MixedIsGreyedWithoutSourceLevelInformation) {
  // An Intel HEX file holds bytes and addresses but no line tables, so there is no source to mix
  // in.
  CpuView t(fixture::Path("blinker.ihx"));
  ASSERT_EQ(t.loaded, EC_OK);
  EXPECT_FALSE(t.view.MixedEnabled());
}

TEST(CpuView, LineFlagsMarginIconsAndDoubleClicks) {
  CpuView t;
  t.SetPc(0x00C0);  // clr a, after main's first instruction
  t.view.OnGoto(0x00BD);  // a page above the PC starts at the PC
  ASSERT_EQ(t.view.TopAddress(), 0x00C0u);
  ASSERT_EQ(t.view.Container().RetLinePtr(0)->RetAddress(), 0x00C0u);
  EXPECT_EQ(t.view.GetLineFlags(0), kPcLineFlag);
  EXPECT_EQ(MarginIconOf(t.view.GetLineFlags(0)), 0);
  // With the PC out of the way at 0, the page can start at 0x00BD: source line in row 0, its
  // instruction in row 1.
  t.SetPc(0);
  t.view.OnGoto(0x00BD);
  ASSERT_EQ(t.view.Container().RetLinePtr(1)->RetAddress(), 0x00BDu);
  // A double click right of the margin selects a word; in it, a breakpoint.
  EXPECT_FALSE(t.view.OnLButtonDblClk(21, 1));
  EXPECT_TRUE(t.view.Breakpoints().empty());
  // The margin ends at x = 20 inclusive: 21 above left the breakpoints alone, 20 toggles one.
  EXPECT_TRUE(t.view.OnLButtonDblClk(20, 1));
  EXPECT_EQ(t.host.markRefreshes, 1);
  t.view.RefreshBreakpoints();
  EXPECT_EQ(t.view.Breakpoints(), std::vector<uint32_t>{0x00BD});
  EXPECT_EQ(t.view.GetLineFlags(1), kBreakpointFlag);
  EXPECT_EQ(t.view.GetLineFlags(0), 0u) << "no mark on the source line";
  EXPECT_EQ(MarginIconOf(0), -1);
  // Flags follow the current PC, not the one the page was built with. Row 2 shows 0x00C0, so with
  // a breakpoint there as well it gets the combined flag and its own icon.
  t.SetPc(0x00C0);  // on the page's third line, the page not refreshed
  t.view.OnLButtonDblClk(3, 2);
  t.view.RefreshBreakpoints();
  EXPECT_EQ(t.view.GetLineFlags(2), kPcBreakpointFlag);
  EXPECT_EQ(MarginIconOf(t.view.GetLineFlags(2)), 2) << "icon 2, not 0 and 1";
  t.view.OnLButtonDblClk(3, 2);
  t.view.RefreshBreakpoints();
  EXPECT_EQ(t.view.Breakpoints(), std::vector<uint32_t>{0x00BD});
  EXPECT_TRUE(t.view.OnLButtonDblClk(20, 500)) << "below the last line: no toggle";
  // Still 3: one for row 1 and two for setting and removing at row 2. The click at row 500 is
  // taken as a margin click but refreshes nothing.
  EXPECT_EQ(t.host.markRefreshes, 3);
}

TEST(CpuView, BreakpointListToggles) {
  CpuView t;
  t.view.ToggleBreakpointAddress(0x10);
  t.view.ToggleBreakpointAddress(0x20);
  t.view.ToggleBreakpointAddress(0x10);
  // This value isn't entered in the list, while 0x10 is gone because its second toggle removed it.
  t.view.ToggleBreakpointAddress(0xFFFFFFFF);
  EXPECT_EQ(t.view.Breakpoints(), std::vector<uint32_t>{0x20});
}

TEST(CpuView, SelectedTextCopyAddWatchAndDrag) {
  CpuView t;
  t.debug().mixedSource = 0;
  t.view.OnGoto(0x00BD);
  const std::string line = t.view.GetLineChars(0);  // "C:00BD   90000C  MOV DPTR,#..."
  const std::size_t mnemonic = line.find("MOV");
  ASSERT_NE(mnemonic, std::string::npos) << line;
  // Columns count from 0 and the end is exclusive: "C:00BD   90000C  MOV" has the mnemonic at 17,
  // so 17 to 20 yields "MOV".
  const int start = static_cast<int>(mnemonic), end = start + 3;
  EXPECT_EQ(t.view.CopyText(0, start, 0, end), "MOV");
  EXPECT_EQ(t.view.CopyText(0, 2, 0, 6), "") << "a start in the title";
  EXPECT_EQ(t.view.CopyText(0, start, 3, 0), line.substr(mnemonic)) << "several lines: the start line to its end";
  // An empty selection inside a word stands for the whole word when adding a watch; dragging,
  // further down, yields nothing for one.
  EXPECT_TRUE(t.view.OnAddWatch(0, start + 1, 0, start + 1));
  ASSERT_EQ(t.host.watches.size(), 1u);
  EXPECT_EQ(t.host.watches[0], "MOV") << "the word at the cursor";
  // Column 16 is the second of the two blanks before the mnemonic, so no word touches it.
  EXPECT_FALSE(t.view.OnAddWatch(0, start - 1, 0, start - 1)) << "no word between two blanks";
  EXPECT_EQ(t.view.PrepareDragData(0, end, 0, start), "MOV") << "the selection is ordered";
  EXPECT_EQ(t.view.PrepareDragData(0, start, 0, start), "");
  EXPECT_EQ(t.view.PrepareDragData(400, 0, 400, 5), "");
  t.host.debug = nullptr;
  EXPECT_EQ(t.view.CopyText(0, start, 0, end), "") << "no session";
}

TEST(CpuView, ClickSelectsTheLinesAddress) {
  CpuView t;
  t.debug().mixedSource = 0;
  t.view.OnGoto(0x00BD);
  EXPECT_TRUE(t.view.OnLButtonDown(1));
  // The instruction at 0x00BD is three bytes long, which puts row 1 at 0x00C0. Row 25 lies past
  // the 20 lines, and a click there must leave the selection as it was.
  EXPECT_EQ(t.view.GetSelectedAddress(), 0x00C0u);
  EXPECT_FALSE(t.view.OnLButtonDown(25));
  EXPECT_EQ(t.view.GetSelectedAddress(), 0x00C0u);
}

TEST(CpuView, NewPcAndAssemble) {
  CpuView t;
  t.debug().mixedSource = 0;
  t.view.OnGoto(0x00BD);
  t.view.OnLButtonDown(1);
  t.view.OnNewPc();
  EXPECT_EQ(t.Pc(), 0x00C0u);
  EXPECT_TRUE(t.host.errors.empty());
  // The page still starts at 0x00BD, below the new PC, so the refresh moves it and 0x00C0 becomes
  // row 0 for the checks that follow.
  t.view.OnUpdate();  // the page from the new PC
  EXPECT_EQ(t.view.TopAddress(), 0x00C0u);
  t.view.OnAssemble("");
  t.view.OnAssemble("XYZZY 1,2");
  // One message for two calls: the empty text is passed over silently, and only the unknown
  // mnemonic is reported.
  ASSERT_EQ(t.host.messages.size(), 1u);
  EXPECT_EQ(t.host.messages[0].rfind("Cannot assemble 'XYZZY 1,2' (position ", 0), 0u) << t.host.messages[0];
  EXPECT_EQ(std::string(t.view.GetLineChars(0)).find("CLR"), 17u) << "nothing written";
  t.view.OnAssemble("INC R7");
  // INC Rn is encoded as 0x08 + n, so R7 gives 0x0F. It replaces a one-byte CLR A, so the
  // instructions after it keep their addresses.
  EXPECT_EQ(std::string(t.view.GetLineChars(0)), "C:00C0   0F      INC R7");
  unsigned char byte = 0;
  // Reading the byte back shows that the instruction reached code memory and not just the
  // displayed text.
  t.debug().ReadBlock(LOC_CODE, 0xC0, 1, &byte, -1);
  EXPECT_EQ(byte, 0x0F);
}

TEST(CpuView, LineCountLengthAndColours) {
  CpuView t;
  EXPECT_EQ(t.view.GetLineCount(), 1) << "an empty container";
  t.view.OnGoto(0);
  // Once a page is loaded the count covers the whole address space and not the 20 lines held,
  // whereas a line index such as 99 has no text and a length of 0.
  EXPECT_EQ(t.view.GetLineCount(), 0xFFFF);
  EXPECT_EQ(t.view.GetLineLength(0), static_cast<int>(std::string(t.view.GetLineChars(0)).size()));
  EXPECT_EQ(t.view.GetLineLength(99), 0);
  // The host gives back 0x100000 * category + index, text 0x200000 * category + index.
  const struct {
    int index;
    uint32_t colour;
  } colours[] = {{0, 0x100000}, {1, 0x100001}, {2, 0x200002}, {3, 0x100003}, {5, 0x100005}, {6, 0x200006},
                 {11, 0x20000B}, {12, 0xFF}, {17, 0xFF}, {18, 0x200012}, {19, 0x200013}};
  // Index 2 gives 0x200002, a text colour of category 1, and index 3 gives 0x100003, a background.
  // For 12 and 17 the result is a fixed 0xFF, whatever the host says.
  for (const auto& c : colours) EXPECT_EQ(t.view.GetColor(c.index), c.colour) << c.index;
  // Without a session the count is 0, not the 1 of an empty container, and the commands return
  // without reporting an error.
  t.host.debug = nullptr;
  EXPECT_EQ(t.view.GetLineCount(), 0);
  EXPECT_EQ(t.view.GetLineFlags(0), 0u);
  EXPECT_FALSE(t.view.OnPageDown());
  t.view.OnOrigin();
  t.view.OnNewPc();
  EXPECT_TRUE(t.host.errors.empty());
}

// The listing's lines, without their line ends.
std::vector<std::string> FileLines(const std::string& path) {
  // getline drops the '\n' and gives no extra empty line for the last one. A '\r' would stay in
  // the text and spoil the comparison.
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CpuView, PrintToFileWritesTheLinesPagedOverTheRange) {
  for (int mixed : {0, 1}) {
    SCOPED_TRACE(mixed);
    CpuView t;
    t.debug().mixedSource = mixed;
    TempFolder folder;
    const std::string path = folder.path + "cpu.log";
    ASSERT_TRUE(t.view.OnPrintToFile(path, 0x0000, 0x00FF));
    TUnweaveCont cont;
    cont.SetPDebug(&t.debug());
    // The expected lines come from a separate container paged over the same range, with the view's
    // page size of 20, so the listing is compared with paging and not with a stored file.
    const std::vector<std::string> paged = PageForward(cont, 0, 0xFF, 20);
    EXPECT_EQ(FileLines(path), paged);
    EXPECT_EQ(ReadAll(path).back(), '\n');
    EXPECT_EQ(ReadAll(path).find('\r'), std::string::npos);
    // The temporary name must be gone once the listing is in place.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));
  }
}

TEST(CpuView, PrintToFileFailuresKeepTheOldFile) {
  CpuView t;
  TempFolder folder;
  const std::string path = folder.Write("old.log", "old\n");
  // Stop below start is refused here with a message, before the old file is touched.
  EXPECT_FALSE(t.view.OnPrintToFile(path, 0x0100, 0x00FF));
  ASSERT_EQ(t.host.messages.size(), 1u);
  EXPECT_EQ(ReadAll(path), "old\n");
  // Onto a folder, and into a folder that cannot be written.
  std::filesystem::create_directory(folder.path + "dir");
  EXPECT_FALSE(t.view.OnPrintToFile(folder.path + "dir", 0, 0x10));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path + "dir"));
  std::filesystem::create_directory(folder.path + "locked");
  const std::string locked = folder.Write("locked/old.log", "kept\n");
  // Mode 0500 lets the owner list and enter the folder but not create or rename files in it.
  chmod((folder.path + "locked").c_str(), 0500);
  if (geteuid() != 0) {  // root writes everywhere
    EXPECT_FALSE(t.view.OnPrintToFile(locked, 0, 0x10));
    EXPECT_EQ(ReadAll(locked), "kept\n");
  }
  // Write permission has to come back, or the folder's content couldn't be deleted afterwards.
  chmod((folder.path + "locked").c_str(), 0700);
  // One message for each failure: the reversed range, the folder as target and, unless run as
  // root, the locked folder.
  EXPECT_EQ(t.host.messages.size(), geteuid() != 0 ? 3u : 2u);
}

}  // namespace
}  // namespace ide::test
