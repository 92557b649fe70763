// The main frame. Creation follows the frame's fixed order: toolbars,
// workspace bar, output bar, status bar, docking in the row Standard, Build,
// Debug (hidden), Edit, then the stored layout and the bars' own states.
// Entry states are asked along the router's chain when a menu opens and in
// one zero-interval pass after each command, focus, document, worker or
// debug-state change; nothing else ticks.
#include "ide/frame/qt/MainFrame.h"

#include <QDialog>

#include <QPointer>

#include "ide/shell/qt/OptionsSheet.h"
#include "ide/project/qt/ProjectSheet.h"
#include "ide/frame/qt/FrameWorkspaceUi.h"
#include "ide/project/FormatPath.h"
#include "ide/project/ToolRun.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QWhatsThis>

#include "ide/editor/ChildFrame.h"
#include "ide/editor/FindDialogs.h"
#include "ide/editor/SampleDoc.h"
#include "ide/editor/core/TextViewCore.h"
#include "ide/editor/SampleView.h"
#include "ide/res/ResourceAccess.h"
#include "ide/shell/core/CommandIds.h"

namespace ide {
namespace {

const char kLayoutSection[] = "Settings\\Project Space";

// The ids of the status panes after the message pane, in order.
const uint32_t kPanes[] = {151, 147, 153, 148, 150, 149, 59137, 59138, 59139, 59140};

}  // namespace

CMainFrame::CMainFrame(CIdeApp& app, const ResourceTables& resources)
    : app_(app), resources_(resources), router_([this] { return Chain(); }) {
  setObjectName("MainFrame");
  setWindowTitle(QString::fromStdString(platform::LoadString(IdeStringTable(), 57344)));
  updateTimer_.setSingleShot(true);
  updateTimer_.setInterval(0);
  connect(&updateTimer_, &QTimer::timeout, this, &CMainFrame::UpdateAllCommands);
  connect(&idleTimer_, &QTimer::timeout, this, [this] {
    if (!app_.OnIdle()) {
      idleTimer_.stop();
      ScheduleUpdate();
    }
  });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    ScheduleUpdate();
    // A dialog that closes hands the keys back to the frame's last focused
    // window (the source, the tree): without a window manager nothing else
    // makes the frame active again, and F2 or F10 would reach no one.
    if (now == nullptr && old != nullptr && qobject_cast<QDialog*>(old->window()) != nullptr)
      QTimer::singleShot(0, this, [this] {
        if (QApplication::focusWidget() != nullptr || QApplication::activeModalWidget() != nullptr || !isVisible())
          return;
        activateWindow();
        QWidget* last = focusWidget();
        if (last == nullptr)
          if (QMdiSubWindow* sub = mdi_ ? mdi_->activeSubWindow() : nullptr) last = sub->widget();
        if (last != nullptr) last->setFocus(Qt::OtherFocusReason);
      });
  });
}

CMainFrame::~CMainFrame() {
  // The widgets' own destruction moves the focus; the frame is no longer
  // there to hear it.
  disconnect(qApp, nullptr, this, nullptr);
  if (mdi_) disconnect(mdi_, nullptr, this, nullptr);
  for (QMdiSubWindow* sub : mdi_ ? mdi_->subWindowList() : QList<QMdiSubWindow*>())
    if (sub->widget()) disconnect(sub->widget(), nullptr, this, nullptr);
  // The panes of a source window's splitter.
  for (QMdiSubWindow* sub : mdi_ ? mdi_->subWindowList() : QList<QMdiSubWindow*>())
    for (CSampleView* view : CChildFrame::ViewsOf(sub->widget())) disconnect(view, nullptr, this, nullptr);
  updateTimer_.stop();
  idleTimer_.stop();
  StopServices();
  if (CWorkspaceTree* tree = ProjectTree()) tree->SetUi(nullptr);
  toolRuns_.clear();  // background tools still running end with their group
}

bool CMainFrame::Create() {
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("MDIClient");
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  if (!LoadWindowPlacement(app_.Profile())) resize(1200, 800);  // the first start
  connect(mdi_, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

  CreateActions();
  RegisterCommands();
  BuildMenuBar(IDR_MAINFRAME);

  standard_ = CreateToolBar(IDR_MAINFRAME, ID_VIEW_STANDARD_TOOLBAR);
  build_ = CreateToolBar(IDR_BUILD_TOOLBAR, ID_VIEW_BUILD_TOOLBAR);
  edit_ = CreateToolBar(IDR_EDIT_TOOLBAR, ID_VIEW_EDIT_TOOLBAR);
  debug_ = CreateToolBar(IDR_DEBUG_TOOLBAR, ID_VIEW_DEBUG_TOOLBAR);
  if (!standard_ || !build_ || !edit_ || !debug_) return false;

  workspace_ = new CWorkspaceBar(this, app_.Project(), *app_.GetOptions());
  workspace_->onContextMenu = [this](uint32_t menu, QPoint at) { ShowContextMenu(menu, at); };
  RegisterProjectCommands();
  RegisterToolCommands();
  CClassView* classes = workspace_->AttachClassView(app_.Prompt());
  classes->projectFolder = [this] { return app_.Project().ProjectFolder(); };
  classes->openAtLine = [this](const std::string& path, int line) { return OpenAtLine(path, line); };
  classes->onContextMenu = [this](uint32_t menu, QPoint at) { ShowContextMenu(menu, at); };
  output_ = new COutputBar(this, *app_.GetOptions());
  // The Build tab shows the files of msg_out's forms as the path formatter gives them.
  output_->Window().SetPathForm(OutputWindowPath);
  for (int tab = 0; tab < kOutputTabs; ++tab)
    output_->List(tab)->onContextMenu = [this](uint32_t menu, QPoint at) { ShowContextMenu(menu, at); };
  addDockWidget(Qt::LeftDockWidgetArea, workspace_);
  addDockWidget(Qt::BottomDockWidgetArea, output_);
  resizeDocks({workspace_}, {200}, Qt::Horizontal);
  resizeDocks({output_}, {150}, Qt::Vertical);
  CreateStatusBar();

  addToolBar(Qt::TopToolBarArea, standard_);
  DockControlBarLeftOf(build_, standard_);
  DockControlBarLeftOf(debug_, build_);
  DockControlBarLeftOf(edit_, debug_);
  debug_->hide();

  CreateServices();
  RegisterBuildCommands();
  VerifyBarState(kLayoutSection);  // loads the stored layout when it is sound
  output_->LoadState(app_.Profile());
  workspace_->LoadState(app_.Profile());
  return true;
}

void CMainFrame::CreateActions() {
  // One action per command id, shared by the menus and toolbars that show it.
  std::map<uint32_t, std::string> texts;
  for (const auto& [id, menu] : resources_.menus) {
    for (const MenuNode& node : menu.nodes) {
      if (node.kind == MenuNode::Kind::Item && !texts.count(node.id)) texts[node.id] = node.text;
    }
  }
  for (const auto& [id, bar] : resources_.toolbars) {
    for (uint32_t b : bar.buttons) {
      if (b && !texts.count(b)) texts[b] = std::to_string(b);
    }
  }
  for (const auto& [id, text] : texts) {
    auto* action = new QAction(QString::fromStdString(text), this);
    action->setData(id);
    action->setIcon(GlyphFor(id));
    action->setIconVisibleInMenu(false);
    action->setEnabled(false);
    QString tip = QString::fromStdString(PlainMenuText(text));
    action->setToolTip(tip);
    // A status text of the string table, where the command has one: the
    // status bar's text, then after a line end the tooltip.
    const std::string status = platform::LoadString(IdeStringTable(), id);
    const std::size_t end = status.find('\n');
    if (end != std::string::npos) action->setToolTip(QString::fromStdString(status.substr(end + 1)));
    action->setStatusTip(status.empty() ? tip : QString::fromStdString(status.substr(0, end)));
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    actions_[id] = action;
    addAction(action);  // its shortcut works wherever the focus is in the frame
  }
  for (const auto& [table, keys] : resources_.accelerators) {
    for (const Accelerator& a : keys) {
      if (QAction* action = Action(a.id)) {
        QList<QKeySequence> all = action->shortcuts();
        all << QKeySequence(QString::fromStdString(a.key));
        action->setShortcuts(all);
      }
    }
  }
}

QAction* CMainFrame::Action(uint32_t id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

uint32_t CMainFrame::FindCommandByText(const QString& text) const {
  // The entries of the menu shown now come first, so that a text names the
  // entry a person would see.
  auto search = [&](uint32_t menuId) -> uint32_t {
    auto m = resources_.menus.find(menuId);
    if (m == resources_.menus.end()) return 0;
    for (const MenuNode& node : m->second.nodes) {
      if (node.kind == MenuNode::Kind::Item &&
          QString::fromStdString(PlainMenuText(node.text)) == text)
        return node.id;
    }
    return 0;
  };
  if (uint32_t id = search(currentMenu_)) return id;
  for (const auto& [id, menu] : resources_.menus) {
    if (uint32_t found = search(id)) return found;
  }
  return 0;
}

QMenu* CMainFrame::BuildMenu(const MenuResource& menu, int node, QWidget* parent) {
  // Nested popups with a work stack of (node, its QMenu).
  auto* top = new QMenu(QString::fromStdString(menu.nodes[node].text), parent);
  std::vector<std::pair<int, QMenu*>> work = {{node, top}};
  while (!work.empty()) {
    auto [index, qmenu] = work.back();
    work.pop_back();
    connect(qmenu, &QMenu::aboutToShow, this, [this, qmenu] {
      for (QAction* a : qmenu->actions()) {
        if (a->data().isValid()) ApplyState(a, router_.Update(a->data().toUInt()));
      }
    });
    for (int child : menu.nodes[index].children) {
      const MenuNode& c = menu.nodes[child];
      if (c.kind == MenuNode::Kind::Separator) {
        qmenu->addSeparator();
      } else if (c.kind == MenuNode::Kind::Item) {
        qmenu->addAction(Action(c.id));
      } else {
        QMenu* sub = qmenu->addMenu(QString::fromStdString(c.text));
        work.push_back({child, sub});
      }
    }
  }
  return top;
}

void CMainFrame::BuildMenuBar(uint32_t menuId) {
  if (menuId == currentMenu_) return;
  auto m = resources_.menus.find(menuId);
  if (m == resources_.menus.end()) return;
  currentMenu_ = menuId;
  QMenuBar* bar = menuBar();
  for (QAction* a : bar->actions()) {
    if (a->menu()) a->menu()->deleteLater();
  }
  bar->clear();
  for (int child : m->second.nodes[0].children) {
    if (m->second.nodes[child].kind == MenuNode::Kind::Popup)
      bar->addMenu(BuildMenu(m->second, child, bar));
  }
  UpdateToolsMenu();  // the new Tools popup gets the tool items again
  // The Window popup ends with a list of the open windows, the active one checked.
  for (QAction* a : bar->actions())
    if (a->menu() != nullptr && a->text() == "&Window")
      connect(a->menu(), &QMenu::aboutToShow, this, [this, menu = a->menu()] { FillWindowList(*menu); });
  ScheduleUpdate();
}

void CMainFrame::FillWindowList(QMenu& menu) {
  for (QAction* a : menu.actions())
    if (a->property("windowList").toBool()) {
      menu.removeAction(a);
      a->deleteLater();
    }
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  if (windows.isEmpty()) return;
  menu.addSeparator()->setProperty("windowList", true);
  int n = 0;
  for (QMdiSubWindow* sub : windows) {
    QAction* a = menu.addAction(QString("&%1 %2").arg(++n).arg(sub->windowTitle()));
    a->setProperty("windowList", true);
    a->setCheckable(true);
    a->setChecked(sub == mdi_->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(sub)] {
      if (window) mdi_->setActiveSubWindow(window);
    });
  }
}

CFlatToolBar* CMainFrame::CreateToolBar(uint32_t resourceId, uint32_t id) {
  auto r = resources_.toolbars.find(resourceId);
  if (r == resources_.toolbars.end()) return nullptr;
  auto* bar = new CFlatToolBar(QString::fromStdString(r->second.name), id, this);
  bar->setWindowTitle(bar->objectName());
  for (uint32_t button : r->second.buttons) {
    if (button == 0) {
      bar->addSeparator();
    } else if (QAction* a = Action(button)) {
      bar->addAction(a);
    }
  }
  return bar;
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("59393");
  for (uint32_t id : kPanes) {
    auto* pane = new QLabel(bar);
    pane->setObjectName(QString::number(id));
    pane->setTextFormat(Qt::PlainText);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    QString width = QString::fromStdString(platform::LoadString(IdeStringTable(), id));
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(width) + 8);
    bar->addPermanentWidget(pane);
    panes_[id] = pane;
  }
  bar->showMessage("Ready");
  // A menu's status tip or a worker's text gone, the pane says "Ready" again.
  connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString& text) {
    if (text.isEmpty()) bar->showMessage("Ready");
  });
}

QLabel* CMainFrame::StatusPane(uint32_t id) const {
  auto it = panes_.find(id);
  return it == panes_.end() ? nullptr : it->second;
}

CFlatToolBar* CMainFrame::ToolBar(const QString& name) const {
  for (CFlatToolBar* bar : {standard_, build_, edit_, debug_}) {
    if (bar && bar->objectName() == name) return bar;
  }
  return nullptr;
}

void CMainFrame::DockControlBarLeftOf(QToolBar* bar, QToolBar* leftOf) {
  // Appending to the area of the bar already docked puts the new bar on
  // its line, right of it.
  Qt::ToolBarArea area = toolBarArea(leftOf);
  addToolBar(area == Qt::NoToolBarArea ? Qt::TopToolBarArea : area, bar);
}

bool CMainFrame::VerifyBarState(const std::string& section) {
  std::vector<std::string> known;
  for (QToolBar* bar : findChildren<QToolBar*>()) known.push_back(bar->objectName().toStdString());
  for (QDockWidget* bar : findChildren<QDockWidget*>()) known.push_back(bar->objectName().toStdString());
  if (!BarNamesKnown(SplitBarNames(app_.Profile().GetProfileString(section, "BarNames")), known))
    return false;
  auto state = app_.Profile().GetProfileBinary(section, "State");
  if (!state || state->size() < 8) return false;
  // A main-window layout begins with Qt's marker and version, as integers.
  QByteArray bytes(reinterpret_cast<const char*>(state->data()), state->size());
  QDataStream in(bytes);
  qint32 marker = 0, version = 0;
  in >> marker >> version;
  // Qt checks the whole layout before it applies any of it: a layout that
  // does not restore leaves the bars as they are.
  return marker == 0xff && version == 0 && restoreState(bytes);
}

void CMainFrame::ApplyStoredPlacement() {
  auto placement = LoadWindowPlacement(app_.Profile());
  if (!placement) return;
  showMaximized_ = placement->showCmd == SW_SHOWMAXIMIZED;
  std::vector<Rect> screens;
  for (QScreen* s : QGuiApplication::screens()) {
    QRect g = s->availableGeometry();
    screens.push_back({g.left(), g.top(), g.right() + 1, g.bottom() + 1});
  }
  if (auto r = UsableRectangle(*placement, screens)) setGeometry(r->left, r->top, r->Width(), r->Height());
}

void CMainFrame::ShowFrame() {
  if (showMaximized_) {
    showMaximized();
  } else {
    show();
  }
  ScheduleUpdate();
}

std::vector<ICommandTarget*> CMainFrame::Chain() const {
  std::vector<ICommandTarget*> chain;
  // A focused window inside one of the bars gets the first chance.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (w == workspace_ || w == output_ || w == this) break;
    bool inBar = (workspace_ && workspace_->isAncestorOf(w)) || (output_ && output_->isAncestorOf(w));
    if (!inBar) break;
    if (auto* target = dynamic_cast<ICommandTarget*>(w)) {
      chain.push_back(target);
      break;
    }
  }
  if (QMdiSubWindow* sub = mdi_ ? mdi_->activeSubWindow() : nullptr) {
    if (auto* view = dynamic_cast<ICommandTarget*>(sub->widget())) chain.push_back(view);
    auto doc = windows_.find(sub);
    if (doc != windows_.end()) chain.push_back(doc->second);
  }
  for (ICommandTarget* target : extraTargets_) chain.push_back(target);
  chain.push_back(const_cast<CMainFrame*>(this));
  chain.push_back(&app_);
  return chain;
}

bool CMainFrame::ExecuteCommand(uint32_t id) {
  if (!router_.Update(id).enabled) return false;
  bool done = router_.Execute(id);
  ScheduleUpdate();
  return done;
}

void CMainFrame::ScheduleUpdate() {
  if (!updateTimer_.isActive()) updateTimer_.start();
}

void CMainFrame::ApplyState(QAction* action, const CCmdUI& ui) {
  action->setEnabled(ui.enabled);
  action->setCheckable(ui.checked || action->isCheckable());
  action->setChecked(ui.checked);
  uint32_t id = ui.id;
  bool recent = (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFiles) ||
                (id >= ID_FILE_MRU_PROJECT1 && id <= ID_FILE_MRU_PROJECT1 + 15);
  if (ui.text) action->setText(QString::fromStdString(*ui.text));
  if (recent) action->setVisible(ui.text.has_value() || id == ID_FILE_MRU_FILE1 || id == ID_FILE_MRU_PROJECT1);
}

void CMainFrame::UpdateAllCommands() {
  for (const auto& [id, action] : actions_) ApplyState(action, router_.Update(id));
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    auto doc = windows_.find(sub);
    if (doc == windows_.end()) continue;
    QString title = QString::fromStdString(doc->second->GetTitle());
    if (doc->second->IsModified()) title += " *";
    sub->setWindowTitle(title);
  }
  panes_[149]->setText(QString());
  // An editor view first in the chain shows its cursor there ("Ln %d, Col %d").
  if (CCmdUI pane = router_.Update(149); pane.text) panes_[149]->setText(QString::fromStdString(*pane.text));
  // The edit view's indicators: "OVR" while it overwrites, "Read Only" for
  // a read-only buffer (without an edit view the debugger keeps 148).
  panes_[59140]->setText(QString());
  for (uint32_t id : {59140u, 148u})
    if (CCmdUI pane = router_.Update(id); pane.text) panes_[id]->setText(QString::fromStdString(*pane.text));
  if (app_.WantsIdle() && !idleTimer_.isActive()) idleTimer_.start(app_.IdleInterval());
}

void CMainFrame::NotifyDebugStateChanged() {
  workspace_->UpdateRegistersTab(app_.Debug().IsDebugSessionActive());
  ScheduleUpdate();
}

CDocument* CMainFrame::ActiveDocument() const {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  auto it = windows_.find(sub);
  return it == windows_.end() ? nullptr : it->second;
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow*) {
  CDocument* doc = ActiveDocument();
  const bool source = doc && doc->GetDocTemplate() && doc->GetDocTemplate()->GetResourceId() == IDR_SOURCETYPE;
  // The source document's menu rule: while debugging 4151 with a source
  // window, else 4150; outside a session 4010 or 4002.
  BuildMenuBar(CSampleDoc::GetDefaultMenu(app_.Debug().IsDebugSessionActive(), source));
  ScheduleUpdate();
}

bool CMainFrame::CreateDocumentWindow(CDocument& document) {
  auto* sample = dynamic_cast<CSampleDoc*>(&document);
  if (!sample) return false;
  // Every pane of the window's splitter is a source view set up alike.
  auto makeView = [this, sample]() {
    auto* view = new CSampleView(*sample, sourceDebugger_);
    view->SetEnvironment(app_.GetOptions(), &app_.Profile(), &app_.Prompt());
    // Find, Replace and Go to Line of the source view.
    InstallFindDialogs(static_cast<CLucidEditView&>(*view), &app_.Prompt());
    view->onAllDocumentViews = [this] {
      std::vector<CTextViewCore*> views;
      for (QMdiSubWindow* s : mdi_->subWindowList())
        for (CSampleView* v : CChildFrame::ViewsOf(s->widget())) views.push_back(v);
      return views;
    };
    view->onActivate = [this](CLucidTextView& v) {
      for (QMdiSubWindow* s : mdi_->subWindowList())
        if (s->widget() == &v || s->widget()->isAncestorOf(&v)) mdi_->setActiveSubWindow(s);
    };
    view->onFrameCommand = [this](uint32_t id) { ExecuteCommand(id); };
    view->isProjectOpen = [this] { return app_.Project().IsProjectOpen(); };
    view->onContextMenu = [this](uint32_t menu, QPoint at) { ShowContextMenu(menu, at); };
    connect(view, &CSampleView::textChanged, this, [this] { ScheduleUpdate(); });
    return view;
  };
  auto* childFrame = new CChildFrame(makeView);
  QMdiSubWindow* sub = mdi_->addSubWindow(childFrame);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->installEventFilter(this);
  windows_[sub] = &document;
  sub->setWindowTitle(QString::fromStdString(document.GetTitle()));
  sub->setWindowIcon(GlyphFor(kTreeFileGlyph));
  sub->resize(600, 400);
  sub->move(CascadePosition(sub->size()));
  sub->show();
  mdi_->setActiveSubWindow(sub);
  childFrame->GetActiveView()->setFocus();
  if (watcher_ && !document.GetPathName().empty()) watcher_->AddFile(document.GetPathName());
  return true;
}

QPoint CMainFrame::CascadePosition(const QSize& size) const {
  // Each window one caption's height on from the one before, as the
  // platform's MDI children open, so every new window is seen whole and its
  // caption stays free; a window that would reach past the client area
  // starts the cascade again at the corner.
  int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2;
  if (step < 8) step = 24;
  int open = 0;
  for (QMdiSubWindow* s : mdi_->subWindowList())
    if (s->isVisible()) ++open;
  const QSize area = mdi_->viewport()->size();
  const int roomX = (area.width() - size.width()) / step, roomY = (area.height() - size.height()) / step;
  const int room = std::min(roomX, roomY);
  if (room <= 0) return QPoint(0, 0);
  const int at = open % (room + 1);
  return QPoint(at * step, at * step);
}

void CMainFrame::DocumentPathChanged(CDocument& document, const std::string& oldPath) {
  if (watcher_) {
    if (!oldPath.empty()) watcher_->RemoveFile(oldPath);
    watcher_->AddFile(document.GetPathName());
  }
  app_.AddToRecentFileList(document.GetPathName());
  ScheduleUpdate();
}

void CMainFrame::ActivateDocumentWindow(CDocument& document) {
  for (const auto& [sub, doc] : windows_) {
    if (doc == &document) {
      mdi_->setActiveSubWindow(sub);
      sub->widget()->setFocus();
    }
  }
}

void CMainFrame::DestroyDocumentWindow(CDocument& document) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->second != &document) continue;
    if (watcher_ && !document.GetPathName().empty()) watcher_->RemoveFile(document.GetPathName());
    QMdiSubWindow* sub = it->first;
    windows_.erase(it);
    // The view leaves the document now; the window goes once its events end.
    delete sub->widget();
    sub->removeEventFilter(this);
    mdi_->removeSubWindow(sub);
    sub->deleteLater();
    break;
  }
  OnSubWindowActivated(mdi_->activeSubWindow());
}

bool CMainFrame::DocumentWindowClosing(QMdiSubWindow* sub) {
  auto it = windows_.find(sub);
  if (it == windows_.end()) return true;
  CDocument* doc = it->second;
  if (!doc->SaveModified(app_.Prompt())) return false;
  doc->GetDocTemplate()->CloseDocument(doc);
  return true;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(watched); sub && windows_.count(sub)) {
      // The document decides; its window goes through DestroyDocumentWindow.
      DocumentWindowClosing(sub);
      event->ignore();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (auto refusal = ServicesCloseRefusal()) {
    app_.Prompt().Ask({{}, *refusal, PromptButtons::Ok, PromptIcon::Warning});
    event->ignore();
    return;
  }
  if (auto refusal = app_.CloseRefusal()) {
    app_.Prompt().Ask({{}, *refusal, PromptButtons::Ok, PromptIcon::Warning});
    event->ignore();
    return;
  }
  // The questions come first: a Cancel leaves everything as it was.
  if (!app_.DocManager().SaveAllModified(app_.Prompt())) {
    event->ignore();
    return;
  }
  // A Cancel of the project's save question, or a save that failed, keeps
  // the IDE open. The documents were asked about: the project's close
  // closes them without a second question.
  documentsAnswered_ = true;
  const bool projectClosed = !app_.Project().IsProjectOpen() || app_.Project().CloseProject();
  documentsAnswered_ = false;
  if (!projectClosed) {
    event->ignore();
    return;
  }
  output_->Lines(0).Clear();
  StopServices();
  SaveLayout();
  app_.DocManager().CloseAllDocuments();
  event->accept();
}

void CMainFrame::SaveLayout() {
  IProfile& profile = app_.Profile();
  WindowPlacement place;
  QRect n = normalGeometry().isValid() ? normalGeometry() : geometry();
  place.showCmd = isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  place.normal = {n.left(), n.top(), n.right() + 1, n.bottom() + 1};
  SaveWindowPlacement(profile, place);
  QByteArray state = saveState();
  profile.WriteProfileBinary(kLayoutSection, "State",
                             std::vector<uint8_t>(state.begin(), state.end()));
  std::vector<std::string> names;
  for (QToolBar* bar : {static_cast<QToolBar*>(standard_), static_cast<QToolBar*>(build_),
                        static_cast<QToolBar*>(debug_), static_cast<QToolBar*>(edit_)})
    names.push_back(bar->objectName().toStdString());
  names.push_back(workspace_->objectName().toStdString());
  names.push_back(output_->objectName().toStdString());
  profile.WriteProfileString(kLayoutSection, "BarNames", JoinBarNames(names));
  output_->SaveState(profile);
  workspace_->SaveState(profile);
}

void CMainFrame::RefreshWindowFonts() {
  if (output_->isVisible()) output_->UpdateFont();
  workspace_->UpdateRegistersTab(app_.Debug().IsDebugSessionActive());
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    for (CSampleView* view : CChildFrame::ViewsOf(sub->widget())) {
      view->OnFontHint();
      view->InvalidateAll();  // the colours may have changed too
    }
  }
  emit windowFontsRefreshed();
}

void CMainFrame::OnEnvironment() {
  if (optionsSheet_) return;
  COptions& options = *app_.GetOptions();
  directories_.binaries = options.m_strBinaries;
  directories_.include = options.m_strInclude;
  directories_.libs = options.m_strLibs;
  directories_.regFiles = options.m_strRegFiles;
  CQtFolderChooser desktop(this);
  IProjectHost& project = app_.Project();
  // The project's objects folder and output location; a new location marks the project modified.
  CPrjInfo* record = project.IsProjectOpen() ? project.ProjectRecord() : nullptr;
  directories_.objectsFolder = project.ObjectsFolder();
  directories_.outputLocation = record ? record->settings.GetOutputLocation() : std::string();
  const std::string outputBefore = directories_.outputLocation;
  OptionsSheetContext context{&options,
                              app_.GetDebugOptions(),
                              &directories_,
                              project.IsProjectOpen() ? project.ProjectFolder() : std::string(),
                              app_.KeilRoot(),
                              app_.GetStdDirectory(true),
                              app_.GetStdDirectory(false),
                              &app_.Prompt(),
                              folderChooser_ ? folderChooser_ : &desktop,
                              [this] { app_.OpenHelp(); },
                              [this](uint32_t topic, bool contextMenu) { app_.OpenHelpTopic(topic, contextMenu); }};
  COptionsPropertySheet sheet(context, this);
  optionsSheet_ = &sheet;
  int result = sheet.exec();
  optionsSheet_ = nullptr;
  if (result == QDialog::Accepted) {
    if (record && directories_.outputLocation != outputBefore) {
      record->settings.SetOutputLocation(directories_.outputLocation);
      project.SetModified();
    }
    options.Save(app_.Profile());
    // The text views' process-wide selection margin follows the option.
    CTextViewCore::SetSelectionMarginSwitch(options.m_bSelMargin != 0);
    // The source views take the new tab size and colours from their hint.
    for (CDocument* doc : app_.DocManager().AllDocuments()) doc->UpdateAllViews(nullptr, 0x1400);
    RefreshWindowFonts();
  } else {
    options.Load(app_.Profile(), app_.GetStdDirectory(true), app_.GetStdDirectory(false));
  }
}

bool CMainFrame::OpenAtLine(const std::string& path, int line) {
  CDocument* doc = app_.OpenDocumentFile(path);
  if (!doc) return false;
  // The document's view: the cursor to column 0 of the line, shown and focused.
  for (IDocView* view : doc->Views()) {
    auto* text = dynamic_cast<CSampleView*>(view);
    if (!text) continue;
    text->GoToLine(std::max(1, line), false);
    text->setFocus();
    return true;
  }
  return true;
}

namespace {

// Edit... of the linker input file: the source document of the file.
class CAppDocumentOpener : public ISourceDocumentOpener {
 public:
  explicit CAppDocumentOpener(CIdeApp& app) : app_(app) {}
  bool OpenSourceDocument(const std::string& path) override { return app_.OpenDocumentFile(path) != nullptr; }

 private:
  CIdeApp& app_;
};

}  // namespace

void CMainFrame::OnProjectSettings() {
  CPrjInfo* record = app_.Project().ProjectRecord();
  if (projectSheet_ || !record || buildThread_.IsRunning()) return;
  CQtFolderChooser desktop(this);
  CQtLinkerFileDialogs files(this);
  CAppDocumentOpener documents(app_);
  ProjectSheetContext context{record, app_.Project().ToolConsent(), &app_.Prompt(),
                              folderChooser_ ? folderChooser_ : &desktop, &files, &documents};
  CProjectPropertiesSheet sheet(context, this);
  projectSheet_ = &sheet;
  int result = sheet.exec();
  projectSheet_ = nullptr;
  if (result == QDialog::Accepted) app_.Project().SetModified();
}

void CMainFrame::SetSourceDocsReadOnly(bool readOnly) {
  for (CDocument* doc : app_.DocManager().AllDocuments()) {
    if (auto* sample = dynamic_cast<CSampleDoc*>(doc)) sample->SetReadOnly(readOnly);
  }
}

void CMainFrame::ShowContextMenu(uint32_t menuId, const QPoint& globalPos) {
  lastContextMenu_ = menuId;
  auto m = resources_.menus.find(menuId);
  if (m == resources_.menus.end() || m->second.nodes[0].children.empty()) return;
  QMenu* menu = BuildMenu(m->second, m->second.nodes[0].children[0], this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // An entry reads as this menu's resource says ("&Help" where the Help
  // menu's shared action reads "&Index"); it runs the same command.
  const std::vector<int>& items = m->second.nodes[m->second.nodes[0].children[0]].children;
  const QList<QAction*> shown = menu->actions();
  for (int i = 0; i < shown.size() && i < static_cast<int>(items.size()); ++i) {
    const MenuNode& node = m->second.nodes[items[i]];
    const QString text = QString::fromStdString(node.text);
    if (node.kind != MenuNode::Kind::Item || shown[i]->text().section('\t', 0, 0) == text.section('\t', 0, 0)) continue;
    auto* own = new QAction(text, menu);
    own->setData(node.id);
    connect(own, &QAction::triggered, this, [this, id = node.id] { ExecuteCommand(id); });
    menu->insertAction(shown[i], own);
    menu->removeAction(shown[i]);
  }
  menu->popup(globalPos);
}

void CMainFrame::RegisterCommands() {
  CCommandMap& m = commands_;
  auto toggle = [this](uint32_t id, std::function<QWidget*()> bar) {
    commands_.On(id, [this, bar](uint32_t) {
      QWidget* w = bar();
      w->setVisible(w->isHidden());
    });
    commands_.OnUpdate(id, [bar](CCmdUI& ui) {
      ui.Enable();
      ui.SetCheck(!bar()->isHidden());
    });
  };
  toggle(ID_VIEW_WORKSPACE, [this] { return workspace_; });
  toggle(ID_VIEW_OUTPUT, [this] { return output_; });
  m.OnUpdate(ID_VIEW_WATCH, [](CCmdUI& ui) { ui.Enable(false); });  // no watch bar without a session
  toggle(ID_VIEW_BUILD_TOOLBAR, [this] { return build_; });
  toggle(ID_VIEW_STANDARD_TOOLBAR, [this] { return standard_; });
  toggle(ID_VIEW_EDIT_TOOLBAR, [this] { return edit_; });
  toggle(ID_VIEW_DEBUG_TOOLBAR, [this] { return debug_; });
  m.On(32972, [](uint32_t) {});  // the window list
  m.On(32952, [](uint32_t) {});  // bar captions
  m.OnUpdate(32952, [](CCmdUI& ui) { ui.Enable(); ui.SetCheck(); });
  m.On(32954, [](uint32_t) {});  // gradient captions
  m.OnUpdate(32954, [](CCmdUI& ui) { ui.Enable(); ui.SetCheck(); });
  m.On(33011, [](uint32_t) {});  // strip debug information
  m.On(32945, [](uint32_t) {});  // object-to-HEX conversion
  for (uint32_t id : {ID_HELP_CONTENTS, ID_HELP_FINDER, ID_HELP_INDEX, ID_HELP_SEARCH})
    m.On(id, [this](uint32_t) { app_.OpenHelp(); });
  m.On(ID_CONTEXT_HELP, [](uint32_t) { QWhatsThis::enterWhatsThisMode(); });
  auto inSession = [this](CCmdUI& ui) { ui.Enable(app_.Debug().IsDebugSessionActive()); };
  for (uint32_t id : {32772u, 32773u, 32776u, 32780u, 32778u, 32779u}) m.OnUpdate(id, inSession);
  m.OnUpdate(32774, [](CCmdUI& ui) { ui.Enable(false); });  // Step Out
  m.On(33082, [](uint32_t) {});  // Save options
  m.OnUpdate(33082, inSession);
  m.On(ID_WINDOW_CLOSE_ALL, [this](uint32_t) { app_.OnCloseAll(); });
  m.OnUpdate(ID_WINDOW_CLOSE_ALL, [this](CCmdUI& ui) { ui.Enable(!mdi_->subWindowList().isEmpty()); });
  m.OnUpdate(33087, [](CCmdUI& ui) { ui.Enable(); });  // Customize
  m.OnUpdate(149, [](CCmdUI& ui) { ui.Enable(); ui.SetText(""); });
  m.On(ID_APP_EXIT, [this](uint32_t) { close(); });
  m.On(ID_TOOLS_ENVIRONMENT, [this](uint32_t) { OnEnvironment(); });
  m.OnUpdate(ID_TOOLS_ENVIRONMENT, [](CCmdUI& ui) { ui.Enable(); });
  m.On(32931, [this](uint32_t) { OnProjectSettings(); });  // Project Settings
  // Not during a build: the sheet would change the settings the build was started with.
  m.OnUpdate(32931, [this](CCmdUI& ui) {
    ui.Enable(app_.Project().IsProjectOpen() && app_.Project().ProjectRecord() && !buildThread_.IsRunning());
  });
  m.On(ID_WINDOW_CASCADE, [this](uint32_t) { mdi_->cascadeSubWindows(); });
  m.On(ID_WINDOW_TILE_HORZ, [this](uint32_t) { mdi_->tileSubWindows(); });
}

}  // namespace ide
