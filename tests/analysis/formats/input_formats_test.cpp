// The readers of runs: each format found from its files, its runs read as step functions into
// the analysis (fixtures of every format and direction, their figures worked by hand), and bad
// data refused with the file and line.
#include "input_formats.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "analysis.h"
#include "scratch_folder.h"

namespace {

const MinimumOf kNoMinimum = [](const std::string&, const std::string&) { return ""; };

class InputFormatsTest : public testing::Test {
  protected:
    // Writes each file (path from the scratch folder, content), its folders made.
    void write(const std::vector<std::pair<std::string, std::string>>& files) const {
        for (const auto& [path, content] : files) {
            const std::string full = folder_ + "/" + path;
            ASSERT_EQ(std::system(("mkdir -p '" + full.substr(0, full.rfind('/')) + "'").c_str()),
                      0);
            write_file(full, content);
        }
    }

    // Reads paths (from the scratch folder) with the options at target T and the ladder.
    bool read_paths(const std::vector<std::string>& paths, const ReadOptions& options,
                    double target, const std::vector<double>& ladder, ReadTable& table,
                    std::string& error) const {
        table = ReadTable();
        table.table.target = target;
        table.table.targets = ladder;
        table.table.budgets = {35};
        std::vector<std::string> full;
        for (const std::string& path : paths) {
            full.push_back(folder_ + "/" + path);
        }
        return read_runs(full, nullptr, options, kNoMinimum, table, error);
    }

    const ScratchFolder scratch_;
    const std::string folder_ = scratch_.path;
};

TEST_F(InputFormatsTest, EachIsFoundFromItsFiles) {
    write({{"runs.csv", "setting,seed,evaluations,best_so_far\n"},
           {"ioh.csv", "evaluations,above_minimum,function_id,algorithm_id,run_id,raw_y\n"},
           {"json/deep/IOHprofiler_f1.json", "{}"},
           {"info/IOHprofiler_f1.info", "funcId = 1, DIM = 2, algId = 'a'\n%\nd.dat, 1:5|1\n"},
           {"info/d.dat", "\"function evaluation\" \"best-so-far f(x)\"\n"},
           {"coco/f1.info", "funcId = 1, DIM = 2, algId = 'a'\n%\nd.dat, 1:5|1\n"},
           {"coco/d.dat", "% f evaluations | g evaluations | best noise-free fitness - Fopt\n"},
           {"empty/x.txt", ""}});
    std::string error;
    for (const auto& [path, name] : std::vector<std::pair<std::string, std::string>>{
             {"runs.csv", "runs.csv"},
             {"ioh.csv", "iohanalyzer.csv"},
             {"json", "iohprofiler"},
             {"json/deep/IOHprofiler_f1.json", "iohprofiler"},
             {"info", "iohprofiler-info"},
             {"info/IOHprofiler_f1.info", "iohprofiler-info"},
             {"coco", "coco"}}) {
        const InputFormat* format = format_of(folder_ + "/" + path, error);
        ASSERT_NE(format, nullptr) << path << ": " << error;
        EXPECT_EQ(format->name, name) << path;
        EXPECT_EQ(format_named(name), format);
    }
    EXPECT_EQ(format_of(folder_ + "/empty", error), nullptr);
    EXPECT_EQ(error, folder_ +
                         "/empty: a folder of no known format: it holds no IOHprofiler .json "
                         "meta-data and no .info file of IOHprofiler or COCO (see --format)");
}

// Two runs of one setting in every format, as step functions of the evaluations:
//   run 1 logs 8, 3, 0.5 at 1, 10, 30 and, where its format says so, goes on to 100;
//   run 2 logs 9, 2 at 1, 40, going on to 80;
// maximised, 10 minus those. Target 1 above the optimum (0, or 10 maximised): run 1 reaches it
// at 30, run 2 never, so the ERT is (30 + the end of run 2) / 1 success. Target 5: at 10 and at
// 40, ERT 25. The ECDF over (run, target) pairs steps to 1/4 at 10, 2/4 at 30, 3/4 at 40 and
// holds to the budget B (the last end): area (1/4 * 20 + 2/4 * 10 + 3/4 * (B - 40)) / B. At a
// budget of 35 the runs have 0.5 and 9 (maximised 9.5 and 1): median 4.75 (5.25).
struct Fixture {
    std::string what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> paths;
    ReadOptions options;
    double target;
    std::vector<double> ladder;
    std::string id;
    std::string objective;
    bool maximise;
    double ert_at_target;  // the ladder's last
    double ert_at_first;   // the ladder's first
    double ecdf_area;
    double median_at_35;
    double final_median;
};

const std::string kJsonMax =
    "{\"version\": \"0.3.3\", \"suite\": \"unknown_suite\", \"function_id\": 7, "
    "\"function_name\": \"OneMax\", \"maximization\": true, \"algorithm\": {\"name\": \"ea\", "
    "\"info\": \"\"}, OPTIMUM\"attributes\": [\"evaluations\", \"raw_y\"],\n"
    "\"scenarios\": [{\"dimension\": 16, \"path\": \"data_f7/IOHprofiler_f7_DIM16.dat\",\n"
    "\"runs\": [{\"instance\": 1, \"evals\": 100, \"best\": {\"evals\": 30, \"y\": 9.5}},\n"
    "{\"instance\": 1, \"evals\": 80, \"best\": {\"evals\": 40, \"y\": 8}}]}]}\n";
// raw_y is each logged evaluation's own value: 5 at 20 is worse than the best so far.
const std::string kJsonMaxData =
    "evaluations raw_y\n1 2\n10 7\n20 5\n30 9.5\nevaluations raw_y\n1 1\n40 8\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {"runs.csv, minimised: a run ends at its last row",
         {{"runs.csv",
           "setting,seed,evaluations,best_so_far,known_minimum\n"
           "a,s1,1,8,0\na,s1,10,3,0\na,s1,30,0.5,0\na,s2,1,9,0\na,s2,40,2,0\n"}},
         {"runs.csv"},
         {},
         1,
         {5, 1},
         "a",
         "",
         false,
         70,
         25,
         (5 + 5) / 40.0,
         4.75,
         1.25},
        {"runs.csv, --maximise",
         {{"runs.csv",
           "setting,seed,evaluations,best_so_far,known_minimum\n"
           "a,s1,1,2,10\na,s1,10,7,10\na,s1,30,9.5,10\na,s2,1,1,10\na,s2,40,8,10\n"}},
         {"runs.csv"},
         {true, ""},
         1,
         {5, 1},
         "a",
         "",
         true,
         70,
         25,
         (5 + 5) / 40.0,
         5.25,
         8.75},
        {"iohanalyzer.csv, minimised: the known minimum -5 is raw_y - above_minimum",
         {{"ioh.csv",
           "evaluations,above_minimum,function_id,algorithm_id,run_id,raw_y\n"
           "1,8,f,alg,1,3\n10,3,f,alg,1,-2\n30,0.5,f,alg,1,-4.5\n"
           "1,9,f,alg,2,4\n40,2,f,alg,2,-3\n"}},
         {"ioh.csv"},
         {},
         1,
         {5, 1},
         "of-alg",
         "f",
         false,
         70,
         25,
         (5 + 5) / 40.0,
         4.75 - 5,
         1.25 - 5},
        {"IOHprofiler JSON, maximised, its optimum among the experiment's attributes",
         {{"ioh/IOHprofiler_f7_OneMax.json",
           replaced(kJsonMax, "OPTIMUM", "\"experiment_attributes\": [{\"optimum\": \"10\"}], ")},
          {"ioh/data_f7/IOHprofiler_f7_DIM16.dat", kJsonMaxData}},
         {"ioh"},
         {},
         1,
         {5, 1},
         "o7-ea",
         "7",
         true,
         110,
         25,
         (5 + 5 + 45) / 100.0,
         5.25,
         8.75},
        {"IOHprofiler JSON, maximised, without an optimum: the target 9 is a value",
         {{"ioh/IOHprofiler_f7_OneMax.json", replaced(kJsonMax, "OPTIMUM", "")},
          {"ioh/data_f7/IOHprofiler_f7_DIM16.dat", kJsonMaxData}},
         {"ioh/IOHprofiler_f7_OneMax.json"},
         {},
         9,
         {5, 9},
         "o7-ea",
         "7",
         true,
         110,
         25,
         (5 + 5 + 45) / 100.0,
         5.25,
         8.75},
        {"IOHprofiler .info, minimised, with --known-optimum",
         {{"info/IOHprofiler_f3.info",
           "suite = \"PBO\", funcId = 3, DIM = 16, maximization = \"F\", algId = \"ga\"\n%\n"
           "data_f3/IOHprofiler_f3_DIM16.dat, 1:100|0.5, 1:80|2\n"},
          {"info/data_f3/IOHprofiler_f3_DIM16.dat",
           "\"function evaluation\" \"current f(x)\" \"best-so-far f(x)\"\n"
           "1 +8.0e+00 +8.0e+00\n10 3 3\n30 0.5 0.5\n"
           "\"function evaluation\" \"current f(x)\" \"best-so-far f(x)\"\n1 9 9\n40 2 2\n"}},
         {"info"},
         {false, "0"},
         1,
         {5, 1},
         "o3-ga",
         "3",
         false,
         110,
         25,
         (5 + 5 + 45) / 100.0,
         4.75,
         1.25},
        {"IOHprofiler .info, maximised by its meta-data",
         {{"info/IOHprofiler_f3.info",
           "funcId = 3, DIM = 16, maximization = \"T\", algId = \"ga\"\n%\n"
           "data_f3/IOHprofiler_f3_DIM16.dat, 1:100|9.5, 1:80|8\n"},
          {"info/data_f3/IOHprofiler_f3_DIM16.dat",
           "\"function evaluation\" \"best-so-far f(x)\"\n1 2\n10 7\n30 9.5\n"
           "\"function evaluation\" \"best-so-far f(x)\"\n1 1\n40 8\n"}},
         {"info"},
         {false, "10"},
         1,
         {5, 1},
         "o3-ga",
         "3",
         true,
         110,
         25,
         (5 + 5 + 45) / 100.0,
         5.25,
         8.75},
        {"COCO: f - f_opt, minimised towards 0",
         {{"coco/bbobexp_f1.info",
           "suite = 'bbob', funcId = 1, DIM = 2, Precision = 1.000e-08, algId = 'RS'\n%\n"
           "data_f1/bbobexp_f1_DIM2.dat, 1:100|5.0e-01, 2:80|2.0e+00\n"},
          {"coco/data_f1/bbobexp_f1_DIM2.dat",
           "% f evaluations | g evaluations | best noise-free fitness - Fopt (7.9e+01) | "
           "measured fitness | best measured fitness | x1 | x2\n"
           "1 0 +8.0e+00 +8.7e+01 +8.7e+01 1 2\n10 0 +3.0e+00 +8.2e+01 +8.2e+01 1 2\n"
           "30 0 +5.0e-01 +7.95e+01 +7.95e+01 1 2\n"
           "% f evaluations | g evaluations | best noise-free fitness - Fopt (7.9e+01)\n"
           "1 0 +9.0e+00 0 0\n40 0 +2.0e+00 0 0\n"}},
         {"coco"},
         {},
         1,
         {5, 1},
         "o1-RS",
         "1",
         false,
         110,
         25,
         (5 + 5 + 45) / 100.0,
         4.75,
         1.25},
    };
    return all;
}

TEST_F(InputFormatsTest, EveryFormatAndDirectionGivesTheFiguresWorkedByHand) {
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.what);
        const ScratchFolder own;
        for (const auto& [path, content] : fixture.files) {
            const std::string full = own.path + "/" + path;
            ASSERT_EQ(std::system(("mkdir -p '" + full.substr(0, full.rfind('/')) + "'").c_str()),
                      0);
            write_file(full, content);
        }
        ReadTable read;
        read.table.target = fixture.target;
        read.table.targets = fixture.ladder;
        read.table.budgets = {35};
        std::vector<std::string> paths;
        for (const std::string& path : fixture.paths) {
            paths.push_back(own.path + "/" + path);
        }
        std::string error;
        ASSERT_TRUE(read_runs(paths, nullptr, fixture.options, kNoMinimum, read, error)) << error;
        ASSERT_EQ(read.table.settings.size(), 1u);
        EXPECT_EQ(read.table.settings[0].id, fixture.id);
        EXPECT_EQ(read.table.settings[0].objective, fixture.objective);
        EXPECT_EQ(read.table.settings[0].judging.maximise, fixture.maximise);
        const Analysis analysis = analyse(read.table, read.same);
        const SummaryRow& row = analysis.conclusions[0];
        EXPECT_EQ(row.summary.runs, 2);
        EXPECT_EQ(row.summary.successes, 1);
        EXPECT_DOUBLE_EQ(row.summary.ert, fixture.ert_at_target);
        EXPECT_DOUBLE_EQ(analysis.ladders[0].results.back().ert, fixture.ert_at_target);
        EXPECT_DOUBLE_EQ(analysis.ladders[0].results.front().ert, fixture.ert_at_first);
        EXPECT_EQ(analysis.ladders[0].results.front().successes, 2);
        EXPECT_DOUBLE_EQ(row.ecdf_area, fixture.ecdf_area);
        EXPECT_DOUBLE_EQ(row.summary.final_median, fixture.final_median);
        ASSERT_EQ(analysis.budgets.size(), 1u);
        const std::vector<BudgetRow> budgets = budget_rows(read.table, analysis.budgets[0]);
        ASSERT_EQ(budgets.size(), 1u);
        EXPECT_DOUBLE_EQ(budgets[0].result.best_median, fixture.median_at_35);
        EXPECT_EQ(budgets[0].result.successes, 1);
    }
}

// Runs of the same instance and run number of two algorithms are paired; a third that lacks
// one is compared with them as an independent sample, and says so.
TEST_F(InputFormatsTest, RunsOfTwoAlgorithmsArePairedByInstanceAndNumberElseIndependent) {
    const auto info = [](const std::string& algorithm, const std::string& runs) {
        return "funcId = 1, DIM = 2, algId = '" + algorithm + "'\n%\nd" + algorithm + ".dat, " +
               runs + "\n";
    };
    const std::string two_runs = "% f evaluations\n1 0 5\n% f evaluations\n2 0 1\n";
    write({{"a/f1.info", info("a", "1:5|5, 2:5|1")},
           {"a/da.dat", two_runs},
           {"b/f1.info", info("b", "1:5|5, 2:5|1")},
           {"b/db.dat", two_runs},
           {"c/f1.info", info("c", "1:5|5, 3:5|1")},
           {"c/dc.dat", two_runs}});
    const struct {
        std::vector<std::string> paths;
        Pairing pairing;
    } cases[] = {{{"a", "b"}, Pairing::by_seed}, {{"a", "c"}, Pairing::independent}};
    for (const auto& c : cases) {
        ReadTable read;
        std::string error;
        ASSERT_TRUE(read_paths(c.paths, {}, 1, {}, read, error)) << error;
        ASSERT_EQ(read.table.settings.size(), 2u);
        EXPECT_EQ(read.table.results[0].runs.runs[1].seed, "2-1");
        EXPECT_EQ(groups_of(read.table).size(), 1u);
        const Analysis analysis = analyse(read.table, read.same);
        for (const SummaryRow& row : analysis.conclusions) {
            EXPECT_EQ(row.comparison.pairing, c.pairing) << row.id;
        }
    }
}

// A table's rows may come in any order: each run's points are sorted by their evaluations and
// its best-so-far is the least value up to each (worked by hand below); a row given twice is one
// point, and one evaluation of a run logged with two values is refused, naming both rows.
TEST_F(InputFormatsTest, RowsInAnyOrderAreSortedAndAnEvaluationLoggedTwiceIsRefused) {
    const std::string runs_head = "setting,seed,evaluations,best_so_far,known_minimum\n";
    const std::string ioh_head =
        "evaluations,above_minimum,function_id,algorithm_id,run_id,raw_y\n";
    const struct {
        std::string what;
        std::string file;
        std::string text;
        std::vector<std::vector<long long>> evaluations;  // per run, by seed
        std::vector<std::vector<double>> best_so_far;
    } cases[] = {
        {"a run's rows backwards and shuffled",
         "t.csv",
         runs_head + "a,1,30,1,0\na,1,10,4,0\na,1,20,5,0\n",
         {{10, 20, 30}},
         {{4, 4, 1}}},
        {"two runs' rows interleaved, seed 2 first",
         "t.csv",
         runs_head + "a,2,10,6,0\na,1,10,3,0\na,2,20,1,0\na,1,20,2,0\n",
         {{10, 20}, {10, 20}},
         {{3, 2}, {6, 1}}},
        {"a row given twice",
         "t.csv",
         runs_head + "a,1,10,3,0\na,1,20,2,0\na,1,10,3,0\n",
         {{10, 20}},
         {{3, 2}}},
        {"iohanalyzer.csv backwards",
         "ioh.csv",
         ioh_head + "20,0,1,x,1,2\n10,2,1,x,1,4\n",
         {{10, 20}},
         {{4, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write({{c.file, c.text}});
        ReadTable read;
        std::string error;
        ASSERT_TRUE(read_paths({c.file}, {}, 1, {}, read, error)) << error;
        const SettingRuns& runs = read.table.results.at(0).runs;
        ASSERT_EQ(runs.runs.size(), c.evaluations.size());
        for (std::size_t r = 0; r < runs.runs.size(); ++r) {
            EXPECT_EQ(runs.logs[runs.runs[r].log], c.evaluations[r]);
            EXPECT_EQ(runs.runs[r].best_so_far, c.best_so_far[r]);
        }
    }
    const struct {
        std::string file;
        std::string text;
        std::string error;  // after the scratch folder's path
    } refused[] = {
        {"t.csv", runs_head + "a,1,10,3,0\na,1,20,2,0\na,1,10,4,0\n",
         "/t.csv: row 3, column evaluations: evaluations 10 logged with 4, where row 1 logs them "
         "with 3, in run 1 of setting a: a run logs each evaluation once"},
        {"ioh.csv", ioh_head + "10,1,1,x,1,3\n10,0,1,x,1,2\n",
         "/ioh.csv: row 2, column evaluations: evaluations 10 logged with 2, where row 1 logs "
         "them with 3, in run 1 of setting o1-x: a run logs each evaluation once"},
    };
    for (const auto& c : refused) {
        write({{c.file, c.text}});
        ReadTable read;
        std::string error;
        EXPECT_FALSE(read_paths({c.file}, {}, 1, {}, read, error));
        EXPECT_EQ(error, folder_ + c.error);
    }
}

// Identical runs are found by their content: b repeats a point for point and names it; c ends
// at a's final values by other paths, and d has a's points with another end, so neither does.
TEST_F(InputFormatsTest, IdenticalRunsAreFoundByTheirContentNotTheirFinalValues) {
    write({{"t.csv",
            "setting,seed,evaluations,best_so_far,known_minimum\n"
            "a,1,10,5,0\na,1,20,1,0\na,2,10,3,0\na,2,20,2,0\n"
            "b,1,10,5,0\nb,1,20,1,0\nb,2,10,3,0\nb,2,20,2,0\n"
            "c,1,10,4,0\nc,1,20,1,0\nc,2,10,3,0\nc,2,20,2,0\n"
            "d,1,10,5,0\nd,1,20,1,0\nd,2,10,3,0\nd,2,30,2,0\n"}});
    ReadTable read;
    std::string error;
    ASSERT_TRUE(read_paths({"t.csv"}, {}, 1, {}, read, error)) << error;
    ASSERT_EQ(read.table.settings.size(), 4u);
    EXPECT_EQ(read.same, (std::vector<int>{-1, 0, -1, -1}));
}

// Labels are text: objectives 1 and 01 are two groups; functions 1 and o1 of algorithm x get
// two names, and names that would still be one are refused.
TEST_F(InputFormatsTest, LabelsKeepTheirIdentityAndNamesNeverCollide) {
    write({{"t.csv",
            "setting,objective,seed,evaluations,best_so_far,known_minimum\n"
            "a,1,1,10,0,0\nb,01,2,10,0,0\n"},
           {"ioh.csv",
            "evaluations,above_minimum,function_id,algorithm_id,run_id,raw_y\n"
            "10,1,1,x,1,1\n10,1,o1,x,1,1\n"},
           {"clash.csv",
            "evaluations,above_minimum,function_id,algorithm_id,run_id,raw_y\n"
            "10,1,1-x,y,1,1\n10,1,1,x-y,1,1\n"}});
    ReadTable read;
    std::string error;
    ASSERT_TRUE(read_paths({"t.csv"}, {}, 1, {}, read, error)) << error;
    EXPECT_EQ(groups_of(read.table).size(), 2u);  // seeds 1 and 2 need no pairing
    ASSERT_TRUE(read_paths({"ioh.csv"}, {}, 1, {}, read, error)) << error;
    EXPECT_EQ(read.table.settings[0].id, "o1-x");
    EXPECT_EQ(read.table.settings[1].id, "oo1-x");
    EXPECT_FALSE(read_paths({"clash.csv"}, {}, 1, {}, read, error));
    EXPECT_EQ(error, folder_ +
                         "/clash.csv: row 2, column setting: objective '1' and algorithm 'x-y' "
                         "would be named o1-x-y as objective '1-x' and algorithm 'y' of row 1 "
                         "are: two settings never share a name");
}

// A linked table is followed as a linked folder is; a FIFO is never waited on.
TEST_F(InputFormatsTest, ALinkedTableIsFollowed) {
    write({{"real/t.csv", "setting,seed,evaluations,best_so_far,known_minimum\na,1,10,0,0\n"}});
    ASSERT_EQ(::symlink((folder_ + "/real/t.csv").c_str(), (folder_ + "/link.csv").c_str()), 0);
    ASSERT_EQ(::symlink((folder_ + "/real").c_str(), (folder_ + "/linked").c_str()), 0);
    ReadTable read;
    std::string error;
    EXPECT_TRUE(read_paths({"link.csv"}, {}, 1, {}, read, error)) << error;
    EXPECT_TRUE(read_paths({"linked/t.csv"}, {}, 1, {}, read, error)) << error;
}

TEST_F(InputFormatsTest, SettingsWithTheRunsOfAnEarlierOneNameIt) {
    // a, b and f end alike and differ before; c and e repeat a, d repeats b; f differs from
    // a only in its second seed's first value.
    std::string rows = "setting,seed,evaluations,best_so_far,known_minimum\n";
    const struct {
        const char* setting;
        const char* first;   // seed 1 at 10 evaluations, then 0 at 20
        const char* second;  // seed 2 at 10, then 0 at 20
    } settings[] = {{"a", "5", "3"}, {"b", "4", "3"}, {"c", "5", "3"},
                    {"d", "4", "3"}, {"e", "5", "3"}, {"f", "5", "2"}};
    for (const auto& s : settings) {
        for (const auto& [seed, value] : {std::pair{"1", s.first}, std::pair{"2", s.second}}) {
            rows += std::string(s.setting) + "," + seed + ",10," + value + ",0\n";
            rows += std::string(s.setting) + "," + seed + ",20,0,0\n";
        }
    }
    write({{"t.csv", rows}});
    ReadTable read;
    std::string error;
    ASSERT_TRUE(read_paths({"t.csv"}, {}, 1, {}, read, error)) << error;
    EXPECT_EQ(read.same, (std::vector<int>{-1, -1, 0, 1, 0, -1}));
}

TEST_F(InputFormatsTest, BadDataAreRefusedWithTheFileAndLine) {
    const std::string meta =
        "{\"version\": \"0.3.3\", \"function_id\": 1, \"maximization\": false,\n"
        "\"algorithm\": {\"name\": \"a\"}, \"scenarios\": [{\"dimension\": 2,\n"
        "\"path\": \"d.dat\", \"runs\": [{\"instance\": 1, \"evals\": 9}, "
        "{\"instance\": 2, \"evals\": 9}]}]}\n";
    const std::string head = "evaluations raw_y\n";
    const struct {
        std::vector<std::pair<std::string, std::string>> files;
        ReadOptions options;
        std::string error;  // after the scratch folder's path
    } cases[] = {
        {{{"m.json", meta}},
         {},
         "/m.json, line 3: its data file FOLDER/d.dat: No such file or directory"},
        {{{"m.json", meta}, {"d.dat", head + "1 5\n2\n" + head + "1 4\n"}},
         {},
         "/d.dat, line 3: 1 fields where the run's header has 2: the line is not whole"},
        {{{"m.json", meta}, {"d.dat", head + "1 5\n2 low\n" + head + "1 4\n"}},
         {},
         "/d.dat, line 3: 'low' is not a number"},
        {{{"m.json", meta}, {"d.dat", head + "1 5\nx 4\n" + head + "1 4\n"}},
         {},
         "/d.dat, line 3: a header without the columns of the evaluations (evaluations or "
         "\"function evaluation\") and the value (raw_y or \"best-so-far f(x)\")"},
        {{{"m.json", meta}, {"d.dat", head + "1 5\n10 4\n5 3\n" + head + "1 4\n"}},
         {},
         "/d.dat, line 4: evaluations 5 after 10 in the same run: the counts of a run must not "
         "go back"},
        {{{"m.json", meta}, {"d.dat", head + "1 5\n"}},
         {},
         "/d.dat: 1 runs where " + std::string("FOLDER") + "/m.json, line 3 lists 2"},
        {{{"m.json", meta}, {"d.dat", head + "1 5\n" + head + "1 4\n" + head + "1 3\n"}},
         {},
         "/d.dat, line 5: more 3 runs where FOLDER/m.json, line 3 lists 2"},
        {{{"m.json", meta}, {"d.dat", head + "1 5\n" + head + "1 4\n"}},
         {true, ""},
         "/m.json, line 1: the meta-data say the function is minimised, and --maximise says "
         "otherwise"},
        {{{"m.json", "{\"function_id\": 1,\n\"maximization\": tru}"}},
         {},
         "/m.json, line 2: not a JSON value"},
        {{{"f.info", "funcId = 1, DIM = 2, algId = 'a'\n%\nmissing.dat, 1:5|1\n"}},
         {},
         "/f.info, line 3: its data file FOLDER/missing.dat: No such file or directory"},
        {{{"f.info", "funcId = 1, DIM = 2, algId = 'a'\n%\nd.dat, 1:five|1\n"}, {"d.dat", ""}},
         {},
         "/f.info, line 3: '1:five|1' is not INSTANCE:EVALUATIONS|VALUE"},
        {{{"f.info", "funcId = 1, DIM = 2, algId\n%\nd.dat, 1:5|1\n"}, {"d.dat", "%\n1 0 1\n"}},
         {},
         "/f.info, line 1: 'algId' is not KEY = VALUE"},
        {{{"f.info", "DIM = 2, algId = 'a'\n%\nd.dat, 1:5|1\n"}, {"d.dat", "%\n1 0 1\n"}},
         {},
         "/f.info, line 1: the meta-data need funcId and algId"},
    };
    for (const auto& c : cases) {
        const ScratchFolder own;
        for (const auto& [path, content] : c.files) {
            write_file(own.path + "/" + path, content);
        }
        const std::string path =
            own.path + "/" + (c.files.front().first == "f.info" ? "f.info" : "m.json");
        ReadTable read;
        read.table.target = 1;
        std::string error;
        EXPECT_FALSE(read_runs({path}, nullptr, c.options, kNoMinimum, read, error)) << c.error;
        std::string expected = own.path + c.error;
        for (std::size_t at; (at = expected.find("FOLDER")) != std::string::npos;) {
            expected.replace(at, 6, own.path);
        }
        EXPECT_EQ(error.substr(0, expected.size()), expected);
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
