// The parser on generated EC++ sources: scanner, token buffer with name
// classification and declaration lookahead, the LALR(1) engine and the
// grammar actions together. Figures: tokens per second and tree nodes per
// second; the time per token must stay flat from 1k to 1M tokens, on a
// 100k-entry constant table (reopen after each "," stays linear) and on
// function declarators nested 30 000 deep.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Parser.h"
#include "Converter/frontend/ParserEngine.h"
#include "Converter/frontend/Scanner.h"
#include "Converter/frontend/TokenCodes.h"
#include "Converter/frontend/tests/CodeListSource.h"

namespace {

// 95 tokens: a typedef, a variable, a class with members and a
// function with statements and expressions of several levels.
std::string unit(int i) {
  std::string n = std::to_string(i);
  return "typedef unsigned char byte" + n + ";\n"
         "xdata byte" + n + " buffer" + n + "[16];\n"
         "class C" + n + " { public: int v; int get() { return v; } };\n"
         "int f" + n + "(int a, char *p) {\n"
         "  int x = a * 2 + p[1];\n"
         "  if (x > 3) x--; else x = x << 1;\n"
         "  while (a) { a = a - 1; x += a; }\n"
         "  return x ? x : -1;\n"
         "}\n";
}

int countTokens(const std::string& text) {
  CpppScanner::openText(text, "count.c");
  int tokens = 0;
  while (CpppScanner::CPPP_real_yylex() > 0) {
    // The scanner's name and literal nodes are ours to delete: left alive,
    // they would pin the heap the timed parses allocate from.
    CpppAst::deleteNode(CpppScanner::takeValue().node);
    ++tokens;
  }
  return tokens;
}

void runParse(benchmark::State& state, const std::string& source) {
  const int tokens = countTokens(source);
  std::ostringstream messages;
  {
    // One untimed parse first: on this machine the first touch of fresh heap
    // pages costs microseconds per page (measured: about 5 us per 280-byte
    // allocation of never-used memory, against 0.1 us reused), which would
    // otherwise dominate the single iterations of the large sources.
    CpppDiag diag(messages);
    CpppParser holder;
    CpppParser::parseText(holder, CpppDiagSink(&diag), source, "bench.c");
    CpppAst::deleteNode(holder.root);
  }
  double nodes = 0;
  for (auto _ : state) {
    CpppDiag diag(messages);
    CpppParser holder;
    std::size_t before = CpppRegistry::instance().size();
    int result = CpppParser::parseText(holder, CpppDiagSink(&diag), source, "bench.c");
    nodes += static_cast<double>(CpppRegistry::instance().size() - before);
    if (result != 0 || !holder.root) state.SkipWithError("the generated source did not parse");
    state.PauseTiming();
    CpppAst::deleteNode(holder.root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * tokens);
  state.counters["tokens"] = tokens;
  state.counters["nodes_per_s"] = benchmark::Counter(nodes, benchmark::Counter::kIsRate);
  // Tokens per nanosecond, inverted: nanoseconds per token.
  state.counters["ns_per_token"] =
      benchmark::Counter(static_cast<double>(tokens) * static_cast<double>(state.iterations()) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The fastest repetition: on a shared machine the other figures mostly
// measure the neighbours (run with --benchmark_repetitions=5).
double fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// Sources of about state.range(0) tokens.
void BM_ParseGeneratedSource(benchmark::State& state) {
  const long wanted = state.range(0);
  std::string source;
  int units = static_cast<int>((wanted + 94) / 95);
  for (int i = 0; i < units; ++i) source += unit(i);
  runParse(state, source);
}
BENCHMARK(BM_ParseGeneratedSource)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// About state.range(0) tokens of one declaration repeated, "int n = 1;":
// the same name declared again and again in one context.
void BM_ParseRepeatedDeclaration(benchmark::State& state) {
  std::string source;
  for (long i = 0; i < state.range(0) / 5; ++i) source += "int n = " + std::to_string(i % 1000) + ";\n";
  runParse(state, source);
}
BENCHMARK(BM_ParseRepeatedDeclaration)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// A file-scope code table of state.range(0) constants.
void BM_ParseConstantTable(benchmark::State& state) {
  std::string source = "code const unsigned char table[] = {\n";
  for (long i = 0; i < state.range(0); ++i) source += "0x" + std::to_string(10 + i % 89) + (i % 16 == 15 ? ",\n" : ", ");
  source += "};\n";
  runParse(state, source);
}
BENCHMARK(BM_ParseConstantTable)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// One declaration of state.range(0) nested function declarators, a pointer
// to a function returning a pointer to a function and so on: each
// parameter list asks for the declarator's name, which once walked down
// every level below (27 s at 30 000 levels); the time per token must stay
// flat.
void BM_ParseNestedFunctionDeclarators(benchmark::State& state) {
  std::string source = "int ";
  for (long i = 0; i < state.range(0); ++i) source += "(*";
  source += "x";
  for (long i = 0; i < state.range(0); ++i) source += ")()";
  source += ";\n";
  runParse(state, source);
}
BENCHMARK(BM_ParseNestedFunctionDeclarators)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// The engine alone: a token stream given directly (no scanner, token buffer
// or lookahead), file-scope declarations "int n = n * 2 + (n - 1) / n;".
// Names and literals still get fresh nodes, as the scanner would make.
void BM_EngineOnTokenStream(benchmark::State& state) {
  using namespace CpppTok;
  const std::vector<int> declaration = {Int, DeclaratorMarker, OtherName, '=', OtherName, '*', Integer, '+', '(',
                                        OtherName, '-', Integer, ')', '/', OtherName, ';'};
  std::vector<int> codes;
  while (codes.size() < static_cast<std::size_t>(state.range(0)))
    codes.insert(codes.end(), declaration.begin(), declaration.end());
  std::ostringstream messages;
  {
    CpppDiag diag(messages);
    CpppParser holder;
    CpppParser::parseText(holder, CpppDiagSink(&diag), "int x;", "bench.c");  // loads the library
    CpppAst::deleteNode(holder.root);
  }
  CpppParser::makeOperatorNames();
  CpppDiag diag(messages);
  for (auto _ : state) {
    CodeListSource source(codes);
    CpppEngine::clearRoot();
    if (CpppEngine::run(source, CpppDiagSink(&diag)) != 0 || !CpppEngine::root())
      state.SkipWithError("the token stream did not parse");
    state.PauseTiming();
    CpppAst::deleteNode(CpppEngine::root());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(codes.size()));
  state.counters["ns_per_token"] =
      benchmark::Counter(static_cast<double>(codes.size()) * static_cast<double>(state.iterations()) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineOnTokenStream)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}  // namespace
