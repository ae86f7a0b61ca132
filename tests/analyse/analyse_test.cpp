// gaminimize-analyse: a study's own tables give the study's summary, a table of another
// algorithm with labels of its own is analysed and drawn, and a malformed table is refused.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "csv.h"
#include "program_runner.h"
#include "scratch_folder.h"
#include "study_commands.h"

namespace {

class AnalyseTest : public testing::Test {
  protected:
    const ScratchFolder scratch_;
    const std::string folder_ = scratch_.path;
};

// The rows of a CSV file by their first column, each as its named fields.
std::map<std::string, std::map<std::string, std::string>> rows_by_setting(const std::string& path) {
    Csv csv;
    std::string error;
    EXPECT_TRUE(parse_csv(read_file(path), csv, error)) << path << ": " << error;
    std::map<std::string, std::map<std::string, std::string>> rows;
    for (const std::vector<std::string>& row : csv.rows) {
        for (std::size_t c = 0; c < csv.header.size(); ++c) {
            rows[row[0]][csv.header[c]] = row[c];
        }
    }
    return rows;
}

TEST_F(AnalyseTest, TheStudysOwnTablesGiveTheStudysSummary) {
    const std::string study = folder_ + "/study";
    const CommandRun made =
        run_study({"--objective", "0,1,2", "--program", "gaminimize,gaminimize_asym",
                   "--population", "5,10", "--children", "5", "--generations", "2,4", "--runs", "4",
                   "--target", "0.5", "--no-pictures", "--out", study});
    ASSERT_EQ(made.status, 0) << made.err;

    const CommandRun runs = run_command(
        ANALYSE_PATH,
        {study + "/runs.csv", "--out", folder_ + "/runs", "--target", "0.5", "--no-pictures"});
    ASSERT_EQ(runs.status, 0) << runs.err;
    for (const char* file : {"summary.csv", "conclusions.csv", "targets.csv", "budgets.csv",
                             "robustness.csv", "summary.txt"}) {
        EXPECT_EQ(read_file(folder_ + "/runs/" + file), read_file(study + "/" + file)) << file;
    }
    EXPECT_EQ(runs.out, read_file(study + "/summary.txt"));

    // The study's IOHprofiler folder is read back to its summary too.
    const CommandRun exported =
        run_command(ANALYSE_PATH, {study + "/iohprofiler", "--out", folder_ + "/exported",
                                   "--target", "0.5", "--no-pictures"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    for (const char* file : {"summary.csv", "conclusions.csv", "verdicts.csv", "targets.csv",
                             "budgets.csv", "robustness.csv", "robust.csv", "summary.txt"}) {
        EXPECT_EQ(read_file(folder_ + "/exported/" + file), read_file(study + "/" + file)) << file;
    }

    // The IOHanalyzer file groups by objective alone, so the comparisons differ; what each
    // setting's runs say alone does not.
    const CommandRun ioh = run_command(
        ANALYSE_PATH,
        {study + "/iohanalyzer.csv", "--out", folder_ + "/ioh", "--target=0.5", "--no-pictures"});
    ASSERT_EQ(ioh.status, 0) << ioh.err;
    const auto expected = rows_by_setting(study + "/summary.csv");
    const auto analysed = rows_by_setting(folder_ + "/ioh/summary.csv");
    ASSERT_EQ(analysed.size(), expected.size());
    for (const auto& [setting, fields] : expected) {
        for (const char* column :
             {"objective", "known_minimum", "successes", "success_rate", "ert", "ert_low",
              "ert_high", "first_success_median", "final_min", "final_median", "final_max"}) {
            EXPECT_EQ(analysed.at(setting).at(column), fields.at(column))
                << setting << " " << column;
        }
    }
}

// Two algorithms of one's own on "sphere", in rows of any order: seeds s1..s3, evaluations 10
// and 20, known minimum 0, target 0.001.
//   cma-a: s1 0.5 0.0005 (success at 20), s2 0.0001 (at 10), s3 2 1 (fails): ERT 50 / 2 = 25
//   cma-b: s1 0.0002 (10), s2 3 0.0009 (20), s3 0 (10): ERT 40 / 3
//   random: fails everywhere, alone in its program: best, ERT inf
// Within seeds cma-b ranks 1, 2, 1 against cma-a's 2, 1, 2: cma-b is the best of cma-es.
TEST_F(AnalyseTest, ATableOfAnotherAlgorithmWithLabelsOfItsOwnIsAnalysedAndDrawn) {
    const std::string table = folder_ + "/mine.csv";
    write_file(table,
               "best_so_far,seed,evaluations,setting,objective,program,known_minimum\n"
               "0.5,s1,10,cma-a,sphere,cma-es,0\n"
               "0.0002,s1,10,cma-b,sphere,cma-es,0\n"
               "0.0005,s1,20,cma-a,sphere,cma-es,0\n"
               "0.0002,s1,20,cma-b,sphere,cma-es,0\n"
               "0.0001,s2,10,cma-a,sphere,cma-es,0\n"
               "0.0001,s2,20,cma-a,sphere,cma-es,0\n"
               "3,s2,10,cma-b,sphere,cma-es,0\n"
               "0.0009,s2,20,cma-b,sphere,cma-es,0\n"
               "2,s3,10,cma-a,sphere,cma-es,0\n"
               "1,s3,20,cma-a,sphere,cma-es,0\n"
               "0,s3,10,cma-b,sphere,cma-es,0\n"
               "0,s3,20,cma-b,sphere,cma-es,0\n"
               "5,s1,10,random,sphere,random-search,0\n"
               "4,s1,20,random,sphere,random-search,0\n"
               "5,s2,10,random,sphere,random-search,0\n"
               "4,s2,20,random,sphere,random-search,0\n"
               "5,s3,10,random,sphere,random-search,0\n"
               "4,s3,20,random,sphere,random-search,0\n");
    const std::string out = folder_ + "/out";
    const CommandRun run = run_command(ANALYSE_PATH, {table, "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto summary = rows_by_setting(out + "/summary.csv");
    ASSERT_EQ(summary.size(), 3u);
    const std::vector<std::vector<std::string>> expected = {
        {"cma-a", "sphere", "cma-es", "2", "25", "not distinguishable"},
        {"cma-b", "sphere", "cma-es", "3", "13.333333333333334", "best"},
        {"random", "sphere", "random-search", "0", "inf", "best"}};
    for (const std::vector<std::string>& row : expected) {
        const std::map<std::string, std::string>& fields = summary.at(row[0]);
        EXPECT_EQ(fields.at("objective"), row[1]);
        EXPECT_EQ(fields.at("program"), row[2]);
        EXPECT_EQ(fields.at("successes"), row[3]);
        EXPECT_EQ(fields.at("ert"), row[4]);
        EXPECT_EQ(fields.at("comparison"), row[5]) << row[0];
    }
    // The ladder at the table's own points: cma-b reaches 0.001 in every run, 1e-4 in one.
    Csv targets;
    std::string error;
    ASSERT_TRUE(parse_csv(read_file(out + "/targets.csv"), targets, error)) << error;
    std::map<std::string, std::vector<std::string>> cma_b;  // by target
    for (const std::vector<std::string>& row : targets.rows) {
        if (row[0] == "cma-b") {
            cma_b[row[3]] = row;
        }
    }
    ASSERT_EQ(cma_b.count("0.001"), 1u);
    EXPECT_EQ(cma_b["0.001"][1], "sphere");
    EXPECT_EQ(cma_b["0.001"][4], "3");
    EXPECT_EQ(cma_b["0.001"][8], "13.333333333333334");
    ASSERT_EQ(cma_b.count("1e-04"), 1u);
    EXPECT_EQ(cma_b["1e-04"][4], "1");
    EXPECT_EQ(cma_b["1e-04"][8], "50");  // 20 + 20 + 10 evaluations for one success
    EXPECT_NE(read_file(out + "/pictures.csv").find("caption=objective sphere, cma-es"),
              std::string::npos);
    // The pictures' files name the objective by its number: its label is any text.
    for (const char* picture :
         {"median-o0-cma-es.svg", "ecdf-o0-random-search.svg", "convergence-cma-b.png",
          "ecdf-targets-o0-cma-es.svg", "ert-target-o0-cma-es.svg", "budgets-o0-cma-es.svg"}) {
        EXPECT_TRUE(path_exists(out + "/pictures/" + picture)) << picture;
    }
    EXPECT_NE(read_file(out + "/index.html").find("cma-b"), std::string::npos);

    // A ladder and budgets of one's own.
    const std::string own = folder_ + "/own";
    const CommandRun ladder = run_command(
        ANALYSE_PATH,
        {table, "--out", own, "--targets", "0.5,0.001", "--budgets=10", "--no-pictures"});
    ASSERT_EQ(ladder.status, 0) << ladder.err;
    ASSERT_TRUE(parse_csv(read_file(own + "/targets.csv"), targets, error)) << error;
    std::vector<std::string> ladder_targets;
    for (const std::vector<std::string>& row : targets.rows) {
        ladder_targets.push_back(row[0] + " " + row[3]);
    }
    EXPECT_EQ(ladder_targets,
              (std::vector<std::string>{"cma-a 0.5", "cma-a 0.001", "cma-b 0.5", "cma-b 0.001",
                                        "random 0.5", "random 0.001"}));
    Csv budgets;
    ASSERT_TRUE(parse_csv(read_file(own + "/budgets.csv"), budgets, error)) << error;
    ASSERT_EQ(budgets.rows.size(), 3u);
    for (const std::vector<std::string>& row : budgets.rows) {
        EXPECT_EQ(row[6], "10") << row[0];
    }

    // --show: the pictures of cma-es draw cma-a alone, those of random-search, which it names
    // nothing of, their best.
    const std::string shown = folder_ + "/shown";
    const CommandRun show = run_command(ANALYSE_PATH, {table, "--out", shown, "--show=cma-a"});
    ASSERT_EQ(show.status, 0) << show.err;
    const std::string plan = read_file(shown + "/pictures.csv");
    EXPECT_NE(plan.find("1,median.gp,name=o0-cma-es,\n"
                        "1,median.gp,\"caption=objective sphere, cma-es\",\n"),
              std::string::npos)
        << plan;
    EXPECT_NE(plan.find(",median.gp,left_out=1,\n1,median.gp,titles=cma-a,\n"), std::string::npos)
        << plan;
    const std::size_t random = plan.find(",median.gp,name=o0-random-search,\n");
    ASSERT_NE(random, std::string::npos) << plan;
    EXPECT_NE(plan.find(",median.gp,left_out=0,\n", random), std::string::npos) << plan;
    EXPECT_NE(plan.find(",median.gp,titles=random,\n", random), std::string::npos) << plan;
    EXPECT_EQ(plan.find("titles=cma-b"), std::string::npos) << plan;
}

TEST_F(AnalyseTest, AMalformedTableIsRefusedByRowAndColumnAndNothingIsWritten) {
    const std::string header = "setting,objective,program,seed,evaluations,best_so_far\n";
    const struct {
        std::string table;
        std::string said;
    } cases[] = {
        {header + "a,0,p,1,10,-40\na,0,p,1,20,low\n",
         "row 2, column best_so_far: 'low' is not a number"},
        {"setting,evaluations,best_so_far\na,10,1\n", "row 0, column seed"},
        {header + "a,0,p,1,10,-40\na,0,p,1,10,-41\n", "row 2, column evaluations"},
        {header + "a,0,p,1,10,-40\na,0,p,1\n", "row 2, column evaluations: missing"},
        {header + "a,0,p,1,10,-40\nb,0,p,2,10,-40\n", "row 2, column seed"},
        {header + "a,0,p,1,10,-40\na,1,p,1,20,-41\n", "row 2, column objective"},
        {header + "a,sphere,p,1,10,-40\n", "row 1, column known_minimum"},
        {"evaluations,above_minimum,function_id,algorithm_id,dimension,run_id,raw_y\n"
         "10,-1,0,a,2,1,-46\n",
         "row 1, column above_minimum"},
    };
    for (const auto& c : cases) {
        write_file(folder_ + "/bad.csv", c.table);
        const std::string out = folder_ + "/out";
        const CommandRun run = run_command(ANALYSE_PATH, {folder_ + "/bad.csv", "--out", out});
        EXPECT_EQ(run.status, 2) << c.table;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(split_lines(run.err).size(), 1u) << run.err;
        EXPECT_FALSE(path_exists(out)) << c.table;
    }
}

// Bad data in a folder of the field's formats, and runs that cannot be judged as asked: one line
// naming the file and line, status 2, nothing written.
TEST_F(AnalyseTest, BadDataOfAFolderAreRefusedAndNothingIsWritten) {
    const std::string meta =
        "{\"version\": \"0.3.3\", \"function_id\": 1, \"maximization\": false,\n"
        "\"algorithm\": {\"name\": \"a\"}, \"scenarios\": [{\"dimension\": 2,\n"
        "\"path\": \"d.dat\", \"runs\": [{\"instance\": 1, \"evals\": 9}]}]}\n";
    const struct {
        std::string data;  // of d.dat, "" for none
        std::vector<std::string> options;
        std::string said;
    } cases[] = {
        {"", {"--target", "1"}, "/m.json, line 3: its data file "},
        {"evaluations raw_y\n1 5\n2 x\n", {"--target", "1"}, "/d.dat, line 3: 'x' is not a number"},
        {"evaluations raw_y\n1 5\n", {"--maximise", "--target", "1"}, "/m.json, line 1: "},
        {"evaluations raw_y\n1 5\n", {}, "/m.json, line 3: objective '1' has no known optimum"},
    };
    for (const auto& c : cases) {
        const ScratchFolder data;
        write_file(data.path + "/m.json", meta);
        if (!c.data.empty()) {
            write_file(data.path + "/d.dat", c.data);
        }
        std::vector<std::string> arguments = {data.path, "--out", folder_ + "/out"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CommandRun run = run_command(ANALYSE_PATH, arguments);
        EXPECT_EQ(run.status, 2) << c.said;
        EXPECT_EQ(run.err.rfind("gaminimize-analyse: " + data.path + c.said, 0), 0u) << run.err;
        EXPECT_EQ(split_lines(run.err).size(), 1u) << run.err;
        EXPECT_FALSE(path_exists(folder_ + "/out")) << c.said;
    }
}

// Maximised runs are shown as they are and the page says how they were judged.
TEST_F(AnalyseTest, MaximisedRunsAreShownAsTheyAreAndThePageSaysSo) {
    write_file(folder_ + "/max.csv",
               "setting,objective,seed,evaluations,best_so_far\nup,f,1,10,3\nup,f,1,20,9\n"
               "up,f,2,10,9.5\n");
    const std::string out = folder_ + "/out";
    const CommandRun run = run_command(
        ANALYSE_PATH,
        {folder_ + "/max.csv", "--out", out, "--maximise", "--target", "9", "--no-pictures"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto summary = rows_by_setting(out + "/summary.csv");
    EXPECT_EQ(summary.at("up").at("successes"), "2");        // 9 and 9.5 are at or above 9
    EXPECT_EQ(summary.at("up").at("ert"), "15");             // (20 + 10) / 2
    EXPECT_EQ(summary.at("up").at("final_median"), "9.25");  // of 9 and 9.5
    EXPECT_EQ(summary.at("up").at("direction"), "maximise");
    EXPECT_EQ(summary.at("up").at("targets"), "absolute");
    EXPECT_NE(run.out.find("Judged: objective f maximised"), std::string::npos) << run.out;
    EXPECT_NE(read_file(out + "/index.html").find("maximised"), std::string::npos);
}

TEST_F(AnalyseTest, BadUsageIsRefusedWithStatus2) {
    write_file(folder_ + "/t.csv", "setting,seed,evaluations,best_so_far\na,1,10,0\n");
    const std::string table = folder_ + "/t.csv";
    // A table that can be read, for the refusals that come after reading it.
    write_file(folder_ + "/a.csv",
               "setting,seed,evaluations,best_so_far,known_minimum\na,1,10,0,0\n");
    const std::string readable = folder_ + "/a.csv";
    write_file(folder_ + "/two.csv",
               "setting,seed,evaluations,best_so_far,known_minimum\na,1,10,0,0\na,2,10,0,0\n"
               "b,1,10,1,0\nb,2,10,1,0\n");
    const std::string two = folder_ + "/two.csv";
    const struct {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{table}, "--out DIR is needed"},
        {{table, "--out", "x", "--out", "y"}, "--out"},
        {{table, "--out", "x", "--target", "-1"}, "--target"},
        {{table, "--out", "x", "--targets", "0.1,0"}, "--targets"},
        {{table, "--out", "x", "--budgets=ten"}, "--budgets"},
        {{table, "--out", "x", "--budget", "5"}, "unknown option '--budget'"},
        {{table, "--out", "x", "-target", "5"}, "unknown option '-target'"},
        {{"--out", "x"}, "PATH is needed"},
        {{table, "--out", "x", "--format", "xml"}, "--format"},
        {{table, "--out", "x", "--known-optimum", "zero"},
         "--known-optimum: 'zero' is not a number"},
        {{table, "--out", "x", "--maximise=yes"}, "--maximise takes no value"},
        {{table, "--out", "x", "--target", "0"}, "--target: '0' is not a number above 0"},
        {{table, "--out", "x", "--budgets", "0"},
         "--budgets: '0' is not a whole number from 1 to 2147483647"},
        {{table, "--out", "x", "--no-pictures=1"}, "--no-pictures takes no value"},
        {{readable, "--out", "x", "--show", "b"}, "--show: 'b' names no setting"},
        {{readable, "--out", "x", "--show", "a,a"}, "--show: 'a' is given twice"},
        {{table, "--out", "x", "--race-first", "3"}, "--race-first: only together with --race"},
        {{readable, "--out", "x", "--race", "--race-first", "1"},
         "are one alone, with nothing to race against"},
        {{two, "--out", "x", "--race"},
         "--race-first: 5 seeds in the first round are more than the 2 of the most runs"},
        {{two, "--out", "x", "--race", "--race-first", "2"}, "can never leave the race at 2 runs"},
    };
    for (const auto& c : cases) {
        const CommandRun run = run_command(ANALYSE_PATH, c.arguments, folder_);
        EXPECT_EQ(run.status, 2) << c.said;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // Where to read more, once.
        const std::size_t hint = run.err.find("see --help");
        EXPECT_NE(hint, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("see --help", hint + 1), std::string::npos) << run.err;
        EXPECT_FALSE(path_exists(folder_ + "/x"));
    }
    const CommandRun help = run_command(ANALYSE_PATH, {"--help"});
    EXPECT_EQ(help.status, 0);
    const std::size_t examples = help.out.find("Examples:");
    ASSERT_NE(examples, std::string::npos);
    // Each format named, and an example of each a study writes.
    for (const char* format :
         {"runs.csv ", "iohanalyzer.csv ", "iohprofiler ", "iohprofiler-info\n", "coco "}) {
        EXPECT_NE(help.out.find(format), std::string::npos) << format;
    }
    for (const char* path : {"/runs.csv ", "/iohanalyzer.csv ", "/iohprofiler/gaminimize "}) {
        EXPECT_NE(help.out.find(path, examples), std::string::npos) << path;
    }
}

}  // namespace
