// Source-level queries of the debug-session object on the loader
// benchmark's synthetic program (bench/SyntheticOmf.h: 50 modules, 5000
// symbols, 20000 lines), loaded once into a session on the simulator. Each
// iteration is one call, the arguments cycling through a shuffled table made
// before the timed loop:
// - FindSymbol of a public name, of a local of the module at the PC, and of
//   a name no table holds (the public "_" form and the register tables are
//   tried too);
// - FindLineNumbered of the address of a line record;
// - FindExactExeLine of a source line of the current module.
// Target: each below 2 µs per call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/SyntheticOmf.h"
#include "debug/engine/DebugClass.h"

namespace {

using namespace synthetic_omf;

// The program and an empty source file per module (the module's file must
// be found to become the current module), in a folder removed at the end.
struct Program {
  std::string folder;
  std::string path;
  Program() {
    folder = (std::filesystem::temp_directory_path() / ("engine_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    path = folder + "/synthetic.omf";
    Write(path);
    for (int m = 0; m < kModules; ++m) std::fclose(std::fopen((folder + "/MOD" + std::to_string(m) + ".c").c_str(), "w"));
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
        session->SLDRetLineNum() != kModules * 2 * kLinesPerProcedure)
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
  for (int m = 0; m < kModules; ++m)
    for (int s = 0; s < kSymbolsPerModule; ++s)
      if ((s % 2 == 0) != locals && (!locals || m == kPcModule))
        names.push_back("sym" + std::to_string(m * kSymbolsPerModule + s));
  Shuffle(names);
  return names;
}

void RunFindSymbol(benchmark::State& state, std::vector<std::string> names, ERRORCODE expected) {
  TDebugClass& debug = Session();
  debug.SetNewPCCounter(LineAddress(kPcModule, 10));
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
  for (int m = 0; m < kModules; ++m)
    for (int line = 1; line <= 2 * kLinesPerProcedure; ++line) addresses.push_back(LineAddress(m, line));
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
  for (int line = 1; line <= 2 * kLinesPerProcedure; ++line) lines.push_back(static_cast<unsigned short>(line));
  Shuffle(lines);
  std::size_t i = 0, wrong = 0;
  for (auto _ : state) {
    unsigned long address = 0;
    int found = debug.FindExactExeLine(lines[i], &address);
    wrong += found != 1 || address != LineAddress(kPcModule, lines[i]);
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

}  // namespace

BENCHMARK_MAIN();
