// The CSV tables of an analysis: each file's columns, its lines against its header, and the
// files that are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "csv.h"
#include "generation_tables.h"
#include "parallel.h"
#include "program_runner.h"
#include "result_tables.h"
#include "scratch_folder.h"

namespace {

// The value under a column's name in each line of the text, as parse_csv reads it.
std::vector<std::string> column_of(const std::string& text, const std::string& name) {
    Csv csv;
    std::string error;
    // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function returning
    // void. After a failed parse the function still goes on with whatever the table holds.
    EXPECT_TRUE(parse_csv(text, csv, error)) << error;
    std::vector<std::string> values;
    // A name that is not in the header gives the header's size as its index, so the checked at()
    // below throws for a row no longer than the header instead of reading a neighbouring column.
    const auto at = std::find(csv.header.begin(), csv.header.end(), name) - csv.header.begin();
    for (const std::vector<std::string>& row : csv.rows) {
        values.push_back(row.at(static_cast<std::size_t>(at)));
    }
    return values;
}

// A summary filled by hand: nothing here computes one figure from another, so 3 successes in 4
// runs and the rate 0.75 have to be kept in step. Members left alone keep their defaults, which
// the expected line of the read-back test prints as 0 or empty.
SummaryRow summary_row(const std::string& id) {
    SummaryRow row;
    row.id = id;
    row.objective = "1";
    row.setting = {1, "gaminimize", 2, 1, 3};
    row.known_minimum = "-1";
    row.target = 0.001;
    row.summary.runs = 4;
    row.summary.successes = 3;
    row.summary.success_rate = 0.75;
    row.summary.ert = 8;
    row.summary.final_median = -0.9995;
    // Bounds with this many digits show whether the writer keeps a double's full precision; the
    // read-back test expects them digit for digit.
    row.success = {0.30064184258240184, 0.9544127391902995};
    // The infinite upper bound must come out as inf, both in the summary and inside the
    // conclusions' interval.
    row.ert = {3.75, std::numeric_limits<double>::infinity()};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The best has nothing to be compared with: its p, A12 and both bounds are NaN, which the
    // summary writes as NA.
    row.comparison = {Verdict::best, nan, nan, {nan, nan}};
    return row;
}

// The README is not opened: the expected headers are copies held here, so adding, renaming or
// moving a column means changing them too. The closing newline is part of each header.
TEST(CsvTables, EachFileHasTheColumnsTheReadmeNamesInItsOrder) {
    const struct {
        std::string header;
        std::string expected;
    } cases[] = {
        {csv_header(runs_table()),
         "setting,objective,program,population,children,generations,seed,generation,evaluations,"
         "mean_fitness,best_fitness,best_so_far,best_x,best_y\n"},
        {csv_header(iohanalyzer_table()),
         "evaluations,above_minimum,function_id,algorithm_id,dimension,run_id,raw_y\n"},
        {csv_header(summary_table()),
         "setting,objective,program,population,children,generations,runs,known_minimum,target,"
         "successes,success_rate,success_rate_low,success_rate_high,ert,ert_low,ert_high,"
         "comparison,comparison_p,a12,a12_low,a12_high,first_success_q1,first_success_median,first_"
         "success_q3,"
         "final_min,final_q1,final_median,final_q3,final_max,ecdf_area,same_runs_as\n"},
        {csv_header(targets_table()),
         "setting,objective,program,target,successes,success_rate,success_rate_low,"
         "success_rate_high,ert,ert_low,ert_high\n"},
        {csv_header(budgets_table()),
         "setting,objective,program,population,children,generations,budget,runs,target,successes,"
         "best_min,best_q1,best_median,best_q3,best_max,comparison,comparison_p,a12\n"},
        {csv_header(robustness_table()),
         "program,population,children,generations,objectives,ranks,mean_rank,comparison,"
         "comparison_p,friedman_statistic,friedman_p,settings\n"},
        {csv_header(conclusions_table()),
         "setting,success rate [95% interval],ERT [95% interval],against the best,final "
         "median\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.header, c.expected);
    }
}

// Two generations of one run; in the second, fields that must be quoted.
TEST(CsvTables, GenerationLinesStandUnderTheirColumnsQuotedWhereTheyMustBe) {
    // The members are not in the file's column order: x and y (1.5 and 2) come before the second
    // -0.5, while the file puts them after both best values.
    const std::vector<GenerationRow> rows = {
        {"o2-a", "2", "gaminimize_asym", "20", "10", "2", "41", 1, 30, "7", "-0.5", "1.5", "2",
         "-0.5", -0.5, -19.531, "", 0},
        {"o2-a", "2", "gaminimize_asym", "20", "10", "2", "41", 2, 60, "7,5", "-1", "\"1\"", "2",
         "-1", -1, -19.531, "", 0}};
    std::string runs = csv_header(runs_table());
    append_csv_rows(runs, runs_table(), rows);
    // Cutting after the first newline drops the header. A comma alone gets the field quoted; a
    // quote is also doubled, so "1" ends up with three quotes on each side.
    EXPECT_EQ(runs.substr(runs.find('\n') + 1),
              "o2-a,2,gaminimize_asym,20,10,2,41,1,30,7,-0.5,-0.5,1.5,2\n"
              "o2-a,2,gaminimize_asym,20,10,2,41,2,60,\"7,5\",-1,-1,\"\"\"1\"\"\",2\n");
    // Reading the text back has to undo the quoting and give the fields as they went in.
    EXPECT_EQ(column_of(runs, "mean_fitness"), (std::vector<std::string>{"7", "7,5"}));
    EXPECT_EQ(column_of(runs, "best_x"), (std::vector<std::string>{"1.5", "\"1\""}));
    EXPECT_EQ(column_of(runs, "best_y"), (std::vector<std::string>{"2", "2"}));

    std::string ioh = csv_header(iohanalyzer_table());
    append_csv_rows(ioh, iohanalyzer_table(), rows);
    // The second column is the best value less the known minimum: -0.5 + 19.531 = 19.031, then -1
    // + 19.531 = 18.531. The setting o2-a appears as function 2 and algorithm a.
    EXPECT_EQ(ioh.substr(ioh.find('\n') + 1), "30,19.031,2,a,2,41,-0.5\n60,18.531,2,a,2,41,-1\n");
}

// Blocks of rows made side by side, one of them holding a field that must be quoted: every
// line stands as csv_text writes it, in the rows' order, on any number of threads.
TEST(CsvTables, AFileMadeInBlocksIsTheTextOfAllItsRowsInOrder) {
    std::vector<SummaryRow> rows;
    // Three full blocks and a fourth of five rows, so that a short last block is covered as well.
    for (std::size_t r = 0; r < 3 * kRowsABlock + 5; ++r) {
        rows.push_back(summary_row("s" + std::to_string(r)));
    }
    // Row 7 of the second block, so the quoting happens away from the start of the text.
    rows[kRowsABlock + 7].id = "needs \"quotes\", here";
    const std::string whole = csv_text(summary_table(), rows);
    // One thread, fewer threads than the four blocks, and more threads than blocks.
    for (unsigned threads : {1u, 3u, 8u}) {
        set_parallel_threads(threads);
        const std::string made =
            made_text([&](PiecewiseText& out) { make_csv(out, summary_table(), rows); });
        // Back to the default at once, as no fixture here does it for the tests that follow.
        set_parallel_threads(0);
        EXPECT_EQ(made, whole) << threads << " threads";
    }
    EXPECT_EQ(column_of(whole, "setting").at(kRowsABlock + 7), "needs \"quotes\", here");
    EXPECT_EQ(column_of(whole, "setting").back(), "s" + std::to_string(3 * kRowsABlock + 4));
}

TEST(CsvFiles, SummaryReadsBackWhatThePicturesTake) {
    std::vector<SummaryRow> written = {summary_row("hand"), summary_row("copy, later")};
    // Infinity equals itself, so the loop below can compare it; NaN does not, so the medians are
    // checked outside the loop.
    written[1].summary.ert = std::numeric_limits<double>::infinity();
    written[1].summary.final_median = std::numeric_limits<double>::quiet_NaN();
    written[1].same_runs_as = "hand";
    const ScratchFolder folder;
    const std::string path = folder.path + "/summary.csv";
    const std::string text = csv_text(summary_table(), written);
    write_file(path, text);
    // Element 0 is the header. The line ends in a comma because same_runs_as, the last column, is
    // empty for this row.
    EXPECT_EQ(split_lines(text).at(1),
              "hand,1,gaminimize,2,1,3,4,-1,0.001,3,0.75,0.30064184258240184,0.9544127391902995,8,"
              "3.75,inf,best,NA,NA,NA,NA,0,0,0,0,0,-0.9995,0,0,0,");
    std::vector<SummaryRow> rows;
    std::string error;
    ASSERT_TRUE(read_summary_csv(path, rows, error)) << error;
    // Fatal, because the rows are indexed below.
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t s = 0; s < rows.size(); ++s) {
        EXPECT_EQ(rows[s].id, written[s].id);
        EXPECT_EQ(rows[s].summary.success_rate, written[s].summary.success_rate);
        EXPECT_EQ(rows[s].summary.ert, written[s].summary.ert);
        EXPECT_EQ(rows[s].same_runs_as, written[s].same_runs_as);
    }
    EXPECT_EQ(rows[0].summary.final_median, -0.9995);
    EXPECT_TRUE(std::isnan(rows[1].summary.final_median));
    EXPECT_EQ(column_of(csv_text(conclusions_table(), written), "ERT [95% interval]"),
              (std::vector<std::string>{"8 [3.75, inf]", "inf [3.75, inf]"}));
}

// N, M and G that the data do not give are empty in every table, never 0: the summary's and
// the ranking's columns, and the page's "N, M, G" (a dash for each missing).
TEST(CsvTables, CountsTheDataDoNotGiveAreEmptyNotZero) {
    SummaryRow summary = summary_row("a");
    // The flags decide, not the values: the generations are 3 here and must still be written
    // empty, just as the children at 0 are.
    summary.setting = {1, "cma", 10, 0, 3, true, false, false};
    EXPECT_EQ(column_of(csv_text(summary_table(), {summary}), "population"),
              (std::vector<std::string>{"10"}));
    EXPECT_EQ(column_of(csv_text(summary_table(), {summary}), "children"),
              (std::vector<std::string>{""}));
    EXPECT_EQ(column_of(csv_text(summary_table(), {summary}), "generations"),
              (std::vector<std::string>{""}));
    RobustnessRow row;
    row.program = "cma";
    row.population = 10;
    // Again a count of 3 that its flag, cleared below, must keep out of the table.
    row.generations = 3;
    row.given_children = false;
    row.given_generations = false;
    EXPECT_EQ(column_of(csv_text(robustness_table(), {row}), "children"),
              (std::vector<std::string>{""}));
    EXPECT_EQ(column_of(csv_text(robustness_table(), {row}), "generations"),
              (std::vector<std::string>{""}));
    EXPECT_EQ(column_of(csv_text(robust_table(), {row}), "N, M, G"),
              (std::vector<std::string>{"10, -, -"}));
}

}  // namespace
