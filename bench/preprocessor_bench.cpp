// Preprocessor throughput: ecpp and Debian's mcpp on the same generated
// inputs (macro-heavy, include-heavy, one large plain file), both run as
// child processes with their output sent to /dev/null, timed on the wall
// clock, one run per repetition with the repetitions of all rows interleaved
// at random. A third line per input runs the library in-process (pp_run). At
// the end the MB/s figures (best repetition; "best" rows of the table, whose
// time column is the slowest and meaningless) and the ecpp/mcpp ratio are
// printed per input.
//
// Run: build/bench/preprocessor_bench (mcpp must be on PATH for its lines).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Converter/CppLib/pp.h"

extern char** environ;

namespace {

struct Input {
  std::string name;
  std::string main;                  // main file path
  std::vector<std::string> options;  // -I options
  size_t bytes = 0;                  // source bytes read by one run
};

std::string g_dir;
std::vector<Input> g_inputs;

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// About 3 MB of nested function-like macro calls, pastes and stringizing.
Input makeMacroHeavy() {
  std::string text =
      "#define ADD(a, b) ((a) + (b))\n"
      "#define MUL(a, b) ((a) * (b))\n"
      "#define F(x) ADD(MUL(x, 2), x)\n"
      "#define G(x, y) F(ADD(x, y))\n"
      "#define CAT(a, b) a ## b\n"
      "#define STR(x) #x\n"
      "#define XSTR(x) STR(x)\n"
      "#define REG(n) CAT(reg_, n)\n"
      "#define LIMIT 255\n";
  for (int i = 0; text.size() < 3u << 20; i++) {
    std::string n = std::to_string(i);
    text += "int REG(" + n + ") = G(" + n + ", LIMIT) + F(F(" + n + "));\n";
    text += "const char *s" + n + " = XSTR(REG(" + n + ")) \"/\" STR(LIMIT);\n";
  }
  Input in{"macro-heavy", g_dir + "/macro.c", {}, text.size()};
  writeFile(in.main, text);
  return in;
}

// A main file including 300 guarded headers, each of which includes a
// shared guarded header again; about 3 MB of header text.
Input makeIncludeHeavy() {
  std::filesystem::create_directories(g_dir + "/inc");
  std::string common = "#ifndef COMMON_H\n#define COMMON_H\ntypedef unsigned char u8;\n#endif\n";
  writeFile(g_dir + "/inc/common.h", common);
  size_t bytes = common.size();
  std::string main;
  for (int h = 0; h < 300; h++) {
    std::string n = std::to_string(h);
    std::string text = "#ifndef H" + n + "\n#define H" + n + "\n#include <common.h>\n";
    while (text.size() < 10000)
      text += "extern u8 table_" + n + "_" + std::to_string(text.size()) + "[16]; /* entry */\n";
    text += "#endif\n";
    writeFile(g_dir + "/inc/h" + n + ".h", text);
    bytes += text.size();
    main += "#include <h" + n + ".h>\n#include \"inc/h" + n + ".h\"\n";
  }
  main += "int main(void) { return 0; }\n";
  Input in{"include-heavy", g_dir + "/incl.c", {"-I" + g_dir + "/inc"}, bytes + main.size()};
  writeFile(in.main, main);
  return in;
}

// About 10 MB of plain C without macro calls.
Input makeLargeFile() {
  std::string text;
  for (int i = 0; text.size() < 10u << 20; i++) {
    std::string n = std::to_string(i);
    text += "/* function " + n + " */\nstatic int f" + n + "(int a, int b)\n{\n"
            "  int r = a * " + n + " + b; // combine\n  if (r > 100) r -= 'x';\n"
            "  return r ^ 0x5A5A;\n}\n";
  }
  Input in{"large-file", g_dir + "/large.c", {}, text.size()};
  writeFile(in.main, text);
  return in;
}

// Runs a program with stdout and stderr sent to /dev/null; true on exit 0.
bool runQuiet(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool haveMcpp() {
  static int have = -1;
  if (have < 0) have = runQuiet({"mcpp", "-v", "/dev/null"}) ? 1 : 0;
  return have == 1;
}

void BM_Ecpp(benchmark::State& state, size_t index) {
  const Input& in = g_inputs[index];
  std::vector<std::string> args = {ECPP_PATH};
  args.insert(args.end(), in.options.begin(), in.options.end());
  args.push_back(in.main);
  for (auto _ : state)
    if (!runQuiet(args)) state.SkipWithError("ecpp failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
}

void BM_Mcpp(benchmark::State& state, size_t index) {
  const Input& in = g_inputs[index];
  if (!haveMcpp()) {
    state.SkipWithError("mcpp is not installed");
    return;
  }
  std::vector<std::string> args = {"mcpp"};
  args.insert(args.end(), in.options.begin(), in.options.end());
  args.push_back(in.main);
  for (auto _ : state) runQuiet(args);  // mcpp exits non-zero on its own warnings
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
}

void BM_InProcess(benchmark::State& state, size_t index) {
  const Input& in = g_inputs[index];
  std::vector<std::string> text = {"cpp.exe"};
  text.insert(text.end(), in.options.begin(), in.options.end());
  text.push_back(in.main);
  for (auto _ : state) {
    std::vector<char*> argv;
    for (auto& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fd = open("/dev/null", O_WRONLY);
    if (pp_run(static_cast<int>(text.size()), argv.data(), fd, nullptr) != 0)
      state.SkipWithError("pp_run failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
}

// Collects bytes per second by benchmark name for the closing summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rates;
  std::map<std::string, bool> fromBest;
  // Keeps the "best" aggregate (the fastest repetition) where there is one,
  // else the single run's figure.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || !r.counters.count("bytes_per_second")) continue;
      const std::string& name = r.run_name.function_name;
      bool best = r.run_type == Run::RT_Aggregate && r.aggregate_name == "best";
      if (best || (r.run_type != Run::RT_Aggregate && !fromBest[name])) {
        rates[name] = r.counters.at("bytes_per_second");
        fromBest[name] = fromBest[name] || best;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/ppbench-XXXXXX";
  g_dir = mkdtemp(tmpl);
  g_inputs = {makeMacroHeavy(), makeIncludeHeavy(), makeLargeFile()};
  // The machine is shared, so each figure is the best of several
  // repetitions. ecpp and mcpp are measured alike, one run per repetition,
  // and their repetitions are interleaved at random, so that a spell of load
  // falls on both. (Before, ecpp's figure was the best of five means of many
  // runs against mcpp's best single run: at load 17 that gave 3.0 to 3.3
  // times where single runs, alternated, gave 6.) mcpp needs minutes for the
  // macro-heavy input and runs it once.
  auto best = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  for (size_t i = 0; i < g_inputs.size(); i++) {
    const std::string& n = g_inputs[i].name;
    bool slowPeer = n == "macro-heavy";
    benchmark::RegisterBenchmark(("ecpp/" + n).c_str(), BM_Ecpp, i)
        ->UseRealTime()->Iterations(1)->Repetitions(20)->ComputeStatistics("best", best)
        ->Unit(benchmark::kMillisecond);
    auto* peer = benchmark::RegisterBenchmark(("mcpp/" + n).c_str(), BM_Mcpp, i);
    peer->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    if (!slowPeer) peer->Repetitions(20)->ComputeStatistics("best", best);
    benchmark::RegisterBenchmark(("inprocess/" + n).c_str(), BM_InProcess, i)
        ->UseRealTime()->MinTime(0.3)->Repetitions(5)->ComputeStatistics("best", best)
        ->Unit(benchmark::kMillisecond);
  }
  // Random interleaving of the repetitions unless the command line decides.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  for (char* a : args)
    if (std::string(a).rfind("--benchmark_enable_random_interleaving", 0) == 0) given = true;
  if (!given) args.insert(args.begin() + 1, interleave);
  args.push_back(nullptr);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-14s %10s %10s %8s\n", "input", "ecpp MB/s", "mcpp MB/s", "ratio");
  for (const Input& in : g_inputs) {
    double e = reporter.rates.count("ecpp/" + in.name) ? reporter.rates["ecpp/" + in.name] : 0;
    double m = reporter.rates.count("mcpp/" + in.name) ? reporter.rates["mcpp/" + in.name] : 0;
    if (m > 0)
      std::printf("%-14s %10.2f %10.2f %8.1f\n", in.name.c_str(), e / 1e6, m / 1e6, e / m);
    else
      std::printf("%-14s %10.2f %10s %8s\n", in.name.c_str(), e / 1e6, "-", "-");
  }
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
  benchmark::Shutdown();
  return 0;
}
