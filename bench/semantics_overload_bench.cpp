// Overload choice over many candidates: n overloads over(long, E_k) of one
// name in one scope (E_k enumerations, about sqrt(n) of them, so most
// candidates rank their first argument and fail at the second), chosen for
// a call over(int, E_last) that exactly one candidate of the chain takes.
// The choice walks the chain once: the time per candidate at 20k should
// stay within 1.5 times that at 1k. The peer: g++ -fsyntax-only on the same
// declarations and call, against the declarations alone, timed in the same
// run (the difference is g++'s choice, with its parse of the call).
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
    for (int i = 0; i < k; ++i)
      enums.push_back(new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent(("E" + std::to_string(i)).c_str()))));
    file = context->enterScope(nullptr, kScopeFile);
    // Candidate i takes (long, E_(i mod k)) and, so that the types differ,
    // a third parameter of one of n/k pointer depths with a default.
    for (int i = 0; i < n; ++i) {
      CpppTypeInfo* third = intType;
      for (int depth = i / k; depth > 0; --depth) third = third->pointerTo(context, nullptr);
      auto* list = new CpppAst_TypeList();
      list->addSon(longType);
      list->addSon(enums[i % k]);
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
    arguments = {undefinedType, intType, enums[k - 1]};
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

double gxxSeconds(int n, bool withCall) {
  namespace fs = std::filesystem;
  fs::path file = fs::temp_directory_path() / ("semantics-overload-" + std::to_string(getpid()) + ".cpp");
  {
    std::ofstream out(file);
    int k = enumCount(n);
    for (int i = 0; i < k; ++i) out << "enum E" << i << " { e" << i << " };\n";
    for (int i = 0; i < n; ++i) {
      out << "void over(long, E" << i % k << ", int";
      for (int depth = i / k; depth > 0; --depth) out << '*';
      out << " = 0);\n";
    }
    if (withCall) out << "void call() { over(1, e" << k - 1 << "); }\n";
  }
  std::string command = "g++ -std=c++98 -fsyntax-only " + file.string() + " > /dev/null 2>&1";
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) return 0.0;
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
  int n = kSizes[2];
  double withCall = gxxSeconds(n, true), declarationsOnly = gxxSeconds(n, false);
  double ours = reporter.Fastest("BM_ChooseOverload/" + std::to_string(n)) * 1e-9;
  if (withCall > 0 && declarationsOnly > 0 && ours > 0)
    std::printf("peer: g++ -fsyntax-only on %d overloads with the call %.3f s, without %.3f s, the call %.4f s; "
                "chosen here %.4f s; ratio %.3f\n",
                n, withCall, declarationsOnly, withCall - declarationsOnly, ours, ours / (withCall - declarationsOnly));
  benchmark::Shutdown();
  return 0;
}
