// The study's statistics, on values small enough to work out by hand.
#include "statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "compare.h"
#include "folder.h"
#include "pictures.h"
#include "program_runner.h"
#include "report.h"
#include "tables.h"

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

std::vector<RunOutcome> runs_of(const std::vector<long long>& successes_at,
                                const std::vector<double>& failed_finals) {
    std::vector<RunOutcome> outcomes;
    for (long long evaluations : successes_at) {
        outcomes.push_back({true, 1, evaluations, 0});
    }
    for (double final_best : failed_finals) {
        outcomes.push_back({false, 0, 900, final_best});
    }
    return outcomes;
}

TEST(ErtBootstrap, SameSeedSameIntervalAroundTheErt) {
    const std::vector<RunOutcome> outcomes = runs_of({300, 600, 600, 900, 1500}, {0.5, 2});
    const Interval interval = ert_bootstrap_interval(outcomes, seed_of("o0-gaminimize-n2"));
    const double ert = expected_running_time(outcomes);
    EXPECT_LT(interval.low, ert);
    EXPECT_GT(interval.high, ert);
    const Interval again = ert_bootstrap_interval(outcomes, seed_of("o0-gaminimize-n2"));
    EXPECT_EQ(interval.low, again.low);
    EXPECT_EQ(interval.high, again.high);
    // The draws come from mt19937_64's fixed sequence by rejection, so these figures hold on
    // every platform.
    EXPECT_DOUBLE_EQ(interval.low, 4500.0 / 7);
    EXPECT_NEAR(interval.high, 2302.5, 1e-9);
    // Runs that all succeed alike leave nothing to resample.
    const Interval alike = ert_bootstrap_interval(runs_of({600, 600, 600}, {}), 1);
    EXPECT_EQ(alike.low, 600);
    EXPECT_EQ(alike.high, 600);
}

TEST(ErtBootstrap, UpperBoundIsInfiniteWhereResamplesOftenHaveNoSuccess) {
    // One success in 30 runs: (29/30)^30 = 36% of the resamples hold none.
    const std::vector<RunOutcome> outcomes = runs_of({300}, std::vector<double>(29, 1.0));
    const Interval interval = ert_bootstrap_interval(outcomes, 7);
    EXPECT_TRUE(std::isinf(interval.high));
    EXPECT_GT(interval.low, 0);
    const Interval none = ert_bootstrap_interval(runs_of({}, {1, 2}), 7);
    EXPECT_TRUE(std::isinf(none.low));
}

// a: successes at 3, 6, 6 evaluations; b: a success at 6 and two failures with final 0.5.
// Ranks: 3 -> 1; the three 6s -> 3; the two failures -> 5.5. R_a = 7, U = 7 - 6 = 1 against a
// mean of 4.5. Ties 3 and 2: variance 3 * 3 / 12 * (7 - (24 + 6) / 30) = 4.5.
// z = (3.5 - 0.5) / sqrt(4.5) = sqrt(2), p = erfc(1) = 0.157299.
TEST(RankSum, PValueOfASmallCaseWithTiesWorkedByHand) {
    const std::vector<RunOutcome> a = runs_of({3, 6, 6}, {});
    const std::vector<RunOutcome> b = runs_of({6}, {0.5, 0.5});
    EXPECT_NEAR(rank_sum_p_value(a, b), 0.157299207050285, 1e-12);
    EXPECT_NEAR(rank_sum_p_value(b, a), 0.157299207050285, 1e-12);
    // A failure ranks after every success, whatever its evaluations.
    EXPECT_NEAR(rank_sum_p_value(runs_of({}, {0.5, 0.5, 0.7}), runs_of({900}, {0.5, 0.5})),
                rank_sum_p_value(runs_of({}, {0.5, 0.5, 0.7}), runs_of({1}, {0.5, 0.5})), 0);
    EXPECT_EQ(rank_sum_p_value(a, a), 1);
    EXPECT_EQ(rank_sum_p_value(runs_of({}, {1, 1}), runs_of({}, {1})), 1);  // all tied
}

TEST(Holm, StepsDownAndNeverFallsAlongTheOrder) {
    // Sorted: 0.005 * 4 = 0.02, 0.01 * 3 = 0.03, 0.03 * 2 = 0.06, 0.04 * 1 = 0.04 -> 0.06.
    const std::vector<double> corrected = holm_correction({0.01, 0.04, 0.03, 0.005});
    const std::vector<double> expected = {0.03, 0.06, 0.06, 0.02};
    ASSERT_EQ(corrected.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(corrected[k], expected[k], 1e-15) << k;
    }
    EXPECT_EQ(holm_correction({0.5, 0.6}), (std::vector<double>{1, 1}));
    EXPECT_TRUE(holm_correction({}).empty());
}

TEST(CompareWithBest, LowestErtThenHigherSuccessThenLowerFinalIsBest) {
    std::vector<SettingSummary> summaries(3);
    summaries[0].ert = summaries[1].ert = summaries[2].ert = 600;
    summaries[0].success_rate = 0.5;
    summaries[1].success_rate = summaries[2].success_rate = 0.9;
    summaries[1].final_median = 0.2;
    summaries[2].final_median = 0.1;
    EXPECT_EQ(best_setting(summaries), 2u);
    summaries[0].ert = 599;
    EXPECT_EQ(best_setting(summaries), 0u);

    // Ten quick runs against ten failures, and a copy of the quick ones.
    const std::vector<RunOutcome> quick =
        runs_of({300, 300, 600, 600, 600, 900, 900, 300, 600, 900}, {});
    const std::vector<RunOutcome> failing = runs_of({}, std::vector<double>(10, 1.0));
    const std::vector<std::vector<RunOutcome>> outcomes = {failing, quick, quick};
    const std::vector<SettingSummary> group = {summarise_setting(failing), summarise_setting(quick),
                                               summarise_setting(quick)};
    const std::vector<Comparison> comparisons = compare_with_best(outcomes, group);
    EXPECT_EQ(comparisons[1].verdict, "best");
    EXPECT_TRUE(std::isnan(comparisons[1].p_value));
    EXPECT_EQ(comparisons[0].verdict, "worse");
    EXPECT_LT(comparisons[0].p_value, 0.05);
    EXPECT_EQ(comparisons[2].verdict, "not distinguishable");
    EXPECT_EQ(comparisons[2].p_value, 1);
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
    // Wilson 3/4: centre (0.75 + 0.480183) / 1.960365, half width 0.326893. The bootstrap's
    // least ERT is 4 runs of 3 evaluations (3); its 2.5% point lies a little above.
    EXPECT_EQ(summary[1],
              "hand,1,gaminimize,2,1,3,4,-1,0.001,3,0.75,0.30064184258240184,0.9544127391902995,8,"
              "3.75,30.074999999999932,best,NA,1.5,2,2,-1,-1,-0.9995,-0.49924999999999997,1,");
    EXPECT_EQ(run.out, read_file(study + "/summary.txt"));
    EXPECT_EQ(read_file(study + "/conclusions.csv"),
              "setting,success rate [95% interval],ERT [95% interval],against the best,final "
              "median\nhand,\"75% [30.06, 95.44]\",\"8 [3.75, 30.07]\",best,-0.9995\n");

    const std::vector<std::string> runs = split_lines(read_file(study + "/runs.csv"));
    ASSERT_EQ(runs.size(), 13u);
    EXPECT_EQ(runs[3], "hand,1,gaminimize,2,1,3,1,3,9,7,-0.5,-1,1,2");  // best-so-far stays -1
    const std::vector<std::string> ioh = split_lines(read_file(study + "/iohanalyzer.csv"));
    ASSERT_EQ(ioh.size(), 13u);
    EXPECT_EQ(ioh[0], "evaluations,raw_y,function_id,algorithm_id,dimension,run_id");
    EXPECT_EQ(ioh[6], "9,1,gaminimize-f1,hand,2,2");
    // The pictures' plan comes with their data only.
    EXPECT_FALSE(path_exists(study + "/pictures.csv"));
    remove_tree(study);
}

// Three settings of one objective: "copy" (of the other program) has the runs of "hand" byte
// for byte, "close" differs from them in one character of one report.
TEST(Summariser, IdenticalRunsAreNamedAndEachProgramHasItsBest) {
    const std::string study = make_temporary_directory();
    write_file(study + "/study.conf", "runs=2\nfirst-seed=1\ntarget=0.001\n");
    write_file(study + "/settings.csv",
               "setting,objective,program,population,children,generations,known_minimum,known_x,"
               "known_y\nhand,1,gaminimize,2,1,2,-1,50,50\nclose,1,gaminimize,2,1,2,-1,50,50\n"
               "copy,1,gaminimize_asym,2,1,2,-1,50,50\n");
    for (const std::string setting : {"hand", "close", "copy"}) {
        make_directory_tree(study + "/runs/" + setting);
        write_file(study + "/runs/" + setting + "/1", fixture_report({"0.5", "-1"}));
        write_file(study + "/runs/" + setting + "/2",
                   fixture_report({"2", setting == "close" ? "-1" : "1"}));
    }
    ProgramOptions options;
    options.arguments = {study, "--plot-data", study + "/plot"};
    make_directory_tree(study + "/plot");
    const ProgramRun run = run_program_with_input(SUMMARISER_PATH, "", options);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> summary = split_lines(read_file(study + "/summary.csv"));
    ASSERT_EQ(summary.size(), 4u);
    const auto field = [&](std::size_t row, std::size_t column) {
        std::vector<std::string> fields;
        std::stringstream line(summary[row] + ",");
        for (std::string cell; std::getline(line, cell, ',');) {
            fields.push_back(cell);
        }
        return fields.at(column);
    };
    EXPECT_EQ(field(1, 26), "");
    EXPECT_EQ(field(2, 26), "");
    EXPECT_EQ(field(3, 26), "hand");
    // "close" succeeds twice and is the best of gaminimize; "copy" is alone in its program.
    EXPECT_EQ(field(2, 16), "best");
    EXPECT_EQ(field(1, 16), "not distinguishable");
    EXPECT_EQ(field(3, 16), "best");
    // The plan draws the runs of "hand" once: "copy" is left out, and so is its program.
    std::vector<PictureJob> jobs;
    std::string error;
    ASSERT_TRUE(parse_picture_plan(read_file(study + "/pictures.csv"), jobs, error)) << error;
    std::vector<std::string> files;
    for (const PictureJob& job : jobs) {
        files.insert(files.end(), job.files.begin(), job.files.end());
    }
    EXPECT_EQ(std::count(files.begin(), files.end(), "median-o1-gaminimize.png"), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), "convergence-o1-gaminimize-n2-m1-g2.svg"), 2);
    for (const std::string& file : files) {
        EXPECT_EQ(file.find("asym"), std::string::npos) << file;
    }
    EXPECT_TRUE(path_exists(study + "/plot/final-o1-gaminimize.dat"));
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
