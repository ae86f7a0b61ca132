// The race's decision rule on runs made by hand: its looks and level, a setting leaving at the
// round where its p first falls below the level, none under ties, the budget, groups that race
// on their own, a race replayed after a stop, and the comparisons it leaves.
#include "race.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "run_outcomes.h"
#include "runs.h"

namespace {

// A table of settings of one program, each setting's objective given, its outcomes as made.
RunsTable table_of(const std::vector<std::string>& objectives,
                   const std::vector<std::vector<RunOutcome>>& outcomes) {
    RunsTable table;
    for (std::size_t s = 0; s < outcomes.size(); ++s) {
        table.grid.push_back({0, "p", static_cast<long long>(s + 1), 0, 1});
        table.settings.push_back({"s" + std::to_string(s), objectives[s], "0", 0, {}, 0});
        SettingResults results;
        results.outcomes = outcomes[s];
        table.results.push_back(results);
    }
    return table;
}

// Runs of seeds 1..seeds that succeed at 100 seed + offset evaluations: with a larger offset a
// setting is slower at every seed, though the seeds differ far more than the settings.
std::vector<RunOutcome> paced(int seeds, long long offset) {
    std::vector<RunOutcome> outcomes;
    for (int seed = 1; seed <= seeds; ++seed) {
        outcomes.push_back(runs_of({100 * seed + offset}, {}).front());
    }
    return outcomes;
}

TEST(RacePlan, LooksLevelAndSeedsOfEachRound) {
    const struct {
        RacePlan plan;
        long long looks;
        std::vector<long long> seeds;  // after each round
    } cases[] = {
        {{5, 5, 30, 0}, 6, {5, 10, 15, 20, 25, 30}},
        {{5, 4, 30, 0}, 8, {5, 9, 13, 17, 21, 25, 29, 30}},  // the last round is shorter
        {{5, 1, 5, 0}, 1, {5}},
        {{3, 10, 5, 0}, 2, {3, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(race_looks(c.plan), c.looks);
        EXPECT_DOUBLE_EQ(race_level(c.plan), 0.05 / static_cast<double>(c.looks));
        for (std::size_t round = 0; round < c.seeds.size(); ++round) {
            EXPECT_EQ(seeds_after_round(c.plan, static_cast<long long>(round) + 1), c.seeds[round]);
        }
    }
}

// Two settings, the second slower at every seed: p = 2 / 2^n at n seeds (0.125, 0.03125,
// 0.0078 at 4, 6, 8). Four looks (4, 6, 8, 10 seeds) at 0.05 / 4 = 0.0125: it leaves in round
// 3, where one look at 0.05 would have dropped it in round 2; the race then ends, the best
// alone.
TEST(Race, ASettingLeavesAtTheFirstLookWhosePIsBelowTheLevel) {
    const RunsTable table = table_of({"0", "0"}, {paced(10, 0), paced(10, 50)});
    const Race race = replay_race(table, {4, 2, 10, 0});
    EXPECT_EQ(race.end, RaceEnd::alone);
    EXPECT_EQ(race.rounds, 3);
    EXPECT_EQ(race.seeds, (std::vector<long long>{8, 8}));
    EXPECT_EQ(race.left_in, (std::vector<long long>{0, 3}));
    ASSERT_EQ(race.lines.size(), 6u);
    const double p[] = {0.125, 0.03125, 0.0078125};
    for (int round = 1; round <= 3; ++round) {
        const RaceLine& best = race.lines[2 * round - 2];
        const RaceLine& slower = race.lines[2 * round - 1];
        EXPECT_EQ(best.round, round);
        EXPECT_EQ(best.decision, RaceDecision::best);
        EXPECT_TRUE(std::isnan(best.comparison.p_value));
        EXPECT_EQ(slower.seeds, 2 * round + 2);
        EXPECT_DOUBLE_EQ(slower.comparison.p_value, p[round - 1]);
        EXPECT_DOUBLE_EQ(slower.statistic, slower.seeds);  // ranks 2 against 1 at every seed
        EXPECT_EQ(slower.decision, round == 3 ? RaceDecision::leaves : RaceDecision::stays);
    }
    EXPECT_EQ(race.evaluations, 8 * 2 * 900);
}

// Every run of every setting alike: each ties with the best at every seed (p 1), so none
// leaves however often the race looks, and it runs every seed.
TEST(Race, NoSettingLeavesUnderTies) {
    const std::vector<RunOutcome> same = paced(12, 0);
    const RunsTable table = table_of({"0", "0", "0"}, {same, same, same});
    const Race race = replay_race(table, {3, 1, 12, 0});
    EXPECT_EQ(race.end, RaceEnd::runs);
    EXPECT_EQ(race.rounds, 10);
    EXPECT_EQ(race.left_in, (std::vector<long long>{0, 0, 0}));
    EXPECT_EQ(race.seeds, (std::vector<long long>{12, 12, 12}));
    for (const RaceLine& line : race.lines) {
        EXPECT_NE(line.decision, RaceDecision::leaves);
        EXPECT_EQ(line.statistic, 0);
    }
}

// Runs of 900 evaluations: round 1 takes 2 x 4 x 900 = 7200, each further one 3600. A budget
// of 12,000 lets two rounds run (10,800) and ends the race before the third; one of 10,800
// exactly too.
TEST(Race, TheBudgetEndsTheRaceBeforeARoundBeyondIt) {
    const RunsTable table = table_of({"0", "0"}, {paced(10, 0), paced(10, 0)});
    for (long long budget : {12000ll, 10800ll}) {
        const Race race = replay_race(table, {4, 2, 10, budget});
        EXPECT_EQ(race.end, RaceEnd::budget) << budget;
        EXPECT_EQ(race.rounds, 2) << budget;
        EXPECT_EQ(race.evaluations, 10800) << budget;
        EXPECT_EQ(race.seeds, (std::vector<long long>{6, 6})) << budget;
    }
}

// Two objectives race on their own: the one whose slower setting leaves ends there, its best
// keeping its seeds, while the other runs on to the last seed.
TEST(Race, EachObjectiveAndProgramRacesOnItsOwn) {
    const RunsTable table =
        table_of({"0", "0", "1", "1"}, {paced(10, 0), paced(10, 50), paced(10, 0), paced(10, 0)});
    const Race race = replay_race(table, {4, 2, 10, 0});
    EXPECT_EQ(race.end, RaceEnd::runs);
    EXPECT_EQ(race.rounds, 4);
    EXPECT_EQ(race.seeds, (std::vector<long long>{8, 8, 10, 10}));
    EXPECT_EQ(race.left_in, (std::vector<long long>{0, 3, 0, 0}));
    EXPECT_EQ(shared_seeds(race), (std::vector<long long>{8, 8, 10, 10}));
    EXPECT_EQ(race.lines.size(), 2u * 3 + 2 * 4);
}

// The looks of two races are the same, line by line (the best's p is NaN in both).
void expect_same_looks(const std::vector<RaceLine>& made, const std::vector<RaceLine>& expected) {
    ASSERT_LE(made.size(), expected.size());
    for (std::size_t k = 0; k < made.size(); ++k) {
        EXPECT_EQ(made[k].round, expected[k].round) << k;
        EXPECT_EQ(made[k].setting, expected[k].setting) << k;
        EXPECT_EQ(made[k].decision, expected[k].decision) << k;
        const double p = made[k].comparison.p_value;
        const double expected_p = expected[k].comparison.p_value;
        EXPECT_TRUE(std::isnan(p) ? std::isnan(expected_p) : p == expected_p) << k;
    }
}

// 0 best, 2 close behind (10 slower), 1 far behind (50 slower) at every seed; five looks (4,
// 6, 8, 10, 12 seeds) at 0.01. Round 1: three settings at 4 seeds, the farthest at the least p
// there is, 6^-3 = 0.0046: 1 leaves. Then 2 against 0: 2^-5 = 0.031 at 6 seeds stays, 2^-7 =
// 0.0078 at 8 leaves, and the race ends with the best alone.
const std::vector<std::vector<RunOutcome>> kThreePaces = {paced(12, 0), paced(12, 50),
                                                          paced(12, 10)};
const RacePlan kThreePacesPlan{4, 2, 12, 0};

TEST(Race, TheFarthestLeavesFirstAndTheCloserLater) {
    const Race race = replay_race(table_of({"0", "0", "0"}, kThreePaces), kThreePacesPlan);
    EXPECT_EQ(race.end, RaceEnd::alone);
    EXPECT_EQ(race.rounds, 3);
    EXPECT_EQ(race.left_in, (std::vector<long long>{0, 1, 3}));
    EXPECT_EQ(race.seeds, (std::vector<long long>{8, 4, 8}));
    EXPECT_EQ(race.evaluations, 4 * 3 * 900 + 2 * 2 * 900 * 2);
    ASSERT_EQ(race.lines.size(), 3u + 2 + 2);
    EXPECT_NEAR(race.lines[1].comparison.p_value, 1.0 / 216, 1e-12);
}

// A race stopped with its third round's runs partly made (and the one that left in round 1
// with more runs than it needed): its replay makes the looks it can, each the whole race's,
// and says which runs it waits for.
TEST(Race, AStoppedRaceReplaysTheLooksItCanMake) {
    std::vector<std::vector<RunOutcome>> made = kThreePaces;
    made[0].resize(8);
    made[1].resize(7);
    made[2].resize(6);
    const Race whole = replay_race(table_of({"0", "0", "0"}, kThreePaces), kThreePacesPlan);
    const Race stopped = replay_race(table_of({"0", "0", "0"}, made), kThreePacesPlan);
    EXPECT_EQ(stopped.end, RaceEnd::missing);
    EXPECT_EQ(stopped.short_setting, 2u);
    EXPECT_EQ(stopped.rounds, 3);  // begun, its runs wanted: 8 seeds of 0 and 2
    EXPECT_EQ(stopped.seeds, (std::vector<long long>{8, 4, 8}));
    EXPECT_EQ(stopped.lines.size(), 3u + 2);
    expect_same_looks(stopped.lines, whole.lines);
}

// Step by step as a study plays it: each round's runs are at hand only once it has begun, and
// the looks are those of the replay on every run.
TEST(Race, PlayedRoundByRoundItDecidesAsItsReplay) {
    Race race = start_race(kThreePacesPlan, {{0, 1, 2}}, 3, Ranking::time_to_target);
    std::vector<std::vector<RunOutcome>> made(3);
    const auto cost = [](std::size_t) { return 900ll; };
    while (begin_round(race, cost)) {
        std::vector<const std::vector<RunOutcome>*> outcomes;
        for (std::size_t s = 0; s < 3; ++s) {
            made[s].assign(kThreePaces[s].begin(), kThreePaces[s].begin() + race.seeds[s]);
            outcomes.push_back(&made[s]);
        }
        look_at_round(race, outcomes);
    }
    const Race replayed = replay_race(table_of({"0", "0", "0"}, kThreePaces), kThreePacesPlan);
    EXPECT_EQ(race.end, replayed.end);
    EXPECT_EQ(race.seeds, replayed.seeds);
    EXPECT_EQ(race.left_in, replayed.left_in);
    EXPECT_EQ(race.lines.size(), replayed.lines.size());
    expect_same_looks(race.lines, replayed.lines);
}

// The comparisons the race leaves: the best, then the one that left later, then the one that
// left first, each marked with its round and worse.
TEST(Race, ItsComparisonsMarkTheRoundAndKeepTheRaceOrder) {
    const Race race = replay_race(table_of({"0", "0", "0"}, kThreePaces), kThreePacesPlan);
    const std::vector<Comparison> comparisons = race_comparisons(race);
    EXPECT_EQ(comparisons[0].verdict, Verdict::best);
    EXPECT_EQ(comparisons[0].left_race_in, 0);
    for (std::size_t s : {1, 2}) {
        EXPECT_EQ(comparisons[s].verdict, Verdict::worse) << s;
        EXPECT_EQ(comparisons[s].left_race_in, race.left_in[s]) << s;
    }
    EXPECT_LT(comparisons[0].rank_sum, comparisons[2].rank_sum);
    EXPECT_LT(comparisons[2].rank_sum, comparisons[1].rank_sum);
}

// A close setting that stays to the end is not distinguishable, by the race's level.
TEST(Race, ASettingThatStaysIsNotDistinguishable) {
    // 2^-3 = 0.125 at 4 seeds, one look: not below 0.05.
    const RunsTable table = table_of({"0", "0"}, {paced(4, 0), paced(4, 10)});
    const Race race = replay_race(table, {4, 2, 4, 0});
    EXPECT_EQ(race.end, RaceEnd::runs);
    const std::vector<Comparison> comparisons = race_comparisons(race);
    EXPECT_EQ(comparisons[1].verdict, Verdict::not_distinguishable);
    EXPECT_EQ(comparisons[1].left_race_in, 0);
}

TEST(Race, AGroupThatCanNeverLoseASettingIsFound) {
    const struct {
        RacePlan plan;
        std::vector<std::vector<std::size_t>> groups;
        std::size_t cannot;  // groups.size() where every group can
    } cases[] = {
        // Two settings at 5 seeds, one look: 2^-4 = 0.0625 at the least, not below 0.05.
        {{5, 1, 5, 0}, {{0, 1, 2}, {3, 4}}, 1},
        // Two looks at 0.025: 2^-5 = 0.031 at 6 seeds is not below it either; three looks at
        // 0.0167 and 2^-6 = 0.0156 at 7 seeds is.
        {{5, 1, 6, 0}, {{0, 1, 2}, {3, 4}}, 1},
        {{5, 1, 7, 0}, {{0, 1, 2}, {3, 4}}, 2},
        // 196 looks at 0.000255: drawn permutations never give less than 1 / 2000.
        {{5, 1, 200, 0}, {{0, 1}}, 0},
        // A group of one never races.
        {{5, 5, 30, 0}, {{0, 1}, {2}}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(group_that_cannot_race(c.plan, c.groups), c.cannot) << c.plan.runs;
    }
}

TEST(Race, CutRunsKeepsEachSettingsFirstSeeds) {
    RunsTable table = table_of({"0", "0"}, {{}, {}});
    for (SettingResults& results : table.results) {
        for (int seed = 1; seed <= 4; ++seed) {
            add_run(results, table.settings[0], 0.001, std::to_string(seed), {10, 20},
                    {1.0 / seed, 0}, 20);
        }
    }
    const RunsTable cut = cut_runs(table, {2, 3});
    ASSERT_EQ(cut.results[0].runs.runs.size(), 2u);
    ASSERT_EQ(cut.results[1].outcomes.size(), 3u);
    EXPECT_EQ(cut.results[1].runs.runs.back().seed, "3");
    EXPECT_EQ(cut.results[0].runs.logs.size(), 1u);
}

}  // namespace
