// A console reporter that also keeps, per benchmark ("name/args"), the
// fastest real time of one iteration in nanoseconds: the figure least
// disturbed by other work on the machine, for the ratios a bench prints;
// and beside it the fastest processor time of the benchmark's thread, which
// a loaded machine moves less still.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class FastestReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name + "/" + run.run_name.args;
      double unit = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      keepLeast(times_, name, run.GetAdjustedRealTime() * unit);
      keepLeast(cpuTimes_, name, run.GetAdjustedCPUTime() * unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The fastest time of `name` in nanoseconds, 0 when it did not run.
  double Fastest(const std::string& name) const { return least(times_, name); }
  // The least processor time of `name` in nanoseconds, 0 when it did not run.
  double FastestCpu(const std::string& name) const { return least(cpuTimes_, name); }

 private:
  static void keepLeast(std::map<std::string, double>& times, const std::string& name, double time) {
    auto found = times.find(name);
    if (found == times.end() || time < found->second) times[name] = time;
  }
  static double least(const std::map<std::string, double>& times, const std::string& name) {
    auto found = times.find(name);
    return found != times.end() ? found->second : 0.0;
  }

  std::map<std::string, double> times_;
  std::map<std::string, double> cpuTimes_;
};
