// Sections of generated files, each run through ecpp-sem (preprocessing,
// parse and semantic pass, one process per run) beside
// g++ -std=c++98 -fsyntax-only on the same file in the same run, best of
// three each. Printed per size: both times, the ratio to g++ (target at
// most 1.0 unless the section sets another) and the time per unit; per section the per-unit time at the
// largest size over that at the smallest (target at most 1.5).
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BestOfThree.h"

namespace sem_peer {

struct Section {
  const char* name;
  const char* unit;
  std::vector<int> sizes;
  std::function<void(std::ofstream&, int)> write;
  const char* options = "";  // more ecpp-sem options
  double ratioTarget = 1.0;  // the largest ratio to g++ the section aims at
};

inline double bestSeconds(const std::string& command) { return bestOfThreeSeconds(command); }

// Writes each file into a fresh temporary folder named after `tag`, runs
// both sides and prints the figures.
inline int runSections(const std::string& ecppSem, const std::vector<Section>& sections, const std::string& tag) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / (tag + "-" + std::to_string(getpid()));
  fs::create_directories(folder);
  double worstRatio = 0, bestRatio = 1e9;
  for (const Section& section : sections) {
    double firstPerUnit = 0, lastPerUnit = 0;
    for (int n : section.sizes) {
      fs::path file = folder / (std::string(section.name) + std::to_string(n) + ".c");
      {
        std::ofstream out(file);
        section.write(out, n);
      }
      double ours = bestSeconds(ecppSem + " " + section.options + " " + file.string() + " > /dev/null 2>&1");
      double peer = bestSeconds("g++ -std=c++98 -fsyntax-only -x c++ " + file.string() + " > /dev/null 2>&1");
      if (ours < 0 || peer <= 0) {
        std::printf("%-12s %7d: a run failed (ecpp-sem %s, g++ %s)\n", section.name, n, ours < 0 ? "failed" : "ok",
                    peer <= 0 ? "failed" : "ok");
        continue;
      }
      double ratio = ours / peer;
      worstRatio = ratio > worstRatio ? ratio : worstRatio;
      bestRatio = ratio < bestRatio ? ratio : bestRatio;
      double perUnit = ours / n * 1e6;
      if (firstPerUnit == 0) firstPerUnit = perUnit;
      lastPerUnit = perUnit;
      std::printf("%-12s %7d: ecpp-sem %8.3f s, g++ %8.3f s, ratio %.3f (target at most %.1f), %.2f us a %s\n",
                  section.name, n, ours, peer, ratio, section.ratioTarget, perUnit, section.unit);
    }
    if (firstPerUnit > 0 && section.sizes.size() > 1)
      std::printf("%-12s per %s at %d over %d: %.2f (target at most 1.5)\n", section.name, section.unit,
                  section.sizes.back(), section.sizes.front(), lastPerUnit / firstPerUnit);
  }
  if (worstRatio > 0) std::printf("ratio to g++: largest %.3f, smallest %.3f\n", worstRatio, bestRatio);
  fs::remove_all(folder);
  return 0;
}

}  // namespace sem_peer
