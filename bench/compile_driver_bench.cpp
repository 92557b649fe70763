// The compile driver beside the host C compiler it drives, best of three:
// - one C file compiled through Convert (host back end: the library's
//   reset, the directives, the installation check, then cc -c) beside the
//   same cc run started directly, 20 times each;
// - the work of a call without a tool run (an illegal directive after the
//   reset and the parse), per call, as a share of one direct cc run;
// - the directive parse of 1 000 and of 100 000 arguments, per argument, to
//   show that it grows linearly.
// The installation check needs a Keil root: a registry file of the bench's
// own names one with the PE test file of the tool tests as C51.EXE.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Converter/driver/Convert.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

double bestSeconds(const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

int convert(std::vector<std::string> texts) {
  texts.insert(texts.begin(), "quillon");
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  return Convert(static_cast<int>(argv.size()), argv.data(), false);
}

int runCc(const std::string& source, const std::string& object) {
  std::vector<std::string> texts = {"cc", "-c", source, "-o", object};
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, "cc", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("norvane-driver-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "keil/C51/BIN");
  fs::copy_file(std::string(NORVANE_SOURCE_DIR) + "/Converter/driver/tests/fixtures/pe/c51-623-pe32.exe",
                folder / "keil/C51/BIN/C51.EXE");
  fs::resize_file(folder / "keil/C51/BIN/C51.EXE", 737280);
  std::ofstream(folder / "registry.ini") << "[Software\\Keil\\\xC2\xB5Vision2]\nPath=" << (folder / "keil").string()
                                         << "\n";
  ::setenv("NORVANE_REGISTRY", (folder / "registry.ini").c_str(), 1);
  std::ofstream(folder / "unit.c") << "int twice(int x) { return 2 * x; }\nint thrice(int x) { return 3 * x; }\n";
  fs::current_path(folder);
  std::fclose(stderr);  // the refused directives' lines are not the bench's output

  const int runs = 20;
  const double ours = bestSeconds([&] {
    for (int i = 0; i < runs; ++i) convert({"-BE:VC60", "unit.c"});
  });
  const double peer = bestSeconds([&] {
    for (int i = 0; i < runs; ++i) runCc("unit.c", "unit.o");
  });
  std::printf("compile one C file   ours %7.2f ms/call   peer cc %7.2f ms/run   ratio %.2f\n", ours / runs * 1e3,
              peer / runs * 1e3, ours / peer);

  const int calls = 500;
  const double bare = bestSeconds([&] {
    for (int i = 0; i < calls; ++i) convert({"-BE:VC60", "-Q"});
  });
  std::printf("call without a tool  ours %7.3f ms/call   peer cc %7.2f ms/run   ratio %.3f\n", bare / calls * 1e3,
              peer / runs * 1e3, (bare / calls) / (peer / runs));

  auto parse = [](int count) {
    std::vector<std::string> args = {"-BE:VC60"};
    for (int i = 0; i < count; ++i) args.push_back("-DMACRO" + std::to_string(i) + "=1");
    args.push_back("-Q");
    return bestSeconds([&] { convert(args); });
  };
  const double small = parse(1000);
  const double large = parse(100000);
  std::printf("directive parse      1k args %7.2f us/arg   100k args %7.2f us/arg   ratio %.2f\n", small / 1000 * 1e6,
              large / 100000 * 1e6, (large / 100000) / (small / 1000));

  fs::current_path(fs::temp_directory_path());
  fs::remove_all(folder);
  return 0;
}
