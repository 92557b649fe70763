// The Build menu through the real frame, workspace tree and project
// builder on the offscreen platform: a new document's name asked before
// Compile, a compile without a project, a second Compile while one runs,
// Stop giving the edited files' old text back, and the tool-folder
// question's two answers.
//
// Test doubles, where the real tools cannot show the case: the cases that
// need a compile still running use a stand-in `sdcc` first on PATH (a shell
// script that writes its process id and sleeps), since the real sdcc ends
// before a test could stop it or start a second compile. The tool-folder
// question uses a Keil project, whose tools cannot run here; the registry's
// "ExeLauncher" is a recording stand-in that writes the program it is
// asked to start.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QtTest/QtTest>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "ide/project/qt/ProjectSheet.h"
#include "ide/project/tests/DamagedBytes.h"
#include "ide/project/tests/TreeIde.h"
#include "ide/shell/core/BackgroundTask.h"
#include "ide/shell/core/CommandIds.h"
#include "platform/Registry.h"

namespace ide {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBuild = 32800, kCompile = 32802, kProjectSettings = 32931;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteScript(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// The process ids a stand-in wrote, each at the start of a line.
std::vector<pid_t> StandInPids(const fs::path& log) {
  std::vector<pid_t> pids;
  std::istringstream in(ReadAll(log));
  for (std::string line; std::getline(in, line);) pids.push_back(static_cast<pid_t>(std::atol(line.c_str())));
  return pids;
}

// The tool-folder questions among the prompts (the builder's warnings come
// as boxes too, and a hand-written project file asks before it is rewritten).
std::vector<std::string> Questions(const CScriptedPrompt& prompt) {
  std::vector<std::string> out;
  for (const CScriptedPrompt::Record& r : prompt.Records())
    if (r.request.buttons == PromptButtons::YesNo && r.request.text.find("names these tool folders") != std::string::npos)
      out.push_back(r.request.text);
  return out;
}

std::vector<std::string> BuildTab(CMainFrame* frame) {
  frame->OutputBar()->Window().Flush();
  std::vector<std::string> out;
  for (const OutputLine& l : frame->OutputBar()->Lines(0).Lines()) out.push_back(l.text);
  return out;
}

bool Holds(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace

class BuildCommandsTest : public QObject {
  Q_OBJECT

  CMemoryProfile profile;
  FakeDebugHost debug;
  CScriptedPrompt prompt;
  fs::path dir, standIns, standInLog, launches;
  std::string oldPath;
  fs::path ownBin;  // the installation's tool folder of the environment options

  // The stand-in sdcc goes first on PATH for the test that calls this.
  void UseSleepingSdcc() {
    WriteScript(standIns / "sdcc", "#!/bin/sh\necho $$ >> \"" + standInLog.string() + "\"\nexec sleep 30\n");
    qputenv("PATH", QByteArray::fromStdString(standIns.string() + ":" + oldPath));
  }

  // The registry's "ExeLauncher" becomes a stand-in that writes its process
  // id and the program it is to start to `launches`, then ends or sleeps.
  void UseRecordingLauncher(bool sleeps) {
    WriteScript(dir / "launcher", "#!/bin/sh\nprintf '%s %s\\n' $$ \"$1\" >> \"" + launches.string() + "\"\n" +
                                      (sleeps ? "exec sleep 30\n" : ""));
    QVERIFY(platform::RegistryWrite("Software\\Norvane\\Tools", "ExeLauncher", (dir / "launcher").string()));
  }

  // The programs the launcher was asked to start, in order.
  std::vector<std::string> Launched() const {
    std::vector<std::string> out;
    std::istringstream in(ReadAll(launches));
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }

  // A Keil project "flash" of one assembler source, its .uv2 ending in
  // `options` (lines after its Options line), its .opt empty.
  std::string WriteFlashProject(const std::string& options) {
    const std::string uv2 = (dir / "flash.uv2").string();
    std::ofstream(uv2, std::ios::binary)
        << "Target (Flash), 0x0000 // Tools: 'MCS-51'\r\nGroup (Source Files)\r\n"
           "File 1,2,<.\\start.a51><start.a51>\r\n\r\nOptions 1,0,0  // Target 'Target 1'\r\n"
        << options;
    std::ofstream(dir / "flash.opt", std::ios::binary) << "";
    return uv2;
  }

  // The stand-in's first process id, once it started.
  static bool WaitForStandIn(const fs::path& log, std::size_t count) {
    QElapsedTimer t;
    t.start();
    while (StandInPids(log).size() < count && t.elapsed() < 20000) QTest::qWait(20);
    return StandInPids(log).size() >= count;
  }

  // The process ended: gone, or a zombie its parent has not reaped yet.
  static bool Gone(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
  }

  static bool LockFree() {
    if (!GlobalLock().try_lock()) return false;
    GlobalLock().unlock();
    return true;
  }

 private slots:
  void initTestCase() {
    oldPath = qgetenv("PATH").toStdString();
    const fs::path registry = fs::temp_directory_path() / ("build-commands-registry-" + std::to_string(getpid()));
    fs::remove(registry);
    qputenv("NORVANE_REGISTRY", QByteArray::fromStdString(registry.string()));
  }

  void init() {
    profile = CMemoryProfile();
    debug = FakeDebugHost();
    prompt.Clear();
    dir = fs::temp_directory_path() / ("build-commands-" + std::to_string(getpid()));
    fs::remove_all(dir);
    standIns = dir / "stand-ins";
    fs::create_directories(standIns);
    standInLog = dir / "stand-in.log";
    launches = dir / "launches.txt";
    ownBin = dir / "own-bin";
    fs::create_directories(ownBin);
    std::ofstream(ownBin / "C51.EXE") << "MZ";
  }

  void cleanup() {
    qputenv("PATH", QByteArray::fromStdString(oldPath));
    platform::RegistryDelete("Software\\Norvane\\Tools", "ExeLauncher");
    fs::remove_all(dir);
  }

  // Without a project the file is compiled with the empty record's tool
  // set, the Keil one: C51 from the environment's tool folder.
  void compileOfANewDocumentAsksItsNameAndCompilesItWithoutAProject() {
    UseRecordingLauncher(false);
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CMainFrame* f = ide.frame();
    ide.app->GetOptions()->m_strBinaries = ownBin.string();
    QVERIFY(f->ExecuteCommand(ID_FILE_NEW));
    QCOMPARE(ide.app->DocManager().AllDocuments().size(), size_t(1));
    auto* doc = dynamic_cast<CSampleDoc*>(ide.app->DocManager().AllDocuments()[0]);
    QVERIFY(doc);
    QVERIFY(doc->GetPathName().empty());
    doc->SetText("char counter;\nvoid main(void) { counter++; }\n");
    std::vector<std::string> asked;
    std::optional<std::string> answer;  // first the dialog is cancelled
    // The typed Save As dialog of the source template, answered here.
    doc->GetDocTemplate()->SetFileDialog(
        [&](const CDocTemplate::FileDialogRequest& request) -> std::optional<CDocTemplate::FileDialogAnswer> {
          asked.push_back(request.proposed);
          if (!answer) return std::nullopt;
          return CDocTemplate::FileDialogAnswer{*answer, 1};  // "C source file"
        });
    f->UpdateAllCommands();
    QVERIFY(f->CommandState(kCompile).enabled);
    QVERIFY(f->ExecuteCommand(kCompile));
    QCOMPARE(asked.size(), size_t(1));
    QVERIFY2(asked[0].rfind(doc->GetTitle(), 0) == 0, asked[0].c_str());  // the name proposed is the title's
    QVERIFY(!f->BuildThread().IsRunning());  // cancelled: nothing compiled
    QVERIFY(BuildTab(f).empty());
    QVERIFY(Launched().empty());
    QVERIFY(doc->GetPathName().empty());
    // Named: saved under that name, then compiled as a file of no project.
    const fs::path loose = dir / "loose.c";
    answer = loose.string();
    QVERIFY(f->ExecuteCommand(kCompile));
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(doc->GetPathName(), loose.string());
    QVERIFY(!doc->IsModified());
    std::string saved = ReadAll(loose);
    saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end());
    QCOMPARE(saved, std::string("char counter;\nvoid main(void) { counter++; }\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!f->BuildThread().IsRunning(), 30000);
    const std::vector<std::string> lines = BuildTab(f);
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines[0], std::string("Compiling..."));
    QCOMPARE(lines[1], loose.string() + "...");
    QCOMPARE(Launched(), std::vector<std::string>{(ownBin / "C51.EXE").string()});
    QVERIFY(LockFree());
  }

  void aSecondCompileWhileTheFirstRunsStartsNothing() {
    UseRecordingLauncher(true);
    std::ofstream(dir / "a.c") << "void main(void) {}\n";
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CMainFrame* f = ide.frame();
    ide.app->GetOptions()->m_strBinaries = ownBin.string();
    QVERIFY(ide.app->OpenDocumentFile((dir / "a.c").string()));
    QVERIFY(f->ExecuteCommand(kCompile));
    QVERIFY(WaitForStandIn(launches, 1));
    f->UpdateAllCommands();
    QVERIFY(!f->CommandState(kCompile).enabled);
    const std::vector<std::string> before = BuildTab(f);
    // Called as the tree's Compile calls it: it answers -1 and starts nothing.
    QCOMPARE(f->CompileSourceFile((dir / "a.c").string(), -1), -1);
    QTest::qWait(300);
    QCOMPARE(StandInPids(launches).size(), size_t(1));
    QCOMPARE(BuildTab(f), before);
    QVERIFY(f->ExecuteCommand(ID_BUILD_STOP));
    QVERIFY(!f->BuildThread().IsRunning());
    QVERIFY(Gone(StandInPids(launches)[0]));
    QVERIFY(Holds(BuildTab(f), "Cancelled by user..."));
    // The loose record went with the Stop: the next Compile runs again.
    f->UpdateAllCommands();
    QVERIFY(f->ExecuteCommand(kCompile));
    QVERIFY(WaitForStandIn(launches, 2));
    QVERIFY(f->ExecuteCommand(ID_BUILD_STOP));
    QVERIFY(Gone(StandInPids(launches)[1]));
    QVERIFY(LockFree());
  }

  void stopGivesTheEditedFilesTheirOldTextBack() {
    UseSleepingSdcc();
    fs::copy(fs::path(NORVANE_SOURCE_DIR) / "samples/traffic", dir / "traffic");
    const fs::path mainC = dir / "traffic/main.c", twin = dir / "traffic/main__temp.c";
    const std::string original = ReadAll(mainC);
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CMainFrame* f = ide.frame();
    ide.app->GetOptions()->m_bSaveBeforeTools = 0;  // edited files are stashed for the build
    QVERIFY(ide.app->OpenProject((dir / "traffic/traffic.uv2").string()));
    auto* doc = dynamic_cast<CSampleDoc*>(ide.app->OpenDocumentFile(mainC.string()));
    QVERIFY(doc);
    doc->SetText(original + "/* edited */\n");
    QVERIFY(doc->IsModified());
    f->UpdateAllCommands();
    QVERIFY(f->ExecuteCommand(kBuild));
    QVERIFY(WaitForStandIn(standInLog, 1));
    // While it builds, the file holds the editor's text and its twin the old.
    QCOMPARE(ReadAll(mainC), original + "/* edited */\n");
    QCOMPARE(ReadAll(twin), original);
    QVERIFY(!f->FileWatcher()->IsRunning());
    QVERIFY(f->ExecuteCommand(ID_BUILD_STOP));
    QVERIFY(!f->BuildThread().IsRunning());
    QCOMPARE(f->BuildThread().LastResult(), -1);
    QVERIFY(Gone(StandInPids(standInLog)[0]));
    QVERIFY(Holds(BuildTab(f), "Cancelled by user..."));
    QCOMPARE(ReadAll(mainC), original);
    QVERIFY(!fs::exists(twin));
    QVERIFY(f->FileWatcher()->IsRunning());
    QVERIFY(LockFree());
    // The editor keeps its text, still to be saved.
    QVERIFY(doc->IsModified());
    QCOMPARE(doc->Text(), original + "/* edited */\n");
  }

  // The settings sheet would change what the build's worker reads: Project
  // Settings is disabled while a build runs, and enabled again after it.
  void projectSettingsIsDisabledWhileABuildRuns() {
    UseSleepingSdcc();
    fs::copy(fs::path(NORVANE_SOURCE_DIR) / "samples/traffic", dir / "traffic");
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CMainFrame* f = ide.frame();
    QVERIFY(ide.app->OpenProject((dir / "traffic/traffic.uv2").string()));
    f->UpdateAllCommands();
    QVERIFY(f->CommandState(kProjectSettings).enabled);
    QVERIFY(f->ExecuteCommand(kBuild));
    QVERIFY(WaitForStandIn(standInLog, 1));
    f->UpdateAllCommands();
    QVERIFY(!f->CommandState(kProjectSettings).enabled);
    QVERIFY(!f->ExecuteCommand(kProjectSettings));
    QVERIFY(f->ExecuteCommand(ID_BUILD_STOP));
    QVERIFY(!f->BuildThread().IsRunning());
    f->UpdateAllCommands();
    QVERIFY(f->CommandState(kProjectSettings).enabled);
  }

  // A build started while the settings sheet is open (a script runs the
  // frame's commands inside the sheet's loop) works from the settings it
  // started with, while the sheet's OK and then Save All change and write
  // the record; the stand-in sdcc waits until both are done.
  void aBuildKeepsItsSettingsWhileTheSheetsOkAndSaveAllRun() {
    const fs::path go = dir / "go";
    WriteScript(standIns / "sdcc", "#!/bin/sh\necho \"$*\" >> \"" + standInLog.string() + "\"\n"
                                   "while [ ! -e \"" + go.string() + "\" ]; do sleep 0.02; done\nexit 0\n");
    qputenv("PATH", QByteArray::fromStdString(standIns.string() + ":" + oldPath));
    fs::copy(fs::path(NORVANE_SOURCE_DIR) / "samples/traffic", dir / "traffic");
    const fs::path uv2 = dir / "traffic/traffic.uv2";
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CMainFrame* f = ide.frame();
    QVERIFY(ide.app->OpenProject(uv2.string()));
    ide.app->Project().ProjectRecord()->settings.sdccDefine = "STARTED";
    bool built = false, changed = false;
    QTimer::singleShot(100, [&] {
      auto* sheet = qobject_cast<CProjectPropertiesSheet*>(QApplication::activeModalWidget());
      if (sheet == nullptr) return;
      built = f->ExecuteCommand(kBuild);
      QTRY_VERIFY(!ReadAll(standInLog).empty());
      if (!sheet->SelectPage("Miscellaneous")) return;
      auto* define = sheet->findChild<QLineEdit*>("2085");
      if (define == nullptr) return;
      define->setText("CHANGED_IN_THE_SHEET");
      changed = true;
      sheet->accept();
    });
    QTimer::singleShot(20000, [] {
      if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
    });
    f->ExecuteCommand(kProjectSettings);
    QVERIFY(built);
    QVERIFY(changed);
    QVERIFY(f->BuildThread().IsRunning());
    QCOMPARE(ide.app->Project().ProjectRecord()->settings.sdccDefine, std::string("CHANGED_IN_THE_SHEET"));
    // Save All is on while a document is open.
    QVERIFY(ide.app->OpenDocumentFile((dir / "traffic/main.c").string()) != nullptr);
    prompt.QueueAnswer(PromptAnswer::Yes);  // a hand-written sample asks before it is rewritten
    QVERIFY(f->ExecuteCommand(ID_FILE_SAVE_ALL));
    std::ofstream(go) << "";
    QTRY_VERIFY_WITH_TIMEOUT(!f->BuildThread().IsRunning(), 30000);
    const std::string calls = ReadAll(standInLog);
    QVERIFY2(calls.find("CHANGED") == std::string::npos, calls.c_str());
    QVERIFY2(calls.find("-DSTARTED") != std::string::npos, calls.c_str());
    // Save All wrote the sheet's define into the project's SDCC settings.
    QVERIFY(ReadAll(dir / "traffic/traffic.sdcc").find("CHANGED_IN_THE_SHEET") != std::string::npos);
  }

  // Damaged and foreign project files, each opened, built and closed
  // through the frame's commands with every question answered No: the
  // three files keep their bytes, no .bak copy appears, and every message
  // is printed as one row of the safety table.
  void damagedOrForeignProjectFilesKeepTheirBytesThroughOpenBuildAndClose() {
    const fs::path samples = fs::path(NORVANE_SOURCE_DIR) / "samples/traffic";
    const std::string uv2 = ReadAll(samples / "traffic.uv2"), opt = ReadAll(samples / "traffic.opt"),
                      sdcc = ReadAll(samples / "traffic.sdcc");
    const std::string random = test::RandomBytes(4096, 4242);
    const std::string longLine = std::string(10 << 20, 'x');
    const std::size_t options = uv2.find("Options"), optLine = opt.find('\n') + 1;
    auto withNul = [](const std::string& text, std::size_t at) {
      return text.substr(0, at) + std::string(1, '\0') + text.substr(at);
    };
    // Random printable text in lines of up to 80 characters: no NUL byte to refuse it by.
    std::string randomText = test::RandomBytes(4096, 977);
    for (std::size_t i = 0; i < randomText.size(); ++i)
      randomText[i] = i % 81 == 80 ? '\n' : static_cast<char>(' ' + static_cast<unsigned char>(randomText[i]) % 95);
    randomText += '\n';
    const std::string otherProject =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project>\r\n  <Targets><Target><TargetName>t</TargetName>"
        "</Target></Targets>\r\n</Project>\r\n";
    struct Case {
      const char* what;
      std::string uv2, opt, sdcc;
      bool opens;  // else refused with "Failed to open"
    } cases[] = {
        {".uv2 cut mid-line", uv2.substr(0, options + 20), opt, sdcc, false},
        {".uv2 cut at a line end", uv2.substr(0, uv2.find('\n', options) + 1), opt, sdcc, true},
        {".uv2 random bytes", random, opt, sdcc, false},
        {".uv2 random text without NUL", randomText, opt, sdcc, false},
        {".uv2 another program's XML project", otherProject, opt, sdcc, false},
        {".uv2 10 MB line", uv2 + "C51MSC (" + longLine + ")\r\n", opt, sdcc, false},
        {".uv2 NUL byte", withNul(uv2, 30), opt, sdcc, false},
        {".uv2 foreign line", uv2 + "RTX51TINY=1\r\n", opt, sdcc, true},
        {".uv2 clock out of its range", uv2 + "Cpu (CLOCK(4000000000))\r\n", opt, sdcc, false},
        {".opt cut mid-line", uv2, opt.substr(0, optLine + 7), sdcc, false},
        {".opt random bytes", uv2, random, sdcc, false},
        {".opt random text without NUL", uv2, randomText, sdcc, true},
        {".opt 10 MB line", uv2, opt + longLine + "\r\n", sdcc, false},
        {".opt NUL byte", uv2, withNul(opt, 40), sdcc, false},
        {".opt foreign line", uv2, opt + "OPTMM 1,0,0\r\n", sdcc, true},
        {".sdcc cut", uv2, opt, sdcc.substr(0, 20), true},
        {".sdcc random bytes", uv2, opt, random, true},
        {".sdcc another program's text", uv2, opt, otherProject, true},
        {".sdcc 10 MB", uv2, opt, sdcc + longLine, true},
        {".sdcc NUL bytes appended", uv2, opt, sdcc + std::string(64, '\0'), true},
    };
    const fs::path project = dir / "traffic";
    for (const Case& c : cases) {
      fs::remove_all(project);
      fs::copy(samples, project);
      std::ofstream(project / "traffic.uv2", std::ios::binary) << c.uv2;
      std::ofstream(project / "traffic.opt", std::ios::binary) << c.opt;
      std::ofstream(project / "traffic.sdcc", std::ios::binary) << c.sdcc;
      auto sums = [&] {
        std::vector<std::pair<std::size_t, std::uint64_t>> out;
        for (const char* ext : {".uv2", ".opt", ".sdcc"}) {
          const std::string bytes = ReadAll(project / ("traffic" + std::string(ext)));
          std::uint64_t h = 1469598103934665603ull;  // FNV-1a
          for (unsigned char ch : bytes) h = (h ^ ch) * 1099511628211ull;
          out.push_back({bytes.size(), h});
        }
        return out;
      };
      const auto before = sums();
      prompt.Clear();
      for (int i = 0; i < 8; ++i) prompt.QueueAnswer(PromptAnswer::No);
      TreeIde ide(profile, debug, prompt);
      QVERIFY(ide.ok);
      CMainFrame* f = ide.frame();
      const bool opened = ide.app->OpenProject((project / "traffic.uv2").string());
      QVERIFY2(opened == c.opens, c.what);
      std::vector<std::string> built;
      if (opened) {
        QVERIFY2(f->ExecuteCommand(kBuild), c.what);
        QTRY_VERIFY_WITH_TIMEOUT(!f->BuildThread().IsRunning(), 60000);
        built = BuildTab(f);
        QVERIFY2(f->ExecuteCommand(ID_PROJECT_CLOSE), c.what);
        QVERIFY2(!ide.app->Project().IsProjectOpen(), c.what);
      }
      const auto after = sums();
      QVERIFY2(after == before, c.what);
      for (const char* ext : {".uv2.bak", ".opt.bak", ".sdcc.bak"})
        QVERIFY2(!fs::exists(project / ("traffic" + std::string(ext))), c.what);
      std::string shown;
      bool refusedOrAsked = false;
      for (const CScriptedPrompt::Record& r : prompt.Records()) {
        std::string t = r.request.text;
        std::replace(t.begin(), t.end(), '\n', ' ');
        shown += " | " + t;
        if (t.find("Failed to open") != std::string::npos || t.find("does not write back") != std::string::npos)
          refusedOrAsked = true;
      }
      // A damaged file is refused or, once opened, asked about before any save.
      QVERIFY2(refusedOrAsked, c.what);
      if (!built.empty()) shown += " | Build tab: " + built.back();
      std::printf("ROW %s | uv2 %zu %016llx -> %zu %016llx | opt %zu %016llx -> %zu %016llx | sdcc %zu %016llx -> %zu %016llx%s\n",
                  c.what, before[0].first, static_cast<unsigned long long>(before[0].second), after[0].first,
                  static_cast<unsigned long long>(after[0].second), before[1].first,
                  static_cast<unsigned long long>(before[1].second), after[1].first,
                  static_cast<unsigned long long>(after[1].second), before[2].first,
                  static_cast<unsigned long long>(before[2].second), after[2].first,
                  static_cast<unsigned long long>(after[2].second), shown.c_str());
    }
  }

  // The question before the first build of a project from elsewhere shows
  // the misc controls and output paths its file gives the tools.
  void theToolQuestionShowsMiscControlsAndOutputPaths() {
    UseRecordingLauncher(false);
    std::ofstream(ownBin / "A51.EXE") << "MZ";
    std::ofstream(dir / "start.a51") << "END\n";
    const std::string uv2 = WriteFlashProject("OutDir (/srv/out/)\r\nAX51MSC (OBJECT(/etc/x.obj))\r\n");
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CMainFrame* f = ide.frame();
    ide.app->GetOptions()->m_strBinaries = ownBin.string();
    QVERIFY(ide.app->OpenProject(uv2));
    prompt.Clear();
    prompt.QueueAnswer(PromptAnswer::No);
    f->UpdateAllCommands();
    QVERIFY(f->ExecuteCommand(kBuild));
    QTRY_VERIFY_WITH_TIMEOUT(!f->BuildThread().IsRunning(), 30000);
    QCOMPARE(Questions(prompt).size(), size_t(1));
    QCOMPARE(Questions(prompt)[0], std::string("The project flash names these tool folders and files:\n"
                                               "A51 misc controls: OBJECT(/etc/x.obj)\nOutput folder: /srv/out/\n"
                                               "Build with them?"));
  }

  // A project of a library alone has nothing to compile and a program to
  // link: Build goes to the link (which sdcc, needing one module, refuses).
  void aProjectOfOnlyALibraryGoesToTheLink() {
    std::ofstream(dir / "util.c") << "int util_twice(int x) { return x + x; }\n";
    QVERIFY(std::system(("cd '" + dir.string() + "' && sdcc -mmcs51 -c util.c >/dev/null 2>&1 && sdar -rc util.lib util.rel").c_str()) == 0);
    std::ofstream(dir / "lib.uv2", std::ios::binary)
        << "Target (lib), 0x0000 // Tools: 'MCS-51'\r\nGroup (Libraries)\r\n"
           "File 1,4,<.\\util.lib><util.lib>\r\n";
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CMainFrame* f = ide.frame();
    QVERIFY(ide.app->OpenProject((dir / "lib.uv2").string()));
    QCOMPARE(ide.record.settings.toolSet, 1);
    f->UpdateAllCommands();
    QVERIFY(f->ExecuteCommand(kBuild));
    QTRY_VERIFY_WITH_TIMEOUT(!f->BuildThread().IsRunning(), 30000);
    const std::vector<std::string> lines = BuildTab(f);
    for (const CScriptedPrompt::Record& r : prompt.Records()) QVERIFY2(r.request.text != "No files to be compiled!", "");
    QVERIFY(Holds(lines, "Build target..."));
    QVERIFY(Holds(lines, "Linking..."));
  }

  void theToolFolderQuestionDecidesWhichToolsRun() {
    // A Keil project with one assembler source that names a tool folder of
    // its own; the installation's folder holds an assembler too.
    UseRecordingLauncher(false);
    const fs::path named = dir / "named-bin";
    fs::create_directories(named);
    for (const fs::path& folder : {named, ownBin}) std::ofstream(folder / "A51.EXE") << "MZ";
    std::ofstream(dir / "start.a51") << "END\n";
    const std::string uv2 = (dir / "flash.uv2").string();
    struct Case {
      PromptAnswer answer;
      fs::path ran;          // the assembler the builds started
      std::string binaries;  // the environment's folder afterwards
      CProjectToolConsent::Answer remembered;
    };
    const Case cases[] = {
        {PromptAnswer::Yes, named / "A51.EXE", named.string() + "/", CProjectToolConsent::Answer::Accepted},
        {PromptAnswer::No, ownBin / "A51.EXE", ownBin.string(), CProjectToolConsent::Answer::Declined},
    };
    for (const Case& c : cases) {
      const char* name = c.answer == PromptAnswer::Yes ? "Yes" : "No";
      fs::remove(launches);
      // Written anew: closing the first IDE saved the accepted folders in it.
      WriteFlashProject("EnvBin (" + named.string() + "/)\r\n");
      profile = CMemoryProfile();
      TreeIde ide(profile, debug, prompt);
      QVERIFY(ide.ok);
      CMainFrame* f = ide.frame();
      ide.app->GetOptions()->m_strBinaries = ownBin.string();
      QVERIFY(ide.app->OpenProject(uv2));
      prompt.Clear();
      prompt.QueueAnswer(c.answer);
      f->UpdateAllCommands();
      QVERIFY2(f->ExecuteCommand(kBuild), name);
      QTRY_VERIFY_WITH_TIMEOUT(!f->BuildThread().IsRunning(), 30000);
      QCOMPARE(Questions(prompt).size(), size_t(1));
      QCOMPARE(Questions(prompt)[0],
               "The project flash names these tool folders and files:\nTools: " + named.string() +
                   "/\nBuild with them?");
      QCOMPARE(Launched(), std::vector<std::string>{c.ran.string()});
      QCOMPARE(ide.app->GetOptions()->m_strBinaries, c.binaries);
      QVERIFY(ide.tree.ToolConsent());
      QVERIFY2(ide.tree.ToolConsent()->answer == c.remembered, name);
      // The answer holds for the next build: no second question.
      f->UpdateAllCommands();
      QVERIFY(f->ExecuteCommand(kBuild));
      QTRY_VERIFY_WITH_TIMEOUT(!f->BuildThread().IsRunning(), 30000);
      QCOMPARE(Questions(prompt).size(), size_t(1));
      QCOMPARE(Launched(), (std::vector<std::string>{c.ran.string(), c.ran.string()}));
      // Until the project is closed: opened again, a declined project asks
      // again; an accepted one names the environment's folders now.
      prompt.QueueAnswer(PromptAnswer::No);  // a save question, if any
      QVERIFY(f->ExecuteCommand(ID_PROJECT_CLOSE));
      QVERIFY(!ide.tree.IsProjectOpen());
      QVERIFY(ide.app->OpenProject(uv2));
      prompt.Clear();
      prompt.QueueAnswer(c.answer);
      f->UpdateAllCommands();
      QVERIFY(f->ExecuteCommand(kBuild));
      QTRY_VERIFY_WITH_TIMEOUT(!f->BuildThread().IsRunning(), 30000);
      QCOMPARE(Questions(prompt).size(), size_t(c.answer == PromptAnswer::No ? 1 : 0));
      QCOMPARE(Launched().back(), c.ran.string());
    }
  }
};

}  // namespace ide

QTEST_MAIN(ide::BuildCommandsTest)
#include "build_commands_test.moc"
