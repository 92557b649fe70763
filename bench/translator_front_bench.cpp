// The translator's front half, in named sections; each section registers
// its benchmarks and a summary that main prints after the run from the
// fastest times (FastestReporter). Run with --benchmark_repetitions=5 on a
// shared machine.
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
#include <string>
#include <vector>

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
