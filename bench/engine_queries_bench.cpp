// The debugger engine's source-level work, in named sections, each closing
// with a summary line of ratios against the targets.
//
// Section `indexing`: BuildLineIndex of a 4 MB source (60000 lines of about
// 70 characters) beside the time to read the same file into memory (target:
// indexing at most 3 times the read); then a line read after a window move.
//
// Section `module files`: finding the files of 200 modules on three source
// folders of 2000 files each (UpdateModulePathList), per module.
//
// A new section adds its benchmarks below and a summary function to
// kSections; main runs every benchmark and then every summary.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/FastestReporter.h"
#include "debug/engine/Pathwise.h"

namespace {

// The source is made once, outside every timed loop, and removed when the
// program ends.
struct TempFile {
  std::string path;
  explicit TempFile(const char* name) : path("/tmp/engine_bench_" + std::to_string(::getpid()) + "_" + name) {}
  ~TempFile() { std::remove(path.c_str()); }
};

constexpr int kSourceLines = 60000;

const std::string& FourMegabyteSource() {
  static const TempFile file("source.c");
  static const std::string& path = [] {
    std::FILE* out = std::fopen(file.path.c_str(), "wb");
    for (int i = 1; i <= kSourceLines; ++i)
      std::fprintf(out, "\tvalue_%05d = compute(value_%05d, %5d); /* a source line of the bench */\r\n", i, i - 1, i);
    std::fclose(out);
    return std::cref(file.path);
  }();
  return path;
}

// ---- Section `indexing` ----

void BM_ReadSource(benchmark::State& state) {
  const std::string& path = FourMegabyteSource();
  std::vector<char> buffer(1 << 20);
  std::size_t total = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    total = 0;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) total += n;
    std::fclose(file);
    benchmark::DoNotOptimize(total);
  }
  state.counters["bytes"] = static_cast<double>(total);
}
BENCHMARK(BM_ReadSource)->Unit(benchmark::kMicrosecond);

void BM_BuildLineIndex(benchmark::State& state) {
  const std::string& path = FourMegabyteSource();
  uint32_t lines = 0;
  for (auto _ : state) {
    TSourceFile source(path.c_str());
    if (source.BuildLineIndex() != 1) state.SkipWithError("the source was not indexed");
    lines = source.LineCount();
  }
  state.counters["lines"] = lines;
}
BENCHMARK(BM_BuildLineIndex)->Unit(benchmark::kMicrosecond);

// A line far from the current window: the window moves (one 64 KB read).
void BM_GetLineAcrossWindows(benchmark::State& state) {
  TSourceFile source(FourMegabyteSource().c_str());
  if (source.BuildLineIndex() != 1) state.SkipWithError("the source was not indexed");
  char buffer[256];
  uint32_t line = 0;
  for (auto _ : state) {
    line = line == 0 ? kSourceLines - 1 : 0;
    benchmark::DoNotOptimize(source.GetLine(line, buffer, 255));
  }
}
BENCHMARK(BM_GetLineAcrossWindows)->Unit(benchmark::kMicrosecond);

void SummariseIndexing(const FastestReporter& times) {
  double read = times.Fastest("BM_ReadSource/");
  double index = times.Fastest("BM_BuildLineIndex/");
  std::printf("indexing: read %.0f us, BuildLineIndex %.0f us, index/read %.2f (target at most 3)\n", read / 1e3,
              index / 1e3, read > 0 ? index / read : 0.0);
}

// ---- Section `module files` ----

// 200 modules whose files lie, in upper case, in the last of three source
// folders of 2000 other files each.
constexpr int kModules = 200;
constexpr int kOtherFiles = 2000;

struct SourceFolders {
  std::string root = "/tmp/engine_bench_" + std::to_string(::getpid()) + "_folders/";
  SourceFolders() {
    std::filesystem::create_directories(root);
    for (const char* folder : {"a", "b", "c"}) {
      std::filesystem::create_directory(root + folder);
      for (int i = 0; i < kOtherFiles; ++i) std::ofstream(root + folder + "/other_" + std::to_string(i) + ".c");
    }
    for (int i = 0; i < kModules; ++i) std::ofstream(root + "c/MODULE_" + std::to_string(i) + ".C");
  }
  ~SourceFolders() { std::filesystem::remove_all(root); }
};

void BM_UpdateModulePathList(benchmark::State& state) {
  static const SourceFolders folders;
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  TSLDClass sld(nullptr, &types);
  for (int i = 0; i < kModules; ++i) {
    auto module = std::make_unique<ModuleStruct>();
    module->moduleId = static_cast<uint16_t>(i + 1);
    sld.Modules().AddModule(std::move(module));
  }
  std::string modulePath = folders.root;
  pathwise::PathCollection().SetAbsModulePath(modulePath);
  pathwise::PathCollection().SetSourcePath("a;b;c");
  int found = 0;
  for (auto _ : state) {
    int i = 0;
    for (ModuleStruct* module = sld.Modules().First(); module != nullptr; module = module->next)
      module->fileName = "module_" + std::to_string(i++) + ".c";
    found = sld.UpdateModulePathList();
  }
  if (found != 1 || sld.Modules().First()->fileName != "MODULE_0.C") state.SkipWithError("the files were not found");
  state.counters["modules"] = kModules;
  pathwise::ResetEngineState();
}
BENCHMARK(BM_UpdateModulePathList)->Unit(benchmark::kMicrosecond);

void SummariseModuleFiles(const FastestReporter& times) {
  double update = times.Fastest("BM_UpdateModulePathList/");
  std::printf("module files: %.1f us per module over 3 folders of %d files\n", update / 1e3 / kModules,
              kOtherFiles);
}

const std::vector<std::function<void(const FastestReporter&)>> kSections = {SummariseIndexing, SummariseModuleFiles};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& summarise : kSections) summarise(reporter);
  benchmark::Shutdown();
  return 0;
}
