// Overload choice over many candidates: n overloads over(long, E_k, int*..
// = 0) of one name in one scope (E_k enumerations, about sqrt(n) of them, so
// every candidate ranks its first argument and most fail at the second),
// chosen for a call over(int, E_only) that exactly one candidate takes (the
// last, the one with an enumeration of its own). The choice walks the chain
// once: the time per candidate at 20k should stay within 1.5 times that at
// 1k. The peer: g++ -fsyntax-only on 1k of the same declarations with 1000
// such calls, against the declarations alone, timed in the same run: the
// difference over 1000 is g++'s time per call (its parse of the call and
// its choice). g++ takes minutes for the declarations of 20k overloads, so
// the peer is measured at 1k.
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

int enumCount(int n) {
  int k = 2;
  while (k * k < n) ++k;
  return k;
}

struct Chain {
  explicit Chain(int n) : diag(sink), context(new CpppSemContext(CpppDiagSink(&diag))) {
    int k = enumCount(n);
    for (int i = 0; i <= k; ++i)
      enums.push_back(new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent(("E" + std::to_string(i)).c_str()))));
    file = context->enterScope(nullptr, kScopeFile);
    // Candidate i takes (long, E_(i mod k)) and, so that the types differ,
    // a third parameter of one of n/k pointer depths with a default.
    for (int i = 0; i < n; ++i) {
      CpppTypeInfo* third = intType;
      for (int depth = i / k; depth > 0; --depth) third = third->pointerTo(context, nullptr);
      auto* list = new CpppAst_TypeList();
      list->addSon(longType);
      list->addSon(enums[i == n - 1 ? k : i % k]);
      list->addSon(third);
      CpppDeclInfo record(EMPTY, context);
      record.declScope = file;
      record.type = voidType->functionReturning(list);
      record.storage = CpppSpec::storageEFunction;
      auto* defaults = new CpppAst_ExprList();
      defaults->addSon(CpppSpec::emptyExpr);
      defaults->addSon(CpppSpec::emptyExpr);
      defaults->addSon(new CpppAst_Integer(0));
      record.defaultArguments = defaults;
      file->declare(new CpppAst_Object_Function(CpppIdent("over"), record), context);
    }
    first = file->lookup(CpppIdent("over"), false, false);
    caller = new CpppAst_CallExpr();
    arguments = {undefinedType, intType, enums[k]};
  }
  ~Chain() { CpppSemantics::endTranslationUnit(); }

  std::ostringstream sink;
  CpppDiag diag;
  CpppSemContext* context;
  std::vector<CpppTypeInfo*> enums;
  CpppScope* file;
  CpppObjectInfo* first;
  CpppAst* caller;
  std::vector<CpppTypeInfo*> arguments;
};

void BM_ChooseOverload(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Chain chain(n);
  CpppResolveRequest request(chain.caller, chain.context);
  for (auto _ : state) {
    CpppMatch result;
    CpppObjectInfo* candidate = chain.first;
    CpppAst* object = EMPTY;
    chooseOverload(chain.caller, result, candidate, 2, chain.arguments.data() + 1, false, object, request);
    benchmark::DoNotOptimize(candidate);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ChooseOverload)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

double gxxSeconds(int n, int calls) {
  namespace fs = std::filesystem;
  fs::path file = fs::temp_directory_path() / ("semantics-overload-" + std::to_string(getpid()) + ".cpp");
  {
    std::ofstream out(file);
    int k = enumCount(n);
    for (int i = 0; i <= k; ++i) out << "enum E" << i << " { e" << i << " };\n";
    for (int i = 0; i < n; ++i) {
      out << "void over(long, E" << (i == n - 1 ? k : i % k) << ", int";
      for (int depth = i / k; depth > 0; --depth) out << '*';
      out << " = 0);\n";
    }
    out << "void call() {\n";
    for (int c = 0; c < calls; ++c) out << "  over(1, e" << k << ");\n";
    out << "}\n";
  }
  std::string command = "g++ -std=c++98 -fsyntax-only " + file.string() + " > /dev/null 2>&1";
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
      best = 0;
      break;
    }
    if (run == 0 || seconds < best) best = seconds;
  }
  fs::remove(file);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto perCandidate = [&](int n) { return reporter.Fastest("BM_ChooseOverload/" + std::to_string(n)) / n; };
  double small = perCandidate(kSizes[0]), large = perCandidate(kSizes[2]);
  if (small > 0)
    std::printf("\ntime per candidate: 1k %.1f ns, 20k %.1f ns, ratio %.2f (target at most 1.5)\n", small, large,
                large / small);
  const int calls = 1000;
  int n = kSizes[0];
  double withCalls = gxxSeconds(n, calls), declarationsOnly = gxxSeconds(n, 0);
  double ours = reporter.Fastest("BM_ChooseOverload/" + std::to_string(n)) * 1e-9;
  double gxxPerCall = (withCalls - declarationsOnly) / calls;
  if (withCalls > 0 && declarationsOnly > 0 && ours > 0 && gxxPerCall > 0)
    std::printf("peer: g++ -fsyntax-only on %d overloads with %d calls %.3f s, without %.3f s: %.1f us a call; "
                "chosen here in %.1f us; ratio %.3f\n",
                n, calls, withCalls, declarationsOnly, gxxPerCall * 1e6, ours * 1e6, ours / gxxPerCall);
  benchmark::Shutdown();
  return 0;
}
