// wrenfield under a real X server (the test runs inside xvfb-run): scripts
// that toggle the bars and toolbars and select the output tabs, with a
// screenshot after each; each picture must have the window's size and show
// something in every bar that is shown. The pictures stay in
// <build>/ide-screens for a person to look at. Then the program's answers
// to bad input, and the stored layout against the golden INI.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest/QtTest>

namespace {

struct Run {
  int status = -1;
  QString out;
};

class ScreensTest : public QObject {
  Q_OBJECT

  QTemporaryDir home;

  // Runs wrenfield with `args` in a private configuration and registry.
  Run Wrenfield(const QStringList& args, const QString& config) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("NORVANE_REGISTRY", home.filePath("registry.ini"));
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(WRENFIELD, args);
    Run r;
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      r.out = "timed out";
      return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
  }

  // Writes a file (a script or a source) into the private folder.
  QString Script(const QString& name, const QString& text) {
    QString path = home.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
  }

  // Where the pictures stay for a person to look at.
  static QString ScreensFolder() {
    QString out = QString(BUILD_DIR) + "/ide-screens";
    QDir().mkpath(out);
    return out;
  }

  // Runs a script of tests/screens with SAMPLES and OUT filled in.
  Run RunScreensScript(const QString& name, const QString& config) {
    QFile source(QString(SOURCE_DIR) + "/ide/shell/tests/screens/" + name);
    if (!source.open(QIODevice::ReadOnly)) return {-1, "cannot read " + name};
    QString text = QString::fromUtf8(source.readAll());
    text.replace("SAMPLES", QString(SOURCE_DIR) + "/samples")
        .replace("SCREENS", QString(SOURCE_DIR) + "/ide/shell/tests/screens")
        .replace("OUT", ScreensFolder());
    text.replace("FIXTURES", QString(SOURCE_DIR) + "/ide/shell/tests/fixtures/tool-output");
    return Wrenfield({"--script", Script(name, text)}, home.filePath(config));
  }

  // Distinct colours in a region: an empty bar is one flat colour.
  static int Colours(const QImage& image, const QRect& r) {
    QSet<QRgb> seen;
    QRect in = r.intersected(image.rect());
    for (int y = in.top(); y <= in.bottom(); y += 2)
      for (int x = in.left(); x <= in.right(); x += 2) seen.insert(image.pixel(x, y));
    return seen.size();
  }

 private slots:
  void initTestCase() { QVERIFY(home.isValid()); }

  // The options sheet's pages over the frame; each picture holds what only
  // that page draws: the sample's green "Comments" text on its grey, the
  // header strip's blue arrows.
  void optionsPages() {
    QString out = ScreensFolder();
    Run run = RunScreensScript("options.script", "config-options");
    QVERIFY2(run.status == 0, qPrintable(run.out));
    auto count = [](const QImage& image, QRgb colour) {
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
      return n;
    };
    for (const char* shot : {"options-1-editor.png", "options-2-format.png",
                             "options-3-format-comments.png", "options-4-directories.png",
                             "options-5-debug.png"}) {
      QVERIFY2(run.out.contains(QString("screenshot ") + out + "/" + shot), qPrintable(run.out));
      QImage image(out + "/" + shot);
      QVERIFY2(!image.isNull(), shot);
      QVERIFY(image.width() >= 1000 && image.height() >= 700);
    }
    // The sample (about 230 x 60 pixels) turns light grey with the new background.
    QImage format(out + "/options-2-format.png");
    QImage comments(out + "/options-3-format-comments.png");
    QVERIFY(count(comments, qRgb(230, 230, 230)) - count(format, qRgb(230, 230, 230)) > 5000);
    QVERIFY(count(QImage(out + "/options-4-directories.png"), qRgb(0, 0, 128)) > 20);
    QCOMPARE(count(QImage(out + "/options-1-editor.png"), qRgb(0, 0, 128)), 0);
  }

  // The class view's tab with the classes of a browse file in name order,
  // their icons in the class (gold), struct (green) and union (purple)
  // colours; the missing file's one line in the Build tab.
  void classView() {
    QString out = ScreensFolder();
    Run run = RunScreensScript("classview.script", "config-classes");
    QVERIFY2(run.status == 0, qPrintable(run.out));
    QVERIFY2(run.out.contains("missing_browse.xml(0): class browse file malformed: No such file or directory"),
             qPrintable(run.out));
    QImage image(out + "/classview.png");
    QVERIFY(!image.isNull());
    auto count = [&](QRgb colour) {
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 300 && x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
      return n;
    };
    QVERIFY(count(qRgb(0xC0, 0x90, 0x20)) > 60);  // Point and Stream
    QVERIFY(count(qRgb(0x30, 0x80, 0x30)) > 25);   // Pair
    QVERIFY(count(qRgb(0x80, 0x40, 0xA0)) > 25);   // Word
  }

  // A source window of pulse.c split into its four panes.
  void sourceWindowSplitter() {
    QString out = ScreensFolder();
    Run run = RunScreensScript("sourcewindow.script", "config-source");
    QVERIFY2(run.status == 0, qPrintable(run.out));
    QVERIFY(!QImage(out + "/source-window-split.png").isNull());
  }

  // The Edit menu of a source window with every editor command, and the
  // bookmarks in the window's margin.
  void editMenuAndBookmarks() {
    QString out = ScreensFolder();
    Run run = RunScreensScript("editmenu.script", "config-editmenu");
    QVERIFY2(run.status == 0, qPrintable(run.out));
    const QImage marks(out + "/edit-bookmarks.png"), menu(out + "/edit-menu.png");
    QVERIFY(!marks.isNull());
    QVERIFY(!menu.isNull());
    QVERIFY(menu != marks);  // the open menu covers part of the window
  }

  // Replace All over the whole file of a copy of the sample, the cursor
  // near its end: its message box, drawn over the dialog and pictured while
  // it is up, tells how many were replaced; then the buffer holds no
  // "level" and the file on disk is untouched.
  void replaceAllShowsItsMessageBox() {
    QString out = ScreensFolder();
    QDir().mkpath(home.filePath("replace"));
    const QString copy = home.filePath("replace/pulse.c");
    QFile::remove(copy);
    QVERIFY(QFile::copy(QString(SOURCE_DIR) + "/samples/pulse/pulse.c", copy));
    QFile original(copy);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    const int expected = before.count("level");
    QVERIFY(expected > 0);
    const QString script = "open " + copy + "\nresize 1000 700\ngoto-line 27\n"
                           "command 57641\nwait 200\nkeys Alt+N\ntype level\nkeys Alt+P\ntype LEVEL\nkeys Alt+O\n"
                           "screenshot OUT/replace-dialog.png\n"
                           "screenshot-prompt OUT/replace-all-message.png\nclick \"Replace All\"\nwait 600\n"
                           "click \"Cancel\"\nwait 100\nfind level c\nscreenshot OUT/replace-all-after.png\n";
    QString text = script;
    text.replace("OUT", out);
    Run run = Wrenfield({"--script", Script("replace.script", text)}, home.filePath("config-replace"));
    QVERIFY2(run.status == 0, qPrintable(run.out));
    const QString told = QString("prompt Wrenfield: %1 occurrence(s) have been replaced. -> ok").arg(expected);
    QVERIFY2(run.out.contains(told), qPrintable(run.out));
    QVERIFY2(run.out.contains("screenshot " + out + "/replace-all-message.png"), qPrintable(run.out));
    // The find afterwards finds none left anywhere in the file.
    QVERIFY2(run.out.contains("Cannot find the string \"level\"."), qPrintable(run.out));
    const QImage message(out + "/replace-all-message.png"), after(out + "/replace-all-after.png");
    QVERIFY(!message.isNull());
    QVERIFY(!after.isNull());
    QVERIFY(message != after);  // the box and the dialog cover the window
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
  }

  // The Build menu on a copy of the SDCC sample: Build's lines in the Build
  // tab are the headless builder's for the same project, the program is
  // made; a second Build compiles nothing; Clean appends its lines to what
  // the tab shows; Compile of a file outside the project says so.
  void buildCommandsGiveTheHeadlessBuildersLines() {
    auto copy = [&](const QString& name) {
      QDir(home.filePath(name)).removeRecursively();
      QDir().mkpath(home.filePath(name));
      for (const QString& f : QDir(QString(SOURCE_DIR) + "/samples/traffic").entryList(QDir::Files))
        QFile::copy(QString(SOURCE_DIR) + "/samples/traffic/" + f, home.filePath(name + "/" + f));
      return home.filePath(name);
    };
    const QString ide = copy("traffic-ide"), headless = copy("traffic-headless");
    const QString outside = Script("outside.c", "int outside;\n");
    const QString script = "open-project " + ide + "/traffic.uv2\n"
                           "command 32800\nwait-build\nprint-output Build\n"
                           "command 32800\nwait-build\nprint-output Build\n"
                           "command 33014\nwait-build\nprint-output Build\n"
                           "open " + outside + "\ncommand 32802\nwait-build\nprint-output Build\n";
    Run run = Wrenfield({"--script", Script("build.script", script)}, home.filePath("config-build"));
    QVERIFY2(run.status == 0, qPrintable(run.out));
    // The tab after each command, as print-output lists it.
    QList<QStringList> tabs;
    for (const QString& line : run.out.split('\n')) {
      if (line.startsWith("output Build ")) tabs.append(QStringList());
      else if (line.startsWith("  ") && !tabs.isEmpty()) tabs.last() << line.mid(2);
    }
    QCOMPARE(tabs.size(), 4);
    QProcess build;
    build.start(WRENFIELD_BUILD, {headless + "/traffic.uv2"});
    QVERIFY(build.waitForFinished(120000));
    QStringList expected = QString::fromUtf8(build.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(expected.takeLast(), QString("result 1"));
    QCOMPARE(tabs[0], expected);
    QVERIFY(QFile::exists(headless + "/traffic.ihx"));
    // Up to date after the first: nothing compiled, nothing linked.
    QCOMPARE(tabs[1], (QStringList{"Build target...", "traffic - 0 error(s), 0 warning(s)."}));
    QCOMPARE(tabs[2].mid(0, tabs[1].size()), tabs[1]);
    QVERIFY2(tabs[2].size() > tabs[1].size(), qPrintable(tabs[2].join("\n")));
    QVERIFY(!QFile::exists(ide + "/traffic.ihx"));
    QCOMPARE(tabs[3], (QStringList{"Compiling...", outside + " is not a file of the project traffic."}));
  }

  void barsToolbarsAndTabs() {
    QString out = ScreensFolder();
    Run run = RunScreensScript("shell.script", "config1");
    QVERIFY2(run.status == 0, qPrintable(run.out));

    // The layout lines before each screenshot line describe its picture.
    struct Bar {
      QRect rect;
      bool shown;
    };
    QMap<QString, Bar> bars;
    QSize frame;
    QMap<QString, QMap<QString, Bar>> shots;
    QMap<QString, QSize> sizes;
    QRegularExpression layout("^layout (.+) (-?\\d+) (-?\\d+) (\\d+) (\\d+)( shown| hidden)?$");
    for (const QString& line : run.out.split('\n')) {
      auto m = layout.match(line);
      if (m.hasMatch()) {
        QRect r(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                m.captured(5).toInt());
        if (m.captured(1) == "frame") {
          frame = r.size();
          bars.clear();
        } else {
          bars[m.captured(1)] = {r, m.captured(6) == " shown"};
        }
      } else if (line.startsWith("screenshot ")) {
        QString name = QFileInfo(line.mid(11)).fileName();
        shots[name] = bars;
        sizes[name] = frame;
      }
    }
    QCOMPARE(shots.size(), 7);
    struct Expect {
      const char* shot;
      QStringList shown, hidden;
    } expects[] = {
        {"01-start.png", {"Standard", "Build", "Edit", "Project Space", "Output"}, {"Debug"}},
        {"02-debug-toolbar.png", {"Standard", "Build", "Debug", "Edit"}, {}},
        {"03-no-workspace.png", {"Output", "Debug"}, {"Project Space"}},
        {"04-no-output.png", {"Project Space"}, {"Output"}},
        {"05-debug-tab.png", {"Output", "Project Space"}, {}},
        {"06-find-1-tab.png", {"Output"}, {}},
        {"07-find-2-no-standard-no-edit.png", {"Build", "Debug", "Output"}, {"Standard", "Edit"}},
    };
    for (const Expect& e : expects) {
      QImage image(out + "/" + e.shot);
      QVERIFY2(!image.isNull(), e.shot);
      QCOMPARE(image.size(), sizes[e.shot]);
      QVERIFY(image.width() >= 1000 && image.height() >= 700);
      const auto& layout = shots[e.shot];
      for (const QString& name : e.shown) {
        QVERIFY2(layout.contains(name) && layout[name].shown, qPrintable(QString(e.shot) + " " + name));
        QVERIFY2(Colours(image, layout[name].rect) >= 3, qPrintable(QString(e.shot) + " blank " + name));
      }
      for (const QString& name : e.hidden)
        QVERIFY2(layout.contains(name) && !layout[name].shown, qPrintable(QString(e.shot) + " " + name));
    }
  }

  // A build of the sample with one undefined name: sdcc's error in the
  // Build tab, and a double click on it opens the source at that line,
  // where typing goes on.
  void aBuildErrorLineOpensTheSourceAtItsLine() {
    QDir folder(home.filePath("blinky-error"));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    for (const QString& f : QDir(QString(SOURCE_DIR) + "/samples/blinky").entryList(QDir::Files))
      QFile::copy(QString(SOURCE_DIR) + "/samples/blinky/" + f, folder.filePath(f));
    QFile::remove(folder.filePath("blinky.ihx"));
    QFile source(folder.filePath("blinky.c"));
    QVERIFY(source.open(QIODevice::ReadWrite));
    QString text = QString::fromUtf8(source.readAll());
    QVERIFY(text.split('\n').value(23).contains("state.count++;"));  // line 24
    text.replace("state.count++;", "state.count += missing_count;");
    source.resize(0);
    source.write(text.toUtf8());
    source.close();
    const QString out = ScreensFolder();
    const QString script = "open-project " + folder.filePath("blinky.uv2") + "\nresize 1200 800\n"
                           "command 32800\nwait-build\nprint-output Build\nwait 200\n"
                           "screenshot " + out + "/build-error-1-build-tab.png\n"
                           "output-line Build \"blinky.c(24)\"\nwait 300\nprint-cursor\n"
                           "screenshot " + out + "/build-error-2-source-at-line.png\n"
                           "type zz\nwait 100\nprint-cursor\n";
    Run run = Wrenfield({"--script", Script("build-error.script", script)}, home.filePath("config-build-error"));
    QVERIFY2(run.status == 0, qPrintable(run.out));
    QVERIFY2(run.out.contains("  ERROR(sdcc:20):blinky.c(24):Undefined identifier 'missing_count'\n"),
             qPrintable(run.out));
    QVERIFY2(run.out.contains("\ncursor blinky.c: line 24, column 1\n"), qPrintable(run.out));
    // The double click leaves no button held: the keys typed after it reach the source.
    QVERIFY2(run.out.contains("\ncursor blinky.c: line 24, column 3\n"), qPrintable(run.out));
    QVERIFY(!QFile::exists(folder.filePath("blinky.ihx")));
    for (const char* shot : {"build-error-1-build-tab.png", "build-error-2-source-at-line.png"})
      QCOMPARE(QImage(out + "/" + shot).size(), QSize(1200, 800));
  }

  // Keys go to an open popup menu first, as a person's would: Escape
  // closes the Tools menu, and the frame looks as before it opened.
  void keysReachAnOpenMenuFirst() {
    const QString out = ScreensFolder();
    const QString script = "resize 800 600\nwait 200\nscreenshot " + out + "/menu-1-before.png\n"
                           "show-menu Tools\nwait 300\nscreenshot " + out + "/menu-2-open.png\n"
                           "keys Escape\nkeys Escape\nwait 300\nscreenshot " + out + "/menu-3-closed.png\n";
    Run run = Wrenfield({"--script", Script("menu.script", script)}, home.filePath("config-menu"));
    QVERIFY2(run.status == 0, qPrintable(run.out));
    QImage before(out + "/menu-1-before.png"), open(out + "/menu-2-open.png"),
        closed(out + "/menu-3-closed.png");
    QVERIFY(!before.isNull() && !open.isNull() && !closed.isNull());
    // Below the menu bar: the popup shows in the second picture only.
    const QRect below(0, 30, before.width(), 400);
    QVERIFY(open.copy(below) != before.copy(below));
    QVERIFY(closed.copy(below) == before.copy(below));
  }

  // Insert in a source window turns its status pane 59140 to "OVR".
  void insertShowsOverwriteInTheStatusBar() {
    Run run = RunScreensScript("overwrite.script", "config-overwrite");
    QVERIFY2(run.status == 0, qPrintable(run.out));
    QImage image(ScreensFolder() + "/08-overwrite.png");
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(1000, 600));
  }

  // The script verb type gives every character as a keyboard would: a
  // letter outside ASCII goes into the source as UTF-8, a control character
  // is no text; neither ends the program.
  void typeGivesEveryCharacterAsTheKeyboardDoes() {
    const QString source = home.filePath("typed.c");
    {
      QFile f(source);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("x\n");
    }
    const QString script = Script("type.script", QString::fromUtf8("open %1\ngoto-line 1\ntype \xC3\xA9\xE2\x82\xAC\x01\xC3\xBCz\ncommand 57603\nquit\n").arg(source));
    Run run = Wrenfield({"--script", script}, home.filePath("config-type"));
    QVERIFY2(run.status == 0, qPrintable(run.out));
    QFile f(source);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("\xC3\xA9\xE2\x82\xAC\xC3\xBCzx\n"));
  }

  void badInputGivesMessagesNeverACrash() {
    QString shot = home.filePath("bad.png");
    struct Case {
      const char* what;
      QStringList args;
      int status;
      const char* line;
    } cases[] = {
        {"unknown verb", {"--script", Script("a.script", "wait 1\nfrobnicate\ncommand\n"),
                          "--screenshot", shot}, 1, "script 2: error unknown verb frobnicate"},
        {"missing argument", {"--script", Script("b.script", "command\n")}, 1,
         "script 1: error command: missing argument"},
        {"unwritable screenshot", {"--script", Script("c.script", "screenshot /nonexistent/x.png\n")},
         1, "script 1: error screenshot /nonexistent/x.png: cannot write the file"},
        {"disabled entry", {"--script", Script("d.script", "command 32800\n")}, 1,
         "script 1: error command 32800: the entry is disabled"},
        {"missing file", {home.filePath("gone.c"), "--script", Script("e.script", "quit\n")}, 0,
         "Cannot open"},
        {"a folder", {home.path(), "--script", Script("f.script", "quit\n")}, 0, "Cannot open"},
        {"unknown button", {"--script", Script("g.script", "click \"Frob\"\n")}, 1,
         "script 1: error click Frob: no such button in the active dialog"},
        {"missing script", {"--script", home.filePath("none.script")}, 1, "script: error cannot read"},
        {"no key sequence", {"--script", Script("i.script", "keys Ctrl+Nonsense\n")}, 1,
         "script 1: error keys Ctrl+Nonsense: not a key sequence"},
        {"no size", {"--script", Script("j.script", "resize wide 10\n")}, 1,
         "script 1: error resize: not a size"},
        {"no project", {"--script", Script("l.script", "open-project " + home.filePath("none.uv2") + "\n")},
         1, "cannot open the project"},
        {"no such tab", {"--script", Script("n.script", "print-output Search\n")}, 1,
         "script 1: error print-output Search: no such tab"},
        {"three rows", {"--script", Script("o.script", "open " + Script("o.c", "int x;\n") + "\nsplit-window 3 1\n")},
         1, "script 2: error rows and columns are 1 or 2"},
        {"split without a window", {"--script", Script("p.script", "split-window 2 2\n")}, 1,
         "script 1: error split-window: no editor view is active"},
        {"no output tab", {"--script", Script("q.script", "output-line Search x\n")}, 1,
         "script 1: error output-line Search: no such tab"},
        {"no output line", {"--script", Script("r.script", "output-line Build \"no such\"\n")}, 1,
         "script 1: error output-line Build no such: no such line"},
    };
    for (const Case& c : cases) {
      Run run = Wrenfield(c.args, home.filePath("config2"));
      QVERIFY2(run.status == c.status, qPrintable(QString(c.what) + ": " + run.out));
      QVERIFY2(run.out.contains(c.line), qPrintable(QString(c.what) + ": " + run.out));
    }
    QVERIFY(QImage(shot).width() > 0);  // the screenshot is written after the error
    // A registry file that does not parse is no installation.
    QFile reg(home.filePath("registry.ini"));
    reg.open(QIODevice::WriteOnly);
    reg.write("[[[\xff\xfe\0garbage", 14);
    reg.close();
    Run run = Wrenfield({"--script", Script("h.script", "quit\n")}, home.filePath("config2"));
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains("No Keil uVision2 installation is detected"));
    QFile::remove(home.filePath("registry.ini"));
  }

  void toolLinesAndFindInFiles() {
    Run run = RunScreensScript("services.script", "config-services");
    QVERIFY2(run.status == 0, qPrintable(run.out));
    const char* expected[] = {
        "output Build (8 lines)",
        "  t.c:6:syntax error: token -> 'count' ; column 19",
        "  /tmp/svc57-fx/w.c:6:warning 158: overflow in implicit constant conversion",
        "  a.asm:3:Error: <q> missing or improper operators, terminators, or delimiters",
        "  ?ASlink-Warning-Undefined Global '_missing' referenced by module 'u'",
        "output Find in Files 1 (4 lines)",
        "  Searching for 'P1_0' ...",
        "/samples/blinky/blinky.c(22):    ",
        "  2 occurrence(s) have been found.",
    };
    for (const char* line : expected) QVERIFY2(run.out.contains(line), qPrintable(line + QString("\n") + run.out));
    for (const char* shot : {"services-1-build.png", "services-2-find-dialog.png", "services-3-find-results.png"}) {
      QImage image(ScreensFolder() + "/" + shot);
      QVERIFY2(!image.isNull(), shot);
      QVERIFY(image.width() >= 1000 && image.height() >= 700);
    }
  }

  void aModalDialogDoesNotStopTheScript() {
    Run run = Wrenfield({"--script", Script("m.script", "command \"About...\"\nclick \"OK\"\nquit\n")},
                        home.filePath("config3"));
    QVERIFY2(run.status == 0, qPrintable(run.out));
  }

  void keysTypingAndAnswersReachTheEditorAndItsQuestions() {
    QString source = Script("edit.c", "int a;\n");
    Run run = Wrenfield({"--script", Script("k.script",
                                           "open " + source + "\nkeys Ctrl+End\ntype \"int added;\"\n"
                                           "keys Ctrl+S\ntype \"lost\"\nanswer no\n"
                                           "command \"Close\"\nwait-idle\nquit\n")},
                        home.filePath("config5"));
    QVERIFY2(run.status == 0, qPrintable(run.out));
    QVERIFY2(run.out.contains("prompt Wrenfield: Save changes to " + source + "? -> no"), qPrintable(run.out));
    QFile f(source);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), QString("int a;\nint added;"));
  }

  void theOpenDialogOpensTheChosenFile() {
    QString source = Script("chosen.c", "int chosen;\n");
    QString config = home.filePath("config6");
    Run run = Wrenfield({"--script", Script("o.script", "command \"Open...\"\ntype \"" + source +
                                                        "\"\nkeys Return\nwait-idle\nquit\n")},
                        config);
    QVERIFY2(run.status == 0, qPrintable(run.out));
    QFile ini(config + "/Norvane/Wrenfield.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(ini.readAll()).contains("File1=" + source + "\n"));
  }

  void theStoredLayoutMatchesTheGoldenFile() {
    QString config = home.filePath("config4");
    Run run = Wrenfield({"--script", Script("q.script", "resize 1000 700\nquit\n")}, config);
    QVERIFY2(run.status == 0, qPrintable(run.out));
    QFile ini(config + "/Norvane/Wrenfield.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The [Bars] and [Settings] sections; Qt's own layout bytes ("State")
    // are checked for presence only.
    QStringList kept;
    bool keep = false, state = false;
    for (const QString& line : QString::fromUtf8(ini.readAll()).split('\n')) {
      if (line.startsWith('[')) keep = line == "[Bars]" || line == "[Settings]";
      if (line.startsWith("Project%20Space\\State=@ByteArray(")) {
        state = true;
        continue;
      }
      if (keep && !line.isEmpty()) kept << line;
    }
    QVERIFY(state);
    QFile golden(QString(SOURCE_DIR) + "/ide/shell/tests/golden/bars-and-settings.ini");
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QStringList expected = QString::fromUtf8(golden.readAll()).split('\n', Qt::SkipEmptyParts);
    expected.removeIf([](const QString& l) { return l.startsWith('#'); });
    QCOMPARE(kept, expected);
  }
};

}  // namespace

QTEST_GUILESS_MAIN(ScreensTest)
#include "screens_test.moc"
