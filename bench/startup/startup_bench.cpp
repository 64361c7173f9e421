// Start-up budget: from starting the program to its first drawn title frame, under 300 ms.
// Each sample starts the real program headless for one frame and times the whole process
// (start-up, one drawn frame, shut-down), so the measured time bounds the budgeted one
// from above: caches, sheets and the saved record are all cold, as for a player.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/budget.h"

extern char** environ;

namespace {

double run_once_ms() {
    std::string program = RAINFOLD_APP_PATH;
    std::vector<std::string> args = {program, "--headless", "--frames",
                                     "1",     "--data",     RAINFOLD_BENCH_DATA_DIR};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    std::vector<double> samples;
    for (auto _ : state) {
        double ms = run_once_ms();
        if (ms < 0) {
            state.SkipWithError("the program did not start and end cleanly");
            return;
        }
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    bench::Percentiles p = bench::percentiles(samples);
    state.counters["median_ms"] = p.median;
    bench::record_budget("startup_to_first_frame", p.median, 300.0, "ms");
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
