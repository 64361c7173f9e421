// Shared main for every benchmark program: runs Google Benchmark, then prints the budgets.
#include <benchmark/benchmark.h>

#include "bench/support/budget.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::print_budgets();
    // A budget over its limit is reported on its line, not by the exit status, so that
    // one slow machine does not hide the other measurements.
    return 0;
}
