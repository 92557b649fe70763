// The debugger's frame under a real X server, for the frame tests: the pulse
// sample's folder, one start of the IDE with the debugger over a profile,
// the IDE's script runs on that folder and the frame's pictures.
#pragma once

#include <QAbstractButton>
#include <QMdiSubWindow>
#include <QProcess>
#include <map>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ide/debugger/qt/DebugDialogsQt.h"
#include "ide/frame/qt/CpuFrame.h"
#include "ide/debugger/qt/CpuView.h"
#include "ide/debugger/qt/DebugBars.h"
#include "ide/frame/qt/DebugFrameQt.h"
#include "ide/editor/SampleDoc.h"
#include "ide/editor/ChildFrame.h"
#include "ide/editor/SampleView.h"
#include "ide/project/WorkspaceTree.h"
#include "ide/shell/core/IPrompt.h"
#include "ide/frame/qt/IdeUi.h"
#include "ide/shell/qt/OptionsSheet.h"
#include "ide/frame/qt/ScriptRunner.h"
#include "ide/shell/qt/SmallControls.h"

namespace ide {

inline std::string Source(const std::string& relative) {
  return std::string(NORVANE_SOURCE_DIR) + "/" + relative;
}

inline QString Shot(const std::string& name) {
  const std::string folder = std::string(BUILD_DIR) + "/ide-screens/";
  std::filesystem::create_directories(folder);
  return QString::fromStdString(folder + name);
}

// A project folder: pulse's OMF-51 file as the output "pulse", its source
// and a project file naming it.
struct PulseFolder {
  std::string path;
  PulseFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dbgframe-XXXXXX").string();
    path = std::string(mkdtemp(pattern.data())) + "/";
    std::filesystem::copy_file(Source("samples/pulse/pulse.omf"), path + "pulse");
    std::filesystem::copy_file(Source("samples/pulse/pulse.c"), path + "pulse.c");
    std::ofstream(path + "pulse.uv2") << "### uVision2 Project, (C) Keil Software\n\nTarget (Pulse), 0x0000 // Tools: "
                                         "'MCS-51'\n\nGroup (Source Group 1)\n\nFile 1,1,<.\\pulse.c><pulse.c>\n";
  }
  ~PulseFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// A script of tests/screens run by wrenfield on the pulse folder, with PROJ
// and OUT filled in: what it printed and its exit code (-1: it did not end).
struct ScriptRun {
  int exitCode = -1;
  QString printed;
};
inline ScriptRun RunPulseScript(const PulseFolder& folder, const std::string& name) {
  std::ifstream in(Source("ide/debugger/tests/screens/" + name));
  std::stringstream text;
  text << in.rdbuf();
  QString script = QString::fromStdString(text.str());
  script.replace("PROJ", QString::fromStdString(folder.path).chopped(1)).replace("OUT", Shot("").chopped(1));
  const std::string scriptPath = folder.path + name;
  std::ofstream(scriptPath) << script.toStdString();
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder.path + "config"));
  env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  p.setProcessEnvironment(env);
  p.start(WRENFIELD, {"--script", QString::fromStdString(scriptPath)});
  ScriptRun run;
  if (!p.waitForFinished(60000)) return run;
  run.printed = QString::fromUtf8(p.readAllStandardOutput());
  run.exitCode = p.exitCode();
  return run;
}

// One start of the IDE with the debugger, over a profile that outlives it.
struct Ide {
  Ide(IProfile& profile, CScriptedPrompt& prompt, const std::string& projectFile) {
    app = std::make_unique<CIdeApp>(AppServices{&profile, &prompt, &project, &debug, "/opt/w/bin/wrenfield",
                                                [] { return std::make_unique<CSampleDoc>(); }});
    ui = std::make_unique<CIdeUi>(*app);
    ok = app->InitInstance(*ui, {}, false) && QTest::qWaitForWindowExposed(ui->Frame());
    if (!ok) return;
    ui->Frame()->resize(1400, 900);
    debugger = std::make_unique<CDebugFrameQt>(*app, *ui->Frame());
    debug.SetTarget(&debugger->Controller());
    ok = app->OpenProject(projectFile);
    ui->Frame()->WorkspaceBar()->RefreshProject();
  }
  ~Ide() {
    if (debugger && debugger->Controller().IsDebugSessionActive()) debugger->Controller().OnStopDebug();
    debugger.reset();
    debug.SetTarget(nullptr);
    if (ui && ui->Frame()) ui->Frame()->close();
    ui.reset();
    app.reset();
  }
  CMainFrame* frame() { return ui->Frame(); }
  CDebugController& controller() { return debugger->Controller(); }
  // A command through the frame's router, then the idle passes to its stop.
  bool Run(uint32_t id) {
    frame()->UpdateAllCommands();
    if (!frame()->CommandState(id).enabled) return false;
    frame()->ExecuteCommand(id);
    QApplication::processEvents();  // the posted "&Go"
    return QTest::qWaitFor([this] { return !controller().IsProgramRunning(); }, 20000);
  }
  CPrjInfo record;
  CWorkspaceTree project{record};
  CForwardingDebugHost debug;
  std::unique_ptr<CIdeApp> app;
  std::unique_ptr<CIdeUi> ui;
  std::unique_ptr<CDebugFrameQt> debugger;
  bool ok = false;
};

// The frame's picture once its entries and panes are painted.
inline bool Picture(CMainFrame* frame, const QString& path) {
  frame->UpdateAllCommands();
  QTest::qWait(150);
  return CScriptRunner::TakeScreenshot(frame, path);
}

// A frame of its own over the pulse folder.
struct Session {
  PulseFolder folder;
  CMemoryProfile profile;
  CScriptedPrompt prompt;
  Ide ide{profile, prompt, folder.path + "pulse.uv2"};
};

// Start Debug on the session's project: the source view it opens at main.
inline CSampleView* StartWithSourceView(Ide& ide) {
  if (!ide.ok || !ide.Run(33017)) return nullptr;
  QMdiSubWindow* sub = ide.frame()->MdiArea()->activeSubWindow();
  return sub != nullptr ? CChildFrame::ActiveViewOf(sub->widget()) : nullptr;
}

// What pathwise-debug prints for `commands` on the folder's program.
inline QString Peer(const std::string& folder, const QString& commands, const QString& program = "pulse") {
  QProcess p;
  p.setWorkingDirectory(QString::fromStdString(folder));
  p.start(PATHWISE_DEBUG, {"--commands", commands, program});
  if (!p.waitForFinished(30000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The bytes of `space` a peer's `mem` lines show ("sfr 0080: FF 07 ...").
inline std::map<unsigned, unsigned> PeerBytes(const QString& printed, const QString& space) {
  std::map<unsigned, unsigned> bytes;
  const QRegularExpression line("^" + space + " ([0-9A-F]{4}):((?: [0-9A-F]{2})+)$", QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(printed); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    unsigned address = m.captured(1).toUInt(nullptr, 16);
    for (const QString& b : m.captured(2).split(' ', Qt::SkipEmptyParts)) bytes[address++] = b.toUInt(nullptr, 16);
  }
  return bytes;
}

}  // namespace ide
