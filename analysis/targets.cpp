/*
 * Turns the best-so-far curves of a setting's runs into success figures over a ladder of
 * tolerances. default_targets builds the ladder, outcomes_per_target puts every run through
 * outcome_at_target at each step, and target_result condenses one step's outcomes. pairs_reached
 * pools the steps into one cumulative curve, of the kind ecdf_area integrates.
 */
#include "targets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "parallel.h"

int resolution_exponent(double known_minimum) {
    // The logarithm of 0 is minus infinity, which no int can hold.
    if (known_minimum == 0) {
        return -8;
    }
    // For -45.1046 the logarithm is 1.65, its floor 1 and the result -4: the sixth digit counts
    // units of 0.0001.
    return static_cast<int>(std::floor(std::log10(std::fabs(known_minimum)))) - 5;
}

std::vector<double> default_targets(double target, int resolution_exponent) {
    std::vector<double> targets;
    for (int exponent = 1; exponent >= resolution_exponent; --exponent) {
        for (const char* mantissa : {"5", "2", "1"}) {
            // Parsed from text, 1e-3 is the same double as a target read from "0.001", so the
            // exact search below finds it. Of 50, 20 and 10 only 10 is kept.
            const double value = std::stod(std::string(mantissa) + "e" + std::to_string(exponent));
            if (value <= 10) {
                targets.push_back(value);
            }
        }
    }
    if (std::find(targets.begin(), targets.end(), target) == targets.end()) {
        targets.push_back(target);
    }
    std::sort(targets.begin(), targets.end(), [](double a, double b) { return a > b; });
    return targets;
}

RunOutcome outcome_at_target(const std::vector<double>& best_so_far,
                             const std::vector<long long>& evaluations, long long end,
                             double known_minimum, double target) {
    RunOutcome outcome;
    outcome.budget = end;
    // Assumes a failure, which costs the whole budget; a success found below overwrites it.
    outcome.evaluations_used = outcome.budget;
    outcome.final_best = best_so_far.empty() ? 0 : best_so_far.back();
    for (std::size_t g = 0; g < best_so_far.size(); ++g) {
        if (reaches_target(best_so_far[g], known_minimum, target)) {
            outcome.succeeded = true;
            outcome.first_success_generation = static_cast<int>(g) + 1;
            outcome.evaluations_used = evaluations[g];
            break;
        }
    }
    return outcome;
}

RunOutcome outcome_of_run(const SettingRuns& runs, const Run& run, double target) {
    return outcome_at_target(run.best_so_far, evaluations_of(runs, run), run.end,
                             runs.known_minimum, target);
}

std::vector<std::vector<RunOutcome>> outcomes_per_target(const SettingRuns& runs,
                                                         const std::vector<double>& targets) {
    std::vector<std::vector<RunOutcome>> outcomes(targets.size());
    // Threads share outcomes without a lock: its outer size is fixed beforehand and each call
    // fills only its own outcomes[t].
    const auto at_target = [&](std::size_t t) {
        outcomes[t].reserve(runs.runs.size());
        for (const Run& run : runs.runs) {
            outcomes[t].push_back(outcome_of_run(runs, run, targets[t]));
        }
    };
    if (runs.runs.size() < kRunsForThePool) {
        for (std::size_t t = 0; t < targets.size(); ++t) {
            at_target(t);
        }
    } else {
        for_each_in_parallel(targets.size(), at_target);
    }
    return outcomes;
}

TargetResult target_result(double target, const std::vector<RunOutcome>& outcomes) {
    TargetResult result;
    result.target = target;
    result.runs = static_cast<int>(outcomes.size());
    for (const RunOutcome& outcome : outcomes) {
        result.successes += outcome.succeeded;
    }
    result.success = wilson_interval(result.successes, result.runs);
    result.ert = expected_running_time(outcomes);
    result.ert_interval = ert_interval(outcomes);
    return result;
}

std::vector<double> pairs_reached(const std::vector<std::vector<RunOutcome>>& per_target,
                                  const std::vector<long long>& points) {
    std::vector<double> reached(points.size(), 0);
    double pairs = 0;
    for (const std::vector<RunOutcome>& outcomes : per_target) {
        for (const RunOutcome& outcome : outcomes) {
            pairs += 1;
            if (outcome.succeeded) {
                // points must ascend and reach the latest success, or this index would be
                // points.size(), past the end.
                reached[std::lower_bound(points.begin(), points.end(), outcome.evaluations_used) -
                        points.begin()] += 1;
            }
        }
    }
    double so_far = 0;
    // Counts of 1, 0 and 2 among 4 pairs become 0.25, 0.25 and 0.75.
    for (double& share : reached) {
        so_far += share;
        share = pairs > 0 ? so_far / pairs : 0;
    }
    return reached;
}

double ecdf_area(const std::vector<double>& reached, const std::vector<long long>& evaluations,
                 long long budget) {
    double area = 0;
    for (std::size_t g = 0; g < reached.size(); ++g) {
        const long long from = evaluations[g];
        // The last height holds until budget. Heights 0.5 and 1 at evaluations 10 and 20 with a
        // budget of 40 give 0.5 * 10 + 1 * 20 = 25, so 0.625.
        const long long to = g + 1 < reached.size() ? evaluations[g + 1] : std::max(from, budget);
        area += reached[g] * static_cast<double>(std::min(to, budget) - std::min(from, budget));
    }
    return budget > 0 ? area / static_cast<double>(budget) : 0;
}
