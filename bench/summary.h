#pragma once
// Shared by the benchmark programs: a console reporter that also keeps each run's time, and
// the summary rows that scripts/bench gathers into one table. A row is printed as
//   ROW | figure | target | measured | command |
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

/// Prints Google Benchmark's usual table and remembers each run's mean time per iteration.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0 || r.run_type != Run::RT_Iteration) continue;
      Kept k;
      k.realNs = r.real_accumulated_time / static_cast<double>(r.iterations) * 1e9;
      for (const auto& [name, counter] : r.counters) k.counters[name] = counter.value;
      kept[r.run_name.function_name] = k;  // without "/min_time:..." and the like
    }
  }
  struct Kept {
    double realNs = 0;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Kept> kept;
};

inline void row(const std::string& figure, const std::string& target, const std::string& measured,
                const std::string& command) {
  std::printf("ROW | %s | %s | %s | `%s` |\n", figure.c_str(), target.c_str(), measured.c_str(), command.c_str());
  std::fflush(stdout);
}

inline std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace bench
