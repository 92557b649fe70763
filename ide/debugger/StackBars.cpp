// The stack list and the call chain.
#include "ide/debugger/StackBars.h"

#include <cstdio>
#include <vector>

#include "debug/engine/CallStack.h"
#include "debug/engine/DebugClass.h"

namespace ide {

namespace {

// Brings the list to n rows: empty rows appended, rows removed from the end.
void SetRowCount(CWatchList& list, int n) {
  while (list.RowCount() < n) list.AppendRow();
  while (list.RowCount() > n) list.DeleteRow(list.RowCount() - 1);
}

// The two columns after a font change, 50 pixels each (the view stretches the last).
void ReplaceColumns(CWatchList& list, const char* first, const char* second) {
  list.DeleteColumn(1);
  list.DeleteColumn(0);
  list.InsertColumn(0, first, 50);
  list.InsertColumn(1, second, 50);
}

// The start of the procedure a code address lies in: its name's symbol.
uint32_t ProcedureStart(TDebugClass& debug, uint32_t address) {
  std::string name = ProcedureAt(debug, address);
  Info_Union found{};
  char bit = -1;
  if (name == "-" || debug.FindSymbol(name.data(), found, bit) != EC_OK) return address;
  return found.symbol.address;
}

}  // namespace

std::vector<CallLevel> WalkedCalls(TDebugClass& debug) {
  std::vector<CallFrame> frames = WalkCallStack(debug);
  std::vector<CallLevel> calls;
  // Frame k + 1 called (or was interrupted into) frame k's procedure.
  for (std::size_t k = frames.size(); k-- > 1;) {
    const uint32_t back = frames[k].address;
    uint32_t caller = back;
    uint32_t callee = ProcedureStart(debug, frames[k - 1].address);
    if (!frames[k].interrupted) {
      unsigned char code[3] = {};
      if (back >= 3 && debug.ReadBlock(LOC_CODE, back - 3, 3, code, -1) == EC_OK && code[0] == 0x12) {
        caller = back - 3;  // LCALL addr16
        callee = uint32_t{code[1]} << 8 | code[2];
      } else if (back >= 2 && (code[1] & 0x1F) == 0x11) {
        caller = back - 2;  // ACALL addr11
        callee = (back & 0xF800) | (uint32_t{code[1]} & 0xE0) << 3 | code[2];
      }
    }
    calls.push_back({caller, callee});
  }
  return calls;
}

std::string AddressWithLineHeader(TDebugClass& debug, uint32_t address) {
  char text[300];
  std::snprintf(text, sizeof text, "0x%04X  ", address & 0xFFFF);
  std::string cell = text;
  if (TLineElement* line = debug.FindNearestLine(address)) {
    char header[256] = {};
    char source[256] = {};
    if (debug.FormatAmbrelSourceLine(header, source, line->address) == EC_OK) cell += header;
  }
  return cell;
}

void CStackView::Refresh(TDebugClass* debug) {
  if (debug == nullptr) return;
  const int32_t n = debug->SizeMem(static_cast<LOCATE>(14));
  if (n < 0) return;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n) + 1);
  if (n > 0 && debug->ReadStackBlock(0, n, bytes.data()) != EC_OK) return;
  SetRowCount(*this, n);
  for (int j = 0; j < n; ++j) {
    char offset[16], value[16];
    std::snprintf(offset, sizeof offset, "-%d", j);
    std::snprintf(value, sizeof value, "0x%02X", bytes[static_cast<std::size_t>(j)]);
    SetCellText(j, 0, offset);
    SetCellText(j, 1, value);
  }
}

int CStackView::ResetColumns(TDebugClass* debug) {
  ReplaceColumns(*this, "Offset", "Value");
  Refresh(debug);
  return 1;
}

void CStackCallView::Refresh(TDebugClass* debug) {
  if (debug == nullptr) return;
  std::vector<CallLevel> calls;
  const int levels = std::min<int>(debug->GetCallLevel(), kMaxCallLevels);
  for (int i = 0; i < levels; ++i) calls.push_back({debug->GetCaller(i), debug->GetCallee(i)});
  if (levels == 0) calls = WalkedCalls(*debug);
  if (calls.size() > static_cast<std::size_t>(kMaxCallLevels)) calls.resize(kMaxCallLevels);
  // The outermost procedure (main, entered by a jump from the start-up
  // code) heads the chain with no caller, so a stop in it lists it too.
  const uint32_t outer = calls.empty() ? debug->RetPCCounter() : calls.front().caller;
  const bool root = ProcedureAt(*debug, outer) != "-";
  const int first = root ? 1 : 0;
  SetRowCount(*this, static_cast<int>(calls.size()) + first);
  if (root) {
    SetCellText(0, 0, "");
    SetCellText(0, 1, AddressWithLineHeader(*debug, ProcedureStart(*debug, outer)));
  }
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SetCellText(static_cast<int>(i) + first, 0, AddressWithLineHeader(*debug, calls[i].caller));
    SetCellText(static_cast<int>(i) + first, 1, AddressWithLineHeader(*debug, calls[i].callee));
  }
}

int CStackCallView::ResetColumns(TDebugClass* debug) {
  ReplaceColumns(*this, "Caller", "Callee");
  Refresh(debug);
  return 1;
}

}  // namespace ide
