// The whole analysis of a table of runs made by hand: each setting's ladder worked out once and
// what the conclusions, verdicts, budgets and the ranking across objectives take from it.
#include "analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Objective "0": a reaches 0.001 in both runs (at 20 and at 10 evaluations), b in neither.
// Objective "1": at each of six seeds c reaches it at once and d never. Known minimum 0.
RunsTable hand_made_table() {
    RunsTable table;
    table.target = 0.001;
    table.target_text = "0.001";
    const struct {
        int objective;
        const char* id;
        long long population;
        std::vector<long long> evaluations;
        std::vector<std::vector<double>> runs;
    } settings[] = {
        {0, "a", 1, {10, 20}, {{0.5, 0.0005}, {0.0001, 0.0001}}},
        {0, "b", 2, {10, 20}, {{3, 2}, {1, 1}}},
        {1, "c", 1, {10}, std::vector<std::vector<double>>(6, {0.0001})},
        {1, "d", 2, {10}, std::vector<std::vector<double>>(6, {5})},
    };
    for (const auto& s : settings) {
        table.grid.push_back({s.objective, "p", s.population, 0, 2});
        table.settings.push_back({s.id, std::to_string(s.objective), "0", 0});
        table.results.emplace_back();
        for (std::size_t r = 0; r < s.runs.size(); ++r) {
            add_run(table.results.back(), table.settings.back(), table.target,
                    std::to_string(r + 1), s.evaluations, s.runs[r], s.evaluations.back());
        }
    }
    return table;
}

TEST(Analyse, EachSettingsLadderOnceAndWhatEveryTableTakesFromIt) {
    const RunsTable table = hand_made_table();
    const Analysis analysis = analyse(table, std::vector<int>(4, -1));

    // The 28 targets from 10 down to 1e-8 and the two runs of a: 0.5 and 1e-4 reach 5 and 16
    // of them after 10 evaluations, 5e-4 and 1e-4 reach 14 and 16 after 20; b's 3 and 1 reach
    // 2 and 4, then its 2 and 1 reach 3 and 4.
    ASSERT_EQ(analysis.ladders.size(), 4u);
    EXPECT_EQ(analysis.ladders[0].results.size(), 28u);
    EXPECT_EQ(analysis.ladders[0].reached, (std::vector<double>{21 / 56.0, 30 / 56.0}));
    EXPECT_EQ(analysis.ladders[1].reached, (std::vector<double>{6 / 56.0, 7 / 56.0}));
    const TargetResult& at_target = analysis.ladders[0].results[12];
    EXPECT_EQ(at_target.target, 0.001);
    EXPECT_EQ(at_target.successes, 2);
    EXPECT_DOUBLE_EQ(at_target.ert, 15);  // (20 + 10) / 2

    // The area under each ECDF up to its objective's largest budget (20): only the first step
    // of 10 evaluations counts.
    EXPECT_DOUBLE_EQ(analysis.conclusions[0].ecdf_area, 21 / 56.0 * 10 / 20);
    EXPECT_DOUBLE_EQ(analysis.conclusions[1].ecdf_area, 6 / 56.0 * 10 / 20);
    EXPECT_DOUBLE_EQ(analysis.conclusions[0].summary.ert, 15);

    // Two seeds cannot tell a from b (p 0.5); six seeds make d worse than c (p 2 / 2^6), so the
    // verdict leaves d out.
    EXPECT_EQ(analysis.conclusions[1].comparison.verdict, Verdict::not_distinguishable);
    EXPECT_DOUBLE_EQ(analysis.conclusions[1].comparison.p_value, 0.5);
    EXPECT_EQ(analysis.conclusions[3].comparison.verdict, Verdict::worse);
    EXPECT_DOUBLE_EQ(analysis.conclusions[3].comparison.p_value, 0.03125);
    std::vector<std::string> verdicts;
    for (std::size_t s : analysis.verdicts) {
        verdicts.push_back(analysis.conclusions[s].id);
    }
    EXPECT_EQ(verdicts, (std::vector<std::string>{"a", "b", "c"}));

    // The budgets are the settings' own ends, 10 and 20, for both groups.
    std::vector<std::string> budgets;
    for (const BudgetPart& part : analysis.budgets) {
        for (const BudgetRow& row : budget_rows(table, part)) {
            budgets.push_back(row.id + "@" + std::to_string(row.budget));
        }
    }
    EXPECT_EQ(budgets, (std::vector<std::string>{"a@10", "b@10", "a@20", "b@20", "c@10", "d@10",
                                                 "c@20", "d@20"}));

    // Across the two objectives N = 1 ranks first on objective 0 and ties on objective 1.
    ASSERT_EQ(analysis.robustness.size(), 2u);
    EXPECT_EQ(analysis.robustness[0].population, 1);
    EXPECT_EQ(analysis.robustness[0].ranks, (std::vector<std::string>{"1", "1.5"}));
    EXPECT_DOUBLE_EQ(analysis.robustness[0].mean_rank, 1.25);
    EXPECT_EQ(analysis.robustness[0].settings, (std::vector<std::string>{"a", "c"}));
}

TEST(Analyse, TheTargetsTableHoldsEachSettingsLadderInOrder) {
    RunsTable table = hand_made_table();
    table.targets = {0.5, 0.001};
    const Analysis analysis = analyse(table, std::vector<int>(4, -1));
    std::vector<std::string> rows;
    for (std::size_t s = 0; s < table.grid.size(); ++s) {
        for (const TargetRow& row : setting_target_rows(table, analysis.ladders, s)) {
            rows.push_back(row.id + " " + std::to_string(row.result.successes));
        }
    }
    EXPECT_EQ(rows,
              (std::vector<std::string>{"a 2", "a 2", "b 0", "b 0", "c 6", "c 6", "d 0", "d 0"}));
}

}  // namespace
