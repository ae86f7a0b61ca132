#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

double quantile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double h = (sorted.size() - 1) * p;
    const std::size_t below = static_cast<std::size_t>(std::floor(h));
    if (below + 1 >= sorted.size()) {
        return sorted.back();
    }
    return sorted[below] + (h - below) * (sorted[below + 1] - sorted[below]);
}

bool reaches_target(double best_so_far, double known_minimum, double target) {
    const double slack = 1e-9 * std::max(1.0, std::fabs(known_minimum));
    return best_so_far - known_minimum <= target + slack;
}

std::vector<std::size_t> best_so_far_indices(const std::vector<double>& values) {
    std::vector<std::size_t> indices;
    for (std::size_t g = 0; g < values.size(); ++g) {
        indices.push_back(g == 0 || values[g] < values[indices.back()] ? g : indices.back());
    }
    return indices;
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
