// The comparison of the settings of one objective and program with the best of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "statistics.h"

// How runs are ordered. By time to the target: a run that reached it ranks by its evaluations
// to the first success, before every run that did not, and those rank by their final
// best-so-far. At a budget of evaluations: by the best-so-far reached within it, so that
// success within the budget counts, not how early.
enum class Ranking { time_to_target, best_at_budget };

// Of each seed, the settings' runs ranked from 1 (ties share their mean rank). Runs are paired
// by their index (the seed); only the seeds that every setting ran count. [seed][setting]
std::vector<std::vector<double>> ranks_by_seed(const std::vector<std::vector<RunOutcome>>& outcomes,
                                               Ranking ranking);

// The Vargha-Delaney A12 of a against b: the share of pairs of a run of a and a run of b in
// which a's run ranks better, ties counting half.
double a12(const std::vector<RunOutcome>& a, const std::vector<RunOutcome>& b, Ranking ranking);

// The 95% interval of the A12 of a against b, runs paired by seed (as many in each): Wilson's
// score interval of A12 as a rate of n independent trials, n = A12 (1 - A12) / V at most 3R
// (3R where A12 is 0 or 1 or V is 0), V the variance of A12 from the seeds' placements (each
// run's share of the other's runs it beats, DeLong's, seed by seed), Student's t of R - 1
// degrees of freedom in place of z; [0, 1] for fewer than two seeds.
Interval a12_interval(const std::vector<RunOutcome>& a, const std::vector<RunOutcome>& b,
                      Ranking ranking);

// The permutations drawn for a comparison when there are more than kExactPermutations.
constexpr int kPermutations = 1999;
constexpr long long kExactPermutations = 100000;

// The step-down permutation test of the largest difference against the best: ranks[block]
// [treatment] within each block, the best the lowest sum of ranks (ties to the earlier). The
// treatments in order of their rank sum, the farthest from the best first, each is judged after
// those further away are set aside: its step's p is the share of within-block permutations of
// the ranks of the treatments still in, whose range of rank sums reaches its distance from the
// best (all permutations when few, else kPermutations drawn from seed and the observed one),
// and its p the largest of its own step's and those before it (closed testing: under no
// difference the first step alone decides, so no treatment is called worse, p below 0.05, in
// more than 5% of groups). Treatments tying with the best get 1, the best NaN.
std::vector<double> step_down_p_values(const std::vector<std::vector<double>>& ranks,
                                       unsigned long long seed);

// The smallest p step_down_p_values can give treatments in blocks, free of ties: the share of
// arrangements in which one treatment is first and another last in every block,
// (k (k - 1))^(1 - blocks), where all are counted, and at least 1 / (kPermutations + 1) where
// they are drawn; 1 for fewer than two treatments.
double smallest_p(std::size_t treatments, std::size_t blocks);

// Below this p a setting is worse than the best.
inline constexpr double kSignificance = 0.05;

// What the comparison says of a setting against the best of its group.
enum class Verdict { best, not_distinguishable, worse };

// The verdict's words in every table and text: "best", "not distinguishable", "worse".
std::string_view verdict_words(Verdict verdict);

// The verdict of a setting: best, else worse or not distinguishable by its p.
Verdict verdict_of(bool best, double p);

struct Comparison {
    Verdict verdict = Verdict::best;
    double p_value = 0;  // step_down_p_values'; NaN for the best
    double a12 = 0;      // the best's A12 against this setting; NaN for the best
    Interval a12_interval;
    double rank_sum = 0;         // of its within-seed ranks: the group's order, best first
    long long left_race_in = 0;  // the race's round it left the race in (race.h); 0 where none
};

// The size of an A12 effect in Vargha and Delaney's words, by its distance from one half:
// "negligible" below 0.06, "small" below 0.14, "medium" below 0.21, else "large".
std::string a12_words(double a12);

// Each setting of one group against the best of them: the best has the lowest sum of ranks
// (ranks_by_seed; ties to the earlier setting), the p-values are step_down_p_values' with the
// seeds as blocks (the draws seeded by the runs), and the best's A12 against each comes with
// a12_interval.
std::vector<Comparison> compare_with_best(const std::vector<std::vector<RunOutcome>>& outcomes,
                                          Ranking ranking);
