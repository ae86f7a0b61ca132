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

// A comparison of at least this many ranks (runs, paired by seed) spreads its drawn
// permutations over the pool; smaller ones are better compared side by side, one on a thread.
constexpr std::size_t kSplitRanks = 4096;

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

// Of each distance, the share of within-block permutations of ranks[block][treatment] whose
// range of rank sums over every treatment reaches it (all permutations when few, else
// kPermutations drawn from seed and the observed one): with the difference of two treatments'
// rank sums, the p of that pair in a single-step test of every pair at once, whose family-wise
// error is that of the largest difference (a permutation form of Nemenyi's test).
std::vector<double> range_p_values(const std::vector<std::vector<double>>& ranks,
                                   const std::vector<double>& distances, unsigned long long seed);

// The smallest p step_down_p_values can give treatments in blocks, free of ties: the share of
// arrangements in which one treatment is first and another last in every block,
// (k (k - 1))^(1 - blocks), where all are counted, and at least 1 / (kPermutations + 1) where
// they are drawn; 1 for fewer than two treatments.
double smallest_p(std::size_t treatments, std::size_t blocks);

// Below this p a setting is worse than the best.
inline constexpr double kSignificance = 0.05;

// How the runs of a group are compared: paired by seed (every setting ran the same seeds), or
// as independent samples (a seed missing, unequal counts, seeds of their own).
enum class Pairing { by_seed, independent };

// The step-down test of step_down_p_values for independent samples: ranks[treatment][run], the
// mid-ranks of every run of every treatment pooled, the best the lowest mean rank (ties to the
// earlier). Each step's p is the share of kPermutations rearrangements of the pooled runs of
// the treatments still in among them (their counts kept), drawn from seed, and the observed
// one, whose range of mean ranks reaches its distance from the best; as before, a p is the
// largest of its own step's and those before it, those tying with the best get 1, the best NaN.
std::vector<double> step_down_independent_p_values(const std::vector<std::vector<double>>& ranks,
                                                   unsigned long long seed);

// The runs of every setting ranked together from 1 (ties share their mean rank). [setting][run]
std::vector<std::vector<double>> pooled_ranks(const std::vector<std::vector<RunOutcome>>& outcomes,
                                              Ranking ranking);

// The 95% interval of the A12 of a against b as independent samples (of any counts): as
// a12_interval, V the sum of the variances of the placements of a's runs among b's over their
// count and of b's among a's over theirs (DeLong's unpaired), trials at most 3 min(|a|, |b|),
// Student's t of min(|a|, |b|) - 1 degrees of freedom; [0, 1] where either has fewer than two.
Interval a12_interval_independent(const std::vector<RunOutcome>& a,
                                  const std::vector<RunOutcome>& b, Ranking ranking);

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
    double rank_sum = 0;  // of its within-seed ranks (independent: its mean pooled rank): the
                          // group's order, best first
    Pairing pairing = Pairing::by_seed;
    long long left_race_in = 0;  // the race's round it left the race in (race.h); 0 where none
};

// The size of an A12 effect in Vargha and Delaney's words, by its distance from one half:
// "negligible" below 0.06, "small" below 0.14, "medium" below 0.21, else "large".
std::string a12_words(double a12);

// The indices of names in their natural order (natural_before), equal names in their order;
// 0, 1, ... count - 1 where names is empty.
std::vector<std::size_t> name_order(const std::vector<std::string>& names, std::size_t count);

// Each setting of one group against the best of them, whatever the order the group comes in:
// the settings are taken in the order of their names (name_order; none: as they come). Paired
// by seed, the best has the lowest sum of ranks (ranks_by_seed; ties to the earlier name), the
// p-values are step_down_p_values' with the seeds as blocks, and the best's A12 against each
// comes with a12_interval; independent, the best has the lowest mean of pooled_ranks, the
// p-values are step_down_independent_p_values' and the intervals a12_interval_independent's.
// The draws are seeded by the runs, setting after setting in that order.
std::vector<Comparison> compare_with_best(const std::vector<std::vector<RunOutcome>>& outcomes,
                                          Ranking ranking,
                                          const std::vector<std::string>& names = {},
                                          Pairing pairing = Pairing::by_seed);
