// The CPU window's view and the memory windows' views and bars, thin over
// their plain rules (CpuViewCore.h, MemoryBuffer.h). The CPU view is the
// editor's text view; the memory views draw their lines through a scroll
// area of their own: a selection margin, one line of text a row, the scroll
// bars mapped to the rules' scroll codes.
#pragma once

#include <QAbstractScrollArea>
#include <QTabWidget>

class QMimeData;

#include "ide/debugger/CpuViewCore.h"
#include "ide/debugger/MemoryBuffer.h"
#include "ide/editor/LucidEditView.h"
#include "ide/shell/core/Document.h"
#include "ide/shell/core/IPrompt.h"
#include "ide/shell/core/Options.h"
#include "ide/shell/qt/SizingBar.h"

namespace ide {

// The commands of menu 4171 "_CPU_".
enum CpuCommand : uint32_t {
  kCmdNewPc = 33068, kCmdOrigin = 33069, kCmdMixed = 33070, kCmdAddWatch = 33072, kCmdGoto = 33074,
  kCmdAssemble = 33076, kCmdPrintToFile = 33078
};

// The debugger's views on the editor's text view: no text buffer, the
// lines answered by the view, nothing typed or dropped; the selection stays
// drawn without the focus.
class CDebugTextView : public CLucidEditView {
  Q_OBJECT
 public:
  explicit CDebugTextView(QWidget* parent = nullptr);
  int LineHeight() { return GetLineHeight(); }
  int CharWidth() { return GetCharWidth(); }
  // Whole rows that fit the view.
  unsigned ScreenLines();
  // The x of the first shown text column in the viewport.
  int TextLeft() const { return GetMarginWidth(); }
  bool IsEditable() override { return false; }
};

// The CPU window's view: the editor's text view without a text buffer. It
// answers every line from the disassembly container, which holds exactly
// the lines on screen (the text view's top line stays 0); its scroll bar
// spans code memory and shows the top address. It is the view of the CPU
// document (IDocView): hint 0x0400 takes the "Cpu Window" font again.
class CCpuView : public CDebugTextView, public IDocView {
  Q_OBJECT
 public:
  CCpuView(IDebugWindowHost& host, IPrompt& prompt, QWidget* parent = nullptr);
  ~CCpuView() override;
  CCpuViewCore& Core() { return core_; }
  // The refresh of OnUpdate.
  void Refresh();
  // After a halt: the code from the PC, the PC's address selected.
  void ShowOrigin() { OnCommand(kCmdOrigin); }
  // After a breakpoint change: the marks again.
  void RefreshBreakpointMarks();
  // A command of menu 4171; false for an id the view does not handle.
  bool OnCommand(uint32_t id);
  // The context menu 4171, built for the view's state.
  QMenu* CreateContextMenu();
  QString SelectedText();
  // The drag of the selected text: text/plain of at most 254 characters,
  // which the watch list takes as a watch; null for no selection.
  QMimeData* CreateDragData();

  // The document's update: every hint refills the lines; 0x0400 takes the
  // font of the options first.
  void OnUpdate(IDocView* sender, uint32_t hint) override;
  // The window category's font: the rows are formed again for its height.
  void SetWindowFont(const LOGFONT& font);

  // ---- the text view's slots, answered from the container ----
  const char* GetLineChars(int line) override;
  int GetLineCount() override;
  int GetLineLength(int line) override;
  uint32_t GetLineFlags(int line) override;
  uint32_t GetColor(int index) override;
  void GetText(CTextPos start, CTextPos end, std::string& text) override;
  std::string PrepareDragData() override;
  void RecalcVertScrollBar(bool positionOnly = false) override;
  void OnFontHint() override;
  void DrawMargin(QPainter& painter, const QRect& rect, int line) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void OnScrollAction(int action);
  // After the container changed: the text view's caches, bars and rows.
  void LinesChanged();
  // The selection as rows and columns, start first.
  void SelectionRange(int& fromRow, int& fromCol, int& toRow, int& toCol);
  int RowAt(int y);

  IDebugWindowHost& host_;
  IPrompt& prompt_;
  CCpuViewCore core_;
  QPixmap marks_;  // bitmap 4004, made on first use
};

// A memory window's view: the editor's text view without a text buffer,
// like the CPU view. The rows are the memory buffer's lines on screen (the
// text view's top line stays 0), shown from the rule's first column; the
// vertical bar spans the space's lines, the horizontal one the 80 columns.
class CMemoryView : public CDebugTextView {
  Q_OBJECT
 public:
  CMemoryView(IDebugWindowHost& host, LOCATE space, QWidget* parent = nullptr);
  CMemoryViewCore& Core() { return core_; }
  // Re-read and redraw (after every stop that stands), in the "Memory
  // Window" font of the options.
  void Refresh();
  void SetWindowFont(const LOGFONT& font);

  // ---- the text view's slots, answered from the memory buffer ----
  const char* GetLineChars(int line) override;
  int GetLineCount() override;
  int GetLineLength(int line) override;
  uint32_t GetColor(int index) override;
  void RecalcVertScrollBar(bool positionOnly = false) override;
  void RecalcHorzScrollBar(bool positionOnly = false) override;
  void OnFontHint() override { TakeOptionsFont(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void LinesChanged();
  int PageColumns();
  // The options' "Memory Window" font, when it differs from the view's.
  void TakeOptionsFont();

  IDebugWindowHost& host_;
  CMemoryViewCore core_;
};

// The tabbed memory bar: tab window 101 with CODE 143, DATA 144, XDATA 145,
// SFR 146 and EEPROM 142.
class CMemoryBar : public CSizingBar {
  Q_OBJECT
 public:
  CMemoryBar(IDebugWindowHost& host, const QString& name, uint32_t id, QMainWindow* frame);
  void RefreshViews();
  QTabWidget* Tabs() const { return tabs_; }
  CMemoryView* View(int tab) const;

 private:
  QTabWidget* tabs_;
};

// One space in a bar of its own; its title is the given one without "&".
class CMemorySingleBar : public CSizingBar {
  Q_OBJECT
 public:
  CMemorySingleBar(IDebugWindowHost& host, const QString& title, uint32_t id, LOCATE space, QMainWindow* frame);
  void RefreshViews();
  CMemoryView* View() const { return view_; }
  const QString& Title() const { return title_; }

 private:
  QString title_;
  CMemoryView* view_;
};

// The control id and tab title of a space's view ("CODE" 143, ...); 0 and
// "" for another space.
int MemoryViewId(LOCATE space);
QString MemoryViewTitle(LOCATE space);

}  // namespace ide
