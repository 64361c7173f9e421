// Budgets of the placement search, which runs synchronously inside a spawn or a touch:
// one full planning run (init, seach_all_pos, pack_all_pos) and one route search with route
// extraction, each at most 50 us at the 99th percentile per call. Samples are single calls
// over the whole corpus (every board with every kind of piece at its spawn place), one after the
// other, so that like in play no call finds the previous call's board in the cache. On a shared
// machine a lost time slice lands in a sample; bench/README.md gives instruction counts, which
// do not depend on the load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/search/search_corpus.h"
#include "bench/support/budget.h"
#include "game/search/a_star.h"
#include "game/search/one_touch_block.h"

namespace {

constexpr double kBudgetUs = 50.0;

struct Goal {
    size_t situation;
    Result_node placement;
};

std::vector<search_corpus::Situation>& corpus() {
    static std::vector<search_corpus::Situation> all = search_corpus::build();
    return all;
}

// Kept out of line so that callgrind can count the instructions of exactly one call
// (see bench/README.md).
[[gnu::noinline]] int plan_once(one_touch_block& planner, search_corpus::Situation& s) {
    planner.plan(&s.board, &s.piece);
    return planner.page_count;
}

[[gnu::noinline]] size_t route_once(search_corpus::Situation& s, const Result_node& goal,
                                    std::vector<polar_coor>& cells, std::vector<Rotation>& turns) {
    A_star* a = A_star::getInstance();
    a->init(&s.board, &s.piece, goal.position, goal.rotation);
    cells.clear();
    turns.clear();
    if (a->a_star()) a->get_route(cells, turns);
    return cells.size();
}

// Every suggestion of page 0 of every situation, except one at the spawn place itself (the play
// scene never asks for that walk).
std::vector<Goal>& goals() {
    static std::vector<Goal> all = [] {
        std::vector<Goal> out;
        one_touch_block planner;
        for (size_t i = 0; i < corpus().size(); ++i) {
            plan_once(planner, corpus()[i]);
            for (int k = 0; k < planner.per_page; ++k) {
                const Result_node& r = planner.pages[0][k];
                if (!r.empty() && !(r.position == corpus()[i].piece.position))
                    out.push_back({i, r});
            }
        }
        return out;
    }();
    return all;
}

double micros(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void report(benchmark::State& state, std::vector<double>& samples, const char* name) {
    const bench::Percentiles p = bench::percentiles(samples);
    state.counters["median_us"] = p.median;
    state.counters["p99_us"] = p.p99;
    state.counters["calls"] = static_cast<double>(samples.size());
    bench::record_budget(name, p.p99, kBudgetUs, "us");
}

template <class Call>
double time_us(Call&& call) {
    const auto t0 = std::chrono::steady_clock::now();
    call();
    return micros(std::chrono::steady_clock::now() - t0);
}

void BM_PlannerRun(benchmark::State& state) {
    auto& situations = corpus();
    one_touch_block planner;
    std::vector<double> samples;
    samples.reserve(situations.size() * 64);
    for (auto _ : state) {
        for (auto& s : situations) {
            samples.push_back(time_us([&] { benchmark::DoNotOptimize(plan_once(planner, s)); }));
        }
    }
    report(state, samples, "planner_run_p99");
}
BENCHMARK(BM_PlannerRun)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RouteSearch(benchmark::State& state) {
    auto& situations = corpus();
    auto& all_goals = goals();
    std::vector<polar_coor> cells;
    std::vector<Rotation> turns;
    cells.reserve(64);
    turns.reserve(64);
    std::vector<double> samples;
    samples.reserve(all_goals.size() * 64);
    for (auto _ : state) {
        for (const Goal& g : all_goals) {
            samples.push_back(time_us([&] {
                benchmark::DoNotOptimize(
                    route_once(situations[g.situation], g.placement, cells, turns));
            }));
        }
    }
    report(state, samples, "route_search_p99");
}
BENCHMARK(BM_RouteSearch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
