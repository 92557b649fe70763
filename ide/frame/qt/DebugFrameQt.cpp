// The main frame's debugger over the Qt frame.
#include "ide/frame/qt/DebugFrameQt.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "debug/engine/ModuleClass.h"
#include "ide/project/PrjInfo.h"
#include "ide/debugger/DebugDialogs.h"
#include "ide/debugger/qt/DebugDialogsQt.h"
#include "ide/frame/qt/CpuFrame.h"
#include "ide/debugger/qt/CpuView.h"
#include "ide/debugger/qt/DebugBars.h"
#include "ide/editor/ChildFrame.h"
#include "ide/editor/SampleView.h"
#include "ide/shell/core/CommandIds.h"
#include "ide/shell/qt/OutputBar.h"

namespace ide {

namespace {

// EditorMenuInPlace compares this id with the data of the second menu's first item to recognise
// the editor's menu.
constexpr uint32_t kUndo = 57643;

// Brings two spellings of one file to the same text, so that paths can be compared as strings:
// "/p/src/../a.c" becomes "/p/a.c" when no link is involved. The error-code overload reports a
// failure as an empty path, and the path then comes back as it was given.
std::string Canonical(const std::string& path) {
  std::error_code ignored;
  std::filesystem::path p = std::filesystem::weakly_canonical(path, ignored);
  return p.empty() ? path : p.string();
}

// Header texts for the plain list that FillBar makes in its default branch; the number of strings
// is the number of columns.
QStringList ColumnsOf(DebugWindowKind kind) {
  switch (kind) {
    case DebugWindowKind::Trace: return {"Address", "Instruction", "Source"};
    case DebugWindowKind::Stack: return {"Address", "Function"};
    case DebugWindowKind::Variables:
    case DebugWindowKind::Watch: return {"Name", "Value", "Type"};
    case DebugWindowKind::Target:
    case DebugWindowKind::TargetCategory: return {"Register", "Value"};
    default: return {"Address", "Bytes"};
  }
}

}  // namespace

// Keeps the user's clicks and keys back while the base class waits. HoldUserInput hands back the
// earlier state, and that state is restored instead of a plain false, so a wait inside another
// hold does not end the outer one.
bool CQtDebugWorker::Wait(std::chrono::milliseconds deadline) {
  const bool held = QtUiThread().HoldUserInput(true);
  const bool ended = CDebugThreadWorker::Wait(deadline);
  QtUiThread().HoldUserInput(held);
  return ended;
}

// Same hold as in Wait, with the earlier state put back once the worker has stopped.
void CQtDebugWorker::Stop() {
  const bool held = QtUiThread().HoldUserInput(true);
  CDebugThreadWorker::Stop();
  QtUiThread().HoldUserInput(held);
}

// Ties this object to the frame as source debugger and as command target and fills the host
// structures the debug windows call back through. The destructor undoes the registrations, so a
// new one made here needs its counterpart there.
CDebugFrameQt::CDebugFrameQt(CIdeApp& app, CMainFrame& frame)
    : app_(app), frame_(frame), controller_(*this, worker_, *app.GetDebugOptions()) {
  frame_.SetSourceDebugger(this);
  // The list windows get a call instead of a pointer, because the debugger can be null and can
  // differ from one moment to the next.
  listHost_.debugger = [this] { return controller_.Debugger(); };
  listHost_.valueEntry = &windowHost_;
  listHost_.prompt = &app_.Prompt();
  // A value written to the target can change what the other windows show, so a write from one of
  // them refreshes them all.
  listHost_.targetWritten = [this] { controller_.RefreshDebugWindows(); };
  listHost_.windowFont = [this](int category) -> std::optional<QFont> {
    LOGFONT font;
    // GetWindowFont refuses a category outside its range; the caller then gets no font at all
    // instead of an unfilled LOGFONT.
    if (!windowHost_.GetWindowFont(category, font)) return std::nullopt;
    return FontFromLogFont(font);
  };
  // The CPU window's template, the application's second (resource 4002):
  // its documents know the session's debugger, its windows are made here.
  if (CpuTemplate() == nullptr)
    app_.DocManager().AddDocTemplate(
        std::make_unique<CDocTemplate>(IDR_MAINFRAME, [] { return std::make_unique<CCpuDoc>(); }));
  // The three calls create, activate and destroy the window of a CPU document. Activation finds
  // the window by the address of its document. They all capture this object, which is why the
  // destructor replaces them with an empty set.
  CpuTemplate()->SetFrames({[this](CDocument& d) { return CreateCpuFrame(d); },
                            [this](CDocument& d) {
                              for (QMdiSubWindow* sub : frame_.MdiArea()->subWindowList())
                                if (auto* f = qobject_cast<CCpuFrame*>(sub); f && &f->Document() == &d)
                                  frame_.MdiArea()->setActiveSubWindow(f);
                            },
                            [this](CDocument& d) { DestroyCpuFrame(d); }});
  // The environment options changed: the debug windows' fonts follow.
  connect(&frame_, &CMainFrame::windowFontsRefreshed, this, &CDebugFrameQt::RefreshWindowFonts);
  // The project is read anew at each request, so opening or changing a project needs no notice to
  // the controller.
  controller_.SetProjectSource([this] { return ProjectOf(app_.Project()); });
  controller_.SetStatusText(this);
  frame_.AddCommandTarget(this);
  // The frame rebuilds its menu when another window becomes active; the
  // debug menus get their View items back.
  connect(frame_.MdiArea(), &QMdiArea::subWindowActivated, this, [this] {
    // Outside a session the View items of the debug bars are not maintained, so a change of window
    // needs no rebuild.
    if (controller_.IsDebugSessionActive()) UpdateDebugMenus();
  });
  // Set only when the action has no shortcut yet. SetDebugKeys later takes this key away for the
  // length of a session and gives it back.
  if (QAction* stopBuild = frame_.Action(32805); stopBuild && stopBuild->shortcuts().isEmpty())
    stopBuild->setShortcut(QKeySequence("Ctrl+Break"));
}

// The order matters. The session ends while bars and windows still exist, and the CPU documents
// close while their callbacks can still reach DestroyCpuFrame; only then are the callbacks
// cleared. The bars are children of the main frame and would outlive this object, with callbacks
// into its hosts, so they are deleted here.
CDebugFrameQt::~CDebugFrameQt() {
  if (controller_.IsDebugSessionActive()) controller_.OnStopDebug();
  if (CDocTemplate* cpu = CpuTemplate()) {
    for (CDocument* doc : cpu->Documents()) cpu->CloseDocument(doc);
    cpu->SetFrames({});
  }
  DestroyDebugBars();
  frame_.RemoveCommandTarget(this);
  frame_.SetSourceDebugger(nullptr);
}

// With a project record the program comes from it; the host's own open state is passed along,
// since a record can exist while no project is open.
DebugProject CDebugFrameQt::ProjectOf(IProjectHost& host) {
  // The program and its format come from the project record.
  if (const CPrjInfo* record = host.ProjectRecord()) return DebugProjectOf(*record, host.IsProjectOpen());
  DebugProject p;
  p.open = false;  // a host without a record names no program
  return p;
}

// ---- commands ----

bool CDebugFrameQt::OnCmdMsg(uint32_t id, CmdMsg kind, CCmdUI* ui) {
  // Serves both kinds of message: an update asks for the enabled and checked state, a command runs
  // the work. True means the id was handled here; false passes it on to the next target.
  const bool session = controller_.IsDebugSessionActive();
  // Shared answer for the cases below. A command runs its work without looking at `enabled`, which
  // matters for updates alone, so work that depends on a session must test for it itself, as
  // OnDebugMode does.
  auto answer = [&](bool enabled, bool checked, const std::function<void()>& run) {
    if (kind == CmdMsg::Command) run();
    if (kind == CmdMsg::Update && ui != nullptr) {
      ui->Enable(enabled);
      ui->SetCheck(checked);
    }
    return true;
  };
  switch (id) {
    case 32951:  // "&Environment...": not during a build or a session; the frame runs it
      if (kind != CmdMsg::Update || ui == nullptr) return false;
      ui->Enable(!session && !IsBuildRunning());
      return true;
    case ID_BP_AT: return answer(session, false, [this] { OnBreakpointAt(); });
    case ID_OPT_COMMUNICATION:
      return answer(controller_.OnUpdateCommunication(), false, [this] { OnCommunication(); });
    // Enabled without a session too: the dialog may be opened then, but OnDebugMode applies its
    // result only during a session.
    case ID_OPT_DEBUG_MODE: return answer(true, false, [this] { OnDebugMode(); });
    case ID_OPT_CHIP: return answer(session, false, [this] { OnChip(); });
    case ID_DBG_VIEW_CPU:
      // Can be chosen at any time, and is checked while the controller counts a CPU window as
      // open.
      return answer(true, controller_.IsCpuWindowOpen(), [this] { controller_.OnViewCpu(); });
    default: break;
  }
  // The reason is brought up to date whenever the item's state is asked for. This does not answer
  // the message; the controller still does so just below.
  if (id == ID_DBG_START && kind == CmdMsg::Update) ShowWhyStartDebugIsGreyed();
  // An empty optional means the controller does not know the id, and the bar items are tried next;
  // a false value means it knows the command and wants it greyed.
  if (std::optional<bool> enabled = controller_.CommandEnabled(id))
    return answer(*enabled, false, [this, id] { controller_.ExecuteCommand(id); });
  // The View items of the debug bars.
  const bool memoryItem = id == ID_VIEW_MEMORY || (id >= 34077 && id <= 34101);
  // Both id ranges include their ends. An id inside them is claimed even while no bar for it
  // exists, and the answer below then greys it, because a missing bar makes `enabled` false.
  const bool barItem = memoryItem || id == ID_VIEW_TARGET || (id >= 32782 && id <= 32797) || id == ID_VIEW_TRACE ||
                       id == ID_VIEW_VARIABLES || id == ID_VIEW_STACK || id == ID_VIEW_WATCH_BAR;
  if (!barItem) return false;
  CDebugBar* bar = BarOfViewCommand(id);
  return answer(session && bar != nullptr, bar != nullptr && bar->isVisible(), [this, id] { ToggleBar(id); });
}

// Puts the reason for a refused start into the action's status tip. The action's own tip is kept
// at the first call and comes back as soon as there is no reason to give.
void CDebugFrameQt::ShowWhyStartDebugIsGreyed() {
  QAction* start = frame_.Action(ID_DBG_START);
  if (start == nullptr) return;
  // A flag marks the tip as kept, since the action's own tip may itself be empty. Keeping it again
  // later would store a refusal text as if it were the original.
  if (!startTipKept_) {
    startTip_ = start->statusTip();
    startTipKept_ = true;
  }
  // During a session no reason is looked up, so the action's own tip is shown.
  const std::string why = controller_.IsDebugSessionActive() ? std::string() : StartDebugRefusal(controller_.Project());
  start->setStatusTip(why.empty() ? startTip_ : QString::fromStdString(why));
}

// Shows a hidden bar or hides a shown one; an id whose bar has not been made does nothing.
void CDebugFrameQt::ToggleBar(uint32_t id) {
  CDebugBar* bar = BarOfViewCommand(id);
  if (bar == nullptr) return;
  // isHidden tells the bar's own state. isVisible would also be false while a parent window is not
  // shown, and the toggle would then go the wrong way.
  bar->setVisible(bar->isHidden());
  // A bar shown into the bottom row too narrow for its value column (the
  // name column alone is 200 pixels) gets its share of the row.
  if (!bar->isHidden() && !bar->isFloating() && frame_.dockWidgetArea(bar) == Qt::BottomDockWidgetArea)
    QTimer::singleShot(0, this, [this, shown = QPointer<CDebugBar>(bar)] {
      // The new width is known only after the layout has run, hence the delay by one turn of the
      // event loop. The guarded pointer covers a bar deleted or hidden in between. A bar 250
      // pixels wide has the row shared out, one of 300 stays as it is.
      if (shown && !shown->isHidden() && shown->width() < 300) ShareBottomRow();
    });
}

// Translates a View command to its bar. The result is null while the bar has not been made, and
// callers must test for that.
CDebugBar* CDebugFrameQt::BarOfViewCommand(uint32_t id) const {
  // The one-space bars carry control ids of their own (12021, 12020).
  if (id == ID_VIEW_MEMORY) return memory_;
  if (id == ID_VIEW_TARGET) return target_;
  return BarById(id);
}

// Looks through the bars that exist now, so null means "not made yet" as well as "unknown id".
CDebugBar* CDebugFrameQt::BarById(uint32_t id) const {
  for (CDebugBar* b : Bars())
    if (b->GetId() == id) return b;
  return nullptr;
}

// ---- menus, keys, toolbar ----

bool CDebugFrameQt::EditorMenuInPlace() const {
  // The menu is recognised by its content, not by a stored id: the second menu must open with the
  // undo command. A bar with fewer than two menus, an entry without a pop-up and an empty pop-up
  // all count as "not in place".
  const QList<QAction*> menus = frame_.menuBar()->actions();
  if (menus.size() < 2 || menus[1]->menu() == nullptr) return false;
  const QList<QAction*> items = menus[1]->menu()->actions();
  return !items.isEmpty() && items[0]->data().toUInt() == kUndo;
}

// The frame's menu goes in first, because UpdateDebugMenus searches the menu bar for the View menu
// it changes. 4150 and 4151 are the two menus of a session; any other id brings the editing keys
// back.
void CDebugFrameQt::InstallMenu(uint32_t menuId) {
  frame_.InstallMenu(menuId);
  SetDebugKeys(menuId == 4150 || menuId == 4151);
  if (menuId == 4150 || menuId == 4151) UpdateDebugMenus();
}

void CDebugFrameQt::SetDebugKeys(bool session) {
  // While debugging: F5 Go, F7 Step Into, F8 Step Over, F4 Run to cursor,
  // Alt+F2 Restart, Ctrl+Break Break, F2 Toggle; else the frame's own keys
  // (F10 and F7 Build, Ctrl+Break Stop Build).
  static const std::pair<uint32_t, const char*> kDebugKeys[] = {
      {32775, "F5"}, {32772, "F7"}, {32773, "F8"}, {32776, "F4"}, {32780, "Alt+F2"}, {33077, "Ctrl+Break"},
      {33088, "F2"}};
  static const std::pair<uint32_t, const char*> kEditKeys[] = {{32805, "Ctrl+Break"}};
  // The saved shortcuts double as the state: as long as the map holds entries, the debug keys are
  // in force. Changing from menu 4150 to 4151 therefore returns at once, and the debug keys are
  // not saved over the frame's own.
  const bool inSession = !savedKeys_.empty();
  if (session == inSession) return;
  if (session) {
    // Besides the seven debug commands, 32800 and 32805 lose their keys for the session. Qt treats
    // one sequence on two enabled actions as ambiguous and triggers neither, so the build keys
    // have to go before the debug keys are set.
    for (uint32_t id : {32775u, 32772u, 32773u, 32776u, 32780u, 33077u, 33088u, 32800u, 32805u})
      if (QAction* a = frame_.Action(id)) {
        // Saved before clearing, and saved even when the action has no shortcut, so that the
        // restore below removes the debug key from it again.
        savedKeys_[id] = a->shortcuts();
        a->setShortcuts({});
      }
    for (const auto& [id, key] : kDebugKeys)
      if (QAction* a = frame_.Action(id)) a->setShortcut(QKeySequence(key));
  } else {
    for (const auto& [id, keys] : savedKeys_)
      if (QAction* a = frame_.Action(id)) a->setShortcuts(keys);
    // Emptying the map is what marks the session's keys as gone; left filled, the next session
    // would not get its keys.
    savedKeys_.clear();
    // Gives the key only to an action that came back without any, so a shortcut of its own is
    // kept.
    for (const auto& [id, key] : kEditKeys)
      if (QAction* a = frame_.Action(id); a && a->shortcuts().isEmpty()) a->setShortcut(QKeySequence(key));
  }
}

void CDebugFrameQt::ShowDebugToolbar(bool show) {
  if (QToolBar* bar = frame_.ToolBar("Debug")) bar->setVisible(show);
}

// Swaps the shell's register tab for the session's live list and back. It may be called repeatedly
// in a session: once the list exists, it stays. At the end the list goes first, and after that the
// workspace bar updates its own tab.
void CDebugFrameQt::UpdateRegistersTab(bool session) {
  QTabWidget* tabs = frame_.WorkspaceBar()->Tabs();
  if (!session && registers_.view) {
    // Unregistered before the view is deleted, so that a refresh of the debug windows cannot reach
    // a view that is gone.
    controller_.Windows().Unregister(&registers_);
    // removeTab takes the page out without deleting it, so the view needs the explicit delete, and
    // the null pointer afterwards tells the next session to make a new one.
    tabs->removeTab(tabs->indexOf(registers_.view));
    delete registers_.view;
    registers_.view = nullptr;
  }
  frame_.WorkspaceBar()->UpdateRegistersTab(session);
  // Back to the project tree when the session ends (not the tab beside it).
  if (!session) tabs->setCurrentIndex(0);
  if (!session || registers_.view) return;
  // The shell's tab gets the register list of the session in its place.
  QTreeWidget* shell = frame_.WorkspaceBar()->RegisterList();
  const int index = shell ? tabs->indexOf(shell) : -1;
  if (index < 0) return;
  // The icon is read while the old tab still exists, for the new tab takes its place and its look.
  const QIcon icon = tabs->tabIcon(index);
  registers_.view = new CRegisterListView(registers_.list, listHost_, tabs);
  registers_.view->setObjectName("12017");
  // The "Register Window" font of the environment options.
  if (LOGFONT font; windowHost_.GetWindowFont(kRegisterWindow, font))
    registers_.view->setFont(FontFromLogFont(font));
  else
    registers_.view->setFont(shell->font());
  // The shell's list is only taken out and hidden; it still belongs to the workspace bar. Removing
  // it first leaves `index` as the right place for the insertion.
  tabs->removeTab(index);
  shell->hide();
  tabs->insertTab(index, registers_.view, icon, "Registers");
  // Marked as not filled, so that the refresh below starts from an empty list.
  registers_.filled = false;
  registers_.hasProgram = [this] { return controller_.Debugger() != nullptr; };
  registers_.RefreshDebugWindow();
  // Registered last, when view, font and program test are in place, because from here on the
  // controller's refreshes reach it.
  controller_.Windows().Register(DebugWindowKind::Registers, &registers_);
}

QMenu* CDebugFrameQt::ViewMenu() const {
  // From the last menu to the first: the one whose item 12 is "T&race".
  const QList<QAction*> menus = frame_.menuBar()->actions();
  // The size test comes before the index, so short menus are passed over. Null means that no
  // session menu is installed, and UpdateDebugMenus then leaves the menu bar alone.
  for (auto it = menus.rbegin(); it != menus.rend(); ++it) {
    QMenu* m = (*it)->menu();
    if (m == nullptr) continue;
    const QList<QAction*> items = m->actions();
    if (items.size() > 12 && items[12]->data().toUInt() == ID_VIEW_TRACE) return m;
  }
  return nullptr;
}

// Fits items 6 and 10 of the View menu to the options for one or several spaces. Each is replaced
// one for one, which keeps the positions of the others; ViewMenu depends on that, as it knows the
// menu by its item 12.
void CDebugFrameQt::UpdateDebugMenus() {
  // A menu found here has at least 13 items, so the direct reads of items 6 and 10 below stay
  // within the list.
  QMenu* view = ViewMenu();
  if (view == nullptr) return;
  const CDebugOptions& o = *app_.GetDebugOptions();
  auto replace = [view](int index, QAction* with) {
    QList<QAction*> items = view->actions();
    // Without a replacement the old item stays, so a missing frame action cannot shift the
    // positions behind it.
    if (with == nullptr || index >= items.size()) return;
    QAction* old = items[index];
    // The item already in place stays (inserting it before itself and
    // removing it would drop it).
    if (old == with) return;
    // Inserted before the old item is removed, since that item marks the position.
    view->insertAction(old, with);
    view->removeAction(old);
    // A pop-up from an earlier call has no command id in its data and is no longer needed, so it
    // is deleted from the event loop. An action that carries an id belongs to the frame or to this
    // object and is kept for later use.
    if (old->menu() != nullptr && old->data().toUInt() == 0) old->menu()->deleteLater();
  };
  // Item 6: "&Memory", one item or a pop-up of the spaces.
  QString memoryText = view->actions()[6]->text();
  if (o.memoryInOneSpace) {
    replace(6, frame_.Action(ID_VIEW_MEMORY));
  } else {
    auto* popup = new QMenu(memoryText, view);
    QMenu* space = nullptr;
    std::string current;
    for (const MemorySpaceBar& b : MemorySpaceBars(o.memoryCopies)) {
      // The part before the first underscore names the space: a title of the form "Name_2" gives
      // "Name". Without an underscore find returns npos, and substr then yields the whole title.
      const std::string name = b.title.substr(0, b.title.find('_'));
      QAction* a = frame_.Action(b.id);
      if (a == nullptr) continue;
      // With one copy of each space there is nothing to group, and the items go straight into the
      // pop-up.
      if (o.memoryCopies == 1) {
        popup->addAction(a);
        continue;
      }
      // A new submenu starts when the name differs from the one before, so bars of one space must
      // follow each other in the list; otherwise that space would get a second submenu.
      if (name != current) {
        space = popup->addMenu("&" + QString::fromStdString(name));
        current = name;
      }
      space->addAction(a);
    }
    replace(6, popup->menuAction());
  }
  // Item 10: "Tar&get", one item or a pop-up of the register categories.
  QString targetText = view->actions()[10]->text();
  if (o.targetInOneSpace) {
    replace(10, frame_.Action(ID_VIEW_TARGET));
  } else {
    auto* popup = new QMenu(targetText, view);
    for (const TargetCategoryBar& c : TargetCategoryBars(controller_.Debugger())) {
      // A reference into the map: a new id gives a null entry, filled just below. The actions are
      // children of this object and not of the pop-up, so they survive when a later call deletes
      // the pop-up.
      QAction*& a = categoryActions_[c.id];
      if (a == nullptr) {
        a = new QAction(QString::fromStdString(c.name), this);
        a->setData(c.id);
        a->setCheckable(true);
        // Tied to triggered and not to toggled: setChecked emits only the latter, so the check
        // marks can be set from here without toggling the bar.
        connect(a, &QAction::triggered, this, [this, id = c.id] { ToggleBar(id); });
      }
      a->setChecked(BarById(c.id) != nullptr && BarById(c.id)->isVisible());
      popup->addAction(a);
    }
    // Each item is checked while its window shows, as the other View items are.
    connect(popup, &QMenu::aboutToShow, this, [this, popup] {
      // Bars can be shown, hidden or remade while the menu is closed, so the marks are read again
      // each time it opens. An id without a bar is unchecked.
      for (QAction* a : popup->actions()) {
        CDebugBar* bar = BarById(a->data().toUInt());
        a->setChecked(bar != nullptr && bar->isVisible());
      }
    });
    replace(10, popup->menuAction());
  }
}

// ---- bars and layouts ----

CDebugBar* CDebugFrameQt::MakeBar(const std::string& title, uint32_t id, DebugWindowKind kind, BarSide side, int w,
                                  int h) {
  // The ampersand marks a menu shortcut and has no place in the bar's name.
  QString name = QString::fromStdString(title).remove('&');
  auto* bar = new CDebugBar(name, id, kind, &frame_, &controller_.Windows());
  // The content goes in before the size is set and before the bar is docked, so the dock area lays
  // out a bar that already has its widget.
  FillBar(bar, kind, id);
  bar->resize(w, h);
  // Docked, never floated: a first session shows no window over the source.
  frame_.addDockWidget(side == BarSide::Right ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea, bar);
  frame_.resizeDocks({bar}, {w}, Qt::Horizontal);  // its default width beside the others
  return bar;
}

// Returns a copy of the list, so a caller may delete bars while walking it, as DestroyDebugBars
// does. The single memory and target bars are included only when they exist, so no entry is null.
std::vector<CDebugBar*> CDebugFrameQt::Bars() const {
  std::vector<CDebugBar*> all = fixed_;
  if (memory_) all.push_back(memory_);
  if (target_) all.push_back(target_);
  all.insert(all.end(), memorySpace_.begin(), memorySpace_.end());
  all.insert(all.end(), targetCategory_.begin(), targetCategory_.end());
  return all;
}

// Finds a bar by its object name; null when no existing bar has it.
CDebugBar* CDebugFrameQt::Bar(const std::string& name) const {
  for (CDebugBar* b : Bars())
    if (b->objectName().toStdString() == name) return b;
  return nullptr;
}

// Stores the frame's arrangement under the given section, with the names of all tool bars and dock
// windows beside it. Qt keys the saved state by object name, so a renamed bar loses its stored
// place.
void CDebugFrameQt::SaveFrameLayout(const char* section) {
  IProfile& profile = app_.Profile();
  QByteArray state = frame_.saveState();
  profile.WriteProfileBinary(section, "State", std::vector<uint8_t>(state.begin(), state.end()));
  std::vector<std::string> names;
  for (QToolBar* b : frame_.findChildren<QToolBar*>()) names.push_back(b->objectName().toStdString());
  for (QDockWidget* b : frame_.findChildren<QDockWidget*>()) names.push_back(b->objectName().toStdString());
  profile.WriteProfileString(section, "BarNames", JoinBarNames(names));
}

// Turns the editing layout into the debugging one. The editing layout is stored before any debug
// bar is made or shown, so it stays free of them. Bars are made at the first need and only hidden
// afterwards, and a later session finds them again.
int CDebugFrameQt::SwitchToDebugLayout() {
  IProfile& profile = app_.Profile();
  SaveFrameLayout(kEditLayoutSection);
  // Runs parallel to FixedDebugBars(): entry i gives the kind of spec i. A change to the order or
  // number of the specs needs the same change here.
  const DebugWindowKind kinds[] = {DebugWindowKind::Trace, DebugWindowKind::Variables, DebugWindowKind::Watch,
                                   DebugWindowKind::Stack};
  for (std::size_t i = 0; i < FixedDebugBars().size(); ++i) {
    const DebugBarSpec& spec = FixedDebugBars()[i];
    // The bars are added in the order of the specs, so the size of fixed_ tells whether bar i
    // exists and the index below is valid.
    if (fixed_.size() <= i)
      fixed_.push_back(MakeBar(spec.title, spec.id, kinds[i], spec.side, spec.width, spec.height));
    fixed_[i]->LoadDebugState(profile);
  }
  QTabWidget* tabs = frame_.WorkspaceBar()->Tabs();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == "Registers") tabs->setCurrentIndex(i);
  // Noted before the debugging layout touches these two bars; SwitchToEditLayout gives them this
  // visibility back.
  workspaceShown_ = !frame_.WorkspaceBar()->isHidden();
  outputShown_ = !frame_.OutputBar()->isHidden();
  UpdateDebugMenus();
  ArrangeDebugBars();
  if (memory_) memory_->LoadDebugState(profile);
  if (target_) target_->LoadDebugState(profile);
  for (CDebugBar* b : memorySpace_) b->LoadDebugState(profile);
  for (CDebugBar* b : targetCategory_) b->LoadDebugState(profile);
  // Comes after all bars are made, since a stored arrangement can only place bars that exist.
  const bool layoutLoaded = frame_.VerifyBarState(kDebugLayoutSection);
  frame_.WorkspaceBar()->LoadStateFrom(profile, DebugBarName(kDebugSpaceName));
  frame_.OutputBar()->LoadStateFrom(profile, DebugBarName(kDebugOutputName));
  // The bars the one-space options do not choose stay hidden.
  const CDebugOptions& o = *app_.GetDebugOptions();
  // The layout may have been stored while the options were set the other way, so bars of the form
  // not chosen are hidden once more after loading.
  if (memory_ && !o.memoryInOneSpace) memory_->hide();
  if (target_ && !o.targetInOneSpace) target_->hide();
  for (CDebugBar* b : memorySpace_) if (o.memoryInOneSpace) b->hide();
  for (CDebugBar* b : targetCategory_) if (o.targetInOneSpace) b->hide();
  // Without a stored debugging layout the bars docked beside the output bar
  // would be too narrow to show a value: the row is shared evenly.
  if (!layoutLoaded) QTimer::singleShot(0, this, [this] { ShareBottomRow(); });
  return 1;
}

// Gives the docked, shown bars of the bottom row equal widths: a frame of 1200 pixels with four
// bars asks for 300 each. The floor of 100 applies in a narrow frame, where 600 pixels and eight
// bars would give 75. A single bar has nothing to share.
void CDebugFrameQt::ShareBottomRow() {
  QList<QDockWidget*> row;
  for (QDockWidget* b : frame_.findChildren<QDockWidget*>())
    if (!b->isHidden() && !b->isFloating() && frame_.dockWidgetArea(b) == Qt::BottomDockWidgetArea) row.push_back(b);
  if (row.size() < 2) return;
  const int each = std::max(100, frame_.width() / static_cast<int>(row.size()));
  frame_.resizeDocks(row, QList<int>(row.size(), each), Qt::Horizontal);
}

// The reverse of SwitchToDebugLayout. The debugging layout is stored first, while its bars are
// still showing; after hiding them it would be stored as empty.
void CDebugFrameQt::SwitchToEditLayout() {
  IProfile& profile = app_.Profile();
  SaveFrameLayout(kDebugLayoutSection);
  for (CDebugBar* b : Bars()) {
    // Saved before it is hidden, so that the next session learns whether the bar was shown.
    b->SaveDebugState(profile);
    b->hide();
  }
  // Stored under the debugging name before the visibility from before the session is restored, so
  // the two layouts keep separate states for this bar.
  frame_.WorkspaceBar()->SaveStateAs(profile, DebugBarName(kDebugSpaceName));
  frame_.WorkspaceBar()->setVisible(workspaceShown_);
  frame_.OutputBar()->SaveStateAs(profile, DebugBarName(kDebugOutputName));
  frame_.OutputBar()->setVisible(outputShown_);
  // Restored last, when the debug bars are already hidden and both shell bars have their earlier
  // visibility.
  frame_.VerifyBarState(kEditLayoutSection);
  frame_.statusBar()->clearMessage();
  MarkSourceViews();  // the PC and breakpoint marks go with the session
}

void CDebugFrameQt::ArrangeDebugBars() {
  ArrangeMemoryBars();
  ArrangeTargetBars();
}

// Makes the memory bars the options call for. Bars of the other form are saved and hidden but not
// deleted, so a change of option back and forth keeps their content and places.
void CDebugFrameQt::ArrangeMemoryBars() {
  IProfile& profile = app_.Profile();
  const CDebugOptions& o = *app_.GetDebugOptions();
  if (o.memoryInOneSpace) {
    for (CDebugBar* b : memorySpace_) {
      b->SaveDebugState(profile);
      b->hide();
    }
    if (memory_ == nullptr) {
      const DebugBarSpec& s = MemoryBarSpec();
      memory_ = MakeBar(s.title, s.id, DebugWindowKind::Memory, s.side, s.width, s.height);
    }
    return;
  }
  if (memory_) {
    memory_->SaveDebugState(profile);
    memory_->hide();
  }
  for (const MemorySpaceBar& b : MemorySpaceBars(o.memoryCopies)) {
    // Only ids without a bar get a new one, so raising the number of copies adds the missing bars
    // and leaves the others alone.
    if (BarById(b.id) != nullptr) continue;
    memorySpace_.push_back(MakeBar(b.title, b.id, DebugWindowKind::MemorySingle, BarSide::Bottom, 400, 100));
  }
}

// Returns true only when bars were really deleted; they then have to be made again by
// ArrangeTargetBars and given their stored states.
bool CDebugFrameQt::DropTargetBarsOfAnotherChip() {
  // Bars made for another chip's register categories (an earlier
  // session's, or before Debug > Chip...) go, their places kept, so that
  // they are made again for this chip's.
  TDebugClass* device = controller_.Debugger();
  // Without a debugger the chip's categories cannot be read, and the existing bars stay.
  if (device == nullptr) return false;
  std::vector<std::pair<std::string, uint32_t>> categories;
  for (const TargetCategoryBar& c : TargetCategoryBars(device)) categories.emplace_back(c.name, c.id);
  // Names and ids are compared in order, so a category that is renamed, moved, added or dropped
  // counts as a difference.
  if (categories == targetCategories_) return false;
  // The list is noted even when no bar exists yet. The first session thus returns false below, and
  // its bars are made for the list just stored.
  targetCategories_ = std::move(categories);
  if (target_ == nullptr && targetCategory_.empty()) return false;
  IProfile& profile = app_.Profile();
  if (target_ != nullptr) target_->SaveDebugState(profile);
  for (CDebugBar* b : targetCategory_) b->SaveDebugState(profile);
  // Deleted only after their states are written, since the bar itself holds them. The pointer is
  // nulled and the list emptied because Bars() would otherwise hand out dead bars.
  delete target_;
  target_ = nullptr;
  for (CDebugBar* b : targetCategory_) delete b;
  targetCategory_.clear();
  return true;
}

void CDebugFrameQt::ArrangeTargetBars() {
  IProfile& profile = app_.Profile();
  const CDebugOptions& o = *app_.GetDebugOptions();
  // The result is not needed here: dropped bars leave target_ null and the category list empty,
  // and the tests below make them again.
  DropTargetBarsOfAnotherChip();
  if (o.targetInOneSpace) {
    for (CDebugBar* b : targetCategory_) {
      b->SaveDebugState(profile);
      b->hide();
    }
    if (target_ == nullptr) {
      const DebugBarSpec& s = TargetBarSpec();
      target_ = MakeBar(s.title, s.id, DebugWindowKind::Target, s.side, s.width, s.height);
    }
    return;
  }
  if (target_) {
    target_->SaveDebugState(profile);
    target_->hide();
  }
  if (!targetCategory_.empty()) return;  // made for this chip's categories
  // Docked at the right, one below the other: floated, they would stand
  // over the source and over each other.
  for (const TargetCategoryBar& c : TargetCategoryBars(controller_.Debugger()))
    targetCategory_.push_back(MakeBar(c.name, c.id, DebugWindowKind::TargetCategory, BarSide::Right, 300, 100));
}

void CDebugFrameQt::DestroyDebugBars() {
  // Bars() gives a copy, so deleting while walking it is sound; the members it was built from
  // still hold the old pointers and are cleared right after.
  for (CDebugBar* b : Bars()) delete b;
  fixed_.clear();
  memorySpace_.clear();
  targetCategory_.clear();
  targetCategories_.clear();
  memory_ = target_ = nullptr;
}

// ---- output, boxes, status ----

void CDebugFrameQt::SelectOutputTab(int tab) { frame_.OutputBar()->SelectTab(tab); }

void CDebugFrameQt::AddOutputText(int tab, const std::string& line) { frame_.OutputBar()->AddText(tab, line); }

void CDebugFrameQt::ShowErrorBox(const std::string& text) {
  PromptRequest r;
  r.text = text;
  r.icon = PromptIcon::Error;
  app_.Prompt().Ask(r);
}

void CDebugFrameQt::SetMessageText(const std::string& text) {
  // The worker's progress comes from its own thread.
  QString t = QString::fromStdString(text);
  // The text is captured by value because this call returns before the message is shown. With the
  // status bar as receiver the work runs in that object's thread.
  QMetaObject::invokeMethod(frame_.statusBar(), [this, t] { frame_.statusBar()->showMessage(t); },
                            Qt::QueuedConnection);
}

void CDebugFrameQt::UpdatePanes() {
  auto set = [this](uint32_t id, const std::string& text) {
    // An id without a pane in the status bar is passed over.
    if (QLabel* pane = frame_.StatusPane(id)) pane->setText(QString::fromStdString(text));
  };
  set(147, controller_.ModePaneText());
  CDocument* doc = frame_.ActiveDocument();
  auto* sample = dynamic_cast<CSampleDoc*>(doc);
  set(148, controller_.ReadOnlyPaneText(sample != nullptr && controller_.IsDebugSessionActive()));
  set(150, controller_.ChipPaneText());
  set(151, controller_.RunStatePaneText());
  set(153, controller_.PCPaneText());
}

void CDebugFrameQt::DebugStateChanged() {
  UpdatePanes();
  frame_.NotifyDebugStateChanged();
}

// Runs the command from the event loop, after the code that asked for it has returned. With this
// object as context, Qt drops the command if the object is destroyed first.
void CDebugFrameQt::PostCommand(uint32_t id) {
  QTimer::singleShot(0, this, [this, id] { frame_.ExecuteCommand(id); });
}

// Runs slow work on a thread of its own while the user-interface thread goes on serving events
// with the user's input held. It returns only when the work has ended. The work must not touch
// widgets, which Qt allows on the user-interface thread alone.
void CDebugFrameQt::RunWhileServingEvents(const std::function<void()>& work) {
  // The work's end posts an empty call, which ends the wait at once. The
  // link's own time-outs end the work; the deadline is the outer bound,
  // after which the join waits for what is left of them.
  constexpr int kDeadlineMs = 30000;
  // Written by the worker and read by the waiting thread, hence atomic. Set before the empty call
  // is posted, so the wait finds it true when that call wakes it.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
    QtUiThread().Post([] {});
  });
  const bool held = QtUiThread().HoldUserInput(true);
  QtUiThread().RunUntil([&] { return done.load(); }, kDeadlineMs);
  QtUiThread().HoldUserInput(held);
  // Joined on both ways out, finished or past the 30000 ms deadline. The worker refers to `work`
  // and `done` by reference, so this function must not return before it ends; a deadline that
  // passes also lets input back in before the join.
  worker.join();
}

// ---- views ----

ActiveViewKind CDebugFrameQt::GetActiveViewKind() const {
  // Tells the controller what a command on the active window acts on. The CPU view is tested
  // first; a child window that holds neither kind counts as no debug view, as does having no
  // active child.
  QMdiSubWindow* sub = frame_.MdiArea()->activeSubWindow();
  if (sub == nullptr) return kNoDebugView;
  if (qobject_cast<CCpuView*>(sub->widget())) return kCpuView;
  if (CChildFrame::ActiveViewOf(sub->widget()) != nullptr) return kSourceView;
  return kNoDebugView;
}

// The address selected in the active CPU window; empty when the active child is something else,
// even if a CPU window is open behind it.
std::optional<unsigned long> CDebugFrameQt::CpuSelectedAddress() const {
  QMdiSubWindow* sub = frame_.MdiArea()->activeSubWindow();
  auto* cpu = sub ? qobject_cast<CCpuView*>(sub->widget()) : nullptr;
  if (!cpu) return std::nullopt;
  return static_cast<unsigned long>(cpu->Core().GetSelectedAddress());
}

// Empty when the active child is not a source view, so a caller can tell that apart from a line
// number.
std::optional<int> CDebugFrameQt::SourceClickedLine() const {
  QMdiSubWindow* sub = frame_.MdiArea()->activeSubWindow();
  auto* view = sub ? CChildFrame::ActiveViewOf(sub->widget()) : nullptr;
  if (view == nullptr) return std::nullopt;
  return view->GetClickedLine();
}

// An empty path stands for "no source view is active".
std::string CDebugFrameQt::SourceViewPath() const {
  QMdiSubWindow* sub = frame_.MdiArea()->activeSubWindow();
  auto* view = sub ? CChildFrame::ActiveViewOf(sub->widget()) : nullptr;
  return view ? view->GetDocument().GetPathName() : std::string();
}

// Marked after opening, because a view that has just been made carries no breakpoint or counter
// marks yet.
void CDebugFrameQt::OpenDocumentFile(const std::string& path) {
  app_.OpenDocumentFile(path);
  MarkSourceViews();
}

// The template is looked up at each call under the id the constructor registered it with. Callers
// test for null.
CDocTemplate* CDebugFrameQt::CpuTemplate() const { return app_.DocManager().FindTemplate(IDR_MAINFRAME); }

// Opens a document only when the template has none, so there is one CPU window at most through
// this path, and a second request changes nothing.
void CDebugFrameQt::OpenCpuWindow() {
  CDocTemplate* cpu = CpuTemplate();
  if (cpu != nullptr && cpu->Documents().empty()) cpu->OpenDocumentFile("");
}

// Makes document, frame and view work together; false when the document is not a CPU document, and
// then nothing has been made.
bool CDebugFrameQt::CreateCpuFrame(CDocument& document) {
  auto* doc = dynamic_cast<CCpuDoc*>(&document);
  if (doc == nullptr) return false;
  // The document gets a call and not a pointer, so it sees the debugger of the moment, which may
  // be null.
  doc->debugger = [this] { return controller_.Debugger(); };
  doc->SetTitle(doc->GetTitle());
  auto* frame = new CCpuFrame(*doc, frame_, [this] { return controller_.IsDebugSessionActive(); },
                              [this] { UpdateDebugMenus(); });
  auto* view = new CCpuView(windowHost_, app_.Prompt());
  frame->setWidget(view);
  doc->AddView(view);
  // Destroying the view clears the CPU-window-open flag.
  connect(view, &QObject::destroyed, this, [this] { controller_.CpuWindowClosed(); });
  // The view is already inside the frame when the frame joins the area. Activation, further down,
  // works through the area and needs the frame to be in it.
  frame_.MdiArea()->addSubWindow(frame);
  frame->resize(420, 360);
  // The cascade position is worked out from the frame's size, so the resize has to come first.
  frame->move(frame_.CascadePosition(frame->size()));
  frame->ActivateFrame(1);
  view->Refresh();
  view->setFocus();
  return true;
}

void CDebugFrameQt::DestroyCpuFrame(CDocument& document) {
  // subWindowList returns a copy, so removing the frame inside the loop does not disturb the walk.
  for (QMdiSubWindow* sub : frame_.MdiArea()->subWindowList()) {
    auto* frame = qobject_cast<CCpuFrame*>(sub);
    if (frame == nullptr || &frame->Document() != &document) continue;
    // Set first: closeEvent then takes the plain way out and does not ask the template to close a
    // document that is already closing.
    frame->Detach();
    // Taken out of the document before it is deleted, so that a later update of all views does not
    // reach a dead one.
    if (auto* view = qobject_cast<CCpuView*>(frame->widget())) document.RemoveView(view);
    // The view goes now (its flag with it); the frame once its events end.
    delete frame->widget();
    // Out of the area before OnClosed runs, which counts the remaining children to decide on the
    // menu. The frame itself is deleted later, from the event loop, as this call may come from one
    // of its own events.
    frame_.MdiArea()->removeSubWindow(frame);
    frame->OnClosed();
    frame->deleteLater();
  }
}

void CDebugFrameQt::CloseCpuWindows() {
  // "&Stop Debug" closes the CPU documents with their windows.
  if (CDocTemplate* cpu = CpuTemplate())
    for (CDocument* doc : cpu->Documents()) cpu->CloseDocument(doc);
}

void CDebugFrameQt::RedrawCpuWindow() {
  // The first view of the template's first document.
  CDocTemplate* cpu = CpuTemplate();
  if (cpu == nullptr || cpu->Documents().empty()) return;
  for (IDocView* view : cpu->Documents().front()->Views())
    if (auto* cpuView = dynamic_cast<CCpuView*>(view)) {
      cpuView->Refresh();
      return;
    }
}

// Collects the views through the template's documents and not through the child windows; a missing
// template gives an empty list.
std::vector<CCpuView*> CDebugFrameQt::CpuViews() const {
  std::vector<CCpuView*> views;
  if (CDocTemplate* cpu = CpuTemplate())
    for (CDocument* doc : cpu->Documents())
      for (IDocView* view : doc->Views())
        if (auto* cpuView = dynamic_cast<CCpuView*>(view)) views.push_back(cpuView);
  return views;
}

void CDebugFrameQt::RefreshWindowFonts() {
  // Passes the new fonts to bars, register list and CPU views. Hidden bars are skipped, and so are
  // bars without a font call, such as those FillBar gives the plain list.
  for (CDebugBar* bar : Bars())
    if (bar->isVisible() && bar->onFont) bar->onFont();
  if (registers_.view) {
    LOGFONT font;
    // If no font is available for the category, the list keeps the one it has.
    if (windowHost_.GetWindowFont(kRegisterWindow, font)) registers_.view->setFont(FontFromLogFont(font));
  }
  if (CDocTemplate* cpu = CpuTemplate())
    for (CDocument* doc : cpu->Documents()) doc->UpdateAllViews(nullptr, 0x1400);
}

void CDebugFrameQt::ShowPCInViews() {
  // Every CPU view: the code from the PC, the PC selected (F2 and Run to
  // cursor act on it).
  for (CCpuView* view : CpuViews()) view->ShowOrigin();
  MarkSourceViews();
}

void CDebugFrameQt::RefreshBreakpointMarks() {
  for (CCpuView* view : CpuViews()) view->RefreshBreakpointMarks();
  MarkSourceViews(false);  // the cursor stays where the user put it
}

void CDebugFrameQt::MarkSourceViews(bool goToPc) {
  // Each view asks for its marks again; with goToPc the one with the
  // program counter shows that line.
  for (QMdiSubWindow* sub : frame_.MdiArea()->subWindowList()) {
    for (CSampleView* view : CChildFrame::ViewsOf(sub->widget())) {
      view->RefreshBreakpoints();
      // A line of 0 means the counter is not in this view's source; such a view gets its marks
      // renewed but does not scroll.
      if (goToPc && view->GetPCLine() > 0) view->ShowPCLine(view->GetPCLine());
    }
  }
}

// Translates a source path to the engine's module number. 0 stands for "none": no debugger, no
// debug information, an empty path or a file that no module was built from.
unsigned short CDebugFrameQt::ModuleOf(const std::string& path) {
  TDebugClass* d = controller_.Debugger();
  if (d == nullptr || d->IsSLDExist() == 0 || path.empty()) return 0;
  const std::string file = Canonical(path);
  for (ModuleStruct* m = d->SLDModuleListHead(); m != nullptr; m = m->next) {
    std::string modulePath;
    // Both sides are brought to canonical form, since the debug information may spell the path
    // differently. A module whose path cannot be read is passed over.
    if (d->GetModulePath(m->moduleId, modulePath) == EC_OK && Canonical(modulePath) == file) return m->moduleId;
  }
  return 0;
}

bool CDebugFrameQt::IsLineExecutable(int line, unsigned short module) {
  TDebugClass* d = controller_.Debugger();
  if (d == nullptr || d->IsSLDExist() == 0 || line <= 0 || line > 0xFFFF) return false;
  // Every line with code is marked, also each of several lines that share
  // one address: a breakpoint can be set on any of them.
  return d->HasLineCode(static_cast<unsigned short>(line), module) != 0;
}

// The line of the program counter in the given module, or 0 when there is no mark to show there.
int CDebugFrameQt::PCLine(unsigned short module) {
  TDebugClass* d = controller_.Debugger();
  // While the program runs the counter keeps moving, so no line is given.
  if (d == nullptr || d->IsSLDExist() == 0 || d->GetGoMode()) return 0;
  unsigned long pc = d->RetPCCounter();
  // With banking on, the counter is converted to the address form the debug information uses; the
  // lookup below would otherwise search for the wrong address.
  if (d->IsBankEnable() != 0) pc = d->GetDebugInfoAddr(pc);
  // The nearest record is enough here, so a counter in the middle of a statement still marks its
  // line. PCModule is stricter and wants an exact start.
  TLineElement* line = d->FindNearestLine(pc);
  if (line == nullptr || line->moduleId != module) return 0;
  unsigned short origin = 0;
  // Both the nearest record and the module found for the counter must be the one asked about;
  // otherwise the mark would appear in a view of another source.
  if (d->FindModuleOrigin(origin) == 0 || origin != module) return 0;
  return d->FindSourceLine(line);
}

std::vector<int> CDebugFrameQt::BreakpointLines(unsigned short module) {
  std::vector<int> lines;
  TDebugClass* d = controller_.Debugger();
  if (d == nullptr || d->IsSLDExist() == 0) return lines;
  // Starts at the engine's first index for this kind and ends at the first null record. The list
  // covers all modules, so those of other modules are filtered out here.
  for (int i = d->GetBPLineIndx(BPKIND(0)); TLineElement* line = d->GetLineElements(i, BPKIND(0)); ++i)
    if (line->moduleId == module) lines.push_back(d->FindSourceLine(line));
  return lines;
}

void CDebugFrameQt::ToggleBreakpoint(int line, unsigned short module) {
  TDebugClass* d = controller_.Debugger();
  if (d == nullptr || d->IsSLDExist() == 0 || line <= 0) return;
  // The engine toggles a line of its current module.
  if (d->SLDLoadModuleFile(module) != EC_OK) return;
  // The call carries just a line number and relies on the module loaded above. That module stays
  // the engine's current one afterwards.
  d->ToggleBP(static_cast<unsigned long>(line), 0);
  RefreshBreakpointMarks();
}

unsigned short CDebugFrameQt::PCModule(int& line) {
  // Cleared before any return, so the caller does not find an old line beside a result of 0.
  line = 0;
  TDebugClass* d = controller_.Debugger();
  if (d == nullptr || d->IsSLDExist() == 0 || d->GetGoMode()) return 0;
  unsigned long pc = d->RetPCCounter();
  if (d->IsBankEnable() != 0) pc = d->GetDebugInfoAddr(pc);
  // Only a line record that starts at the counter names its module.
  TLineElement* record = d->FindNearestLine(pc);
  // With a counter of 0x105 and a nearest record at 0x100 the answer is 0, whereas PCLine would
  // accept that record.
  if (record == nullptr || record->address != pc) return 0;
  line = d->FindSourceLine(record);
  return record->moduleId;
}

// Makes the module the engine's current one. 0 is what ModuleOf returns for "none", so it is not
// passed on.
void CDebugFrameQt::SelectModule(unsigned short module) {
  TDebugClass* d = controller_.Debugger();
  if (d != nullptr && d->IsSLDExist() != 0 && module != 0) d->SLDLoadModuleFile(module);
}

// Gives the address of a line that has code of its own. On the early returns `address` is left
// untouched, so the result must be tested before it is used.
bool CDebugFrameQt::FindExactExeLine(int line, unsigned short module, unsigned long& address) {
  TDebugClass* d = controller_.Debugger();
  if (d == nullptr || d->IsSLDExist() == 0 || line <= 0 || line > 0xFFFF) return false;
  // The engine looks the line up in its current module.
  if (d->SLDLoadModuleFile(module) != EC_OK) return false;
  return d->FindExactExeLine(static_cast<unsigned short>(line), &address) != 0;
}

// Moves the program counter. It is refused without a message while the program runs; an error from
// the engine is shown, and the views then stay as they are.
bool CDebugFrameQt::SetNewPCCounter(unsigned long address) {
  TDebugClass* d = controller_.Debugger();
  if (d == nullptr || d->GetGoMode()) return false;
  if (ERRORCODE e = d->SetNewPCCounter(address); e != EC_OK) {
    controller_.ShowDebugError(e);
    return false;
  }
  // The views, the CPU window and the PC pane show the new counter.
  ShowPCInViews();
  DebugStateChanged();
  return true;
}

void CDebugFrameQt::OpenModuleSource(unsigned short module) {
  // The controller opens the file first, so that the marking below includes its view.
  controller_.OpenModuleSource(module);
  MarkSourceViews();
}

// ---- dialogs ----

void CDebugFrameQt::OnBreakpointAt() {
  CAddBreakpointDlgQt dialog(&frame_);
  dialog.onOk = [this](const BreakAt& at) { controller_.ToggleBreakpointAt(at.value, at.line); };
  dialog.onEmpty = [this] { ShowErrorBox(kBreakAtEmptyText); };
  dialog.exec();
  // Runs however the dialog was left, since its OK call may already have toggled a breakpoint.
  RefreshBreakpointMarks();
}

void CDebugFrameQt::OnCommunication() {
  CCommunicationDlgQt dialog(*app_.GetDebugOptions(), &frame_);
  // A cancelled dialog changes nothing; the values reach the controller from the dialog's model
  // only on acceptance.
  if (dialog.exec() == QDialog::Accepted)
    controller_.ApplyCommunication(dialog.model.autodetect, dialog.model.comPort, dialog.model.baudRate);
}

void CDebugFrameQt::OnDebugMode() {
  CDebugModeDlgQt dialog(&frame_);
  // The session is tested after the dialog and not before: exec runs an event loop of its own, in
  // which the session may have ended.
  if (dialog.exec() == QDialog::Accepted && controller_.IsDebugSessionActive())
    controller_.ApplyDebugMode(dialog.model.mode == 1, dialog.model.DeviceKind());
}

void CDebugFrameQt::OnChip() {
  CChipDlgQt dialog(controller_.Debugger(), &frame_);
  // As in OnDebugMode, the session may have ended while the dialog was open, and the steps below
  // need its debugger.
  if (dialog.exec() == QDialog::Accepted && controller_.IsDebugSessionActive()) {
    controller_.ApplyChip();
    // The CPU windows are titled with the chip in use.
    for (QMdiSubWindow* sub : frame_.MdiArea()->subWindowList())
      if (auto* cpu = qobject_cast<CCpuFrame*>(sub)) {
        cpu->Document().SetTitle({});
        cpu->setWindowTitle(QString::fromStdString(cpu->Document().GetTitle()));
      }
    if (QMdiSubWindow* sub = frame_.MdiArea()->activeSubWindow()) sub->repaint();
    // The chip's register categories: the target bars are made again for
    // them where they differ, in the places and states the old ones had.
    if (DropTargetBarsOfAnotherChip()) {
      // This calls DropTargetBarsOfAnotherChip once more, but the category list is now up to date,
      // so that second call returns false and just the missing bars are made.
      ArrangeTargetBars();
      IProfile& profile = app_.Profile();
      const CDebugOptions& o = *app_.GetDebugOptions();
      if (target_ != nullptr) {
        // Reads back what was saved just before the old bar was deleted, so the new one takes over
        // its state.
        target_->LoadDebugState(profile);
        if (!o.targetInOneSpace) target_->hide();
      }
      for (CDebugBar* b : targetCategory_) {
        b->LoadDebugState(profile);
        if (o.targetInOneSpace) b->hide();
      }
    }
    // After the bars, because the check marks of the category items depend on which bars exist and
    // show.
    UpdateDebugMenus();
    // The chip's reset: the panes, the windows and the PC's place show it.
    controller_.RefreshDebugWindows();
    ShowPCInViews();
    DebugStateChanged();
  }
}

// ---- the debug windows' content and host ----

void CDebugFrameQt::FillBar(CDebugBar* bar, DebugWindowKind kind, uint32_t id) {
  // Gives a bar its widget and its refresh and font calls, and for some kinds calls to save and
  // load state. Each widget is a child of the bar, so the plain pointers held in those calls stay
  // valid as long as the bar itself.
  QWidget* content = nullptr;
  std::function<void()> refresh, font;
  // Builds a tab widget with one memory view per space. It returns the views as well, since the
  // refresh call needs them directly. An empty title lets each tab take the name of its space.
  auto memoryTabs = [this, bar](const std::vector<LOCATE>& spaces, const QString& title) {
    auto* tabs = new QTabWidget(bar);
    tabs->setObjectName("101");
    std::vector<CMemoryView*> views;
    for (LOCATE space : spaces) {
      auto* view = new CMemoryView(windowHost_, space, tabs);
      views.push_back(view);
      tabs->addTab(view, title.isEmpty() ? MemoryViewTitle(space) : title);
    }
    return std::make_pair(tabs, views);
  };
  switch (kind) {
    case DebugWindowKind::Variables: {
      auto* w = new CVariablesBarWidget(listHost_, bar);
      refresh = [w] { w->Refresh(); };
      font = [w] { w->UpdateFont(); };
      // "Place": the bar's own rectangle, shown or hidden.
      bar->onSaveState = [w, bar](IProfile& profile, const std::string& name) {
        const QRect r = bar->geometry();
        // QRect::right() is the last column inside the rectangle, so 1 is added to store the outer
        // edge: left 10 and width 200 give right() 209 and a stored 210. The bottom edge is
        // treated alike.
        w->Bar().placement = {0, bar->isHidden() ? 0 : 1, -1, -1, -1, -1, r.left(), r.top(), r.right() + 1,
                              r.bottom() + 1};
        w->Bar().SaveState(profile, name);
      };
      content = w;
      break;
    }
    case DebugWindowKind::Watch: {
      auto* w = new CWatchBarWidget(listHost_, bar);
      // Remembered so that AddWatch of the window host can reach the list from other windows.
      watchWidget_ = w;
      refresh = [w] { w->Refresh(); };
      font = [w] { w->UpdateFont(); };
      // The expressions of the four lists, kept from session to session.
      bar->onSaveState = [w](IProfile& profile, const std::string& name) { w->Bar().SaveState(profile, name); };
      bar->onLoadState = [w](IProfile& profile, const std::string& name) {
        w->Bar().LoadState(profile, name);
        // The views still show the lists from before the load and have to be built from the new
        // expressions.
        w->ResetViews();
      };
      content = w;
      break;
    }
    case DebugWindowKind::Stack: {
      auto* w = new CStackBarWidget(listHost_, bar);
      refresh = [w] { w->Refresh(); };
      font = [w] { w->UpdateFont(); };
      content = w;
      break;
    }
    case DebugWindowKind::Trace: {
      auto* w = new CTraceBarWidget(listHost_, bar);
      w->Bar().view.showCpuWindow = [this] { controller_.ShowCpuWindow(); };  // "Inspect"
      refresh = [w] { w->Refresh(); };
      font = [w] { w->UpdateFont(); };
      content = w;
      break;
    }
    case DebugWindowKind::Memory: {
      auto [tabs, views] = memoryTabs({LOC_CODE, LOC_DEFDATA, LOC_XDATA, LOC_SFR, kEepromSpace}, {});
      // The copy under its own name is needed: a structured binding cannot be captured directly in
      // C++17.
      refresh = [views = views] {
        for (CMemoryView* v : views) v->Refresh();
      };
      font = refresh;  // each refresh takes the "Memory Window" font
      content = tabs;
      break;
    }
    case DebugWindowKind::MemorySingle: {
      // Stands when the id is not among the bars for the present number of copies.
      LOCATE space = LOC_CODE;
      for (const MemorySpaceBar& b : MemorySpaceBars(app_.GetDebugOptions()->memoryCopies))
        if (b.id == id) space = b.space;
      auto [tabs, views] = memoryTabs({space}, bar->windowTitle());
      refresh = [views = views] {
        for (CMemoryView* v : views) v->Refresh();
      };
      font = refresh;
      content = tabs;
      break;
    }
    case DebugWindowKind::Target:
    case DebugWindowKind::TargetCategory: {
      std::vector<std::pair<int, std::string>> categories;
      // The Target bar takes all categories, a category bar just the one with its own id. The
      // engine's index is raised by one, so category 0 is handed to the widget as 1.
      for (const TargetCategoryBar& c : TargetCategoryBars(controller_.Debugger()))
        if (kind == DebugWindowKind::Target || c.id == id) categories.emplace_back(c.category + 1, c.name);  // numbered from 1
      if (kind == DebugWindowKind::Target) {
        auto* w = new CTargetBarWidget(listHost_, categories, bar);
        refresh = [w] { w->Refresh(); };
        font = refresh;  // the target lists are re-read, their font kept
        content = w;
      } else {
        // If no category has this id, the widget gets number 0 with no name; since real ones are
        // numbered from 1, it cannot be mistaken for one of them.
        const auto category = categories.empty() ? std::make_pair(0, std::string()) : categories.front();
        auto* w = new CTargetCategoryBarWidget(listHost_, category.first, category.second, bar);
        refresh = [w] { w->Refresh(); };
        font = refresh;
        content = w;
      }
      break;
    }
    default: {
      // A kind without a widget of its own gets a plain list with headers. Its refresh and font
      // calls stay empty, so callers have to test them before use, as RefreshWindowFonts does.
      auto* list = new QTreeWidget(bar);
      list->setRootIsDecorated(false);
      list->setHeaderLabels(ColumnsOf(kind));
      content = list;
      break;
    }
  }
  bar->setWidget(content);
  bar->onRefresh = refresh;
  bar->onFont = font;
}

TDebugClass* CDebugFrameQt::CWindowHost::DebugObject() { return owner_.controller_.Debugger(); }

void CDebugFrameQt::CWindowHost::ShowDebugError(ERRORCODE error) { owner_.controller_.ShowDebugError(error); }

void CDebugFrameQt::CWindowHost::ShowMessage(const std::string& text) {
  owner_.app_.Prompt().Ask({{}, text, PromptButtons::Ok, PromptIcon::None});
}

void CDebugFrameQt::CWindowHost::RefreshBreakpointMarks() { owner_.RefreshBreakpointMarks(); }

void CDebugFrameQt::CWindowHost::AddWatch(const std::string& text) {
  // Without a watch bar the expression is dropped; the bar is made when the first session's layout
  // is set up.
  if (owner_.watchWidget_) owner_.watchWidget_->AddWatch(text);
}

void CDebugFrameQt::CWindowHost::GetWindowColors(int category, int index, uint32_t& back, uint32_t& text) {
  // The options take references to COLORREF, which need not be the same type as uint32_t, so the
  // values pass through locals. They start from the caller's values, which therefore remain if
  // nothing is written.
  COLORREF b = back, t = text;
  owner_.app_.GetOptions()->GetWindowColors(category, index, b, t);
  back = b;
  text = t;
}

// The one range check for font categories. On false `font` is untouched, and the callers keep or
// choose a font of their own.
bool CDebugFrameQt::CWindowHost::GetWindowFont(int category, LOGFONT& font) {
  if (category < 0 || category >= kWindowCategories) return false;
  owner_.app_.GetOptions()->GetWindowFont(font, category);
  return true;
}

// Asks for a text. `entered` is written only when the dialog is accepted, so a cancel leaves the
// caller's value alone.
bool CDebugFrameQt::CWindowHost::EnterValue(const std::string& preset, std::string& entered) {
  CEnterValueDlg model;
  model.SetText(preset);
  CEnterValueDlgQt dialog(model, &owner_.frame_);
  dialog.onRefused = [this](const std::string& message) { ShowMessage(message); };
  if (dialog.exec() != QDialog::Accepted) return false;
  entered = model.Text();
  return true;
}

// The numeric form: the model is also given a check value, and the result is read as a number. As
// in the text form, `value` changes only on acceptance.
bool CDebugFrameQt::CWindowHost::EnterValue(const std::string& preset, unsigned long& value) {
  CEnterValueDlg model;
  model.SetText(preset);
  model.SetCheck(0xFF);
  CEnterValueDlgQt dialog(model, &owner_.frame_);
  dialog.onRefused = [this](const std::string& message) { ShowMessage(message); };
  if (dialog.exec() != QDialog::Accepted) return false;
  value = static_cast<unsigned long>(model.GetValue());
  return true;
}

}  // namespace ide
