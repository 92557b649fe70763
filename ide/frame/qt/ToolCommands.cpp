// The main frame's user tools: Customize (the Tools dialog), the tool items
// of the Tools menu and running a tool. A tool runs on a worker of its own
// (CToolRun); a background tool's lines reach the user-interface thread in
// batches through queued calls and go to the Build tab through
// WriteToolLine, the one place a tool's line is written.
#include <QMenuBar>

#include "ide/project/ToolRun.h"
#include "ide/project/qt/ToolsDialogs.h"
#include "ide/shell/core/OutputWindow.h"
#include "ide/frame/qt/MainFrame.h"

namespace ide {
namespace {

// The tool items' ids: 40000 to 49999, which no other command uses.
constexpr uint32_t kToolIds = 10000;

}  // namespace

// A line that names a file and a line ("FILE:LINE: message", as the
// tool-line writer reads it) leads to that source; any other line is shown
// as the tool wrote it.
void CMainFrame::WriteToolLine(const std::string& line) {
  output_->Window().AddLines(0, UserToolOutputLines({line}));
}

void CMainFrame::OnCustomizeTools() {
  CToolsDlg dialog(tools_, app_.Prompt(), this);
  toolsDialog_ = &dialog;
  dialog.exec();
  toolsDialog_ = nullptr;
  if (tools_.IsChanged()) {
    UpdateToolsMenu();
    tools_.ClearChanged();
  }
}

void CMainFrame::UpdateToolsMenu() {
  // The popup that holds "&Customize...", searched from the last one.
  QMenu* popup = nullptr;
  QList<QAction*> top = menuBar()->actions();
  for (auto it = top.rbegin(); it != top.rend() && !popup; ++it) {
    QMenu* menu = (*it)->menu();
    if (!menu) continue;
    for (QAction* a : menu->actions())
      if (a->data().isValid() && a->data().toUInt() == ID_TOOLS_CUSTOMIZE) popup = menu;
  }
  for (QAction* a : toolActions_) {
    if (popup) popup->removeAction(a);
    delete a;
  }
  toolActions_.clear();
  if (!popup) return;
  // Exactly one separator directly after "&Customize...".
  QList<QAction*> items = popup->actions();
  int customize = -1;
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->data().isValid() && items[i]->data().toUInt() == ID_TOOLS_CUSTOMIZE) customize = i;
  if (customize + 1 >= items.size() || !items[customize + 1]->isSeparator()) {
    QAction* separator = new QAction(popup);
    separator->setSeparator(true);
    popup->insertAction(customize + 1 < items.size() ? items[customize + 1] : nullptr, separator);
  }
  for (const ToolMenuItem& item : ToolMenuItems(tools_)) {
    if (item.id >= ID_TOOL_FIRST + kToolIds) break;
    auto* action = new QAction(QString::fromStdString(item.text), popup);
    action->setData(item.id);
    const uint32_t id = item.id;
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    popup->addAction(action);
    toolActions_.push_back(action);
  }
}

void CMainFrame::OnRunTool(uint32_t id) {
  const int index = static_cast<int>(id - ID_TOOL_FIRST);
  if (index < 0 || index >= tools_.GetCount()) return;
  UserToolRequest request =
      MakeUserToolRequest(tools_.GetName(index), tools_.GetCommand(index), tools_.GetRunInBackground(index));
  // A tool runs in the project's folder, without a project in the IDE's.
  if (app_.Project().IsProjectOpen()) request.folder = app_.Project().ProjectFolder();
  auto run = std::make_unique<CToolRun>();
  CToolRun* raw = run.get();
  std::string error;
  bool started = run->Start(
      request,
      [this, raw](std::vector<std::string> lines) {
        QMetaObject::invokeMethod(
            this, [this, raw, lines = std::move(lines)] {
              // The batch goes into the list as one insertion.
              output_->Window().AddLines(0, UserToolOutputLines(lines));
              raw->Consumed();
            },
            Qt::QueuedConnection);
      },
      [this, raw] {
        QMetaObject::invokeMethod(
            this, [this, raw] { toolRuns_.remove_if([raw](const auto& r) { return r.get() == raw; }); },
            Qt::QueuedConnection);
      },
      error);
  if (!started) {
    app_.Prompt().Ask({{}, error, PromptButtons::Ok, PromptIcon::Warning});
    return;
  }
  if (request.background) output_->SelectTab(0);
  toolRuns_.push_back(std::move(run));
}

void CMainFrame::RegisterToolCommands() {
  CCommandMap& m = commands_;
  m.On(ID_TOOLS_CUSTOMIZE, [this](uint32_t) { OnCustomizeTools(); });
  // Every tool of the list has its item.
  m.OnRange(ID_TOOL_FIRST, ID_TOOL_FIRST + kToolIds - 1, [this](uint32_t id) { OnRunTool(id); });
  m.OnUpdateRange(ID_TOOL_FIRST, ID_TOOL_FIRST + kToolIds - 1, [this](CCmdUI& ui) {
    ui.Enable(static_cast<int>(ui.id - ID_TOOL_FIRST) < tools_.GetCount());
  });
}

}  // namespace ide
