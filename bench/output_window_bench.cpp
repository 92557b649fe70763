// The output window under load: a worker writes 1 000 000 lines through
// msg_out forms D and A while the real output bar (offscreen Qt) drains
// the queue and its list views take the rows. Printed: lines a second from
// the first write to the last row in the view (target 100 000), the number
// of view updates and the longest gap between two of them while lines came
// (target at most 50 ms: the drain follows 30 ms after the start of the
// last one and lasts at most 8 ms), and beside it the peer measured in
// the same run: the same lines only formatted with snprintf into memory.
//
//   QT_QPA_PLATFORM=offscreen build/bin/output_window_bench
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ide/shell/core/Options.h"
#include "ide/shell/core/OutputWindow.h"
#include "ide/shell/qt/OutputBar.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 1000000;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QMainWindow frame;
  ide::COptions options;
  auto* bar = new ide::COutputBar(&frame, options);
  frame.addDockWidget(Qt::BottomDockWidgetArea, bar);
  frame.resize(1000, 700);
  frame.show();

  // The view's updates: each batch the model takes.
  std::vector<Clock::time_point> updates;
  for (int tab : {0, 1})
    QObject::connect(bar->List(tab)->model(), &QAbstractItemModel::rowsInserted,
                     [&] { updates.push_back(Clock::now()); });

  std::atomic<bool> done{false};
  Clock::time_point start = Clock::now();
  std::thread worker([&] {
    for (int i = 0; i < kLines; ++i) {
      if (i % 2)
        ide::msg_out(ide::ERR_ERROR, i, "src/main.c", i, "undeclared identifier");
      else
        ide::msg_out(1, "Loading program into the simulator", 0);
    }
    done = true;
  });
  QTimer check;
  check.setInterval(5);
  Clock::time_point end;
  QObject::connect(&check, &QTimer::timeout, [&] {
    std::size_t shown = bar->List(0)->model()->rowCount() + bar->List(1)->model()->rowCount();
    if (done && shown >= std::size_t(kLines)) {
      end = Clock::now();
      app.quit();
    }
  });
  check.start();
  app.exec();
  worker.join();

  double ours = Seconds(end - start);
  double longest = 0;
  for (std::size_t i = 1; i < updates.size(); ++i)
    longest = std::max(longest, Seconds(updates[i] - updates[i - 1]));

  // The peer: formatting alone.
  Clock::time_point peerStart = Clock::now();
  std::string sink;
  char line[256];
  for (int i = 0; i < kLines; ++i) {
    int n = i % 2 ? std::snprintf(line, sizeof line, "%s %d IN %d (%s, LINE %d): %s", "*** ERROR", i, i,
                                  "src/main.c", i, "undeclared identifier")
                  : std::snprintf(line, sizeof line, "%s", "Loading program into the simulator");
    sink.append(line, static_cast<std::size_t>(n));
    if (sink.size() > (1 << 20)) sink.clear();
  }
  double peer = Seconds(Clock::now() - peerStart);

  std::printf("output window: %d lines in %.3f s = %.0f lines/s (target 100000)\n", kLines, ours, kLines / ours);
  std::printf("view updates: %zu, longest gap between updates %.1f ms (target at most 50 ms)\n",
              updates.size(), longest * 1e3);
  std::printf("peer (snprintf into memory): %.3f s = %.0f lines/s; ratio ours/peer %.1f\n", peer,
              kLines / peer, ours / peer);
  return 0;
}
