// The study's statistics, on values small enough to work out by hand.
#include "statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "report.h"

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

TEST(ReachesTarget, HoldsAtTheTargetItselfDespiteBinaryRounding) {
    // -0.999 - (-1) is 0.0010000000000000009 in doubles.
    EXPECT_TRUE(reaches_target(-0.999, -1, 0.001));
    EXPECT_TRUE(reaches_target(-45.1036, -45.1046, 0.001));
    EXPECT_FALSE(reaches_target(-45.1035, -45.1046, 0.001));
    EXPECT_TRUE(reaches_target(-19.5312, -19.5312, 1e-9));
}

TEST(ParseReport, RefusesACutReport) {
    const std::string report =
        "Starte Berechnung...\n\nErzeuge Generation No. 1...\n"
        "   Durchschnittliche Fitness: 5\n"
        "   Bestes Individuum:          ( 1.5, 2)\n"
        "      Dessen Fitness:         -0.5\n";
    std::vector<GenerationLine> lines;
    std::string error;
    ASSERT_TRUE(parse_report(report, 1, lines, error)) << error;
    EXPECT_EQ(lines[0].x, "1.5");
    EXPECT_EQ(lines[0].y, "2");
    EXPECT_DOUBLE_EQ(lines[0].best_value, -0.5);
    EXPECT_FALSE(parse_report(report, 2, lines, error));
    EXPECT_FALSE(parse_report(report.substr(0, report.size() - 3), 1, lines, error));
}

// A report of the program's shape whose generations have the given best fitness.
std::string fixture_report(const std::vector<std::string>& best) {
    std::ostringstream report;
    report << "Welche Funktion soll minimiert werden?\n(menu)\n\nStarte Berechnung...\n\n";
    for (std::size_t g = 0; g < best.size(); ++g) {
        report << "Erzeuge Generation No. " << g + 1 << "...\n"
               << "   Durchschnittliche Fitness: 7\n"
               << "   Bestes Individuum:          ( 1, 2)\n"
               << "      Dessen Fitness:         " << best[g] << "\n";
    }
    return report.str();
}

// Four runs of N = 2, M = 1 (3 evaluations a generation), G = 3, known minimum -1:
//   seed 1: 0.5 -1 -0.5   success in generation 2 (6 evaluations), final -1
//   seed 2: 2 1 3         no success (9 evaluations), final 1
//   seed 3: -0.999 ...    exactly at the target: success in generation 1 (3), final -0.999
//   seed 4: 0 -1 -1       success in generation 2 (6), final -1
// Success 3 of 4; ERT (6 + 9 + 3 + 6) / 3 = 8. First successes 1 2 2: q1 1.5, median 2, q3 2.
// Finals -1 -1 -0.999 1: min -1, q1 -1 (h 0.75), median -0.9995 (h 1.5),
// q3 -0.999 + 0.25 * 1.999 = -0.49925 (h 2.25), max 1.
TEST(Summariser, SummaryOfHandMadeRunsEqualsTheValuesWorkedOutByHand) {
    const std::string study = make_temporary_directory();
    write_file(study + "/study.conf", "runs=4\nfirst-seed=1\ntarget=0.001\n");
    write_file(study + "/settings.csv",
               "setting,objective,program,population,children,generations,known_minimum,known_x,"
               "known_y\nhand,1,gaminimize,2,1,3,-1,50,50\n");
    make_directory_tree(study + "/runs/hand");
    write_file(study + "/runs/hand/1", fixture_report({"0.5", "-1", "-0.5"}));
    write_file(study + "/runs/hand/2", fixture_report({"2", "1", "3"}));
    write_file(study + "/runs/hand/3", fixture_report({"-0.999", "-0.999", "-0.999"}));
    write_file(study + "/runs/hand/4", fixture_report({"0", "-1", "-1"}));

    ProgramOptions options;
    options.arguments = {study};
    const ProgramRun run = run_program_with_input(SUMMARISER_PATH, "", options);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> summary = split_lines(read_file(study + "/summary.csv"));
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[1],
              "hand,1,gaminimize,2,1,3,4,-1,0.001,3,0.75,8,1.5,2,2,-1,-1,-0.9995,-0.49925,1");
    EXPECT_EQ(run.out, read_file(study + "/summary.txt"));

    const std::vector<std::string> runs = split_lines(read_file(study + "/runs.csv"));
    ASSERT_EQ(runs.size(), 13u);
    EXPECT_EQ(runs[3], "hand,1,gaminimize,2,1,3,1,3,9,7,-0.5,-1,1,2");  // best-so-far stays -1
    const std::vector<std::string> ioh = split_lines(read_file(study + "/iohanalyzer.csv"));
    ASSERT_EQ(ioh.size(), 13u);
    EXPECT_EQ(ioh[0], "evaluations,raw_y,run_id,algorithm_id,function_id,dimension");
    EXPECT_EQ(ioh[6], "9,1,2,hand,gaminimize-f1,2");
    remove_tree(study);
}

TEST(Summariser, NamesAReportOfTheWrongShape) {
    const std::string study = make_temporary_directory();
    write_file(study + "/study.conf", "runs=1\nfirst-seed=5\ntarget=0.001\n");
    write_file(study + "/settings.csv",
               "setting,objective,program,population,children,generations,known_minimum,known_x,"
               "known_y\nhand,1,gaminimize,2,1,3,-1,50,50\n");
    make_directory_tree(study + "/runs/hand");
    write_file(study + "/runs/hand/5", fixture_report({"0.5", "-1"}));
    ProgramOptions options;
    options.arguments = {study};
    const ProgramRun run = run_program_with_input(SUMMARISER_PATH, "", options);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find("runs/hand/5"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("generation 3"), std::string::npos) << run.err;
    EXPECT_FALSE(path_exists(study + "/summary.csv"));
    remove_tree(study);
}

}  // namespace
