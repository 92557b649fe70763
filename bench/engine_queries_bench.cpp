// The debugger engine's source-level work, in named sections, each closing
// with a summary line of ratios against the targets.
//
// Section `indexing`: BuildLineIndex of a 4 MB source (60000 lines of about
// 70 characters) beside the time to read the same file into memory (target:
// indexing at most 3 times the read); then a line read after a window move.
//
// Section `queries`: source-level queries of the debug-session object on
// the loader benchmark's synthetic program (bench/SyntheticOmf.h: 50
// modules, 5000 symbols, 20000 lines), loaded once into a session on the
// simulator. Each iteration is one call, the arguments cycling through a
// shuffled table made before the timed loop: FindSymbol of a public name, of
// a local of the module at the PC, and of a name no table holds (the public
// "_" form and the register tables are tried too); FindLineNumbered of the
// address of a line record; FindExactExeLine of a source line of the current
// module (target: each below 2 us per call). `wrong_answers` counts calls
// that did not give the expected result.
//
// Section `module files`: finding the files of 200 modules on three source
// folders of 2000 files each (UpdateModulePathList), per module.
//
// A new section adds its benchmarks below and a summary function to
// kSections; main runs every benchmark and then every summary.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/FastestReporter.h"
#include "bench/SyntheticOmf.h"
#include "debug/engine/DebugClass.h"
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

// ---- Section `queries` ----

// The program and an empty source file per module (the module's file must
// be found to become the current module), in a folder removed at the end.
struct Program {
  std::string folder;
  std::string path;
  Program() {
    folder = (std::filesystem::temp_directory_path() / ("engine_queries_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    path = folder + "/synthetic.omf";
    synthetic_omf::Write(path);
    for (int m = 0; m < synthetic_omf::kModules; ++m) std::fclose(std::fopen((folder + "/MOD" + std::to_string(m) + ".c").c_str(), "w"));
  }
  ~Program() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

TDebugClass& Session() {
  static Program program;
  static TDebugClass* debug = [] {
    auto* session = new TDebugClass(DT_EMULATOR, program.folder);
    session->SetEMUMode(EM_SIMULATOR);
    session->SetRefParam();
    session->Init();
    session->InitSimulator();
    session->PrepareLoad(0);
    session->CreateSourceLevelDebug();
    session->vendorFormat = VF_KEIL;
    std::vector<std::string> project{program.folder + "/"};
    if (session->SLDLoadProgram(program.path.c_str(), nullptr, 0, project) != EC_OK ||
        session->SLDRetLineNum() != synthetic_omf::kModules * 2 * synthetic_omf::kLinesPerProcedure)
      std::fprintf(stderr, "engine_queries_bench: the synthetic program did not load\n");
    return session;
  }();
  return *debug;
}

template <class T>
void Shuffle(std::vector<T>& items) {
  std::mt19937 random(1234);
  std::shuffle(items.begin(), items.end(), random);
}

// Names of module 7: its locals are seen with the PC in its first procedure.
constexpr int kPcModule = 7;

std::vector<std::string> Names(bool locals) {
  std::vector<std::string> names;
  for (int m = 0; m < synthetic_omf::kModules; ++m)
    for (int s = 0; s < synthetic_omf::kSymbolsPerModule; ++s)
      if ((s % 2 == 0) != locals && (!locals || m == kPcModule))
        names.push_back("sym" + std::to_string(m * synthetic_omf::kSymbolsPerModule + s));
  Shuffle(names);
  return names;
}

void RunFindSymbol(benchmark::State& state, std::vector<std::string> names, ERRORCODE expected) {
  TDebugClass& debug = Session();
  debug.SetNewPCCounter(synthetic_omf::LineAddress(kPcModule, 10));
  std::vector<std::vector<char>> texts;
  for (const std::string& name : names) texts.emplace_back(name.begin(), name.end() + 1);
  std::size_t i = 0, wrong = 0;
  for (auto _ : state) {
    Info_Union out;
    char bit;
    ERRORCODE result = debug.FindSymbol(texts[i].data(), out, bit);
    wrong += result != expected;
    benchmark::DoNotOptimize(out);
    if (++i == texts.size()) i = 0;
  }
  state.counters["wrong_answers"] = static_cast<double>(wrong);
}

void BM_FindSymbolPublic(benchmark::State& state) { RunFindSymbol(state, Names(false), EC_OK); }
void BM_FindSymbolLocal(benchmark::State& state) { RunFindSymbol(state, Names(true), EC_OK); }
void BM_FindSymbolUnknown(benchmark::State& state) {
  std::vector<std::string> names;
  for (int n = 0; n < 1000; ++n) names.push_back("nothing" + std::to_string(n));
  RunFindSymbol(state, names, static_cast<ERRORCODE>(20));
}

void BM_FindLineNumbered(benchmark::State& state) {
  TDebugClass& debug = Session();
  std::vector<uint32_t> addresses;
  for (int m = 0; m < synthetic_omf::kModules; ++m)
    for (int line = 1; line <= 2 * synthetic_omf::kLinesPerProcedure; ++line) addresses.push_back(synthetic_omf::LineAddress(m, line));
  Shuffle(addresses);
  std::size_t i = 0, wrong = 0;
  char module[64];
  for (auto _ : state) {
    Info_Union out;
    wrong += debug.FindLineNumbered(addresses[i], out, module, sizeof module) != 1;
    benchmark::DoNotOptimize(out);
    if (++i == addresses.size()) i = 0;
  }
  state.counters["wrong_answers"] = static_cast<double>(wrong);
}

void BM_FindExactExeLine(benchmark::State& state) {
  TDebugClass& debug = Session();
  if (debug.SLDLoadModuleFile(("MOD" + std::to_string(kPcModule) + ".c").c_str()) != EC_OK) {
    state.SkipWithError("the module's source was not found");
    return;
  }
  std::vector<unsigned short> lines;
  for (int line = 1; line <= 2 * synthetic_omf::kLinesPerProcedure; ++line) lines.push_back(static_cast<unsigned short>(line));
  Shuffle(lines);
  std::size_t i = 0, wrong = 0;
  for (auto _ : state) {
    unsigned long address = 0;
    int found = debug.FindExactExeLine(lines[i], &address);
    wrong += found != 1 || address != synthetic_omf::LineAddress(kPcModule, lines[i]);
    benchmark::DoNotOptimize(address);
    if (++i == lines.size()) i = 0;
  }
  state.counters["wrong_answers"] = static_cast<double>(wrong);
}

BENCHMARK(BM_FindSymbolPublic);
BENCHMARK(BM_FindSymbolLocal);
BENCHMARK(BM_FindSymbolUnknown);
BENCHMARK(BM_FindLineNumbered);
BENCHMARK(BM_FindExactExeLine);

void SummariseQueries(const FastestReporter& times) {
  std::printf("queries (ns per call, target below 2000):");
  for (const char* name : {"BM_FindSymbolPublic", "BM_FindSymbolLocal", "BM_FindSymbolUnknown", "BM_FindLineNumbered",
                           "BM_FindExactExeLine"})
    std::printf(" %s %.0f", name + 3, times.Fastest(std::string(name) + "/"));
  std::printf("\n");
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

const std::vector<std::function<void(const FastestReporter&)>> kSections = {SummariseIndexing, SummariseQueries,
                                                                           SummariseModuleFiles};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& summarise : kSections) summarise(reporter);
  benchmark::Shutdown();
  return 0;
}
