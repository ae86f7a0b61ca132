// The summariser on reports made by hand: every figure of the summary worked out by hand,
// identical runs named, a report of the wrong shape refused, and the same files and failures
// however many threads read the reports.
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "csv.h"
#include "picture_plan.h"
#include "program_runner.h"
#include "result_tables.h"
#include "texts.h"
#include "whole_file.h"

namespace {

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
    // Wilson 3/4: centre (0.75 + 0.480183) / 1.960365, half width 0.326893. ERT: at 97.5%
    // (z^2 = 5.023886) p lies in 0.610817 -+ 0.351794; the mean of three successes resampled
    // from 6, 3, 6 is 3 with chance 1/27 and 6 with 8/27, so its 1.25% and 98.75% points are 3
    // and 6: 3 + (1 - 0.962611) / 0.962611 * 9 and 6 + (1 - 0.259023) / 0.259023 * 9.
    // The ladder from 10 to 1e-5 has 19 targets, 76 pairs: after generation 1 the distances
    // 1.5, 3, 0.001, 1 reach 3 + 2 + 13 + 4 of them, after generation 2 (0, 2, 0.001, 0) 54; the
    // area over [3, 9) is (3 * 22 + 3 * 54) / (76 * 9) = 1/3.
    EXPECT_EQ(summary[1],
              "hand,1,gaminimize,2,1,3,4,-1,0.001,3,0.75,0.30064184258240184,0.9544127391902995,8,"
              "3.3495691970084653,31.745975552251114,best,NA,NA,NA,NA,1.5,2,2,-1,-1,-0.9995,"
              "-0.49924999999999997,1,0.3333333333333333,");
    // The ladder holds the study's target with the same figures, and the one setting is the best
    // of its budget and across its one objective.
    const std::vector<std::string> targets = split_lines(read_file(study + "/targets.csv"));
    ASSERT_EQ(targets.size(), 20u);
    EXPECT_EQ(targets[13],
              "hand,1,gaminimize,0.001,3,0.75,0.30064184258240184,0.9544127391902995,8,"
              "3.3495691970084653,31.745975552251114");
    EXPECT_EQ(
        split_lines(read_file(study + "/budgets.csv")).at(1),
        "hand,1,gaminimize,2,1,3,9,4,0.001,3,-1,-1,-0.9995,-0.49924999999999997,1,best,NA,NA");
    EXPECT_EQ(split_lines(read_file(study + "/robustness.csv")).at(1),
              "gaminimize,2,1,3,1,1,1,best,NA,0,1,hand");
    EXPECT_EQ(run.out, read_file(study + "/summary.txt"));
    EXPECT_EQ(read_file(study + "/conclusions.csv"),
              "setting,success rate [95% interval],ERT [95% interval],against the best,final "
              "median\nhand,\"75% [30.06, 95.44]\",\"8 [3.35, 31.75]\",best,-0.9995\n");

    const std::vector<std::string> runs = split_lines(read_file(study + "/runs.csv"));
    ASSERT_EQ(runs.size(), 13u);
    EXPECT_EQ(runs[3], "hand,1,gaminimize,2,1,3,1,3,9,7,-0.5,-1,1,2");  // best-so-far stays -1
    const std::vector<std::string> ioh = split_lines(read_file(study + "/iohanalyzer.csv"));
    ASSERT_EQ(ioh.size(), 13u);
    EXPECT_EQ(ioh[0], "evaluations,above_minimum,function_id,algorithm_id,dimension,run_id,raw_y");
    EXPECT_EQ(ioh[6], "9,2,1,hand,2,2,1");  // 1 above the known minimum -1
    // At the minimum: a tenth of the resolution 1e-5 of a minimum of -1, for log axes.
    EXPECT_EQ(ioh[2], "6,1e-06,1,hand,2,1,-1");
    // The same runs as IOHprofiler's JSON logger writes them, in the program's folder.
    const std::string ioh_folder = study + "/iohprofiler/gaminimize";
    const std::vector<std::string> data =
        split_lines(read_file(ioh_folder + "/data_f1_1/IOHprofiler_f1_DIM2.dat"));
    ASSERT_EQ(data.size(), 16u);
    EXPECT_EQ(data[0], "evaluations raw_y");
    EXPECT_EQ(data[3], "9 -1");  // the best-so-far, as runs.csv has it
    EXPECT_EQ(data[4], "evaluations raw_y");
    EXPECT_EQ(
        read_file(ioh_folder + "/IOHprofiler_f1_1.json"),
        "{\n\t\"version\": \"0.3.3\", \n\t\"suite\": \"gaminimize\", \n\t\"function_id\": 1, "
        "\n\t\"function_name\": \"objective 1 of gaminimize\", \n\t\"maximization\": false, "
        "\n\t\"algorithm\": {\"name\": \"hand\", \"info\": \"hand\"},\n\t"
        "\"experiment_attributes\": [{\"program\": \"gaminimize\"}, {\"population\": \"2\"}, "
        "{\"children\": \"1\"}, {\"generations\": \"3\"}, {\"optimum\": \"-1\"}],\n\t"
        "\"attributes\": [\"evaluations\", \"raw_y\"],\n\t\"scenarios\": [\n\t\t"
        "{\"dimension\": 2,\n\t\t\"path\": \"data_f1_1/IOHprofiler_f1_DIM2.dat\",\n\t\t"
        "\"runs\": [\n\t\t\t{\"instance\": 1, \"evals\": 9, \"best\": {\"evals\": 6, "
        "\"y\": -1, \"x\": [1, 2]}},\n\t\t\t{\"instance\": 2, \"evals\": 9, \"best\": "
        "{\"evals\": 6, \"y\": 1, \"x\": [1, 2]}},\n\t\t\t{\"instance\": 3, \"evals\": 9, "
        "\"best\": {\"evals\": 3, \"y\": -0.999, \"x\": [1, 2]}},\n\t\t\t{\"instance\": 4, "
        "\"evals\": 9, \"best\": {\"evals\": 6, \"y\": -1, \"x\": [1, 2]}}\n\t\t]}\n\t]\n}\n");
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
    EXPECT_EQ(field(1, 30), "");
    EXPECT_EQ(field(2, 30), "");
    EXPECT_EQ(field(3, 30), "hand");
    // "close" succeeds twice and is the best of gaminimize; "copy" is alone in its program.
    EXPECT_EQ(field(2, 16), "best");
    EXPECT_EQ(field(1, 16), "not distinguishable");
    EXPECT_EQ(field(3, 16), "best");
    // The verdict: per objective and program the best first, then those like it.
    const std::vector<std::string> verdicts = split_lines(read_file(study + "/verdicts.csv"));
    ASSERT_EQ(verdicts.size(), 4u);
    EXPECT_EQ(verdicts[1].rfind("\"objective 1, gaminimize\",close,best,", 0), 0u) << verdicts[1];
    EXPECT_EQ(verdicts[2].rfind("\"objective 1, gaminimize\",hand,\"not distinguishable, p ", 0),
              0u)
        << verdicts[2];
    EXPECT_EQ(verdicts[3].rfind("\"objective 1, gaminimize_asym\",copy,best,", 0), 0u)
        << verdicts[3];
    // The plan draws the runs of "hand" once: "copy" is left out, and so is its program.
    std::vector<PictureJob> jobs;
    std::string error;
    ASSERT_TRUE(parse_picture_plan(read_file(study + "/pictures.csv"), jobs, error)) << error;
    std::vector<std::string> files;
    for (const PictureJob& job : jobs) {
        files.insert(files.end(), job.files.begin(), job.files.end());
    }
    EXPECT_EQ(std::count(files.begin(), files.end(), "median-o1-gaminimize.png"), 1);
    // Each setting's own picture is named by its id, though the two share every other value.
    EXPECT_EQ(std::count(files.begin(), files.end(), "convergence-hand.svg"), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), "convergence-close.svg"), 1);
    for (const std::string& file : files) {
        EXPECT_EQ(file.find("asym"), std::string::npos) << file;
    }
    EXPECT_TRUE(path_exists(study + "/plot/final-o1-gaminimize.dat"));
    remove_tree(study);
}

// A run without a report fails the summary, unless --skip-missing leaves it out: then it is
// named in summary.txt and conclusions.csv, its setting has one run fewer, and the group, its
// runs no longer paired by seed, is compared as independent samples; a setting without any
// report still fails.
TEST(Summariser, MissingRunsFailOrAreLeftOutAndNamedWhenAsked) {
    const std::string study = make_temporary_directory();
    write_file(study + "/study.conf", "runs=4\nfirst-seed=1\ntarget=0.001\n");
    write_file(study + "/settings.csv",
               "setting,objective,program,population,children,generations,known_minimum,known_x,"
               "known_y\na,1,gaminimize,2,1,3,-1,50,50\nb,1,gaminimize,2,1,3,-1,50,50\n");
    for (const char* setting : {"a", "b"}) {
        make_directory_tree(study + "/runs/" + setting);
        for (const char* seed : {"1", "2", "3", "4"}) {
            if (std::string(setting) != "b" || std::string(seed) != "3") {
                write_file(study + "/runs/" + setting + "/" + seed,
                           fixture_report({"2", setting[0] == 'a' ? "-1" : "1", "0"}));
            }
        }
    }
    ProgramOptions options;
    options.arguments = {study};
    const ProgramRun refused = run_program_with_input(SUMMARISER_PATH, "", options);
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_NE(refused.err.find("runs/b/3"), std::string::npos) << refused.err;
    EXPECT_FALSE(path_exists(study + "/summary.csv"));

    options.arguments = {study, "--skip-missing"};
    const ProgramRun run = run_program_with_input(SUMMARISER_PATH, "", options);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> summary = split_lines(read_file(study + "/summary.csv"));
    ASSERT_EQ(summary.size(), 3u);
    EXPECT_EQ(summary[1].rfind("a,1,gaminimize,2,1,3,4,", 0), 0u) << summary[1];
    EXPECT_EQ(summary[2].rfind("b,1,gaminimize,2,1,3,3,", 0), 0u) << summary[2];
    const std::vector<std::string> conclusions = split_lines(read_file(study + "/conclusions.csv"));
    ASSERT_EQ(conclusions.size(), 3u);
    EXPECT_NE(conclusions[1].find("best (runs unpaired)"), std::string::npos) << conclusions[1];
    EXPECT_EQ(conclusions[1].find("missing"), std::string::npos) << conclusions[1];
    EXPECT_NE(conclusions[2].find(", runs unpaired); the best wins 100% "), std::string::npos)
        << conclusions[2];
    EXPECT_NE(conclusions[2].find("; the runs of seeds 3 are missing"), std::string::npos)
        << conclusions[2];
    const std::string text = read_file(study + "/summary.txt");
    EXPECT_NE(text.find("Missing runs, left out (their groups compared as independent samples, "
                        "runs unpaired): b seeds 3.\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(run.out, text);

    for (const char* seed : {"1", "2", "4"}) {
        remove_tree(study + "/runs/b/" + seed);
    }
    const ProgramRun none = run_program_with_input(SUMMARISER_PATH, "", options);
    EXPECT_EQ(none.exit_status, 1);
    EXPECT_NE(none.err.find("setting b has no report"), std::string::npos) << none.err;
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

struct ReportedSetting {
    std::string id;
    int generations;
};

// A study of the settings, runs seeds each, every value its own so that a row, run or setting
// out of place shows.
std::string study_of(int runs, const std::vector<ReportedSetting>& grid) {
    const std::string study = make_temporary_directory();
    write_file(study + "/study.conf",
               "runs=" + std::to_string(runs) + "\nfirst-seed=1\ntarget=0.001\n");
    std::string settings =
        "setting,objective,program,population,children,generations,known_minimum,known_x,"
        "known_y\n";
    for (const ReportedSetting& setting : grid) {
        settings +=
            setting.id + ",1,gaminimize,2,1," + std::to_string(setting.generations) + ",-1,50,50\n";
        make_directory_tree(study + "/runs/" + setting.id);
        for (int seed = 1; seed <= runs; ++seed) {
            std::vector<std::string> best;
            for (int g = 0; g < setting.generations; ++g) {
                best.push_back(stream_text(((seed * 7 + g * 13 + setting.id[0]) % 101) / 50.0 - 1));
            }
            write_file(study + "/runs/" + setting.id + "/" + std::to_string(seed),
                       fixture_report(best));
        }
    }
    write_file(study + "/settings.csv", settings);
    return study;
}

// Settings of 120 seeds, their reports read in pieces of 51, 3 and 51 seeds, chunks of about a
// thousand rows: a's seeds 1 to 102, then 103 to 120 with b's 1 to 3, b's 4 to 9, 10 to 15 ...
const std::vector<ReportedSetting> kManyChunks = {{"a", 20}, {"b", 300}, {"c", 20}};

// Runs so long that one chunk at a time is held, beside a setting of short runs.
const std::vector<ReportedSetting> kLongRuns = {{"l", 33000}, {"m", 5}};

std::vector<int> allowed_cpus() {
    cpu_set_t set;
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            cpus.push_back(cpu);
        }
    }
    return cpus;
}

void allow_cpus(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus) {
        CPU_SET(cpu, &set);
    }
    EXPECT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

// The summariser run on the first cpus of the allowed ones: it makes a thread per CPU it may
// run on, as this thread's affinity passes to it.
ProgramRun summarise_on(const std::vector<int>& allowed, std::size_t cpus,
                        const ProgramOptions& options) {
    allow_cpus(std::vector<int>(allowed.begin(), allowed.begin() + cpus));
    const ProgramRun run = run_program_with_input(SUMMARISER_PATH, "", options);
    allow_cpus(allowed);
    return run;
}

// Every file under folder by its path below it, with its content.
std::map<std::string, std::string> files_under(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), folder).string()] =
                read_file(entry.path().string());
        }
    }
    return files;
}

void remove_outputs(const std::string& study) {
    for (const auto& entry : std::filesystem::directory_iterator(study)) {
        const std::string name = entry.path().filename().string();
        if (name != "runs" && name != "study.conf" && name != "settings.csv") {
            remove_tree(entry.path().string());
        }
    }
}

// The summary of the same reports on one CPU and on several: every file (runs.csv,
// iohanalyzer.csv, iohprofiler/, the summaries, the pictures' data) and the table the same,
// with every report, with some missing (left out by --skip-missing) and with runs so long that
// the chunks are read one at a time.
TEST(Summariser, EveryFileTheSameOnOneThreadAndOnSeveral) {
    const std::vector<int> allowed = allowed_cpus();
    if (allowed.size() < 2) {
        GTEST_SKIP() << "one CPU: no other thread count to compare with";
    }
    const struct {
        int runs;
        std::vector<ReportedSetting> grid;
        std::vector<std::string> missing;
        std::vector<std::string> options;
    } cases[] = {{120, kManyChunks, {}, {}},
                 {120, kManyChunks, {"a/7", "a/80", "b/3", "b/119"}, {"--skip-missing"}},
                 {3, kLongRuns, {}, {}}};
    for (const auto& c : cases) {
        const std::string study = study_of(c.runs, c.grid);
        for (const std::string& report : c.missing) {
            remove_tree(study + "/runs/" + report);
        }
        std::map<std::string, std::string> alone;
        std::string alone_table;
        for (std::size_t cpus : {std::size_t(1), std::size_t(2), std::size_t(3), allowed.size()}) {
            if (cpus > allowed.size()) {
                continue;
            }
            remove_outputs(study);
            ProgramOptions options;
            options.arguments = {study, "--plot-data", study + "/plot"};
            options.arguments.insert(options.arguments.end(), c.options.begin(), c.options.end());
            make_directory_tree(study + "/plot");
            const ProgramRun run = summarise_on(allowed, cpus, options);
            ASSERT_EQ(run.exit_status, 0) << run.err;
            std::map<std::string, std::string> files = files_under(study);
            for (auto report = files.begin(); report != files.end();) {
                report = report->first.rfind("runs/", 0) == 0 ? files.erase(report) : ++report;
            }
            if (cpus == 1) {
                ASSERT_GT(split_lines(files["runs.csv"]).size(), 10000u);
                ASSERT_EQ(files.count("iohprofiler/gaminimize/IOHprofiler_f1_" +
                                      std::to_string(c.grid.size()) + ".json"),
                          1u);
                alone = files;
                alone_table = run.out;
                continue;
            }
            ASSERT_EQ(files.size(), alone.size()) << cpus << " CPUs";
            for (const auto& [path, text] : alone) {
                EXPECT_TRUE(files[path] == text) << path << " differs on " << cpus << " CPUs";
            }
            EXPECT_EQ(run.out, alone_table) << cpus << " CPUs";
        }
        remove_tree(study);
    }
}

// Broken reports in chunks read side by side: whatever the threads, the summary fails on the
// first in the order of the settings and seeds, as reading one after another does, and leaves
// no table and no temporary behind. The first lies deep in a's second chunk, the second first
// in a later chunk, which a thread of its own reaches sooner.
TEST(Summariser, NamesTheFirstBrokenReportInOrderOnAnyThreads) {
    const std::vector<int> allowed = allowed_cpus();
    const std::string study = study_of(120, kManyChunks);
    write_file(study + "/runs/a/120", fixture_report({"1", "2"}));
    write_file(study + "/runs/b/10", fixture_report({"1"}));
    remove_tree(study + "/runs/c/2");
    const struct {
        std::vector<std::string> options;
        const char* named;
    } cases[] = {{{}, "runs/a/120: not the report of a run of 20 generations"},
                 {{"--skip-missing"}, "runs/a/120: not the report of a run of 20 generations"},
                 {{}, "/runs/c/2: "}};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        if (k == 2) {
            write_file(study + "/runs/a/120", read_file(study + "/runs/a/119"));
            write_file(study + "/runs/b/10", read_file(study + "/runs/b/11"));
        }
        std::string alone;
        for (std::size_t cpus : {std::size_t(1), allowed.size()}) {
            ProgramOptions options;
            options.arguments = {study};
            options.arguments.insert(options.arguments.end(), cases[k].options.begin(),
                                     cases[k].options.end());
            const ProgramRun run = summarise_on(allowed, cpus, options);
            EXPECT_EQ(run.exit_status, 1) << cpus << " CPUs";
            EXPECT_NE(run.err.find(cases[k].named), std::string::npos) << run.err;
            if (cpus == 1) {
                alone = run.err;
            } else {
                EXPECT_EQ(run.err, alone) << cpus << " CPUs";
            }
            EXPECT_FALSE(path_exists(study + "/runs.csv"));
            EXPECT_FALSE(path_exists(study + "/summary.csv"));
            for (const auto& [path, text] : files_under(study)) {
                EXPECT_FALSE(is_temporary_name(std::filesystem::path(path).filename().string()))
                    << path << " left behind on " << cpus << " CPUs";
            }
        }
    }
    remove_tree(study);
}

}  // namespace
