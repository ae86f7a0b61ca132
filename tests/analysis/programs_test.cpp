// The programs compared as programs: each objective's programs at their best settings, and
// every pair across the objectives as blocks, on tables small enough to work out by hand.
#include "programs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis.h"

namespace {

// On objectives 0, 1 and 2, program p's setting "fast" reaches the target after 10
// evaluations at each of four seeds and "never" does not; q's one setting "slow" after 20.
// algorithm: the settings are named by their objective and algorithm, without a program, as
// the field's formats read them.
RunsTable three_objectives(bool algorithms) {
    RunsTable table;
    table.target = 0.001;
    table.target_text = "0.001";
    for (int objective = 0; objective < 3; ++objective) {
        const struct {
            const char* program;
            const char* name;
            long long population;
            double at_10, at_20;
        } settings[] = {{"p", "fast", 1, 0, 0}, {"p", "never", 2, 5, 5}, {"q", "slow", 1, 5, 0}};
        for (const auto& s : settings) {
            if (algorithms && std::string(s.name) == "never") {
                continue;
            }
            const std::string label = std::to_string(objective);
            table.grid.push_back({objective, algorithms ? "" : s.program, s.population, 0, 2});
            table.settings.push_back({"o" + label + "-" + s.name, label, "0", 0});
            if (algorithms) {
                table.settings.back().algorithm = s.program;
            }
            table.results.emplace_back();
            for (int seed = 1; seed <= 4; ++seed) {
                add_run(table.results.back(), table.settings.back(), table.target,
                        std::to_string(seed), {10, 20}, {s.at_10, s.at_20}, 20);
            }
        }
    }
    return table;
}

// On each objective p at "fast" beats q in every one of the four seeds: p ranks 1, q 2, and q
// is not distinguishable at p 2 / 16 (both arrangements of every seed, the range 4 reached
// where all four agree). Across the three objectives the rank sums are 3 and 6: of the 8
// arrangements 2 reach their difference, p 0.25; Friedman's statistic 12 / 18 (9 + 36) - 27 =
// 3, whose chi-square p with one degree of freedom is from R, pchisq(3, 1, lower = FALSE).
// Read as the field's formats, the algorithms p and q are the programs.
TEST(ComparePrograms, EachObjectivesProgramsAtTheirBestAndEveryPairAcross) {
    for (bool algorithms : {false, true}) {
        SCOPED_TRACE(algorithms ? "algorithms" : "programs");
        const RunsTable table = three_objectives(algorithms);
        const Analysis analysis = analyse(table, std::vector<int>(table.grid.size(), -1), true);
        const ProgramComparison& programs = analysis.programs;
        ASSERT_EQ(programs.rows.size(), 6u);
        for (int objective = 0; objective < 3; ++objective) {
            const ProgramRow& p = programs.rows[2 * objective];
            const ProgramRow& q = programs.rows[2 * objective + 1];
            EXPECT_EQ(p.objective, std::to_string(objective));
            EXPECT_EQ(p.program, "p");
            EXPECT_EQ(p.setting, "o" + std::to_string(objective) + "-fast");
            EXPECT_EQ(p.rank, 1);
            EXPECT_EQ(p.comparison.verdict, Verdict::best);
            EXPECT_EQ(q.program, "q");
            EXPECT_EQ(q.rank, 2);
            EXPECT_EQ(q.comparison.verdict, Verdict::not_distinguishable);
            EXPECT_DOUBLE_EQ(q.comparison.p_value, 2.0 / 16);
            EXPECT_EQ(q.comparison.a12, 1);
        }
        ASSERT_EQ(programs.pairs.size(), 1u);
        const ProgramPair& pair = programs.pairs[0];
        EXPECT_EQ(pair.program, "p");
        EXPECT_EQ(pair.other, "q");
        EXPECT_EQ(pair.mean_rank, 1);
        EXPECT_EQ(pair.other_mean_rank, 2);
        EXPECT_DOUBLE_EQ(pair.p, 0.25);
        EXPECT_EQ(pair.objectives, 3u);
        EXPECT_NEAR(pair.friedman_p, 0.083264516663550558, 1e-12);
    }
}

// Every arrangement of two blocks of three ranks, 36: a range of rank sums of 4 needs the
// same arrangement in both (6), one below 2 the reverse of it (6), so p 1/6 and 30/36; a
// distance of 0 is reached by every arrangement.
TEST(RangePValues, SharesOfEveryArrangementReachingEachDistance) {
    const std::vector<double> p = range_p_values({{1, 2, 3}, {1, 2, 3}}, {4, 2, 0}, 37);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_DOUBLE_EQ(p[0], 6.0 / 36);
    EXPECT_DOUBLE_EQ(p[1], 30.0 / 36);
    EXPECT_EQ(p[2], 1);
}

}  // namespace
