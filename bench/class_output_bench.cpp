// The C of class units and their browse file: built units of 100 and 1000
// classes (every class with data members, two virtual functions and its
// table, a constructor with the temporary and array helpers, a destructor
// with the array helper; every second class derived from the one before
// it and overriding a virtual function), written by the class lowering
// into a C file as the translator writes it, with and without "-BCLASS"
// (the browse records and the browse file), beside the host cc reading the
// same C (cc -std=c89 -fsyntax-only) in the same run.
//
// The trees are made with the tests' class-tree builder outside the timed
// part of each iteration.
//
// Printed: the time per class at each size and their ratio (target: at
// 1000 within 1.5 times that at 100), the share of the browse records and
// the browse file in the time with "-BCLASS", and the writer's speed over
// cc's on the same C.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/output/AtomicFile.h"
#include "Converter/output/Browse.h"
#include "Converter/output/tests/ClassTreeBuilder.h"
#include "Converter/output/tests/RunTool.h"
#include "bench/FastestReporter.h"

namespace {

constexpr int kSizes[] = {100, 1000};

// The builder of the tests, driven by hand (no test runs it).
class UnitBuilder : public ClassTreeTest {
 public:
  void TestBody() override {}
  void begin() { SetUp(); }
  void end() { TearDown(); }

  // `count` classes, as described above; the definitions in order.
  std::vector<CpppAst*> make(int count) {
    using namespace CpppTypes;
    using F = CpppAst_Object_Function;
    std::vector<CpppAst*> unit;
    BuiltClass* previous = nullptr;
    for (int i = 0; i < count; ++i) {
      const std::string name = "Class" + std::to_string(i);
      BuiltClass& c = defineClass(name.c_str(), ClassKey::classKey, i * 20 + 1, i * 20 + 19);
      const bool derived = previous && i % 2 == 1;
      if (derived) derive(c, *previous);
      makeVirtual(c, 2);
      field(c, "count", intType);
      field(c, "name", pointer(charType), CpppSpec::protectPrivate);
      field(c, "table", array(intType, 4));
      constructor(c, {intType}, MemberOptions{.requests = F::kRequestTemporary | F::kRequestArrayInit});
      destructor(c, MemberOptions{.requests = F::kRequestArrayDestroy});
      CpppAst_Object_Function* area = method(c, "area", intType, {}, MemberOptions{.isVirtual = true});
      setSlot(c, 0, area);
      if (derived) {
        setSlot(c, 1, static_cast<CpppRefListNodeItem*>(previous->type->virtualTable().vector.at(1))->value->asObjectInfo());
      } else {
        setSlot(c, 1, method(c, "grow", voidType, {intType}, MemberOptions{.isVirtual = true}));
      }
      method(c, "size", intType, {}, MemberOptions{.isConst = true});
      unit.push_back(c.definition);
      previous = &c;
    }
    return unit;
  }
};

const std::string& scratch() {
  static std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvane-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()) ? pattern : std::string("."));
  }();
  return path;
}

// Writes the C of a unit into `file` as the translator does (through a
// temporary file renamed when complete), and with `browse` the browse file
// beside it; the size of the C file.
size_t writeUnit(const std::vector<CpppAst*>& unit, bool browse, const std::string& base) {
  cpppOutputState().options.browse = browse;
  clearBrowseDatabase();
  const std::string file = base + "_out.c";
  {
    AtomicFile c(file);
    if (!c.open()) return 0;
    {
      CpppOutput out(c.stream());
      out.statementMode = kStatementDeclList;
      for (CpppAst* node : unit) out.writeNode(node);
    }
    if (!c.commit()) return 0;
  }
  std::string error;
  if (browse && !writeBrowseFile(base, error)) return 0;
  return std::filesystem::file_size(file);
}

void BM_ClassOutput(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool browse = state.range(1) != 0;
  const std::string base = scratch() + "/unit" + std::to_string(count);
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh builder for every unit: it keeps the scopes of its unit.
    auto builder = std::make_unique<UnitBuilder>();
    builder->begin();
    std::vector<CpppAst*> unit = builder->make(count);
    state.ResumeTiming();
    bytes = writeUnit(unit, browse, base);
    if (bytes == 0) state.SkipWithError("the C file could not be written");
    state.PauseTiming();
    clearBrowseDatabase();
    builder->end();
    builder.reset();
    state.ResumeTiming();
  }
  state.counters["C_bytes"] = static_cast<double>(bytes);
  if (browse) state.counters["browse_bytes"] = static_cast<double>(std::filesystem::file_size(base + "_browse.xml"));
}
BENCHMARK(BM_ClassOutput)
    ->Args({kSizes[0], 0})
    ->Args({kSizes[0], 1})
    ->Args({kSizes[1], 0})
    ->Args({kSizes[1], 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The browse file alone, from the records of one unit.
void BM_BrowseFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto builder = std::make_unique<UnitBuilder>();
  builder->begin();
  std::vector<CpppAst*> unit = builder->make(count);
  const std::string base = scratch() + "/records" + std::to_string(count);
  writeUnit(unit, true, base);
  std::string error;
  for (auto _ : state)
    if (!writeBrowseFile(base, error)) state.SkipWithError(error.c_str());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(base + "_browse.xml"));
  clearBrowseDatabase();
  builder->end();
}
BENCHMARK(BM_BrowseFile)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->UseRealTime();

// The C of a unit of `count` classes in a file of the scratch folder.
std::string cFile(int count) {
  const std::string base = scratch() + "/classes" + std::to_string(count);
  if (std::filesystem::exists(base + "_out.c")) return base + "_out.c";
  auto builder = std::make_unique<UnitBuilder>();
  builder->begin();
  writeUnit(builder->make(count), false, base);
  builder->end();
  return base + "_out.c";
}

void BM_CcSyntax(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> arguments{"cc", "-std=c89", "-Dreentrant=", "-fsyntax-only", cFile(count)};
  for (auto _ : state)
    if (runTool(arguments, scratch() + "/cc.txt").code != 0) state.SkipWithError("cc failed on the written C");
}
BENCHMARK(BM_CcSyntax)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double perClass[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const int count = kSizes[i];
    const std::string size = std::to_string(count);
    const double plain = reporter.Fastest("BM_ClassOutput/" + size + "/0");
    const double withBrowse = reporter.Fastest("BM_ClassOutput/" + size + "/1");
    const double cc = reporter.Fastest("BM_CcSyntax/" + size);
    const double file = reporter.Fastest("BM_BrowseFile/" + size);
    perClass[i] = withBrowse / count;
    std::printf(
        "class_output: %d classes: %.1f us/class with -BCLASS (%.1f without); browse share %.1f%% "
        "(records and file), the browse file alone %.1f%%; cc -fsyntax-only on the same C %.1f us/class, "
        "writer over cc %.2f\n",
        count, perClass[i] / 1e3, plain / count / 1e3, withBrowse > 0 ? 100.0 * (withBrowse - plain) / withBrowse : 0.0,
        withBrowse > 0 ? 100.0 * file / withBrowse : 0.0, cc / count / 1e3, withBrowse > 0 ? cc / withBrowse : 0.0);
  }
  std::printf("class_output: time per class at 1000 over 100 %.2f (target <= 1.5)\n",
              perClass[0] > 0 ? perClass[1] / perClass[0] : 0.0);
  benchmark::Shutdown();
  std::filesystem::remove_all(scratch());
  return 0;
}
