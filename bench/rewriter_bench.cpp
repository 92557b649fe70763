// Rewrite of synthetic OMF-51 files with 1k, 10k and 50k symbols (and as
// many known names, the names form the IDE uses) beside the loader's load
// of the same file in the same run. The symbols are written in upper case
// as a linker writes them, so each one goes through name restoration and
// the demangler. At the end the ratios are printed: the rewrite to the
// load of the same file, and the 50k rewrite to the 10k one (targets: at
// most 5 and at most 6).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/FastestReporter.h"
#include "debug/loader/Loader.h"
#include "debug/loader/tests/OmfBuilder.h"
#include "rewriter/Unfurl.h"

namespace {

ERRORCODE DiscardSink(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_OK; }

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

struct Synthetic {
  std::string path;
  std::vector<uint8_t> bytes;
  std::vector<std::string> known;
};

// Modules of 500 symbols: public data symbols (static members, file-scope
// objects) and member functions, each function also a procedure scope with
// a few lines; the code in 1 KB records.
std::map<int, Synthetic>& Files() {
  static std::map<int, Synthetic> files;
  return files;
}

const Synthetic& File(int symbols) {
  Synthetic& file = Files()[symbols];
  if (!file.path.empty()) return file;
  file.path = "/tmp/rewriter_bench_" + std::to_string(::getpid()) + "_" + std::to_string(symbols) + ".omf";
  OmfBuilder omf;
  omf.ModuleHeader("SYNTH");
  int modules = (symbols + 499) / 500;
  for (int m = 0; m < modules; ++m) {
    std::string module = "MOD" + std::to_string(m);
    omf.Scope(0, module);
    std::vector<OmfBuilder::Symbol> batch;
    std::vector<std::string> functions;
    for (int s = 0; s < 500 && m * 500 + s < symbols; ++s) {
      int n = m * 500 + s;
      // The four kinds of name, each with the symbol's number inside.
      static const char* const kForms[4][2] = {{"_1smcount", "__Q25Outer5Motor"},
                                               {"_0speed_", ""},
                                               {"start", "__C5MotorFiPCcRC5Motor"},
                                               {"_17_f", "__FPFl_iUl"}};
      std::string mangled = kForms[n % 4][0];
      mangled += std::to_string(n);
      mangled += kForms[n % 4][1];
      file.known.push_back(mangled);
      if (n % 4 == 2) functions.push_back(mangled);
      batch.push_back({Upper(mangled), static_cast<uint8_t>(n % 4 == 2 ? 0x00 : 0x02),
                       static_cast<uint16_t>(n % 4 == 2 ? (n * 4) & 0xFFFF : 0x08 + s % 0x70)});
      if (batch.size() == 100) {
        omf.Symbols(1, batch);
        batch.clear();
      }
    }
    if (!batch.empty()) omf.Symbols(1, batch);
    for (const std::string& function : functions) {
      std::string scope = Upper(function);
      scope.insert(scope.begin(), '_');  // as the linker names a procedure
      omf.Scope(2, scope);
      omf.Lines({{0, 0x100, 10}, {0, 0x104, 11}, {0, 0x108, 12}});
      omf.Scope(5, scope);
    }
    omf.Content(0, static_cast<uint16_t>(m * 1024), std::vector<uint8_t>(1024, static_cast<uint8_t>(m)));
    omf.Scope(3, module);
  }
  omf.ModuleEnd("SYNTH");
  file.bytes = omf.file;
  omf.Write(file.path);
  return file;
}

void RestoreInput(const Synthetic& file) {
  std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
}

void BM_Rewrite(benchmark::State& state) {
  const Synthetic& file = File(static_cast<int>(state.range(0)));
  std::vector<std::string> names = file.known;
  for (auto _ : state) {
    state.PauseTiming();
    RestoreInput(file);
    state.ResumeTiming();
    if (Rewrite(file.path.c_str(), 1, names) != 1) state.SkipWithError("the rewrite failed");
  }
  state.counters["symbols"] = static_cast<double>(state.range(0));
  state.counters["bytes"] = static_cast<double>(file.bytes.size());
}
// Five repetitions of at least 2 s each; the ratios take the fastest, the
// least disturbed by other work on the machine.
BENCHMARK(BM_Rewrite)->Arg(1000)->Arg(10000)->Arg(50000)->MinTime(2)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  const Synthetic& file = File(static_cast<int>(state.range(0)));
  RestoreInput(file);
  InitCallBackSymbolFunc(DiscardSink);
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  for (auto _ : state) {
    TLoader loader(&types);
    if (loader.LoadPGM(file.path.c_str(), nullptr, VF_KEIL, 0, LS_C) != EC_OK)
      state.SkipWithError("the synthetic file did not load");
  }
}
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(50000)->MinTime(2)->Repetitions(5)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\n" << std::flush;  // after the reporter's last colour code
  auto time = [&](const std::string& name) { return reporter.Fastest(name); };
  for (const char* n : {"1000", "10000", "50000"}) {
    double rewrite = time(std::string("BM_Rewrite/") + n), load = time(std::string("BM_Load/") + n);
    if (rewrite > 0 && load > 0) std::printf("rewrite/load %s symbols: %.2f (target for 50000: <= 5)\n", n, rewrite / load);
  }
  double big = time("BM_Rewrite/50000"), mid = time("BM_Rewrite/10000");
  if (big > 0 && mid > 0) std::printf("rewrite 50k/10k: %.2f (target <= 6)\n", big / mid);
  for (const auto& [symbols, file] : Files()) std::remove(file.path.c_str());
  return 0;
}
