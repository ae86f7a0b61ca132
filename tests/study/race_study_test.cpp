// Whole races through the command: its files agree with each other and with the runs made, its
// budget ends it, a race stopped in the middle of a round and run again ends with the files of
// an uninterrupted one whatever --jobs, and a replay of a whole study writes the race's files.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "scratch_folder.h"
#include "study_commands.h"

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::istringstream stream(text);
    for (std::string field; std::getline(stream, field, separator);) {
        fields.push_back(field);
    }
    return fields;
}

// The lines of a CSV file after its header, each as a map of its columns by name.
std::vector<std::map<std::string, std::string>> csv_rows(const std::string& path) {
    const std::vector<std::string> lines = split_lines(read_file(path));
    const std::vector<std::string> header = split(lines.at(0), ',');
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::vector<std::string> fields = split(lines[k], ',');
        std::map<std::string, std::string>& row = rows.emplace_back();
        for (std::size_t c = 0; c < header.size(); ++c) {
            row[header[c]] = c < fields.size() ? fields[c] : "";
        }
    }
    return rows;
}

TEST(RaceStudy, ItsFilesAgreeWithTheRunsItMade) {
    const ScratchFolder folder;
    const std::string out = folder.path + "/race";
    const CommandRun run = run_study(with(kTinyRace, {"--out", out}));
    ASSERT_EQ(run.status, 0) << run.err;

    // Per setting, its last line of race.csv: the seeds it ran and the round it left in.
    std::map<std::string, std::map<std::string, std::string>> last;
    long long rounds = 0;
    for (const auto& line : csv_rows(out + "/race.csv")) {
        last[line.at("setting")] = line;
        rounds = std::max(rounds, std::stoll(line.at("round")));
        EXPECT_EQ(line.at("decision") == "leaves",
                  !line.at("left_in_round").empty() && line.at("left_in_round") == line.at("round"))
            << line.at("setting") << " round " << line.at("round");
    }
    ASSERT_EQ(last.size(), 4u);
    std::size_t left = 0;
    for (const auto& summary : csv_rows(out + "/summary.csv")) {
        const auto& line = last.at(summary.at("setting"));
        const std::string reports = out + "/runs/" + summary.at("setting");
        EXPECT_EQ(std::to_string(list_directory(reports).size()), line.at("seeds")) << reports;
        EXPECT_EQ(summary.at("runs"), line.at("seeds"));
        EXPECT_EQ(summary.at("left_race_in_round"), line.at("left_in_round"));
        if (!line.at("left_in_round").empty()) {
            ++left;
            EXPECT_EQ(summary.at("comparison"), "worse");
            // Its runs are those of the rounds up to the one it left in.
            EXPECT_EQ(line.at("seeds"),
                      std::to_string(4 + 2 * (std::stoll(line.at("left_in_round")) - 1)));
        } else {
            EXPECT_NE(summary.at("comparison"), "worse");
            EXPECT_EQ(line.at("seeds"), std::to_string(4 + 2 * (rounds - 1)));
        }
    }
    // The grid is chosen so that the race drops settings; the page and the table say where.
    EXPECT_GE(left, 1u);
    EXPECT_NE(read_file(out + "/summary.txt").find("left the race in round"), std::string::npos);
    EXPECT_NE(read_file(out + "/summary.txt").find("Race: a first round of 4 seeds"),
              std::string::npos);
    const std::string page = read_file(out + "/index.html");
    EXPECT_NE(page.find("a first round of 4 seeds, then 2 a round"), std::string::npos);
    EXPECT_NE(page.find("href=\"race.csv\""), std::string::npos);
    EXPECT_NE(page.find("left the race in round"), std::string::npos);
    EXPECT_NE(page.find("up to "), std::string::npos);  // runs per setting: a race's most
}

// A run of kTinyRace's four settings costs 40, 320, 620 and 900 evaluations, a seed of all of
// them 1880: 15,000 pay for the first round (4 seeds, 7520) and the second (2 more, 11,280),
// not the third (15,040), which is never begun.
TEST(RaceStudy, ItsBudgetEndsItBeforeARoundBeyondIt) {
    const ScratchFolder folder;
    const std::string out = folder.path + "/race";
    const CommandRun run = run_study(with(kTinyRace, {"--race-budget", "15000", "--out", out}));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& setting : list_directory(out + "/runs")) {
        EXPECT_EQ(list_directory(out + "/runs/" + setting).size(), 6u) << setting;
    }
    EXPECT_NE(read_file(out + "/summary.txt")
                  .find("ended after 2 rounds at its budget of 15000 evaluations"),
              std::string::npos);
    EXPECT_NE(read_file(out + "/study.conf").find("race-budget=15000\n"), std::string::npos);
}

// Stopped by SIGKILL or SIGTERM with the runs of seeds above 6 waiting (the third round), then
// run again with one job slot: the files of a race run through at once with four.
TEST(RaceStudy, AStoppedRaceRunAgainEndsAsAnUninterruptedOne) {
    const ScratchFolder folder;
    for (const int signal : {SIGKILL, SIGTERM}) {
        const std::string place = folder.path + "/" + std::to_string(signal);
        make_directory_tree(place);
        const std::string gate = make_gate(place);
        const std::string study =
            make_tools_folder(place, gate_line(gate, 6)) + "/gaminimize-study";
        const std::string stopped = place + "/stopped";
        const pid_t pid = start_command(study, with(kTinyRace, {"--jobs", "4", "--out", stopped}),
                                        place + "/out", place + "/err");
        ASSERT_TRUE(wait_for_waiting_runs(gate, 1)) << read_file(place + "/err");
        kill(signal == SIGKILL ? -pid : pid, signal);
        EXPECT_EQ(wait_for(pid), 128 + signal);
        wait_until_unlocked(stopped);
        remove_clock_objects_of_killed_runs(place + "/tools");
        EXPECT_FALSE(path_exists(stopped + "/race.csv"));
        if (signal == SIGTERM) {
            EXPECT_NE(read_file(place + "/err")
                          .find("stopped: the race is not over; run the same "
                                "command again to finish"),
                      std::string::npos)
                << read_file(place + "/err");
        }
        open_gate(gate);

        const std::string whole = place + "/whole";
        const CommandRun uninterrupted =
            run_study(with(kTinyRace, {"--jobs", "4", "--out", whole}), study);
        ASSERT_EQ(uninterrupted.status, 0) << uninterrupted.err;
        const CommandRun again =
            run_study(with(kTinyRace, {"--jobs", "1", "--out", stopped}), study);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, uninterrupted.out);
        const auto expected = result_files(whole);
        const auto actual = result_files(stopped);
        EXPECT_EQ(expected.size(), actual.size()) << signal;
        for (const auto& [name, content] : expected) {
            EXPECT_TRUE(actual.count(name) && actual.at(name) == content) << name << " " << signal;
        }
        EXPECT_TRUE(expected.count("race.csv"));
    }
}

// The same grid studied whole, then raced by gaminimize-analyse on its runs.csv: the same race
// and every file of the summary as the race's own, the runs it did not need left out.
TEST(RaceStudy, AReplayOfTheWholeStudysRunsWritesTheRacesFiles) {
    const ScratchFolder folder;
    const std::string race = folder.path + "/race";
    const std::string whole = folder.path + "/whole";
    ASSERT_EQ(run_study(with(kTinyRace, {"--out", race})).status, 0);
    std::vector<std::string> unraced;
    for (std::size_t k = 0; k < kTinyRace.size(); ++k) {
        if (kTinyRace[k].rfind("--race", 0) == 0) {
            k += kTinyRace[k] == "--race" ? 0 : 1;
        } else {
            unraced.push_back(kTinyRace[k]);
        }
    }
    ASSERT_EQ(run_study(with(unraced, {"--out", whole})).status, 0);
    const CommandRun replay =
        run_command(ANALYSE_PATH, {whole + "/runs.csv", "--out", folder.path + "/replay", "--race",
                                   "--race-first", "4", "--race-step=2", "--no-pictures"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    for (const std::string name : {"race.csv", "summary.csv", "conclusions.csv", "verdicts.csv",
                                   "targets.csv", "budgets.csv", "robustness.csv", "summary.txt"}) {
        EXPECT_EQ(read_file(folder.path + "/replay/" + name), read_file(race + "/" + name)) << name;
    }
    EXPECT_NE(read_file(whole + "/summary.csv"), read_file(race + "/summary.csv"));
}

}  // namespace
