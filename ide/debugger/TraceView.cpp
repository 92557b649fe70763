// The trace rows. The window of records follows the newest ones whenever
// records arrive or the height changes, and stays where scrolling put it
// otherwise; a fill reads each record into a buffer of the record's size.
#include "ide/debugger/TraceView.h"

#include <cstdio>
#include <cstring>

#include "debug/engine/DebugClass.h"

namespace ide {

// Turns the debugger's trace records into list rows and moves the window over them.
// ApplyFontAndFill rebuilds the columns for the stamp mode and calls Fill, which settles the
// window, reads each record and hands its address to AddCodeRow and AddSourceRow. Fill and the
// scrolling share firstRecord; scrolling adds no rows itself, so the list follows at the next
// fill. A new stamp mode has to come through ApplyFontAndFill, because stamped rows write to a
// fourth column.
int CTraceView::ApplyFontAndFill(TDebugClass* debug) {
  while (!Columns().empty()) DeleteColumn(0);
  InsertColumn(0, "Frame", 60);
  InsertColumn(1, "Address", 100);
  InsertColumn(2, "Instruction", 120);
  if (timeStampMode == 1 || timeStampMode == 3) InsertColumn(3, "Cycle", 100);
  if (timeStampMode == 2 || timeStampMode == 4) InsertColumn(3, "Time", 100);
  Fill(debug);
  return 1;
}

// Gives -1 without a debugger and when the count can't be read, so that 0 still means an empty
// trace.
int CTraceView::TotalRecords(TDebugClass* debug) const {
  unsigned short lines = 0;
  return debug != nullptr && debug->TraceLines(lines) == EC_OK ? lines : -1;
}

// The rows go first, so a failed count leaves an empty list. firstRecord is then settled from the
// count and page height of the previous fill before a record is read.
void CTraceView::Fill(TDebugClass* debug) {
  if (debug == nullptr) return;
  ++fills;
  DeleteAllRows();
  if (timeStampMode == 1 || timeStampMode == 2) debug->ReadAllTrace(1);
  unsigned short lines = 0, size = 0;
  if (debug->TraceLines(lines) != EC_OK) return;
  debug->TracePointSize(size);
  const int n = lines;
  const int page = RowsPerPage();
  if (firstRecord == -1 && n != 0) {
    lastRecordCount = n;
    firstRecord = n - page;
  }
  // No records yet: no window to show. (The window's first record itself
  // is -1 when the trace holds one record fewer than a page.)
  if (lastRecordCount == -1) return;
  if (n != lastRecordCount) {
    firstRecord = n - page;
    lastRecordCount = n;
  }
  if (page != lastPageSize) {
    lastPageSize = page;
    firstRecord = n - page;
  }
  // size starts at 0, so a TracePointSize call that leaves it unset also ends the fill here.
  if (size == 0 || size > kLargestTraceRecord) return;
  std::vector<unsigned char> record(size, 0);
  // With 100 records and a page of 20, firstRecord is 80 and records 82 to 99 are read. The lower
  // bound of 0 matters when the trace is shorter than a page and firstRecord is negative.
  for (int i = std::max(0, firstRecord + 2); i < n; ++i) {
    debug->ReadTrace(static_cast<unsigned short>(i), 1, size, record.data());
    ERRORCODE error = EC_OK;
    const uint32_t address = debug->GetTraceAddress(record.data(), 0, 1, size, &error);
    if ((displayMode & 1) != 0) AddCodeRow(*debug, n, i, address, record.data());
    if ((displayMode & 2) != 0) AddSourceRow(*debug, i - n, address);
  }
}

void CTraceView::AddCodeRow(TDebugClass& debug, int recordCount, int index, uint32_t address, unsigned char* record) {
  const int row = RowCount();
  // Frames count back from the end: of 100 records, index 99 shows as -1. AddSourceRow gets the
  // same number, so both rows of a record agree.
  PutCellText(row, 0, std::to_string(index - recordCount));
  char text[256];
  std::snprintf(text, sizeof text, "%04X", address);
  SetCellText(row, 1, text);
  const int size = std::max(1, std::min(debug.GetMaxAsmSize(), 16));
  std::vector<unsigned char> code(static_cast<std::size_t>(size), 0);
  debug.ReadBlock(LOC_CODE, address, size, code.data(), -1);
  char instruction[256] = {};
  debug.AsmCommand(0, code.data(), instruction, debug.IsMixedSource(), address, 3);
  SetCellText(row, 2, instruction);
  if (timeStampMode != 0) {
    std::string stamp = " ";
    TimeStampText(debug, timeStampMode, stamp, record, index);
    SetCellText(row, 3, stamp);
  }
}

// Appends to text, or leaves it alone when IsTimeStamp gives 0 or no stamp comes back;
// AddCodeRow's single blank then stays in the cell.
void CTraceView::TimeStampText(TDebugClass& debug, int mode, std::string& text, unsigned char* record, int index) {
  unsigned short size = 0;
  debug.TracePointSize(size);
  if (debug.IsTimeStamp(mode) == 0) return;
  const bool relative = mode == 3 || mode == 4;
  char buffer[256] = {};
  const char* stamp = debug.GetTraceTimeStamps(buffer, record, static_cast<unsigned short>(relative ? 0 : index),
                                               relative ? 1 : 0, size, mode, static_cast<unsigned short>(index), 1);
  if (stamp != nullptr) text += " " + std::string(stamp) + " ";
}

void CTraceView::AddSourceRow(TDebugClass& debug, int frame, uint32_t address) {
  if (debug.IsSLDExist() == 0) return;
  char header[256] = {}, source[256] = {};
  if (debug.FormatAmbrelSourceLine(header, source, address) != EC_OK) return;
  // Only the line that begins at this address.
  TLineElement* line = debug.FindLine(address);
  if (line == nullptr || line->address != address) return;
  const int row = RowCount();
  PutCellText(row, 0, std::to_string(frame));
  SetCellText(row, 1, header);
  SetCellText(row, 2, source);
  if (timeStampMode != 0) SetCellText(row, 3, " ");
}

void CTraceView::UpdateMenuChecks() {
  checked.clear();
  // Slot 0 is a filler so that modes 1 to 3 index directly. The stamp ids follow the mode order:
  // mode 3 checks 2460 + 3 = 2463.
  const int display[] = {0, ID_TRACE_DISASSEMBLER, ID_TRACE_SOURCE, ID_TRACE_BOTH};
  if (displayMode >= 1 && displayMode <= 3) checked.insert(display[displayMode]);
  if (timeStampMode <= 4) checked.insert(ID_TRACE_NONE + timeStampMode);
}

void CTraceView::ScrollTo(int target, bool direct, bool setPosition) {
  if (target == firstRecord) return;
  if (direct) {
    scrolledBy.push_back(RowHeight() * (firstRecord - target));
    firstRecord = target;
    if (setPosition) SetScrollPosition();
    return;
  }
  const int start = firstRecord;
  const int distance = target > start ? target - start : start - target;
  // The added 1 keeps the step above 0, so the loop ends. From 10 to 23 the distance is 13 and the
  // step 3, giving moves of 3, 3, 3, 3 and 1; the min below trims the last one to land on the
  // target.
  const int step = distance / 6 + 1;
  while (firstRecord != target) {
    const int move = std::min(step, target > firstRecord ? target - firstRecord : firstRecord - target);
    const int signedMove = target > firstRecord ? move : -move;
    scrolledBy.push_back(-RowHeight() * signedMove);
    firstRecord += signedMove;
    SetScrollPosition();
  }
}

void CTraceView::OnVScroll(TDebugClass* debug, TraceScrollCode code, int trackPosition, int page) {
  const int p = RowsPerPage();
  const int t = TotalRecords(debug);
  int target = firstRecord;
  bool direct = true;
  switch (code) {
    case TraceScrollCode::LineUp: target = firstRecord - 1; break;
    case TraceScrollCode::LineDown: target = firstRecord + 1; break;
    case TraceScrollCode::PageUp: target = firstRecord - (page - 1), direct = false; break;
    case TraceScrollCode::PageDown: target = firstRecord + (page - 1), direct = false; break;
    case TraceScrollCode::Top: target = 0, direct = false; break;
    case TraceScrollCode::Bottom: target = t - p + 1, direct = false; break;
    case TraceScrollCode::ThumbPosition:
    case TraceScrollCode::ThumbTrack: target = trackPosition; break;
    case TraceScrollCode::EndScroll: return;
  }
  // max is applied last, so with no records or no debugger (t is 0 or -1) the target becomes 0,
  // not a negative number.
  target = std::max(0, std::min(target, t - 1));
  ScrollTo(target, direct, true);
  firstRecord = target;
}

bool CTraceView::OnCommand(int id, TDebugClass* debug) {
  switch (id) {
    case ID_TRACE_GOTO:
    case ID_TRACE_PRINT:
      return true;  // shown, without an effect
    case ID_TRACE_ORIGIN:
      scrollToLastRow = true;
      return true;
    case ID_TRACE_INSPECT:
      if (showCpuWindow) showCpuWindow();
      return true;
    case ID_TRACE_DISASSEMBLER:
    case ID_TRACE_SOURCE:
    case ID_TRACE_BOTH:
      // The display ids are consecutive: 2458 - 2457 + 1 = 2, the source bit alone. The columns
      // don't depend on this mode, so Fill is enough.
      displayMode = static_cast<unsigned char>(id - ID_TRACE_DISASSEMBLER + 1);
      UpdateMenuChecks();
      Fill(debug);
      return true;
    case ID_TRACE_NONE:
    case ID_TRACE_ABSOLUTE_CYCLE:
    case ID_TRACE_ABSOLUTE_TIME:
    case ID_TRACE_RELATIVE_CYCLE:
    case ID_TRACE_RELATIVE_TIME:
      timeStampMode = static_cast<unsigned char>(id - ID_TRACE_NONE);
      UpdateMenuChecks();
      ApplyFontAndFill(debug);
      return true;
    case ID_TRACE_CLEAR:
      DeleteAllRows();
      // firstRecord and lastRecordCount stay as they are; the next Fill compares the count and
      // moves the window if it changed.
      if (debug != nullptr) debug->ClearTrace();
      return true;
    default:
      return false;
  }
}

}  // namespace ide
