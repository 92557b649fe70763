// The source view: the edit view over the document's text buffer, with the
// "Source Window" colours, C colouring for C sources and the debugger's
// margin (program counter, breakpoints, executable lines).
#pragma once

#include <functional>
#include <vector>

#include "ide/editor/LucidEditView.h"
#include "ide/editor/SampleDoc.h"
#include "ide/editor/SourceDebugger.h"
#include "ide/shell/core/IGoToLine.h"

namespace ide {

class CSampleView : public CLucidEditView, public IDocView, public IGoToLine {
  Q_OBJECT
 public:
  // `debugger` may be null: no debugger marks.
  CSampleView(CSampleDoc& document, ISourceDebugger* debugger = nullptr, QWidget* parent = nullptr);
  ~CSampleView() override;
  CSampleDoc& GetDocument() { return document_; }
  void OnUpdate(IDocView* sender, uint32_t hint) override;

  // Attaches to the document's buffer and takes the source window's font.
  void OnInitialUpdate();
  CLucidTextBuffer* LocateTextBuffer() override;
  uint32_t GetColor(int index) override;
  uint32_t GetLineFlags(int line) override;
  // The debugger's rows: the program counter's line is green with white
  // text, a breakpoint's red; a breakpoint on the program counter's line
  // is drawn as the program counter's line (its margin mark tells both).
  void GetLineColors(int line, uint32_t& background, uint32_t& text, bool& fillRow) override;
  uint32_t ParseLine(uint32_t cookie, int line, TEXTBLOCK* blocks, int& actualItems) override;
  void UpdateView(ILucidTextBufferView* source, CUpdateContext* context, uint32_t hints, int line) override;

  // The caret to column 0 of the 1-based line, shown; `mark` sets the
  // marked-target-line flag on it alone.
  void GoToLine(int line, bool mark) override;
  // The cursor to the start of the program counter's line (from 1), a line
  // off the screen scrolled to the third row, without taking the focus: a stop must leave the window the
  // user steps in (the CPU window) active.
  void ShowPCLine(int line);
  // The line the debugger's commands act on (F2, Run to cursor): the
  // 0-based line under the last left click (-1: the click was on no line),
  // or the cursor's line once the cursor has moved since that click by
  // anything but the mouse (keys, Go to Line, a find, the PC shown), so that
  // a keyboard user acts on the line the cursor is on.
  int GetClickedLine() const;
  // The line under a client y; -1 for none.
  int GetLineAtY(int y);
  // The debugger's marks again: module, program counter line, breakpoints.
  void RefreshBreakpoints();
  // Adds or removes a 1-based breakpoint line of this module's margin.
  void ToggleBreakpointLine(int line);
  int GetPCLine() const { return m_nPCLine; }
  const std::vector<int>& GetBreakpointLines() const { return m_BreakpointLines; }
  unsigned short GetModuleId() const { return m_nModuleId; }

  // The module of the program counter's exact line: this view's (and
  // m_nPCLine its line), another (m_nPCLine 0), or 0 for none.
  unsigned short FindPCModule();
  // Shows the program counter: this view scrolls to it, another module's
  // file opens, a counter without a source line shows the CPU window.
  void OnOrigin();
  // The "Goto line" dialog's number becomes the first visible line.
  void OnGotoLine();
  // The program counter moves to the code of the clicked line.
  void OnNewPC();
  // The selection's text on the clicked line, or the word at the cursor,
  // goes to the watch window.
  void OnAddWatch();
  // The panes of a splitter window follow each other's scrolling.
  void UpdateSiblingScrollPos(bool vertical) override;

  // What the view asks of the main frame: a frame command (the environment
  // options), whether a project is open, and its context menus (4171 while
  // debugging, else 4135) at a screen point.
  std::function<void(uint32_t id)> onFrameCommand;
  std::function<bool()> isProjectOpen;
  std::function<void(uint32_t menuId, QPoint globalPos)> onContextMenu;

 signals:
  void textChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void RegisterCommands();
  bool ShowsDebugMarks() const;
  bool IsDebugging() const { return debugger_ != nullptr && debugger_->IsDebugSessionActive(); }

  CSampleDoc& document_;
  ISourceDebugger* debugger_;
  int m_nPCLine = 0;
  int m_nClickedLine = 1;
  // The cursor as the mouse left it; a cursor elsewhere moved by other means.
  CTextPos m_ptCursorByMouse;
  unsigned short m_nModuleId = 0;
  std::vector<int> m_BreakpointLines;
};

}  // namespace ide
