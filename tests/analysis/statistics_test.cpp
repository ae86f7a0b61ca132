// The statistics of runs: quantiles, success, ERT and their intervals, on values small enough
// to work out by hand.
#include "statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "run_outcomes.h"

namespace {

TEST(Quantile, InterpolatesBetweenOrderStatisticsAndKeepsTies) {
    const std::vector<double> values = {1, 2, 2, 2, 7};
    EXPECT_DOUBLE_EQ(quantile(values, 0), 1);
    EXPECT_DOUBLE_EQ(quantile(values, 0.25), 2);  // h = 1
    EXPECT_DOUBLE_EQ(quantile(values, 0.5), 2);
    EXPECT_DOUBLE_EQ(quantile(values, 0.875), 4.5);  // h = 3.5, halfway from 2 to 7
    EXPECT_DOUBLE_EQ(quantile(values, 1), 7);
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4}, 0.25), 1.75);  // h = 0.75
    EXPECT_DOUBLE_EQ(quantile({5}, 0.75), 5);
    EXPECT_TRUE(std::isnan(quantile({}, 0.5)));
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(quantile({1, inf, inf}, 0.75), inf);  // not inf - inf
    EXPECT_EQ(quantile({1, 3, inf}, 0.5), 3);
    EXPECT_EQ(quantile({1, 3, inf}, 0.75), inf);
}

TEST(Quantile, InPlaceGivesTheQuantileOfTheSortedValues) {
    // Shuffled values, with ties and infinities, at the bootstrap's levels and at both ends.
    const std::vector<std::vector<double>> samples = {
        {7},
        {3, 1},
        {2, 2, 1, 2},
        {5, -1, 4, 1e300, -std::numeric_limits<double>::infinity(), 4, 0.5},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0.25}};
    std::vector<double> many;
    std::mt19937_64 engine(7);
    for (int k = 0; k < 1000; ++k) {
        many.push_back(static_cast<double>(engine() % 5000) / 7);
    }
    std::vector<std::vector<double>> all = samples;
    all.push_back(many);
    for (const std::vector<double>& sample : all) {
        std::vector<double> sorted = sample;
        std::sort(sorted.begin(), sorted.end());
        for (const double p : {0.0, 0.0125, 0.25, 0.5, 0.75, 0.9875, 1.0}) {
            std::vector<double> values = sample;
            const double in_place = quantile_in_place(values, p);
            const double expected = quantile(sorted, p);  // NaN between -inf and a number
            EXPECT_TRUE(in_place == expected || (std::isnan(in_place) && std::isnan(expected)))
                << sample.size() << " values at " << p << ": " << in_place << ", not " << expected;
        }
    }
    std::vector<double> none;
    EXPECT_TRUE(std::isnan(quantile_in_place(none, 0.5)));
}

TEST(ExpectedRunningTime, CountsTheWholeBudgetOfFailedRuns) {
    std::vector<RunOutcome> outcomes(3);
    outcomes[0] = {true, 2, 600, 0};
    outcomes[1] = {false, 0, 4000, 1};
    outcomes[2] = {true, 1, 300, 0};
    EXPECT_DOUBLE_EQ(expected_running_time(outcomes), (600 + 4000 + 300) / 2.0);
    outcomes[0].succeeded = outcomes[2].succeeded = false;
    EXPECT_TRUE(std::isinf(expected_running_time(outcomes)));
}

TEST(WilsonInterval, BoundsAtNoneHalfAndAllOfThirtyRuns) {
    // z = 1.959964, z^2 / n = 0.128049: at 0/30 the upper bound is 0.128049 / 1.128049; at 15/30
    // the half width is z / 1.128049 * sqrt(0.25 / 30 + z^2 / 3600) = 0.168459 around 0.5.
    const struct {
        int successes;
        double low, high;
    } cases[] = {{0, 0, 0.113513393}, {15, 0.331541256, 0.668458744}, {30, 0.886486607, 1}};
    for (const auto& c : cases) {
        const Interval interval = wilson_interval(c.successes, 30);
        EXPECT_NEAR(interval.low, c.low, 1e-9) << c.successes;
        EXPECT_NEAR(interval.high, c.high, 1e-9) << c.successes;
    }
}

TEST(WilsonInterval, TakesARateOfTrialsThatAreNotWhole) {
    // R's value of the same formula at a rate of 0.25 of 2.5 trials.
    const Interval interval = wilson_score_interval(0.25, 2.5, kZ95);
    EXPECT_NEAR(interval.low, 0.031960940212192701, 1e-12);
    EXPECT_NEAR(interval.high, 0.770923532376217580, 1e-12);
    EXPECT_EQ(wilson_score_interval(1, 2.5, kZ95).high, 1);
    EXPECT_EQ(wilson_score_interval(0, 2.5, kZ95).low, 0);
}

TEST(StudentT, QuantilesAsRGivesThem) {
    const struct {
        double p, dof, quantile;  // R's qt(p, dof)
    } cases[] = {
        {0.975, 1, 12.7062047361746941},
        {0.975, 2, 4.3026527297494619},
        {0.975, 9, 2.2621571627982049},
        {0.975, 29, 2.0452296421327034},
        {0.975, 99, 1.9842169515864172},
        {0.975, 2.5, 3.5746548420036919},
        {0.999999, 3, 103.29946777942895},
        {0.025, 9, -2.2621571627982049},
        {0.5, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(student_t_quantile(c.p, c.dof), c.quantile,
                    1e-12 * std::fabs(c.quantile) + 1e-15)
            << c.p << " " << c.dof;
    }
}

// z = 2.241403 (97.5% two-sided), z^2 = 5.023886. At 4/6 the Wilson centre is
// (4/6 + z^2/12) / (1 + z^2/6) = 0.590712 and the half width 0.327173; at 0/30 the upper bound
// is z^2 / (30 + z^2) = 0.143442. Successes alike leave the mean success at 600 exactly, so
// the ERT lies between 600 + (1 - p) / p * 900 at both bounds of p.
TEST(ErtInterval, CornersOfTheSuccessRateAndMeanSuccessIntervals) {
    const Interval interval = ert_interval(runs_of({600, 600, 600, 600}, {1, 2}));
    EXPECT_NEAR(interval.low, 680.515420594, 1e-6);
    EXPECT_NEAR(interval.high, 3115.046167625, 1e-6);
    EXPECT_LT(interval.low, 1050);  // the ERT: (4 * 600 + 2 * 900) / 4
    EXPECT_GT(interval.high, 1050);
    const Interval all = ert_interval(runs_of({600, 600, 600}, {}));
    EXPECT_EQ(all.low, 600);
    EXPECT_GT(all.high, 600);  // p may still be below 1
}

TEST(ErtInterval, NoSuccessHasAFiniteLowerBoundAndNoUpperBound) {
    const Interval none = ert_interval(runs_of({}, std::vector<double>(30, 1.0)));
    EXPECT_NEAR(none.low, 5374.325570546, 1e-6);
    EXPECT_TRUE(std::isinf(none.high));
}

TEST(ErtInterval, IdenticalRunsGetIdenticalIntervals) {
    const std::vector<RunOutcome> runs = runs_of({300, 600, 600, 750, 900}, {0.5, 2});
    const std::vector<RunOutcome> twin = runs_of({300, 600, 600, 750, 900}, {0.5, 2});
    const Interval interval = ert_interval(runs);
    const Interval again = ert_interval(twin);
    EXPECT_EQ(interval.low, again.low);
    EXPECT_EQ(interval.high, again.high);
}

TEST(MersenneTwister64, GivesTheStandardEnginesSequence) {
    // Seeds at both ends of the range, the standard's default and a hash of runs; 1000 draws
    // cross three renewals of the state, and std::mt19937_64's 10000th output is fixed by the
    // standard itself.
    for (const std::uint64_t seed :
         {0ull, 1ull, 5489ull, 0xFFFFFFFFFFFFFFFFull, 14695981039346656037ull}) {
        std::mt19937_64 standard(seed);
        MersenneTwister64 ours(seed);
        for (int k = 0; k < 1000; ++k) {
            ASSERT_EQ(ours(), standard()) << "seed " << seed << ", draw " << k;
        }
    }
    MersenneTwister64 by_default(5489);
    std::uint64_t draw = 0;
    for (int k = 0; k < 10000; ++k) {
        draw = by_default();
    }
    EXPECT_EQ(draw, 9981545732273789042ull);
}

TEST(ReachesTarget, HoldsAtTheTargetItselfDespiteBinaryRounding) {
    // -0.999 - (-1) is 0.0010000000000000009 in doubles.
    EXPECT_TRUE(reaches_target(-0.999, -1, 0.001));
    EXPECT_TRUE(reaches_target(-45.1036, -45.1046, 0.001));
    EXPECT_FALSE(reaches_target(-45.1035, -45.1046, 0.001));
    EXPECT_TRUE(reaches_target(-19.5312, -19.5312, 1e-9));
}

// The draws of every permutation and resample, pinned against an independent implementation of
// mt19937-64 from its published constants (in Python; its 10,000th output from seed 5489 is the
// standard's 9981545732273789042), each 64-bit output split low half first and mapped by
// Lemire's multiply-and-shift with rejection; the seed of a setting's draws is FNV-1a over the
// bytes of each outcome's success, evaluations, final best-so-far and budget, little-endian.
// The arrangement of a block of four ranks is the Fisher-Yates shuffle the comparison draws.
TEST(Draws, TheSequenceTheSeedOfTheRunsAndTheArrangementsAreFixed) {
    Draws draws(37);
    std::vector<std::size_t> drawn;
    for (std::uint64_t count : {2ull, 3ull, 5ull, 7ull, 1000ull, 1ull << 32}) {
        drawn.push_back(draws.below(count));
    }
    EXPECT_EQ(drawn, (std::vector<std::size_t>{0, 2, 0, 2, 308, 3087770377u}));
    const unsigned long long seed = seed_of_runs(runs_of({100, 300}, {2.5}));
    EXPECT_EQ(seed, 13019559830325986582ull);
    Draws arranging(seed);
    std::vector<std::vector<std::size_t>> arrangements;
    for (int block = 0; block < 3; ++block) {
        std::vector<std::size_t> from = {0, 1, 2, 3};
        for (std::size_t left = 4; left > 1; --left) {
            std::swap(from[left - 1], from[arranging.below(left)]);
        }
        arrangements.push_back(from);
    }
    EXPECT_EQ(arrangements,
              (std::vector<std::vector<std::size_t>>{{2, 1, 0, 3}, {3, 0, 2, 1}, {2, 0, 1, 3}}));
}

}  // namespace
