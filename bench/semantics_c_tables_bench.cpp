// Brace-initialised tables through the whole front of the translator:
// ecpp-sem (preprocessing, parse and semantic pass, one process per run)
// beside g++ -std=c++98 -fsyntax-only on the same generated file in the same
// run, best of three each: a "code unsigned char" table of 6 554 and of
// 65 536 entries, sixteen values a line. Printed: both times, the ratio to
// g++ (target at most 1.0), the time per element, and the time per element
// at the largest size over that at the smallest (target at most 1.5); then
// both sides' processor time and its ratio, which a loaded machine moves
// less.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BestOfThree.h"

namespace fs = std::filesystem;

namespace {

void table(std::ofstream& out, int n) {
  out << "code unsigned char table[" << n << "] = {\n";
  for (int i = 0; i < n; ++i) out << ((i * 37 + 11) & 255) << (i + 1 < n ? (i % 16 == 15 ? ",\n" : ", ") : "\n");
  out << "};\n";
}

}  // namespace

int main() {
  const int sizes[] = {6554, 65536};
  fs::path folder = fs::temp_directory_path() / ("semantics-c-tables-" + std::to_string(getpid()));
  fs::create_directories(folder);
  double firstPerElement = 0, lastPerElement = 0;
  for (int n : sizes) {
    fs::path file = folder / ("table" + std::to_string(n) + ".c");
    {
      std::ofstream out(file);
      table(out, n);
    }
    std::string ecppSem = std::string(ECPP_SEM_PATH) + " " + file.string() + " > /dev/null 2>&1";
    std::string gxx = "g++ -std=c++98 -fsyntax-only -Dcode= -x c++ " + file.string() + " > /dev/null 2>&1";
    double ours = bestOfThreeSeconds(ecppSem);
    double peer = bestOfThreeSeconds(gxx);
    if (ours < 0 || peer <= 0) {
      std::printf("table %6d: a run failed (ecpp-sem %s, g++ %s)\n", n, ours < 0 ? "failed" : "ok",
                  peer <= 0 ? "failed" : "ok");
      continue;
    }
    double perElement = ours / n * 1e6;
    if (firstPerElement == 0) firstPerElement = perElement;
    lastPerElement = perElement;
    std::printf("table %6d: ecpp-sem %7.3f s, g++ %7.3f s, ratio %.3f (target at most 1.0), %.3f us an element\n", n,
                ours, peer, ours / peer, perElement);
    double oursCpu = bestOfThreeProcessorSeconds(ecppSem);
    double peerCpu = bestOfThreeProcessorSeconds(gxx);
    if (oursCpu > 0 && peerCpu > 0)
      std::printf("table %6d: processor time ecpp-sem %7.3f s, g++ %7.3f s, ratio %.3f\n", n, oursCpu, peerCpu,
                  oursCpu / peerCpu);
  }
  if (firstPerElement > 0)
    std::printf("per element at %d over %d: %.2f (target at most 1.5)\n", sizes[1], sizes[0],
                lastPerElement / firstPerElement);
  fs::remove_all(folder);
  return 0;
}
