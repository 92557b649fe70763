// The debug windows' script verbs.
#include "ide/frame/qt/DebugScriptVerbs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <cstdlib>
#include <vector>

#include "ide/debugger/qt/CpuView.h"
#include "ide/debugger/qt/DebugBar.h"
#include "ide/debugger/qt/DebugBars.h"
#include "ide/debugger/qt/DebugListViews.h"
#include "ide/editor/ChildFrame.h"
#include "ide/editor/SampleView.h"
#include "ide/frame/qt/MainFrame.h"
#include "ide/frame/qt/WorkspaceBar.h"

namespace ide {

namespace {

// A view's rows as shown: each top-level row, and the rows under an
// expanded one, with the texts of every column.
std::vector<std::string> ViewRows(QAbstractItemView& view) {
  std::vector<std::string> rows;
  QAbstractItemModel* model = view.model();
  if (model == nullptr) return rows;
  std::vector<QModelIndex> work;  // rows still to print, the next last
  for (int r = model->rowCount() - 1; r >= 0; --r) work.push_back(model->index(r, 0));
  auto* tree = qobject_cast<QTreeView*>(&view);
  while (!work.empty()) {
    const QModelIndex at = work.back();
    work.pop_back();
    std::string row;
    for (int c = 0; c < model->columnCount(at.parent()); ++c) {
      if (c > 0) row += '\t';
      row += model->index(at.row(), c, at.parent()).data().toString().toStdString();
    }
    rows.push_back(row);
    if (tree != nullptr && tree->isExpanded(at))
      for (int r = model->rowCount(at) - 1; r >= 0; --r) work.push_back(model->index(r, 0, at));
  }
  return rows;
}

// The CPU window's lines on screen, each with its marks ("pc", "bp").
std::vector<std::string> CpuRows(CCpuView& cpu) {
  std::vector<std::string> rows;
  for (int r = 0; r < static_cast<int>(cpu.Core().Container().LineCount()); ++r) {
    // A breakpoint at the PC has a flag of its own (its own margin icon).
    const uint32_t flags = cpu.Core().GetLineFlags(r);
    const bool both = (flags & kPcBreakpointFlag) == kPcBreakpointFlag;
    std::string marks = both || (flags & kPcLineFlag) == kPcLineFlag ? "pc" : "";
    if (both || (flags & kBreakpointFlag) == kBreakpointFlag) marks += marks.empty() ? "bp" : " bp";
    rows.push_back(marks + '\t' + cpu.GetLineChars(r));
  }
  return rows;
}

// The view shown under NAME: a tab of a debug bar or of the workspace bar,
// or a debug bar's own list.
QAbstractItemView* NamedView(CMainFrame& frame, const QString& name) {
  std::vector<QTabWidget*> tabbed{frame.WorkspaceBar()->Tabs()};
  for (CDebugBar* bar : frame.findChildren<CDebugBar*>())
    for (QTabWidget* tabs : bar->findChildren<QTabWidget*>()) tabbed.push_back(tabs);
  for (QTabWidget* tabs : tabbed)
    for (int t = 0; t < tabs->count(); ++t)
      if (tabs->tabText(t) == name)
        if (auto* view = qobject_cast<QAbstractItemView*>(tabs->widget(t))) return view;
  for (CDebugBar* bar : frame.findChildren<CDebugBar*>())
    if (bar->objectName() == name)
      if (auto* view = bar->findChild<QAbstractItemView*>()) return view;
  return nullptr;
}

// The memory view shown under NAME: a tab of a memory bar ("DATA",
// "XDATA", ...), or the one view of a memory bar of that name.
CMemoryView* NamedMemoryView(CMainFrame& frame, const QString& name) {
  for (CDebugBar* bar : frame.findChildren<CDebugBar*>()) {
    for (QTabWidget* tabs : bar->findChildren<QTabWidget*>())
      for (int t = 0; t < tabs->count(); ++t)
        if (tabs->tabText(t) == name)
          if (auto* view = qobject_cast<CMemoryView*>(tabs->widget(t))) return view;
    if (bar->objectName() == name)
      if (const QList<CMemoryView*> views = bar->findChildren<CMemoryView*>(); views.size() == 1) return views.front();
  }
  return nullptr;
}

// A memory window's rows on screen, as it shows them.
std::vector<std::string> MemoryRows(CMemoryView& memory) {
  std::vector<std::string> rows;
  for (int r = 0; r < memory.GetLineCount(); ++r) rows.push_back(memory.GetLineChars(r));
  return rows;
}

bool typing = false;  // a verb's entry dialog is open

// Types `value` into the "Enter new value" dialog once it is up, then Enter,
// as a person does.
void TypeIntoValueDialogSoon(const QString& value) {
  QTimer::singleShot(0, [value] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QLineEdit* text = dialog != nullptr ? dialog->findChild<QLineEdit*>("2453") : nullptr;
    if (text == nullptr) return;
    text->selectAll();
    QTest::keyClicks(text, value);
    QTest::keyClick(text, Qt::Key_Return);
  });
}

CCpuView* FirstCpuView(CMainFrame& frame) {
  for (QMdiSubWindow* sub : frame.MdiArea()->subWindowList())
    if (auto* cpu = qobject_cast<CCpuView*>(sub->widget())) return cpu;
  return nullptr;
}

}  // namespace

bool DebugScriptVerbTyping() { return typing; }

void AddDebugScriptVerbs(CScriptParser& parser) {
  parser.AddVerb("print-bar", 1, 1, true);
  parser.AddVerb("print-windows", 0, 0);
  parser.AddVerb("watch-add", 1, 1, true);
  parser.AddVerb("watch-set", 2, 2);
}

bool IsDebugScriptVerb(const std::string& verb) {
  return verb == "print-bar" || verb == "print-windows" || verb == "watch-add" || verb == "watch-set";
}

bool RunDebugScriptVerb(CMainFrame& frame, const ScriptCommand& c, std::ostream& out, std::string& error) {
  const std::string a0 = c.args.empty() ? std::string() : c.args[0];
  if (c.verb == "print-bar") {
    std::vector<std::string> rows;
    if (a0 == "CPU") {
      CCpuView* cpu = FirstCpuView(frame);
      if (cpu == nullptr) return error = "print-bar CPU: no CPU window is open", false;
      rows = CpuRows(*cpu);
    } else if (QAbstractItemView* view = NamedView(frame, QString::fromStdString(a0))) {
      rows = ViewRows(*view);
    } else if (CMemoryView* memory = NamedMemoryView(frame, QString::fromStdString(a0))) {
      rows = MemoryRows(*memory);
    } else {
      return error = "print-bar " + a0 + ": no such bar", false;
    }
    out << "bar " << a0 << " (" << rows.size() << " rows)\n";
    for (const std::string& row : rows) out << row << '\n';
    out.flush();
    return true;
  }
  if (c.verb == "print-windows") {
    const QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList();
    out << "windows (" << windows.size() << ")\n";
    for (QMdiSubWindow* sub : windows) {
      out << sub->windowTitle().toStdString();
      if (CSampleView* view = CChildFrame::ActiveViewOf(sub->widget()))
        out << '\t' << view->GetDocument().GetPathName();
      if (sub == frame.MdiArea()->activeSubWindow()) out << "\tactive";
      out << '\n';
    }
    out.flush();
    return true;
  }
  if (c.verb == "watch-add") {
    CWatchBarWidget* watch = frame.findChild<CWatchBarWidget*>();
    if (watch == nullptr) return error = "watch-add: no watch bar (no debug session yet)", false;
    // The list's "Add watch" (its context menu), the text typed into the
    // dialog it opens and Enter.
    TypeIntoValueDialogSoon(QString::fromStdString(a0));
    typing = true;  // until the dialog has closed
    watch->OnCommand(ID_WATCH_ADD);
    typing = false;
    return true;
  }
  if (c.verb == "watch-set") {
    CWatchBarWidget* watch = frame.findChild<CWatchBarWidget*>();
    if (watch == nullptr) return error = "watch-set: no watch bar (no debug session yet)", false;
    CWatchListView& view = watch->View(watch->Bar().ActiveTab());
    const int row = std::atoi(a0.c_str());  // from 1, as print-bar lists the rows
    if (row < 1 || row > view.model()->rowCount()) return error = "watch-set " + a0 + ": no such row", false;
    // A person's double click on the row's value, then the value typed into
    // "Enter new value" and Enter.
    const QModelIndex index = view.model()->index(row - 1, 1);
    view.scrollTo(index);
    QApplication::processEvents();
    const QPoint at = view.visualRect(index).center();
    TypeIntoValueDialogSoon(QString::fromStdString(c.args[1]));
    typing = true;  // the double click opens the entry and returns once it closed
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    typing = false;
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
    return true;
  }
  return error = c.verb + ": not a debug verb", false;
}

}  // namespace ide
