// The statistics of a study: success, expected running time and quantiles over runs.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "best_so_far.h"

// How one run did against the target.
struct RunOutcome {
    bool succeeded = false;
    int first_success_generation = 0;  // 1-based; 0 when the run never reached the target
    long long evaluations_used = 0;    // until the first success, or the whole budget
    double final_best = 0;             // best-so-far fitness after the last generation
};

struct SettingSummary {
    int runs = 0;
    int successes = 0;
    double success_rate = 0;
    double ert = 0;  // infinity when no run succeeded
    // Quartiles of the first-success generation over the successful runs (NaN without any).
    double first_success_q1 = 0;
    double first_success_median = 0;
    double first_success_q3 = 0;
    double final_min = 0;
    double final_q1 = 0;
    double final_median = 0;
    double final_q3 = 0;
    double final_max = 0;
};

// The p-quantile of ascending values, linear between the order statistics at h = (n - 1) p
// (Hyndman and Fan's type 7, the default of R and NumPy); NaN for no values.
double quantile(const std::vector<double>& sorted, double p);

// Whether a best-so-far fitness lies within target of the known minimum. The fitness values
// are decimals of six digits, so the comparison allows for their binary rounding.
bool reaches_target(double best_so_far, double known_minimum, double target);

// Expected running time as COCO defines it: the evaluations of all runs, each until its first
// success or the end of its budget, divided by the number of successful runs.
double expected_running_time(const std::vector<RunOutcome>& outcomes);

SettingSummary summarise_setting(const std::vector<RunOutcome>& outcomes);

struct Interval {
    double low = 0;
    double high = 0;
};

// The 95% Wilson score interval of a success rate of successes in runs (runs > 0).
Interval wilson_interval(int successes, int runs);

// A 64-bit hash of a text (FNV-1a, continuing from hash), the same on every platform: the
// seed of a setting's resampling from its identity.
unsigned long long seed_of(std::string_view text,
                           unsigned long long hash = 14695981039346656037ull);

// The 95% bootstrap percentile interval of the ERT: the runs resampled with replacement
// kBootstrapResamples times from a generator seeded with seed; a resample without a success
// has an infinite ERT, so the upper bound is inf when more than 2.5% of them have none. At most
// 2^32 runs.
constexpr int kBootstrapResamples = 1000;
Interval ert_bootstrap_interval(const std::vector<RunOutcome>& outcomes, unsigned long long seed);
