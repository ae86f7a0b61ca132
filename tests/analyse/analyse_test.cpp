// gaminimize-analyse: a study's own tables give the study's summary, a table of another
// algorithm with labels of its own is analysed and drawn, and a malformed table is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "csv.h"
#include "program_runner.h"
#include "scratch_folder.h"
#include "study_commands.h"
#include "text.h"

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
        // The table gives no N, M and G: they are empty, not 0.
        for (const char* column : {"population", "children", "generations"}) {
            EXPECT_EQ(fields.at(column), "") << row[0] << " " << column;
        }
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

// The same runs in any order of rows, runs and settings give every file byte for byte. The
// table has ties that an order could break: p-deep and p-wide share their runs (tied rank sums
// in objective 1, tied ECDF areas across objectives for the ranking of configurations), and so
// do q-a and q-b; the names are in no order that the rows' first order follows.
TEST_F(AnalyseTest, TheSameRunsInAnyOrderOfRowsRunsAndSettingsGiveTheSameFiles) {
    const struct {
        std::string id, objective, program, population, children;
        int shape;  // settings of one shape have the same runs
    } settings[] = {
        {"p-small", "1", "p", "10", "5", 0}, {"p-wide", "1", "p", "20", "5", 1},
        {"p-deep", "1", "p", "10", "10", 1}, {"p-small2", "2", "p", "10", "5", 2},
        {"p-wide2", "2", "p", "20", "5", 0}, {"p-deep2", "2", "p", "10", "10", 0},
        {"q-b", "1", "q", "20", "5", 2},     {"q-a", "1", "q", "10", "5", 2},
    };
    // Per setting, per seed, its rows by rising evaluations.
    std::vector<std::vector<std::vector<std::string>>> runs;
    for (const auto& setting : settings) {
        runs.emplace_back();
        for (int seed = 1; seed <= 4; ++seed) {
            runs.back().emplace_back();
            for (int point = 0; point < 3; ++point) {
                const int value = std::max(0, 6 - 2 * point - (setting.shape + 1) * seed % 4);
                runs.back().back().push_back(
                    csv_line({setting.id, setting.objective, setting.program, setting.population,
                              setting.children, "3", std::to_string(seed),
                              std::to_string(10 * (point + 1)), std::to_string(value), "0"}));
            }
        }
    }
    const std::string header =
        "setting,objective,program,population,children,generations,seed,evaluations,"
        "best_so_far,known_minimum\n";
    // The rows: settings, and runs within them, in the orders given, each run's rows forwards
    // or backwards.
    const auto table = [&](const std::vector<std::size_t>& setting_order, bool runs_reversed,
                           bool rows_reversed) {
        std::vector<std::string> rows;
        for (std::size_t s : setting_order) {
            std::vector<std::vector<std::string>> of_setting = runs[s];
            if (runs_reversed) {
                std::reverse(of_setting.begin(), of_setting.end());
            }
            for (std::vector<std::string>& run : of_setting) {
                if (rows_reversed) {
                    std::reverse(run.begin(), run.end());
                }
                rows.insert(rows.end(), run.begin(), run.end());
            }
        }
        return rows;
    };
    const std::vector<std::size_t> forwards = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<std::size_t> backwards = {7, 6, 5, 4, 3, 2, 1, 0};
    const std::vector<std::size_t> mixed = {3, 6, 1, 7, 0, 5, 2, 4};
    std::vector<std::string> shuffled = table(forwards, false, false);
    std::mt19937 draw(37);
    std::shuffle(shuffled.begin(), shuffled.end(), draw);
    const struct {
        std::string what;
        std::vector<std::string> rows;
    } orders[] = {
        {"settings backwards", table(backwards, false, false)},
        {"settings mixed, runs backwards", table(mixed, true, false)},
        {"every run's rows backwards", table(forwards, false, true)},
        {"every row anywhere", shuffled},
    };
    const std::string path = folder_ + "/table.csv";
    write_file(path, header + join(table(forwards, false, false), ""));
    const CommandRun first = run_command(ANALYSE_PATH, {path, "--out", folder_ + "/first"});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto expected = files_in(folder_ + "/first");
    // The ties are there to be broken: p-deep, first by name, is the best of objective 1 and p.
    EXPECT_EQ(rows_by_setting(folder_ + "/first/summary.csv").at("p-deep").at("comparison"),
              "best");
    EXPECT_EQ(rows_by_setting(folder_ + "/first/summary.csv").at("q-a").at("comparison"), "best");
    int number = 0;
    for (const auto& order : orders) {
        SCOPED_TRACE(order.what);
        write_file(path, header + join(order.rows, ""));
        const std::string out = folder_ + "/" + std::to_string(++number);
        const CommandRun run = run_command(ANALYSE_PATH, {path, "--out", out});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, first.out);
        const auto files = files_in(out);
        ASSERT_EQ(files.size(), expected.size());
        for (const auto& [name, text] : files) {
            ASSERT_EQ(expected.count(name), 1u) << name;
            EXPECT_TRUE(text == expected.at(name)) << name << " differs";
        }
    }
}

// --compare programs: each objective's programs at their best settings and every pair across
// the objectives in programs.csv and program-pairs.csv, shown on the page and drawn as a
// critical-difference diagram. On objectives f and g, p's setting p-fast reaches the target at
// 10 evaluations at each of three seeds and p-slow at 20, q's only setting at 20: p (at p-fast)
// ranks first on both, q is not distinguishable at 2 of the 8 arrangements of three seeds, and
// the best wins every pair: A12 1, its interval from 1 / (1 + t^2 / 9) (Wilson at rate 1 of 3R
// trials, t = qt(0.975, 2), by R); across the two objectives the rank sums 2 and 4 are
// reached by 2 of the 4 arrangements, p 0.5.
TEST_F(AnalyseTest, ProgramsComparedAsProgramsOnTheirObjectivesAndAcross) {
    std::string text = "setting,objective,program,seed,evaluations,best_so_far,known_minimum\n";
    for (const char* objective : {"f", "g"}) {
        for (const auto& [setting, program, at_10] :
             {std::tuple{"p-fast", "p", "0"}, {"p-slow", "p", "1"}, {"q-only", "q", "1"}}) {
            for (const char* seed : {"1", "2", "3"}) {
                const std::string id = std::string(objective) + "-" + setting;
                text += csv_line({id, objective, program, seed, "10", at_10, "0"});
                text += csv_line({id, objective, program, seed, "20", "0", "0"});
            }
        }
    }
    write_file(folder_ + "/t.csv", text);
    const std::string out = folder_ + "/out";
    const CommandRun run =
        run_command(ANALYSE_PATH, {folder_ + "/t.csv", "--out", out, "--compare=programs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(out + "/programs.csv"),
              "objective,program,setting,rank,comparison,comparison_p,a12,a12_low,a12_high,"
              "against the best\n"
              "f,p,f-p-fast,1,best,NA,NA,NA,NA,best\n"
              "f,q,f-q-only,2,not distinguishable,0.25,1,0.327120223671948,1,"
              "\"not distinguishable (p 0.25); the best wins 100% [32.71, 100] of pairs\"\n"
              "g,p,g-p-fast,1,best,NA,NA,NA,NA,best\n"
              "g,q,g-q-only,2,not distinguishable,0.25,1,0.327120223671948,1,"
              "\"not distinguishable (p 0.25); the best wins 100% [32.71, 100] of pairs\"\n");
    const std::vector<std::string> pairs = split_lines(read_file(out + "/program-pairs.csv"));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].rfind("p,q,1,2,0.5,not distinguishable,2,", 0), 0u) << pairs[1];
    EXPECT_NE(read_file(out + "/pictures.csv").find("critical-difference.gp,programs=2"),
              std::string::npos);
    EXPECT_TRUE(path_exists(out + "/pictures/critical-difference.svg"));
    const std::string page = read_file(out + "/index.html");
    for (const char* shown : {"program-pairs.csv", "pictures/critical-difference.svg"}) {
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    }
    // Without the option, neither file.
    const CommandRun plain = run_command(
        ANALYSE_PATH, {folder_ + "/t.csv", "--out", folder_ + "/plain", "--no-pictures"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_FALSE(path_exists(folder_ + "/plain/programs.csv"));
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
    const std::string page = read_file(out + "/index.html");
    EXPECT_NE(page.find("maximised"), std::string::npos);
    EXPECT_NE(page.find("within 9 of the known optimum"), std::string::npos);
    EXPECT_EQ(page.find("known minimum"), std::string::npos);
}

// Objectives whose labels hold blanks, ranked across: each keeps its own rank (the ranks were
// once taken apart at the blanks, and the ranking read past their end).
TEST_F(AnalyseTest, ObjectivesWithBlanksInTheirLabelsAreRankedEachAsOne) {
    std::string table = "setting,objective,program,population,seed,evaluations,best_so_far\n";
    for (const std::string objective : {"the sphere", "a ridge of two"}) {
        for (const std::string population : {"10", "20"}) {
            for (const std::string seed : {"1", "2", "3"}) {
                const std::string best = population == "10" ? "1" : "2";
                for (const std::string evaluations : {"10", "20"}) {
                    table += "n" + population + objective.substr(0, 1) + "," + objective + ",p," +
                             population + "," + seed + "," + evaluations + "," + best + "\n";
                }
            }
        }
    }
    write_file(folder_ + "/blanks.csv", table);
    const std::string out = folder_ + "/out";
    const CommandRun run = run_command(
        ANALYSE_PATH, {folder_ + "/blanks.csv", "--out", out, "--target", "1.5", "--no-pictures"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string robust = read_file(out + "/robust.csv");
    EXPECT_NE(robust.find("p,\"10, -, -\",\"a ridge of two 1, the sphere 1\""), std::string::npos)
        << robust;
    EXPECT_NE(robust.find("p,\"20, -, -\",\"a ridge of two 2, the sphere 2\""), std::string::npos)
        << robust;
    EXPECT_NE(read_file(out + "/robustness.csv").find(",a ridge of two the sphere,2 2,"),
              std::string::npos);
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
        {{table, "--out", "x", "--compare", "algorithms"}, "--compare"},
        {{readable, "--out", "x", "--show", "b"}, "--show: 'b' names no setting"},
        {{readable, "--out", "x", "--show", "a,a"}, "--show: 'a' is given twice"},
        {{table, "--out", "x", "--race-first", "3"}, "--race-first: only together with --race"},
        {{readable, "--out", "x", "--race", "--race-first", "1"},
         "are one alone, with nothing to race against"},
        {{two, "--out", "x", "--race"},
         "--race-first: 3 seeds in the first round are more than the 2 of the most runs"},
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
