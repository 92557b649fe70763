// Loading sdcc programs with their debug files: programs of 1000, 3000 and
// 6000 external-RAM variables (a third structs, a third int arrays, a third
// longs), built by sdcc when the benchmark starts, each loaded with its
// PROGRAM.cdb (every variable typed) beside the same load without it (the
// peer: the OMF file's tables alone). At the end the typing's cost per
// variable at each size and the ratio of the largest to the smallest
// (linear typing: about 1).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "bench/FastestReporter.h"
#include "debug/loader/Loader.h"
#include "debug/loader/tests/RunProgram.h"

namespace {

ERRORCODE IgnoreContent(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_OK; }

// The program of `count` variables in a folder of its own, removed when
// the benchmark ends; empty when sdcc cannot build it.
struct SdccProgram {
  explicit SdccProgram(int count);
  ~SdccProgram() { std::filesystem::remove_all(folder); }
  std::string folder, omf;
};

SdccProgram::SdccProgram(int count)
    : folder("/tmp/sdcc_types_bench_" + std::to_string(::getpid()) + "_" + std::to_string(count) + "/") {
  std::filesystem::create_directories(folder);
  {
    std::ofstream c(folder + "big.c");
    c << "struct node { unsigned char head; int count; long total; char name[3]; };\n";
    for (int i = 0; i < count; ++i) {
      if (i % 3 == 0) c << "__xdata struct node g" << i << ";\n";
      if (i % 3 == 1) c << "__xdata int a" << i << "[2];\n";
      if (i % 3 == 2) c << "__xdata long l" << i << ";\n";
    }
    c << "void main(void) { g0.head = 1; while (1) { } }\n";
  }
  const std::string out = folder + "big";
  if (RunProgram({"sdcc", "--debug", "--model-large", "-o", out + ".ihx", folder + "big.c"}, folder + "sdcc.out",
                 folder + "sdcc.err") == 0 &&
      std::filesystem::exists(out + ".omf") && std::filesystem::exists(out + ".cdb"))
    omf = out + ".omf";
  // The same program without its debug file, under another name.
  if (!omf.empty()) std::filesystem::copy_file(omf, folder + "bare.omf");
}

const SdccProgram& Program(int count) {
  static std::map<int, SdccProgram> programs;
  return programs.try_emplace(count, count).first->second;
}

void Load(benchmark::State& state, bool typed) {
  const SdccProgram& program = Program(static_cast<int>(state.range(0)));
  if (program.omf.empty()) {
    state.SkipWithError("sdcc did not build the program");
    return;
  }
  const std::string path = typed ? program.omf : program.folder + "bare.omf";
  InitCallBackSymbolFunc(IgnoreContent);
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  for (auto _ : state) {
    TLoader loader(&types);
    if (loader.LoadPGM(path.c_str(), nullptr, VF_KEIL, 0, LS_C) != EC_OK) state.SkipWithError("the program did not load");
    loader.FixupSymbolTable();
  }
}

void BM_LoadTyped(benchmark::State& state) { Load(state, true); }
void BM_LoadWithoutDebugFile(benchmark::State& state) { Load(state, false); }
BENCHMARK(BM_LoadTyped)->Arg(1000)->Arg(3000)->Arg(6000)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithoutDebugFile)->Arg(1000)->Arg(3000)->Arg(6000)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\n" << std::flush;
  double smallest = 0, largest = 0;
  for (int count : {1000, 3000, 6000}) {
    const std::string arg = std::to_string(count);
    const double typed = reporter.Fastest("BM_LoadTyped/" + arg), bare = reporter.Fastest("BM_LoadWithoutDebugFile/" + arg);
    if (typed <= 0 || bare <= 0) continue;
    const double perVariable = (typed - bare) / count;
    std::printf("%5d variables: load with the debug file %.2f ms, without %.2f ms (ratio %.2f); typing %.0f ns/variable\n",
                count, typed / 1e6, bare / 1e6, typed / bare, perVariable);
    if (smallest == 0) smallest = perVariable;
    largest = perVariable;
  }
  if (smallest > 0) std::printf("typing per variable, 6000 against 1000: %.2f\n", largest / smallest);
  return 0;
}
