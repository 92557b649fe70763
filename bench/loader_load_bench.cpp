// Loading a synthetic OMF-51 file of about 5000 symbols, 20000 lines and
// 64 KB of code, and a 64 KB Intel HEX file, beside the time to read the
// same file into memory. The content sink copies into a 64 KB image, as a
// simulator's memory would take it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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

// 50 modules of 2 procedures each; 100 symbols and 400 lines per module;
// the code of each module in records of up to 1 KB.
const std::string& SyntheticOmf() {
  static const TempFile file("synthetic.omf");
  static const std::string& path = [] {
    OmfBuilder omf;
    omf.ModuleHeader("SYNTH");
    const int modules = 50;
    const uint32_t codePerModule = 0x10000 / modules & ~0xFu;
    for (int m = 0; m < modules; ++m) {
      uint16_t base = static_cast<uint16_t>(m * codePerModule);
      std::string name = "MOD" + std::to_string(m);
      omf.Scope(0, name);
      std::vector<OmfBuilder::Symbol> publics, locals;
      for (int s = 0; s < 100; ++s) {
        OmfBuilder::Symbol symbol{"sym" + std::to_string(m * 100 + s), static_cast<uint8_t>(s % 3 == 0 ? 0x00 : 0x02),
                                  static_cast<uint16_t>(s % 3 == 0 ? base + s * 4 : 0x08 + s)};
        (s % 2 == 0 ? publics : locals).push_back(symbol);
      }
      omf.Symbols(1, publics).Symbols(0, locals);
      for (int p = 0; p < 2; ++p) {
        omf.Scope(2, name + "_proc" + std::to_string(p));
        std::vector<OmfBuilder::Line> lines;
        for (int l = 0; l < 200; ++l)
          lines.push_back({0, static_cast<uint16_t>(base + p * (codePerModule / 2) + l * 3), static_cast<uint16_t>(p * 200 + l + 1)});
        omf.Lines(lines);
        omf.Scope(5, name + "_proc" + std::to_string(p));
      }
      for (uint32_t done = 0; done < codePerModule; done += 1024) {
        uint32_t n = std::min<uint32_t>(1024, codePerModule - done);
        omf.Content(0, static_cast<uint16_t>(base + done), std::vector<uint8_t>(n, static_cast<uint8_t>(m)));
      }
      omf.Scope(3, name);
    }
    omf.ModuleEnd("SYNTH");
    omf.Write(file.path);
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

}  // namespace

BENCHMARK_MAIN();
