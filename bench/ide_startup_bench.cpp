// Start-up and idle cost of the IDE, beside an empty QMainWindow, in the
// same run. Run it under a real X server:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" build/bin/ide_startup_bench
//
// The IDE child is made as wrenfield's main makes it: application, frame,
// project tree and the frame's debugger. Each figure is the best of 7
// process starts, the two programs taking turns: from the spawn of a child
// to its exit right after the first paint
// of its main window (the child ends with _exit, so no teardown is timed).
// Then one IDE child with the sample project and a source open idles for
// 10 seconds after its first paint and reports the processor time it used
// (user + system). Targets: start-up at most 2 times the empty window; idle
// below 10 ms.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ide/frame/qt/DebugFrameQt.h"
#include "ide/editor/SampleDoc.h"
#include "ide/project/WorkspaceTree.h"
#include "ide/shell/core/IDebugHost.h"
#include "ide/shell/core/IdeApp.h"
#include "ide/frame/qt/IdeUi.h"
#include "ide/shell/qt/SettingsProfile.h"
#include "platform/ProgramPath.h"

namespace {

double CpuMs() {
  rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Calls `then` at the first paint of `window`.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* window, std::function<void()> then) : then_(std::move(then)) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && then_) {
      auto then = std::move(then_);
      then_ = nullptr;
      QTimer::singleShot(0, then);  // after the paint itself
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

int Child(const std::string& mode, int argc, char** argv) {
  QApplication app(argc, argv);
  if (mode == "empty") {
    QMainWindow window;
    window.resize(1200, 800);
    FirstPaint paint(&window, [] { _exit(0); });
    window.show();
    return app.exec();
  }
  ide::CSettingsProfile profile;
  ide::CScriptedPrompt prompt;
  ide::CPrjInfo record;
  ide::CWorkspaceTree project(record);
  ide::CForwardingDebugHost debug;  // the frame's debugger once the frame exists, as in wrenfield
  ide::CIdeApp ide({&profile, &prompt, &project, &debug, platform::RunningProgramPath(),
                    [] { return std::make_unique<ide::CSampleDoc>(); }});
  ide::CIdeUi ui(ide);
  std::string samples = std::string(NORVANE_SOURCE_DIR) + "/samples/blinky/";
  if (mode == "idle") {
    ide.OpenProject(samples + "blinky.uv2");
  }
  if (!ide.InitInstance(ui, mode == "idle" ? samples + "blinky.c" : std::string(), false)) return 1;
  ui.Frame()->WorkspaceBar()->RefreshProject();
  ide::CDebugFrameQt debugger(ide, *ui.Frame());
  debug.SetTarget(&debugger.Controller());
  FirstPaint paint(ui.Frame(), [mode] {
    if (mode != "idle") _exit(0);
    double start = CpuMs();
    QTimer::singleShot(10000, [start] {
      std::printf("%.3f\n", CpuMs() - start);
      std::fflush(stdout);
      _exit(0);
    });
  });
  return app.exec();
}

// Runs this program as a child in `mode`; the wall time to its exit and what it printed.
double Spawn(const std::string& self, const std::string& mode, std::string* out = nullptr) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    execl(self.c_str(), self.c_str(), "--child", mode.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(pipefd[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (out) *out = text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--child") return Child(argv[2], argc, argv);
  if (!std::getenv("DISPLAY")) {
    std::printf("no DISPLAY: run this under xvfb-run (see the head of the source)\n");
    return 0;
  }
  // The children keep their settings and registry out of the user's.
  char config[] = "/tmp/ide-startup-XXXXXX";
  if (!mkdtemp(config)) return 1;
  setenv("XDG_CONFIG_HOME", config, 1);
  setenv("NORVANE_REGISTRY", (std::string(config) + "/registry.ini").c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  std::string self = platform::RunningProgramPath();
  double bestIde = 1e18, bestEmpty = 1e18;
  for (int round = 0; round < 7; ++round) {
    double e = Spawn(self, "empty"), i = Spawn(self, "ide");
    if (e > 0 && e < bestEmpty) bestEmpty = e;
    if (i > 0 && i < bestIde) bestIde = i;
  }
  std::printf("start to first paint, empty QMainWindow: %8.1f ms\n", bestEmpty);
  std::printf("start to first paint, wrenfield frame:   %8.1f ms  (%.2f times; target at most 2)\n",
              bestIde, bestIde / bestEmpty);
  std::string idle;
  if (Spawn(self, "idle", &idle) > 0)
    std::printf("processor time over 10 idle seconds, project and source open: %s ms (target below 10)\n",
                idle.substr(0, idle.find('\n')).c_str());
  std::string cleanup = std::string("rm -rf ") + config;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
