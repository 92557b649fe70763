// Loading a synthetic OMF-51 file of about 5000 symbols, 20000 lines and
// 64 KB of code, and a 64 KB Intel HEX file, beside the time to read the
// same file into memory. The content sink copies into a 64 KB image, as a
// simulator's memory would take it. Then OMF files of 10k, 50k and 100k
// symbols, each load beside the read of the same file; at the end the time
// per symbol at each size and the ratio of the largest to the smallest
// (target: at most 1.3).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/FastestReporter.h"
#include "bench/SyntheticOmf.h"
#include "debug/loader/Loader.h"
#include "debug/loader/tests/OmfBuilder.h"

namespace {

unsigned char gImage[0x10000];

ERRORCODE CopySink(LOCATE, uint32_t address, int32_t length, unsigned char* bytes) {
  if (address + static_cast<uint32_t>(length) <= sizeof gImage) std::memcpy(gImage + address, bytes, static_cast<size_t>(length));
  return EC_OK;
}

// The synthetic files are made once, outside every timed loop, and removed
// when the program ends.
struct TempFile {
  std::string path;
  explicit TempFile(const char* name) : path("/tmp/loader_bench_" + std::to_string(::getpid()) + "_" + name) {}
  ~TempFile() { std::remove(path.c_str()); }
};

// The synthetic program of bench/SyntheticOmf.h.
const std::string& SyntheticOmf() {
  static const TempFile file("synthetic.omf");
  static const std::string& path = [] {
    synthetic_omf::Write(file.path);
    return std::cref(file.path);
  }();
  return path;
}

const std::string& SyntheticHex() {
  static const TempFile file("synthetic.hex");
  static const std::string& path = [] {
    std::vector<unsigned char> bytes(0xFFFF);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    THexFormat().SaveHexDump(file.path.c_str(), bytes.data(), 0, static_cast<unsigned short>(bytes.size()));
    return std::cref(file.path);
  }();
  return path;
}

// Counters are set after the timed loop: a counter map update per iteration
// is no part of a read or a load.
void ReadIntoMemory(benchmark::State& state, const std::string& path) {
  std::vector<char> buffer(1 << 20);
  size_t total = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    total = 0;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) total += n;
    std::fclose(file);
    benchmark::DoNotOptimize(total);
  }
  state.counters["bytes"] = static_cast<double>(total);
}

void BM_ReadOmfFile(benchmark::State& state) { ReadIntoMemory(state, SyntheticOmf()); }
BENCHMARK(BM_ReadOmfFile)->Unit(benchmark::kMicrosecond);

void BM_LoadOmf(benchmark::State& state) {
  InitCallBackSymbolFunc(CopySink);
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  int32_t symbols = 0, lines = 0;
  for (auto _ : state) {
    TLoader loader(&types);
    ERRORCODE result = loader.LoadPGM(SyntheticOmf().c_str(), nullptr, VF_KEIL, 0, LS_C);
    if (result != EC_OK) state.SkipWithError("the synthetic file did not load");
    symbols = loader.holder.RetSymbolNumber();
    lines = loader.holder.RetLineNumber();
  }
  state.counters["symbols"] = symbols;
  state.counters["lines"] = lines;
}
BENCHMARK(BM_LoadOmf)->Unit(benchmark::kMicrosecond);

void BM_LoadOmfAndFixup(benchmark::State& state) {
  InitCallBackSymbolFunc(CopySink);
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  for (auto _ : state) {
    TLoader loader(&types);
    loader.LoadPGM(SyntheticOmf().c_str(), nullptr, VF_KEIL, 0, LS_C);
    loader.FixupSymbolTable();
  }
}
BENCHMARK(BM_LoadOmfAndFixup)->Unit(benchmark::kMicrosecond);

void BM_ReadHexFile(benchmark::State& state) { ReadIntoMemory(state, SyntheticHex()); }
BENCHMARK(BM_ReadHexFile)->Unit(benchmark::kMicrosecond);

void BM_LoadHex(benchmark::State& state) {
  InitCallBackSymbolFunc(CopySink);
  TTypeTable types(nullptr, VF_INTELHEX, LS_ASM);
  for (auto _ : state) {
    TLoader loader(&types);
    if (loader.LoadPGM(SyntheticHex().c_str(), nullptr, VF_INTELHEX, 0, LS_ASM) != EC_HEXLOADED)
      state.SkipWithError("the synthetic HEX file did not load");
  }
}
BENCHMARK(BM_LoadHex)->Unit(benchmark::kMicrosecond);

// Modules of 200 symbols: 100 public (data and code labels) and 10
// procedures of 10 local symbols and 20 lines each. Each module has 512
// bytes of code; past 64 KB the modules take the same offsets again, as the
// code banks of a large program do, so later lines go in among earlier ones.
struct ScaledOmf {
  explicit ScaledOmf(int symbols);
  TempFile file;
  int symbols;
};

ScaledOmf::ScaledOmf(int count) : file(("scaled" + std::to_string(count) + ".omf").c_str()), symbols(count) {
  OmfBuilder omf;
  omf.ModuleHeader("SCALED");
  const int modules = (count + 199) / 200;
  for (int m = 0; m < modules; ++m) {
    const uint16_t base = static_cast<uint16_t>(m * 512);
    const std::string name = "MOD" + std::to_string(m);
    omf.Scope(0, name);
    std::vector<OmfBuilder::Symbol> publics;
    for (int s = 0; s < 100; ++s)
      publics.push_back({"pub" + std::to_string(m * 100 + s), static_cast<uint8_t>(s % 2 == 0 ? 0x00 : 0x02),
                         static_cast<uint16_t>(s % 2 == 0 ? base + s * 5 : 0x08 + s)});
    omf.Symbols(1, publics);
    for (int p = 0; p < 10; ++p) {
      const std::string proc = name + "_p" + std::to_string(p);
      omf.Scope(2, proc);
      std::vector<OmfBuilder::Symbol> locals;
      for (int s = 0; s < 10; ++s) locals.push_back({"loc" + std::to_string(s), 0x02, static_cast<uint16_t>(0x30 + s)});
      omf.Symbols(0, locals);
      std::vector<OmfBuilder::Line> lines;
      for (int l = 0; l < 20; ++l)
        lines.push_back({0, static_cast<uint16_t>(base + p * 50 + l * 2), static_cast<uint16_t>(p * 20 + l + 1)});
      omf.Lines(lines);
      omf.Scope(5, proc);
    }
    omf.Content(0, base, std::vector<uint8_t>(512, static_cast<uint8_t>(m)));
    omf.Scope(3, name);
  }
  omf.ModuleEnd("SCALED");
  omf.Write(file.path);
}

const ScaledOmf& Scaled(int symbols) {
  static std::map<int, ScaledOmf> files;
  return files.try_emplace(symbols, symbols).first->second;
}

void BM_ReadScaledOmf(benchmark::State& state) { ReadIntoMemory(state, Scaled(static_cast<int>(state.range(0))).file.path); }
BENCHMARK(BM_ReadScaledOmf)->Arg(10000)->Arg(50000)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_LoadScaledOmf(benchmark::State& state) {
  const ScaledOmf& file = Scaled(static_cast<int>(state.range(0)));
  InitCallBackSymbolFunc(CopySink);
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  int32_t symbols = 0;
  for (auto _ : state) {
    TLoader loader(&types);
    if (loader.LoadPGM(file.file.path.c_str(), nullptr, VF_KEIL, 0, LS_C) != EC_OK)
      state.SkipWithError("the scaled file did not load");
    symbols = loader.holder.RetSymbolNumber();
  }
  state.counters["symbols"] = symbols;
}
BENCHMARK(BM_LoadScaledOmf)->Arg(10000)->Arg(50000)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\n" << std::flush;  // after the reporter's last colour code
  auto time = [&](const std::string& name) { return reporter.Fastest(name); };
  double smallest = 0, largest = 0;
  for (int symbols : {10000, 50000, 100000}) {
    std::string arg = std::to_string(symbols);
    double load = time("BM_LoadScaledOmf/" + arg), read = time("BM_ReadScaledOmf/" + arg);
    if (load <= 0) continue;
    double perSymbol = load / symbols;
    std::printf("%6d symbols: load %.1f ns/symbol, read of the file %.1f ns/symbol, load/read %.1f\n", symbols,
                perSymbol, read / symbols, read > 0 ? load / read : 0.0);
    if (smallest == 0) smallest = perSymbol;
    largest = perSymbol;
  }
  if (smallest > 0) std::printf("per-symbol load time, 100k / 10k: %.2f (target <= 1.3)\n", largest / smallest);
  return 0;
}
