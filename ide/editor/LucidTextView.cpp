// The text view's window: painting, scrolling, keys, mouse, clipboard and
// drag. Rows are painted straight into the viewport (Qt double-buffers
// it), each run only for its visible columns.
#include "ide/editor/LucidTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <algorithm>

#include "ide/editor/core/EditViewCore.h"
#include "ide/res/ResourceAccess.h"

namespace ide {
namespace {

// Shows the text core in a Qt scroll area: it paints the visible rows, passes keys, mouse, wheel
// and timer on to the core, and carries out what the core asks for, such as scrolling,
// invalidating and clipboard access. The core's top line and horizontal offset are the scroll
// position; the scroll bars mirror them, and m_bUpdatingScrollBars keeps that mirroring from
// coming back as a scroll. Keys become command ids through kKeys and run through the commands_
// table. A row is painted in two passes, backgrounds and then text, told apart by m_bDrawingText.
constexpr int kSelectionTimerMs = 100;

// The first line flag of the margin-mark table a line has, as its icon;
// the last two are the debugger's flags of the source view (a breakpoint on
// the program counter's line, a line with code).
int MarginIcon(uint32_t flags) {
  // The order is both the priority and the place of the icon in the strip, so a change here needs
  // the same change in the bitmap. A line with LF_BREAKPOINT and LF_BOOKMARK gives 1, the
  // breakpoint's place, not the bookmark's 13.
  static const uint32_t table[] = {LF_EXECUTION, LF_BREAKPOINT, LF_MARKED, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40,
                                   0x80, 0x100, 0x200, 0x1, LF_BOOKMARK, LF_DARK_YELLOW, LF_BREAK_ON_EXECUTION,
                                   LF_EXECUTABLE};
  for (int i = 0; i < static_cast<int>(std::size(table)); ++i)
    if (flags & table[i]) return i;
  return -1;
}

struct SKey {
  int key;
  Qt::KeyboardModifiers modifiers;
  uint32_t id;
};

const Qt::KeyboardModifiers kNone = Qt::NoModifier, kShift = Qt::ShiftModifier, kCtrl = Qt::ControlModifier,
                            kAlt = Qt::AltModifier, kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The editor's accelerator table: the moves, the bookmarks, find and the
// braces, then the edit view's keys.
const SKey kKeys[] = {
    {Qt::Key_Left, kNone, 32811},        {Qt::Key_Left, kShift, 32822},      {Qt::Key_Right, kNone, 32812},
    {Qt::Key_Right, kShift, 32823},      {Qt::Key_Left, kCtrl, 32882},       {Qt::Key_Left, kCtrlShift, 32832},
    {Qt::Key_Right, kCtrl, 32883},       {Qt::Key_Right, kCtrlShift, 32833}, {Qt::Key_Up, kNone, 32860},
    {Qt::Key_Up, kShift, 32827},         {Qt::Key_Down, kNone, 32858},       {Qt::Key_Down, kShift, 32825},
    {Qt::Key_PageUp, kNone, 32862},      {Qt::Key_PageUp, kShift, 32829},    {Qt::Key_PageDown, kNone, 32861},
    {Qt::Key_PageDown, kShift, 32828},   {Qt::Key_Home, kNone, 32851},       {Qt::Key_Home, kShift, 32824},
    {Qt::Key_End, kNone, 32859},         {Qt::Key_End, kShift, 32826},       {Qt::Key_Home, kCtrl, 32868},
    {Qt::Key_Home, kCtrlShift, 32830},   {Qt::Key_End, kCtrl, 32869},        {Qt::Key_End, kCtrlShift, 32831},
    {Qt::Key_Up, kCtrl, 32864},          {Qt::Key_Down, kCtrl, 32863},       {Qt::Key_C, kCtrl, 57634},
    {Qt::Key_Insert, kCtrl, 57634},      {Qt::Key_A, kCtrl, 57642},          {Qt::Key_F2, kCtrl, 32870},
    {Qt::Key_F3, kCtrl, 32849},          {Qt::Key_F2, kShift, 32850},        {Qt::Key_F2, kCtrlShift, 32813},
    {Qt::Key_F, kCtrl, 57636},           {Qt::Key_F3, kNone, 57640},         {Qt::Key_F3, kShift, 32834},
    {Qt::Key_E, kCtrl, 32896},           {Qt::Key_E, kCtrlShift, 32897},     {Qt::Key_D, kCtrl, 32898},
    {Qt::Key_V, kCtrl, 57637},           {Qt::Key_Insert, kShift, 57637},    {Qt::Key_X, kCtrl, 57635},
    {Qt::Key_Delete, kShift, 57635},     {Qt::Key_Delete, kNone, 32816},     {Qt::Key_Delete, kCtrl, 32816},     {Qt::Key_Backspace, kNone, 32817},
    {Qt::Key_Tab, kNone, 32867},         {Qt::Key_Backtab, kShift, 32881},   {Qt::Key_Tab, kShift, 32881},
    {Qt::Key_Insert, kNone, 32866},      {Qt::Key_H, kCtrl, 57641},          {Qt::Key_Z, kCtrl, 57643},
    {Qt::Key_Backspace, kAlt, 57643},    {Qt::Key_Y, kCtrl, 57644},
};

// A 0x00BBGGRR colour as Qt's.
QColor ColorFromRef(uint32_t color) {
  // 0x00FF8000 gives red 0, green 128 and blue 255.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace

CLucidTextView::CLucidTextView(QWidget* parent) : QAbstractScrollArea(parent) {
  m_lfBaseFont.lfHeight = 16;
  m_lfBaseFont.lfWeight = 400;
  SetFaceName(m_lfBaseFont, "Courier New");
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Without tracking, Qt sends moves only while a button is down, and UpdateMouseCursor could not
  // change the shape as the mouse passes over margin or selection.
  viewport()->setMouseTracking(true);
  viewport()->setCursor(Qt::IBeamCursor);
  // With both bars shown all the time, new ranges do not change the viewport's size, so the Recalc
  // methods do not set off another resizeEvent.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RegisterCommands();
}

CLucidTextView::~CLucidTextView() { DetachFromBuffer(); }

void CLucidTextView::SetEnvironment(const COptions* options, IProfile* profile, IPrompt* prompt) {
  m_pOptions = options;
  m_pProfile = profile;
  SetPrompt(prompt);
  // This points into the options object, which therefore has to outlive the view or be replaced by
  // another call here.
  m_pOptionsTabSize = options != nullptr ? &options->m_nTabSize : nullptr;
  if (options != nullptr) m_nTabSize = options->m_nTabSize;
}

void CLucidTextView::OnInitialUpdate() {
  AttachToBuffer(nullptr);
  // A pane of a splitter follows its neighbours: the horizontal offset of
  // the pane above, the top line of the pane on the left.
  auto* splitter = qobject_cast<QSplitter*>(parentWidget());
  if (splitter == nullptr) return;
  // The first pane has index 0 and has nothing to follow; later panes copy from it.
  const int index = splitter->indexOf(this);
  if (index > 0) {
    if (auto* first = dynamic_cast<CLucidTextView*>(splitter->widget(0))) {
      if (splitter->orientation() == Qt::Vertical) {
        ScrollToChar(first->GetOffsetChar(), true);
      } else {
        // The neighbour may show more lines than this view has, so its top line is held to the
        // last line here.
        ScrollToLine(std::min(first->GetTopLine(), GetLineCount() - 1), true);
      }
    }
  }
}

// ---- Fonts and metrics ----

void CLucidTextView::SetFont(const LOGFONT& font) {
  m_lfBaseFont = font;
  // The cached variants were made from the old base font. They and the metrics have to go before
  // the scroll bars are recalculated, since the number of lines and columns on the screen depends
  // on the new font.
  for (auto& f : m_apFonts) f.reset();
  ForgetMetrics();
  RecalcVertScrollBar();
  RecalcHorzScrollBar();
  UpdateCaret();
  viewport()->update();
}

// Makes each of the four variants on first use and keeps it. The reference stays good until
// SetFont empties the slots, so copy the font to hold it longer or to change it.
const QFont& CLucidTextView::GetFont(bool italic, bool bold) {
  // Italic counts 1 and bold 2, so bold italic is slot 3.
  std::optional<QFont>& slot = m_apFonts[(italic ? 1 : 0) + (bold ? 2 : 0)];
  if (!slot) {
    const QString family = QString::fromUtf8(m_lfBaseFont.lfFaceName);
    QFont font(family);
    // Without an exact match Qt would substitute some family, perhaps a proportional one; the
    // system's fixed font keeps the columns.
    if (family.isEmpty() || !QFontInfo(font).exactMatch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::max(std::abs(m_lfBaseFont.lfHeight), 1));
    font.setItalic(italic);
    font.setBold(bold);
    font.setStyleHint(QFont::TypeWriter);
    // Every variant advances by the whole-pixel cell of the normal font's
    // "M", so that a run drawn in one call puts each glyph on its column,
    // as the caret, the selection and the next run expect it.
    QFont normal = font;
    normal.setBold(false);
    normal.setItalic(false);
    const qreal cell = std::max<qreal>(qRound(QFontMetricsF(normal).horizontalAdvance(QLatin1Char('M'))), 1);
    // With a normal "M" of 9.6 pixels the cell is 10; a bold "M" of 10.4 then gets a spacing of
    // -0.4 and advances by 10 as well. The width is measured before any spacing is set on this
    // font.
    font.setLetterSpacing(QFont::AbsoluteSpacing, cell - QFontMetricsF(font).horizontalAdvance(QLatin1Char('M')));
    slot = font;
  }
  return *slot;
}

void CLucidTextView::MeasureFont(int& lineHeight, int& charWidth) {
  QFontMetrics metrics(GetFont(false, false));
  // Neither result may be 0: painting steps down the viewport by the line height and divides the
  // row's width by the character width.
  lineHeight = std::max(metrics.height(), 1);
  charWidth = std::max(metrics.horizontalAdvance(QLatin1Char('M')), 1);
}

void CLucidTextView::SetSelectionMargin(bool on) {
  if (!SetSelectionMarginSwitch(on)) return;
  // The margin changes the width left for text, so the count of columns is dropped before the
  // horizontal bar is worked out again.
  m_nScreenChars = -1;
  viewport()->update();
  RecalcHorzScrollBar();
}

// ---- Painting ----

void CLucidTextView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int height = GetLineHeight();
  const int width = viewport()->width();
  const int count = GetLineCount();
  const int margin = GetMarginWidth();
  // Has to run before the rows: they compare their text with m_ptDrawSelStart and m_ptDrawSelEnd
  // and rely on the start coming first.
  OrderSelection();
  for (int row = 0; row * height < viewport()->height(); ++row) {
    const int line = m_nTopLine + row;
    const int lineOrNone = line < count ? line : -1;
    DrawMargin(painter, QRect(0, row * height, margin, height), lineOrNone);
    DrawSingleLine(painter, QRect(margin, row * height, width - margin, height), lineOrNone);
  }
  // The caret comes last because the rows would paint over it.
  if (m_bCaretShown) painter.fillRect(m_caret, ColorFromRef(GetColor(COLORINDEX_NORMALTEXT)));
}

void CLucidTextView::DrawMargin(QPainter& painter, const QRect& rect, int line) {
  if (!GetSelectionMarginOn()) {
    painter.fillRect(rect, ColorFromRef(GetColor(COLORINDEX_BKGND)));
    return;
  }
  painter.fillRect(rect, ColorFromRef(GetColor(COLORINDEX_SELMARGIN)));
  if (line < 0) return;
  const int icon = MarginIcon(GetLineFlags(line));
  if (icon < 0) return;
  // The strip is decoded at the first mark drawn and then kept in m_icons; the mask makes its
  // white pixels transparent, so the margin's colour shows through.
  if (m_icons.isNull()) {
    const platform::ByteResource bytes = IdeMarginMarks();
    QPixmap strip;
    strip.loadFromData(bytes.data, static_cast<uint>(bytes.size), "BMP");
    strip.setMask(strip.createMaskFromColor(Qt::white));
    m_icons = strip;
  }
  // Icons are 16 pixels square, side by side: number 13 starts at x = 208. In a row 20 pixels high
  // it is drawn 2 pixels down, which centres it.
  painter.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - 16) / 2, m_icons, icon * 16, 0, 16, 16);
}

void CLucidTextView::FillColumns(QPainter& painter, const QRect& rect, int fromColumn, int columns,
                                 const QColor& color) {
  const int cw = GetCharWidth();
  // The left edge is held at rect.left() so that scrolled-off columns do not paint over the
  // margin. With an offset of 10 and cells of 8 pixels, 5 columns from column 8 fill 24 pixels,
  // columns 10 to 12. A negative count means up to the row's end.
  const int left = std::max(rect.left() + (fromColumn - m_nOffsetChar) * cw, rect.left());
  const int right = columns < 0 ? rect.right() + 1 : rect.left() + (fromColumn + columns - m_nOffsetChar) * cw;
  if (right > left) painter.fillRect(QRect(left, rect.top(), right - left, rect.height()), color);
}

void CLucidTextView::DrawSingleLine(QPainter& painter, const QRect& rect, int line) {
  if (line < 0) {
    painter.fillRect(rect, ColorFromRef(GetColor(COLORINDEX_WHITESPACE)));
    return;
  }
  uint32_t background = kNoColor, text = kNoColor;
  bool fillRow = false;
  GetLineColors(line, background, text, fillRow);
  // kNoColor means the line has no background of its own. Its text colour is left at kNoColor, and
  // DrawTextRun then takes the colour of each block.
  if (background == kNoColor) background = GetColor(COLORINDEX_BKGND);
  const QColor rest = fillRow ? ColorFromRef(background) : ColorFromRef(GetColor(COLORINDEX_WHITESPACE));
  const bool selectionDrawn = IsSelectionDrawn();
  const int length = GetLineLength(line);
  if (length == 0) {
    // An empty line's cookie is kept too, so that the known run of cookies
    // goes on through it: lines typed empty one after another cost the
    // next line drawn no walk back over them.
    int items = 0;
    StoreParseCookie(line, ParseLine(GetParseCookie(line - 1), line, nullptr, items));
    int from = 0;
    // An empty line has no character to highlight, so a selection running through it shows as one
    // selected column, and the rest of the row is filled from column 1.
    if (selectionDrawn && IsInsideSelection({0, line})) {
      FillColumns(painter, rect, 0, 1, ColorFromRef(GetColor(COLORINDEX_SELBKGND)));
      from = 1;
    }
    FillColumns(painter, rect, from, -1, rest);
    return;
  }
  // Room for three blocks a character, kept between rows; a line longer
  // than kMaxColouredLine is parsed for its cookie only and drawn as plain
  // text, so that one huge line cannot take gigabytes of blocks.
  const bool coloured = length <= kMaxColouredLine;
  // A quarter more than needed, so that typing on a long line does not
  // move the blocks at each character it adds.
  const size_t needed = static_cast<size_t>(length) * 3 + 1;
  // 100 characters need 301 entries and get 376. The vector is not made smaller here, so shorter
  // lines reuse the room.
  if (coloured && m_blocks.size() < needed) m_blocks.resize(needed + needed / 4);
  int items = 0;
  const uint32_t cookie = ParseLine(GetParseCookie(line - 1), line, coloured ? m_blocks.data() : nullptr, items);
  // The row below starts its parse from this cookie, so it is stored even for a line too long to
  // be coloured.
  StoreParseCookie(line, cookie);
  if (!coloured) items = 0;
  // Whatever number the parser reports, the indexes used below stay inside m_blocks.
  items = std::clamp(items, 0, static_cast<int>(m_blocks.size()));
  const std::vector<TEXTBLOCK>& blocks = m_blocks;
  // Only the blocks that reach the columns in sight are drawn: a long line
  // of many blocks costs the blocks on the screen, not all of its own.
  int shownFrom = 0, shownTo = length;
  if (items > 0) {
    const int firstVisible = m_nOffsetChar, lastVisible = m_nOffsetChar + rect.width() / GetCharWidth() + 1;
    // shownTo goes one character further, so that one cut by the right edge is still drawn.
    shownFrom = std::clamp(ColumnToCharAt(line, firstVisible), 0, length);
    shownTo = std::clamp(ColumnToCharAt(line, lastVisible) + 1, shownFrom, length);
  }
  auto drawRuns = [&] {
    // No blocks means one plain run: the parser found none or the line is too long to be coloured.
    if (items == 0) {
      DrawTextRun(painter, rect, COLORINDEX_NORMALTEXT, line, 0, length, background, text);
      return;
    }
    // Text ahead of the first block belongs to no block and is drawn in the normal colour.
    const int first = std::clamp(blocks[0].charPos, 0, length);
    DrawTextRun(painter, rect, COLORINDEX_NORMALTEXT, line, 0, first, background, text);
    // The last block starting at or before the first character in sight.
    const auto begin = blocks.begin(), end = blocks.begin() + items;
    // The blocks have to be in ascending order of charPos for this search. With blocks at 0, 10
    // and 25 and shownFrom 12 it finds the one at 25, and the loop starts one earlier, at 10,
    // whose run covers 12.
    auto at = std::upper_bound(begin, end, shownFrom,
                               [](int from, const TEXTBLOCK& b) { return from < b.charPos; });
    for (int i = at == begin ? 0 : static_cast<int>(at - begin) - 1; i < items; ++i) {
      const int from = std::clamp(blocks[static_cast<size_t>(i)].charPos, 0, length);
      if (from > shownTo) break;
      // A block ends where the next begins, the last one at the line's end. The lower bound from
      // keeps the count from going negative; two blocks at the same place make an empty run, which
      // DrawTextRun skips.
      const int to = i + 1 < items ? std::clamp(blocks[static_cast<size_t>(i + 1)].charPos, from, length) : length;
      DrawTextRun(painter, rect, blocks[static_cast<size_t>(i)].colorIndex, line, from, to - from, background, text);
    }
  };
  // Every background of the row first, then the text over it, so that no
  // run's fill (nor the row's end) cuts a glyph reaching past its cell.
  m_bDrawingText = false;
  drawRuns();
  int end = GetLineDisplayLength(line);
  // A selection that goes on past the line's end shows the line break as one selected column after
  // the text; the rest of the row then starts one column later.
  if (selectionDrawn && IsInsideSelection({length, line})) {
    FillColumns(painter, rect, end, 1, ColorFromRef(GetColor(COLORINDEX_SELBKGND)));
    ++end;
  }
  FillColumns(painter, rect, end, -1, rest);
  m_bDrawingText = true;
  drawRuns();
  m_bDrawingText = false;
}

// Cuts a run into the parts before, inside and after the selection and draws each with its
// colours. A run of 20 characters from 10 with 15 to 18 selected gives parts of 5, 3 and 12. Parts
// may be empty; DrawTextSegment skips them.
void CLucidTextView::DrawTextRun(QPainter& painter, const QRect& rect, int colorIndex, int line, int offset,
                                 int count, uint32_t background, uint32_t ownText) {
  if (count < 1) return;
  const QColor back = ColorFromRef(background);
  // A text colour of the line itself wins over the block's, but not inside the selection.
  const QColor text = ColorFromRef(ownText != kNoColor ? ownText : GetColor(colorIndex));
  const QFont& font = GetFont(GetItalic(colorIndex), GetBold(colorIndex));
  // With no selection drawn both ends lie at the run's end, so the first part takes it all.
  int selFrom = offset + count, selTo = offset + count;
  if (IsSelectionDrawn()) {
    auto clampOn = [&](const CTextPos& p) {
      // A selection end on an earlier line counts as the run's start, one on a later line as its
      // end. A selection wholly above or below thus leaves the middle part empty.
      if (p.y < line) return offset;
      if (p.y > line) return offset + count;
      return std::clamp(p.x, offset, offset + count);
    };
    selFrom = clampOn(m_ptDrawSelStart);
    selTo = clampOn(m_ptDrawSelEnd);
  }
  DrawTextSegment(painter, rect, line, offset, selFrom - offset, back, text, font);
  DrawTextSegment(painter, rect, line, selFrom, selTo - selFrom, ColorFromRef(GetColor(COLORINDEX_SELBKGND)),
                  ColorFromRef(GetColor(COLORINDEX_SELTEXT)), font);
  DrawTextSegment(painter, rect, line, selTo, offset + count - selTo, back, text, font);
}

void CLucidTextView::DrawTextSegment(QPainter& painter, const QRect& rect, int line, int offset, int count,
                                     const QColor& back, const QColor& text, const QFont& font) {
  if (count < 1) return;
  // Columns through the line's marks: a long line of many coloured blocks
  // costs each block its own bytes, not the line up to it.
  const int startColumn = CharToColumn(line, offset);
  const int endColumn = CharToColumn(line, offset + count);
  // Only the columns that show: from the horizontal offset to the row's end.
  const int cw = GetCharWidth();
  // The extra column covers a cell that is only partly in view at the right.
  const int firstVisible = m_nOffsetChar, lastVisible = m_nOffsetChar + rect.width() / cw + 1;
  if (endColumn <= firstVisible || startColumn >= lastVisible) return;
  // Cutting the run to what shows keeps the display text short even when a single run is thousands
  // of characters long.
  const int from = startColumn < firstVisible ? ColumnToCharAt(line, firstVisible) : offset;
  const int to = endColumn > lastVisible ? std::min(ColumnToCharAt(line, lastVisible) + 1, offset + count)
                                         : offset + count;
  const int fromColumn = CharToColumn(line, from);
  const int toColumn = CharToColumn(line, to);
  // The background pass ends here, so no display text is built for it.
  if (!m_bDrawingText) {
    FillColumns(painter, rect, fromColumn, toColumn - fromColumn, back);
    return;
  }
  const std::string shown = DisplayTextOf(line, from, to - from);
  painter.save();
  // The clip keeps glyphs that reach past their cells, or start left of the offset, off the
  // margin.
  painter.setClipRect(rect);
  painter.setFont(font);
  painter.setPen(text);
  // With the text starting at 20, cells of 8 pixels and an offset of 5, column 7 is drawn at x =
  // 36.
  const int x = rect.left() + (fromColumn - m_nOffsetChar) * cw;
  const QFontMetrics metrics(font);
  const QString string = QString::fromUtf8(shown.data(), static_cast<int>(shown.size()));
  // Plain ASCII goes in one call; anything else one character per column,
  // each placed on its column, so a glyph of another width (a fallback
  // font's) cannot move the ones after it.
  if (std::all_of(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    painter.drawText(x, rect.top() + metrics.ascent(), string);
    painter.restore();
    return;
  }
  int column = 0;
  for (int i = 0; i < string.size(); ++i) {
    // A surrogate pair is drawn as one character and takes one column, so column falls behind i
    // after it.
    const int size = string.at(i).isHighSurrogate() && i + 1 < string.size() ? 2 : 1;
    if (string.at(i) != QLatin1Char(' '))
      painter.drawText(x + column * cw, rect.top() + metrics.ascent(), string.mid(i, size));
    i += size - 1;
    ++column;
  }
  painter.restore();
}

// ---- Core hooks ----

void CLucidTextView::InvalidateLines(int first, int last) {
  const int height = GetLineHeight();
  const int top = (std::min(first, last < 0 ? first : last) - m_nTopLine) * height;
  const int bottom = last < 0 ? viewport()->height() : (std::max(first, last) - m_nTopLine + 1) * height;
  // Lines wholly above or below the view need no repaint.
  if (bottom <= 0 || top >= viewport()->height()) return;
  viewport()->update(0, std::max(top, 0), viewport()->width(), bottom - std::max(top, 0));
}

void CLucidTextView::InvalidateAll() { viewport()->update(); }

void CLucidTextView::UpdateCaret() {
  // The old rectangle is kept because both places need repainting: the old one to remove the
  // caret, the new one to show it.
  const QRect old = m_caret;
  const bool wasShown = m_bCaretShown;
  m_bCaretShown = false;
  // A caret in a column scrolled off to the left would land on the margin, so it is not shown
  // there.
  if ((m_bFocused && !m_bCursorHidden) && CharToColumn(m_ptCursorPos.y, m_ptCursorPos.x) >= m_nOffsetChar) {
    int x = 0, y = 0;
    TextToClient(m_ptCursorPos, x, y);
    m_caret = QRect(x, y, 2, GetLineHeight());
    m_bCaretShown = true;
  }
  if (wasShown) viewport()->update(old);
  if (m_bCaretShown) viewport()->update(m_caret);
}

void CLucidTextView::RecalcVertScrollBar(bool positionOnly) {
  CTextViewCore::RecalcVertScrollBar(positionOnly);
  QScrollBar* bar = verticalScrollBar();
  // Setting range or value can make Qt call scrollContentsBy at once. With the flag up that call
  // returns, so a value from a half-updated bar is not taken for the user's scrolling.
  m_bUpdatingScrollBars = true;
  if (!positionOnly) {
    const int screen = GetScreenLines();
    // The range ends at the last line, not at the last full screen, so the last line can be
    // scrolled to the top: 100 lines give 0 to 99.
    bar->setRange(0, std::max(GetLineCount() - 1, 0));
    bar->setPageStep(std::max(screen, 1));
    bar->setSingleStep(1);
    bar->setEnabled(GetLineCount() > screen);
  }
  bar->setValue(m_nTopLine);
  m_bUpdatingScrollBars = false;
}

void CLucidTextView::RecalcHorzScrollBar(bool positionOnly) {
  CTextViewCore::RecalcHorzScrollBar(positionOnly);
  QScrollBar* bar = horizontalScrollBar();
  m_bUpdatingScrollBars = true;
  if (!positionOnly) {
    const int screen = GetScreenChars();
    const int longest = GetMaxLineLength();
    // As with the lines, the last column can come to the left edge: a longest line of 80 columns
    // gives 0 to 79.
    bar->setRange(0, std::max(longest - 1, 0));
    bar->setPageStep(std::max(screen, 1));
    bar->setEnabled(longest > screen);
  }
  bar->setValue(m_nOffsetChar);
  m_bUpdatingScrollBars = false;
}

void CLucidTextView::scrollContentsBy(int, int) {
  if (m_bUpdatingScrollBars) return;
  // The distances Qt passes are not used. The bars' values are compared with the core's position,
  // so only a direction that really moved is scrolled and passed to the other panes.
  const int top = verticalScrollBar()->value(), offset = horizontalScrollBar()->value();
  if (top != m_nTopLine) {
    ScrollToLine(std::clamp(top, 0, GetLineCount() - 1), false);
    UpdateSiblingScrollPos(true);
  }
  if (offset != m_nOffsetChar) {
    ScrollToChar(std::max(offset, 0), false);
    UpdateSiblingScrollPos(false);
  }
  UpdateCaret();
}

void CLucidTextView::ScrollWindowContents(int, int) {
  // The pixels are not shifted but painted anew, and the caret's rectangle, which depends on the
  // scroll position, is worked out again.
  viewport()->update();
  UpdateCaret();
}

void CLucidTextView::SetMouseCapture(bool) {}  // Qt keeps the mouse while a button is down

void CLucidTextView::SetSelectionTimer(bool on) {
  if (on) {
    // Starting it while it runs restarts the interval. Each tick reaches the core through
    // timerEvent with the last mouse position, so the selection can go on while the mouse rests.
    m_selectionTimer.start(kSelectionTimerMs, this);
  } else {
    m_selectionTimer.stop();
  }
}

uint32_t CLucidTextView::DoDragText(const std::string& text, uint32_t allowed) {
  // Neither object is deleted here: the drag takes over the data, and Qt disposes of the drag when
  // it is done.
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  const std::string plain = ToClipboardLineEnds(text);
  data->setText(QString::fromUtf8(plain.data(), static_cast<int>(plain.size())));
  drag->setMimeData(data);
  Qt::DropActions actions = Qt::CopyAction;
  if (allowed & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  // exec returns when the drag has ended and handles events meanwhile, among them this view's own
  // drag and drop events. The text may therefore have changed by the time it returns. Copy is the
  // action offered by default, even where a move is allowed.
  const Qt::DropAction done = drag->exec(actions, Qt::CopyAction);
  if (done == Qt::MoveAction) return DROPEFFECT_MOVE;
  return done == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CLucidTextView::Beep() { QApplication::beep(); }

void CLucidTextView::TakeFocus() { setFocus(); }

bool CLucidTextView::IsClipboardTextAvailable() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

bool CLucidTextView::PutToClipboard(const std::string& text) {
  // An empty text leaves the clipboard as it was.
  if (text.empty()) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string plain = ToClipboardLineEnds(text);
  QApplication::clipboard()->setText(QString::fromUtf8(plain.data(), static_cast<int>(plain.size())));
  QApplication::restoreOverrideCursor();
  return true;
}

bool CLucidTextView::GetFromClipboard(std::string& text) {
  if (!IsClipboardTextAvailable()) return false;
  const QByteArray bytes = QApplication::clipboard()->text().toUtf8();
  // The size is tested in UTF-8 bytes. On either refusal text is left untouched, so callers have
  // to look at the result.
  if (static_cast<size_t>(bytes.size()) > kMaxClipboardText) return false;
  text.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

std::vector<CTextViewCore*> CLucidTextView::GetAllDocumentViews() {
  return onAllDocumentViews ? onAllDocumentViews() : std::vector<CTextViewCore*>{};
}

void CLucidTextView::ActivateView() {
  if (onActivate) onActivate(*this);
  setFocus();
}

void CLucidTextView::UpdateSiblingScrollPos(bool vertical) {
  // The panes of the same splitter: one row keeps its top line, one column
  // its horizontal offset.
  auto* splitter = qobject_cast<QSplitter*>(parentWidget());
  if (splitter == nullptr) return;
  // A horizontal splitter sets its panes side by side, where they share the top line; a vertical
  // one stacks them, where they share the offset. A scroll in the other direction concerns this
  // pane alone.
  const bool sameRow = splitter->orientation() == Qt::Horizontal;
  if (vertical != sameRow) return;
  for (int i = 0; i < splitter->count(); ++i) {
    auto* pane = dynamic_cast<CLucidTextView*>(splitter->widget(i));
    // This pane has already scrolled and is left out.
    if (pane != nullptr && pane != this) pane->OnUpdateSibling(this, vertical);
  }
}

// ---- Events ----

void CLucidTextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The core has to know the new size before the bars are recalculated, as page step and enabling
  // depend on it.
  SetClientSize(viewport()->width(), viewport()->height());
  RecalcVertScrollBar();
  RecalcHorzScrollBar();
}

uint32_t CLucidTextView::CommandForKey(int key, Qt::KeyboardModifiers modifiers) {
  // Other modifiers, such as the one Qt sets for the keypad, are dropped, so the keypad's arrows
  // find the same entries. What remains has to match an entry exactly.
  modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    // Ctrl+3 gives 32874 and Alt+3 gives 32841; the ranges in RegisterCommands turn both back into
    // bookmark 3.
    if (modifiers == kCtrl) return 32871 + static_cast<uint32_t>(key - Qt::Key_0);
    if (modifiers == kAlt) return 32838 + static_cast<uint32_t>(key - Qt::Key_0);
  }
  for (const SKey& k : kKeys)
    if (k.key == key && k.modifiers == modifiers) return k.id;
  return 0;
}

bool CLucidTextView::RunCommand(uint32_t id) {
  CCmdUI ui;
  ui.id = id;
  // The command's own enabling is asked for at the moment of running, so a key cannot run what the
  // menu shows disabled. A command without an update handler, such as the moves, is run without
  // being asked.
  if (commands_.Dispatch(id, CmdMsg::Update, &ui) && !ui.enabled) return false;
  return commands_.Dispatch(id, CmdMsg::Command, nullptr);
}

bool CLucidTextView::event(QEvent* event) {
  // The view's own keys win over the frame's shortcuts while it has the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const uint32_t id = CommandForKey(key->key(), key->modifiers());
    // Accepting the override makes Qt send the key as a normal press, which keyPressEvent then
    // handles. Both test in the same way, so a key claimed here is also used there.
    if (id != 0 && commands_.Dispatch(id, CmdMsg::Query, nullptr)) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void CLucidTextView::keyPressEvent(QKeyEvent* event) {
  const uint32_t id = CommandForKey(event->key(), event->modifiers());
  if (id != 0 && commands_.Dispatch(id, CmdMsg::Query, nullptr)) {
    RunCommand(id);
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// Refusing the focus change lets Tab and Shift+Tab reach keyPressEvent instead of moving to the
// next widget.
bool CLucidTextView::focusNextPrevChild(bool) { return false; }

void CLucidTextView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Kept for the selection timer, whose events carry no position.
  m_lastMouse = at;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton) {
    OnLButtonDown(at.x(), at.y(),
                  {(event->modifiers() & Qt::ControlModifier) != 0, (event->modifiers() & Qt::ShiftModifier) != 0});
  } else if (event->button() == Qt::RightButton) {
    OnRButtonDown(at.x(), at.y());
  }
}

void CLucidTextView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) OnLButtonDblClk(at.x(), at.y());
}

void CLucidTextView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  m_lastMouse = at;
  // Moves also arrive with no button down because of the tracking; the core gets only those that
  // can extend a selection or start a drag.
  if (event->buttons() & Qt::LeftButton) OnMouseMove(at.x(), at.y());
  UpdateMouseCursor(at);
}

void CLucidTextView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) OnLButtonUp(at.x(), at.y());
  UpdateMouseCursor(at);
}

void CLucidTextView::UpdateMouseCursor(const QPoint& at) {
  Qt::CursorShape shape = Qt::IBeamCursor;
  if (IsOverMargin(at.x())) {
    shape = Qt::PointingHandCursor;  // the margin's cursor
  } else if (HasSelection() && IsInsideSelection(ClientToText(at.x(), at.y()))) {
    shape = Qt::ArrowCursor;
  }
  if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
}

void CLucidTextView::wheelEvent(QWheelEvent* event) {
  OnMouseWheel(event->angleDelta().y());
  // The core has scrolled by itself, so the bar is moved to the new top line; its range has not
  // changed.
  RecalcVertScrollBar(true);
  event->accept();
}

void CLucidTextView::timerEvent(QTimerEvent* event) {
  // Other timers belong to the base class.
  if (event->timerId() == m_selectionTimer.timerId()) {
    OnSelectionTimer(m_lastMouse.x(), m_lastMouse.y());
    return;
  }
  QAbstractScrollArea::timerEvent(event);
}

void CLucidTextView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  OnSetFocus();
}

void CLucidTextView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  OnKillFocus();
}

// ---- Commands ----

void CLucidTextView::OnEditFind() {
  if (!onFind) return;
  std::string selection;
  if (HasSelection()) {
    CTextPos start, end;
    GetSelection(start, end);
    // A selection within one line is offered as the text to find; one over several lines leaves
    // the string empty.
    if (start.y == end.y) GetText(start, end, selection);
  }
  SFindSettings settings = LoadFindSettings(Profile(), selection);
  m_bShowInactiveSelection = true;
  // The settings are read before the callback and stored after it, so the callback has to leave
  // the final values in them by the time it returns.
  onFind(*this, settings);
  m_bShowInactiveSelection = false;
  InvalidateAll();
  StoreFindSettings(settings, Profile());
}

void CLucidTextView::OnFontHint() {
  // Without options there is no font to read, and the present one stays.
  if (m_pOptions == nullptr) return;
  LOGFONT font;
  m_pOptions->GetWindowFont(font, kSourceWindow);
  SetFont(font);
}

void CLucidTextView::RegisterCommands() {
  struct SMove {
    uint32_t plain, select;
    void (CTextViewCore::*move)(bool);
  };
  // Each move has two ids, one that just moves the caret and one that extends the selection; they
  // differ only in the bool passed to the same method. The ids have to agree with those in kKeys.
  static const SMove moves[] = {
      {32811, 32822, &CTextViewCore::MoveLeft},      {32812, 32823, &CTextViewCore::MoveRight},
      {32882, 32832, &CTextViewCore::MoveWordLeft},  {32883, 32833, &CTextViewCore::MoveWordRight},
      {32860, 32827, &CTextViewCore::MoveUp},        {32858, 32825, &CTextViewCore::MoveDown},
      {32862, 32829, &CTextViewCore::MovePgUp},      {32861, 32828, &CTextViewCore::MovePgDn},
      {32851, 32824, &CTextViewCore::MoveHome},      {32859, 32826, &CTextViewCore::MoveEnd},
      {32868, 32830, &CTextViewCore::MoveCtrlHome},  {32869, 32831, &CTextViewCore::MoveCtrlEnd},
  };
  auto always = [](CCmdUI& ui) { ui.Enable(); };
  CTextViewCore* core = this;
  for (const SMove& m : moves) {
    commands_.On(m.plain, [core, m](uint32_t) { (core->*m.move)(false); });
    commands_.On(m.select, [core, m](uint32_t) { (core->*m.move)(true); });
  }
  commands_.On(32864, [this](uint32_t) { ScrollUp(); });
  commands_.On(32863, [this](uint32_t) { ScrollDown(); });
  commands_.On(57634, [this](uint32_t) { Copy(); });
  commands_.OnUpdate(57634, [this](CCmdUI& ui) { ui.Enable(HasSelection()); });
  commands_.On(57642, [this](uint32_t) { SelectAll(); });
  commands_.OnUpdate(57642, always);
  commands_.On(32870, [this](uint32_t) { OnToggleBookmark(); });
  auto anyBookmark = [this](CCmdUI& ui) { ui.Enable(BookmarkExists()); };
  commands_.On(32849, [this](uint32_t) { OnNextBookmark(); });
  commands_.OnUpdate(32849, anyBookmark);
  commands_.On(32850, [this](uint32_t) { OnPrevBookmark(); });
  commands_.OnUpdate(32850, anyBookmark);
  commands_.On(32813, [this](uint32_t) { OnClearAllBookmarks(); });
  commands_.OnUpdate(32813, anyBookmark);
  // Ten ids for ten bookmarks: 32871 is bookmark 0 and 32880 is bookmark 9.
  commands_.OnRange(32871, 32880, [this](uint32_t id) { OnToggleBookmark(static_cast<int>(id - 32871)); });
  commands_.OnRange(32838, 32847, [this](uint32_t id) { OnGoBookmark(static_cast<int>(id - 32838)); });
  commands_.On(57636, [this](uint32_t) { OnEditFind(); });
  commands_.On(32848, [this](uint32_t) {
    if (!onGoToLineDialog) return;
    // A cancelled dialog gives no number, and the view stays where it is.
    if (std::optional<int> number = onGoToLineDialog(*this)) GoToLine(*number, false);
  });
  commands_.OnUpdate(32848, [this](CCmdUI& ui) { ui.Enable(static_cast<bool>(onGoToLineDialog)); });
  commands_.OnUpdate(57636, [this](CCmdUI& ui) { ui.Enable(static_cast<bool>(onFind)); });
  // Find next and previous repeat the last search, so they are disabled until there has been one.
  auto searched = [](CCmdUI& ui) { ui.Enable(LastSearch().valid); };
  commands_.On(57640, [this](uint32_t) { OnEditRepeat(); });
  commands_.OnUpdate(57640, searched);
  commands_.On(32834, [this](uint32_t) { OnEditFindPrevious(); });
  commands_.OnUpdate(32834, searched);
  commands_.On(32896, [this](uint32_t) { OnMatchBrace(); });
  commands_.On(32897, [this](uint32_t) { OnMatchBraceExtend(); });
  commands_.On(32898, [this](uint32_t) { OnLevelDown(); });
  commands_.On(57607, [this](uint32_t) { OnFilePrint(); });
  commands_.OnUpdate(57607, always);
  commands_.On(57605, [this](uint32_t) { OnFilePageSetup(); });
  commands_.OnUpdate(57605, always);
  // This id is an indicator: it has a text to show but no command to run.
  commands_.OnUpdate(149, [this](CCmdUI& ui) {
    ui.Enable();
    ui.SetText(GetStatusText());
  });
}

}  // namespace ide
