// Rainfold beside its peers. The machines are shared, so CPU is budgeted as a ratio to ltris
// in the same run (tools/peers/peers.sh: the programs side by side under one Xvfb, 20 s, three
// rounds; each budget takes the median of the rounds):
//   idle_title_cpu_vs_ltris_1080x1920   Rainfold idle on its title at 1080 x 1920 over ltris
//                                       idle on its menu, at most 1.0
//   busy_screen_cpu_vs_ltris_demo_450x800, _1080x1920
//                                       the busiest screen (an Unblock game with its board
//                                       nearly full, ghosts, rising rows and particles:
//                                       rainfold-busy-play) over ltris playing its demo, at
//                                       most 1.0 at 450 x 800 and 2.0 at 1080 x 1920
//   windowed_first_frame_vs_ltris       from start to the first frame shown, as the X server
//                                       shows it, over ltris's, at most 1.2 (450 x 800)
//   title_resident_memory               on the title at 450 x 800, at most 28 MB
//   unblock_play_resident_memory        in the busy Unblock game at 450 x 800, at most 45 MB
// Needs ltris, quadrapassel, Xvfb and xdotool (`make peers` installs them); without them it
// says so and records nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/budget.h"

namespace {

struct Round {
    std::map<std::string, double> cpu, rss, first;
};

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One run of tools/peers/peers.sh; the rounds it measured, by number.
std::map<int, Round> measure(const std::string& options, std::string& output) {
    const std::string command = std::string(RAINFOLD_SOURCE_DIR) +
                                "/tools/peers/peers.sh --raw --rounds 3 --idle 20 " + options +
                                " " + RAINFOLD_BUILD_DIR + " 2>&1";
    std::map<int, Round> rounds;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return rounds;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        output += line;
        std::istringstream in(line);
        std::string word, name, first;
        int round = 0;
        double cpu = 0, rss = 0;
        // round <n> <program> cpu <percent> rss_mb <MB> first_ms <ms>
        if (!(in >> word >> round >> name) || word != "round") continue;
        in >> word >> cpu >> word >> rss >> word >> first;
        rounds[round].cpu[name] = cpu;
        rounds[round].rss[name] = rss;
        rounds[round].first[name] = first == "none" ? -1 : std::atof(first.c_str());
    }
    return rounds;
}

struct Medians {
    double cpu_ratio = -1, rss = -1, first_ratio = -1;
};

Medians medians(std::map<int, Round>& rounds) {
    std::vector<double> ratio, rss, first;
    for (auto& [n, r] : rounds) {
        if (!r.cpu.count("rainfold") || !r.cpu.count("ltris")) continue;
        // A peer that used no measurable CPU counts as one clock tick (1/100 s) in the 20 s:
        // 0.05 %.
        const double ltris = std::max(r.cpu["ltris"], 0.05);
        ratio.push_back(r.cpu["rainfold"] / ltris);
        rss.push_back(r.rss["rainfold"]);
        if (r.first["rainfold"] >= 0 && r.first["ltris"] > 0)
            first.push_back(r.first["rainfold"] / r.first["ltris"]);
    }
    return {median(ratio), median(rss), median(first)};
}

void BM_BesideThePeers(benchmark::State& state) {
    std::string output;
    Medians title, title_large, busy, busy_large;
    for (auto _ : state) {
        auto rounds = measure("--window 450x800", output);
        title = medians(rounds);
        rounds = measure("--window 1080x1920", output);
        title_large = medians(rounds);
        rounds = measure("--busy --window 450x800", output);
        busy = medians(rounds);
        rounds = measure("--busy --window 1080x1920", output);
        busy_large = medians(rounds);
    }
    if (title.cpu_ratio < 0 || title_large.cpu_ratio < 0 || busy.cpu_ratio < 0 ||
        busy_large.cpu_ratio < 0) {
        std::fprintf(stderr, "peers benchmark: no measurement (make peers installs the peers)\n%s",
                     output.c_str());
        state.SkipWithError("no measurement");
        return;
    }
    state.counters["idle_cpu_ratio_1080x1920"] = title_large.cpu_ratio;
    state.counters["busy_cpu_ratio_450x800"] = busy.cpu_ratio;
    state.counters["busy_cpu_ratio_1080x1920"] = busy_large.cpu_ratio;
    bench::record_budget("idle_title_cpu_vs_ltris_1080x1920", title_large.cpu_ratio, 1.0, "ratio");
    bench::record_budget("busy_screen_cpu_vs_ltris_demo_450x800", busy.cpu_ratio, 1.0, "ratio");
    bench::record_budget("busy_screen_cpu_vs_ltris_demo_1080x1920", busy_large.cpu_ratio, 2.0,
                         "ratio");
    bench::record_budget("title_resident_memory", title.rss, 28, "MB");
    bench::record_budget("unblock_play_resident_memory", busy.rss, 45, "MB");
    if (title.first_ratio >= 0)
        bench::record_budget("windowed_first_frame_vs_ltris", title.first_ratio, 1.2, "ratio");
}
BENCHMARK(BM_BesideThePeers)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
