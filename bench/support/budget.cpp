/*
 * Turns benchmark samples into a median and a p99, and keeps named budgets in one process-wide
 * list until they are printed. Recording only stores the numbers; they are compared with their
 * limits at printing.
 */
#include "bench/support/budget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace bench {
namespace {
struct Budget {
    double measured;
    double limit;
    std::string unit;
};
// Ordered by first record so the output follows the benchmarks' order.
std::vector<std::pair<std::string, Budget>>& budgets() {
    static std::vector<std::pair<std::string, Budget>> all;
    return all;
}
}  // namespace

Percentiles percentiles(std::vector<double>& samples) {
    Percentiles p;
    if (samples.empty()) return p;
    std::sort(samples.begin(), samples.end());
    // Nearest rank counts from 1 and is then shifted to an index: with 15 samples the median is
    // ceil(7.5) = 8, so index 7, and p99 is ceil(14.85) = 15, so index 14, the largest.
    auto rank = [&](double q) {
        size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(samples.size())));
        return samples[std::min(samples.size() - 1, i == 0 ? 0 : i - 1)];
    };
    p.median = rank(0.5);
    p.p99 = rank(0.99);
    return p;
}

void record_budget(const std::string& name, double measured, double limit,
                   const std::string& unit) {
    for (auto& [n, b] : budgets()) {
        if (n == name) {
            b = Budget{measured, limit, unit};
            return;
        }
    }
    budgets().emplace_back(name, Budget{measured, limit, unit});
}

int print_budgets() {
    int over = 0;
    for (const auto& [name, b] : budgets()) {
        // A value equal to its limit still passes.
        bool ok = b.measured <= b.limit;
        if (!ok) ++over;
        std::printf("budget %s %.3f %.3f %s %s\n", name.c_str(), b.measured, b.limit,
                    b.unit.c_str(), ok ? "ok" : "over");
    }
    std::fflush(stdout);
    return over;
}

}  // namespace bench
