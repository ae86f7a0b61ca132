// The comparison with the best of a group: A12, the permutation test of the largest
// difference and the verdicts, on groups small enough to work out by hand.
#include "compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "parallel.h"
#include "run_outcomes.h"

namespace {

TEST(A12, ShareOfPairsTheFirstWinsTiesCountingHalf) {
    const struct {
        std::vector<RunOutcome> a, b;
        double expected;
    } cases[] = {
        {runs_of({300, 600}, {}), runs_of({}, {1, 2}), 1},  // a success beats any failure
        {runs_of({}, {1, 2}), runs_of({300, 600}, {}), 0},
        {runs_of({300}, {1}), runs_of({300}, {1}), 0.5},
        {runs_of({}, {1, 2}), runs_of({}, {2, 3}), 3.5 / 4},  // (2, 2) ties
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(a12(c.a, c.b, Ranking::time_to_target), c.expected);
    }
}

// Two settings, n seeds, the first better at every seed: ranks 1 and 2, rank sums n and 2n.
// Of the 2^n arrangements only the two with the same order at every seed reach that range,
// p = 2 / 2^n: 0.0625 at five seeds, 0.03125 at six.
TEST(CompareWithBest, PairedExactPValueFlipsTheLabelAcrossFivePercent) {
    const struct {
        int seeds;
        double p;
        Verdict verdict;
    } cases[] = {{4, 0.125, Verdict::not_distinguishable},
                 {5, 0.0625, Verdict::not_distinguishable},
                 {6, 0.03125, Verdict::worse}};
    for (const auto& c : cases) {
        std::vector<RunOutcome> better;
        std::vector<RunOutcome> slower;
        for (int seed = 1; seed <= c.seeds; ++seed) {
            // Seeds differ far more than the settings do: only the pairing shows the difference.
            better.push_back(runs_of({100 * seed}, {}).front());
            slower.push_back(runs_of({100 * seed + 50}, {}).front());
        }
        const std::vector<Comparison> comparisons =
            compare_with_best({slower, better}, Ranking::time_to_target);
        EXPECT_EQ(comparisons[1].verdict, Verdict::best);
        EXPECT_DOUBLE_EQ(comparisons[0].p_value, c.p) << c.seeds;
        EXPECT_DOUBLE_EQ(smallest_p(2, c.seeds), c.p) << c.seeds;  // no data gives less
        EXPECT_EQ(comparisons[0].verdict, c.verdict) << c.seeds;
        // Unpaired, the better run wins only the pairs of seed i against seed j >= i.
        EXPECT_DOUBLE_EQ(comparisons[0].a12, (c.seeds + 1) / (2.0 * c.seeds)) << c.seeds;
    }
}

// Three settings ranked 1, 2, 3 at each seed. At two seeds, rank sums 2, 4, 6: the farthest is
// judged first, against all 36 arrangements: the 6 with the same order at both reach its
// distance 4. Then it is set aside, and the second is judged against the 4 arrangements of
// ranks 1 and 2 between the two that are left, 2 of which reach its distance 2: p 0.5, where
// the range of all three would have given 30 / 36. At three seeds (more seeds than settings,
// counted seed by seed) the same reasoning gives 6 / 216 and 2 / 8.
TEST(CompareWithBest, StepDownJudgesEachAfterTheFartherAreSetAside) {
    const struct {
        std::vector<long long> evaluations;  // of the first setting; the others 2 and 3 times
        double middle_p;
        double farthest_p;
    } cases[] = {{{300, 300}, 0.5, 6.0 / 36}, {{300, 300, 300}, 0.25, 6.0 / 216}};
    for (const auto& c : cases) {
        std::vector<long long> twice;
        std::vector<long long> thrice;
        for (long long e : c.evaluations) {
            twice.push_back(2 * e);
            thrice.push_back(3 * e);
        }
        const std::vector<Comparison> comparisons =
            compare_with_best({runs_of(c.evaluations, {}), runs_of(twice, {}), runs_of(thrice, {})},
                              Ranking::time_to_target);
        const std::size_t seeds = c.evaluations.size();
        EXPECT_EQ(comparisons[0].verdict, Verdict::best) << seeds;
        EXPECT_DOUBLE_EQ(comparisons[1].p_value, c.middle_p) << seeds;
        EXPECT_DOUBLE_EQ(comparisons[2].p_value, c.farthest_p) << seeds;
        EXPECT_DOUBLE_EQ(smallest_p(3, seeds), c.farthest_p) << seeds;
    }
}

// Ranks of four settings at four seeds: 24^4 arrangements, too many to count, so drawn; every
// arrangement counted (once, with R) gives 8496 / 331776 for the farthest, then 144 / 1296 and
// 8 / 16 as each is set aside. The drawn p-values lie within four of their standard errors.
TEST(StepDown, DrawnArrangementsAgreeWithEveryArrangementCounted) {
    const std::vector<std::vector<double>> ranks = {
        {1, 2, 3, 4}, {1, 3, 2, 4}, {2, 1, 3, 4}, {1, 2, 4, 3}};
    const std::vector<double> p = step_down_p_values(ranks, 12345);
    EXPECT_TRUE(std::isnan(p[0]));
    const double exact[] = {0, 8.0 / 16, 144.0 / 1296, 8496.0 / 331776};
    for (std::size_t s = 1; s < 4; ++s) {
        const double error = std::sqrt(exact[s] * (1 - exact[s]) / kPermutations);
        EXPECT_NEAR(p[s], exact[s], 4 * error) << s;
    }
    EXPECT_LT(p[3], p[2]);
    const std::vector<double> again = step_down_p_values(ranks, 12345);
    EXPECT_EQ(std::vector<double>(again.begin() + 1, again.end()),
              std::vector<double>(p.begin() + 1, p.end()));  // the same draws from the same seed
}

// Enough seeds that the drawn arrangements are counted in chunks over the pool: each chunk draws
// from its own seed, so the p-values are the same on any number of threads.
// Four settings whose ranks are shuffled at each seed, the last a little worse, so that the
// steps' shares lie inside (0, 1) and a chunk counted from the wrong draws would move them.
TEST(StepDown, DrawnOverThePoolTheSameAsOnOneThread) {
    const std::size_t seeds = kSplitRanks / 4 + 1;
    std::vector<std::vector<double>> ranks;
    unsigned long long state = 99;
    for (std::size_t seed = 0; seed < seeds; ++seed) {
        std::vector<double> block = {1, 2, 3, 4};
        for (std::size_t left = 4; left > 1; --left) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            std::swap(block[left - 1], block[(state >> 33) % left]);
        }
        if (seed % 40 == 0 && block[3] < 4) {
            std::swap(block[3], block[block[0] == 4 ? 0 : block[1] == 4 ? 1 : 2]);
        }
        ranks.push_back(block);
    }
    set_parallel_threads(1);
    const std::vector<double> alone = step_down_p_values(ranks, 777);
    ASSERT_EQ(alone.size(), 4u);
    bool some_share_inside = false;
    for (double p : alone) {
        some_share_inside = some_share_inside || (p > 0.01 && p < 0.99);
    }
    EXPECT_TRUE(some_share_inside);
    for (unsigned threads : {2u, 3u, 8u, 15u}) {
        set_parallel_threads(threads);
        const std::vector<double> shared = step_down_p_values(ranks, 777);
        for (std::size_t s = 0; s < 4; ++s) {
            if (std::isnan(alone[s])) {
                EXPECT_TRUE(std::isnan(shared[s])) << s << " on " << threads << " threads";
            } else {
                EXPECT_EQ(shared[s], alone[s]) << s << " on " << threads << " threads";
            }
        }
    }
    set_parallel_threads(0);
}

// One seed alone (or with seeds where all tie, which add alike to every sum): under every
// arrangement the settings still in hold their own ranks among them, so every arrangement
// reaches every step, counted (four settings) or drawn (nine).
TEST(StepDown, OneSeedCannotTellAnySettingWorse) {
    const std::vector<std::vector<std::vector<double>>> cases = {
        {{1, 2, 3, 4}},
        {{3, 1, 4, 2}},
        {{1, 2.5, 2.5, 4}},
        {{2.5, 2.5, 2.5, 2.5}, {4, 3, 2, 1}, {2.5, 2.5, 2.5, 2.5}},
        {{9, 1, 8, 2, 7, 3, 6, 4, 5}},
    };
    for (const std::vector<std::vector<double>>& ranks : cases) {
        const std::vector<double> p = step_down_p_values(ranks, 5);
        int best = 0;
        for (std::size_t s = 0; s < p.size(); ++s) {
            if (std::isnan(p[s])) {
                ++best;
            } else {
                EXPECT_EQ(p[s], 1) << s << " of " << p.size();
            }
        }
        EXPECT_EQ(best, 1);
    }
}

// Of each seed, the settings' runs ranked from 1: successes by their evaluations before every
// failure, failures by their final best-so-far, ties sharing the mean of their places; at a
// budget by the best-so-far alone. Then seeds enough to be ranked in blocks on the pool, each
// seed's ranks those of the same runs ranked alone.
TEST(RanksBySeed, PlacesWithinEachSeedTiesSharingTheirMean) {
    const struct {
        std::vector<std::vector<RunOutcome>> outcomes;  // [setting][seed]
        Ranking ranking;
        std::vector<std::vector<double>> ranks;  // [seed][setting]
    } cases[] = {
        {{runs_of({300}, {}), runs_of({100}, {}), runs_of({}, {2}), runs_of({300}, {})},
         Ranking::time_to_target,
         {{2.5, 1, 4, 2.5}}},
        {{runs_of({}, {2}), runs_of({}, {1}), runs_of({900}, {})},
         Ranking::time_to_target,
         {{3, 2, 1}}},
        {{runs_of({}, {2}), runs_of({}, {1}), runs_of({900}, {})},
         Ranking::best_at_budget,
         {{3, 2, 1}}},
        {{runs_of({100, 200}, {5}), runs_of({100}, {4, 4})},
         Ranking::time_to_target,
         {{1.5, 1.5}, {1, 2}, {2, 1}}},
        {{runs_of({100}, {}), runs_of({100, 200}, {})}, Ranking::time_to_target, {{1.5, 1.5}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ranks_by_seed(c.outcomes, c.ranking), c.ranks);
    }
    std::vector<std::vector<RunOutcome>> many(5);
    const std::size_t seeds = kSplitRanks / 5 + 700;
    for (std::size_t seed = 0; seed < seeds; ++seed) {
        for (std::size_t s = 0; s < 5; ++s) {
            const long long evaluations = 100 * static_cast<long long>((seed * (s + 3)) % 4);
            many[s].push_back(runs_of({evaluations}, {}).front());
        }
    }
    const std::vector<std::vector<double>> ranks = ranks_by_seed(many, Ranking::time_to_target);
    ASSERT_EQ(ranks.size(), seeds);
    for (std::size_t seed : {std::size_t{0}, std::size_t{1}, seeds / 2, seeds - 1}) {
        std::vector<std::vector<RunOutcome>> alone(5);
        for (std::size_t s = 0; s < 5; ++s) {
            alone[s] = {many[s][seed]};
        }
        EXPECT_EQ(ranks[seed], ranks_by_seed(alone, Ranking::time_to_target).front()) << seed;
    }
}

TEST(StepDown, TiesWithTheBestGetOneAndEqualSumsShareAStep) {
    // Rank sums 5.5, 5.5, 9.5, 9.5 over three seeds, the last a tie of all four: the second ties
    // with the best, the last two share one step of distance 4, against the 576 arrangements of
    // the first two seeds (the third adds alike to every sum), 384 of which reach it (R).
    const std::vector<double> p =
        step_down_p_values({{1, 2, 3.5, 3.5}, {2, 1, 3.5, 3.5}, {2.5, 2.5, 2.5, 2.5}}, 1);
    EXPECT_TRUE(std::isnan(p[0]));
    EXPECT_EQ(p[1], 1);
    EXPECT_DOUBLE_EQ(p[2], 384.0 / 576);
    EXPECT_DOUBLE_EQ(p[3], 384.0 / 576);
    EXPECT_EQ(step_down_p_values({}, 1), std::vector<double>());
}

TEST(SmallestP, OneFirstAndAnotherLastInEveryBlock) {
    const struct {
        std::size_t treatments, blocks;
        double p;
    } cases[] = {
        {2, 1, 1},         {1, 30, 1},   {2, 5, 0.0625},   {2, 6, 0.03125},  {4, 2, 1.0 / 12},
        {4, 3, 1.0 / 144}, {5, 2, 0.05}, {6, 2, 1.0 / 30}, {25, 30, 0.0005},  // drawn: no fewer
                                                                              // than one in
                                                                              // kPermutations + 1
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(smallest_p(c.treatments, c.blocks), c.p)
            << c.treatments << " " << c.blocks;
    }
}

TEST(CompareWithBest, BestIsWhatTheTestRanksNotTheLowestErt) {
    // All ten succeed at 450 (ERT 450) against four quick successes and six failures of a
    // budget of 200 (ERT (400 + 1200) / 4 = 400): the sure setting wins six seeds of ten.
    std::vector<RunOutcome> sure = runs_of(std::vector<long long>(10, 450), {});
    std::vector<RunOutcome> cheap = runs_of({100, 100, 100, 100}, std::vector<double>(6, 1.0));
    for (RunOutcome& run : cheap) {
        run.budget = 200;
        run.evaluations_used = run.succeeded ? run.evaluations_used : 200;
    }
    const std::vector<Comparison> comparisons =
        compare_with_best({cheap, sure}, Ranking::time_to_target);
    EXPECT_EQ(comparisons[1].verdict, Verdict::best);
    EXPECT_EQ(comparisons[0].verdict, Verdict::not_distinguishable);
    EXPECT_DOUBLE_EQ(comparisons[0].a12, 0.6);
}

TEST(CompareWithBest, ACopyOfTheBestTiesAndFailuresAreWorse) {
    // Ten quick runs against ten failures, and a copy of the quick ones (6^10 arrangements:
    // drawn, seeded by the runs).
    const std::vector<RunOutcome> quick =
        runs_of({300, 300, 600, 600, 600, 900, 900, 300, 600, 900}, {});
    const std::vector<RunOutcome> failing = runs_of({}, std::vector<double>(10, 1.0));
    const std::vector<Comparison> comparisons =
        compare_with_best({failing, quick, quick}, Ranking::time_to_target);
    EXPECT_EQ(comparisons[1].verdict, Verdict::best);
    EXPECT_TRUE(std::isnan(comparisons[1].p_value));
    EXPECT_TRUE(std::isnan(comparisons[1].a12));
    EXPECT_EQ(comparisons[0].verdict, Verdict::worse);
    EXPECT_LT(comparisons[0].p_value, 0.001);
    EXPECT_EQ(comparisons[0].a12, 1);
    // Every pair won: the interval of 3R = 30 trials, t = 2.2621571627982049 (R's qt(0.975, 9)).
    EXPECT_NEAR(comparisons[0].a12_interval.low,
                30 / (30 + 2.2621571627982049 * 2.2621571627982049), 1e-12);
    EXPECT_EQ(comparisons[0].a12_interval.high, 1);
    EXPECT_EQ(comparisons[2].verdict, Verdict::not_distinguishable);
    EXPECT_EQ(comparisons[2].p_value, 1);
    EXPECT_EQ(comparisons[2].a12, 0.5);
    // Within each seed the copies share ranks 1 and 2, the failure is third.
    EXPECT_EQ(comparisons[1].rank_sum, 15);
    EXPECT_EQ(comparisons[2].rank_sum, 15);
    EXPECT_EQ(comparisons[0].rank_sum, 30);
    EXPECT_EQ(compare_with_best({failing, quick, quick}, Ranking::time_to_target)[0].p_value,
              comparisons[0].p_value);
}

TEST(CompareWithBest, AtABudgetTheBestSoFarWithinItRanksNotHowEarly) {
    // Early successes that end just within the target against late ones that end lower.
    std::vector<RunOutcome> early = runs_of({100, 100, 100}, {});
    std::vector<RunOutcome> late = runs_of({800, 800, 800}, {});
    for (std::size_t k = 0; k < 3; ++k) {
        early[k].final_best = -0.999;
        late[k].final_best = -1;
    }
    EXPECT_EQ(a12(early, late, Ranking::time_to_target), 1);
    EXPECT_EQ(a12(early, late, Ranking::best_at_budget), 0);
    EXPECT_EQ(compare_with_best({early, late}, Ranking::best_at_budget)[1].verdict, Verdict::best);
    EXPECT_EQ(compare_with_best({early, late}, Ranking::time_to_target)[0].verdict, Verdict::best);
}

// Four seeds: the best's runs 100, 300, 500, 700 against 800, 200, 600, 400. A12 = 10 / 16;
// the best's runs beat 1, 0.75, 0.5, 0.25 of the other's, and the other's are beaten by 1,
// 0.25, 0.75, 0.5 of the best's: deviations 0.75, -0.25, 0, -0.5 from 2 A12, variance
// 0.875 / (4 3), so 0.625 0.375 / V = 45 / 14 trials. Paired the other way round (200, 400,
// 600, 800) every deviation is 0, and the trials are 3R = 12. End points from R, t = qt(0.975, 3).
TEST(A12Interval, WilsonOfTheTrialsTheSeedsPlacementsGive) {
    const struct {
        std::vector<long long> other;
        double low, high;
    } cases[] = {
        {{800, 200, 600, 400}, 0.097777071691741213, 0.962450507352862639},
        {{200, 400, 600, 800}, 0.23530195927067377, 0.90027309562857671},
    };
    for (const auto& c : cases) {
        const Interval interval = a12_interval(runs_of({100, 300, 500, 700}, {}),
                                               runs_of(c.other, {}), Ranking::time_to_target);
        EXPECT_NEAR(interval.low, c.low, 1e-12);
        EXPECT_NEAR(interval.high, c.high, 1e-12);
    }
    const Interval one =
        a12_interval(runs_of({100}, {}), runs_of({200}, {}), Ranking::time_to_target);
    EXPECT_EQ(one.low, 0);
    EXPECT_EQ(one.high, 1);
}

// A group whose arrangements are drawn (24^8 of them): the farthest setting, d, is judged by
// the first step alone, so its p is the share of the 1999 drawn arrangements of the eight
// seeds' ranks (each a Fisher-Yates shuffle of the seeded draws) whose range of rank sums
// reaches its distance from a, 29 - 13, and the observed one. Worked out by an independent
// implementation in Python of the draws (mt19937-64 from its published constants, Lemire's
// mapping), the runs' FNV-1a seed and the count: 27 of 1999 reach it, p 28 / 2000.
TEST(CompareWithBest, DrawnArrangementsGiveThePOfTheSeededDraws) {
    const std::vector<std::vector<RunOutcome>> outcomes = {
        runs_of({100, 220, 130, 400, 150, 260, 170, 180}, {}),
        runs_of({210, 120, 230, 140, 250, 160, 270, 280}, {}),
        runs_of({310, 320, 330, 340, 350, 360, 370, 380}, {}),
        runs_of({410, 420, 430, 440, 450, 460, 470, 125}, {})};
    const std::vector<Comparison> comparisons =
        compare_with_best(outcomes, Ranking::time_to_target, {"a", "b", "c", "d"});
    EXPECT_EQ(comparisons[0].verdict, Verdict::best);
    EXPECT_EQ(comparisons[0].rank_sum, 13);
    EXPECT_EQ(comparisons[3].rank_sum, 29);
    EXPECT_DOUBLE_EQ(comparisons[3].p_value, 28.0 / 2000);
    EXPECT_EQ(comparisons[3].verdict, Verdict::worse);
}

// Unpaired: the best's runs 100, 300, 500 against 200, 400, 600, 800, 250. A12 = 10 / 15; the
// variance of the placements of each side over its count, V = 0.1066..., gives 4.1667 trials of
// Wilson with t = qt(0.975, 2). End points from R, its placements counted pair by pair.
TEST(A12Interval, UnpairedWilsonOfTheTrialsBothSidesPlacementsGive) {
    const Interval interval =
        a12_interval_independent(runs_of({100, 300, 500}, {}),
                                 runs_of({200, 400, 600, 800, 250}, {}), Ranking::time_to_target);
    EXPECT_NEAR(interval.low, 0.08351328878954728, 1e-12);
    EXPECT_NEAR(interval.high, 0.9777265830777977, 1e-12);
    const Interval one = a12_interval_independent(runs_of({100}, {}), runs_of({200, 300}, {}),
                                                  Ranking::time_to_target);
    EXPECT_EQ(one.low, 0);
    EXPECT_EQ(one.high, 1);
}

// Independent samples, their shares of rearrangements counted by hand (the drawn p is within
// four standard errors of 1999 draws of it):
//   {1 2 3} against {4 5 6}: 2 of the 20 splits have means 3 apart, p 0.1;
//   {1 2}, {3 4}, {5 6}: 6 of the 90 splits put {1 2} and {5 6} in two settings (range 4), so
//   the farthest gets 1/15; the middle, judged among the first two alone, 2 of 6 splits (range
//   2), so 1/3;
//   {2.5 2.5} twice and {5.5 5.5}: a copy of the best ties it and gets 1; the other is 3 away
//   where its two runs keep together, 18 of the 90 splits, p 1/5.
TEST(StepDownIndependent, SharesOfTheRearrangementsOfThePooledRuns) {
    const struct {
        std::vector<std::vector<double>> ranks;
        std::vector<double> p;  // NaN for the best
    } cases[] = {
        {{{4, 5, 6}, {1, 2, 3}}, {0.1, NAN}},
        {{{3, 4}, {5, 6}, {1, 2}}, {1.0 / 3, 1.0 / 15, NAN}},
        {{{2.5, 2.5}, {2.5, 2.5}, {5.5, 5.5}}, {NAN, 1, 0.2}},
        // Runs of their own: every rearrangement keeps a setting's rank, so reaches the step;
        // {3 4} against them gets 12 of the 24 rearrangements (its mean 2.5 from one of theirs).
        {{{3}, {1}, {2}}, {1, NAN, 1}},
        {{{2}, {1}, {3, 4}}, {1, NAN, 0.5}},
    };
    for (const auto& c : cases) {
        const std::vector<double> p = step_down_independent_p_values(c.ranks, 37);
        ASSERT_EQ(p.size(), c.p.size());
        for (std::size_t s = 0; s < p.size(); ++s) {
            if (std::isnan(c.p[s])) {
                EXPECT_TRUE(std::isnan(p[s])) << s;
            } else {
                EXPECT_NEAR(p[s], c.p[s], 4 * std::sqrt(c.p[s] * (1 - c.p[s]) / 1999) + 1e-12) << s;
            }
        }
    }
}

// Mid-ranks of every run pooled: the runs of 300 tie and share places 2 and 3, failures after
// every success by their final best-so-far.
TEST(PooledRanks, EveryRunRankedAmongAllTiesSharingTheirMean) {
    EXPECT_EQ(
        pooled_ranks({runs_of({300, 100}, {2}), runs_of({300}, {1, 5})}, Ranking::time_to_target),
        (std::vector<std::vector<double>>{{2.5, 1, 5}, {2.5, 4, 6}}));
}

// Runs of their own seeds are compared as independent samples, named so in the comparison: the
// same runs give the verdicts of the pooled test, the best the lowest mean pooled rank.
TEST(CompareWithBest, IndependentSamplesRankPooledRunsAndSayTheyAreUnpaired) {
    const std::vector<std::vector<RunOutcome>> outcomes = {
        runs_of({400, 500, 600, 700, 800, 850}, {}), runs_of({100, 200, 300}, {})};
    const std::vector<Comparison> comparisons =
        compare_with_best(outcomes, Ranking::time_to_target, {"a", "b"}, Pairing::independent);
    EXPECT_EQ(comparisons[1].verdict, Verdict::best);
    EXPECT_EQ(comparisons[1].rank_sum, 2);  // places 1, 2, 3
    EXPECT_EQ(comparisons[0].rank_sum, 6.5);
    EXPECT_EQ(comparisons[0].pairing, Pairing::independent);
    // 2 of the 84 splits of 9 runs into 3 and 6 have means 4.5 apart: the three best apart, or
    // the three worst (means 8 and 3.5).
    const double p = 2.0 / 84;
    EXPECT_NEAR(comparisons[0].p_value, p, 4 * std::sqrt(p * (1 - p) / 1999));
    EXPECT_EQ(comparisons[0].verdict, Verdict::worse);
    EXPECT_EQ(comparisons[0].a12, 1);  // the best's runs win every pair
}

TEST(A12Words, VarghaDelaneyThresholdsOnBothSides) {
    const struct {
        double a12;
        const char* words;
    } cases[] = {{0.5, "negligible"}, {0.559, "negligible"}, {0.56, "small"}, {0.41, "small"},
                 {0.639, "small"},    {0.64, "medium"},      {0.3, "medium"}, {0.71, "large"},
                 {1, "large"},        {0.0, "large"}};
    for (const auto& c : cases) {
        EXPECT_EQ(a12_words(c.a12), c.words) << c.a12;
    }
}

}  // namespace
