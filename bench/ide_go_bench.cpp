// A Go from the IDE against tarvel-run: the debug controller's session on
// the CPU-bound fixture (cpubound.ihx, a HEX load: the CPU window's start),
// run to 0x62 by a run to cursor and driven by a real QCoreApplication's
// idle timer (zero interval while the target runs, stopped when it does not,
// as the main frame's), beside `tarvel-run --break 0x62 --stops 1` on the
// same file, each side the best of three runs, and s51 (`-t 8051`, its own
// "Host usage" time, best of three) to the same address in the same run.
// Printed: both sides' instructions per second and their ratio (target at
// least 0.8), s51's time over the IDE's Go and over tarvel-run's (target at
// least 10), and the longest gap of a 10 ms probe timer during the Go
// (target under 50 ms).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "debug/loader/tests/RunProgram.h"
#include "ide/debugger/DebugController.h"
#include "ide/debugger/tests/FakeDebugFrame.h"
#include "ide/debugger/tests/QueueDebugWorker.h"

namespace {

const std::string kProgram = std::string(NORVANE_SOURCE_DIR) + "/debug/simulator/tests/fixtures/cpubound.ihx";

// tarvel-run's figure: "run instructions N seconds S".
bool PeerRun(double& perSecond, unsigned long long& instructions) {
  const std::string out = std::filesystem::temp_directory_path() / "ide_go_bench_peer.txt";
  RunProgram({TARVEL_RUN, "--break", "0x62", "--stops", "1", kProgram}, out);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(out);
  std::smatch m;
  const std::string s = text.str();
  if (!std::regex_search(s, m, std::regex(R"(run instructions (\d+) seconds ([0-9.]+))"))) return false;
  instructions = std::stoull(m[1]);
  perSecond = static_cast<double>(instructions) / std::stod(m[2]);
  return true;
}

// s51's own time of the same run to 0x62 ("Host usage: S sec"), 0 when it
// gave none (not installed).
double S51Seconds() {
  const std::string commands = std::filesystem::temp_directory_path() / "ide_go_bench_s51.cmd";
  const std::string out = std::filesystem::temp_directory_path() / "ide_go_bench_s51.txt";
  std::ofstream(commands) << "file \"" << kProgram << "\"\nbreak 0x62\nrun\nquit\n";
  RunProgram({"s51", "-b", "-t", "8051", "-C", commands}, out);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(out);
  std::filesystem::remove(commands);
  std::smatch m;
  const std::string s = text.str();
  if (!std::regex_search(s, m, std::regex(R"(Host usage: ([0-9.]+) sec)"))) return 0;
  return std::stod(m[1]);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string folder = std::filesystem::temp_directory_path() / "ide_go_bench/";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(kProgram, folder + "cpubound.hex", std::filesystem::copy_options::overwrite_existing);
  ide::DebugProject project;
  project.open = true;
  project.folder = folder;
  project.sdccOutputFormat = 0;
  project.hexFile = "cpubound.hex";

  double best = 0;
  unsigned long long executed = 0;
  long longestGap = 0;
  for (int run = 0; run < 3; ++run) {
    ide::QueueDebugWorker worker;
    ide::CDebugOptions options;
    ide::FakeDebugFrame frame;
    ide::CDebugController controller(frame, worker.worker, options);
    controller.SetProjectSource([&project] { return project; });
    controller.OnStartDebug();
    frame.RunPosted(controller);
    frame.view = ide::kCpuView;
    frame.cpuAddress = 0x62;

    // The frame's idle timer: zero interval while there is idle work.
    QTimer idle;
    int idleFirings = 0;
    QObject::connect(&idle, &QTimer::timeout, [&] {
      ++idleFirings;
      if (!controller.IsProgramRunning()) return idle.stop();
      if (!controller.PollRunningProgram()) {
        controller.OnDebugHalt();
        idle.stop();
        QTimer::singleShot(0, &app, [&app] { app.quit(); });
      }
    });
    QTimer probe;
    QElapsedTimer sinceProbe;
    long gap = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      if (controller.IsProgramRunning()) gap = std::max<long>(gap, sinceProbe.restart());
      else sinceProbe.restart();
    });
    const auto t0 = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point t1;
    int firingsAtStop = 0;
    QObject::connect(&idle, &QTimer::timeout, [&] {
      if (!controller.IsProgramRunning() && firingsAtStop == 0) {
        t1 = std::chrono::steady_clock::now();
        firingsAtStop = idleFirings;
      }
    });
    controller.OnRunToCursor();
    sinceProbe.start();
    probe.start(10);
    idle.start(controller.PollInterval());
    app.exec();
    probe.stop();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    executed = controller.InstructionsRun();
    const double perSecond = static_cast<double>(executed) / seconds;
    if (perSecond > best) best = perSecond;
    longestGap = std::max(longestGap, gap);
    std::printf("ide run %d: pc 0x%04X instructions %llu seconds %.3f slice %lu\n", run,
                static_cast<unsigned>(controller.Debugger()->RetPCCounter()), executed, seconds,
                controller.SliceInstructions());
    controller.OnStopDebug();
  }
  // The peer's best of three runs too.
  double peer = 0;
  unsigned long long peerInstructions = 0;
  for (int run = 0; run < 3; ++run) {
    double perSecond = 0;
    if (!PeerRun(perSecond, peerInstructions)) {
      std::printf("tarvel-run gave no figure\n");
      return 1;
    }
    peer = std::max(peer, perSecond);
  }
  double s51 = 0;
  for (int run = 0; run < 3; ++run) {
    const double seconds = S51Seconds();
    if (seconds > 0 && (s51 == 0 || seconds < s51)) s51 = seconds;
  }
  std::printf("ide_go instructions/s %.0f (%llu instructions)\n", best, executed);
  std::printf("tarvel-run instructions/s %.0f (%llu instructions)\n", peer, peerInstructions);
  std::printf("ratio ide/tarvel-run %.2f (target >= 0.80)\n", best / peer);
  if (s51 > 0) {
    // Both sides' times for the same run: the instructions over each rate.
    std::printf("s51 seconds %.3f; ratio s51/ide %.2f, s51/tarvel-run %.2f (target >= 10)\n", s51,
                s51 * best / static_cast<double>(executed), s51 * peer / static_cast<double>(peerInstructions));
  } else {
    std::printf("s51 gave no time (is sdcc-ucsim installed?)\n");
  }
  std::printf("longest probe gap during the go %ld ms (target < 50)\n", longestGap);
  return 0;
}
