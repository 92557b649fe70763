// The trace window on the pulse sample: the rows against pathwise-debug's
// trace at the same stops, the window of records, the modes and stamps,
// and the scrolling by records.
#include <gtest/gtest.h>

#include <algorithm>

#include "ide/debugger/TraceView.h"
#include "ide/debugger/tests/SessionStops.h"

namespace {

using ide::CTraceView;

TEST(TraceView, RowsEqualTheToolsTraceAtEveryStop) {
  const std::vector<std::string> runs = {"run-to pulse.c:27", "next", "run-to pulse.c:17", "out", "run-to pulse.c:27"};
  TempFolder folder;
  const std::string program = SourceDir() + "samples/pulse/pulse.omf";
  const std::vector<ToolStop> tool = ToolStops(program, runs, "trace 20", folder);
  ASSERT_EQ(tool.size(), runs.size() + 1);
  WatchSession session;
  ASSERT_TRUE(session.Start(program));
  CTraceView view;
  view.displayMode = 1;  // disassembly rows alone
  view.clientHeight = 22 * view.fontHeight;  // 22 rows a page: the newest 20 records
  for (std::size_t i = 0; i < tool.size(); ++i) {
    SCOPED_TRACE("stop " + std::to_string(i));
    if (i > 0) {
      ASSERT_TRUE(RunCommand(session, runs[i - 1]));
    }
    view.ApplyFontAndFill(&session.debug);
    std::vector<std::string> expected;
    for (const std::string& line : tool[i].lines)
      if (line.rfind("trace ", 0) == 0) expected.push_back(line.substr(6));
    // The trace starts afresh with each run: a short run has fewer records.
    ASSERT_GT(expected.size(), 0u);
    ASSERT_LE(expected.size(), 20u);
    const int count = static_cast<int>(expected.size());
    ASSERT_EQ(view.RowCount(), count);
    for (int row = 0; row < count; ++row) {
      EXPECT_EQ(view.CellText(row, 0), std::to_string(row - count));
      EXPECT_EQ(view.CellText(row, 1) + "  " + view.CellText(row, 2), expected[static_cast<std::size_t>(row)]);
    }
  }
}

TEST(TraceView, TheWindowFollowsTheNewestRecords) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  // A free run starts the trace afresh; instruction steps add to it.
  StopInfo step;
  for (int i = 0; i < 120; ++i) ASSERT_EQ(session.run.StepInstruction(step), EC_OK);
  unsigned short lines = 0;
  ASSERT_EQ(session.debug.TraceLines(lines), EC_OK);
  ASSERT_GE(lines, 100);
  const int n = lines;
  CTraceView view;
  view.displayMode = 1;
  view.clientHeight = 20 * view.fontHeight + 7;  // 20 rows a page
  view.Fill(&session.debug);
  // Records n-18 .. n-1: the first shown is first record + 2.
  EXPECT_EQ(view.firstRecord, n - 20);
  ASSERT_EQ(view.RowCount(), 18);
  EXPECT_EQ(view.CellText(0, 0), "-18");
  EXPECT_EQ(view.CellText(17, 0), "-1");

  // Scrolling keeps the window until records arrive or the height changes.
  view.OnVScroll(&session.debug, ide::TraceScrollCode::LineUp, 0, 20);
  EXPECT_EQ(view.firstRecord, n - 21);
  EXPECT_EQ(view.scrolledBy.back(), view.fontHeight);
  view.Fill(&session.debug);
  EXPECT_EQ(view.CellText(0, 0), "-19");
  view.OnVScroll(&session.debug, ide::TraceScrollCode::Top, 0, 20);
  EXPECT_EQ(view.firstRecord, 0);
  EXPECT_GT(view.scrolledBy.size(), 3u);  // animated: steps of a sixth of the distance and one
  view.OnVScroll(&session.debug, ide::TraceScrollCode::ThumbTrack, 50, 20);
  EXPECT_EQ(view.firstRecord, 50);
  EXPECT_EQ(view.scrollPosition, 50);
  view.OnVScroll(&session.debug, ide::TraceScrollCode::ThumbTrack, 5000, 20);
  EXPECT_EQ(view.firstRecord, n - 1);  // clamped
  view.OnVScroll(&session.debug, ide::TraceScrollCode::Bottom, 0, 20);
  EXPECT_EQ(view.firstRecord, n - 20 + 1);
  view.clientHeight = 10 * view.fontHeight;
  view.Fill(&session.debug);
  EXPECT_EQ(view.firstRecord, n - 10);
  EXPECT_EQ(view.RowCount(), 8);

  // A few records: all of them, frames -5 .. -1.
  ASSERT_EQ(view.OnCommand(ide::ID_TRACE_CLEAR, &session.debug), true);
  EXPECT_EQ(view.RowCount(), 0);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(session.run.StepInstruction(step), EC_OK);
  ASSERT_EQ(session.debug.TraceLines(lines), EC_OK);
  ASSERT_EQ(lines, 5);
  view.clientHeight = 20 * view.fontHeight;
  view.Fill(&session.debug);
  ASSERT_EQ(view.RowCount(), 5);
  EXPECT_EQ(view.CellText(0, 0), "-5");
  EXPECT_EQ(view.CellText(4, 0), "-1");

  // A window opened on one record fewer than its page: its first record is
  // -1, and it shows the records from the second on, as for any count.
  ASSERT_EQ(view.OnCommand(ide::ID_TRACE_CLEAR, &session.debug), true);
  for (int i = 0; i < 19; ++i) ASSERT_EQ(session.run.StepInstruction(step), EC_OK);
  CTraceView opened;
  opened.displayMode = 1;
  opened.clientHeight = 20 * opened.fontHeight;
  opened.Fill(&session.debug);
  EXPECT_EQ(opened.firstRecord, -1);
  ASSERT_EQ(opened.RowCount(), 18);
  EXPECT_EQ(opened.CellText(0, 0), "-18");
  EXPECT_EQ(opened.CellText(17, 0), "-1");
}

TEST(TraceView, ModesChecksColumnsAndStamps) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  ASSERT_TRUE(session.RunToLine("pulse", 27));
  CTraceView view;
  view.clientHeight = 40 * view.fontHeight;
  EXPECT_EQ(view.checked, (std::set<int>{ide::ID_TRACE_BOTH, ide::ID_TRACE_NONE}));
  EXPECT_EQ(view.Columns()[0].width, 133);

  view.OnCommand(ide::ID_TRACE_DISASSEMBLER, &session.debug);
  EXPECT_EQ(view.checked, (std::set<int>{ide::ID_TRACE_DISASSEMBLER, ide::ID_TRACE_NONE}));
  const int codeRows = view.RowCount();
  view.OnCommand(ide::ID_TRACE_SOURCE, &session.debug);
  EXPECT_EQ(view.checked, (std::set<int>{ide::ID_TRACE_SOURCE, ide::ID_TRACE_NONE}));
  // Only records at the start of a line give a source row.
  const int sourceRows = view.RowCount();
  EXPECT_GT(sourceRows, 0);
  EXPECT_LT(sourceRows, codeRows);
  for (int row = 0; row < sourceRows; ++row) EXPECT_EQ(view.CellText(row, 1).substr(0, 7), "#pulse#") << row;
  view.OnCommand(ide::ID_TRACE_BOTH, &session.debug);
  EXPECT_EQ(view.RowCount(), codeRows + sourceRows);

  view.OnCommand(ide::ID_TRACE_ABSOLUTE_CYCLE, &session.debug);
  EXPECT_EQ(view.checked, (std::set<int>{ide::ID_TRACE_BOTH, ide::ID_TRACE_ABSOLUTE_CYCLE}));
  ASSERT_EQ(view.Columns().size(), 4u);
  EXPECT_EQ(view.Columns()[3].title, "Cycle");
  // A disassembly row's stamp: two blanks, the stamp, one blank; a source row's one blank.
  bool sawCode = false, sawSource = false;
  for (int row = 0; row < view.RowCount(); ++row) {
    const std::string stamp = view.CellText(row, 3);
    if (view.CellText(row, 1)[0] == '#') {
      EXPECT_EQ(stamp, " ");
      sawSource = true;
    } else {
      ASSERT_GE(stamp.size(), 4u);
      EXPECT_EQ(stamp.substr(0, 2), "  ");
      EXPECT_EQ(stamp.back(), ' ');
      EXPECT_NE(stamp.find_first_of("0123456789"), std::string::npos);
      sawCode = true;
    }
  }
  EXPECT_TRUE(sawCode && sawSource);
  view.OnCommand(ide::ID_TRACE_ABSOLUTE_TIME, &session.debug);
  EXPECT_EQ(view.Columns()[3].title, "Time");
  view.OnCommand(ide::ID_TRACE_RELATIVE_CYCLE, &session.debug);
  EXPECT_EQ(view.Columns()[3].title, "Cycle");
  view.OnCommand(ide::ID_TRACE_NONE, &session.debug);
  ASSERT_EQ(view.Columns().size(), 3u);
  EXPECT_EQ(view.Columns()[0].title, "Frame");
  EXPECT_EQ(view.Columns()[1].title, "Address");
  EXPECT_EQ(view.Columns()[2].title, "Instruction");
  EXPECT_EQ(view.Columns()[0].width, 60);

  // Goto and Print do nothing; Origin asks for the last row; Inspect the CPU window.
  const int rows = view.RowCount();
  EXPECT_TRUE(view.OnCommand(ide::ID_TRACE_GOTO, &session.debug));
  EXPECT_TRUE(view.OnCommand(ide::ID_TRACE_PRINT, &session.debug));
  EXPECT_EQ(view.RowCount(), rows);
  EXPECT_TRUE(view.OnCommand(ide::ID_TRACE_ORIGIN, &session.debug));
  EXPECT_TRUE(view.scrollToLastRow);
  int shown = 0;
  view.showCpuWindow = [&] { ++shown; };
  view.OnCommand(ide::ID_TRACE_INSPECT, &session.debug);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(view.OnCommand(33092, &session.debug));

  // No session: nothing is deleted.
  view.Fill(nullptr);
  EXPECT_EQ(view.RowCount(), rows);
}

}  // namespace

namespace {

// The trace rows and the variables' names at every stop of the pulse and
// recur sessions, against pathwise-debug's trace, symbols and locals.
TEST(TraceView, TraceAndVariablesAtEveryStopOfBothSessions) {
  for (const SessionProgram& p : SampleSessions()) {
    SCOPED_TRACE(p.source);
    TempFolder folder;
    const std::string omf = BuildFixture(folder, p.source);
    ASSERT_FALSE(omf.empty());
    const std::vector<ToolStop> tool = ToolStops(omf, p.runs, "trace 20; symbols; locals", folder);
    ASSERT_EQ(tool.size(), p.runs.size() + 1);
    WatchSession session;
    ASSERT_TRUE(session.Start(omf));
    CTraceView trace;
    trace.displayMode = 1;
    trace.clientHeight = 22 * trace.fontHeight;
    ide::CVariablesBar variables;
    ide::CDebuggerSymbols symbols(session.debug);
    for (std::size_t i = 0; i < tool.size(); ++i) {
      SCOPED_TRACE("stop " + std::to_string(i));
      if (i > 0) {
        ASSERT_TRUE(RunCommand(session, p.runs[i - 1]));
      }
      trace.ApplyFontAndFill(&session.debug);
      variables.RefreshSymbols(&symbols);
      std::vector<std::string> traced, names;
      std::vector<ide::SymbolText> symbolLines;
      for (const std::string& line : tool[i].lines) {
        if (line.rfind("trace ", 0) == 0) traced.push_back(line.substr(6));
        if (line.rfind("symbol ", 0) == 0) symbolLines.push_back(ide::CVariablesBar::SplitSymbolText(line.substr(7)));
      }
      // The globals (the program's own, then the SFRs), then the locals.
      const auto globalsEnd = symbolLines.begin() + std::min<std::ptrdiff_t>(variables.global.RowCount(), symbolLines.size());
      std::stable_partition(symbolLines.begin(), globalsEnd, [](const ide::SymbolText& s) {
        return !ide::CVariablesBar::IsSfrLocation(s.location);
      });
      for (const ide::SymbolText& s : symbolLines) names.push_back(s.name);
      ASSERT_EQ(trace.RowCount(), static_cast<int>(traced.size()));
      for (int row = 0; row < trace.RowCount(); ++row)
        EXPECT_EQ(trace.CellText(row, 1) + "  " + trace.CellText(row, 2), traced[static_cast<std::size_t>(row)]);
      // symbols then locals: the global rows, then the local ones.
      std::vector<std::string> shown;
      for (int row = 0; row < variables.global.RowCount(); ++row) shown.push_back(variables.global.CellText(row, 0));
      for (int row = 0; row < variables.local.RowCount(); ++row) shown.push_back(variables.local.CellText(row, 0));
      EXPECT_EQ(shown, names);
    }
  }
}

}  // namespace
