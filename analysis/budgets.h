// Fixed budgets: what the settings of one objective and program reach within E evaluations,
// compared with the best of them by the best-so-far reached.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compare.h"
#include "targets.h"

// The budgets ascending, each once.
std::vector<long long> distinct_budgets(std::vector<long long> budgets);

// The setting's runs cut after their last logged point within budget evaluations (a run that
// ends earlier keeps its final best-so-far), success counted at target; empty when some run
// logs no point within it.
std::vector<RunOutcome> runs_within_budget(const SettingRuns& runs, double target,
                                           long long budget);

// What one setting reached within one budget.
struct BudgetResult {
    std::size_t setting = 0;  // its index in the group
    int runs = 0;
    int successes = 0;    // runs within the target by the budget
    double best_min = 0;  // quantiles of the best-so-far reached, as fitness values
    double best_q1 = 0;
    double best_median = 0;
    double best_q3 = 0;
    double best_max = 0;
    Comparison comparison;  // with the best of the group at this budget
};

// The group's settings whose runs all log a point within budget, their runs_within_budget
// compared as compare_with_best compares under a budget (names: the settings', for the order it
// takes them in), the quantiles of what they reached in the values' own direction (maximised:
// the negated values as they are, best_max the best). In the group's order; the runs are pointed
// at, not copied, as a group may hold millions of them.
std::vector<BudgetResult> compare_at_budget(const std::vector<const SettingRuns*>& group,
                                            double target, long long budget, bool maximised,
                                            const std::vector<std::string>& names = {});
