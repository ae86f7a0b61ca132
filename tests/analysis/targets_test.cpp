// The ladder of targets: its default steps, each target's successes and ERT, and the ECDF over
// runs and targets, on runs small enough to work out by hand.
#include "targets.h"

#include <gtest/gtest.h>

#include <vector>

#include "three_runs.h"

namespace {

TEST(DefaultTargets, StepsOneTwoFiveFromTenToTheResolutionWithTheTargetAmongThem) {
    const std::vector<double> at_a_thousandth = {10,   5,    2,     1,     0.5,  0.2,  0.1,  0.05,
                                                 0.02, 0.01, 0.005, 0.002, 1e-3, 5e-4, 2e-4, 1e-4};
    EXPECT_EQ(default_targets(0.001, -4), at_a_thousandth);
    const std::vector<double> with_its_own = default_targets(0.003, -4);
    ASSERT_EQ(with_its_own.size(), 17u);
    EXPECT_EQ(with_its_own[10], 0.005);
    EXPECT_EQ(with_its_own[11], 0.003);
    EXPECT_EQ(with_its_own[12], 0.002);
    EXPECT_EQ(default_targets(0.001, -8).back(), 1e-8);
}

TEST(Ladder, GivesEachTargetItsSuccessesAndErt) {
    const SettingRuns runs = three_runs();
    const std::vector<double> targets = {1, 0.1, 0.01};
    const std::vector<std::vector<RunOutcome>> per_target = outcomes_per_target(runs, targets);
    struct Case {
        int successes;
        double ert;  // evaluations to success or of the whole run, over successes
    };
    const std::vector<Case> cases = {{3, (20 + 30 + 40) / 3.0},   // generations 2, 3, 4
                                     {2, (30 + 40 + 40) / 2.0},   // run 1 never below 0.1
                                     {1, (40 + 40 + 40) / 1.0}};  // only run 0 at 0.005
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const TargetResult result = target_result(targets[t], per_target[t]);
        EXPECT_EQ(result.runs, 3) << targets[t];
        EXPECT_EQ(result.successes, cases[t].successes) << targets[t];
        EXPECT_DOUBLE_EQ(result.ert, cases[t].ert) << targets[t];
        EXPECT_LE(result.ert_interval.low, result.ert) << targets[t];
        EXPECT_GE(result.ert_interval.high, result.ert) << targets[t];
        EXPECT_DOUBLE_EQ(result.success.low, wilson_interval(cases[t].successes, 3).low);
    }
}

TEST(Ladder, ManyRunsOnThePoolGetTheOutcomesOfOneRunAtATime) {
    // 1200 runs (enough to share the targets among threads), run r's best-so-far after each
    // generation: 10 / (1 + (r % 37) * generation), so that every target is reached by some.
    std::vector<std::vector<double>> best_so_far(1200);
    for (std::size_t r = 0; r < best_so_far.size(); ++r) {
        for (int g = 1; g <= 5; ++g) {
            best_so_far[r].push_back(10.0 / (1 + static_cast<double>(r % 37) * g));
        }
    }
    const SettingRuns runs = runs_at({10, 20, 30, 40, 50}, best_so_far);
    const std::vector<double> targets = default_targets(0.001, -3);
    const std::vector<std::vector<RunOutcome>> per_target = outcomes_per_target(runs, targets);
    ASSERT_EQ(per_target.size(), targets.size());
    int successes = 0;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        ASSERT_EQ(per_target[t].size(), runs.runs.size()) << targets[t];
        for (std::size_t r = 0; r < runs.runs.size(); ++r) {
            const RunOutcome alone = outcome_of_run(runs, runs.runs[r], targets[t]);
            ASSERT_EQ(per_target[t][r].succeeded, alone.succeeded) << targets[t] << ", run " << r;
            ASSERT_EQ(per_target[t][r].evaluations_used, alone.evaluations_used);
            successes += alone.succeeded;
        }
    }
    EXPECT_GT(successes, 0);
    EXPECT_LT(successes, static_cast<int>(targets.size() * runs.runs.size()));
}

TEST(Ladder, AggregatesTheEcdfOverRunsAndTargetsAndItsAreaUpToTheBudget) {
    const std::vector<double> targets = {1, 0.1, 0.01};
    const std::vector<long long> even = setting_points(three_runs());
    const std::vector<double> reached =
        pairs_reached(outcomes_per_target(three_runs(), targets), even);
    const std::vector<double> expected = {0, 1 / 9.0, 3 / 9.0, 6 / 9.0};
    ASSERT_EQ(reached.size(), expected.size());
    for (std::size_t g = 0; g < expected.size(); ++g) {
        EXPECT_DOUBLE_EQ(reached[g], expected[g]) << g;
    }
    // Steps of 1/9 over [20, 30) and 3/9 over [30, 40); a longer budget adds 6/9 after 40.
    EXPECT_DOUBLE_EQ(ecdf_area(reached, even, 40), (10 / 9.0 + 30 / 9.0) / 40);
    EXPECT_DOUBLE_EQ(ecdf_area(reached, even, 80), (10 / 9.0 + 30 / 9.0 + 240 / 9.0) / 80);
    EXPECT_DOUBLE_EQ(ecdf_area(reached, even, 25), (5 / 9.0) / 25);
    // A table of another algorithm may report at any points: 1/9 over [20, 30), 3/9 to 100.
    EXPECT_DOUBLE_EQ(ecdf_area(reached, {5, 20, 30, 100}, 100), (10 / 9.0 + 210 / 9.0) / 100);
}

}  // namespace
