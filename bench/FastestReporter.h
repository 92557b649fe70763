// A console reporter that also keeps, per benchmark ("name/args"), the
// fastest real time of one iteration in nanoseconds: the figure least
// disturbed by other work on the machine, for the ratios a bench prints.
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
      double time = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      auto found = times_.find(name);
      if (found == times_.end() || time < found->second) times_[name] = time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The fastest time of `name` in nanoseconds, 0 when it did not run.
  double Fastest(const std::string& name) const {
    auto found = times_.find(name);
    return found != times_.end() ? found->second : 0.0;
  }

 private:
  std::map<std::string, double> times_;
};
