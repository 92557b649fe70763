// The translator's front half, in named sections; each section registers
// its benchmarks and a summary that main prints after the run from the
// fastest times (FastestReporter). Run with --benchmark_repetitions=5 on a
// shared machine.
//
// Section "translator": lines per second of TranslatorMain with "--dS"
// (preprocess and parse) on a generated 100k-line source in the thread,
// in-process ("-SAVEPP") and spawned ("-PREPSPAWN") modes, with mcpp
// preprocessing the same source as the peer. Target: the thread mode at
// least as fast as the in-process mode, which writes and rereads a file.
//
// Section "listing": the write time of the translation listing (title,
// pages, every source line, a message on every tenth line) for sources of
// 10k and 100k lines. Target: the time per line at 100k within 1.5 times
// that at 10k (the records are found through an index, and the write walks
// them once).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/driver/TranslatorMain.h"
#include "Converter/driver/TranslatorStreams.h"
#include "Converter/frontend/Frontend.h"
#include "Converter/output/Output.h"
#include "bench/FastestReporter.h"

namespace {

struct Section {
  const char* name;
  std::function<void(const FastestReporter&)> summary;
};

std::vector<Section>& sections() {
  static std::vector<Section> all;
  return all;
}

// A scratch folder for the generated sources, removed at exit.
const std::string& scratch() {
  static std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvane-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()) ? pattern : std::string("."));
  }();
  return path;
}

// ---- listing ---------------------------------------------------------------

constexpr long kListingSizes[] = {10000, 100000};

void BM_ListingWrite(benchmark::State& state) {
  const long lines = state.range(0);
  std::string source = scratch() + "/src" + std::to_string(lines) + ".c";
  {
    std::ofstream out(source);
    for (long i = 1; i <= lines; ++i) out << "  int value" << i << " = " << i << " * 3 + table[" << i % 16 << "];\n";
  }
  CpppListing& listing = CpppListing::instance();
  listing.restoreDefaults();
  listing.setMode(1);
  listing.reset();
  listing.setSourceName(source);
  // Messages on every tenth line, a nesting change on every hundredth: the
  // records the listing walks while it writes.
  for (long i = 10; i <= lines; i += 10) {
    CpppPosition at(source.c_str(), i);
    listing.addMessage(at, source + ":" + std::to_string(i) + ": warning C280 : unreferenced local variable");
    if (i % 100 == 0) listing.incNestLevel(at);
    if (i % 100 == 50) listing.decNestLevel(at);
  }
  std::string out = scratch() + "/src" + std::to_string(lines) + ".LST";
  for (auto _ : state)
    if (!listing.write(out)) state.SkipWithError(listing.error().c_str());
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["ns_per_line"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()) * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  listing.restoreDefaults();
}
BENCHMARK(BM_ListingWrite)->Arg(kListingSizes[0])->Arg(kListingSizes[1])->Unit(benchmark::kMillisecond);

const bool listingSection = [] {
  sections().push_back({"listing", [](const FastestReporter& times) {
    double small = times.Fastest("BM_ListingWrite/10000") / 10000.0;
    double large = times.Fastest("BM_ListingWrite/100000") / 100000.0;
    std::printf("listing: write %.1f ns/line at 10k lines, %.1f ns/line at 100k lines, ratio %.2f (target <= 1.5)\n",
                small, large, small > 0 ? large / small : 0.0);
  }});
  return true;
}();

// ---- translator --------------------------------------------------------------

// A generated source of `lines` lines: an include, macros, a conditional,
// declarations and one-line functions.
constexpr long kTranslatorLines = 100000;
constexpr long kPeerLines = 10000;

std::string translatorSource(long lines) {
  std::string header = scratch() + "/board.h";
  std::string source = scratch() + "/big" + std::to_string(lines) + ".cpp";
  if (std::filesystem::exists(source)) return source;
  std::ofstream(header) << "#define SQR(x) ((x) * (x))\n#define PORT(n) (0x80 + (n))\n";
  std::ofstream out(source);
  out << "#include \"board.h\"\n#if defined(__cplusplus)\nint cpp = 1;\n#endif\n";
  for (long i = 5; i <= lines; ++i) {
    if (i % 10 == 0)
      out << "int f" << i << "(int a) { return SQR(a) + PORT(" << i % 8 << "); }\n";
    else
      out << "int v" << i << " = SQR(" << i % 100 << ") + " << i << ";\n";
  }
  return source;
}

// One TranslatorMain run with "--dS" (preprocess and parse) over the
// generated source; `mode` is "" (thread), "-SAVEPP" (in-process, the
// output kept in a file that the parser rereads) or "-PREPSPAWN".
// The process's processor time in nanoseconds (all threads: the thread
// mode's preprocessor runs on a thread of its own, and the translator on a
// thread with a large stack, so the benchmark thread's own time says
// nothing). A shared machine moves it much less than the wall clock.
double processCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e9 + static_cast<double>(now.tv_nsec);
}

// The least processor time of one run, per mode.
std::map<std::string, double>& fastestCpu() {
  static std::map<std::string, double> times;
  return times;
}

void BM_TranslatorFront(benchmark::State& state, const char* mode) {
  static std::ostringstream quiet;
  translatorStreams() = TranslatorStreams{&quiet, &quiet, &quiet};
  std::vector<std::string> arguments{"\"" ECPP_FOLDER "\"", "--dS", "-O:" + scratch()};
  if (*mode) arguments.push_back(mode);
  arguments.push_back(translatorSource(kTranslatorLines));
  // An untimed run first: the first translation of the process pays for
  // touching its heap, which made whichever mode ran first look slow.
  cpppState().messages.clear();
  TranslatorMain(arguments);
  quiet.str("");
  double& bestCpu = fastestCpu().try_emplace(mode, 1e300).first->second;
  for (auto _ : state) {
    cpppState().messages.clear();
    double start = processCpuNanoseconds();
    if (TranslatorMain(arguments) != 0) state.SkipWithError("the translation failed");
    bestCpu = std::min(bestCpu, processCpuNanoseconds() - start);
    quiet.str("");
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(kTranslatorLines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_TranslatorFront, thread, "")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TranslatorFront, inprocess, "-SAVEPP")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TranslatorFront, spawned, "-PREPSPAWN")->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: mcpp preprocessing a source of the same kind into /dev/null. It
// takes seconds per 10k lines of this input (about 6 s measured, most of it
// system time), so it gets the 10k-line source and one iteration.
void BM_McppPreprocess(benchmark::State& state) {
  std::string command =
      "LANG=C mcpp -D__cplusplus=1 -I" + scratch() + " " + translatorSource(kPeerLines) + " >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("mcpp failed");
}
BENCHMARK(BM_McppPreprocess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

const bool translatorSection = [] {
  sections().push_back({"translator", [](const FastestReporter& times) {
    double thread = times.Fastest("BM_TranslatorFront/thread/");
    double inProcess = times.Fastest("BM_TranslatorFront/inprocess/");
    double spawned = times.Fastest("BM_TranslatorFront/spawned/");
    double mcpp = times.Fastest("BM_McppPreprocess/");
    auto rate = [](double ns, long lines = kTranslatorLines) { return ns > 0 ? lines / (ns * 1e-9) : 0.0; };
    std::printf("translator: --dS on %ld lines: thread %.0f lines/s, in-process %.0f lines/s, spawned %.0f lines/s\n",
                kTranslatorLines, rate(thread), rate(inProcess), rate(spawned));
    std::printf("translator: in-process time / thread time %.2f (target >= 1.0), spawned / thread %.2f\n",
                thread > 0 ? inProcess / thread : 0.0, thread > 0 ? spawned / thread : 0.0);
    double threadCpu = fastestCpu()[""], inProcessCpu = fastestCpu()["-SAVEPP"];
    std::printf("translator: processor time of the process: thread %.0f ms, in-process %.0f ms, ratio %.2f "
                "(the spawned child's time is not counted)\n",
                threadCpu * 1e-6, inProcessCpu * 1e-6, threadCpu > 0 ? inProcessCpu / threadCpu : 0.0);
    double peer = rate(mcpp, kPeerLines);
    std::printf("translator: mcpp preprocessing alone %.0f lines/s (10k lines); thread-mode translation / mcpp rate %.2f\n",
                peer, peer > 0 ? rate(thread) / peer : 0.0);
  }});
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  CpppLibrary::load();
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Section& section : sections()) section.summary(reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(scratch());
  return 0;
}
