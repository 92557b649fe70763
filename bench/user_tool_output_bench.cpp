// A background user tool's lines into the Build tab: `yes` cut to 1 000 000
// lines by `head`, run as the Tools menu runs a tool (CToolRun on its
// worker, batches handed to the user-interface thread by queued calls,
// each batch written to the Build list in one insertion, as the frame does),
// while a 10 ms timer on the user-interface thread records the longest gap
// between its ticks. Beside it, in the same run, `cat` of the same lines to
// a pipe that is read and counted.
//
//   QT_QPA_PLATFORM=offscreen build/bin/user_tool_output_bench [LINES]
//
// LINES (default 1 000 000) above the list's limit shows the cost of
// dropping the oldest lines while the tool prints on.
//
// Printed: lines per second into the Build list, the longest timer gap,
// cat's lines per second and the ratio. Targets: 100 000 lines a second or
// more, no gap above 50 ms.
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ide/project/ToolRun.h"
#include "ide/shell/qt/OutputBar.h"
#include "platform/Process.h"

namespace {

using Clock = std::chrono::steady_clock;


double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// cat FILE into a pipe, read and counted; seconds taken.
double CatSeconds(const std::string& file, long& lines) {
  platform::Pipe pipe;
  platform::MakePipe(pipe);
  platform::ProcessStart start;
  start.program = "cat";
  start.arguments = {"cat", file};
  start.standardOutput = pipe.writeEnd;
  platform::ChildProcess child;
  auto t0 = Clock::now();
  child.start(start);
  platform::CloseDescriptor(pipe.writeEnd);
  char buffer[65536];
  lines = 0;
  for (;;) {
    ssize_t n = read(pipe.readEnd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  }
  child.wait();
  double s = Seconds(Clock::now() - t0);
  platform::CloseDescriptor(pipe.readEnd);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const long kLines = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1000000L;
  QMainWindow window;
  ide::COptions options;
  ide::COutputBar bar(&window, options);
  window.addDockWidget(Qt::BottomDockWidgetArea, &bar);
  window.resize(800, 600);
  window.show();

  // The longest gap between ticks of a 10 ms timer while the tool runs.
  QTimer tick;
  tick.setInterval(10);
  Clock::time_point last = Clock::now();
  double longestGap = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    Clock::time_point now = Clock::now();
    longestGap = std::max(longestGap, Seconds(now - last));
    last = now;
  });

  ide::CToolRun run;
  ide::UserToolRequest request =
      ide::MakeUserToolRequest("yes", "/bin/sh -c \"yes | head -n " + std::to_string(kLines) + "\"", true);
  std::string error;
  Clock::time_point t0 = Clock::now(), t1;
  QObject context;
  long got = 0;  // lines written to the list; above its limit the oldest went
  bool started = run.Start(
      request,
      [&context, &bar, &run, &got](std::vector<std::string> lines) {
        QMetaObject::invokeMethod(
            &context, [&bar, &run, &got, lines = std::move(lines)] {
              got += static_cast<long>(lines.size());
              bar.Window().AddLines(0, ide::UserToolOutputLines(lines));
              run.Consumed();
            },
            Qt::QueuedConnection);
      },
      [&context, &t1] {
        QMetaObject::invokeMethod(
            &context, [&t1] {
              t1 = Clock::now();
              QApplication::quit();
            },
            Qt::QueuedConnection);
      },
      error);
  if (!started) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  last = Clock::now();
  tick.start();
  app.exec();
  tick.stop();
  const std::size_t kept = bar.Lines(0).Lines().size();
  const double toolSeconds = Seconds(t1 - t0);

  const std::string file = (std::filesystem::temp_directory_path() /
                            ("user-tool-output-" + std::to_string(getpid()) + ".txt")).string();
  {
    FILE* out = std::fopen(file.c_str(), "w");
    for (long i = 0; i < kLines; ++i) std::fputs("y\n", out);
    std::fclose(out);
  }
  long catLines = 0;
  const double catSeconds = CatSeconds(file, catLines);
  std::filesystem::remove(file);

  const double toolRate = got / toolSeconds, catRate = catLines / catSeconds;
  std::printf("build list: %ld lines in %.3f s, %.0f lines/s (target >= 100000), %zu kept\n", got,
              toolSeconds, toolRate, kept);
  std::printf("longest 10 ms timer gap meanwhile: %.1f ms (target <= 50)\n", longestGap * 1000);
  std::printf("cat to a pipe: %ld lines in %.3f s, %.0f lines/s\n", catLines, catSeconds, catRate);
  std::printf("ratio build list / cat: %.3f\n", toolRate / catRate);
  return 0;
}
