// A ladder of targets: success, ERT and the ECDF of (run, target) pairs over many tolerances
// above the known minimum at once, so that a cliff between two tolerances shows.
#pragma once

#include <string>
#include <vector>

#include "curves.h"
#include "statistics.h"

// The smallest step of a best-so-far above the known minimum, as a power of ten, and so the
// floor of the log scales: the report prints six significant digits, so one unit of the
// minimum's sixth digit; above a minimum of 0 (objective 1, a sum of squares of gene steps of
// 1e-4) it is 1e-8.
int resolution_exponent(double known_minimum);

// The 1-2-5 steps from 10 down to 10^resolution_exponent (the smallest step the reports
// print), with target among them, loosest first: at least 10 tolerances for every minimum the
// reports print to six digits below 1e4.
std::vector<double> default_targets(double target, int resolution_exponent);

// How one run did against target, as the summary counts success at its --target: its
// best_so_far at each of evaluations (at least as many), the run going on to end evaluations.
RunOutcome outcome_at_target(const std::vector<double>& best_so_far,
                             const std::vector<long long>& evaluations, long long end,
                             double known_minimum, double target);

// The same of one run of runs.
RunOutcome outcome_of_run(const SettingRuns& runs, const Run& run, double target);

// The runs of a setting from which its work at every target is spread over the pool; fewer
// take less than waking the pool's threads.
constexpr std::size_t kRunsForThePool = 1000;

// [target][run]: every run's outcome at every target.
std::vector<std::vector<RunOutcome>> outcomes_per_target(const SettingRuns& runs,
                                                         const std::vector<double>& targets);

// What a line of targets.csv says of one setting at one target.
struct TargetResult {
    double target = 0;
    int runs = 0;
    int successes = 0;
    Interval success;  // 95% Wilson interval
    double ert = 0;
    Interval ert_interval;  // as ert_interval gives it
};

TargetResult target_result(double target, const std::vector<RunOutcome>& outcomes);

// The aggregated ECDF at each of points (setting_points of the runs, which hold every
// evaluation where a run reaches a target): the share of (run, target) pairs whose run reached
// the target by then. outcomes_per_target's outcomes.
std::vector<double> pairs_reached(const std::vector<std::vector<RunOutcome>>& per_target,
                                  const std::vector<long long>& points);

// The area under the aggregated ECDF (a step function of the evaluations, flat after the
// setting's runs end) from 0 to budget evaluations, divided by budget: 0 when no pair is reached,
// towards 1 when every pair is reached at once. reached at each of the evaluations; budget is the
// group's largest, so that a setting whose runs stop early scores what it reached, not more.
double ecdf_area(const std::vector<double>& reached, const std::vector<long long>& evaluations,
                 long long budget);
