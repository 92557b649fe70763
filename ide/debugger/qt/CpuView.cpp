#include "ide/debugger/qt/CpuView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <cstdio>

#include "ide/debugger/CpuDialogsCore.h"
#include "ide/debugger/qt/CpuDialogs.h"
#include "ide/editor/core/ColorIndexes.h"
#include "ide/res/ResourceAccess.h"
#include "ide/shell/qt/OutputBar.h"

namespace ide {

namespace {

constexpr int kTextIndent = 4;  // pixels between the margin and the text
constexpr int kWheelLines = 3;  // lines a notch of the mouse wheel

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
    case QAbstractSlider::SliderMove: return thumbDown ? kThumbTrack : kThumbPosition;
    default: return -1;
  }
}

}  // namespace

// ---- the lines view ----

CDebugLinesView::CDebugLinesView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
}

void CDebugLinesView::SetWindowFont(const LOGFONT& font) {
  setFont(FontFromLogFont(font));
  // A size change forms the rows that fit the new height.
  QResizeEvent resize(size(), size());
  resizeEvent(&resize);
  viewport()->update();
}

int CDebugLinesView::LineHeight() const { return std::max(1, fontMetrics().height()); }
int CDebugLinesView::CharWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M'))); }
unsigned CDebugLinesView::ScreenLines() const { return static_cast<unsigned>(viewport()->height() / LineHeight()); }

QPixmap CDebugLinesView::MarginIcon(int index) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  auto arrow = [&p] {
    QPainterPath path;
    path.moveTo(3, 5);
    path.lineTo(8, 5);
    path.lineTo(8, 2);
    path.lineTo(14, 8);
    path.lineTo(8, 14);
    path.lineTo(8, 11);
    path.lineTo(3, 11);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 220, 0));
    p.drawPath(path);
  };
  switch (index) {
    case 0:  // the PC
      arrow();
      break;
    case 1:  // a breakpoint
      p.setPen(QPen(QColor(128, 0, 0), 1));
      p.setBrush(QColor(220, 0, 0));
      p.drawEllipse(QRectF(2, 2, 12, 12));
      break;
    case 2:  // a breakpoint on the PC's line
      p.setPen(QPen(QColor(128, 0, 0), 1));
      p.setBrush(QColor(220, 0, 0));
      p.drawEllipse(QRectF(1, 1, 14, 14));
      arrow();
      break;
    default: {
      // The further marks of the bitmap's order: a small square of their own hue.
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromHsv((index * 37) % 360, 200, 220));
      p.drawRect(QRectF(4, 4, 8, 8));
    }
  }
  return pixmap;
}

void CDebugLinesView::RowColumnAt(QPoint point, int& row, int& column) const {
  row = point.y() / LineHeight();
  const int x = point.x() - kMarginWidth - kTextIndent;
  column = x < 0 ? -1 : x / CharWidth() + FirstColumn();
}

void CDebugLinesView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QRect area = viewport()->rect();
  p.fillRect(area, Background());
  p.fillRect(QRect(0, 0, kMarginWidth, area.height()), MarginColor());
  p.setFont(font());
  const int height = LineHeight(), width = CharWidth(), ascent = fontMetrics().ascent();
  const int rows = area.height() / height + 1;
  int fromRow = selRow_, fromCol = selStart_, toRow = selEndRow_, toCol = selEnd_;
  if (toRow < fromRow || (toRow == fromRow && toCol < fromCol)) {
    std::swap(fromRow, toRow);
    std::swap(fromCol, toCol);
  }
  for (int row = 0; row < rows; ++row) {
    const int y = row * height;
    const int icon = LineIcon(row);
    if (icon >= 0) p.drawPixmap(2, y + (height - 16) / 2, MarginIcon(icon));
    const QString text = LineText(row);
    const int x0 = kMarginWidth + kTextIndent;
    // The selected characters, on the selection's start line.
    if (row == fromRow && fromRow >= 0 && (toRow > fromRow || toCol > fromCol)) {
      const int end = toRow > fromRow ? static_cast<int>(text.size()) : toCol;
      const int left = x0 + (fromCol - FirstColumn()) * width;
      p.fillRect(QRect(left, y, (end - fromCol) * width, height), palette().highlight());
    }
    p.setPen(TextColor());
    p.drawText(x0, y + ascent, text.mid(FirstColumn()));
  }
}

// ---- the CPU view ----

CCpuView::CCpuView(IDebugWindowHost& host, IPrompt& prompt, QWidget* parent)
    : CLucidEditView(parent), host_(host), prompt_(prompt), core_(host) {
  setObjectName("CpuView");
  SetPrompt(&prompt_);
  setAcceptDrops(false);  // nothing is dropped on code memory
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_bShowInactiveSelection = true;
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CCpuView::OnScrollAction);
  connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
    if (core_.OnVScroll(kThumbPosition, static_cast<uint32_t>(verticalScrollBar()->value()))) LinesChanged();
    RecalcVertScrollBar();
  });
  OnFontHint();
}

CCpuView::~CCpuView() = default;

unsigned CCpuView::ScreenLines() {
  const int height = GetLineHeight();
  return height > 0 ? static_cast<unsigned>(viewport()->height() / height) : 0u;
}

const char* CCpuView::GetLineChars(int line) { return core_.GetLineChars(line); }

int CCpuView::GetLineCount() { return std::max(1, static_cast<int>(core_.Container().LineCount())); }

int CCpuView::GetLineLength(int line) { return core_.GetLineLength(line); }

uint32_t CCpuView::GetLineFlags(int line) { return core_.GetLineFlags(line); }

uint32_t CCpuView::GetColor(int index) { return core_.GetColor(index); }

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

int CCpuView::RowAt(int y) { return GetTopLine() + y / std::max(1, GetLineHeight()); }

void CCpuView::DrawMargin(QPainter& painter, const QRect& rect, int line) {
  painter.fillRect(rect, FromColorRef(GetColor(GetSelectionMarginOn() ? COLORINDEX_SELMARGIN : COLORINDEX_BKGND)));
  if (line < 0 || !GetSelectionMarginOn()) return;
  const int icon = MarginIconOf(GetLineFlags(line));
  if (icon < 0) return;
  if (marks_.isNull()) {
    const platform::ByteResource bytes = IdeMarginMarks();
    QPixmap strip;
    strip.loadFromData(bytes.data, static_cast<uint>(bytes.size), "BMP");
    strip.setMask(strip.createMaskFromColor(Qt::white));
    marks_ = strip;
  }
  if (icon * 16 + 16 <= marks_.width())
    painter.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - 16) / 2, marks_, icon * 16, 0, 16, 16);
  else
    painter.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - 16) / 2, CDebugLinesView::MarginIcon(icon));
}

void CCpuView::LinesChanged() {
  ForgetCaches();
  CTextPos start, end;
  GetSelection(start, end);
  const int last = GetLineCount() - 1;
  if (start.y > last || end.y > last) SetSelection({0, 0}, {0, 0});
  RecalcVertScrollBar();
  RecalcHorzScrollBar();
  viewport()->update();
}

void CCpuView::Refresh(bool afterStop) {
  core_.SetScreenLines(static_cast<unsigned short>(ScreenLines()));
  core_.OnUpdate(afterStop);
  LinesChanged();
}

void CCpuView::OnUpdate(IDocView*, uint32_t hint) {
  if (hint & 0x0400) OnFontHint();
  Refresh(false);
}

void CCpuView::OnFontHint() {
  LOGFONT font;
  if (host_.GetWindowFont(kCpuWindow, font)) SetWindowFont(font);
}

void CCpuView::SetWindowFont(const LOGFONT& font) {
  SetFont(font);
  core_.OnSize(static_cast<unsigned short>(ScreenLines()));
  LinesChanged();
}

void CCpuView::RecalcVertScrollBar(bool) {
  // The bar spans code memory and stands at the top address.
  m_bUpdatingScrollBars = true;
  QScrollBar* bar = verticalScrollBar();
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
  if (offset != GetOffsetChar()) ScrollToChar(std::max(offset, 0), false);
  UpdateCaret();
}

void CCpuView::OnScrollAction(int action) {
  if (m_bUpdatingScrollBars) return;
  const int code = ScrollCodeOf(action, verticalScrollBar()->isSliderDown());
  if (code < 0 || code == kThumbTrack) return;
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
  CLucidEditView::resizeEvent(event);
  core_.OnSize(static_cast<unsigned short>(ScreenLines()));
  LinesChanged();
}

void CCpuView::keyPressEvent(QKeyEvent* event) {
  // Up, Down, PageUp and PageDown page the container; the other keys are
  // the text view's (Ctrl+C copies, the moves stay inside the lines shown).
  bool changed = false;
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    switch (event->key()) {
      case Qt::Key_Up: changed = core_.OnLineUp(); break;
      case Qt::Key_Down: changed = core_.OnLineDown(); break;
      case Qt::Key_PageUp: changed = core_.OnPageUp(); break;
      case Qt::Key_PageDown: changed = core_.OnPageDown(); break;
      default: CLucidEditView::keyPressEvent(event); return;
    }
    if (changed) LinesChanged();
    RecalcVertScrollBar();
    event->accept();
    return;
  }
  CLucidEditView::keyPressEvent(event);
}

void CCpuView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) core_.OnLButtonDown(RowAt(event->position().toPoint().y()));
  CLucidEditView::mousePressEvent(event);
}

void CCpuView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && core_.OnLButtonDblClk(at.x(), RowAt(at.y()))) {
    core_.RefreshBreakpoints();
    viewport()->update();
    return;
  }
  // Right of the margin: the text view selects the word under the pointer.
  CLucidEditView::mouseDoubleClickEvent(event);
}

void CCpuView::wheelEvent(QWheelEvent* event) {
  const int notches = event->angleDelta().y() / 120;
  bool changed = false;
  for (int i = 0; i < std::abs(notches) * kWheelLines; ++i) changed = (notches > 0 ? core_.OnLineUp() : core_.OnLineDown()) || changed;
  if (changed) LinesChanged();
  RecalcVertScrollBar();
  event->accept();
}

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
      action->setEnabled(core_.MixedEnabled());
      action->setChecked(core_.MixedChecked());
    }
    connect(action, &QAction::triggered, this, [this, id = e.id] { OnCommand(id); });
  }
  return menu;
}

void CCpuView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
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
  if (text.empty()) return nullptr;
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(text));
  return data;
}

bool CCpuView::OnCommand(uint32_t id) {
  switch (id) {
    case kCmdOrigin: core_.OnOrigin(); break;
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
    : CDebugLinesView(parent), host_(host), core_(host, space) {
  setObjectName(QString::number(MemoryViewId(space)));
  TakeOptionsFont();
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
    if (updatingBar_) return;
    const int code = ScrollCodeOf(action, verticalScrollBar()->isSliderDown());
    if (code < 0 || code == kThumbTrack) return;
    const bool changed = core_.OnVScroll(code, static_cast<unsigned>(verticalScrollBar()->sliderPosition()));
    verticalScrollBar()->setSliderPosition(static_cast<int>(core_.TopLine()));
    if (changed) viewport()->update();
  });
  connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
    if (core_.OnVScroll(kThumbPosition, static_cast<unsigned>(verticalScrollBar()->value()))) viewport()->update();
    UpdateBars();
  });
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
    if (updatingBar_) return;
    const int code = ScrollCodeOf(action, false);
    const int columns = (viewport()->width() - kMarginWidth) / CharWidth();
    if (code < 0 || !core_.OnHScroll(code, columns, horizontalScrollBar()->sliderPosition())) return;
    horizontalScrollBar()->setSliderPosition(core_.FirstColumn());
    viewport()->update();
  });
}

QString CMemoryView::LineText(int row) const { return QString::fromLatin1(core_.GetLineChars(static_cast<unsigned>(row))); }
QColor CMemoryView::Background() const { return FromColorRef(core_.GetColor(0)); }
QColor CMemoryView::TextColor() const { return FromColorRef(core_.GetColor(2)); }
QColor CMemoryView::MarginColor() const { return FromColorRef(core_.GetColor(3)); }

void CMemoryView::UpdateBars() {
  updatingBar_ = true;
  const long count = core_.GetLineCount();
  verticalScrollBar()->setRange(0, static_cast<int>(std::max(0L, count - static_cast<long>(ScreenLines()))));
  verticalScrollBar()->setPageStep(static_cast<int>(std::max(1u, ScreenLines())));
  verticalScrollBar()->setValue(static_cast<int>(core_.TopLine()));
  const int columns = (viewport()->width() - kMarginWidth) / CharWidth();
  if (core_.FitWidth(columns)) viewport()->update();
  horizontalScrollBar()->setRange(0, std::max(0, kMemoryViewColumns - columns));
  horizontalScrollBar()->setPageStep(std::max(1, columns));
  horizontalScrollBar()->setValue(core_.FirstColumn());
  updatingBar_ = false;
}

void CMemoryView::TakeOptionsFont() {
  LOGFONT font;
  if (!host_.GetWindowFont(kMemoryWindow, font)) return;
  if (FontFromLogFont(font) != this->font()) SetWindowFont(font);
}

void CMemoryView::Refresh() {
  TakeOptionsFont();
  core_.SetScreenLines(ScreenLines());
  core_.Refresh();
  UpdateBars();
  viewport()->update();
}

void CMemoryView::resizeEvent(QResizeEvent* event) {
  CDebugLinesView::resizeEvent(event);
  core_.OnSize(ScreenLines());
  UpdateBars();
  viewport()->update();
}

void CMemoryView::mouseDoubleClickEvent(QMouseEvent* event) {
  int row = 0, column = 0;
  RowColumnAt(event->position().toPoint(), row, column);
  if (row >= 0 && column >= 0 && core_.EditByte(static_cast<unsigned>(row), column)) viewport()->update();
}

void CMemoryView::wheelEvent(QWheelEvent* event) {
  const int notches = event->angleDelta().y() / 120;
  if (core_.ScrollBy(-notches * 3)) {
    UpdateBars();
    viewport()->update();
  }
  event->accept();
}

// ---- the bars ----

CMemoryBar::CMemoryBar(IDebugWindowHost& host, const QString& name, uint32_t id, QMainWindow* frame)
    : CSizingBar(name, id, frame) {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("101");
  for (LOCATE space : {LOC_CODE, LOC_DEFDATA, LOC_XDATA, LOC_SFR, kEepromSpace})
    tabs_->addTab(new CMemoryView(host, space, tabs_), MemoryViewTitle(space));
  setWidget(tabs_);
}

CMemoryView* CMemoryBar::View(int tab) const { return qobject_cast<CMemoryView*>(tabs_->widget(tab)); }

void CMemoryBar::RefreshViews() {
  for (int i = 0; i < tabs_->count(); ++i) View(i)->Refresh();
}

CMemorySingleBar::CMemorySingleBar(IDebugWindowHost& host, const QString& title, uint32_t id, LOCATE space,
                                   QMainWindow* frame)
    : CSizingBar(QString(title).remove('&'), id, frame), title_(QString(title).remove('&')) {
  setWindowTitle(title_);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName("101");
  view_ = new CMemoryView(host, space, tabs);
  tabs->addTab(view_, title_);
  setWidget(tabs);
}

void CMemorySingleBar::RefreshViews() { view_->Refresh(); }

}  // namespace ide
