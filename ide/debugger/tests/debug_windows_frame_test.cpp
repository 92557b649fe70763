// The debug windows of a session in the main frame under a real X server:
// what their rows show at a stop against pathwise-debug on the same
// program, where they open, and what the IDE keeps of them. The pictures
// go to build-test/ide-screens/.
#include <QListWidget>

#include "ide/debugger/tests/FrameFixture.h"

namespace ide {

namespace {

// One row of a target list: "NAME(L:0xAA)" and "0xVV".
struct RegisterRow {
  QString name;
  QChar space;
  unsigned address = 0;
  unsigned value = 0;
};

std::vector<RegisterRow> RegisterRows(const CWatchList& list) {
  std::vector<RegisterRow> rows;
  const QRegularExpression cell("^(\\w+)\\((\\w):0x([0-9A-F]{2})\\)$");
  for (int r = 0; r < list.RowCount(); ++r) {
    const QRegularExpressionMatch m = cell.match(QString::fromStdString(list.CellText(r, 0)));
    if (!m.hasMatch()) continue;
    rows.push_back({m.captured(1), m.captured(2)[0], m.captured(3).toUInt(nullptr, 16),
                    QString::fromStdString(list.CellText(r, 1)).toUInt(nullptr, 16)});
  }
  return rows;
}

// The bytes a memory window's rows show in `printed` under "bar NAME (N
// rows)" ("X:000010    00 11 ...  ascii"), and whether all N rows read.
std::map<unsigned, unsigned> MemoryWindowBytes(const QString& printed, const QString& name, bool& whole) {
  std::map<unsigned, unsigned> bytes;
  whole = false;
  const QRegularExpression head("^bar " + name + " \\((\\d+) rows\\)$", QRegularExpression::MultilineOption);
  const QRegularExpressionMatch h = head.match(printed);
  if (!h.hasMatch()) return bytes;
  const QStringList lines = printed.mid(h.capturedEnd() + 1).split('\n');
  const int count = h.captured(1).toInt();
  const QRegularExpression row("^[A-Z]:([0-9A-F]{6})    ((?:[0-9A-F]{2} ){15}[0-9A-F]{2})    .{16}$");
  int read = 0;
  for (int i = 0; i < count && i < lines.size(); ++i) {
    const QRegularExpressionMatch m = row.match(lines[i]);
    if (!m.hasMatch()) return bytes;
    unsigned address = m.captured(1).toUInt(nullptr, 16);
    for (const QString& b : m.captured(2).split(' ')) bytes[address++] = b.toUInt(nullptr, 16);
    ++read;
  }
  whole = read == count && count > 1;
  return bytes;
}

QStringList Names(const std::vector<RegisterRow>& rows) {
  QStringList names;
  for (const RegisterRow& r : rows) names << r.name;
  return names;
}

// The SFR bytes of the second stop on pulse.c:28, where P1 and IE differ
// from their reset values.
constexpr const char* kTwoStopsAt28 = "break pulse.c:28; go; go; mem sfr:0x80:0x80";

bool StopTwiceAt28(Ide& ide) {
  if (!ide.Run(33017)) return false;
  ide.controller().ToggleBreakpointAt(0xE6, false);
  return ide.Run(32775) && ide.Run(32775) && ide.controller().Debugger()->RetPCCounter() == 0xE6;
}

}  // namespace

class DebugWindowsFrameTest : public QObject {
  Q_OBJECT

  // The frame's Window menu, and its list of open windows as made when it
  // opens (the active one marked "active").
  static QMenu* WindowMenu(Ide& ide) {
    for (QAction* a : ide.frame()->menuBar()->actions())
      if (a->text() == "&Window") return a->menu();
    return nullptr;
  }
  static QStringList WindowList(QMenu* window) {
    emit window->aboutToShow();
    QStringList items;
    for (QAction* a : window->actions())
      if (a->property("windowList").toBool() && !a->isSeparator()) items << a->text() + (a->isChecked() ? " active" : "");
    return items;
  }

  // Debug > Chip...: the first chip of the list other than `current` is
  // selected and the dialog confirmed; `chosen` gets its entry.
  static bool ChooseAnotherChip(Ide& ide, const QString& current, QString& chosen) {
    QTimer::singleShot(200, [&] {
      auto* dialog = qobject_cast<CChipDlgQt*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      auto* chips = dialog->findChild<QListWidget*>("2422");
      for (int row = 0; row < chips->count() && chosen.isEmpty(); ++row)
        if (!chips->item(row)->text().startsWith(current)) {
          chips->setCurrentRow(row);
          chosen = chips->item(row)->text();
        }
      dialog->accept();
    });
    return ide.Run(ID_OPT_CHIP);
  }

 private slots:
  // Each category window lists its own category's registers with the values
  // of the stop, read when it opens after the stop; the windows open beside
  // the source, none over it or over another.
  void TargetWindowsShowTheirOwnCategoryAtTheStop() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    const std::map<unsigned, unsigned> sfr = PeerBytes(Peer(session.folder.path, kTwoStopsAt28), "sfr");
    QCOMPARE(sfr.size(), std::size_t(128));
    QVERIFY(sfr.at(0x90) != 0xFF && sfr.at(0xA8) != 0x00);  // P1 and IE moved off their reset values
    QVERIFY(StopTwiceAt28(ide));
    const std::vector<TargetCategoryBar> categories = TargetCategoryBars(ide.controller().Debugger());
    QVERIFY(categories.size() >= 5);
    // View > Target: a pop-up of the categories, each item enabled.
    ide.frame()->UpdateAllCommands();
    QMenu* view = nullptr;
    for (QAction* a : ide.frame()->menuBar()->actions())
      if (a->text() == "&View") view = a->menu();
    QVERIFY(view != nullptr);
    QAction* target = view->actions().value(10);
    QVERIFY(target != nullptr && target->menu() != nullptr);
    QVERIFY(target->isEnabled());
    QCOMPARE(target->menu()->actions().size(), static_cast<qsizetype>(categories.size()));
    emit target->menu()->aboutToShow();
    for (QAction* item : target->menu()->actions()) {
      QVERIFY2(item->isEnabled(), qPrintable(item->text()));
      QVERIFY2(!item->isChecked(), qPrintable(item->text()));  // none shown yet
    }
    std::map<QString, QStringList> names;
    std::vector<CDebugBar*> shown;
    const char sfrLetter = MemorySpaceLetter(LOC_SFR);
    for (const TargetCategoryBar& c : categories) {
      QVERIFY(ide.Run(c.id));  // its View item
      CDebugBar* bar = ide.debugger->Bar(QString::fromStdString(c.name).remove('&').toStdString());
      QVERIFY(bar != nullptr && bar->isVisible());
      shown.push_back(bar);
      auto* w = qobject_cast<CTargetCategoryBarWidget*>(bar->widget());
      QVERIFY(w != nullptr);
      QCOMPARE(w->Bar().list.Mask(), static_cast<unsigned short>(1u << c.category));
      QVERIFY(w->findChild<QWidget*>(QString::number(kCategoryBarListId)) != nullptr);
      const std::vector<RegisterRow> rows = RegisterRows(w->Bar().list);
      QCOMPARE(static_cast<int>(rows.size()), w->Bar().list.RowCount());
      for (const RegisterRow& r : rows)
        if (r.space == QChar(sfrLetter)) QVERIFY2(r.value == sfr.at(r.address), qPrintable(QString::fromStdString(c.name) + " " + r.name));
      names[QString::fromStdString(c.name).remove('&')] = Names(rows);
    }
    // Each item checked now that its window shows.
    emit target->menu()->aboutToShow();
    for (QAction* item : target->menu()->actions()) QVERIFY2(item->isChecked(), qPrintable(item->text()));
    for (const char* port : {"P0", "P1", "P2", "P3"}) QVERIFY2(names["Ports"].contains(port), qPrintable(names["Ports"].join(',')));
    for (const char* timer : {"TCON", "TMOD", "TL0", "TH0"}) QVERIFY(names["Timer/Counter"].contains(timer));
    QVERIFY(!names["Timer/Counter"].contains("P1"));
    for (const char* serial : {"SCON", "SBUF"}) QVERIFY(names["Serial Port"].contains(serial));
    QCOMPARE(names["Interrupts"], (QStringList{"IE", "IP"}));
    QVERIFY(names["CPU"].contains("SP"));
    // Readable where they stand: beside the source and apart from each other.
    QTest::qWait(100);
    const QRect source(ide.frame()->MdiArea()->mapToGlobal(QPoint(0, 0)), ide.frame()->MdiArea()->size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const QRect r(shown[i]->mapToGlobal(QPoint(0, 0)), shown[i]->size());
      QVERIFY2(!r.intersects(source), qPrintable(shown[i]->objectName()));
      for (std::size_t j = i + 1; j < shown.size(); ++j)
        QVERIFY(!r.intersects(QRect(shown[j]->mapToGlobal(QPoint(0, 0)), shown[j]->size())));
    }
    QVERIFY(Picture(ide.frame(), Shot("debug-20-target-windows.png")));
    // The tabbed form: each list carries its category's number.
    ide.app->GetDebugOptions()->targetInOneSpace = true;
    ide.debugger->ArrangeDebugBars();
    ide.debugger->UpdateDebugMenus();
    QVERIFY(ide.Run(ID_VIEW_TARGET));
    auto* tabbed = qobject_cast<CTargetBarWidget*>(ide.debugger->Bar("Target")->widget());
    QVERIFY(tabbed != nullptr);
    QCOMPARE(tabbed->Bar().categories.size(), categories.size());
    for (std::size_t i = 0; i < categories.size(); ++i) {
      const CCategoryList& list = tabbed->Bar().categories[i];
      QCOMPARE(list.categoryNumber, categories[i].category + 1);
      QVERIFY(tabbed->findChild<QWidget*>(QString::number(categories[i].category + 1)) != nullptr);
      for (const RegisterRow& r : RegisterRows(list))
        if (r.space == QChar(sfrLetter)) QCOMPARE(r.value, sfr.at(r.address));
    }
    QVERIFY(Picture(ide.frame(), Shot("debug-21-target-tabbed.png")));
    QVERIFY(ide.Run(34108));
  }

  // A project whose output is named apart from its project file debugs its
  // own output; once that file is gone, Start Debug is greyed and the
  // status pane says why.
  // A first session, whatever the memory and target arrangement: every
  // memory and target window its View item shows is docked beside the
  // source, none floating over it.
  void NoMemoryOrTargetWindowFloatsOverTheSource() {
    struct Case {
      const char* name;
      bool memoryInOneSpace;
      int memoryCopies;
      bool targetInOneSpace;
    };
    const Case cases[] = {{"tabbed memory and target", true, 1, true},
                          {"one memory window a space, a target window a category", false, 1, false},
                          {"three memory windows a space", false, 3, false}};
    for (const Case& c : cases) {
      Session session;
      Ide& ide = session.ide;
      QVERIFY(ide.ok);
      ide.app->GetDebugOptions()->SetWindowOptions(c.memoryInOneSpace, c.memoryCopies, c.targetInOneSpace);
      QVERIFY(ide.Run(33017));
      std::vector<uint32_t> ids;
      if (c.memoryInOneSpace) ids.push_back(ID_VIEW_MEMORY);
      else
        for (const MemorySpaceBar& b : MemorySpaceBars(c.memoryCopies)) ids.push_back(b.id);
      if (c.targetInOneSpace) ids.push_back(ID_VIEW_TARGET);
      else
        for (const TargetCategoryBar& b : TargetCategoryBars(ide.controller().Debugger())) ids.push_back(b.id);
      for (uint32_t id : ids) QVERIFY2(ide.Run(id), qPrintable(QString("%1 %2").arg(c.name).arg(id)));
      QTest::qWait(100);
      const QRect source(ide.frame()->MdiArea()->mapToGlobal(QPoint(0, 0)), ide.frame()->MdiArea()->size());
      int shown = 0;
      for (CDebugBar* bar : ide.debugger->Bars()) {
        if (!bar->isVisible()) continue;
        ++shown;
        const QString what = QString(c.name) + ": " + bar->objectName();
        QVERIFY2(!bar->isFloating(), qPrintable(what));
        QVERIFY2(!QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).intersects(source), qPrintable(what));
      }
      QVERIFY(shown >= static_cast<int>(ids.size()));
      if (c.memoryInOneSpace) QVERIFY(Picture(ide.frame(), Shot("debug-27-first-session-memory-docked.png")));
      QVERIFY(ide.Run(34108));
    }
  }

  // Bad input gives a message, no crash, and leaves the session usable: a
  // step afterwards moves the PC on.
  void BadInputGivesAMessageAndTheSessionGoesOn() {
    struct Case {
      const char* name;
      std::function<void(Session&)> act;         // after the session's start, or without one
      std::function<QString(Session&)> message;  // what the user is shown
      QRegularExpression expected;
    };
    auto watchValue = [](Session& s) {
      auto* watch = qobject_cast<CWatchBarWidget*>(s.ide.debugger->Bar("Watch")->widget());
      const CWatchList& list = watch->Bar().List(0);
      return list.RowCount() == 1 ? QString::fromStdString(list.CellText(0, 1)) : QString("rows %1").arg(list.RowCount());
    };
    auto addWatch = [](std::string text) {
      return [text](Session& s) {
        QVERIFY(s.ide.Run(33017));
        QVERIFY(s.ide.Run(32973));
        auto* watch = qobject_cast<CWatchBarWidget*>(s.ide.debugger->Bar("Watch")->widget());
        watch->AddWatch(text);
        watch->Refresh();
      };
    };
    auto debugTab = [](Session& s) { return QString::fromStdString(s.ide.frame()->OutputBar()->Lines(1).Text()); };
    const Case cases[] = {
        {"a watch of 10 000 characters", addWatch(std::string(10000, 'a')), watchValue,
         QRegularExpression("^<no symbol a{200,}\\.\\.\\.$")},  // the cell's text is cut at 255 characters
        {"a watch of a name that does not exist", addWatch("no_such_name"), watchValue,
         QRegularExpression("^<no symbol no_such_name>$")},
        {"a watch past the end of memory", addWatch("*(char *)0x10000"), watchValue,
         QRegularExpression("^<cannot read>$")},
        {"a target window without a session (after one ended)",
         [](Session& s) {
           QVERIFY(s.ide.Run(33017));
           QVERIFY(s.ide.Run(34108));
           s.ide.frame()->UpdateAllCommands();
           QVERIFY(!s.ide.frame()->CommandState(32782).enabled);
           QVERIFY(!s.ide.frame()->ExecuteCommand(32782));  // by its id: refused
           QApplication::processEvents();
           for (CDebugBar* bar : s.ide.debugger->Bars()) QVERIFY2(bar->isHidden(), qPrintable(bar->objectName()));
           QVERIFY(s.ide.Run(33017));
         },
         // The same command in a script run of wrenfield says why it stops.
         [](Session& s) {
           const ScriptRun run = RunPulseScript(s.folder, "nosession.script");
           return run.exitCode == 1 ? run.printed : QString("exit code %1").arg(run.exitCode);
         },
         QRegularExpression("script 5: error command 32782: the entry is disabled\\n")},
        {"a program deleted after the build",
         [](Session& s) {
           s.ide.frame()->UpdateAllCommands();
           QVERIFY(s.ide.frame()->CommandState(33017).enabled);
           std::filesystem::remove(s.folder.path + "pulse");
           s.ide.controller().OnStartDebug();  // the entry was enabled a moment ago
           QApplication::processEvents();      // the posted "&CPU"
           QVERIFY(s.ide.controller().IsCpuWindowOpen());
         },
         debugTab, QRegularExpression("\nProgram load failed: file cannot be opened \\(result 6\\)\n")},
        {"a kept chip the chip database does not know",
         [](Session& s) {
           s.ide.app->GetDebugOptions()->chip = 0xFFFE;  // as a profile of an older database gives it
           QVERIFY(s.ide.Run(33017));
           QCOMPARE(s.ide.app->GetDebugOptions()->chip, static_cast<unsigned short>(0));  // not kept again
         },
         debugTab, QRegularExpression("\nChip: 80C31\nChip 0xFFFE is not in the chip database: 80C31 used instead\n")},
    };
    for (const Case& c : cases) {
      Session session;
      QVERIFY(session.ide.ok);
      c.act(session);
      const QString shown = c.message(session);
      QVERIFY2(c.expected.match(shown).hasMatch(), qPrintable(QString(c.name) + ": " + shown.left(300) + " ... " + shown.right(40) + " " + QString::number(shown.size())));
      QVERIFY2(session.ide.controller().IsDebugSessionActive(), c.name);
      // Usable: a step moves the PC on (by line at main, by instruction in
      // the CPU window of a failed load).
      const unsigned before = session.ide.controller().Debugger()->RetPCCounter();
      QVERIFY(session.ide.Run(ID_DBG_STEP_OVER));
      QVERIFY2(session.ide.controller().Debugger()->RetPCCounter() != before, c.name);
      QVERIFY(session.ide.Run(34108));
    }
  }

  void TheProgramIsTheProjectsOwnOutput() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    const std::string folder = session.folder.path;
    std::filesystem::rename(folder + "pulse", folder + "firmware");
    ide.record.SetOutputName("firmware");  // the output name of the SDCC settings
    QCOMPARE(QString::fromStdString(ide.record.GetOutputFile()), QString::fromStdString(folder + "firmware"));
    QVERIFY(ide.Run(33017));
    QCOMPARE(ide.controller().Debugger()->RetPCCounter(), 0xBDu);  // main, where pathwise-debug's start-up stops
    QVERIFY(ide.Run(34108));
    std::filesystem::remove(folder + "firmware");
    ide.frame()->UpdateAllCommands();
    QVERIFY(!ide.frame()->CommandState(33017).enabled);
    QAction* start = ide.frame()->Action(33017);
    QVERIFY(start != nullptr);
    start->showStatusText(ide.frame());
    const QString why = ide.frame()->statusBar()->currentMessage();
    QVERIFY2(why.contains(QString::fromStdString(folder + "firmware")) && why.contains("build", Qt::CaseInsensitive),
             qPrintable(why));
    // Built again (the file back): enabled, and the pane's usual prompt.
    std::filesystem::copy_file(Source("samples/pulse/pulse.omf"), folder + "firmware");
    ide.frame()->UpdateAllCommands();
    QVERIFY(ide.frame()->CommandState(33017).enabled);
    start->showStatusText(ide.frame());
    QVERIFY(!ide.frame()->statusBar()->currentMessage().contains("firmware"));
  }

  // The watch expressions of the four lists and the variables bar's place
  // outlive the IDE: a new start shows the same rows, with the values of
  // its own stop (those pathwise-debug prints there).
  void WatchesAndTheVariablesPlaceOutliveTheIde() {
    PulseFolder folder;
    CMemoryProfile profile;
    CScriptedPrompt prompt;
    const QStringList first = {"level", "received"}, third = {"slot"};
    {
      Ide ide(profile, prompt, folder.path + "pulse.uv2");
      QVERIFY(ide.ok);
      QVERIFY(ide.Run(33017));
      auto* watch = qobject_cast<CWatchBarWidget*>(ide.debugger->Bar("Watch")->widget());
      QVERIFY(watch != nullptr);
      for (const QString& e : first) watch->Bar().List(0).AddExpression(e.toStdString());
      for (const QString& e : third) watch->Bar().List(2).AddExpression(e.toStdString());
      QVERIFY(ide.Run(34108));
    }
    const std::string section = "Bars\\BCGSizingControlBarWatch";
    QCOMPARE(QString::fromStdString(profile.GetProfileString(section, "Watch00")), first[0]);
    QCOMPARE(QString::fromStdString(profile.GetProfileString(section, "Watch01")), first[1]);
    QVERIFY(!profile.Has(section, "Watch02") && !profile.Has(section, "Watch10"));
    QCOMPARE(QString::fromStdString(profile.GetProfileString(section, "Watch20")), third[0]);
    const std::optional<std::vector<uint8_t>> place =
        profile.GetProfileBinary("Bars\\BCGSizingControlBarVariables", "Place");
    QVERIFY(place && place->size() == 44 && (*place)[0] == 44);
    const QString printed = Peer(folder.path, "break pulse.c:28; go; go; print level; print received; print slot");
    std::map<QString, unsigned> peer;
    const QRegularExpression var("^var (\\w+) .* = 0x([0-9A-F]+)$", QRegularExpression::MultilineOption);
    for (auto it = var.globalMatch(printed); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      peer[m.captured(1)] = m.captured(2).toUInt(nullptr, 16);
    }
    QCOMPARE(peer.size(), std::size_t(3));
    {
      Ide ide(profile, prompt, folder.path + "pulse.uv2");
      QVERIFY(ide.ok);
      QVERIFY(StopTwiceAt28(ide));
      QVERIFY(ide.Run(32973));  // shown from the View menu, it reads the stop
      auto* watch = qobject_cast<CWatchBarWidget*>(ide.debugger->Bar("Watch")->widget());
      QVERIFY(watch != nullptr);
      auto rows = [&](int list) {
        QStringList names;
        for (int r = 0; r < watch->Bar().List(list).RowCount(); ++r) {
          const QString name = QString::fromStdString(watch->Bar().List(list).CellText(r, 0));
          const QString value = QString::fromStdString(watch->Bar().List(list).CellText(r, 1));
          bool ok = false;
          const unsigned v = value.startsWith("0x") ? value.mid(2).toUInt(&ok, 16) : value.toUInt(&ok);
          if (!ok || peer.count(name) == 0 || peer[name] != v) qWarning("%s = %s", qPrintable(name), qPrintable(value));
          else names << name;
        }
        return names;
      };
      QCOMPARE(rows(0), first);
      QCOMPARE(rows(1), QStringList());
      watch->setCurrentIndex(2);  // the list in front reads the stop
      QCOMPARE(rows(2), third);
      QCOMPARE(rows(3), QStringList());
      QVERIFY(Picture(ide.frame(), Shot("debug-22-watches-after-restart.png")));
      QVERIFY(ide.Run(34108));
    }
  }

  // The CPU window: its lines keep their address titles after Print to
  // file; its breakpoint marks follow every way of toggling; after a stop
  // it shows the code from the PC with the PC selected, so that F2 acts on
  // the PC's instruction.
  void TheCpuWindowFollowsThePcAndTheBreakpoints() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    QVERIFY(ide.Run(33017));
    CSampleView* source = CChildFrame::ActiveViewOf(ide.frame()->MdiArea()->activeSubWindow()->widget());
    QVERIFY(source != nullptr);
    QVERIFY(ide.Run(ID_DBG_VIEW_CPU));
    std::vector<CCpuView*> views = ide.debugger->CpuViews();
    QCOMPARE(views.size(), std::size_t(1));
    CCpuView* cpu = views.front();
    auto instructionTitles = [&] {
      QStringList titles;
      for (int r = 0; r < static_cast<int>(cpu->Core().Container().LineCount()); ++r) {
        const QString line = QString::fromLatin1(cpu->GetLineChars(r));
        if (!line.startsWith('#')) titles << line.section(' ', 0, 0);
      }
      return titles;
    };
    const std::string log = session.folder.path + "cpu.log";
    QVERIFY(cpu->Core().OnPrintToFile(log, 0x00BD, 0x00E6));
    QVERIFY(std::filesystem::file_size(log) > 0);
    cpu->Refresh();
    const QStringList titles = instructionTitles();
    QVERIFY(titles.size() > 3);
    for (const QString& t : titles) QVERIFY2(QRegularExpression("^C:[0-9A-F]{4}$").match(t).hasMatch(), qPrintable(t));
    QVERIFY(Picture(ide.frame(), Shot("debug-23-cpu-after-print.png")));
    // A stop: the code from the PC, the PC selected.
    ide.controller().ToggleBreakpointAt(0xE6, false);
    QVERIFY(cpu->Core().Breakpoints() == std::vector<uint32_t>{0xE6});  // "At..."
    QVERIFY(ide.Run(ID_DBG_GO));
    QCOMPARE(ide.controller().Debugger()->RetPCCounter(), 0xE6u);
    QCOMPARE(cpu->Core().GetSelectedAddress(), 0xE6u);
    QCOMPARE(cpu->Core().TopAddress(), 0xE6u);
    // F2 with the CPU window active toggles the PC's instruction.
    ide.frame()->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(cpu->parentWidget()));
    QVERIFY(ide.frame()->MdiArea()->activeSubWindow()->widget() == cpu);
    QVERIFY(ide.Run(ID_BP_TOGGLE));
    QVERIFY(cpu->Core().Breakpoints().empty());
    QVERIFY(ide.Run(ID_BP_TOGGLE));
    QVERIFY(cpu->Core().Breakpoints() == std::vector<uint32_t>{0xE6});
    QVERIFY(ide.Run(ID_BP_DELETE_ALL));
    QVERIFY(cpu->Core().Breakpoints().empty());
    // The source margin's toggle of line 27 (0xD6, pathwise-debug's `break pulse.c:27`).
    const unsigned short module = ide.debugger->ModuleOf(session.folder.path + "pulse.c");
    QVERIFY(module != 0);
    ide.debugger->ToggleBreakpoint(27, module);
    QVERIFY(cpu->Core().Breakpoints() == std::vector<uint32_t>{0xD6});
    QVERIFY(Picture(ide.frame(), Shot("debug-24-cpu-at-stop.png")));
    QVERIFY(ide.Run(34108));
  }

  // Step Into with the CPU window active steps one instruction each time:
  // a stop shows the PC in the source window as well but leaves the CPU
  // window active (the source window took the focus at each stop, so the
  // second Step Into became a source line's). The instructions are
  // pathwise-debug's `stepi`s.
  void StepIntoInTheCpuWindowStaysOneInstructionAStep() {
    Session session;
    Ide& ide = session.ide;
    CSampleView* source = StartWithSourceView(ide);
    QVERIFY(source != nullptr);
    QVERIFY(ide.Run(ID_DBG_VIEW_CPU));
    QCOMPARE(ide.debugger->CpuViews().size(), std::size_t(1));
    auto* cpuWindow = qobject_cast<QMdiSubWindow*>(ide.debugger->CpuViews().front()->parentWidget());
    QVERIFY(cpuWindow != nullptr);
    // The frame active as under a window manager, so focus moves as it does
    // for a user.
    ide.frame()->activateWindow();
    ide.frame()->MdiArea()->setActiveSubWindow(cpuWindow);
    ide.debugger->CpuViews().front()->setFocus();
    QTest::qWait(100);
    QVERIFY(ide.frame()->MdiArea()->activeSubWindow() == cpuWindow);
    std::vector<unsigned> stops;
    const QRegularExpression stop("^stop 0x([0-9A-F]+) ", QRegularExpression::MultilineOption);
    for (auto it = stop.globalMatch(Peer(session.folder.path, "stepi; stepi; stepi; stepi")); it.hasNext();)
      stops.push_back(it.next().captured(1).toUInt(nullptr, 16));
    QCOMPARE(stops.size(), std::size_t(5));  // the start-up stop and four instructions
    QCOMPARE(ide.controller().Debugger()->RetPCCounter(), stops[0]);
    for (std::size_t i = 1; i < stops.size(); ++i) {
      QVERIFY(ide.Run(ID_DBG_STEP_INTO));
      QCOMPARE(ide.controller().Debugger()->RetPCCounter(), stops[i]);
      QVERIFY2(ide.frame()->MdiArea()->activeSubWindow() == cpuWindow, qPrintable(QString("step %1").arg(i)));
    }
    QVERIFY(source->GetPCLine() > 0);  // the source still marks the PC's line
    QVERIFY(ide.Run(34108));
  }

  // Toggle (F2, Breakpoints > Toggle) leaves the source cursor where the
  // user put it, so that the next toggle a line below lands there.
  void ToggleKeepsTheSourceCursor() {
    Session session;
    Ide& ide = session.ide;
    CSampleView* view = StartWithSourceView(ide);
    QVERIFY(view != nullptr);
    QVERIFY(view->GetPCLine() == 22);
    view->SetCursorPos({0, 26});  // line 27
    QVERIFY(ide.Run(ID_BP_TOGGLE));
    QCOMPARE(view->GetCursorPos().y, 26);
    view->SetCursorPos({0, 27});  // one line down: 28
    QVERIFY(ide.Run(ID_BP_TOGGLE));
    QCOMPARE(view->GetCursorPos().y, 27);
    QCOMPARE(view->GetBreakpointLines(), (std::vector<int>{27, 28}));
    QCOMPARE(view->GetPCLine(), 22);  // the PC's mark stays on its line
  }

  // After a dialog of the session closes (OK or Cancel), the keys go to the
  // source window again, also under an X server without a window manager,
  // which gives no window the focus by itself: F2 toggles at the cursor's
  // line and F8 (the session's Step Over) steps.
  void KeysReachTheSourceAfterADialog() {
    Session session;
    Ide& ide = session.ide;
    CSampleView* view = StartWithSourceView(ide);
    QVERIFY(view != nullptr);
    ide.frame()->activateWindow();
    view->setFocus();
    QTest::qWait(100);
    const struct {
      const char* name;
      uint32_t command;
      bool accept;
    } dialogs[] = {{"Breakpoints > At... cancelled", ID_BP_AT, false},
                   {"Debug > Chip... confirmed", ID_OPT_CHIP, true},
                   {"Debug > Debug mode... cancelled", ID_OPT_DEBUG_MODE, false}};
    int line = 26;
    for (const auto& d : dialogs) {
      QTimer::singleShot(200, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
          d.accept ? dialog->accept() : dialog->reject();
      });
      QVERIFY2(ide.Run(d.command), d.name);
      QTest::qWait(100);
      QVERIFY2(QApplication::focusWidget() != nullptr, d.name);
      view->SetCursorPos({0, line});
      QWidget* target = QApplication::focusWidget();
      QTest::keyClick(target, Qt::Key_F2);
      QApplication::processEvents();
      const std::vector<int> marks = view->GetBreakpointLines();
      QVERIFY2(std::find(marks.begin(), marks.end(), line + 1) != marks.end(),
               qPrintable(QString(d.name) + ": focus on " + target->metaObject()->className()));
      ++line;
    }
    const unsigned before = ide.controller().Debugger()->RetPCCounter();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QVERIFY(QTest::qWaitFor([&] { return !ide.controller().IsProgramRunning() &&
                                         ide.controller().Debugger()->RetPCCounter() != before; }, 20000));
    QVERIFY(ide.Run(34108));
  }

  // Debug > Chip...: the chosen chip takes effect at once: the chip pane,
  // the device and the registers show it.
  void AChosenChipShowsInThePanes() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    QVERIFY(ide.Run(33017));
    const QString before = QString::fromLatin1(ide.controller().Debugger()->ChipName());
    QCOMPARE(ide.frame()->StatusPane(150)->text(), before);
    QString chosen;
    QVERIFY(ChooseAnotherChip(ide, before, chosen));
    QVERIFY(!chosen.isEmpty());
    const QString now = QString::fromLatin1(ide.controller().Debugger()->ChipName());
    QVERIFY2(chosen.startsWith(now) && now != before, qPrintable(chosen + " / " + now));
    QCOMPARE(ide.frame()->StatusPane(150)->text(), now);
    // The new chip starts from its reset: the time pane at 0, and the
    // Registers tab's PC and SP at the reset's values.
    QCOMPARE(ide.frame()->StatusPane(153)->text(), QString("0x0"));
    std::map<QString, QString> registers;
    QTabWidget* tabs = ide.frame()->WorkspaceBar()->Tabs();
    for (int t = 0; t < tabs->count(); ++t)
      if (auto* v = qobject_cast<QAbstractItemView*>(tabs->widget(t)); v && tabs->tabText(t) == "Registers")
        for (int r = 0; r < v->model()->rowCount(); ++r)
          registers[v->model()->index(r, 0).data().toString()] = v->model()->index(r, 2).data().toString();
    QCOMPARE(registers["PC"], QString::asprintf("0x%02X", static_cast<unsigned>(ide.controller().Debugger()->ResetPCCounter())));
    QCOMPARE(registers["SP"], QString("0x07"));
    QVERIFY(Picture(ide.frame(), Shot("debug-25-chip-chosen.png")));
    QVERIFY(ide.Run(34108));
  }

  // The target windows follow the session's chip: a second session on a
  // chip with other register categories (the 8052's timer 2) shows that
  // chip's categories and registers, in both forms, and so does a chip
  // chosen in Debug > Chip... during a session; none of the first chip's
  // stay behind.
  void TargetWindowsFollowTheChipOfEachSession() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    // The rows each bar of the frame shows, by the bar's title.
    const auto Shown = [&ide] {
      std::map<QString, QStringList> shown;
      for (CDebugBar* bar : ide.frame()->findChildren<CDebugBar*>()) {
        if (bar->isHidden()) continue;
        if (auto* one = qobject_cast<CTargetCategoryBarWidget*>(bar->widget()))
          shown[QString::fromStdString(one->Bar().Title())] = Names(RegisterRows(one->Bar().list));
        if (auto* tabbed = qobject_cast<CTargetBarWidget*>(bar->widget()))
          for (const CCategoryList& list : tabbed->Bar().categories)
            shown["Target/" + QString::fromStdString(list.categoryName)] = Names(RegisterRows(list));
      }
      return shown;
    };
    // What the device has: each category's registers, by bar title.
    const auto Expected = [&ide](bool tabbed) {
      std::map<QString, QStringList> expected;
      TDebugClass* d = ide.controller().Debugger();
      for (const TargetCategoryBar& c : TargetCategoryBars(d)) {
        QStringList names;
        CDeviceRegisters registers(*d);
        const unsigned short mask = static_cast<unsigned short>(1u << c.category);
        for (ERRORCODE e = registers.FindPurReg(mask); e == EC_OK; e = registers.NextPurReg(mask)) {
          std::string name;
          LOCATE space = LOC_NONE;
          uint32_t address = 0;
          unsigned length = 0;
          registers.Current(name, space, address, length);
          names << QString::fromStdString(name);
        }
        QString title = QString::fromStdString(c.name).remove('&');
        expected[tabbed ? "Target/" + QString::fromStdString(c.name) : title] = names;
      }
      return expected;
    };
    const auto ShowAll = [&ide](bool tabbed) {
      ide.app->GetDebugOptions()->targetInOneSpace = tabbed;
      ide.debugger->ArrangeDebugBars();
      ide.debugger->UpdateDebugMenus();
      for (CDebugBar* bar : ide.frame()->findChildren<CDebugBar*>()) {
        const bool one = qobject_cast<CTargetBarWidget*>(bar->widget()) != nullptr;
        const bool category = qobject_cast<CTargetCategoryBarWidget*>(bar->widget()) != nullptr;
        if ((one && tabbed) || (category && !tabbed)) bar->show();
      }
      ide.controller().RefreshDebugWindows();
    };

    ide.app->GetDebugOptions()->chip = 0;  // the device's own chip: the 8051
    QVERIFY(ide.Run(33017));
    const std::map<QString, QStringList> first = Expected(false);
    ShowAll(false);
    QCOMPARE(Shown(), first);
    QVERIFY(ide.Run(34108));

    ide.app->GetDebugOptions()->chip = 5;  // the 8052
    QVERIFY(ide.Run(33017));
    QVERIFY(QString::fromLatin1(ide.controller().Debugger()->ChipName()).contains("52"));
    const std::map<QString, QStringList> second = Expected(false);
    QVERIFY(second != first);
    ShowAll(false);
    QCOMPARE(Shown(), second);
    QVERIFY(Picture(ide.frame(), Shot("debug-29-second-chip-target-windows.png")));
    ShowAll(true);
    QCOMPARE(Shown(), Expected(true));
    ShowAll(false);

    // Debug > Chip... during the session: back to a chip without timer 2.
    QString chosen;
    QVERIFY(ChooseAnotherChip(ide, QString::fromLatin1(ide.controller().Debugger()->ChipName()), chosen));
    ShowAll(false);
    QCOMPARE(Shown(), Expected(false));
    QVERIFY(Picture(ide.frame(), Shot("debug-30-chosen-chip-target-windows.png")));
    QVERIFY(ide.Run(34108));
  }

  // The Debug page's options and the chip chosen in Debug > Chip... outlive
  // the IDE: the next run reads them back and its session starts with
  // that chip.
  void TheDebugOptionsAndTheChipOutliveTheIde() {
    PulseFolder folder;
    CMemoryProfile profile;
    CScriptedPrompt prompt;
    QString chosen;
    {
      Ide ide(profile, prompt, folder.path + "pulse.uv2");
      QVERIFY(ide.ok);
      // What the Environment sheet's Debug page hands over on OK.
      CDebugOptions& options = *ide.app->GetDebugOptions();
      options.SetWindowOptions(false, 2, true);
      options.SetPresentationDelay(300);
      options.skipStartupCode = false;
      QVERIFY(ide.Run(33017));
      const QString before = QString::fromLatin1(ide.controller().Debugger()->ChipName());
      QVERIFY(ChooseAnotherChip(ide, before, chosen));
      QVERIFY(!chosen.isEmpty());
      QVERIFY(ide.Run(34108));
      ide.app->ExitInstance();
    }
    Ide ide(profile, prompt, folder.path + "pulse.uv2");
    QVERIFY(ide.ok);
    const CDebugOptions& options = *ide.app->GetDebugOptions();
    QVERIFY(!options.memoryInOneSpace && options.targetInOneSpace && !options.skipStartupCode);
    QCOMPARE(options.memoryCopies, 2);
    QCOMPARE(options.presentationDelay, 300);
    QVERIFY(ide.Run(33017));
    const QString now = QString::fromLatin1(ide.controller().Debugger()->ChipName());
    QVERIFY2(!now.isEmpty() && chosen.startsWith(now), qPrintable(chosen + " / " + now));
    QCOMPARE(ide.frame()->StatusPane(150)->text(), now);
    QVERIFY(ide.Run(34108));
  }

  // The trace window reads the trace once a stop, not at every resize of
  // its bar; its "Inspect" opens the CPU window.
  void TheTraceReadsOnceAStopAndInspectsInTheCpuWindow() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    QVERIFY(ide.Run(33017));
    QVERIFY(ide.Run(ID_VIEW_TRACE));
    CDebugBar* bar = ide.debugger->Bar("Trace");
    QVERIFY(bar != nullptr && bar->isVisible());
    auto* trace = qobject_cast<CTraceBarWidget*>(bar->widget());
    QVERIFY(trace != nullptr);
    ide.controller().ToggleBreakpointAt(0xE6, false);
    QVERIFY(ide.Run(ID_DBG_GO));
    QTest::qWait(50);
    const unsigned fills = trace->Bar().view.fills;
    QVERIFY(trace->Bar().view.RowCount() > 0);
    for (int i = 0; i < 10; ++i) {
      trace->resize(trace->width() + 1, trace->height());
      QApplication::processEvents();
    }
    QCOMPARE(trace->Bar().view.fills, fills);
    QVERIFY(ide.Run(ID_DBG_GO));
    QTest::qWait(50);
    QCOMPARE(trace->Bar().view.fills, fills + 1);
    QVERIFY(!ide.controller().IsCpuWindowOpen());
    trace->OnCommand(ID_TRACE_INSPECT);
    QVERIFY(ide.controller().IsCpuWindowOpen());
    QVERIFY(ide.Run(34108));
  }

  // The Window menu lists every open window, the active one checked, and
  // its items bring their window forward.
  // Step Into a function of another module (two C modules built by sdcc):
  // its source opens beside the first, and the Window menu lists both.
  void StepIntoAnotherModuleOpensItAndTheWindowMenuListsIt() {
    PulseFolder unused;  // a temporary folder of the fixture's own
    const std::string folder = unused.path;
    std::ofstream(folder + "main.c") << "#include <8051.h>\nint total;\nint add(int a, int b);\n"
                                        "void main(void) {\n  int i = 3;\n  for (;;) {\n    total = add(total, i);\n  }\n}\n";
    std::ofstream(folder + "util.c") << "int add(int a, int b) {\n  int s = a + b;\n  return s;\n}\n";
    auto sdcc = [&](const QStringList& args) {
      QProcess p;
      p.setWorkingDirectory(QString::fromStdString(folder));
      p.start("sdcc", args);
      return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    QVERIFY(sdcc({"--debug", "-c", "util.c"}));
    QVERIFY(sdcc({"--debug", "main.c", "util.rel"}));
    std::filesystem::rename(folder + "main.omf", folder + "main");
    std::ofstream(folder + "main.uv2") << "### uVision2 Project, (C) Keil Software\n\nTarget (Main), 0x0000 // Tools: "
                                          "'MCS-51'\n\nGroup (Source Group 1)\n\nFile 1,1,<.\\main.c><main.c>\n"
                                          "File 1,1,<.\\util.c><util.c>\n";
    CMemoryProfile profile;
    CScriptedPrompt prompt;
    Ide ide(profile, prompt, folder + "main.uv2");
    QVERIFY(ide.ok);
    QVERIFY(ide.Run(33017));
    QMenu* window = WindowMenu(ide);
    QVERIFY(window != nullptr);
    auto listed = [&] { return WindowList(window); };
    QCOMPARE(listed(), QStringList{"&1 main active"});
    for (int i = 0; i < 10 && listed().size() < 2; ++i) QVERIFY(ide.Run(ID_DBG_STEP_INTO));
    QCOMPARE(listed(), (QStringList{"&1 main", "&2 util active"}));
    int line = 0;
    QCOMPARE(std::filesystem::path(ide.frame()->MdiArea()->activeSubWindow()->windowTitle().toStdString()).string(),
             std::string("util"));
    ide.debugger->PCModule(line);
    QCOMPARE(line, 1);  // the PC mark on add's opening line, where its code begins
    ide.frame()->UpdateAllCommands();
    window->popup(ide.frame()->menuBar()->mapToGlobal(ide.frame()->menuBar()->actionGeometry(window->menuAction()).bottomLeft()));
    QTest::qWait(200);
    QVERIFY(Picture(ide.frame(), Shot("debug-28-window-menu-after-step-into.png")));
    window->close();
    QVERIFY(ide.Run(34108));
  }

  void TheWindowMenuListsTheOpenWindows() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    QVERIFY(ide.Run(33017));
    QVERIFY(ide.Run(ID_DBG_VIEW_CPU));
    QMenu* window = WindowMenu(ide);
    QVERIFY(window != nullptr);
    auto listed = [&] { return WindowList(window); };
    const QString chip = QString::fromLatin1(ide.controller().Debugger()->ChipName());
    QCOMPARE(listed(), (QStringList{"&1 pulse", "&2 " + chip + " active"}));
    QCOMPARE(listed().size(), 2);  // made again, not appended
    for (QAction* a : window->actions())
      if (a->text() == "&1 pulse") a->trigger();
    QCOMPARE(listed(), (QStringList{"&1 pulse active", "&2 " + chip}));
    QVERIFY(ide.Run(34108));
  }

  // wrenfield's script verbs print the debug windows' rows as the user sees
  // them; at main they hold what pathwise-debug prints at its start-up stop.
  void TheScriptVerbsPrintTheWindowsRows() {
    PulseFolder folder;
    const QString peer = Peer(folder.path, "print level; regs; mem sfr:0x80:0x80; mem data:0:0x100; mem xdata:0:0x100");
    const QRegularExpressionMatch level = QRegularExpression("var level .* = (0x[0-9A-F]+)").match(peer);
    const QRegularExpressionMatch regs = QRegularExpression("regs .* SP=([0-9A-F]{2}) DPTR=[0-9A-F]{4} PC=([0-9A-F]{4})").match(peer);
    QVERIFY(level.hasMatch() && regs.hasMatch());
    const std::map<unsigned, unsigned> sfr = PeerBytes(peer, "sfr");
    const ScriptRun run = RunPulseScript(folder, "windows.script");
    const QString& printed = run.printed;
    QVERIFY2(run.exitCode == 0, qPrintable(printed));
    QVERIFY2(printed.contains("bar Watch 1 (1 rows)\nlevel\t" + level.captured(1) + "\n"), qPrintable(printed));
    QVERIFY2(printed.contains(QString("\nSP\t0x81\t0x%1\n").arg(regs.captured(1))), qPrintable(printed));
    auto hex2 = [](unsigned v) { return QString("%1").arg(v, 2, 16, QChar('0')).toUpper(); };
    QVERIFY2(printed.contains("\nPC\t0x00\t0x" + hex2(regs.captured(2).toUInt(nullptr, 16)) + "\n"), qPrintable(printed));
    QString ports = "bar Ports (4 rows)\n";
    for (unsigned address : {0x80u, 0x90u, 0xA0u, 0xB0u})
      ports += QString("P%1(P:0x%2)\t0x%3\n").arg((address - 0x80) / 0x10).arg(hex2(address)).arg(hex2(sfr.at(address)));
    QVERIFY2(printed.contains(ports), qPrintable(ports + "\n" + printed));
    QVERIFY(printed.contains(QRegularExpression("bar Global \\(\\d+ rows\\)\nhistory\t0x0\nlevel\t")));
    QVERIFY(printed.contains(QString("\npc\tC:%1   ").arg(regs.captured(2))));
    QVERIFY2(printed.contains("windows (2)\npulse\t" + QString::fromStdString(folder.path) + "pulse.c\n80C31\tactive\n"),
             qPrintable(printed));
    // The value typed into the watch's row reaches the target: the row reads it back.
    QVERIFY(level.captured(1) != "0x5A");
    QVERIFY2(printed.contains("bar Watch 1 (1 rows)\nlevel\t0x5A\nbar XDATA"), qPrintable(printed));
    // The memory windows' rows on screen: DATA at main as the peer reads
    // it there, XDATA with the value typed into level's row (xdata 0x0009).
    for (const char* name : {"DATA", "XDATA"}) {
      bool whole = false;
      const std::map<unsigned, unsigned> shown = MemoryWindowBytes(printed, name, whole);
      QVERIFY2(whole, name);
      std::map<unsigned, unsigned> expected = PeerBytes(peer, QString(name).toLower());
      QCOMPARE(expected.size(), std::size_t(256));
      if (QString(name) == "XDATA") expected[0x09] = 0x5A;
      for (const auto& [address, value] : shown)
        QVERIFY2(expected.count(address) && expected[address] == value,
                 qPrintable(QString("%1 %2").arg(name).arg(address, 4, 16, QChar('0'))));
      if (QString(name) == "XDATA") QVERIFY(shown.count(0x09));
    }
  }

  // The debug View menu keeps its order: "&Memory" (one item with the
  // memory windows in one space) at 6, "Tar&get" (a pop-up of the
  // categories) at 10, "T&race" at 12; rebuilding it keeps that order.
  void TheDebugViewMenuKeepsItsItems() {
    Session session;
    Ide& ide = session.ide;
    QVERIFY(ide.ok);
    QVERIFY(ide.Run(33017));
    for (int pass = 0; pass < 2; ++pass) {
      QMenu* view = nullptr;
      for (QAction* a : ide.frame()->menuBar()->actions())
        if (a->text() == "&View") view = a->menu();
      QVERIFY(view != nullptr);
      QStringList texts;
      for (QAction* a : view->actions()) texts << (a->isSeparator() ? "-" : a->text()) + (a->menu() ? ">" : "");
      QCOMPARE(texts.mid(5), (QStringList{"&Watch", "&Memory", "&CPU", "&Stack", "&Variables", "Tar&get>", "-", "T&race"}));
      QCOMPARE(view->actions()[6], ide.frame()->Action(ID_VIEW_MEMORY));
      ide.debugger->UpdateDebugMenus();  // as an activation of a window does
    }
    // "&Start Debug" is the Build toolbar's last button.
    QToolBar* build = ide.frame()->ToolBar("Build");
    QVERIFY(build != nullptr && !build->actions().isEmpty());
    QCOMPARE(build->actions().last(), ide.frame()->Action(ID_DBG_START));
    QVERIFY(ide.Run(34108));
  }
};

}  // namespace ide

int main(int argc, char** argv) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");  // no session bus under xvfb
  QApplication app(argc, argv);
  ide::DebugWindowsFrameTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "debug_windows_frame_test.moc"
