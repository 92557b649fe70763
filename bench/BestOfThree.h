// The wall-clock time of a command run as a child process (a shell command
// line), best of three runs; -1 when a run fails. The process benchmarks
// that set this system beside a peer compiler share it.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

inline double bestOfThreeSeconds(const std::string& command) {
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) return -1;
    if (best < 0 || seconds < best) best = seconds;
  }
  return best;
}

// The wall-clock time of a call in this process, best of three runs; -1
// when a run answers false.
inline double bestOfThreeCall(const std::function<bool()>& run) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!run()) return -1;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (best < 0 || seconds < best) best = seconds;
  }
  return best;
}

// The processor time (user and system) of a command's child processes,
// best of three runs; -1 when a run fails. A loaded machine moves it much
// less than the wall-clock time.
inline double bestOfThreeProcessorSeconds(const std::string& command) {
  auto children = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    double before = children();
    if (std::system(command.c_str()) != 0) return -1;
    double seconds = children() - before;
    if (best < 0 || seconds < best) best = seconds;
  }
  return best;
}
