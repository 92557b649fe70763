// The source view over the document's buffer.
#include "ide/editor/SampleView.h"

#include <strings.h>

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "ide/editor/ChildFrame.h"
#include "ide/editor/GotoLineDlg.h"
#include "ide/editor/core/SyntaxColouring.h"
#include "ide/shell/core/CommandIds.h"

namespace ide {

namespace {

// Double clicks up to this x toggle a breakpoint.
constexpr int kBreakpointMarginX = 20;
// Colour indexes up to this one are the "Source Window" items.
constexpr int kLastColorIndex = 17;
constexpr uint32_t kRed = 0x0000FF;
// The program counter line's colours (the text view's own for its flag).
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kWhite = 0xFFFFFF;

// The longest expression Add Watch hands on.
constexpr size_t kMaxWatchText = 255;

// The view's commands and its two context menus.
enum : uint32_t {
  kCmdOrigin = 33069,
  kCmdGoto = 33074,
  kCmdNewPC = 33068,
  kCmdAddWatch = 33072,
  kCmdMixed = 33070,
  kCmdAssemble = 33076,
  kCmdPrintToFile = 33078,
  kCmdFileSettings = 33010,
  kCmdViewCpu = 34102,
  kCmdOptions = 33006,
  kCmdInsertFile = 33005,
  kDebugContextMenu = 4171,
  kEditContextMenu = 4135,
};

// The files Insert File into Project takes.
bool IsProjectSourceName(const std::string& path) {
  for (const char* ext : {".cpp", ".hpp", ".c", ".h", ".a51", ".inc"}) {
    const size_t n = strlen(ext);
    if (path.size() >= n && strcasecmp(path.c_str() + path.size() - n, ext) == 0) return true;
  }
  return false;
}

}  // namespace

CSampleView::CSampleView(CSampleDoc& document, ISourceDebugger* debugger, QWidget* parent)
    : CLucidEditView(parent), document_(document), debugger_(debugger) {
  document_.AddView(this);
  RegisterCommands();
}

void CSampleView::RegisterCommands() {
  CCommandMap& m = commands_;
  m.On(kCmdOrigin, [this](uint32_t) { OnOrigin(); });
  m.OnUpdate(kCmdOrigin, [this](CCmdUI& ui) { ui.Enable(IsDebugging()); });
  m.On(kCmdGoto, [this](uint32_t) { OnGotoLine(); });
  m.OnUpdate(kCmdGoto, [](CCmdUI& ui) { ui.Enable(); });
  m.On(kCmdNewPC, [this](uint32_t) { OnNewPC(); });
  m.OnUpdate(kCmdNewPC, [](CCmdUI& ui) { ui.Enable(); });
  m.On(kCmdAddWatch, [this](uint32_t) { OnAddWatch(); });
  m.OnUpdate(kCmdAddWatch, [this](CCmdUI& ui) { ui.Enable(IsDebugging()); });
  for (uint32_t id : {kCmdMixed, kCmdAssemble, kCmdPrintToFile, kCmdFileSettings}) {
    m.On(id, [](uint32_t) {});
    m.OnUpdate(id, [](CCmdUI& ui) { ui.Enable(false); });
  }
  m.On(kCmdViewCpu, [this](uint32_t) {
    if (debugger_ != nullptr) debugger_->ShowCpuWindow();
  });
  m.OnUpdate(kCmdViewCpu, [this](CCmdUI& ui) { ui.Enable(debugger_ != nullptr); });
  m.On(kCmdOptions, [this](uint32_t) {
    if (onFrameCommand) onFrameCommand(ID_TOOLS_ENVIRONMENT);
  });
  m.OnUpdate(kCmdOptions, [this](CCmdUI& ui) { ui.Enable(static_cast<bool>(onFrameCommand)); });
  // Insert File into Project has no effect; it is offered for the project's kinds of file.
  m.On(kCmdInsertFile, [](uint32_t) {});
  m.OnUpdate(kCmdInsertFile, [this](CCmdUI& ui) {
    ui.Enable(isProjectOpen && isProjectOpen() && IsProjectSourceName(document_.GetPathName()));
  });
}

CSampleView::~CSampleView() {
  DetachFromBuffer();
  document_.RemoveView(this);
}

// The options' hint (0x1400 after the Environment sheet's OK) goes to the
// text view at once: the font, the tab size and the margin's width.
void CSampleView::OnUpdate(IDocView*, uint32_t hint) {
  if (hint & (UPDATE_FONT | UPDATE_RESET))
    UpdateView(nullptr, nullptr, hint, -1);
  else
    InvalidateAll();
}

void CSampleView::OnInitialUpdate() {
  CLucidTextView::OnInitialUpdate();
  OnFontHint();
  RefreshBreakpoints();
}

CLucidTextBuffer* CSampleView::LocateTextBuffer() { return &document_.m_TextBuffer; }

uint32_t CSampleView::GetColor(int index) {
  if (m_pOptions == nullptr || index < 0) return CLucidEditView::GetColor(index);
  if (index >= 12 && index <= kLastColorIndex) return kRed;
  if (index > kLastColorIndex) index = COLORINDEX_NORMALTEXT;
  COLORREF back = kNoColor, text = kNoColor;
  m_pOptions->GetWindowColors(kSourceWindow, index, back, text);
  const bool useBack = index <= 5 && index != COLORINDEX_NORMALTEXT;
  const COLORREF colour = useBack ? back : text;
  return colour == kNoColor ? CLucidEditView::GetColor(index) : colour;
}

bool CSampleView::ShowsDebugMarks() const {
  const std::string& ext = document_.GetExtension();
  return strcasecmp(ext.c_str(), "c") == 0 || strcasecmp(ext.c_str(), "cpp") == 0;
}

uint32_t CSampleView::GetLineFlags(int line) {
  if (ShowsDebugMarks()) {
    const int n = line + 1;
    if (std::find(m_BreakpointLines.begin(), m_BreakpointLines.end(), n) != m_BreakpointLines.end())
      return n == m_nPCLine ? LF_BREAK_ON_EXECUTION : LF_BREAKPOINT;
    if (n == m_nPCLine) return LF_EXECUTION;
    if (IsDebugging() && m_nModuleId != 0 && debugger_->IsLineExecutable(n, m_nModuleId)) return LF_EXECUTABLE;
  }
  // The buffer's own marks show in every source view: the output window's
  // and class view's target line, the plain and the numbered bookmarks.
  constexpr uint32_t kBufferMarks = LF_MARKED | LF_BOOKMARK | 0x3FF;
  const CLucidTextBuffer* buffer = GetBuffer();
  if (buffer != nullptr && line >= 0 && line < buffer->GetLineCount()) return buffer->GetLineFlags(line) & kBufferMarks;
  return 0;
}

void CSampleView::GetLineColors(int line, uint32_t& background, uint32_t& text, bool& fillRow) {
  const uint32_t flags = GetLineFlags(line);
  if (flags & LF_BREAK_ON_EXECUTION) {
    background = kGreen;
    text = kWhite;
    fillRow = true;
    return;
  }
  CLucidEditView::GetLineColors(line, background, text, fillRow);
}

uint32_t CSampleView::ParseLine(uint32_t cookie, int line, TEXTBLOCK* blocks, int& actualItems) {
  if (!IsCSourceFile(document_.GetPathName())) return cookie;
  const CLucidTextBuffer* buffer = GetBuffer();
  if (buffer == nullptr || line < 0 || line >= buffer->GetLineCount()) return cookie & COOKIE_COMMENT;
  return ParseCLine(cookie, buffer->GetLine(line), blocks, actualItems);
}

void CSampleView::UpdateView(ILucidTextBufferView* source, CUpdateContext* context, uint32_t hints, int line) {
  // A new text (a reload) keeps the first visible line and the cursor,
  // clamped to the new text.
  const int top = m_nTopLine;
  const CTextPos cursor = GetCursorPos();
  CLucidEditView::UpdateView(source, context, hints, line);
  CLucidTextBuffer* buffer = GetBuffer();
  if ((hints & UPDATE_RESET) && buffer != nullptr && buffer->GetLineCount() > 0) {
    CTextPos pos;
    pos.y = std::clamp(cursor.y, 0, buffer->GetLineCount() - 1);
    pos.x = std::clamp(cursor.x, 0, buffer->GetLineLength(pos.y));
    SetSelection(pos, pos);
    SetCursorPos(pos);
    ScrollToLine(std::clamp(top, 0, buffer->GetLineCount() - 1));
  }
  emit textChanged();
}

void CSampleView::GoToLine(int line, bool mark) {
  // The text view's rule: a number outside the lines does nothing.
  CLucidEditView::GoToLine(line, mark);
}

void CSampleView::ShowPCLine(int line) {
  if (line < 1 || line > GetLineCount()) return;
  ShowExecutionLine(line - 1);
}

int CSampleView::GetLineAtY(int y) {
  if (y <= 0 || GetBuffer() == nullptr) return -1;
  const int height = std::max(1, GetLineHeight());
  const int line = m_nTopLine + (y - 1) / height;
  return line < GetLineCount() ? line : -1;
}

void CSampleView::RefreshBreakpoints() {
  m_BreakpointLines.clear();
  m_nPCLine = 0;
  m_nModuleId = 0;
  if (IsDebugging()) {
    m_nModuleId = debugger_->ModuleOf(document_.GetPathName());
    if (m_nModuleId != 0) {
      for (int line : debugger_->BreakpointLines(m_nModuleId)) ToggleBreakpointLine(line);
      m_nPCLine = debugger_->PCLine(m_nModuleId);
    }
  }
  InvalidateAll();
}

void CSampleView::ToggleBreakpointLine(int line) {
  if (line == -1 || !IsDebugging() || m_nModuleId == 0 || !debugger_->IsLineExecutable(line, m_nModuleId)) return;
  auto it = std::find(m_BreakpointLines.begin(), m_BreakpointLines.end(), line);
  if (it != m_BreakpointLines.end())
    m_BreakpointLines.erase(it);
  else
    m_BreakpointLines.push_back(line);
}

int CSampleView::GetClickedLine() const {
  const CTextPos cursor = m_ptCursorPos;
  return cursor == m_ptCursorByMouse ? m_nClickedLine : cursor.y;
}

unsigned short CSampleView::FindPCModule() {
  if (!IsDebugging()) return 0;
  int line = 0;
  const unsigned short module = debugger_->PCModule(line);
  if (module == 0) return 0;
  if (module != m_nModuleId || m_nModuleId == 0) {
    m_nPCLine = 0;
    return module;
  }
  m_nPCLine = line;
  return module;
}

void CSampleView::OnOrigin() {
  if (!IsDebugging() || debugger_->IsProgramRunning()) return;
  const unsigned short module = FindPCModule();
  if (module == 0) {
    debugger_->ShowCpuWindow();
    return;
  }
  if (module != m_nModuleId) {
    debugger_->OpenModuleSource(module);
    return;
  }
  // m_nPCLine is 1-based: a PC line off the screen, or just above the
  // first row, goes to the third row.
  ScrollLineToThirdRow(m_nPCLine - 1);
  InvalidateAll();
}

void CSampleView::OnGotoLine() {
  std::optional<int> number = CGotoLineDlg::Ask(window());
  if (!number) return;
  // The number is the new first visible line, kept within the text.
  ScrollToLine(std::clamp(*number, 0, std::max(GetLineCount() - 1, 0)));
  InvalidateAll();
}

void CSampleView::OnNewPC() {
  const int line = GetClickedLine();
  if (!IsDebugging() || m_nModuleId == 0 || line < 0) return;
  unsigned long address = 0;
  if (!debugger_->FindExactExeLine(line + 1, m_nModuleId, address)) return;
  if (!debugger_->SetNewPCCounter(address)) return;
  RefreshBreakpoints();
}

void CSampleView::OnAddWatch() {
  const int line = GetClickedLine();
  CLucidTextBuffer* buffer = GetBuffer();
  if (!IsDebugging() || buffer == nullptr || line < 0 || line >= buffer->GetLineCount()) return;
  CTextPos start, end;
  GetSelection(start, end);
  int from = start.x, to = end.x;
  if (start == end) {
    const CTextPos cursor = GetCursorPos();
    from = WordStart(cursor).x;
    to = WordEnd(cursor).x;
  }
  const std::string_view text = buffer->GetLine(line);
  from = std::clamp(from, 0, static_cast<int>(text.size()));
  to = std::clamp(to, 0, static_cast<int>(text.size()));
  // An end before the start (a selection over lines) gives nothing.
  if (to <= from) return;
  debugger_->AddWatch(std::string(text.substr(from, std::min(static_cast<size_t>(to - from), kMaxWatchText))));
}

void CSampleView::UpdateSiblingScrollPos(bool vertical) {
  if (CChildFrame* frame = CChildFrame::FrameOf(this)) {
    frame->UpdateSiblings(*this, vertical);
    return;
  }
  CLucidEditView::UpdateSiblingScrollPos(vertical);
}

void CSampleView::contextMenuEvent(QContextMenuEvent* event) {
  if (!onContextMenu) return;
  onContextMenu(IsDebugging() ? kDebugContextMenu : kEditContextMenu, event->globalPos());
}

void CSampleView::focusInEvent(QFocusEvent* event) {
  CLucidEditView::focusInEvent(event);
  // The debugger's current module becomes this view's.
  if (IsDebugging() && m_nModuleId != 0) debugger_->SelectModule(m_nModuleId);
}

void CSampleView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_nClickedLine = GetLineAtY(event->position().toPoint().y());
  CLucidEditView::mousePressEvent(event);
  m_ptCursorByMouse = m_ptCursorPos;
}

// A drag selection moves the cursor by the mouse: the clicked line stays.
void CSampleView::mouseMoveEvent(QMouseEvent* event) {
  CLucidEditView::mouseMoveEvent(event);
  if (event->buttons() & Qt::LeftButton) m_ptCursorByMouse = m_ptCursorPos;
}

void CSampleView::mouseReleaseEvent(QMouseEvent* event) {
  CLucidEditView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) m_ptCursorByMouse = m_ptCursorPos;
}

void CSampleView::timerEvent(QTimerEvent* event) {
  const bool byMouse = m_ptCursorPos == m_ptCursorByMouse;
  CLucidEditView::timerEvent(event);
  if (byMouse) m_ptCursorByMouse = m_ptCursorPos;
}

void CSampleView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (at.x() > kBreakpointMarginX) {
    CLucidEditView::mouseDoubleClickEvent(event);
    return;
  }
  if (!IsDebugging() || m_nModuleId == 0) return;
  const int line = GetLineAtY(at.y());
  if (line < 0) return;
  debugger_->ToggleBreakpoint(line + 1, m_nModuleId);
  RefreshBreakpoints();
}

}  // namespace ide
