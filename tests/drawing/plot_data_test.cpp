// The data files the pictures are drawn from, made from runs by hand.
#include "plot_data.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "grid.h"
#include "program_runner.h"
#include "texts.h"

namespace {

// The data of the pictures from runs: which setting continues which (by the runs, not the
// name), where each curve's settings end, and the heat map's interval and marks.
TEST(PlotData, ContinuedRunsTheirEndsAndTheMarksOfTheHeatMap) {
    RunsTable table;
    table.grid = {{1, "gaminimize", 5, 2, 2}, {1, "gaminimize", 5, 2, 4},
                  {1, "gaminimize", 8, 2, 2}, {1, "gaminimize", 8, 2, 4},
                  {1, "gaminimize", 5, 4, 2}, {1, "gaminimize", 8, 4, 2}};
    const std::vector<std::vector<std::vector<double>>> runs = {
        {{1, 0.5}, {2, 1}},
        {{1, 0.5, 0.0005, 0}, {2, 1, 0.5, 0.2}},  // goes on with the runs of the first
        {{3, 3}, {3, 3}},
        {{3, 2, 1, 1}, {3, 3, 3, 3}},  // the same N and M as the third, other runs
        {{0.0001, 0}, {0.0005, 0}},
        {{1, 1}, {1, 1}}};
    table.target = 0.001;
    table.target_text = "0.001";
    for (std::size_t s = 0; s < table.grid.size(); ++s) {
        const Setting& setting = table.grid[s];
        table.settings.push_back({setting_id(setting), "1", "0", 0});
        table.results.emplace_back();
        std::vector<long long> evaluations;
        for (long long g = 1; g <= setting.generations; ++g) {
            evaluations.push_back(g * (setting.population + setting.children));
        }
        for (std::size_t r = 0; r < runs[s].size(); ++r) {
            add_run(table.results[s], table.settings[s], table.target, std::to_string(r + 1),
                    evaluations, runs[s][r], evaluations.back());
        }
    }
    const Analysis analysis = analyse(table, std::vector<int>(6, -1));
    const std::vector<SummaryRow>& conclusions = analysis.conclusions;
    const std::vector<SettingStanding> standings = standings_of(table, conclusions);
    std::vector<long long> continued;
    for (const SettingStanding& standing : standings) {
        continued.push_back(standing.continued_by);
    }
    EXPECT_EQ(continued, (std::vector<long long>{1, -1, -1, -1, -1, -1}));
    ASSERT_EQ(conclusions[4].comparison.verdict, Verdict::best);
    std::map<std::string, std::string> files;
    for (const AnalysisFile& file : plot_data_files("d", table, analysis, standings)) {
        files[file.path] = file.text;
    }
    // The best (n5-m4-g2) first, ending at 18 evaluations; the curve of n5-m2-g2/g4 ends at 14
    // and 28. The last column: of the 28 targets of the ladder (10 and 5, 2, 1 times 1 down to
    // 1e-8) the runs at 0.5 and 1 reach 5 and 4 at 14, at 0 and 0.2 all and 6 at 28.
    const std::string ends = files["d/ends-o1-gaminimize.dat"];
    EXPECT_EQ(ends.rfind("1 18 0 1 1\n", 0), 0u) << ends;
    const std::size_t curve = ends.find(" 14 0.75 0 " + format_value(9 / 56.0) + "\n");
    ASSERT_NE(curve, std::string::npos) << ends;
    const std::string k = ends.substr(curve - 1, 1);
    EXPECT_NE(ends.find(k + " 28 0.1 0.5 " + format_value(34 / 56.0) + "\n"), std::string::npos)
        << ends;
    // The box plots' last column: the share of each setting's runs that ended at the known
    // minimum itself (0 and 0; 0 and 0.2; 0.5 and 1).
    const std::string finals = files["d/final-o1-gaminimize.dat"];
    EXPECT_NE(finals.find(" n5-m4-g2 1\n"), std::string::npos) << finals;
    EXPECT_NE(finals.find(" n5-m2-g4 0.5\n"), std::string::npos) << finals;
    EXPECT_NE(finals.find(" n5-m2-g2 0\n"), std::string::npos) << finals;
    const std::string cells = files["d/success-o1-gaminimize-g2.dat"];
    const std::string low = format_value(conclusions[4].success.low);
    EXPECT_NE(cells.find("0 1 1 " + low + " 1 2\n"), std::string::npos) << cells;
    EXPECT_NE(cells.find("1 0 0 0 "), std::string::npos) << cells;
    for (const std::string& line : split_lines(cells)) {
        EXPECT_TRUE(line.empty() || line.back() == '0' || line.back() == '1' || line.back() == '2')
            << line;
    }
}

// The critical-difference data: the programs by mean rank, and a bar over each largest run of
// them whose first and last are not distinguishable, unless an earlier bar already reaches as
// far. a and c differ, so a bar joins a and b, another b and c; where none differs one bar
// joins all three.
TEST(PlotData, CriticalDifferenceBarsJoinTheLargestRunsNotDistinguishable) {
    const struct {
        double p_ab, p_ac, p_bc;
        std::string bars;
    } cases[] = {
        {0.3, 0.01, 0.2, "1\t2\t1\n2\t3\t2\n"},
        {0.3, 0.3, 0.3, "1\t3\t1\n"},
        {0.01, 0.01, 0.04, ""},
    };
    for (const auto& c : cases) {
        ProgramComparison programs;
        programs.pairs = {{"a", "b", 1, 2, c.p_ab, 3, 0.1},
                          {"a", "c", 1, 3, c.p_ac, 3, 0.1},
                          {"b", "c", 2, 3, c.p_bc, 3, 0.1}};
        EXPECT_EQ(critical_difference_data(programs), "1\t1\ta\n2\t2\tb\n3\t3\tc\n\n\n" + c.bars)
            << c.p_ab << " " << c.p_ac << " " << c.p_bc;
    }
}

}  // namespace
