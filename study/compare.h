// The comparison of the settings of one objective and program with the best of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "statistics.h"

// The two-sided p-value of the Mann-Whitney U test of two sets of runs, by the normal
// approximation with tie and continuity correction (as R and SciPy do with ties). A run that
// reached the target ranks by its evaluations to the first success, before every run that did
// not, and those rank by their final best-so-far; lower ranks are better. 1 when every run ties.
double rank_sum_p_value(const std::vector<RunOutcome>& a, const std::vector<RunOutcome>& b);

// Holm's step-down correction of p-values for m tests, in the order given.
std::vector<double> holm_correction(const std::vector<double>& p_values);

// The settings from best to worst: lowest ERT first; ties go to the higher success rate, then
// the lower median final best-so-far, then the earlier setting.
std::vector<std::size_t> settings_by_rank(const std::vector<SettingSummary>& summaries);

// The first of settings_by_rank.
std::size_t best_setting(const std::vector<SettingSummary>& summaries);

struct Comparison {
    std::string verdict;  // "best", "not distinguishable" or "worse"
    double p_value = 0;   // Holm-corrected; NaN for the best
};

// Each setting of one group against the best of them (corrected p below 0.05: worse).
std::vector<Comparison> compare_with_best(const std::vector<std::vector<RunOutcome>>& outcomes,
                                          const std::vector<SettingSummary>& summaries);
