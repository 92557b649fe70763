// Hot paths of the front end's core: making nodes (each registers in the
// live-object registry), growing son arrays, deleting whole trees (each
// son is checked against the registry), copying trees, and identifier
// lookups through the open-addressing table.
//
// Before those, the whole parse against g++: generated C-like and
// class-heavy files of 10k and 100k lines, each parsed here (scanner to
// tree, freed again) and checked by "g++ -fsyntax-only" on the same file in
// the same run. Figures: processor milliseconds (best of three), our time over g++'s,
// and, per kind, the time per line at 100k over that at 10k (1.0 is linear).
//
// Then prototypes of 5k to 40k parameters beside g++ (time per parameter at
// 40k over that at 5k; 1.0 is linear), and the peak resident memory of a
// parse of a generated file of about a million preprocessed tokens, per
// token, beside g++'s on the same file (each in a process of its own: this
// program started again with --peak-rss FILE; measured first, while this
// program is still small).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Parser.h"
#include "Converter/frontend/Scanner.h"

extern char** environ;

namespace {

// A function definition of about a dozen nodes, as the parser builds them.
CpppAst* makeFunction(int i) {
  auto* call = new CpppAst_CallExpr(CpppSpec::emptyExpr, new CpppAst_SimpleName(CpppIdent("f")),
                                    new CpppAst_ExprList(new CpppAst_Integer(i), new CpppAst_Integer(i + 1)));
  auto* body = new CpppAst_FctBody(new CpppAst_StmtList(new CpppAst_ExprStmt(call), new CpppAst_ReturnStmt(CpppSpec::emptyExpr)));
  return new CpppAst_FctDecl(new CpppAst_FctDeclHead(new CpppAst_DeclSpecList(CpppSpec::specInline),
                                                     new CpppAst_SimpleName(CpppIdent("g"))),
                             new CpppAst_CtorInitList, body);
}

void BM_BuildAndDeleteTree(benchmark::State& state) {
  const int functions = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* program = new CpppAst_Program(new CpppAst_DeclList);
    for (int i = 0; i < functions; ++i) program->son(0)->addSon(makeFunction(i));
    CpppAst::deleteNode(program);
  }
  state.SetItemsProcessed(state.iterations() * functions * 14);  // nodes made and deleted
}
BENCHMARK(BM_BuildAndDeleteTree)->Arg(100)->Arg(10000);

void BM_LongInitializerList(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* list = new CpppAst_ExprList;
    for (int i = 0; i < entries; ++i) list->addSon(new CpppAst_Integer(i));
    CpppAst::deleteNode(list);
  }
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_LongInitializerList)->Arg(65536);

void BM_CopyTree(benchmark::State& state) {
  CpppAst* fct = makeFunction(1);
  for (auto _ : state) {
    CpppAst* copy = fct->copyTree();
    CpppAst::deleteNode(copy);
  }
  CpppAst::deleteNode(fct);
}
BENCHMARK(BM_CopyTree);

void BM_IdentifierLookup(benchmark::State& state) {
  std::vector<std::string> spellings;
  for (int i = 0; i < 5000; ++i) spellings.push_back("identifier_" + std::to_string(i));
  for (const std::string& s : spellings) CpppIdent(s.c_str());
  std::size_t i = 0;
  for (auto _ : state) {
    CpppIdent id(spellings[i++ % spellings.size()].c_str());
    benchmark::DoNotOptimize(id.entry());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentifierLookup);

// ---------------------------------------------------------------- against g++

// About ten lines per function: declarations, loops, a condition chain.
std::string cLikeFunction(int i) {
  std::string n = std::to_string(i);
  return "int table" + n + "[8];\n"
         "static int step" + n + "(int a, int b) {\n"
         "  int x = a + b * 3;\n"
         "  int y = (x << 2) - a;\n"
         "  if (x > y) { x = y; } else if (x == 0) { x = 1; }\n"
         "  while (x < 100) x = x * 2 + 1;\n"
         "  for (int k = 0; k < 8; k++) table" + n + "[k] = x ^ k;\n"
         "  return x + y;\n"
         "}\n";
}

// About ten lines per class: a constructor with initialisers, inline and
// out-of-class member functions, a base class.
std::string classHeavyUnit(int i) {
  std::string n = std::to_string(i);
  return "class Part" + n + " : public Base {\n"
         " public:\n"
         "  Part" + n + "(int a) : first(a), second(a + 1) { }\n"
         "  int sum() { return first + second + base; }\n"
         "  void set(int v);\n"
         " private:\n"
         "  int first;\n"
         "  int second;\n"
         "};\n"
         "void Part" + n + "::set(int v) { first = v; second = v * 2; }\n";
}

std::string generated(bool classHeavy, int lines) {
  std::string text = classHeavy ? "class Base {\n public:\n  int base;\n};\n" : "";
  for (int i = 0, made = 4; made < lines; ++i) {
    std::string unit = classHeavy ? classHeavyUnit(i) : cLikeFunction(i);
    made += static_cast<int>(std::count(unit.begin(), unit.end(), '\n'));
    text += unit;
  }
  return text;
}

// Times are processor time (user and system), not wall time: the machine
// is shared, and a busy neighbour then stretches both sides less.
double processMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <class Work>
double bestMilliseconds(int repetitions, Work work) {
  double best = 1e300;
  for (int r = 0; r < repetitions; ++r) {
    double start = processMilliseconds();
    work();
    best = std::min(best, processMilliseconds() - start);
  }
  return best;
}

// g++ -fsyntax-only on the file: its processor time in milliseconds, or a
// negative figure when it could not run or refused the file.
double runGxx(const std::string& path) {
  const char* argv[] = {"g++", "-fsyntax-only", "-x", "c++", path.c_str(), nullptr};
  pid_t child;
  if (posix_spawnp(&child, "g++", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One parse (parseText or parseFile), its tree freed again; false on any
// message.
template <class Parse>
bool parseClean(Parse parse) {
  std::ostringstream messages;
  bool clean;
  {
    CpppDiag diag(messages);
    CpppParser holder;
    clean = parse(holder, CpppDiagSink(&diag)) == 0;
    holder.releaseTree();
  }
  if (!messages.str().empty()) std::fprintf(stderr, "parse messages:\n%s", messages.str().substr(0, 2000).c_str());
  return clean && messages.str().empty();
}

bool parseOnce(const std::string& text) {
  return parseClean([&](CpppParser& holder, CpppDiagSink sink) { return CpppParser::parseText(holder, sink, text, "bench.c"); });
}

void compareWithGxx() {
  std::printf("%-12s %7s %10s %10s %8s %10s\n", "kind", "lines", "ours ms", "g++ ms", "ratio", "ns/line");
  std::printf("(processor milliseconds, best of three)\n");
  for (bool classHeavy : {false, true}) {
    double perLine[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      int lines = k == 0 ? 10000 : 100000;
      std::string text = generated(classHeavy, lines);
      std::string path = "/tmp/norvane_frontend_bench_" + std::to_string(getpid()) + ".cpp";
      std::ofstream(path, std::ios::binary) << text;
      bool ok = parseOnce(text);  // also the untimed first touch of the heap
      double ours = bestMilliseconds(3, [&] { ok = parseOnce(text) && ok; });
      bool gxxOk = true;
      double gxx = 1e300;
      for (int r = 0; r < 3; ++r) {
        double took = runGxx(path);
        gxxOk = gxxOk && took >= 0;
        gxx = std::min(gxx, took);
      }
      std::remove(path.c_str());
      perLine[k] = ours * 1e6 / lines;
      std::printf("%-12s %7d %10.1f %10.1f %8.2f %10.0f%s%s\n", classHeavy ? "class-heavy" : "C-like", lines, ours, gxx,
                  ours / gxx, perLine[k], ok ? "" : "  (our parse failed)", gxxOk ? "" : "  (g++ refused the file)");
    }
    std::printf("%-12s per-line time at 100k over 10k: %.2f\n", classHeavy ? "class-heavy" : "C-like",
                perLine[1] / perLine[0]);
  }
  std::fflush(stdout);
}

// A prototype of n parameters.
std::string prototype(int parameters) {
  std::string text = "void f(int a0";
  for (int i = 1; i < parameters; ++i) text += ", int a" + std::to_string(i);
  return text + ");\n";
}

std::string writeTemporary(const std::string& text, const char* tag) {
  std::string path = "/tmp/norvane_frontend_bench_" + std::string(tag) + std::to_string(getpid()) + ".cpp";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void parameterLists() {
  std::printf("\n%-12s %7s %10s %10s %8s %10s\n", "parameters", "", "ours ms", "g++ ms", "ratio", "ns/param");
  double perParameter[2] = {0, 0};
  for (int parameters : {5000, 10000, 20000, 40000}) {
    std::string text = prototype(parameters);
    std::string path = writeTemporary(text, "params");
    bool ok = parseOnce(text);
    double ours = bestMilliseconds(3, [&] { ok = parseOnce(text) && ok; });
    double gxx = 1e300;
    for (int r = 0; r < 3; ++r) gxx = std::min(gxx, runGxx(path));
    std::remove(path.c_str());
    double each = ours * 1e6 / parameters;
    if (parameters == 5000) perParameter[0] = each;
    if (parameters == 40000) perParameter[1] = each;
    std::printf("%-12d %7s %10.1f %10.1f %8.2f %10.0f%s\n", parameters, "", ours, gxx, ours / gxx, each,
                ok ? "" : "  (our parse failed)");
  }
  std::printf("per-parameter time at 40k over 5k: %.2f\n", perParameter[1] / perParameter[0]);
  std::fflush(stdout);
}

bool parseFileOnce(const char* path) {
  return parseClean([&](CpppParser& holder, CpppDiagSink sink) { return CpppParser::parseFile(holder, sink, path); });
}

// The preprocessed tokens of the text, as the scanner delivers them.
long tokenCount(const std::string& text) {
  CpppScanner::openText(text, "count.c");
  long tokens = 0;
  while (CpppScanner::CPPP_real_yylex() > 0) {
    CpppAst::deleteNode(CpppScanner::takeValue().node);
    ++tokens;
  }
  return tokens;
}

// The peak resident kilobytes of this process since its program started
// (VmHWM). The maximum that getrusage and wait4 report also counts the
// memory of the parent that a child shared until it started its program:
// started from this bench after its parses, a child reported the parent's
// 264 MB instead of its own 210.
long ownPeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The figure our own child prints: its peak resident kilobytes, or -1.
long ourChildPeakKilobytes(const char* self, const std::string& path) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* argv[] = {self, "--peak-rss", path.c_str(), nullptr};
  pid_t child;
  int started = posix_spawn(&child, self, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char chunk[64];
  for (ssize_t n; started == 0 && (n = read(out[0], chunk, sizeof chunk)) != 0;)
    if (n > 0) text.append(chunk, static_cast<std::size_t>(n));
  close(out[0]);
  if (started != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1;
  return std::atol(text.c_str());
}

// Peak resident kilobytes of a child started with the arguments, or -1.
// Run before this program's own parses, so that the parent's share in the
// figure (see ownPeakKilobytes) stays below the child's.
long childPeakKilobytes(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// The generated file of the memory figure.
std::string memorySource() { return generated(false, 60000) + generated(true, 60000); }

void peakMemory(const char* self) {
  std::string text = memorySource();
  long tokens = tokenCount(text);
  std::string path = writeTemporary(text, "memory");
  long ours = ourChildPeakKilobytes(self, path);
  long gxx = childPeakKilobytes({"g++", "-fsyntax-only", "-x", "c++", path});
  std::remove(path.c_str());
  std::printf("\npeak resident memory, %ld preprocessed tokens (%zu bytes of source)\n", tokens, text.size());
  std::printf("%-6s %10s %14s\n", "", "MB", "bytes/token");
  std::printf("%-6s %10.1f %14.1f%s\n", "ours", ours / 1024.0, ours * 1024.0 / tokens, ours < 0 ? "  (failed)" : "");
  std::printf("%-6s %10.1f %14.1f%s\n", "g++", gxx / 1024.0, gxx * 1024.0 / tokens, gxx < 0 ? "  (failed)" : "");
  std::printf("ours over g++: %.2f\n", static_cast<double>(ours) / gxx);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // The child of peakMemory: parse the file once, print the peak resident
  // memory of its own image and end. The scanner reads the file itself, as
  // ecpp-parse and the translator's file input do, so the figure holds no
  // copies of the text that only this program makes (they were 7 MB).
  if (argc == 3 && std::string(argv[1]) == "--peak-rss") {
    if (!parseFileOnce(argv[2])) return 1;
    std::printf("%ld\n", ownPeakKilobytes());
    return 0;
  }
  // Writes the file of the memory figure, for a heap profiler:
  //   frontend_bench --write-memory-source F; heaptrack frontend_bench --peak-rss F
  if (argc == 3 && std::string(argv[1]) == "--write-memory-source") {
    std::ofstream(argv[2], std::ios::binary) << memorySource();
    return 0;
  }
  peakMemory("/proc/self/exe");  // first: g++'s figure counts this program's memory (childPeakKilobytes)
  compareWithGxx();
  parameterLists();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
