// Whole translation (TranslatorMain: preprocess, parse, semantic pass, C
// file) of generated C-like EC++ programs of 1k, 10k and 100k lines, beside
// g++ -std=c++98 -O0 -c on the same sources (with the e2e prelude, which
// defines the EC++ words C++ lacks away), in the same run. The writer's
// share is the time spent inside the stage table's writeC entry, which the
// bench wraps with a clock.
//
// Printed: lines per second of each, their ratio, the writer's share and
// the time per line at each size. Targets: the translation at least as
// fast as g++ at 100k lines; the time per line at 100k within 1.5 times
// that at 1k. Each size runs five repetitions; the ratios are printed of
// the fastest run (wall clock and processor time) and of the median run
// (processor time).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/driver/TranslatorMain.h"
#include "Converter/driver/TranslatorStages.h"
#include "Converter/driver/TranslatorStreams.h"
#include "Converter/frontend/Frontend.h"
#include "bench/FastestReporter.h"

namespace {

constexpr long kSizes[] = {1000, 10000, 100000};

const std::string& scratch() {
  static std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvane-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()) ? pattern : std::string("."));
  }();
  return path;
}

// Writes about `lines` lines of functions of 20 lines each (loops, a switch
// with fall-through, arithmetic on locals and globals; no calls), then main.
bool writeSource(long lines, const std::string& name) {
  std::ofstream out(name);
  out << "int total;\nunsigned int mask = 0x5A5A;\n";
  long written = 2;
  for (long f = 0; written + 22 < lines; ++f) {
    out << "int f" << f << "(int a, int b)\n{\n"
        << "    int s = " << f % 97 << ";\n"
        << "    int i;\n"
        << "    for (i = 0; i < a; i++) {\n"
        << "        s += i * b + (a ^ i);\n"
        << "        if (s > " << 1000 + f % 100 << ") s -= b;\n"
        << "    }\n"
        << "    while (b > 0) { b--; s = s * 3 + 1; }\n"
        << "    do { s >>= 1; } while (s > 4096);\n"
        << "    switch (s & 3) {\n"
        << "    case 0: s += " << f % 13 << "; break;\n"
        << "    case 1: s -= 3;\n"
        << "    case 2: s = (s << 1) | (int)(mask & 15u); break;\n"
        << "    default: s = -s;\n"
        << "    }\n"
        << "    total = total + s % 7;\n"
        << "    return s;\n"
        << "}\n\n";
    written += 20;
  }
  out << "int main()\n{\n    return total;\n}\n";
  return static_cast<bool>(out.flush());
}

// The source of `lines` lines in the scratch folder, written on first use.
std::string source(long lines) {
  std::string name = scratch() + "/prog" + std::to_string(lines) + ".cpp";
  if (!std::filesystem::exists(name)) writeSource(lines, name);
  return name;
}

// The process's processor time in seconds: the translation runs on threads
// of its own (the large-stack runner, the preprocessor), which the
// benchmark's per-thread clock does not see.
double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}
long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}
// The process's time in the kernel in seconds (page faults, mappings).
double systemSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec * 1e-6;
}
// The processor time of one translation, user and system apart, in
// nanoseconds.
struct RunTimes {
  double userNs;
  double systemNs;
  double total() const { return userNs + systemNs; }
};
// Per size: every translation the benchmark timed.
std::map<long, std::vector<RunTimes>>& processTimes() {
  static std::map<long, std::vector<RunTimes>> times;
  return times;
}
// The run of least processor time, and the median run by processor time.
RunTimes leastRun(std::vector<RunTimes> runs) {
  if (runs.empty()) return {0, 0};
  return *std::min_element(runs.begin(), runs.end(), [](const RunTimes& a, const RunTimes& b) { return a.total() < b.total(); });
}
RunTimes medianRun(std::vector<RunTimes> runs) {
  if (runs.empty()) return {0, 0};
  auto middle = runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2);
  std::nth_element(runs.begin(), middle, runs.end(), [](const RunTimes& a, const RunTimes& b) { return a.total() < b.total(); });
  return *middle;
}

// The writer's time, accumulated by the wrapped writeC entry.
double& writerSeconds() {
  static double seconds = 0;
  return seconds;
}
bool (*originalWriteC)(CpppParser&, const std::string&, std::string&) = nullptr;
bool timedWriteC(CpppParser& parser, const std::string& file, std::string& error) {
  auto start = std::chrono::steady_clock::now();
  bool ok = originalWriteC(parser, file, error);
  writerSeconds() += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok;
}

void BM_Translation(benchmark::State& state) {
  const long lines = state.range(0);
  static std::ostringstream quiet;
  translatorStreams() = TranslatorStreams{&quiet, &quiet, &quiet};
  std::vector<std::string> arguments{"\"" ECPP_FOLDER "\"", "-O:" + scratch() + "/", source(lines)};
  long faults = 0;
  double cpuTotal = 0, systemTotal = 0;
  for (auto _ : state) {
    cpppState().messages.clear();
    double cpuStart = processSeconds();
    double systemStart = systemSeconds();
    long faultsStart = minorFaults();
    if (TranslatorMain(arguments) != 0) {
      std::string why = cpppState().messages.empty() ? "the translation failed" : cpppState().messages[0].text;
      state.SkipWithError(why.c_str());
      break;
    }
    double cpuNs = (processSeconds() - cpuStart) * 1e9;
    faults += minorFaults() - faultsStart;
    cpuTotal += cpuNs * 1e-9;
    systemTotal += systemSeconds() - systemStart;
    double systemNs = (systemSeconds() - systemStart) * 1e9;
    processTimes()[lines].push_back({cpuNs - systemNs, systemNs});
    quiet.str("");
  }
  state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
  // Page faults per source line: the memory a translation touches afresh.
  state.counters["faults_per_line"] =
      benchmark::Counter(static_cast<double>(faults) / static_cast<double>(lines), benchmark::Counter::kAvgIterations);
  // The kernel's share of the processor time (the page faults and mappings).
  state.counters["system_share"] = cpuTotal > 0 ? systemTotal / cpuTotal : 0.0;
}
// Five repetitions unless the command line asks otherwise: a 100k-line
// repetition is one translation, and the first one in a process touches
// memory the system has not handed out before.
BENCHMARK(BM_Translation)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

void BM_GxxCompile(benchmark::State& state) {
  const long lines = state.range(0);
  std::string command = "g++ -std=c++98 -O0 -c -include " NORVANE_SOURCE_DIR
                        "/Converter/semantics/tests/e2e/gxx_prelude.h -o " + scratch() + "/gxx.o " + source(lines) +
                        " 2>" + scratch() + "/gxx.err";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("g++ failed");
  state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GxxCompile)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // translation_bench --write LINES FILE: only writes the source, so that a
  // translation of it can be measured in a process of its own.
  if (argc == 4 && std::string(argv[1]) == "--write") return writeSource(std::atol(argv[2]), argv[3]) ? 0 : 1;
  CpppLibrary::load();
  originalWriteC = translatorStages().writeC;
  if (originalWriteC) translatorStages().writeC = timedWriteC;
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The writer's share: one more timed translation per size, outside the
  // benchmark loop, so that the clock wraps exactly one run.
  static std::ostringstream quiet;
  translatorStreams() = TranslatorStreams{&quiet, &quiet, &quiet};
  double perLine1k = 0;
  for (int i = 0; i < 3; ++i) {
    const long lines = kSizes[i];
    const std::string args = std::to_string(lines);
    double ours = reporter.Fastest("BM_Translation/" + args);
    double gxx = reporter.Fastest("BM_GxxCompile/" + args);
    writerSeconds() = 0;
    auto start = std::chrono::steady_clock::now();
    cpppState().messages.clear();
    TranslatorMain({"\"" ECPP_FOLDER "\"", "-O:" + scratch() + "/", source(lines)});
    double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double perLine = ours / lines;
    if (i == 0) perLine1k = perLine;
    auto rate = [lines](double ns) { return ns > 0 ? lines / (ns * 1e-9) : 0.0; };
    std::printf("translation: %ld lines: %.0f lines/s, g++ -O0 -c %.0f lines/s, ratio %.2f (target >= 1.0 at 100k); "
                "writer share %.1f%%; %.0f ns/line\n",
                lines, rate(ours), rate(gxx), gxx > 0 && ours > 0 ? gxx / ours : 0.0,
                whole > 0 ? 100.0 * writerSeconds() / whole : 0.0, perLine);
  }
  double perLine100k = reporter.Fastest("BM_Translation/100000") / 100000.0;
  std::printf("translation: time per line at 100k over 1k %.2f (target <= 1.5)\n",
              perLine1k > 0 ? perLine100k / perLine1k : 0.0);
  // The same growth by the process's processor time, which the load of a
  // shared machine moves less than the wall clock: of the best run and of
  // the median run of each size, user and system apart.
  auto perLine = [](double ns, long lines) { return ns / static_cast<double>(lines); };
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  for (long lines : kSizes) {
    const std::vector<RunTimes>& runs = processTimes()[lines];
    RunTimes best = leastRun(runs), median = medianRun(runs);
    std::printf("translation: %ld lines: %.0f ns/line of processor time (best of %zu; user %.0f, system %.0f), "
                "median %.0f (user %.0f, system %.0f)\n",
                lines, perLine(best.total(), lines), runs.size(), perLine(best.userNs, lines), perLine(best.systemNs, lines),
                perLine(median.total(), lines), perLine(median.userNs, lines), perLine(median.systemNs, lines));
  }
  auto cpuPerLine = [&](long lines, RunTimes (*pick)(std::vector<RunTimes>)) {
    return perLine(pick(processTimes()[lines]).total(), lines);
  };
  std::printf("translation: processor time per line at 100k over 1k %.2f best, %.2f median (target <= 1.5)\n",
              ratio(cpuPerLine(kSizes[2], leastRun), cpuPerLine(kSizes[0], leastRun)),
              ratio(cpuPerLine(kSizes[2], medianRun), cpuPerLine(kSizes[0], medianRun)));
  if (!originalWriteC) std::printf("translation: the C writer is not built; the figures stop before the C file\n");
  benchmark::Shutdown();
  std::filesystem::remove_all(scratch());
  return 0;
}
