// The ranking across objectives: Friedman's test with its ties and chi-square, and the
// configurations of a table ranked by their area under the ECDF.
#include "robustness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis.h"

namespace {

TEST(Friedman, RanksAHandMadeThreeObjectiveTable) {
    // Four settings (columns) ranked 1-4, 1-3-2-4 and 2-1-3-4 in the three objectives.
    const std::vector<std::vector<double>> scores = {
        {0.1, 0.2, 0.3, 0.4}, {5, 7, 6, 9}, {-3, -4, -1, 0}};
    const Robustness robustness = friedman_test(scores);
    const std::vector<double> mean_ranks = {4 / 3.0, 2, 8 / 3.0, 4};
    for (std::size_t t = 0; t < mean_ranks.size(); ++t) {
        EXPECT_DOUBLE_EQ(robustness.mean_ranks[t], mean_ranks[t]) << t;
    }
    EXPECT_DOUBLE_EQ(robustness.statistic, 7);  // 12 / (3 4 5) (4^2 + 6^2 + 8^2 + 12^2) - 45
    EXPECT_NEAR(robustness.p_value, 0.0718977725, 1e-9);
    EXPECT_EQ(robustness.best, 0u);
    // The step-down permutation test, every arrangement of the three blocks counted (once,
    // with R): the last against all 13824 arrangements, 672 of which reach its distance 8; then
    // the third against the 216 of the first three, 78 of which reach 4; then the second against
    // the 8 arrangements of ranks (1, 2), (1, 3), (2, 1) between the first two, 6 of which reach
    // 2. Each p is the largest of its own step's and those before it.
    const std::vector<double> p = {0, 6.0 / 8, 78.0 / 216, 672.0 / 13824};
    const std::vector<Verdict> verdicts = {Verdict::best, Verdict::not_distinguishable,
                                           Verdict::not_distinguishable, Verdict::worse};
    EXPECT_TRUE(std::isnan(robustness.p_against_best[0]));
    for (std::size_t t = 1; t < p.size(); ++t) {
        EXPECT_DOUBLE_EQ(robustness.p_against_best[t], p[t]) << t;
    }
    EXPECT_EQ(robustness.verdicts, verdicts);
}

TEST(Friedman, CorrectsForTiesAndFindsNothingWhereAllTie) {
    const Robustness tied = friedman_test({{1, 1, 2}, {1, 1, 2}, {1, 1, 2}});
    // Ranks 1.5, 1.5, 3 in every block: sums 4.5, 4.5, 9 against 6 expected; the squares' sum 40.5
    // against 36 when free of ties gives (3 - 1) 13.5 / 4.5.
    EXPECT_DOUBLE_EQ(tied.statistic, 6);
    EXPECT_NEAR(tied.p_value, std::exp(-3.0), 1e-12);
    // Against the best, the second ties and the third reaches its distance 4.5 only where it
    // ranks 3 in every block: 3 (1/3)^3 of the 216 arrangements.
    EXPECT_EQ(tied.p_against_best[1], 1);
    EXPECT_DOUBLE_EQ(tied.p_against_best[2], 1.0 / 9);
    const Robustness equal = friedman_test({{2, 2}, {3, 3}});
    EXPECT_EQ(equal.statistic, 0);
    EXPECT_EQ(equal.p_value, 1);
    EXPECT_EQ(equal.verdicts[1], Verdict::not_distinguishable);
}

TEST(ChiSquare, SurvivalAtKnownQuantiles) {
    struct Case {
        double x;
        double dof;
        double survival;
    };
    for (const Case& c :
         {Case{3.841458820694124, 1, 0.05}, Case{5.991464547107979, 2, 0.05},
          Case{0.5, 2, std::exp(-0.25)}, Case{30, 10, 8.566412e-4}, Case{0, 3, 1}}) {
        EXPECT_NEAR(chi_square_survival(c.x, c.dof), c.survival, 1e-9) << c.x << " " << c.dof;
    }
}

TEST(Robustness, RanksEachConfigurationThatEveryObjectiveHasByItsEcdfArea) {
    RunsTable table;
    std::vector<SummaryRow> conclusions;
    // (objective, N, area): N = 3 lacks objective 2, so it is left out.
    const struct {
        int objective;
        long long population;
        double area;
    } settings[] = {{0, 1, 0.9}, {0, 2, 0.5}, {0, 3, 0.7}, {1, 1, 0.4},
                    {1, 2, 0.6}, {1, 3, 0.1}, {2, 1, 0.8}, {2, 2, 0.2}};
    for (const auto& s : settings) {
        table.grid.push_back({s.objective, "p", s.population, 4, 5});
        table.settings.push_back(
            {"o" + std::to_string(s.objective) + "-p-n" + std::to_string(s.population) + "-m4-g5",
             "f" + std::to_string(s.objective), "0", 0});
        conclusions.emplace_back();
        conclusions.back().ecdf_area = s.area;
    }
    // A table without N, M and G: two settings of one objective share them, naming neither.
    for (int objective : {0, 0, 1}) {
        table.grid.push_back({objective, "q", 0, 0, 5});
        table.settings.push_back({"q" + std::to_string(table.grid.size()), "f", "0", 0});
        conclusions.emplace_back();
    }
    const std::vector<RobustnessRow> rows = robustness_rows(table, conclusions);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].population, 1);
    EXPECT_EQ(rows[0].objectives, (std::vector<std::string>{"f0", "f1", "f2"}));  // their labels
    EXPECT_EQ(rows[0].ranks, (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(rows[0].settings,
              (std::vector<std::string>{"o0-p-n1-m4-g5", "o1-p-n1-m4-g5", "o2-p-n1-m4-g5"}));
    EXPECT_DOUBLE_EQ(rows[0].mean_rank, 4 / 3.0);
    EXPECT_EQ(rows[0].comparison, Verdict::best);
    EXPECT_EQ(rows[1].ranks, (std::vector<std::string>{"2", "1", "2"}));
    EXPECT_EQ(rows[1].comparison, Verdict::not_distinguishable);
    // Ranks 1 2 1 and 2 1 2: sums 4 and 5 against 4.5, squares 15 against 13.5.
    EXPECT_DOUBLE_EQ(rows[1].friedman_statistic, 1 / 3.0);
}

}  // namespace
