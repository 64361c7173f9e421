// Budget reporting for benchmarks. A benchmark measures per-call samples, then
// records a budget; after all benchmarks ran, bench_main prints one line per
// budget: "budget <name> <measured> <limit> <unit> ok|over".
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Percentiles {
    double median = 0;
    double p99 = 0;
};

// Median and 99th percentile of the samples (nearest-rank); the samples are reordered.
Percentiles percentiles(std::vector<double>& samples);

// Records a budget to print at the end of the run. The last record of a name wins,
// so a benchmark that Google Benchmark runs several times reports its final run.
void record_budget(const std::string& name, double measured, double limit, const std::string& unit);

// Prints every recorded budget line; returns the number of budgets over their limit.
int print_budgets();

}  // namespace bench
