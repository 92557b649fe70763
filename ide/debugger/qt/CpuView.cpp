/*
 * Shows the CPU window's code listing and the memory dumps as text views whose lines come from
 * core objects, not from a document. Keys, mouse, menu and scroll bars are translated into calls
 * on the core, which mostly answer whether the shown lines changed; LinesChanged then drops cached
 * text, sets the bars and repaints. The vertical bars work in addresses or dump lines of the whole
 * space, while the text view holds only the lines at hand. m_bUpdatingScrollBars is set while code
 * moves a bar, so that the handlers ignore the echo. The memory bars at the end put the dump views
 * into tabs and pass refreshes on.
 */
#include "ide/debugger/qt/CpuView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <cstdio>
#include <cstring>

#include "ide/debugger/CpuDialogsCore.h"
#include "ide/debugger/qt/CpuDialogs.h"
#include "ide/editor/core/ColorIndexes.h"
#include "ide/res/ResourceAccess.h"
#include "ide/shell/qt/OutputBar.h"

namespace ide {

namespace {

constexpr int kWheelLines = 3;  // lines a notch of the mouse wheel

// The lowest byte is red: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The scroll code of a scroll bar's action; -1 for none.
int ScrollCodeOf(int action, bool thumbDown) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return kLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return kLineDown;
    case QAbstractSlider::SliderPageStepSub: return kPageUp;
    case QAbstractSlider::SliderPageStepAdd: return kPageDown;
    case QAbstractSlider::SliderToMinimum: return kScrollTop;
    case QAbstractSlider::SliderToMaximum: return kScrollBottom;
    // A move with the thumb held is only tracking, which the vertical handlers skip until
    // sliderReleased. A move without it, such as the wheel over the bar, counts as a final
    // position.
    case QAbstractSlider::SliderMove: return thumbDown ? kThumbTrack : kThumbPosition;
    default: return -1;
  }
}

}  // namespace

// ---- the debugger's text views ----

CDebugTextView::CDebugTextView(QWidget* parent) : CLucidEditView(parent) {
  setAcceptDrops(false);  // nothing is dropped on target memory
  m_bShowInactiveSelection = true;
}

// Counts whole lines only: 205 pixels at 20 a line are 10. The result is 0 while there is no line
// height or less than one line fits, so callers that need a page size raise it to 1.
unsigned CDebugTextView::ScreenLines() {
  const int height = GetLineHeight();
  return height > 0 ? static_cast<unsigned>(viewport()->height() / height) : 0u;
}

// ---- the CPU view ----

CCpuView::CCpuView(IDebugWindowHost& host, IPrompt& prompt, QWidget* parent)
    : CDebugTextView(parent), host_(host), prompt_(prompt), core_(host) {
  setObjectName("CpuView");
  SetPrompt(&prompt_);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CCpuView::OnScrollAction);
  connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
    // OnScrollAction skips the moves of a held thumb, so the page is formed once, at the release.
    // The bar is then set again even if nothing changed, since the thumb may stand off the real
    // top address.
    if (core_.OnVScroll(kThumbPosition, static_cast<uint32_t>(verticalScrollBar()->value()))) LinesChanged();
    RecalcVertScrollBar();
  });
  OnFontHint();
}

CCpuView::~CCpuView() = default;

const char* CCpuView::GetLineChars(int line) { return core_.GetLineChars(line); }

// These are the lines held in the container, not core_.GetLineCount(), which gives the scroll bar
// its range. An empty container still counts as one line.
int CCpuView::GetLineCount() { return std::max(1, static_cast<int>(core_.Container().LineCount())); }

int CCpuView::GetLineLength(int line) { return core_.GetLineLength(line); }

uint32_t CCpuView::GetLineFlags(int line) { return core_.GetLineFlags(line); }

uint32_t CCpuView::GetColor(int index) { return core_.GetColor(index); }

// A selection made backwards arrives with its ends reversed, and CopyText is given them in text
// order.
void CCpuView::GetText(CTextPos start, CTextPos end, std::string& text) {
  if (end < start) std::swap(start, end);
  text = core_.CopyText(start.y, start.x, end.y, end.x);
}

std::string CCpuView::PrepareDragData() {
  int fromRow = 0, fromCol = 0, toRow = 0, toCol = 0;
  SelectionRange(fromRow, fromCol, toRow, toCol);
  std::string text = core_.PrepareDragData(fromRow, fromCol, toRow, toCol);
  // The watch list takes the dragged text as a watch expression.
  m_bDraggedTextIsWatch = !text.empty();
  // Two receivers get the text: the view's own buffer, which snprintf cuts to its size and ends
  // with a null, and the returned string for Qt's drag. A text above 254 characters is returned as
  // "", so CreateDragData makes no drag data from it.
  std::snprintf(m_szDraggedText, sizeof m_szDraggedText, "%s", text.c_str());
  return text.size() > 254 ? std::string() : text;
}

void CCpuView::SelectionRange(int& fromRow, int& fromCol, int& toRow, int& toCol) {
  CTextPos start, end;
  GetSelection(start, end);
  if (end < start) std::swap(start, end);
  fromRow = start.y;
  fromCol = start.x;
  toRow = end.y;
  toCol = end.x;
}

// At 20 pixels a line, y = 45 lies in the third visible line, the top line plus 2. The lower limit
// of 1 keeps the division valid before a line height is known.
int CCpuView::RowAt(int y) { return GetTopLine() + y / std::max(1, GetLineHeight()); }

void CCpuView::DrawMargin(QPainter& painter, const QRect& rect, int line) {
  // Painted before the test of the line, so the margin beside an empty area, where the line is
  // negative, is filled too.
  painter.fillRect(rect, FromColorRef(GetColor(GetSelectionMarginOn() ? COLORINDEX_SELMARGIN : COLORINDEX_BKGND)));
  if (line < 0 || !GetSelectionMarginOn()) return;
  const int icon = MarginIconOf(GetLineFlags(line));
  if (icon < 0) return;
  // The strip is decoded when the first mark is drawn and kept for later ones. Its white pixels
  // become transparent, so the margin colour shows around the icons.
  if (marks_.isNull()) {
    const platform::ByteResource bytes = IdeMarginMarks();
    QPixmap strip;
    strip.loadFromData(bytes.data, static_cast<uint>(bytes.size), "BMP");
    strip.setMask(strip.createMaskFromColor(Qt::white));
    marks_ = strip;
  }
  painter.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - 16) / 2, marks_, icon * 16, 0, 16, 16);
}

// To be called after anything that may have replaced the container's lines, since the text view
// caches what it read from them.
void CCpuView::LinesChanged() {
  ForgetCaches();
  CTextPos start, end;
  GetSelection(start, end);
  const int last = GetLineCount() - 1;
  // A new page can hold fewer lines than the last one; a selection that reaches past the end would
  // then name lines that are gone, so it goes back to the start.
  if (start.y > last || end.y > last) SetSelection({0, 0}, {0, 0});
  RecalcVertScrollBar();
  RecalcHorzScrollBar();
  viewport()->update();
}

// The number of lines goes to the core before OnUpdate, so that it works with the window's present
// height.
void CCpuView::Refresh() {
  core_.SetScreenLines(static_cast<unsigned short>(ScreenLines()));
  core_.OnUpdate();
  LinesChanged();
}

// Only a repaint follows, so the cached text, the selection and the scroll bars stay as they are.
void CCpuView::RefreshBreakpointMarks() {
  core_.RefreshBreakpoints();
  viewport()->update();
}

void CCpuView::OnUpdate(IDocView*, uint32_t hint) {
  // The font comes before the refresh, because the number of lines that fit depends on it. Refresh
  // follows for every hint, whatever its bits.
  if (hint & 0x0400) OnFontHint();
  Refresh();
}

// If the host supplies no font, the view keeps the one it has.
void CCpuView::OnFontHint() {
  LOGFONT font;
  if (host_.GetWindowFont(kCpuWindow, font)) SetWindowFont(font);
}

// The lines are counted after SetFont, as the new font changes their height: 400 pixels hold 20
// lines of 20 pixels but only 16 of 25.
void CCpuView::SetWindowFont(const LOGFONT& font) {
  SetFont(font);
  core_.OnSize(static_cast<unsigned short>(ScreenLines()));
  LinesChanged();
}

void CCpuView::RecalcVertScrollBar(bool) {
  // The bar spans code memory and stands at the top address.
  m_bUpdatingScrollBars = true;
  QScrollBar* bar = verticalScrollBar();
  // The range is set before the value, because a scroll bar clamps its value to the range it has
  // at that moment. One step of the bar is one address, so a top address of 0x1200 puts it at
  // 4608.
  bar->setRange(0, static_cast<int>(std::max(0L, core_.GetLineCount())));
  bar->setPageStep(static_cast<int>(std::max(1u, ScreenLines())));
  bar->setSingleStep(1);
  bar->setEnabled(core_.GetLineCount() > 1);
  bar->setValue(static_cast<int>(core_.TopAddress()));
  m_bUpdatingScrollBars = false;
}

void CCpuView::scrollContentsBy(int, int) {
  // Only the horizontal offset moves the text view; the vertical bar pages
  // the container through OnScrollAction.
  if (m_bUpdatingScrollBars) return;
  const int offset = horizontalScrollBar()->value();
  // Scrolls only when the bar and the text view disagree, so a call caused by the vertical bar
  // leaves the text where it is.
  if (offset != GetOffsetChar()) ScrollToChar(std::max(offset, 0), false);
  UpdateCaret();
}

void CCpuView::OnScrollAction(int action) {
  if (m_bUpdatingScrollBars) return;
  const int code = ScrollCodeOf(action, verticalScrollBar()->isSliderDown());
  if (code < 0 || code == kThumbTrack) return;
  // Qt sends actionTriggered after it moved sliderPosition but before it takes that over as the
  // value. The wanted place can therefore be read here, and the position set below is the one that
  // counts.
  const bool changed = core_.OnVScroll(code, static_cast<uint32_t>(verticalScrollBar()->sliderPosition()));
  // The bar shows the top address, not its own step.
  m_bUpdatingScrollBars = true;
  verticalScrollBar()->setSliderPosition(static_cast<int>(core_.TopAddress()));
  m_bUpdatingScrollBars = false;
  if (changed) {
    ForgetCaches();
    viewport()->update();
  }
}

void CCpuView::resizeEvent(QResizeEvent* event) {
  CDebugTextView::resizeEvent(event);
  // The core is told the line count after the base class handled the new size; LinesChanged then
  // adjusts the bars to the new page.
  core_.OnSize(static_cast<unsigned short>(ScreenLines()));
  LinesChanged();
}

void CCpuView::keyPressEvent(QKeyEvent* event) {
  // Up, Down, PageUp and PageDown page the container; the other keys are
  // the text view's (Ctrl+C copies, the moves stay inside the lines shown).
  bool changed = false;
  // Arrow and page keys of the numeric keypad carry KeypadModifier and must page as well. With
  // Shift or Ctrl the keys go to the text view, so Shift+Down does not page the container.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    switch (event->key()) {
      case Qt::Key_Up: changed = core_.OnLineUp(); break;
      case Qt::Key_Down: changed = core_.OnLineDown(); break;
      case Qt::Key_PageUp: changed = core_.OnPageUp(); break;
      case Qt::Key_PageDown: changed = core_.OnPageDown(); break;
      default: CDebugTextView::keyPressEvent(event); return;
    }
    if (changed) LinesChanged();
    RecalcVertScrollBar();
    event->accept();
    return;
  }
  CDebugTextView::keyPressEvent(event);
}

void CCpuView::mousePressEvent(QMouseEvent* event) {
  // The core learns the clicked row first; the text view then handles the same press for its caret
  // and selection.
  if (event->button() == Qt::LeftButton) core_.OnLButtonDown(RowAt(event->position().toPoint().y()));
  CDebugTextView::mousePressEvent(event);
}

void CCpuView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A true result means the core used the double click itself. The breakpoints are then read again
  // so that the margin shows the new state, and the text view does not see the event.
  if (event->button() == Qt::LeftButton && core_.OnLButtonDblClk(at.x(), RowAt(at.y()))) {
    core_.RefreshBreakpoints();
    viewport()->update();
    return;
  }
  // Right of the margin: the text view selects the word under the pointer.
  CDebugTextView::mouseDoubleClickEvent(event);
}

void CCpuView::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 units for one notch of a usual wheel, so 240 is two notches and moves six lines
  // up.
  const int notches = event->angleDelta().y() / 120;
  bool changed = false;
  // The call stands before `|| changed` on purpose: the other way round, the first successful step
  // would short-circuit the rest and the wheel would move one line only.
  for (int i = 0; i < std::abs(notches) * kWheelLines; ++i) changed = (notches > 0 ? core_.OnLineUp() : core_.OnLineDown()) || changed;
  if (changed) LinesChanged();
  RecalcVertScrollBar();
  event->accept();
}

// The caller owns the menu. Choosing an entry runs OnCommand with its id, which is also stored as
// the action's data.
QMenu* CCpuView::CreateContextMenu() {
  auto* menu = new QMenu(this);
  const struct {
    uint32_t id;
    const char* text;
  } entries[] = {{kCmdAddWatch, "&Add Watch"}, {kCmdOrigin, "&Origin"}, {kCmdGoto, "&Goto..."},
                 {kCmdNewPc, "&New pc"},       {kCmdMixed, "&Mixed"},   {kCmdAssemble, "Assemble..."},
                 {kCmdPrintToFile, "&Print to file..."}};
  for (const auto& e : entries) {
    QAction* action = menu->addAction(e.text);
    action->setData(e.id);
    if (e.id == kCmdMixed) {
      action->setCheckable(true);
      // Whether mixed mode is possible and on is asked of the core each time, so the entry is
      // right only for a menu built just before it is shown.
      action->setEnabled(core_.MixedEnabled());
      action->setChecked(core_.MixedChecked());
    }
    // The id is captured by value because `entries` no longer exists when the action is triggered.
    connect(action, &QAction::triggered, this, [this, id = e.id] { OnCommand(id); });
  }
  return menu;
}

void CCpuView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
  // exec() returns only after the menu has closed, and the chosen command has run by then, so the
  // menu can be deleted at once.
  menu->exec(event->globalPos());
  delete menu;
}

QString CCpuView::SelectedText() {
  int fromRow = 0, fromCol = 0, toRow = 0, toCol = 0;
  SelectionRange(fromRow, fromCol, toRow, toCol);
  return QString::fromStdString(core_.CopyText(fromRow, fromCol, toRow, toCol));
}

QMimeData* CCpuView::CreateDragData() {
  const std::string text = PrepareDragData();
  // Null stands for an empty text and for one above 254 characters alike; otherwise the caller
  // takes over the new object.
  if (text.empty()) return nullptr;
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(text));
  return data;
}

// An unknown id returns false and changes nothing. Every known one ends in LinesChanged, even when
// its dialog was cancelled.
bool CCpuView::OnCommand(uint32_t id) {
  switch (id) {
    case kCmdOrigin:
      // Gives the core the present height before it forms the page at the origin.
      core_.SetScreenLines(static_cast<unsigned short>(ScreenLines()));
      core_.OnOrigin();
      break;
    case kCmdNewPc: core_.OnNewPc(); break;
    case kCmdMixed: core_.OnMixed(); break;
    case kCmdAddWatch: {
      int fromRow = 0, fromCol = 0, toRow = 0, toCol = 0;
      SelectionRange(fromRow, fromCol, toRow, toCol);
      core_.OnAddWatch(fromRow, fromCol, toRow, toCol);
      break;
    }
    case kCmdGoto: {
      CGotoAddressDlg dialog(prompt_, this);
      // The address is read from the dialog's field after exec(), while the dialog is still in
      // scope. The other two dialogs below are used in the same way.
      if (dialog.exec() == QDialog::Accepted) core_.OnGoto(dialog.GetAddress());
      break;
    }
    case kCmdAssemble: {
      CWriteInstructionDlg dialog(this);
      if (dialog.exec() == QDialog::Accepted) core_.OnAssemble(dialog.Instruction());
      break;
    }
    case kCmdPrintToFile: {
      CCpuSaveDlg dialog(this);
      unsigned long start = 0, stop = 0;
      if (dialog.exec() == QDialog::Accepted && dialog.GetRange(start, stop))
        core_.OnPrintToFile(dialog.FileName(), start, stop);
      break;
    }
    default: return false;
  }
  LinesChanged();
  return true;
}

// ---- the memory views ----

int MemoryViewId(LOCATE space) {
  // CMemoryView takes this number as its object name, so the code view is "143". A space that is
  // not listed gives 0, and MemoryViewTitle gives it an empty title.
  switch (space) {
    case LOC_CODE: return 143;
    case LOC_DEFDATA: return 144;
    case LOC_XDATA: return 145;
    case LOC_SFR: return 146;
    default: return space == kEepromSpace ? 142 : 0;
  }
}

QString MemoryViewTitle(LOCATE space) {
  switch (space) {
    case LOC_CODE: return "CODE";
    case LOC_DEFDATA: return "DATA";
    case LOC_XDATA: return "XDATA";
    case LOC_SFR: return "SFR";
    default: return space == kEepromSpace ? "EEPROM" : "";
  }
}

CMemoryView::CMemoryView(IDebugWindowHost& host, LOCATE space, QWidget* parent)
    : CDebugTextView(parent), host_(host), core_(host, space) {
  setObjectName(QString::number(MemoryViewId(space)));
  TakeOptionsFont();
  // The same scheme as CCpuView::OnScrollAction, but the bar counts dump lines here: held-thumb
  // moves wait for the release, and the slider is put on the core's top line before Qt takes its
  // position over.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
    if (m_bUpdatingScrollBars) return;
    const int code = ScrollCodeOf(action, verticalScrollBar()->isSliderDown());
    if (code < 0 || code == kThumbTrack) return;
    const bool changed = core_.OnVScroll(code, static_cast<unsigned>(verticalScrollBar()->sliderPosition()));
    m_bUpdatingScrollBars = true;
    verticalScrollBar()->setSliderPosition(static_cast<int>(core_.TopLine()));
    m_bUpdatingScrollBars = false;
    if (changed) LinesChanged();
  });
  connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
    if (core_.OnVScroll(kThumbPosition, static_cast<unsigned>(verticalScrollBar()->value()))) LinesChanged();
    RecalcVertScrollBar();
  });
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
    if (m_bUpdatingScrollBars) return;
    // The thumb is always reported as not held, so a drag arrives as kThumbPosition and moves the
    // columns at once, unlike the vertical bar, which waits for the release.
    const int code = ScrollCodeOf(action, false);
    if (code < 0 || !core_.OnHScroll(code, PageColumns(), horizontalScrollBar()->sliderPosition())) return;
    m_bUpdatingScrollBars = true;
    horizontalScrollBar()->setSliderPosition(core_.FirstColumn());
    m_bUpdatingScrollBars = false;
    LinesChanged();
  });
}

// Whole columns beside the margin: a viewport of 640 with a margin of 20 and characters of 8 shows
// 77. At least 1 is returned, however narrow the window.
int CMemoryView::PageColumns() { return std::max(1, (viewport()->width() - GetMarginWidth()) / GetCharWidth()); }

const char* CMemoryView::GetLineChars(int line) {
  const char* text = line < 0 ? nullptr : core_.GetLineChars(static_cast<unsigned>(line));
  if (text == nullptr) return "";
  // Horizontal scrolling is done by skipping characters at the start of the row. The offset stops
  // at the terminator: with first column 12 a row of 10 characters gives "", not a pointer past
  // its end.
  return text + std::min<std::size_t>(static_cast<std::size_t>(core_.FirstColumn()), std::strlen(text));
}

int CMemoryView::GetLineCount() { return std::max(1, static_cast<int>(ScreenLines())); }

int CMemoryView::GetLineLength(int line) {
  // The characters there are (the rule's length counts an empty row as 80
  // columns wide; the text view reads exactly this many).
  return static_cast<int>(std::strlen(GetLineChars(line)));
}

uint32_t CMemoryView::GetColor(int index) { return core_.GetColor(index); }

void CMemoryView::LinesChanged() {
  ForgetCaches();
  RecalcVertScrollBar();
  RecalcHorzScrollBar();
  viewport()->update();
}

void CMemoryView::RecalcVertScrollBar(bool) {
  m_bUpdatingScrollBars = true;
  const long count = core_.GetLineCount();
  QScrollBar* bar = verticalScrollBar();
  // The largest position still fills the screen: 4096 lines with 20 visible end at 4076. A space
  // that fits completely gives the range 0 to 0 and a disabled bar.
  bar->setRange(0, static_cast<int>(std::max(0L, count - static_cast<long>(ScreenLines()))));
  bar->setPageStep(static_cast<int>(std::max(1u, ScreenLines())));
  bar->setSingleStep(1);
  bar->setEnabled(count > static_cast<long>(ScreenLines()));
  bar->setValue(static_cast<int>(core_.TopLine()));
  m_bUpdatingScrollBars = false;
}

void CMemoryView::RecalcHorzScrollBar(bool) {
  m_bUpdatingScrollBars = true;
  const int columns = PageColumns();
  // When the 80 columns fit again, a scrolled view goes back to column 0.
  if (core_.FitWidth(columns)) viewport()->update();
  QScrollBar* bar = horizontalScrollBar();
  // With 60 of the 80 columns visible, the first column can go up to 20. FitWidth ran before this,
  // so the value set below is already the corrected first column.
  bar->setRange(0, std::max(0, kMemoryViewColumns - columns));
  bar->setPageStep(columns);
  bar->setEnabled(kMemoryViewColumns > columns);
  bar->setValue(core_.FirstColumn());
  m_bUpdatingScrollBars = false;
}

void CMemoryView::scrollContentsBy(int, int) {
  // Both bars move the buffer through their actions, never the text view.
}

void CMemoryView::TakeOptionsFont() {
  LOGFONT font;
  if (!host_.GetWindowFont(kMemoryWindow, font)) return;
  const LOGFONT& now = GetBaseFont();
  // Refresh comes here every time, so the font is set only when its height, weight, slant or face
  // differs; otherwise each refresh would lay the view out again for nothing.
  if (font.lfHeight != now.lfHeight || font.lfWeight != now.lfWeight || font.lfItalic != now.lfItalic ||
      std::strcmp(font.lfFaceName, now.lfFaceName) != 0)
    SetWindowFont(font);
}

void CMemoryView::SetWindowFont(const LOGFONT& font) {
  SetFont(font);
  // Follows SetFont because ScreenLines depends on the line height of the new font.
  core_.OnSize(ScreenLines());
  LinesChanged();
}

void CMemoryView::Refresh() {
  // The font is settled first, then the line count that follows from it, and only then does the
  // core read again.
  TakeOptionsFont();
  core_.SetScreenLines(ScreenLines());
  core_.Refresh();
  LinesChanged();
}

void CMemoryView::resizeEvent(QResizeEvent* event) {
  CDebugTextView::resizeEvent(event);
  core_.OnSize(ScreenLines());
  LinesChanged();
}

void CMemoryView::keyPressEvent(QKeyEvent* event) {
  // Up, Down, PageUp and PageDown scroll the space as the bar's arrows and pages do.
  int code = -1;
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    switch (event->key()) {
      case Qt::Key_Up: code = kLineUp; break;
      case Qt::Key_Down: code = kLineDown; break;
      case Qt::Key_PageUp: code = kPageUp; break;
      case Qt::Key_PageDown: code = kPageDown; break;
      default: break;
    }
  }
  // Every other key, and these four with Shift or Ctrl, goes to the text view.
  if (code < 0) return CDebugTextView::keyPressEvent(event);
  if (core_.OnVScroll(code)) LinesChanged();
  event->accept();
}

void CMemoryView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  // Columns start right of the margin, so a double click inside it edits nothing.
  const int x = at.x() - GetMarginWidth();
  if (x < 0) return;
  const int row = at.y() / std::max(1, GetLineHeight());
  // The row counts from the top of the screen, the column from the start of the whole dump line.
  // At 8 pixels a character, x = 100 is column 12, and with first column 5 it becomes 17.
  const int column = x / std::max(1, GetCharWidth()) + core_.FirstColumn();
  if (core_.EditByte(static_cast<unsigned>(row), column)) LinesChanged();
}

void CMemoryView::wheelEvent(QWheelEvent* event) {
  const int notches = event->angleDelta().y() / 120;
  // The delta is positive when the wheel turns away from the user, which must lead to lower
  // addresses; two such notches become ScrollBy(-6).
  if (core_.ScrollBy(-notches * kWheelLines)) LinesChanged();
  event->accept();
}

// ---- the bars ----

CMemoryBar::CMemoryBar(IDebugWindowHost& host, const QString& name, uint32_t id, QMainWindow* frame)
    : CSizingBar(name, id, frame) {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("101");
  // The order here fixes the tab numbers that View takes: 0 is code and 4 the EEPROM. The views
  // are children in the tab widget, which deletes them.
  for (LOCATE space : {LOC_CODE, LOC_DEFDATA, LOC_XDATA, LOC_SFR, kEepromSpace})
    tabs_->addTab(new CMemoryView(host, space, tabs_), MemoryViewTitle(space));
  setWidget(tabs_);
}

// Null for a number without a tab, since the tab widget then returns no page.
CMemoryView* CMemoryBar::View(int tab) const { return qobject_cast<CMemoryView*>(tabs_->widget(tab)); }

void CMemoryBar::RefreshViews() {
  // View(i) is used without a null check because the constructor puts only memory views into the
  // tabs.
  for (int i = 0; i < tabs_->count(); ++i) View(i)->Refresh();
}

CMemorySingleBar::CMemorySingleBar(IDebugWindowHost& host, const QString& title, uint32_t id, LOCATE space,
                                   QMainWindow* frame)
    : CSizingBar(QString(title).remove('&'), id, frame), title_(QString(title).remove('&')) {
  // The title may come from a menu text, so its '&' marks are removed for the bar's name, the
  // window title and the tab: "&Code" shows as "Code".
  setWindowTitle(title_);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName("101");
  // The single view also sits in a tab widget, with one page, so it has the same frame as the
  // views of CMemoryBar.
  view_ = new CMemoryView(host, space, tabs);
  tabs->addTab(view_, title_);
  setWidget(tabs);
}

void CMemorySingleBar::RefreshViews() { view_->Refresh(); }

}  // namespace ide
