/*
 * Cuts the runs of a group's settings at one evaluation budget and compares the settings by the
 * best values reached by then. compare_at_budget passes each setting through runs_within_budget,
 * leaves out those that come back empty, and hands the remaining outcomes to compare_with_best in
 * one call. That comparison sees the values as stored, where lower is better; only the quantiles
 * are turned back for a maximised objective.
 */
#include "budgets.h"

#include <algorithm>
#include <utility>

std::vector<long long> distinct_budgets(std::vector<long long> budgets) {
    std::sort(budgets.begin(), budgets.end());
    // unique drops only adjacent repeats, hence the sort first: 500, 100, 500 becomes 100, 500.
    budgets.erase(std::unique(budgets.begin(), budgets.end()), budgets.end());
    return budgets;
}

std::vector<RunOutcome> runs_within_budget(const SettingRuns& runs, double target,
                                           long long budget) {
    std::vector<RunOutcome> cut;
    for (const Run& run : runs.runs) {
        const std::vector<long long>& logged = evaluations_of(runs, run);
        // Counts the points at or below the budget: with points at 100, 200 and 300, a budget of
        // 250 gives 2 and one of 300 gives 3. The minimum keeps the count inside a run with fewer
        // values than logged points.
        const std::size_t fitting =
            std::min(run.best_so_far.size(),
                     static_cast<std::size_t>(
                         std::upper_bound(logged.begin(), logged.end(), budget) - logged.begin()));
        if (fitting == 0) {
            return {};
        }
        const std::vector<double> within(run.best_so_far.begin(),
                                         run.best_so_far.begin() + fitting);
        cut.push_back(
            outcome_at_target(within, logged, logged[fitting - 1], runs.known_minimum, target));
    }
    return cut;
}

std::vector<BudgetResult> compare_at_budget(const std::vector<const SettingRuns*>& group,
                                            double target, long long budget, bool maximised,
                                            const std::vector<std::string>& names) {
    std::vector<BudgetResult> results;
    std::vector<std::vector<RunOutcome>> outcomes;
    std::vector<std::string> compared;  // the names of those compared
    std::vector<const SettingRuns*> compared_runs;
    for (std::size_t s = 0; s < group.size(); ++s) {
        std::vector<RunOutcome> cut = runs_within_budget(*group[s], target, budget);
        if (cut.empty()) {
            continue;
        }
        BudgetResult result;
        // Skipped settings leave no gap in results, so the place in the group is kept here.
        result.setting = s;
        std::vector<double> bests;
        for (const RunOutcome& outcome : cut) {
            result.successes += outcome.succeeded;
            // Zero is left alone, as negating it would give -0.
            bests.push_back(maximised && outcome.final_best != 0 ? -outcome.final_best
                                                                 : outcome.final_best);
        }
        // Sorted after the sign change, which reverses the order: -5, -3 becomes 3, 5.
        std::sort(bests.begin(), bests.end());
        result.runs = static_cast<int>(cut.size());
        result.best_min = quantile(bests, 0);
        result.best_q1 = quantile(bests, 0.25);
        result.best_median = quantile(bests, 0.5);
        result.best_q3 = quantile(bests, 0.75);
        result.best_max = quantile(bests, 1);
        results.push_back(result);
        outcomes.push_back(std::move(cut));
        compared_runs.push_back(group[s]);
        if (!names.empty()) {
            compared.push_back(names[s]);
        }
    }
    // Pairing is decided from the settings still in, and comparison k belongs to results[k]
    // because the lists grew together.
    const std::vector<Comparison> comparisons =
        compare_with_best(outcomes, Ranking::best_at_budget, compared,
                          paired_by_seed(compared_runs) ? Pairing::by_seed : Pairing::independent);
    for (std::size_t k = 0; k < results.size(); ++k) {
        results[k].comparison = comparisons[k];
    }
    return results;
}
