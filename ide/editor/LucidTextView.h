// CLucidTextView: the editor's text view, a QAbstractScrollArea that
// paints its lines itself, row by row straight into the viewport: the
// margin with its marks (bitmap 4004), each line's runs in the four fonts
// of the base LOGFONT, the selection and the 2-pixel caret. Every rule of
// layout, caching, moving, selecting and finding is CTextViewCore's; this
// class measures, paints, scrolls and passes keys, mouse, wheel, focus,
// timer 1001 and the clipboard to it. Its keys (the editor's accelerator
// table) act only while it has the focus; its commands also go through the
// frame's router as a command target.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QPixmap>
#include <array>
#include <functional>
#include <optional>

#include "ide/editor/core/FindSettings.h"
#include "ide/editor/core/PrintLayout.h"
#include "ide/editor/core/TextViewCore.h"
#include "ide/shell/core/CommandRouter.h"
#include "ide/shell/core/IProfile.h"
#include "ide/shell/core/Options.h"

class QPainter;
class QPrinter;

namespace ide {

class CLucidTextView : public QAbstractScrollArea, public virtual CTextViewCore, public CCommandTarget {
  Q_OBJECT
 public:
  explicit CLucidTextView(QWidget* parent = nullptr);
  ~CLucidTextView() override;

  // Drawing slots.
  virtual void DrawSingleLine(QPainter& painter, const QRect& rect, int line);
  virtual void DrawMargin(QPainter& painter, const QRect& rect, int line);
  virtual void PrintHeader(QPainter& painter, int page);
  virtual void PrintFooter(QPainter& painter, int page);

  // Fonts: the base LOGFONT ("Courier New" 16 at first) and its variants.
  void SetFont(const LOGFONT& font);
  const LOGFONT& GetBaseFont() const { return m_lfBaseFont; }
  const QFont& GetFont(bool italic, bool bold);
  // The process-wide selection margin switch, repainting this view.
  void SetSelectionMargin(bool on);
  void OnInitialUpdate();

  // Where the view finds the options (tab size, the source window's font),
  // the profile (find and page settings) and the prompt.
  void SetEnvironment(const COptions* options, IProfile* profile, IPrompt* prompt);
  // The Find dialog of the source document, run modally from the cursor
  // with the settings it opens with, leaving those it closes with; empty:
  // Find is disabled.
  std::function<void(CLucidTextView&, SFindSettings&)> onFind;
  // The go-to-line dialog: a line number from 1, or nothing when cancelled.
  std::function<std::optional<int>(CLucidTextView&)> onGoToLineDialog;
  // Find (57636): the dialog between the remembered settings.
  void OnEditFind();
  // Hint 0x0400: the source window's font of the options.
  void OnFontHint() override;
  // The status pane 149 text.
  std::string GetCursorPaneText() const { return GetStatusText(); }

  // Printing: the whole text to a printer set up by the caller.
  // False when the printer cannot be painted on (an unwritable PDF path).
  bool PrintTo(QPrinter& printer);
  // Print (57607): the print dialog, then PrintTo. Page Setup (57605).
  void OnFilePrint();
  void OnFilePageSetup();
  SPrintMargins LoadPageMargins();
  void SavePageMargins(const SPrintMargins& margins);

  // Runs a command of the view's table; false when it has none.
  bool RunCommand(uint32_t id);
  // The command of a key of the editor's table; 0 for none.
  static uint32_t CommandForKey(int key, Qt::KeyboardModifiers modifiers);

  // Platform hooks of the core.
  void InvalidateLines(int first, int last) override;
  void InvalidateAll() override;
  void UpdateCaret() override;
  void RecalcVertScrollBar(bool positionOnly = false) override;
  void RecalcHorzScrollBar(bool positionOnly = false) override;
  void ScrollWindowContents(int dxColumns, int dyLines) override;
  void SetMouseCapture(bool on) override;
  void SetSelectionTimer(bool on) override;
  uint32_t DoDragText(const std::string& text, uint32_t allowed) override;
  void Beep() override;
  void TakeFocus() override;
  void MeasureFont(int& lineHeight, int& charWidth) override;
  bool IsClipboardTextAvailable() override;
  bool PutToClipboard(const std::string& text) override;
  bool GetFromClipboard(std::string& text) override;
  std::vector<CTextViewCore*> GetAllDocumentViews() override;
  void ActivateView() override;
  void UpdateSiblingScrollPos(bool vertical) override;

  // The window layer's answer for a search of all documents.
  std::function<std::vector<CTextViewCore*>()> onAllDocumentViews;
  std::function<void(CLucidTextView&)> onActivate;

  // The largest clipboard text taken (bytes); more is refused.
  static constexpr size_t kMaxClipboardText = 64u << 20;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;

  // A run of one colour, split at the selection; `column` is the display
  // column where it starts.
  void DrawTextRun(QPainter& painter, const QRect& rect, int colorIndex, int line, int offset, int count,
                   uint32_t background, uint32_t ownText);
  void DrawTextSegment(QPainter& painter, const QRect& rect, int line, int offset, int count, const QColor& back,
                       const QColor& text, const QFont& font);
  void FillColumns(QPainter& painter, const QRect& rect, int fromColumn, int columns, const QColor& color);
  void UpdateMouseCursor(const QPoint& at);
  void RegisterCommands();

  LOGFONT m_lfBaseFont;
  std::array<std::optional<QFont>, 4> m_apFonts;
  QPixmap m_icons;  // the margin marks, made on first use
  QBasicTimer m_selectionTimer;  // timer 1001
  bool m_bCaretShown = false;
  QRect m_caret;
  bool m_bUpdatingScrollBars = false;
  // The longest line whose colour blocks are asked for (bytes).
  static constexpr int kMaxColouredLine = 1 << 20;
  std::vector<TEXTBLOCK> m_blocks;  // ParseLine's block buffer
  SPrintRect m_printArea;
  int m_nPrintLineHeight = 0;
  const COptions* m_pOptions = nullptr;
  IProfile* m_pProfile = nullptr;
  CMemoryProfile m_ownProfile;  // used without a profile of the program's
  IProfile& Profile() { return m_pProfile != nullptr ? *m_pProfile : m_ownProfile; }
  QPoint m_lastMouse;
  // DrawSingleLine's second pass: the segments draw their text, not their fill.
  bool m_bDrawingText = false;
};

}  // namespace ide
