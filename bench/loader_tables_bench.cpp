// Debug tables of a program with 5000 symbols and 20000 lines: the time to
// build them, and random and sequential lookups by address and by name.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "debug/loader/Loader.h"

namespace {

// Fills the symbol and line tables of a TLoader with a generated program and times both the
// filling and searches on the result. BuildProgram supplies the data: the build benchmark runs it
// on a fresh loader in each iteration, while the lookup benchmarks share one filled loader from
// Program(), made on first use and outside their timed loops. The lookups rely on its spacing, 3
// per line and 12 per symbol, to choose their queries.
constexpr int kSymbols = 5000;
constexpr int kLines = 20000;
constexpr int kModules = 50;

// Symbols and lines in the order a reader meets them: module by module,
// addresses rising within a module, lines 4 bytes apart.
void BuildProgram(TLoader& loader) {
  TTableHolder& h = loader.holder;
  ElementInfo info{};
  info.entryKind = EK_GLOBAL_SCOPE;
  std::strcpy(info.scope.name, "PROGRAM");
  h.symbolTable->Add_New_Element(info);
  int symbolsPerModule = kSymbols / kModules;
  int linesPerModule = kLines / kModules;
  for (int m = 0; m < kModules; ++m) {
    ElementInfo module{};
    module.entryKind = EK_NEW_SCOPE;
    // Ids start at 1 because scope 0 marks the public symbols below.
    module.scope.scopeId = static_cast<uint16_t>(m + 1);
    module.scope.scopeKind = SK_MODULE;
    module.scope.start = module.scope.end = kNoAddress;
    std::snprintf(module.scope.name, sizeof module.scope.name, "MOD%d", m);
    h.symbolTable->Add_New_Element(module);
    for (int s = 0; s < symbolsPerModule; ++s) {
      ElementInfo symbol{};
      symbol.entryKind = EK_SYMBOL;
      int n = m * symbolsPerModule + s;
      std::snprintf(symbol.symbol.name, sizeof symbol.symbol.name, "sym%d", n);
      symbol.symbol.scope = (s % 3 == 0) ? 0 : static_cast<uint32_t>(m + 1);  // a third are publics
      symbol.symbol.space = (s % 2 == 0) ? LOC_CODE : LOC_XDATA;
      // The largest value is 4999 * 12 = 59988, below 0x10000, so the modulo changes nothing here
      // and no two symbols share an address.
      symbol.symbol.address = static_cast<uint32_t>(n * 12 % 0x10000);
      h.symbolTable->Add_New_Element(symbol);
    }
    for (int l = 0; l < linesPerModule; ++l) {
      int n = m * linesPerModule + l;
      // Addresses step by 3, from 0 to 19999 * 3 = 59997, so kLines * 3 bounds the range the
      // lookups draw from.
      LineInfo line{static_cast<uint16_t>(m + 1), static_cast<uint16_t>(m + 1), static_cast<uint32_t>(n * 3),
                    static_cast<uint32_t>(l + 1)};
      h.lineTable->Add_New_Element(line);
    }
    // Has to follow the line loop: the argument is looked up in the line table under this module's
    // ids.
    h.symbolTable->End_of_level(h.lineTable->Line_belong_block(static_cast<uint16_t>(m + 1),
                                                               static_cast<uint16_t>(m + 1)),
                                BT_MODULE);
  }
}

void BM_BuildTables(benchmark::State& state) {
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  for (auto _ : state) {
    TLoader loader(&types);
    BuildProgram(loader);
    benchmark::DoNotOptimize(loader.holder.RetSymbolNumber());
  }
}
BENCHMARK(BM_BuildTables)->Unit(benchmark::kMillisecond);

struct Built {
  // Declared before loader, which takes its address, so it is built first and destroyed last.
  TTypeTable types{nullptr, VF_KEIL, LS_C};
  TLoader loader{&types};
  std::vector<uint32_t> randomAddresses;
  Built() {
    BuildProgram(loader);
    loader.holder.symbolTable->Restart();
    loader.holder.lineTable->Restart();
    // The fixed seed gives the same queries in each run; 4096 is a power of two, so the benchmarks
    // can wrap their index with & 4095.
    std::mt19937 random(42);
    for (int i = 0; i < 4096; ++i) randomAddresses.push_back(random() % (kLines * 3));
  }
};

Built& Program() {
  static Built built;
  return built;
}

void BM_LineAddressRandom(benchmark::State& state) {
  Built& p = Program();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.loader.holder.lineTable->FindLineAddress(p.randomAddresses[i++ & 4095]));
  }
}
BENCHMARK(BM_LineAddressRandom);

void BM_LineAddressSequential(benchmark::State& state) {
  Built& p = Program();
  uint32_t address = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.loader.holder.lineTable->FindLineAddress(address));
    // Each query is the start of a line; after 59997 the sum 60000 wraps to 0.
    address = (address + 3) % (kLines * 3);
  }
}
BENCHMARK(BM_LineAddressSequential);

void BM_NearestLineRandom(benchmark::State& state) {
  Built& p = Program();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.loader.holder.lineTable->FindNearestLineAddressBack(p.randomAddresses[i++ & 4095]));
  }
}
BENCHMARK(BM_NearestLineRandom);

void BM_SymbolAddressRandom(benchmark::State& state) {
  Built& p = Program();
  TSymbolTable& symbols = *p.loader.holder.symbolTable;
  std::size_t i = 0;
  for (auto _ : state) {
    uint32_t n = p.randomAddresses[i++ & 4095] % kSymbols;
    symbols.Restart();
    // Odd n were stored under LOC_XDATA, so about half of these queries name an address where no
    // LOC_CODE symbol starts.
    benchmark::DoNotOptimize(symbols.FindSymbolAddr(static_cast<unsigned short>(n * 12), LOC_CODE, 1));
  }
}
BENCHMARK(BM_SymbolAddressRandom);

void BM_SymbolNameRandom(benchmark::State& state) {
  Built& p = Program();
  TSymbolTable& symbols = *p.loader.holder.symbolTable;
  std::vector<std::string> names;
  // Names are formatted ahead of the loop, which leaves only Restart and the search in the
  // measured time.
  for (int i = 0; i < 256; ++i) names.push_back("sym" + std::to_string(p.randomAddresses[i] % kSymbols));
  std::size_t i = 0;
  for (auto _ : state) {
    symbols.Restart();
    benchmark::DoNotOptimize(symbols.Find_symbol(names[i++ & 255].c_str(), 1, 1));
  }
}
BENCHMARK(BM_SymbolNameRandom);

}  // namespace

BENCHMARK_MAIN();
