// The debugger in the main frame under a real X server: a session on the
// pulse sample through the frame's commands, the menus, keys, toolbar,
// panes and bars it swaps in and out, the bars' stored state and layouts,
// and the dialogs. The pictures go to build-test/ide-screens/.
#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "ide/debugger/tests/FrameFixture.h"
#include "platform/Registry.h"
#include "debug/serial/COMDriver.h"

namespace ide {

namespace {

QStringList MenuTitles(CMainFrame* frame) {
  QStringList t;
  for (QAction* a : frame->menuBar()->actions()) t << a->text();
  return t;
}

// The profile's bar keys of the debugger, one "[section] key=value" line each.
std::string BarKeys(CMemoryProfile& profile, const std::vector<std::string>& bars) {
  std::ostringstream out;
  for (const std::string& bar : bars) {
    const std::string section = "Bars\\BCGSizingControlBar" + bar;
    for (const char* key : {"style", "DockBarID", "Visibility"})
      if (profile.Has(section, key))
        out << "[" << section << "] " << key << "=" << profile.GetProfileString(section, key) << "\n";
  }
  for (const char* section : {"Settings\\Project Space", "Debug Settings\\Debug"}) {
    out << "[" << section << "] BarNames=" << profile.GetProfileString(section, "BarNames") << "\n";
    out << "[" << section << "] State " << (profile.Has(section, "State") ? "stored" : "missing") << "\n";
  }
  return out.str();
}

// The virtual emulator on a pseudo-terminal that the registry names COM1
// (the emulator hardware is not here).
struct EmulatorAtCom1 {
  std::string registry = (std::filesystem::temp_directory_path() / "dbgframe-registry.ini").string();
  tarvel::VirtualEmulator emulator;
  bool ok = false;
  EmulatorAtCom1() {
    setenv("NORVANE_REGISTRY", registry.c_str(), 1);
    ok = emulator.Start();
    platform::RegistryWrite(portwell::kPortKey, "COM1", emulator.SlavePath());
  }
  ~EmulatorAtCom1() {
    emulator.Stop();
    unsetenv("NORVANE_REGISTRY");
    std::filesystem::remove(registry);
  }
};

// The number of timer events the user-interface thread handled while the
// program still counted as running, during `call` (a halt of the target).
int EventsServedWhileHalting(Ide& ide, const std::function<void()>& call) {
  int served = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (ide.controller().IsProgramRunning()) ++served;
  });
  tick.start(10);
  call();
  tick.stop();
  return served;
}

}  // namespace

class DebugFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void SessionSwapsMenusKeysToolbarAndPanes() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    CMainFrame* f = ide.frame();
    QToolBar* debugBar = f->ToolBar("Debug");
    QVERIFY(debugBar != nullptr);
    QVERIFY(debugBar->isHidden());
    QCOMPARE(f->Action(32805)->shortcut(), QKeySequence("Ctrl+Break"));
    QVERIFY(f->Action(33077)->shortcut().isEmpty());
    const std::size_t boxes = session.prompt.Records().size();  // the start-up's own
    QVERIFY(ide.Run(33017));  // Start Debug, then the go to main
    QCOMPARE(session.prompt.Records().size(), boxes);
    // The source at main, read-only, in the debug menu of a source window.
    QCOMPARE(f->CurrentMenu(), 4151u);
    QCOMPARE(MenuTitles(f).mid(0, 6), (QStringList{"&File", "&Edit", "&View", "&Debug", "&Breakpoints", "&Options"}));
    auto* doc = dynamic_cast<CSampleDoc*>(f->ActiveDocument());
    QVERIFY(doc != nullptr);
    QCOMPARE(QString::fromStdString(doc->GetPathName()), QString::fromStdString(session.folder.path + "pulse.c"));
    QVERIFY(doc->IsReadOnly());
    QVERIFY(!debugBar->isHidden());
    QCOMPARE(f->WorkspaceBar()->Tabs()->tabText(2), QString("Registers"));  // after FileView and ClassView
    QCOMPARE(f->Action(32772)->shortcut(), QKeySequence("F7"));
    QCOMPARE(f->Action(32773)->shortcut(), QKeySequence("F8"));
    QCOMPARE(f->Action(32776)->shortcut(), QKeySequence("F4"));
    QCOMPARE(f->Action(32780)->shortcut(), QKeySequence("Alt+F2"));
    QCOMPARE(f->Action(33077)->shortcut(), QKeySequence("Ctrl+Break"));
    QVERIFY(f->Action(32805)->shortcut().isEmpty());
    QVERIFY(!f->Action(32800)->shortcuts().contains(QKeySequence("F7")));
    QCOMPARE(f->StatusPane(147)->text(), QString("SIM"));
    QCOMPARE(f->StatusPane(151)->text(), QString("Ready"));
    QCOMPARE(f->StatusPane(148)->text(), QString("Read Only"));
    QVERIFY(!f->StatusPane(150)->text().isEmpty());
    QCOMPARE(f->StatusPane(153)->text(), QString("0x36D"));
    // Go, Break and Step Out greyed while stopped; F8 steps a line.
    f->UpdateAllCommands();
    QVERIFY(!f->CommandState(33077).enabled);
    QVERIFY(!f->CommandState(32774).enabled);
    QVERIFY(f->CommandState(32775).enabled);
    QVERIFY(!f->CommandState(33017).enabled);
    QVERIFY(!f->CommandState(32951).enabled);  // Environment... waits for the session's end
    const unsigned main = ide.controller().Debugger()->RetPCCounter();
    // F8's action (the window is not active without a window manager).
    QVERIFY(f->Action(32773)->isEnabled());
    f->Action(32773)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return ide.controller().Debugger()->RetPCCounter() != main; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return !ide.controller().IsProgramRunning(); }, 5000));
    QCOMPARE(ide.controller().Debugger()->RetPCCounter(), 0xC2u);
    QVERIFY(main != 0xC2u);
    QTest::qWait(50);
    QVERIFY(Picture(f, Shot("debug-01-main.png")));
    // Stop: the editing shape again.
    QVERIFY(ide.Run(34108));
    QCOMPARE(f->CurrentMenu(), 4010u);
    QVERIFY(debugBar->isHidden());
    QCOMPARE(f->WorkspaceBar()->Tabs()->count(), 2);
    QCOMPARE(f->WorkspaceBar()->Tabs()->currentIndex(), 0);  // FileView, as before the session
    QVERIFY(!doc->IsReadOnly());
    QCOMPARE(f->Action(32805)->shortcut(), QKeySequence("Ctrl+Break"));
    QVERIFY(f->Action(33077)->shortcut().isEmpty());
    QVERIFY(f->Action(32800)->shortcuts().contains(QKeySequence("F7")));
    QCOMPARE(f->StatusPane(147)->text(), QString());
    f->UpdateAllCommands();
    QVERIFY(f->CommandState(32951).enabled);
    for (CDebugBar* b : ide.debugger->Bars()) QVERIFY(b->isHidden());
    QVERIFY(Picture(f, Shot("debug-03-after-stop.png")));
  }

  void ABuildOnTheFramesBuildThreadGreysStartDebug() {
    // A stand-in build (the project builder needs the tools) holding the
    // global lock until it is stopped.
    struct Waiting : CBackgroundTask {
      int Action1() override {
        std::lock_guard<std::mutex> hold(GlobalLock());
        return Token().WaitFor(std::chrono::seconds(30)) ? 30 : 1;
      }
    };
    RegisterTaskFactory(TaskKind::Build, [] { return static_cast<CBackgroundTask*>(new Waiting); });
    Session s;
    QVERIFY(s.ide.ok);
    CMainFrame* frame = s.ide.frame();
    frame->UpdateAllCommands();
    QVERIFY(frame->CommandState(ID_DBG_START).enabled);
    CBuildThread& build = frame->BuildThread();
    QVERIFY(build.GetTask());
    QVERIFY(build.StartCompile(nullptr));
    frame->UpdateAllCommands();
    QVERIFY(!frame->CommandState(ID_DBG_START).enabled);
    QVERIFY(!frame->CommandState(32951).enabled);
    QVERIFY(build.Stop());
    build.ReleaseTask();
    frame->UpdateAllCommands();
    QVERIFY(frame->CommandState(ID_DBG_START).enabled);
    RegisterTaskFactory(TaskKind::Build, nullptr);
  }

  void BarsStoreTheirStateAndTheLayoutsComeBack() {
    PulseFolder folder;
    CMemoryProfile profile;
    CScriptedPrompt prompt;
    std::vector<std::string> names;
    {
      Ide ide(profile, prompt, folder.path + "pulse.uv2");
      QVERIFY(ide.ok);
      QVERIFY(ide.Run(33017));
      CDebugBar* watch = ide.debugger->Bar("Watch");
      CDebugBar* stack = ide.debugger->Bar("Stack");
      QVERIFY(watch && stack);
      // Two changed bars: Watch shown and moved to the right side, Stack
      // shown and hidden again.
      QVERIFY(watch->isHidden() && stack->isHidden());
      QVERIFY(ide.Run(32973));
      ide.frame()->addDockWidget(Qt::RightDockWidgetArea, watch);
      QVERIFY(ide.Run(33084));
      QVERIFY(!stack->isHidden());
      stack->hide();
      QVERIFY(ide.Run(34108));
      for (CDebugBar* b : ide.debugger->Bars()) names.push_back(b->objectName().toStdString());
      names.push_back("Debug Space");
      names.push_back("Debug Output");
      QVERIFY(ide.Run(33017));  // the same frame again
      QCOMPARE(ide.frame()->dockWidgetArea(ide.debugger->Bar("Watch")), Qt::RightDockWidgetArea);
      QVERIFY(!ide.debugger->Bar("Watch")->isHidden());
      QVERIFY(ide.debugger->Bar("Stack")->isHidden());
      QVERIFY(ide.debugger->Bar("Trace")->isHidden());  // never shown
      QVERIFY(!ide.debugger->Bar("Variables")->isHidden());
      QVERIFY(ide.Run(34108));
    }
    const std::string keys = BarKeys(profile, names);
    const std::string golden = Source("ide/debugger/tests/golden/debug-bars.ini");
    std::ifstream in(golden);
    std::stringstream expected;
    expected << in.rdbuf();
    if (std::getenv("NORVANE_WRITE_GOLDEN")) std::ofstream(golden) << keys;
    QCOMPARE(QString::fromStdString(keys), QString::fromStdString(expected.str()));
    {
      // A new start of the IDE: the bars are made again and dock as saved.
      Ide ide(profile, prompt, folder.path + "pulse.uv2");
      QVERIFY(ide.ok);
      QVERIFY(ide.Run(33017));
      QCOMPARE(ide.frame()->dockWidgetArea(ide.debugger->Bar("Watch")), Qt::RightDockWidgetArea);
      QVERIFY(ide.debugger->Bar("Stack")->isHidden());
      QVERIFY(ide.Run(34108));
    }
  }

  void BadBarStateAndAMissingBarsLayoutGiveDefaults() {
    PulseFolder folder;
    CMemoryProfile profile;
    CScriptedPrompt prompt;
    profile.WriteProfileString("Bars\\BCGSizingControlBarWatch", "style", "zz");
    profile.WriteProfileString("Bars\\BCGSizingControlBarWatch", "DockBarID", "4711");
    profile.WriteProfileString("Bars\\BCGSizingControlBarTrace", "Visibility", "x");
    profile.WriteProfileBinary("Debug Settings\\Debug", "State", {0, 0, 0, 0xff, 0, 0});
    profile.WriteProfileString("Debug Settings\\Debug", "BarNames", "Trace;CODE_3");
    Ide ide(profile, prompt, folder.path + "pulse.uv2");
    QVERIFY(ide.ok);
    const std::size_t boxes = prompt.Records().size();
    QVERIFY(ide.Run(33017));
    QCOMPARE(ide.frame()->dockWidgetArea(ide.debugger->Bar("Watch")), Qt::BottomDockWidgetArea);
    QVERIFY(ide.debugger->Bar("Trace")->isHidden());  // an unreadable visibility reads as 0
    QVERIFY(!ide.debugger->Bar("Variables")->isHidden());
    QCOMPARE(prompt.Records().size(), boxes);
    QVERIFY(ide.Run(34108));
  }

  // A first session (no stored debugging layout) shares the bottom row, so
  // the variables bar beside the output bar shows its value column (the name
  // column alone is 200 pixels); so does the watch bar shown from the View
  // menu. A later session keeps the widths the layout stored.
  void AFirstSessionSharesTheBottomRowSoValuesShow() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    QVERIFY(ide.Run(33017));
    CDebugBar* variables = ide.debugger->Bar("Variables");
    CDebugBar* watch = ide.debugger->Bar("Watch");
    QVERIFY(variables && watch);
    QVERIFY(QTest::qWaitFor([&] { return variables->width() >= 300; }, 2000));
    QCOMPARE(ide.frame()->dockWidgetArea(variables), Qt::BottomDockWidgetArea);
    QVERIFY(ide.Run(32973));
    QVERIFY(QTest::qWaitFor([&] { return watch->width() >= 300; }, 2000));
    QVERIFY(variables->width() >= 300);
    QVERIFY(ide.frame()->OutputBar()->width() >= 300);
    QVERIFY(Picture(ide.frame(), Shot("debug-15-first-session-row.png")));
    QVERIFY(ide.Run(34108));
  }

  void TwoCopiesMakeTenMemoryBarsAndTheirMenu() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    ide.app->GetDebugOptions()->SetWindowOptions(false, 2, true);
    QVERIFY(ide.Run(33017));
    // Made at the first session, hidden until their View items show them.
    int spaces = 0;
    for (CDebugBar* b : ide.debugger->Bars())
      if (b->Kind() == DebugWindowKind::MemorySingle) {
        ++spaces;
        QVERIFY(b->isHidden());
      }
    QCOMPARE(spaces, 10);
    QVERIFY(ide.Run(34078));  // "CODE_2"
    QVERIFY(!ide.debugger->Bar("CODE_2")->isHidden());
    QVERIFY(ide.debugger->Bar("CODE_1")->isHidden());
    QVERIFY(ide.debugger->Bar("Memory") == nullptr);
    // The one-space target bar: hidden at a first session, its View item
    // ("Tar&get", 32781, not the bar's own id 12020) shows it.
    QVERIFY(ide.debugger->Bar("Target") != nullptr);
    QVERIFY(ide.debugger->Bar("Target")->isHidden());
    QVERIFY(ide.Run(32781));
    QVERIFY(!ide.debugger->Bar("Target")->isHidden());
    // View item 6: a pop-up of five spaces with two items each.
    QMenu* view = nullptr;
    for (QAction* a : ide.frame()->menuBar()->actions())
      if (a->text() == "&View") view = a->menu();
    QVERIFY(view != nullptr);
    QMenu* memory = view->actions()[6]->menu();
    QVERIFY(memory != nullptr);
    QStringList spaceNames;
    for (QAction* a : memory->actions()) {
      spaceNames << a->text();
      QVERIFY(a->menu() != nullptr);
      QCOMPARE(a->menu()->actions().size(), 2);
    }
    QCOMPARE(spaceNames, (QStringList{"&CODE", "&DATA", "&XDATA", "&SFR", "&EEPROM"}));
    QCOMPARE(memory->actions()[1]->menu()->actions()[1]->data().toUInt(), 34080u);  // DATA_2
    // Its item toggles the bar.
    CDebugBar* data2 = ide.debugger->Bar("DATA_2");
    QVERIFY(data2 != nullptr);
    ide.frame()->ExecuteCommand(34080);
    QVERIFY(!data2->isHidden());
    ide.frame()->ExecuteCommand(34080);
    QVERIFY(data2->isHidden());
    // All ten shown for the picture.
    for (CDebugBar* b : ide.debugger->Bars())
      if (b->Kind() == DebugWindowKind::MemorySingle && b->isHidden()) ide.frame()->ExecuteCommand(b->GetId());
    for (CDebugBar* b : ide.debugger->Bars())
      if (b->Kind() == DebugWindowKind::MemorySingle) QVERIFY(!b->isHidden());
    QTest::qWait(50);
    QVERIFY(Picture(ide.frame(), Shot("debug-04-ten-memory-bars.png")));
    QVERIFY(ide.Run(34108));
  }

  void DialogsReadTheirControls() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    QVERIFY(ide.Run(33017));
    TDebugClass* d = ide.controller().Debugger();
    // Add Breakpoint: " Address" 1a2, then "Line" 25 of pulse.c; an empty text stays.
    {
      CAddBreakpointDlgQt dialog;
      bool refused = false;
      dialog.onOk = [&](const BreakAt& at) { ide.controller().ToggleBreakpointAt(at.value, at.line); };
      dialog.onEmpty = [&] { refused = true; };
      dialog.show();
      dialog.address->setChecked(true);
      QTest::keyClicks(dialog.text, "1a2");
      dialog.grab().save(Shot("debug-05-add-breakpoint.png"));
      dialog.accept();
      QVERIFY(d->IsAddrInBP(0x1A2) != 0);
      CAddBreakpointDlgQt empty;
      empty.onEmpty = [&] { refused = true; };
      empty.show();
      empty.accept();
      QVERIFY(refused);
      QVERIFY(empty.isVisible());
    }
    // Communication: autodetection greys the ports; COM2 is taken.
    {
      CDebugOptions options;
      CCommunicationDlgQt dialog(options);
      dialog.show();
      auto* com2 = dialog.findChild<QAbstractButton*>("2432");
      auto* autodetect = dialog.findChild<QAbstractButton*>("2441");
      QVERIFY(com2 && autodetect);
      QVERIFY(!com2->isEnabled());
      QVERIFY(!dialog.findChild<QAbstractButton*>("2436")->isEnabled());  // 19200
      QVERIFY(dialog.findChild<QAbstractButton*>("2439")->isEnabled());   // 57600
      autodetect->click();
      QVERIFY(com2->isEnabled());
      com2->click();
      dialog.grab().save(Shot("debug-06-communication.png"));
      dialog.accept();
      QCOMPARE(dialog.model.comPort, 1);
      QVERIFY(!dialog.model.autodetect);
    }
    // Debugger Mode: Emulation enables the device list.
    {
      CDebugModeDlgQt dialog;
      dialog.show();
      auto* group = dialog.findChild<QWidget*>("2445");
      QVERIFY(!group->isEnabled());
      dialog.findChild<QAbstractButton*>("2443")->click();
      QVERIFY(group->isEnabled());
      dialog.grab().save(Shot("debug-07-debugger-mode.png"));
      dialog.accept();
      QCOMPARE(dialog.model.DeviceKind(), 10);
    }
    // Chip: the vendors and the chips of the first.
    {
      CChipDlgQt dialog(d);
      dialog.show();
      auto* vendors = dialog.findChild<QListWidget*>("2421");
      auto* chips = dialog.findChild<QListWidget*>("2422");
      QVERIFY(vendors->count() > 1);
      QVERIFY(chips->count() > 1);
      QCOMPARE(dialog.findChild<QLabel*>("2430")->text(), QString("8051"));
      dialog.grab().save(Shot("debug-08-chip.png"));
      const unsigned short chip = *d->GetChip();
      dialog.reject();
      QCOMPARE(*d->GetChip(), chip);
      QVERIFY(!dialog.model.HoldsIndexBlock());
    }
    // Enter new value: 255 shows 0xFF.
    {
      CEnterValueDlg model;
      model.SetValue(255);
      CEnterValueDlgQt dialog(model);
      dialog.show();
      QCOMPARE(dialog.findChild<QLineEdit*>("2453")->text(), QString("0xFF"));
    }
    QVERIFY(ide.Run(34108));
  }

  // The CPU window is a document/frame/view of template 4002: "&CPU" opens
  // and closes it, its menu is 4151, it closes with its document at Stop
  // Debug, and closing the frame closes the document.
  void TheCpuWindowIsADocumentOfTheSecondTemplate() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    CDocTemplate* cpu = ide.app->DocManager().FindTemplate(4002);
    QVERIFY(cpu != nullptr);
    QVERIFY(ide.Run(33017));
    QVERIFY(cpu->Documents().empty());  // the start-up skip stops in main: no CPU window
    QVERIFY(ide.Run(ID_DBG_VIEW_CPU));
    QCOMPARE(cpu->Documents().size(), std::size_t{1});
    CDocument* doc = cpu->Documents().front();
    QCOMPARE(doc->GetTitle(), std::string(ide.controller().Debugger()->ChipName()));
    QCOMPARE(doc->Views().size(), std::size_t{1});
    auto* view = dynamic_cast<CCpuView*>(doc->Views().front());
    QVERIFY(view != nullptr);
    auto* frame = qobject_cast<CCpuFrame*>(ide.frame()->MdiArea()->activeSubWindow());
    QVERIFY(frame != nullptr);
    QCOMPARE(frame->widget(), static_cast<QWidget*>(view));
    // Its title bar (and the menu bar's corner when maximised) shows the
    // CPU command's chip, not the toolkit's default window icon.
    QCOMPARE(frame->windowIcon().pixmap(16, 16).toImage(), GlyphFor(ID_DBG_VIEW_CPU).pixmap(16, 16).toImage());
    QCOMPARE(ide.frame()->CurrentMenu(), 4151u);
    QVERIFY(MenuTitles(ide.frame()).contains("&Edit"));
    // Edit, Copy of menu 4151 reaches the CPU view: the selected instruction text.
    int row = 0;
    while (row < view->GetLineCount() && QString::fromLatin1(view->GetLineChars(row)).startsWith('#')) ++row;
    const QString line = QString::fromLatin1(view->GetLineChars(row));
    const int mnemonic = static_cast<int>(line.lastIndexOf("  ")) + 2;
    QVERIFY2(line.startsWith("C:") && mnemonic > 2, qPrintable(line));
    view->SetSelection({mnemonic, row}, {static_cast<int>(line.size()), row});
    QApplication::clipboard()->clear();
    QVERIFY(ide.Run(57634));
    QCOMPARE(QApplication::clipboard()->text(), line.mid(mnemonic));
    QVERIFY(ide.controller().IsCpuWindowOpen());
    // Opening again while open: "&CPU" closes it.
    QVERIFY(ide.Run(ID_DBG_VIEW_CPU));
    QVERIFY(cpu->Documents().empty());
    QVERIFY(!ide.controller().IsCpuWindowOpen());
    // Closed by its frame's close box: the document goes too.
    QVERIFY(ide.Run(ID_DBG_VIEW_CPU));
    QCOMPARE(cpu->Documents().size(), std::size_t{1});
    ide.frame()->MdiArea()->activeSubWindow()->close();
    QVERIFY(cpu->Documents().empty());
    QVERIFY(!ide.controller().IsCpuWindowOpen());
    // Stop Debug closes an open one.
    QVERIFY(ide.Run(ID_DBG_VIEW_CPU));
    QCOMPARE(cpu->Documents().size(), std::size_t{1});
    QVERIFY(ide.Run(34108));
    QVERIFY(cpu->Documents().empty());
    QVERIFY(!ide.controller().IsCpuWindowOpen());
  }

  // The debugger's windows take their fonts from the environment options at
  // creation and again when the Environment sheet's OK refreshes them.
  void TheDebugWindowsFontsFollowTheOptions() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    COptions& options = *ide.app->GetOptions();
    auto setSize = [&options](int category, int height) {
      LOGFONT font = options.Format(category).GetFont();
      SetFaceName(font, "DejaVu Sans Mono");
      font.lfHeight = height;
      options.Format(category).SetFont(font);
    };
    const int categories[] = {kCpuWindow, kMemoryWindow, kRegisterWindow, kStackWindow,
                              kTraceWindow, kVariablesWindow, kWatchWindow};
    for (int category : categories) setSize(category, -11);
    QVERIFY(ide.Run(33017));
    QVERIFY(ide.Run(ID_DBG_VIEW_CPU));
    // The bars a first session leaves hidden, shown from the View menu: a
    // hidden bar takes the new fonts only when it is shown again.
    for (uint32_t id : {32973u, 33084u, 33075u, 33073u}) QVERIFY2(ide.Run(id), QByteArray::number(id).data());
    CDocTemplate* cpu = ide.app->DocManager().FindTemplate(4002);
    auto* view = dynamic_cast<CCpuView*>(cpu->Documents().front()->Views().front());
    QVERIFY(view != nullptr);
    // The first view list of a bar.
    auto listOf = [&](const char* bar) { return ide.debugger->Bar(bar)->widget()->findChild<QTreeView*>(); };
    auto memoryView = [&] { return ide.debugger->Bar("Memory")->widget()->findChild<CMemoryView*>(); };
    // The session's register list in the "Registers" tab (the shell's own list is hidden).
    QTreeView* registers = nullptr;
    QTabWidget* tabs = ide.frame()->WorkspaceBar()->Tabs();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == "Registers") registers = qobject_cast<QTreeView*>(tabs->widget(i));
    QVERIFY(registers != nullptr);
    const struct {
      const char* name;
      std::function<int()> pixels;
    } windows[] = {
        {"Cpu", [&] { return std::abs(view->GetBaseFont().lfHeight); }},
        {"Memory", [&] { return std::abs(memoryView()->GetBaseFont().lfHeight); }},
        {"Registers", [&] { return registers->font().pixelSize(); }},
        {"Stack", [&] { return listOf("Stack")->font().pixelSize(); }},
        {"Trace", [&] { return listOf("Trace")->font().pixelSize(); }},
        {"Variables", [&] { return listOf("Variables")->font().pixelSize(); }},
        {"Watch", [&] { return listOf("Watch")->font().pixelSize(); }},
    };
    for (const auto& w : windows) QVERIFY2(w.pixels() == 11, w.name);
    // A new size and a new CPU background, then the refresh the sheet's OK runs.
    for (int category : categories) setSize(category, -19);
    for (CColorItem& item : options.Format(kCpuWindow).Items())
      if (item.GetIndex() == 1) item.SetBackColor(0x00C0FFFF);
    for (const auto& w : windows) QVERIFY2(w.pixels() == 11, w.name);
    // The Environment sheet, closed with OK.
    QTimer::singleShot(0, ide.frame(), [&ide] {
      if (COptionsPropertySheet* sheet = ide.frame()->OptionsSheet()) sheet->accept();
    });
    ide.frame()->OnEnvironment();
    for (const auto& w : windows) QVERIFY2(w.pixels() == 19, w.name);
    QCOMPARE(view->GetColor(1), 0x00C0FFFFu);
    QCOMPARE(view->Core().Container().LineCount(), static_cast<std::size_t>(view->ScreenLines()));
    QVERIFY(Picture(ide.frame(), Shot("debug-14-window-fonts.png")));
    QVERIFY(ide.Run(34108));
  }

  void WithoutTheStartUpSkipTheCpuWindowOpensAndStepsByInstruction() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    ide.app->GetDebugOptions()->skipStartupCode = false;
    QVERIFY(ide.Run(33017));
    QMdiSubWindow* cpu = ide.frame()->MdiArea()->activeSubWindow();
    QVERIFY(cpu != nullptr);
    // A document of template 4002 titled with the chip, in its own frame.
    QCOMPARE(cpu->windowTitle(), QString::fromLatin1(ide.controller().Debugger()->ChipName()));
    QVERIFY(qobject_cast<CCpuFrame*>(cpu) != nullptr);
    QVERIFY(ide.controller().IsCpuWindowOpen());
    QCOMPARE(ide.debugger->GetActiveViewKind(), kCpuView);
    auto* view = qobject_cast<CCpuView*>(cpu->widget());
    QVERIFY(view != nullptr);
    // The lines of the CPU view, as it shows them.
    auto lines = [view] {
      QStringList out;
      for (int i = 0; i < view->Core().GetLineCount(); ++i)
        out << QString::fromLatin1(view->Core().GetLineChars(i), view->Core().GetLineLength(i));
      return out;
    };
    QVERIFY2(!lines().isEmpty() && lines().front().startsWith("C:0000"), qPrintable(lines().join("\n")));
    // F7 in the CPU window: one instruction (the reset vector's jump).
    QVERIFY(ide.Run(32772));
    const unsigned pc = ide.controller().Debugger()->RetPCCounter();
    QVERIFY(pc != 0);
    QCOMPARE(ide.frame()->StatusPane(151)->text(), QString("Ready"));
    const QString pcLine = QString("C:%1").arg(pc, 4, 16, QChar('0')).toUpper();
    QVERIFY2(lines().filter(QRegularExpression("^" + pcLine)).size() == 1, qPrintable(lines().join("\n")));
    QVERIFY(Picture(ide.frame(), Shot("debug-09-cpu-window.png")));
    QVERIFY(ide.Run(34108));
    QVERIFY(QTest::qWaitFor([&] { return !ide.controller().IsCpuWindowOpen(); }, 2000));
  }

  // The margin against pathwise-debug over the same program: a mark stands
  // on exactly the lines for which `line pulse.c:N` prints an address, and
  // a double click in the margin of line 27 sets the engine's breakpoint.
  void TheMarginShowsTheLinesWithCode() {
    Session session;
    Ide& ide = session.ide;
    CSampleView* view = StartWithSourceView(ide);
    QVERIFY(view != nullptr);
    const int lines = view->GetLineCount();
    QVERIFY(lines > 27);
    QString commands;
    for (int n = 1; n <= lines; ++n) commands += QString("line pulse.c:%1; ").arg(n);
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(session.folder.path));
    p.start(PATHWISE_DEBUG, {"--commands", commands, "pulse"});
    QVERIFY(p.waitForFinished(30000));
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    // The line's address as pathwise-debug prints it; every such line is
    // marked, also each of several lines that share one address.
    std::map<int, QString> addressOf;
    for (int n = 1; n <= lines; ++n) {
      const QRegularExpression withCode(QString("^line pulse\\.c:%1 (0x[0-9A-F]+)").arg(n),
                                        QRegularExpression::MultilineOption);
      const QRegularExpressionMatch m = withCode.match(printed);
      if (m.hasMatch()) addressOf[n] = m.captured(1);
    }
    int marked = 0;
    int shared = 0;  // the first of two lines with one address
    for (int n = 1; n <= lines; ++n) {
      const bool code = addressOf.count(n) != 0;
      QVERIFY2((view->GetLineFlags(n - 1) != 0) == code, qPrintable(QString("line %1\n%2").arg(n).arg(printed)));
      marked += code ? 1 : 0;
      if (shared == 0 && code && addressOf.count(n + 1) != 0 && addressOf[n + 1] == addressOf[n]) shared = n;
    }
    QVERIFY(marked > 5);
    QVERIFY2(shared != 0, qPrintable(printed));
    // F2 on either line of the pair sets the engine's breakpoint at their
    // address; F2 again removes it.
    ide.frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ide.frame()));
    view->setFocus();
    TDebugClass* engine = ide.controller().Debugger();
    auto breakpointAddresses = [&] {
      QStringList out;
      for (int i = engine->GetBPLineIndx(BPKIND(0)); TLineElement* e = engine->GetLineElements(i, BPKIND(0)); ++i)
        out << QString("0x%1").arg(e->address, 4, 16, QChar('0')).toUpper().replace("0X", "0x");
      return out;
    };
    for (int n : {shared, shared + 1}) {
      QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
      for (int i = 1; i < n; ++i) QTest::keyClick(view, Qt::Key_Down);
      QCOMPARE(view->GetClickedLine(), n - 1);
      QTest::keyClick(view, Qt::Key_F2);
      QCOMPARE(breakpointAddresses(), QStringList{addressOf[n]});
      QVERIFY(!view->GetBreakpointLines().empty());
      QTest::keyClick(view, Qt::Key_F2);
      QVERIFY2(breakpointAddresses().isEmpty(), qPrintable(breakpointAddresses().join(" ")));
      QVERIFY(view->GetBreakpointLines().empty());
    }
    QCOMPARE(view->GetLineFlags(view->GetPCLine() - 1), LF_EXECUTION);
    // Line 27 in the margin: the engine's breakpoint, read back into the marks.
    view->ScrollToLine(20);
    const int height = view->GetLineHeight();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, (26 - 20) * height + height / 2));
    QCOMPARE(view->GetBreakpointLines(), std::vector<int>{27});
    QCOMPARE(view->GetLineFlags(26), LF_BREAKPOINT);
    view->RefreshBreakpoints();
    QCOMPARE(view->GetBreakpointLines(), std::vector<int>{27});
    QVERIFY(Picture(ide.frame(), Shot("debug-13-margin-marks.png")));
    QVERIFY(ide.Run(34108));
    QCOMPARE(view->GetLineFlags(26), 0u);
  }

  // The keyboard alone: the cursor moved to line 27 by keys, F2 sets the
  // engine's breakpoint there, F5 stops at the address and cycle count
  // pathwise-debug stops at for `break pulse.c:27`; then the cursor to line
  // 28 and F4 (Run to cursor) stops where `break pulse.c:28` does.
  void F2AndRunToCursorActOnTheKeyboardCursorsLine() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    QVERIFY(ide.Run(33017));
    auto* view = CChildFrame::ActiveViewOf(ide.frame()->MdiArea()->activeSubWindow()->widget());
    QVERIFY(view != nullptr);
    ide.frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ide.frame()));
    view->setFocus();
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(session.folder.path));
    p.start(PATHWISE_DEBUG, {"--commands", "break pulse.c:27; go; break pulse.c:28; go", "pulse"});
    QVERIFY(p.waitForFinished(30000));
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    QStringList stops;
    const QRegularExpression stop("^stop 0x([0-9A-F]+) pulse\\.c:(\\d+) \\S+ reason=breakpoint",
                                  QRegularExpression::MultilineOption);
    for (auto it = stop.globalMatch(printed); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      stops << m.captured(1) + ":" + m.captured(2);
    }
    QCOMPARE(stops, QStringList({"00D6:27", "00E6:28"}));
    auto keys = [&](Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      for (int i = 0; i < times; ++i) QTest::keyClick(view, key, modifiers);
    };
    auto pc = [&] {
      return QString("%1").arg(ide.controller().Debugger()->RetPCCounter(), 4, 16, QChar('0')).toUpper() + ":" +
             QString::number(view->GetPCLine());
    };
    keys(Qt::Key_Home, 1, Qt::ControlModifier);
    keys(Qt::Key_Down, 26);
    QCOMPARE(view->GetCursorPos().y, 26);
    QCOMPARE(view->GetClickedLine(), 26);
    keys(Qt::Key_F2, 1);  // the frame's key of Toggle
    QCOMPARE(view->GetBreakpointLines(), std::vector<int>{27});
    keys(Qt::Key_F5, 1);  // Go
    QVERIFY(QTest::qWaitFor([&] { return !ide.controller().IsProgramRunning(); }, 20000));
    QCOMPARE(pc(), stops[0]);
    // Stopped on its breakpoint: the row keeps the PC's colours, the margin both marks.
    QCOMPARE(view->GetLineFlags(26), LF_BREAK_ON_EXECUTION);
    uint32_t back = 0, text = 0;
    bool fill = false;
    view->GetLineColors(26, back, text, fill);
    QVERIFY(fill);
    QCOMPARE(back, uint32_t(0x008000));
    view->ScrollToLine(15);
    QVERIFY(Picture(ide.frame(), Shot("debug-14-breakpoint-at-pc.png")));
    keys(Qt::Key_Down, 1);
    QCOMPARE(view->GetClickedLine(), 27);
    keys(Qt::Key_F4, 1);  // Run to cursor
    QVERIFY(QTest::qWaitFor([&] { return !ide.controller().IsProgramRunning(); }, 20000));
    QCOMPARE(pc(), stops[1]);
    // F2 again on line 27 removes the breakpoint.
    keys(Qt::Key_Up, 1);
    keys(Qt::Key_F2, 1);
    QVERIFY(view->GetBreakpointLines().empty());
  }

  // A script sets a breakpoint by goto-line and F2; Go stops on the line
  // where pathwise-debug's `break pulse.c:27` stops.
  void AScriptSetsABreakpointByTheKeyboardPath() {
    PulseFolder folder;
    QProcess peer;
    peer.setWorkingDirectory(QString::fromStdString(folder.path));
    peer.start(PATHWISE_DEBUG, {"--commands", "break pulse.c:27; go", "pulse"});
    QVERIFY(peer.waitForFinished(30000));
    const QRegularExpressionMatch stop =
        QRegularExpression("^stop 0x[0-9A-F]+ pulse\\.c:(\\d+) \\S+ reason=breakpoint", QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(peer.readAllStandardOutput()));
    QVERIFY(stop.hasMatch());
    const ScriptRun run = RunPulseScript(folder, "breakpoint.script");
    const QString& printed = run.printed;
    QVERIFY2(run.exitCode == 0, qPrintable(printed));
    // Before Go the PC is on main's first line; after it on the breakpoint's.
    QVERIFY2(printed.contains("marks pulse.c: pc 22, breakpoints 27\n"), qPrintable(printed));
    QVERIFY2(printed.contains(QString("marks pulse.c: pc %1, breakpoints 27\n").arg(stop.captured(1))),
             qPrintable(printed));
    QVERIFY(std::filesystem::exists((Shot("debug-15-script-f2-breakpoint.png")).toStdString()));
  }

  // The source view's commands over the live engine: its context menu,
  // New pc to the address pathwise-debug gives line 27, Origin back to the
  // counter, Add Watch of the word at the cursor.
  void TheSourceViewsCommandsDriveTheSession() {
    Session session;
    Ide& ide = session.ide;
    CSampleView* view = StartWithSourceView(ide);
    QVERIFY(view != nullptr);
    // While debugging: menu 4171, Mixed, Assemble and Print to file greyed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(80, 10), view->viewport()->mapToGlobal(QPoint(80, 10)));
    QApplication::sendEvent(view->viewport(), &event);
    QCOMPARE(ide.frame()->LastContextMenu(), 4171u);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QList<uint32_t> ids, enabled;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      ids << a->data().toUInt();
      if (a->isEnabled()) enabled << a->data().toUInt();
    }
    QCOMPARE(ids, (QList<uint32_t>{33072, 33069, 33074, 33068, 33070, 33076, 33078}));
    QCOMPARE(enabled, (QList<uint32_t>{33072, 33069, 33074, 33068}));
    menu->grab().save(Shot("debug-14-source-context-menu.png"));
    menu->close();
    // New pc on line 27: the counter becomes the line's address.
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(session.folder.path));
    p.start(PATHWISE_DEBUG, {"--commands", "line pulse.c:27", "pulse"});
    QVERIFY(p.waitForFinished(30000));
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression("line pulse\\.c:27 0x([0-9A-F]+)").match(printed);
    QVERIFY2(m.hasMatch(), qPrintable(printed));
    view->ScrollToLine(0);
    const int height = view->GetLineHeight();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(200, 26 * height + height / 2));
    QCOMPARE(view->GetClickedLine(), 26);
    QVERIFY(ide.Run(33068));
    QCOMPARE(static_cast<unsigned long>(ide.controller().Debugger()->RetPCCounter()), m.captured(1).toULong(nullptr, 16));
    QCOMPARE(view->GetPCLine(), 27);
    QCOMPARE(view->GetLineFlags(26), LF_EXECUTION);
    // Origin from a view scrolled past the counter: the PC line on the third row.
    view->ScrollToLine(29);
    QVERIFY(ide.Run(33069));
    QCOMPARE(view->GetTopLine(), 24);
    // Add Watch: the word at the cursor of the clicked line.
    auto* watch = ide.frame()->findChild<CWatchBarWidget*>();
    QVERIFY(watch != nullptr);
    CWatchList& list = watch->Bar().List(watch->Bar().ActiveTab());
    const int rows = list.RowCount();
    view->SetCursorPos({22, 26});  // in "level" of "    history[slot] = level;"
    QVERIFY(ide.Run(33072));
    QVERIFY(list.RowCount() > rows);
    bool found = false;
    for (int row = 0; row < list.RowCount(); ++row) found = found || list.CellText(row, 0) == "level";
    QVERIFY(found);
    QVERIFY(ide.Run(34108));
    // Without a session the other menu, and the debugger's commands are off.
    QApplication::sendEvent(view->viewport(), &event);
    QCOMPARE(ide.frame()->LastContextMenu(), 4135u);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    ide.frame()->UpdateAllCommands();
    QVERIFY(!ide.frame()->CommandState(33069).enabled);
    QVERIFY(!ide.frame()->CommandState(33072).enabled);
  }

  // A program that keeps the halt interrupt off makes the emulator's halt
  // wait its full second (then the target is reset): Break and Stop Debug
  // serve the user-interface thread's events meanwhile.
  void AHaltOnTheEmulatorKeepsTheUiServed() {
    EmulatorAtCom1 com1;
    QVERIFY(com1.ok);
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    ide.app->GetDebugOptions()->SetCommunication(false, 0, 0);
    ide.controller().SetStartMode(EM_EMULATOR);
    QVERIFY(ide.Run(33017));
    QCOMPARE(QString::fromStdString(ide.controller().ModePaneText()), QString("EMU"));
    // The serial mechanism, which needs EA: with IE cleared under the
    // running program its halt is never taken. The device's own pick for a
    // program is one it can halt, so the test sets the mechanism itself.
    ide.controller().Debugger()->SetHaltMech(static_cast<HaltMechOp>(0));
    constexpr unsigned char kSfr = 5, kIe = 0xA8;
    for (uint32_t id : {uint32_t(ID_DBG_BREAK), uint32_t(ID_DBG_STOP)}) {
      ide.frame()->ExecuteCommand(32775);  // Go: pulse loops for ever
      QVERIFY(QTest::qWaitFor([&] { return com1.emulator.Running(); }, 5000));
      QTest::qWait(100);  // main has set EA
      com1.emulator.PokeMemory(kSfr, kIe, {0x00});
      com1.emulator.ClearLog();
      QVERIFY(ide.controller().IsProgramRunning());
      const int served = EventsServedWhileHalting(ide, [&] { ide.frame()->ExecuteCommand(id); });
      QVERIFY2(served > 0, qPrintable(QString::number(id)));
      QVERIFY(QTest::qWaitFor([&] { return !ide.controller().IsProgramRunning(); }, 5000));
      // The halt order did not stop the program: a reset order followed it.
      const std::vector<std::string> log = com1.emulator.Log();
      const auto halt = std::find(log.begin(), log.end(), "> 82");
      QVERIFY(halt != log.end() && std::find(halt, log.end(), "> 83") != log.end());
    }
    QVERIFY(!ide.controller().IsDebugSessionActive());
  }

  void WrenfieldRunsASessionScript() {
    PulseFolder folder;
    const ScriptRun run = RunPulseScript(folder, "session.script");
    const QString out = Shot("").chopped(1);
    const QString& printed = run.printed;
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(printed.contains("output Debug (3 lines)\n  Start debug session!\n  Mode: simulation\n  Chip: "),
             qPrintable(printed));
    QVERIFY(printed.contains("  End debug session!\n"));
    for (const char* shot : {"debug-10-script-main.png", "debug-11-script-breakpoint.png", "debug-12-script-after-stop.png"})
      QVERIFY(std::filesystem::exists((out + "/" + shot).toStdString()));
  }
};

}  // namespace ide

int main(int argc, char** argv) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");  // no session bus under xvfb
  QApplication app(argc, argv);
  ide::DebugFrameTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "debug_frame_test.moc"
