// wrenfield [FILE] [--script FILE] [--screenshot FILE.png]
//
// The IDE. With --script it runs the script's commands from its event loop
// (no splash; prompts are answered by the script and printed), writes the
// screenshot and exits with the script's status.
#include <QApplication>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ide/frame/qt/DebugFrameQt.h"
#include "ide/editor/SampleDoc.h"
#include "ide/project/WorkspaceTree.h"
#include "ide/shell/core/IDebugHost.h"
#include "ide/shell/core/IdeApp.h"
#include "ide/frame/qt/IdeUi.h"
#include "ide/shell/qt/MessageBoxPrompt.h"
#include "ide/shell/qt/OptionsSheet.h"
#include "ide/frame/qt/ScriptRunner.h"
#include "ide/shell/qt/SettingsProfile.h"
#include "platform/ProgramPath.h"

namespace {

const char kUsage[] = "usage: wrenfield [FILE] [--script FILE] [--screenshot FILE.png]\n";

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QCoreApplication::setOrganizationName("Norvane");
  QCoreApplication::setApplicationName("Wrenfield");

  std::string file, scriptPath, screenshot;
  QStringList args = QCoreApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    QString a = args[i];
    if ((a == "--script" || a == "--screenshot") && i + 1 < args.size()) {
      (a == "--script" ? scriptPath : screenshot) = args[++i].toStdString();
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a.startsWith("--") || !file.empty()) {
      std::cerr << kUsage;
      return 2;
    } else {
      file = a.toStdString();
    }
  }
  bool scripted = !scriptPath.empty();
  std::string scriptText;
  if (scripted) {
    std::ifstream in(scriptPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::cout << "script: error cannot read " << scriptPath << std::endl;
      return 1;
    }
    scriptText = text.str();
  }

  ide::CSettingsProfile profile;
  ide::CMessageBoxPrompt boxes("Wrenfield");
  ide::CScriptedPrompt answers;
  ide::CScriptRunner* shown = nullptr;  // the script's runner, once there is one
  answers.SetListener([&shown](const ide::CScriptedPrompt::Record& r) {
    ide::PrintPromptLine(std::cout, r);
    if (shown) shown->OnPrompt(r);
  });
  ide::CPrjInfo record;
  ide::CWorkspaceTree project(record);
  ide::CForwardingDebugHost debug;  // the frame's debugger once the frame exists
  ide::AppServices services{&profile, scripted ? static_cast<ide::IPrompt*>(&answers) : &boxes,
                            &project, &debug, platform::RunningProgramPath(),
                            [] { return std::make_unique<ide::CSampleDoc>(); }};
  ide::CIdeApp app(services);
  if (app.EndedAtConstruction()) return 0;
  // The colours that follow the system's take the palette's before the profile is read.
  app.GetOptions()->SetSystemColors(ide::SystemColorsFromPalette());
  ide::CIdeUi ui(app);
  if (!app.InitInstance(ui, file, !scripted)) return 1;
  boxes.SetParentWindow(ui.Frame());
  ui.Frame()->WorkspaceBar()->RefreshProject();
  ide::CDebugFrameQt debugger(app, *ui.Frame());
  debug.SetTarget(&debugger.Controller());

  ide::CScriptRunner runner(app, ui, answers, std::cout);
  shown = &runner;
  if (scripted) {
    runner.Load(scriptText);
    runner.Start(QString::fromStdString(screenshot));
  }
  int status = qapp.exec();
  debug.SetTarget(nullptr);
  app.ExitInstance();
  profile.Sync();
  return status;
}
