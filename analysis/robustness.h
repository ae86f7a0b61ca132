// Robustness across objectives: the settings of one program ranked within each objective, and a
// Friedman test with the objectives as blocks of whether some settings rank better throughout.
#pragma once

#include <string>
#include <vector>

#include "compare.h"

// The ranks of scores, 1 for the lowest, ties sharing their mean rank.
std::vector<double> ranks_of(const std::vector<double>& scores);

// The probability that a chi-square variable of dof degrees of freedom exceeds x (x >= 0).
double chi_square_survival(double x, double dof);

struct Robustness {
    std::vector<std::vector<double>> ranks;  // [block][treatment]
    std::vector<double> mean_ranks;          // [treatment]
    double statistic = 0;                    // Friedman's, corrected for ties
    double p_value = 0;                      // chi-square with treatments - 1 degrees of freedom
    std::size_t best = 0;                    // the lowest rank sum, ties to the earlier name
    // Against the best: its verdict and the p-value of step_down_p_values with the blocks'
    // ranks (the draws seeded by the statistic); NaN for the best.
    std::vector<Verdict> verdicts;
    std::vector<double> p_against_best;
};

// scores[block][treatment], lower is better, every block scoring every treatment (at least one
// block and one treatment); the treatments taken in the order of their names (name_order), so
// that ties go to the earlier name whatever the order they come in.
Robustness friedman_test(const std::vector<std::vector<double>>& scores,
                         const std::vector<std::string>& names = {});
