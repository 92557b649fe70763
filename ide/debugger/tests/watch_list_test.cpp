// The list control's rows, columns, header rules, drops, deletion and the
// double-click change, on the pulse sample in simulation.
#include <gtest/gtest.h>

#include "ide/debugger/WatchBars.h"
#include "ide/debugger/tests/ListFakes.h"
#include "libs/evaluate/tests/WatchSession.h"

namespace {

using ide::CFitHeaderCtrl;
using ide::CWatchList;
using ide::DragCursor;

TEST(WatchListColumns, CreationSpreadsTheWidth) {
  CWatchList empty;
  // A width of 0 stands for 400 pixels, shared evenly: 400 / 2 = 200 here, and 400 / 3 = 133 for
  // the three columns below.
  ASSERT_TRUE(empty.CreateWithValueColumn("Variable", 0));
  ASSERT_EQ(empty.Columns().size(), 2u);
  EXPECT_EQ(empty.Columns()[0].title, "Variable");
  EXPECT_EQ(empty.Columns()[1].title, "Value");
  EXPECT_EQ(empty.Columns()[0].width, 200);
  EXPECT_EQ(empty.Columns()[1].width, 200);

  CWatchList trace;
  // A list without columns is refused.
  EXPECT_FALSE(trace.CreateWithColumns({}, 0, 0));
  ASSERT_TRUE(trace.CreateWithColumns({"Frame", "Address", "Instruction"}, 3, 0));
  for (const auto& c : trace.Columns()) EXPECT_EQ(c.width, 133);
  CWatchList narrow;
  ASSERT_TRUE(narrow.CreateWithColumns({"A", "B"}, 2, 1));  // 1 / 2 is 0: 100 instead
  EXPECT_EQ(narrow.Columns()[0].width, 100);

  CWatchList rebuilt;
  rebuilt.CreateWithValueColumn("Registers and more", 300);
  EXPECT_EQ(rebuilt.RebuildColumns(), 1);
  EXPECT_EQ(rebuilt.Columns()[0].title, "Registers");  // a 10-character buffer keeps 9
  EXPECT_EQ(rebuilt.Columns()[1].width, 150);
}

TEST(FitHeader, LastColumnFillsAndItsDividerStays) {
  // The last column gets what the others leave of the header: 500 - 60 - 100 = 340 in the second
  // case. The other columns keep their widths.
  struct Case {
    std::vector<int> widths;
    int header;
    std::vector<int> fitted;
  } cases[] = {
      {{120, 80}, 400, {120, 280}},
      {{60, 100, 120}, 500, {60, 100, 340}},
      {{60, 100, 120, 100}, 500, {60, 100, 120, 220}},
  };
  for (const Case& c : cases) {
    CWatchList list;
    std::vector<std::string> titles(c.widths.size(), "T");
    list.CreateWithColumns(titles, static_cast<int>(titles.size()), 400);
    // Creation spreads the width evenly, so the widths of the case have to be set afterwards.
    for (std::size_t i = 0; i < c.widths.size(); ++i) list.SetColumnWidth(static_cast<int>(i), c.widths[i]);
    CFitHeaderCtrl::FitLastColumn(list, c.header);
    for (std::size_t i = 0; i < c.fitted.size(); ++i) EXPECT_EQ(list.Columns()[i].width, c.fitted[i]) << i;
  }
  CWatchList list;
  list.CreateWithValueColumn("Variable", 400);  // dividers at 200 and 400
  EXPECT_TRUE(CFitHeaderCtrl::CanResizeAt(list, 200, 32));  // the first divider can move
  EXPECT_FALSE(CFitHeaderCtrl::CanResizeAt(list, 400, 32));
  // The last divider is blocked closer than half of 32 to its position: 385 is 15 away from 400
  // and blocked, while 384 and 416 are exactly 16 away and free.
  EXPECT_FALSE(CFitHeaderCtrl::CanResizeAt(list, 385, 32));
  EXPECT_TRUE(CFitHeaderCtrl::CanResizeAt(list, 384, 32));
  EXPECT_TRUE(CFitHeaderCtrl::CanResizeAt(list, 416, 32));
}

TEST(WatchListRows, DeleteKeyDropsAndCursor) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  CWatchList watch;
  watch.CreateWithValueColumn("Variable", 0);
  // This flag is what makes a list a watch list. The variables list leaves it unset and so refuses
  // the Delete key and drops, and shows another drag cursor.
  watch.acceptsDrops = true;
  CWatchList variables;
  variables.CreateWithValueColumn("Variable", 0);

  // Only Delete deletes, and only in a watch list.
  watch.AddExpression("level");
  watch.AddExpression("slot");
  variables.AddExpression("level");
  watch.Select(0);
  variables.Select(0);
  for (int key : {int{'A'}, 0x25 /* left */, 0x28 /* down */, 0x08 /* backspace */}) EXPECT_FALSE(watch.OnDeleteKey(key));
  EXPECT_EQ(watch.RowCount(), 2);
  // 0x2E is the virtual-key code of Delete. The row is selected, so only the kind of list can be
  // the reason for the refusal.
  EXPECT_FALSE(variables.OnDeleteKey(0x2E));
  EXPECT_EQ(variables.RowCount(), 1);
  EXPECT_TRUE(watch.OnDeleteKey(0x2E));
  ASSERT_EQ(watch.RowCount(), 1);
  EXPECT_EQ(watch.CellText(0, 0), "slot");
  watch.Select(-1);
  // Without a selection the key is not handled, even in a watch list.
  EXPECT_FALSE(watch.OnDeleteKey(0x2E));

  // Drops: 1 to 254 characters onto a watch list; every release ends the drag.
  DraggedText dragged;
  // The cases build on each other: the watch list starts with one row, and rowsAfter is the total
  // after that drop, not the number added.
  struct Drop {
    std::string text;
    CWatchList* list;
    int rowsAfter;
  } drops[] = {
      {"history[3]", &watch, 2},
      {std::string(254, 'a'), &watch, 3},
      {std::string(255, 'a'), &watch, 3},
      {"", &watch, 3},
      {"level", &variables, 1},
  };
  for (const Drop& d : drops) {
    // Set again for each case, because OnDrop ends the drag and empties the text even when it
    // refuses the drop.
    dragged.dragging = true;
    dragged.text = d.text;
    d.list->OnDrop(&dragged);
    EXPECT_EQ(d.list->RowCount(), d.rowsAfter);
    EXPECT_FALSE(dragged.dragging);
    EXPECT_TRUE(dragged.text.empty());
  }
  EXPECT_EQ(watch.CellText(1, 0), "history[3]");
  EXPECT_EQ(watch.CellText(1, 1), "0x0");
  EXPECT_EQ(watch.CellText(2, 0), std::string(254, 'a'));
  // The message is cut to 255 characters: 11 for "<no symbol ", 241 of the name and 3 dots.
  EXPECT_EQ(watch.CellText(2, 1), "<no symbol " + std::string(241, 'a') + "...");
  watch.OnDrop(nullptr);  // no active view
  EXPECT_EQ(watch.RowCount(), 3);

  // The answers are tried in order: a false first argument leaves the cursor alone, then a missing
  // source gives the default, then a source that is not dragging gives the arrow. Only during a
  // drag does acceptsDrops decide between Drop and NoDrop.
  EXPECT_EQ(watch.OnDragCursor(false, &dragged), DragCursor::Unchanged);
  EXPECT_EQ(watch.OnDragCursor(true, nullptr), DragCursor::Default);
  EXPECT_EQ(watch.OnDragCursor(true, &dragged), DragCursor::Arrow);
  dragged.dragging = true;
  EXPECT_EQ(watch.OnDragCursor(true, &dragged), DragCursor::Drop);
  EXPECT_EQ(variables.OnDragCursor(true, &dragged), DragCursor::NoDrop);
}

TEST(WatchListRows, ChangeValueWritesOnlyAnAcceptedEntry) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  ide::CDebuggerWatchTarget target(session.debug);
  CWatchList list;
  list.CreateWithValueColumn("Variable", 0);
  // The rows added here are numbers 0, 1 and 2, which the cases below refer to.
  list.AddExpression("level");
  list.AddExpression("#pulse#27");
  list.AddExpression("history");
  // Reads the byte from the debugger's memory, so a write is checked apart from what the list
  // shows.
  auto level = [&] {
    unsigned char byte = 0;
    session.debug.ReadBlock(LOC_XDATA, 9, 1, &byte, -1);
    return byte;
  };
  // State carries over from case to case: a refused entry leaves the 0x21 written by the first
  // one, and dialogs is a running total. "-2" is stored as 256 - 2 = 0xFE.
  struct Case {
    int row;
    bool ok;
    const char* answer;
    std::size_t dialogs;  // shown so far
    unsigned char level;  // afterwards
    const char* shown;    // column 1 of the row afterwards
  } cases[] = {
      {0, true, "0x21", 1, 0x21, "0x21"},
      {0, false, "0x22", 2, 0x21, "0x21"},   // Cancel writes nothing
      {0, true, "300", 3, 0x21, "0x21"},     // fits no reading of a byte
      {0, true, "level", 4, 0x21, "0x21"},   // no constant
      {0, true, "-2", 5, 0xFE, "0xFE"},      // shown as read back, not as typed
      {1, true, "1", 5, 0xFE, nullptr},      // a line cannot change: no dialog
      {-1, true, "1", 5, 0xFE, nullptr},     // no selection
  };
  std::size_t dialogs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptedEntry entry;
    entry.ok = c.ok;
    entry.answer = c.answer;
    list.Select(c.row);
    list.ChangeValue(entry, &target);
    // Each case has a fresh entry, whose presets grow by one for every dialog opened. A row that
    // cannot be changed adds 0.
    dialogs += entry.presets.size();
    EXPECT_EQ(dialogs, c.dialogs);
    EXPECT_EQ(level(), c.level);
    // The last two cases expect no text; with row -1 there is no cell to read.
    if (c.shown != nullptr) {
      EXPECT_EQ(list.CellText(c.row, 1), c.shown);
    }
  }
  // The dialog opens with the value text.
  ScriptedEntry entry;
  entry.ok = false;
  // Row 2 is "history". The entry is set to cancel, so only the opening text is tested and nothing
  // is written.
  list.Select(2);
  list.ChangeValue(entry, &target);
  ASSERT_EQ(entry.presets.size(), 1u);
  EXPECT_EQ(entry.presets[0], "0x0");
}

}  // namespace
