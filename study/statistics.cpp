#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

double quantile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double h = (sorted.size() - 1) * p;
    const std::size_t below = static_cast<std::size_t>(std::floor(h));
    // Equal neighbours and whole h need no interpolation, which also keeps infinities.
    if (below + 1 >= sorted.size() || h == below || sorted[below] == sorted[below + 1]) {
        return sorted[below];
    }
    return sorted[below] + (h - below) * (sorted[below + 1] - sorted[below]);
}

bool reaches_target(double best_so_far, double known_minimum, double target) {
    const double slack = 1e-9 * std::max(1.0, std::fabs(known_minimum));
    return best_so_far - known_minimum <= target + slack;
}

double expected_running_time(const std::vector<RunOutcome>& outcomes) {
    long long evaluations = 0;
    int successes = 0;
    for (const RunOutcome& outcome : outcomes) {
        evaluations += outcome.evaluations_used;
        successes += outcome.succeeded ? 1 : 0;
    }
    if (successes == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return static_cast<double>(evaluations) / successes;
}

SettingSummary summarise_setting(const std::vector<RunOutcome>& outcomes) {
    std::vector<double> first_successes;
    std::vector<double> finals;
    for (const RunOutcome& outcome : outcomes) {
        if (outcome.succeeded) {
            first_successes.push_back(outcome.first_success_generation);
        }
        finals.push_back(outcome.final_best);
    }
    std::sort(first_successes.begin(), first_successes.end());
    std::sort(finals.begin(), finals.end());
    SettingSummary summary;
    summary.runs = static_cast<int>(outcomes.size());
    summary.successes = static_cast<int>(first_successes.size());
    summary.success_rate =
        summary.runs > 0 ? static_cast<double>(summary.successes) / summary.runs : 0;
    summary.ert = expected_running_time(outcomes);
    summary.first_success_q1 = quantile(first_successes, 0.25);
    summary.first_success_median = quantile(first_successes, 0.5);
    summary.first_success_q3 = quantile(first_successes, 0.75);
    summary.final_min = quantile(finals, 0);
    summary.final_q1 = quantile(finals, 0.25);
    summary.final_median = quantile(finals, 0.5);
    summary.final_q3 = quantile(finals, 0.75);
    summary.final_max = quantile(finals, 1);
    return summary;
}

Interval wilson_interval(int successes, int runs) {
    const double z = 1.959963984540054;  // the 97.5% point of the standard normal
    const double n = runs;
    const double rate = successes / n;
    const double shrink = 1 + z * z / n;
    const double centre = (rate + z * z / (2 * n)) / shrink;
    const double half = z / shrink * std::sqrt(rate * (1 - rate) / n + z * z / (4 * n * n));
    // At 0 and at n successes one bound is exact, free of rounding.
    return {successes == 0 ? 0 : centre - half, successes == runs ? 1 : centre + half};
}

unsigned long long seed_of(std::string_view text, unsigned long long hash) {
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

namespace {
// Uniform indices below count (at most 2^32) from the engine's raw output, whose sequence the
// standard fixes: each 64-bit draw gives two 32-bit halves, each mapped by Lemire's
// multiply-and-shift with rejection, so the draws are the same on every platform and library.
struct IndexSource {
    IndexSource(unsigned long long seed, std::uint64_t count)
        : engine(seed), count(count), rejected_below((0x100000000u - count) % count) {}

    std::mt19937_64 engine;
    std::uint64_t count;
    std::uint64_t rejected_below;  // 2^32 mod count: the products whose low half lies below it
    std::uint64_t spare = 0;
    bool has_spare = false;

    std::uint64_t next_half() {
        if (has_spare) {
            has_spare = false;
            return spare;
        }
        const std::uint64_t draw = engine();
        spare = draw >> 32;
        has_spare = true;
        return draw & 0xFFFFFFFFu;
    }
    std::size_t next() {
        std::uint64_t product = next_half() * count;
        while ((product & 0xFFFFFFFFu) < rejected_below) {
            product = next_half() * count;
        }
        return static_cast<std::size_t>(product >> 32);
    }
};
}  // namespace

Interval ert_bootstrap_interval(const std::vector<RunOutcome>& outcomes, unsigned long long seed) {
    std::vector<long long> evaluations(outcomes.size());
    std::vector<int> succeeded(outcomes.size());
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
        evaluations[k] = outcomes[k].evaluations_used;
        succeeded[k] = outcomes[k].succeeded;
    }
    IndexSource draws(seed, outcomes.size());
    std::vector<double> erts(kBootstrapResamples);
    for (double& ert : erts) {
        long long total = 0;
        long long successes = 0;
        for (std::size_t k = 0; k < outcomes.size(); ++k) {
            const std::size_t drawn = draws.next();
            total += evaluations[drawn];
            successes += succeeded[drawn];
        }
        ert = successes == 0 ? std::numeric_limits<double>::infinity()
                             : static_cast<double>(total) / successes;
    }
    std::sort(erts.begin(), erts.end());
    return {quantile(erts, 0.025), quantile(erts, 0.975)};
}
