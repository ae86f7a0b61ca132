// The runs of one setting as step functions of the evaluations: each run's best-so-far holds
// from one logged evaluation to the next and, after the last one, up to the run's own end. Runs
// that log the same evaluations (every run of a study) share one list of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One run: its best-so-far at each evaluation of the list it logs.
struct Run {
    std::string seed;     // its label: the seed, or the instance and run number of its format
    std::size_t log = 0;  // its list in SettingRuns::logs
    std::vector<double> best_so_far;  // at each of those evaluations, the least value so far
    long long end = 0;  // the evaluations of the whole run: its last logged one, or more
};

struct SettingRuns {
    std::vector<std::vector<long long>> logs;  // every distinct list of evaluations, rising
    std::vector<Run> runs;                     // by seed
    double known_minimum = 0;
};

// The evaluations that the run logs.
inline const std::vector<long long>& evaluations_of(const SettingRuns& runs, const Run& run) {
    return runs.logs[run.log];
}

// Adds a run that logs evaluations, sharing the list with an earlier run that logs the same
// ones (the last such list is looked at first, as runs mostly follow each other's).
void add_logged_run(SettingRuns& runs, std::string seed, const std::vector<long long>& evaluations,
                    std::vector<double> best_so_far, long long end);

// The most evaluations of any run: the setting's budget.
long long budget_of(const SettingRuns& runs);

// The evaluations at which the setting's runs are looked at together: every evaluation that a
// run logs and the budget, ascending, each once. For runs that share their list, that list
// (and the budget where a run goes on beyond it).
std::vector<long long> setting_points(const SettingRuns& runs);

// At most this many points are drawn of a setting whose runs log different evaluations.
inline constexpr std::size_t kMostDrawnPoints = 500;

// The points drawn of the setting: setting_points, or, when its runs log different
// evaluations and those are many, kMostDrawnPoints of them spread evenly on a log scale, the
// first and the last among them.
std::vector<long long> drawn_points(const SettingRuns& runs);

// Walks the runs along rising evaluations: the best-so-far of every run at each one, infinity
// for a run not yet at its first logged evaluation.
class RunsAlong {
  public:
    explicit RunsAlong(const SettingRuns& runs);
    // Every run's best-so-far at evaluations (not below the last asked).
    const std::vector<double>& at(long long evaluations);

  private:
    const SettingRuns& runs_;
    std::vector<std::size_t> next_;  // per run, its first logged point beyond the last asked
    std::vector<double> values_;
};

// Whether the runs of later begin with exactly those of earlier, seed by seed: each earlier
// run's logged evaluations and best-so-far a beginning of its later run's, ending no later,
// and earlier's budget less than later's.
bool continues(const SettingRuns& earlier, const SettingRuns& later);

// Whether two settings' runs are the same: seeds, evaluations, best-so-far and ends.
bool same_runs(const SettingRuns& a, const SettingRuns& b);

// Whether every setting of the group ran the same seeds, so that their runs pair by seed.
bool paired_by_seed(const std::vector<const SettingRuns*>& group);
