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
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A generated source of kTranslatorLines lines: an include, macros, a
// conditional, declarations and one-line functions.
constexpr long kTranslatorLines = 100000;

const std::string& translatorSource() {
  static std::string path = [] {
    std::string header = scratch() + "/board.h";
    std::ofstream(header) << "#define SQR(x) ((x) * (x))\n#define PORT(n) (0x80 + (n))\n";
    std::string source = scratch() + "/big.cpp";
    std::ofstream out(source);
    out << "#include \"board.h\"\n#if defined(__cplusplus)\nint cpp = 1;\n#endif\n";
    for (long i = 5; i <= kTranslatorLines; ++i) {
      if (i % 10 == 0)
        out << "int f" << i << "(int a) { return SQR(a) + PORT(" << i % 8 << "); }\n";
      else
        out << "int v" << i << " = SQR(" << i % 100 << ") + " << i << ";\n";
    }
    return source;
  }();
  return path;
}

// One TranslatorMain run with "--dS" (preprocess and parse) over the
// generated source; `mode` is "" (thread), "-SAVEPP" (in-process, the
// output kept in a file that the parser rereads) or "-PREPSPAWN".
void BM_TranslatorFront(benchmark::State& state, const char* mode) {
  static std::ostringstream quiet;
  translatorStreams() = TranslatorStreams{&quiet, &quiet, &quiet};
  std::vector<std::string> arguments{"\"" ECPP_FOLDER "\"", "--dS", "-O:" + scratch()};
  if (*mode) arguments.push_back(mode);
  arguments.push_back(translatorSource());
  for (auto _ : state) {
    cpppState().messages.clear();
    if (TranslatorMain(arguments) != 0) state.SkipWithError("the translation failed");
    quiet.str("");
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(kTranslatorLines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_TranslatorFront, thread, "")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TranslatorFront, inprocess, "-SAVEPP")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TranslatorFront, spawned, "-PREPSPAWN")->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: mcpp preprocessing the same source into /dev/null.
void BM_McppPreprocess(benchmark::State& state) {
  std::string command = "LANG=C mcpp -D__cplusplus=1 -I" + scratch() + " " + translatorSource() + " >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("mcpp failed");
}
BENCHMARK(BM_McppPreprocess)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool translatorSection = [] {
  sections().push_back({"translator", [](const FastestReporter& times) {
    double thread = times.Fastest("BM_TranslatorFront/thread");
    double inProcess = times.Fastest("BM_TranslatorFront/inprocess");
    double spawned = times.Fastest("BM_TranslatorFront/spawned");
    double mcpp = times.Fastest("BM_McppPreprocess/");
    auto rate = [](double ns) { return ns > 0 ? kTranslatorLines / (ns * 1e-9) : 0.0; };
    std::printf("translator: --dS on %ld lines: thread %.0f lines/s, in-process %.0f lines/s, spawned %.0f lines/s\n",
                kTranslatorLines, rate(thread), rate(inProcess), rate(spawned));
    std::printf("translator: in-process time / thread time %.2f (target >= 1.0), spawned / thread %.2f\n",
                thread > 0 ? inProcess / thread : 0.0, thread > 0 ? spawned / thread : 0.0);
    std::printf("translator: mcpp alone (preprocessing only) %.0f lines/s; thread-mode translation time / mcpp time %.2f\n",
                rate(mcpp), mcpp > 0 ? thread / mcpp : 0.0);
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
