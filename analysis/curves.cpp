#include "curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

void add_logged_run(SettingRuns& runs, std::string seed, const std::vector<long long>& evaluations,
                    std::vector<double> best_so_far, long long end) {
    std::size_t log = runs.logs.size();
    const std::size_t last = runs.runs.empty() ? 0 : runs.runs.back().log;
    if (!runs.runs.empty() && runs.logs[last] == evaluations) {
        log = last;
    } else {
        const auto same = std::find(runs.logs.begin(), runs.logs.end(), evaluations);
        log = static_cast<std::size_t>(same - runs.logs.begin());
        if (same == runs.logs.end()) {
            runs.logs.push_back(evaluations);
        }
    }
    runs.runs.push_back({std::move(seed), log, std::move(best_so_far), end});
}

long long budget_of(const SettingRuns& runs) {
    long long budget = 0;
    for (const Run& run : runs.runs) {
        budget = std::max(budget, run.end);
    }
    return budget;
}

std::vector<long long> setting_points(const SettingRuns& runs) {
    std::vector<long long> points;
    for (const std::vector<long long>& log : runs.logs) {
        points.insert(points.end(), log.begin(), log.end());
    }
    if (runs.logs.size() > 1) {
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
    }
    const long long budget = budget_of(runs);
    if (points.empty() || points.back() < budget) {
        points.push_back(budget);
    }
    return points;
}

std::vector<long long> drawn_points(const SettingRuns& runs) {
    std::vector<long long> points = setting_points(runs);
    if (runs.logs.size() <= 1 || points.size() <= kMostDrawnPoints) {
        return points;
    }
    const double first = std::log(static_cast<double>(std::max(1LL, points.front())));
    const double last = std::log(static_cast<double>(points.back()));
    std::vector<long long> drawn;
    for (std::size_t k = 0; k < kMostDrawnPoints; ++k) {
        const double wanted =
            std::exp(first + (last - first) * static_cast<double>(k) / (kMostDrawnPoints - 1));
        const auto at = std::lower_bound(points.begin(), points.end(),
                                         static_cast<long long>(std::floor(wanted)));
        const long long point = at == points.end() ? points.back() : *at;
        if (drawn.empty() || drawn.back() < point) {
            drawn.push_back(point);
        }
    }
    if (drawn.front() != points.front()) {
        drawn.insert(drawn.begin(), points.front());
    }
    if (drawn.back() != points.back()) {
        drawn.push_back(points.back());
    }
    return drawn;
}

RunsAlong::RunsAlong(const SettingRuns& runs)
    : runs_(runs),
      next_(runs.runs.size(), 0),
      values_(runs.runs.size(), std::numeric_limits<double>::infinity()) {}

const std::vector<double>& RunsAlong::at(long long evaluations) {
    for (std::size_t r = 0; r < runs_.runs.size(); ++r) {
        const Run& run = runs_.runs[r];
        const std::vector<long long>& logged = evaluations_of(runs_, run);
        std::size_t& next = next_[r];
        while (next < run.best_so_far.size() && logged[next] <= evaluations) {
            values_[r] = run.best_so_far[next++];
        }
    }
    return values_;
}

bool continues(const SettingRuns& earlier, const SettingRuns& later) {
    if (earlier.runs.size() != later.runs.size() || budget_of(earlier) >= budget_of(later)) {
        return false;
    }
    for (std::size_t r = 0; r < earlier.runs.size(); ++r) {
        const Run& a = earlier.runs[r];
        const Run& b = later.runs[r];
        const std::vector<long long>& first = evaluations_of(earlier, a);
        const std::vector<long long>& then = evaluations_of(later, b);
        if (a.seed != b.seed || a.end > b.end || a.best_so_far.size() > b.best_so_far.size() ||
            !std::equal(first.begin(), first.end(), then.begin()) ||
            !std::equal(a.best_so_far.begin(), a.best_so_far.end(), b.best_so_far.begin())) {
            return false;
        }
    }
    return true;
}

bool same_runs(const SettingRuns& a, const SettingRuns& b) {
    if (a.runs.size() != b.runs.size()) {
        return false;
    }
    for (std::size_t r = 0; r < a.runs.size(); ++r) {
        const Run& one = a.runs[r];
        const Run& other = b.runs[r];
        if (one.seed != other.seed || one.end != other.end ||
            one.best_so_far != other.best_so_far ||
            evaluations_of(a, one) != evaluations_of(b, other)) {
            return false;
        }
    }
    return true;
}

bool paired_by_seed(const std::vector<const SettingRuns*>& group) {
    for (const SettingRuns* runs : group) {
        if (runs->runs.size() != group.front()->runs.size()) {
            return false;
        }
        for (std::size_t r = 0; r < runs->runs.size(); ++r) {
            if (runs->runs[r].seed != group.front()->runs[r].seed) {
                return false;
            }
        }
    }
    return true;
}
