#include "compare.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>

namespace {
// Runs that reached the target first, by evaluations to success; then by final best-so-far.
std::pair<int, double> rank_key(const RunOutcome& outcome) {
    return outcome.succeeded ? std::make_pair(0, static_cast<double>(outcome.evaluations_used))
                             : std::make_pair(1, outcome.final_best);
}
}  // namespace

double rank_sum_p_value(const std::vector<RunOutcome>& a, const std::vector<RunOutcome>& b) {
    std::vector<std::pair<std::pair<int, double>, bool>> runs;  // key, from a
    for (const RunOutcome& outcome : a) {
        runs.push_back({rank_key(outcome), true});
    }
    for (const RunOutcome& outcome : b) {
        runs.push_back({rank_key(outcome), false});
    }
    std::sort(runs.begin(), runs.end());
    const double n = runs.size();
    double rank_sum_a = 0;
    double tie_term = 0;  // the sum of t^3 - t over groups of t tied runs
    for (std::size_t first = 0; first < runs.size();) {
        std::size_t end = first;
        while (end < runs.size() && runs[end].first == runs[first].first) {
            ++end;
        }
        const double ties = end - first;
        const double mean_rank = (first + 1 + end) / 2.0;
        for (std::size_t k = first; k < end; ++k) {
            rank_sum_a += runs[k].second ? mean_rank : 0;
        }
        tie_term += ties * ties * ties - ties;
        first = end;
    }
    const double n_a = a.size();
    const double n_b = b.size();
    const double u = rank_sum_a - n_a * (n_a + 1) / 2;
    const double variance = n_a * n_b / 12 * ((n + 1) - tie_term / (n * (n - 1)));
    if (!(variance > 0)) {
        return 1;
    }
    const double z = std::max(0.0, std::fabs(u - n_a * n_b / 2) - 0.5) / std::sqrt(variance);
    return std::min(1.0, std::erfc(z / std::sqrt(2.0)));
}

std::vector<double> holm_correction(const std::vector<double>& p_values) {
    std::vector<std::size_t> order(p_values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return p_values[x] < p_values[y]; });
    std::vector<double> corrected(p_values.size());
    double running = 0;  // corrected values never fall along the order
    for (std::size_t step = 0; step < order.size(); ++step) {
        const double scaled = (order.size() - step) * p_values[order[step]];
        running = std::max(running, std::min(1.0, scaled));
        corrected[order[step]] = running;
    }
    return corrected;
}

std::vector<std::size_t> settings_by_rank(const std::vector<SettingSummary>& summaries) {
    std::vector<std::size_t> order(summaries.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](std::size_t s) {
        return std::make_tuple(summaries[s].ert, -summaries[s].success_rate,
                               summaries[s].final_median);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return key(x) < key(y); });
    return order;
}

std::size_t best_setting(const std::vector<SettingSummary>& summaries) {
    return settings_by_rank(summaries).front();
}

std::vector<Comparison> compare_with_best(const std::vector<std::vector<RunOutcome>>& outcomes,
                                          const std::vector<SettingSummary>& summaries) {
    const std::size_t best = best_setting(summaries);
    std::vector<std::size_t> others;
    std::vector<double> p_values;
    for (std::size_t s = 0; s < outcomes.size(); ++s) {
        if (s != best) {
            others.push_back(s);
            p_values.push_back(rank_sum_p_value(outcomes[s], outcomes[best]));
        }
    }
    const std::vector<double> corrected = holm_correction(p_values);
    std::vector<Comparison> comparisons(outcomes.size());
    comparisons[best] = {"best", std::numeric_limits<double>::quiet_NaN()};
    for (std::size_t k = 0; k < others.size(); ++k) {
        comparisons[others[k]] = {corrected[k] < 0.05 ? "worse" : "not distinguishable",
                                  corrected[k]};
    }
    return comparisons;
}
