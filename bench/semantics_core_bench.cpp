// The semantic stage's core on large inputs:
//  (a) n distinct function types over one return type, made and found again;
//  (b) n overloads of one name declared in one scope, then looked up;
//  (c) n function scopes that cached a lookup of one identifier, then n/10
//      declarations of it at file scope with class scopes present;
//  (d) 100 cycles of a synthetic unit (10 000 types and objects, 1 000
//      scopes) ended by endTranslationUnit: resident memory after cycle 10
//      and after cycle 100.
// Targets: the time per item at 20k at most 1.5 times the time per item at
// 1k in (a) to (c); resident memory after cycle 100 within 2 % of cycle 10.
// The peer: g++ -fsyntax-only on n overloads of one name, timed in the same
// run, against (b).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Converter/semantics/Semantics.h"
#include "bench/FastestReporter.h"

using namespace CpppTypes;

namespace {

const int kSizes[] = {1000, 5000, 20000};

// n distinct argument pairs over a pool of enum types (each enum is its own
// type): about sqrt(n) of them.
struct ArgumentPool {
  explicit ArgumentPool(int n) {
    int k = 2;
    while (k * k < n) ++k;
    for (int i = 0; i < k; ++i) {
      auto* name = new CpppAst_SimpleName(CpppIdent(("E" + std::to_string(i)).c_str()));
      names.push_back(name);
      types.push_back(new CpppAst_Type_Enum(name));
    }
  }
  ~ArgumentPool() {
    for (CpppAst* name : names) {
      name->clearShared();
      CpppAst::deleteNode(name);
    }
  }
  CpppTypeInfo* first(int i) const { return types[i % types.size()]; }
  CpppTypeInfo* second(int i) const { return types[(i / types.size()) % types.size()]; }
  std::vector<CpppTypeInfo*> types;
  std::vector<CpppAst*> names;
};

struct Unit {
  Unit() : diag(sink), context(new CpppSemContext(CpppDiagSink(&diag))) {}
  ~Unit() {
    CpppSemantics::endTranslationUnit();
  }
  std::ostringstream sink;
  CpppDiag diag;
  CpppSemContext* context;
};

CpppObjectInfo* makeFunction(CpppSemContext* context, CpppScope* scope, const char* name, CpppTypeInfo* type) {
  CpppDeclInfo record(EMPTY, context);
  record.declScope = scope;
  record.type = type;
  record.storage = CpppSpec::storageEFunction;
  return new CpppAst_Object_Function(CpppIdent(name), record);
}

void BM_FunctionTypes(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Unit unit;
    ArgumentPool pool(n);
    for (int i = 0; i < n; ++i) intType->functionReturning(pool.first(i), pool.second(i));
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(intType->functionReturning(pool.first(i), pool.second(i)));
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_FunctionTypes)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_Overloads(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CpppIdent name("over");
  for (auto _ : state) {
    Unit unit;
    ArgumentPool pool(n);
    CpppScope* file = unit.context->enterScope(nullptr, kScopeFile);
    for (int i = 0; i < n; ++i)
      file->declare(makeFunction(unit.context, file, "over", voidType->functionReturning(pool.first(i), pool.second(i))),
                    unit.context);
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(file->lookup(name, true, false));
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_Overloads)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CachedFunctionScopes(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CpppIdent name("x");
  for (auto _ : state) {
    Unit unit;
    ArgumentPool pool(n / 10);
    CpppScope* file = unit.context->enterScope(nullptr, kScopeFile);
    for (int c = 0; c < 10; ++c) {
      auto* cls = new CpppScope(file, kScopeClass);
      cls->lookup(name, true, false);
    }
    for (int i = 0; i < n; ++i) (new CpppScope(file, kScopeFunction))->lookup(name, true, false);
    for (int i = 0; i < n / 10; ++i)
      file->declare(makeFunction(unit.context, file, "x", voidType->functionReturning(pool.first(i), pool.second(i))),
                    unit.context);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CachedFunctionScopes)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One synthetic unit: 1 000 scopes, 10 000 types and objects.
void syntheticUnit() {
  Unit unit;
  CpppScope* file = unit.context->enterScope(nullptr, kScopeFile);
  std::vector<CpppScope*> scopes;
  for (int i = 0; i < 1000; ++i) scopes.push_back(new CpppScope(file, i % 10 ? kScopeFunction : kScopeClass));
  CpppTypeInfo* t = charType;
  for (int i = 0; i < 5000; ++i) {
    t = i % 50 ? t->pointerTo(unit.context, nullptr) : charType->arrayOf(i + 1, unit.context, nullptr, false);
    CpppDeclInfo record(EMPTY, unit.context);
    CpppScope* scope = scopes[i % scopes.size()];
    record.declScope = scope;
    record.type = t;
    std::string name = "v" + std::to_string(i % 700);
    scope->declare(new CpppAst_Object_Variable(CpppIdent(name.c_str()), record), unit.context);
  }
}

double gxxSeconds(int n) {
  namespace fs = std::filesystem;
  fs::path file = fs::temp_directory_path() / ("semantics-core-" + std::to_string(getpid()) + ".cpp");
  {
    std::ofstream out(file);
    int k = 2;
    while (k * k < n) ++k;
    for (int i = 0; i < k; ++i) out << "enum E" << i << " { e" << i << " };\n";
    for (int i = 0; i < n; ++i) out << "void over(E" << i % k << ", E" << (i / k) % k << ");\n";
  }
  std::string command = "g++ -std=c++98 -fsyntax-only " + file.string() + " > /dev/null 2>&1";
  auto start = std::chrono::steady_clock::now();
  int status = std::system(command.c_str());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove(file);
  return status == 0 ? seconds : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto perItem = [&](const char* bench, int n, int itemsPerN, bool cpu) {
    std::string name = std::string(bench) + "/" + std::to_string(n);
    return (cpu ? reporter.FastestCpu(name) : reporter.Fastest(name)) / (static_cast<double>(n) * itemsPerN);
  };
  std::printf("\ntime per item, 20k against 1k (target at most 1.5), wall clock and processor time:\n");
  for (auto [bench, items] : {std::pair<const char*, int>{"BM_FunctionTypes", 2}, {"BM_Overloads", 2},
                              {"BM_CachedFunctionScopes", 1}}) {
    for (bool cpu : {false, true}) {
      double small = perItem(bench, kSizes[0], items, cpu), large = perItem(bench, kSizes[2], items, cpu);
      if (small > 0)
        std::printf("  %-24s %-4s %8.1f ns  %8.1f ns  ratio %.2f\n", bench, cpu ? "cpu" : "wall", small, large,
                    large / small);
    }
  }
  double gxx = gxxSeconds(kSizes[2]);
  double ours = reporter.Fastest("BM_Overloads/" + std::to_string(kSizes[2])) * 1e-9;
  if (gxx > 0 && ours > 0)
    std::printf("peer: g++ -fsyntax-only on %d overloads %.3f s; declared and looked up here %.3f s; ratio %.3f\n",
                kSizes[2], gxx, ours, ours / gxx);

  long atTen = 0;
  for (int cycle = 1; cycle <= 100; ++cycle) {
    syntheticUnit();
    if (cycle == 10) atTen = residentKilobytes();
  }
  long atHundred = residentKilobytes();
  std::printf("resident memory after cycle 10: %ld KB, after cycle 100: %ld KB, change %+.2f %% (target within 2 %%)\n",
              atTen, atHundred, atTen ? 100.0 * (atHundred - atTen) / atTen : 0.0);
  benchmark::Shutdown();
  return 0;
}
