// Whole studies: recorded runs against the programs' own reports, resumption after a kill,
// runs over ssh, refused input and failed runs.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"
#include "ssh_server.h"
#include "study_commands.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::istringstream stream(text);
    for (std::string field; std::getline(stream, field, separator);) {
        fields.push_back(field);
    }
    return fields;
}

// Every file below a folder with its content and modification time, except those named.
std::map<std::string, std::string> snapshot(const std::string& folder,
                                            const std::vector<std::string>& except = {}) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (std::find(except.begin(), except.end(), name) != except.end()) {
            continue;
        }
        struct stat status {};
        stat(entry.path().c_str(), &status);
        files[name] = (entry.is_regular_file() ? read_file(entry.path()) : "(folder)") + "@" +
                      std::to_string(status.st_mtim.tv_sec) + "." +
                      std::to_string(status.st_mtim.tv_nsec);
    }
    return files;
}

class StudyTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = make_temporary_directory();
    }
    void TearDown() override {
        remove_tree(folder_);
    }
    std::string folder_;
};

TEST_F(StudyTest, RecordedRunsEqualTheProgramsOwnReports) {
    const std::string study = folder_ + "/study";
    const CommandRun run =
        run_study({"--objective", "0,1,2", "--program", "gaminimize,gaminimize_asym",
                   "--population", "1,30", "--children=0,9", "--generations", "1,5", "--runs", "2",
                   "--first-seed", "41", "--no-pictures", "--out", study});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("o2-gaminimize_asym-n30-m9-g5"), std::string::npos) << run.out;

    // The best fitness column of runs.csv, by setting and seed.
    std::map<std::string, std::vector<std::string>> best_column;
    for (const std::string& line : split_lines(read_file(study + "/runs.csv"))) {
        const std::vector<std::string> fields = split(line, ',');
        best_column[fields[0] + "/" + fields[6]].push_back(fields[10]);
    }
    const std::vector<std::string> settings = split_lines(read_file(study + "/settings.csv"));
    ASSERT_EQ(settings.size(), 1u + 3 * 2 * 2 * 2 * 2);
    for (std::size_t s = 1; s < settings.size(); ++s) {
        const std::vector<std::string> fields = split(settings[s], ',');
        const std::string program =
            fields[2] == "gaminimize" ? GAMINIMIZE_PATH : GAMINIMIZE_ASYM_PATH;
        ProgramOptions options;
        options.fixed_time = 42;
        options.working_directory = folder_;
        const ProgramRun own = run_program_with_input(
            program, fields[1] + "\n" + fields[3] + "\n" + fields[4] + "\n" + fields[5] + "\n",
            options);
        const std::string recorded = read_file(study + "/runs/" + fields[0] + "/42");
        EXPECT_EQ(split_lines(recorded), split_lines(own.out)) << fields[0];
        EXPECT_EQ(recorded, own.out) << fields[0];

        std::vector<std::string> printed_best;
        for (const std::string& line : split_lines(own.out)) {
            if (line.rfind("      Dessen Fitness:         ", 0) == 0) {
                printed_best.push_back(line.substr(30));
            }
        }
        EXPECT_EQ(best_column[fields[0] + "/42"], printed_best) << fields[0];
    }

    // Objectives 0 and 1 are the same function in both programs: their runs are named as the
    // same as gaminimize's, and objective 2's are not.
    for (const std::string& line : split_lines(read_file(study + "/summary.csv"))) {
        const std::vector<std::string> fields = split(line + ",", ',');
        if (fields[2] != "gaminimize_asym") {
            continue;
        }
        std::string twin = fields[0];
        twin.replace(twin.find("gaminimize_asym"), 15, "gaminimize");
        EXPECT_EQ(fields.back(), fields[1] == "2" ? "" : twin) << line;
    }

    // repeat.txt's command repeats the first run of the first setting.
    const std::string command = split_lines(read_file(study + "/repeat.txt")).back();
    // Its temporary folder goes with the test's.
    const CommandRun repeated =
        run_command("/usr/bin/env", {"TMPDIR=" + folder_, "/bin/bash", "-c", command});
    ASSERT_EQ(repeated.status, 0) << repeated.err;
    EXPECT_EQ(repeated.out, read_file(study + "/runs/o0-gaminimize-n1-m0-g1/41"));
}

// Beyond 50 settings the page links each setting's own picture and shows only the answer's
// table; the pictures of each objective and program stay on it.
TEST_F(StudyTest, APageOfManySettingsLinksTheirOwnPictures) {
    const std::string study = folder_ + "/study";
    const CommandRun run =
        run_study({"--objective", "1", "--population", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17",
                   "--children", "0,1,2", "--generations", "1", "--runs", "1", "--out", study});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = read_file(study + "/index.html");
    EXPECT_NE(page.find("<a href=\"pictures/convergence-o1-gaminimize-n17-m2-g1.svg\">"),
              std::string::npos);
    EXPECT_EQ(page.find("<img src=\"pictures/convergence-"), std::string::npos);
    EXPECT_NE(page.find("<img src=\"pictures/median-o1-gaminimize.svg\""), std::string::npos);
    EXPECT_NE(page.find("<table class=\"verdict\">"), std::string::npos);  // the only table
    EXPECT_EQ(page.find("<table class=\"sortable"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"summary.csv\">"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"conclusions.csv\">"), std::string::npos);
}

TEST_F(StudyTest, WithoutTheGenerationTablesTheSummaryStaysTheSame) {
    // The same study into FOLDER/name, with the extra options.
    const auto study_into = [&](const std::string& name, std::vector<std::string> extra) {
        extra.insert(extra.end(), {"--objective", "0,2", "--population", "10,30", "--children", "5",
                                   "--generations", "6", "--runs", "8", "--no-pictures", "--out",
                                   folder_ + "/" + name});
        return run_study(extra);
    };
    const CommandRun whole = study_into("with", {});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const CommandRun lean = study_into("without", {"--no-generation-tables"});
    ASSERT_EQ(lean.status, 0) << lean.err;
    EXPECT_EQ(lean.out, whole.out);
    for (const std::string file :
         {"summary.csv", "conclusions.csv", "verdicts.csv", "summary.txt"}) {
        EXPECT_EQ(read_file(folder_ + "/without/" + file), read_file(folder_ + "/with/" + file))
            << file;
    }
    for (const std::string file : {"runs.csv", "iohanalyzer.csv"}) {
        EXPECT_TRUE(path_exists(folder_ + "/with/" + file)) << file;
        EXPECT_FALSE(path_exists(folder_ + "/without/" + file)) << file;
    }
    EXPECT_EQ(read_file(folder_ + "/without/index.html").find("runs.csv"), std::string::npos);
}

TEST_F(StudyTest, ResumedStudyEndsWithTheFilesOfAnUninterruptedOne) {
    // Four job slots, each setting in two batches of 30 seeds. The runs of seeds above 30 wait
    // at the gate, so the study is killed with the first batch of each setting filed and the
    // second of each waiting in the four slots.
    const std::string gate = make_gate(folder_);
    const std::string study = make_tools_folder(folder_, gate_line(gate, 30)) + "/gaminimize-study";
    const std::vector<std::string> options = {
        "--objective", "0,2", "--runs", "60", "--jobs", "4", "--children", "50,100", "--out"};
    std::vector<std::string> resumed = options;
    resumed.push_back(folder_ + "/resumed");
    const pid_t pid = start_command(study, resumed, folder_ + "/out", folder_ + "/err");
    ASSERT_TRUE(wait_for_waiting_runs(gate, 4)) << read_file(folder_ + "/err");
    ASSERT_TRUE(wait_until([&] { return finished_runs(folder_ + "/resumed") == 120; }))
        << finished_runs(folder_ + "/resumed");
    kill(-pid, SIGKILL);
    wait_for(pid);
    wait_until_unlocked(folder_ + "/resumed");
    ASSERT_EQ(finished_runs(folder_ + "/resumed"), 120u);
    EXPECT_FALSE(path_exists(folder_ + "/resumed/summary.csv"));

    open_gate(gate);
    std::vector<std::string> whole = options;
    whole.push_back(folder_ + "/whole");
    const CommandRun uninterrupted = run_study(whole, study);
    ASSERT_EQ(uninterrupted.status, 0) << uninterrupted.err;
    const CommandRun again = run_study(resumed, study);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, uninterrupted.out);
    // The same study gives the same summary, bootstrap intervals included.
    EXPECT_EQ(read_file(folder_ + "/resumed/summary.csv"),
              read_file(folder_ + "/whole/summary.csv"));
    const auto expected = result_files(folder_ + "/whole");
    const auto actual = result_files(folder_ + "/resumed");
    EXPECT_EQ(expected.size(), actual.size());
    for (const auto& [name, content] : expected) {
        EXPECT_TRUE(actual.count(name) && actual.at(name) == content) << name;
    }
    EXPECT_TRUE(
        path_exists(folder_ + "/resumed/pictures/convergence-o2-gaminimize-n200-m50-g40.svg"));
}

// An sshd of the test's own on 127.0.0.1; stopped with the fixture.
class SshStudyTest : public StudyTest {
  protected:
    void SetUp() override {
        StudyTest::SetUp();
        const std::string fault = sshd_.start(folder_);
        ASSERT_EQ(fault, "");
    }
    void TearDown() override {
        sshd_.stop();
        StudyTest::TearDown();
    }
    SshServer sshd_;
};

TEST_F(SshStudyTest, PartOfAStudyRunsOnAHostReachedBySsh) {
    const std::string ssh_login = sshd_.login();
    write_file(folder_ + "/hosts", "1/:\n1/" + ssh_login + "\n");
    const std::vector<std::string> options = {"--objective", "1",  "--population",  "20",
                                              "--children",  "10", "--generations", "5",
                                              "--runs",      "8",  "--no-pictures", "--out"};
    std::vector<std::string> remote = options;
    remote.push_back(folder_ + "/remote");
    remote.insert(remote.end(), {"--hosts", folder_ + "/hosts"});
    const CommandRun run = run_study(remote);
    ASSERT_EQ(run.status, 0) << run.err << sshd_.log();

    std::vector<std::string> local = options;
    local.push_back(folder_ + "/local");
    ASSERT_EQ(run_study(local).status, 0);
    EXPECT_EQ(result_files(folder_ + "/remote"), result_files(folder_ + "/local"));
    // The job log names the host of every job; some ran over ssh.
    const std::string joblog = read_file(folder_ + "/remote/joblog");
    EXPECT_NE(joblog.find(ssh_login.substr(0, ssh_login.rfind(' '))), std::string::npos) << joblog;
    EXPECT_NE(sshd_.log().find("Accepted publickey"), std::string::npos);
}

struct BadInput {
    std::vector<std::string> arguments;
    std::string message;
};

// The options of base with those that others give left out (each with its value; only
// --no-pictures has none), then others.
std::vector<std::string> in_place_of(const std::vector<std::string>& base,
                                     const std::vector<std::string>& others) {
    const auto given = [&](const std::string& name) {
        return std::any_of(others.begin(), others.end(), [&](const std::string& other) {
            return other == name || other.rfind(name + "=", 0) == 0;
        });
    };
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const bool flag = base[i] == "--no-pictures";
        if (!given(base[i])) {
            arguments.insert(arguments.end(), base.begin() + i, base.begin() + i + (flag ? 1 : 2));
        }
        i += flag ? 0 : 1;
    }
    arguments.insert(arguments.end(), others.begin(), others.end());
    return arguments;
}

TEST_F(StudyTest, BadInputIsRefusedBeforeAnyRunAndTouchesNoResult) {
    const std::string study = folder_ + "/study";
    const std::vector<std::string> base = {
        "--objective", "1", "--population",  "5",     "--children", "2", "--generations", "2",
        "--runs",      "2", "--no-pictures", "--out", study};
    ASSERT_EQ(run_study(base).status, 0);
    write_file(folder_ + "/unreadable", "");
    fs::create_symlink(folder_ + "/nowhere", folder_ + "/dangling");
    const auto before = snapshot(folder_);

    const std::vector<BadInput> cases = {
        {{"--bogus", "1"}, "unknown option '--bogus'"},
        {{"--population"}, "--population needs a value"},
        {{"--population", "abc"}, "--population: 'abc' is not a whole number from 1"},
        {{"--population=0"}, "--population: '0' is not a whole number from 1"},
        {{"--population", "2147483648"}, "--population: '2147483648' is not a whole number"},
        {{"--population", "5,5"}, "--population: 5 is given twice"},
        {{"--population", "5,"}, "--population: '5,' has an empty value"},
        {{"--children", "-1"}, "--children: '-1' is not a whole number from 0"},
        {{"--generations", "0"}, "--generations: '0' is not a whole number from 1"},
        {{"--runs=0"}, "--runs: '0' is not a whole number from 1"},
        {{"--population", "2147483647", "--children", "1"}, "--population plus --children"},
        {{"--objective", "0,3"}, "--objective: '3' is not a whole number from 0 to 2"},
        {{"--program", "gaminimize,gaminimize_x"}, "--program: 'gaminimize_x' is not allowed"},
        {{"--target", "abc"}, "--target: 'abc' is not a number above 0"},
        {{"--target", "0.0"}, "--target: '0.0' is not a number above 0"},
        {{"--first-seed", "2147483647"}, "--first-seed: the last seed 2147483648"},
        {{"--jobs", "0"}, "--jobs: '0' is not a whole number from 1"},
        {{"--hosts", folder_ + "/no-such-file"}, "--hosts: cannot read the file"},
        {{"--no-wait"}, "--no-wait needs --slurm"},
        {{"--slurm-time", "1:00:00"}, "--slurm-time needs --slurm"},
        {{"--slurm", "--hosts", folder_ + "/unreadable"}, "--hosts and --slurm exclude each other"},
        {{"--slurm", "--slurm-ntasks", "0"}, "--slurm-ntasks: '0' is not a whole number from 1"},
        {{"--no-pictures=1"}, "--no-pictures takes no value"},
        {{"--runs", "3"}, "holds a different study"},
        {{"--out", folder_ + "/unreadable"}, "is not a folder"},
        {{"--out", folder_}, "holds other files and no study"},
        {{"--out", folder_ + "/dangling"}, "is a symbolic link to nothing"},
        {{"--out", ""}, "--out: the value '' is empty"},
        {{"--jobs", ""}, "--jobs: the value '' is empty"},
        {{"--objective="}, "--objective: the value '' is empty"},
        {{"--target", "1e999"}, "--target: '1e999' does not fit a double"},
        {{"--target", "1e400"}, "--target: '1e400' does not fit a double"},
        {{"--target", "1e-999"}, "--target: '1e-999' does not fit a double"},
        {{"--target", "inf"}, "--target: 'inf' is not a number above 0"},
        {{"--program", "gaminimize,gaminimize_asym,gaminimize"},
         "--program: gaminimize is given twice"},
        {{"--population", "3,4,3"}, "--population: 3 is given twice"},
        {{"--runs", "2", "--runs", "3"}, "--runs is given twice; give it once"},
        {{"--population", "2000000000", "--children", "147483647"},
         "a run of o1-gaminimize-n2000000000-m147483647-g2 needs about 112.0 GiB, more than the"},
        {{"--runs", "1000000000"}, "more than the 10000000 a study can plan and start"},
        {{"--budget", "100"}, "--budget: not together with --generations"},
        {{"--objective", "0,1", "--runs", "5000001"}, "10000002 runs, more than the 10000000"},
        {{"--race-first", "3"}, "--race-first: only together with --race"},
        {{"--race-budget", "1000"}, "--race-budget: only together with --race"},
        {{"--race", "--runs", "8"}, "the settings of objective 1, gaminimize are one alone"},
        {{"--race", "--population", "5,6", "--race-first", "3"},
         "--race-first: 3 seeds in the first round are more than the 2 of --runs"},
        // Looks at 3 and 5 seeds, each at 0.025: two settings give p 1/16 at the least at 5.
        {{"--race", "--population", "5,6", "--runs", "5"},
         "objective 1, gaminimize can never leave the race at 5 runs and a level of 0.05 over 2 "
         "looks"},
        {{"--race", "--population", "5,6", "--runs", "5", "--race-first", "5"},
         "objective 1, gaminimize can never leave the race at 5 runs and a level of 0.05 over 1 "
         "look;"},
        // The first round: 2 settings x 3 seeds x 2 generations of 7 or 8.
        {{"--race", "--population", "5,6", "--runs", "8", "--race-budget", "89"},
         "--race-budget: 89 evaluations do not pay for the first round's 90"},
        {{"--race", "--population", "5,6", "--runs", "8", "--race-step", "0"},
         "--race-step: '0' is not a whole number from 1"},
    };
    for (const BadInput& bad : cases) {
        std::vector<std::string> arguments = in_place_of(base, bad.arguments);
        const CommandRun run = run_study(arguments);
        EXPECT_EQ(run.status, 2) << bad.message;
        EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
        EXPECT_EQ(split_lines(run.err).size(), 1u) << run.err;
        const std::size_t hint = run.err.find("see --help");
        EXPECT_TRUE(hint == std::string::npos ||
                    run.err.find("see --help", hint + 1) == std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(snapshot(folder_), before) << bad.message;
    }
    const CommandRun no_out = run_study({"--runs", "2"});
    EXPECT_EQ(no_out.status, 2);
    EXPECT_NE(no_out.err.find("--out FOLDER is needed"), std::string::npos) << no_out.err;

    // Alone in a folder, the command finds no program.
    make_directory_tree(folder_ + "/alone");
    fs::copy_file(INSTALLED_STUDY_PATH, folder_ + "/alone/gaminimize-study");
    fs::create_symlink(RUNNER_PATH, folder_ + "/alone/gaminimize-study-runner");
    fs::create_symlink(SUMMARISER_PATH, folder_ + "/alone/gaminimize-study-summarise");
    const auto alone_before = snapshot(folder_);
    const CommandRun alone = run_study(base, folder_ + "/alone/gaminimize-study");
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("gaminimize cannot be found at '" + folder_ + "/alone/gaminimize'"),
              std::string::npos)
        << alone.err;
    EXPECT_EQ(snapshot(folder_), alone_before);
    remove_tree(folder_ + "/alone");
    EXPECT_EQ(snapshot(folder_), before);
}

TEST_F(StudyTest, FailedRunIsNamedTheOthersAreKeptAndARetryCompletes) {
    // A program that is killed when its clock shows 2.
    const std::string tools = make_tools_folder(folder_, "[ \"$FAKETIME\" = 2 ] && kill -9 $$\n");
    const std::string study = folder_ + "/study";
    const std::vector<std::string> arguments = {
        "--objective", "1", "--population",  "5",     "--children", "2", "--generations", "2",
        "--runs",      "3", "--no-pictures", "--out", study};
    const CommandRun failed = run_study(arguments, tools + "/gaminimize-study");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("run failed: setting o1-gaminimize-n5-m2-g2, seed 2: killed by "
                              "signal 9"),
              std::string::npos)
        << failed.err;
    EXPECT_TRUE(path_exists(study + "/runs/o1-gaminimize-n5-m2-g2/1"));
    EXPECT_FALSE(path_exists(study + "/runs/o1-gaminimize-n5-m2-g2/2"));
    EXPECT_TRUE(path_exists(study + "/runs/o1-gaminimize-n5-m2-g2/3"));
    EXPECT_FALSE(path_exists(study + "/summary.csv"));

    fs::remove(tools + "/gaminimize");
    fs::create_symlink(GAMINIMIZE_PATH, tools + "/gaminimize");
    const std::string run_1 = read_file(study + "/runs/o1-gaminimize-n5-m2-g2/1");
    const CommandRun retried = run_study(arguments, tools + "/gaminimize-study");
    EXPECT_EQ(retried.status, 0) << retried.err;
    EXPECT_TRUE(path_exists(study + "/runs/o1-gaminimize-n5-m2-g2/2"));
    EXPECT_EQ(read_file(study + "/runs/o1-gaminimize-n5-m2-g2/1"), run_1);
    EXPECT_TRUE(path_exists(study + "/summary.csv"));
}

TEST_F(StudyTest, AnyFolderNameIsUsedExactlyAsGiven) {
    const std::vector<std::string> options = {"--objective", "1", "--population",  "5",
                                              "--children",  "2", "--generations", "2",
                                              "--runs",      "2", "--no-pictures"};
    std::vector<std::string> first = options;
    first.insert(first.end(), {"--out", "victim"});
    ASSERT_EQ(run_study(first, STUDY_PATH, folder_).status, 0);
    const auto victim = snapshot(folder_ + "/victim");
    for (const std::string name : {"victim\n", "victim\r", "-leading", "victim\n/deeper"}) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--out", name});
        const CommandRun run = run_study(arguments, STUDY_PATH, folder_);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(path_exists(folder_ + "/" + name + "/summary.csv")) << name;
        EXPECT_EQ(snapshot(folder_ + "/victim"), victim) << name;
    }
}

TEST_F(StudyTest, ASecondStudyIntoALockedFolderIsRefusedAtOnce) {
    // Every run waits at the gate: the first study is surely at work while the second tries.
    const std::string gate = make_gate(folder_);
    const std::string study = make_tools_folder(folder_, gate_line(gate)) + "/gaminimize-study";
    const std::vector<std::string> options = {"--runs", "300",           "--jobs",
                                              "2",      "--no-pictures", "--out"};
    std::vector<std::string> locked = options;
    locked.push_back(folder_ + "/locked");
    const pid_t first = start_command(study, locked, folder_ + "/out", folder_ + "/err");
    ASSERT_TRUE(wait_for_waiting_runs(gate, 1)) << read_file(folder_ + "/err");
    const auto during = snapshot(folder_ + "/locked", {"joblog"});
    for (const char* runs : {"300", "7"}) {
        const std::vector<std::string> second = in_place_of(locked, {"--runs", runs});
        const CommandRun refused = run_study(second, study);
        EXPECT_EQ(refused.status, 2) << refused.err;
        EXPECT_NE(refused.err.find("is in use by another study"), std::string::npos) << refused.err;
        EXPECT_EQ(split_lines(refused.err).size(), 1u) << refused.err;
    }
    const std::string still_running = std::to_string(waitpid(first, nullptr, WNOHANG));
    EXPECT_EQ(still_running, "0") << "the first study ended before the second was refused";
    // What the second saw is what the first had made: nothing of the second in it.
    for (const auto& [name, content] : during) {
        EXPECT_TRUE(name.rfind("runs", 0) == 0 || name.rfind(".work-", 0) == 0 ||
                    snapshot(folder_ + "/locked", {"joblog"}).at(name) == content)
            << name;
    }
    open_gate(gate);
    EXPECT_EQ(wait_for(first), 0) << read_file(folder_ + "/err");
    std::vector<std::string> alone = options;
    alone.push_back(folder_ + "/alone");
    ASSERT_EQ(run_study(alone, study).status, 0);
    EXPECT_EQ(result_files(folder_ + "/locked"), result_files(folder_ + "/alone"));
}

// A stop signal at any moment ends the study and everything it started, with one line of what
// is missing and 128 + the signal; the same command then ends with the files of a study never
// stopped. SIGINT goes to the whole process group, as a Ctrl-C at the terminal sends it.
TEST_F(StudyTest, AStoppedStudyEndsEverythingItStartedAndTheSameCommandFinishesIt) {
    const std::vector<std::string> options = {"--population",  "5", "--children",    "2",
                                              "--runs",        "6", "--jobs",        "2",
                                              "--generations", "3", "--no-pictures", "--out"};
    std::vector<std::string> whole = options;
    whole.push_back(folder_ + "/whole");
    ASSERT_EQ(run_study(whole).status, 0);
    // Each case has tools of its own, which repeat.txt names.
    auto expected = result_files(folder_ + "/whole");
    expected.erase("repeat.txt");
    const std::string setting = "o0-gaminimize-n5-m2-g3";
    struct Moment {
        const char* name;
        long long open_below;  // the runs of seeds up to this go through; the others wait
        std::size_t filed;     // reports in place when the signal comes
        std::string left;
    };
    const Moment moments[] = {
        {"before the first run", 0, 0,
         "6 runs are missing (first: setting " + setting + ", seed 1)"},
        {"mid-run", 2, 2, "4 runs are missing (first: setting " + setting + ", seed 3)"},
        {"during the summary", 6, 6, "every run is in place"}};
    int number = 0;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", " + moment.name);
            const std::string here = folder_ + "/" + std::to_string(++number);
            const std::string gate = make_gate(here);
            const std::string tools = make_tools_folder(here, gate_line(gate, moment.open_below));
            // The summary waits at a gate of its own until the signal.
            const std::string summary_gate = make_gate(here + "/summary");
            const std::string summariser = tools + "/gaminimize-study-summarise";
            fs::remove(summariser);
            write_file(summariser, "#!/bin/sh\n" + gate_line(summary_gate, -1) + "exec " +
                                       SUMMARISER_PATH + " \"$@\"\n");
            fs::permissions(summariser, fs::perms::owner_all);
            std::vector<std::string> arguments = options;
            arguments.push_back(here + "/study");
            const pid_t pid =
                start_command(tools + "/gaminimize-study", arguments, here + "/out", here + "/err");
            const bool in_summary = moment.filed == 6;
            ASSERT_TRUE(in_summary ? wait_for_waiting_runs(summary_gate, 1)
                                   : wait_for_waiting_runs(gate, 2))
                << read_file(here + "/err");
            ASSERT_TRUE(wait_until([&] { return finished_runs(here + "/study") == moment.filed; }));
            kill(signal == SIGINT ? -pid : pid, signal);
            EXPECT_EQ(wait_for(pid), 128 + signal);
            EXPECT_EQ(read_file(here + "/err"), "gaminimize-study: stopped: " + moment.left +
                                                    "; run the same command again to finish\n");
            EXPECT_EQ(processes_naming(here), std::vector<std::string>{});
            for (const std::string& name : list_directory(here + "/study")) {
                EXPECT_EQ(name.rfind(".work-", 0), std::string::npos) << name;
            }
            EXPECT_EQ(finished_runs(here + "/study"), moment.filed);
            open_gate(gate);
            open_gate(summary_gate);
            const CommandRun again = run_study(arguments, tools + "/gaminimize-study");
            ASSERT_EQ(again.status, 0) << again.err;
            auto resumed = result_files(here + "/study");
            resumed.erase("repeat.txt");
            EXPECT_EQ(resumed, expected);
        }
    }
}

// The inode of each file that exists, by path: a file made anew under the same name differs.
std::map<std::string, ino_t> inodes_of(const std::vector<std::string>& paths) {
    std::map<std::string, ino_t> inodes;
    for (const std::string& path : paths) {
        struct stat status {};
        if (stat(path.c_str(), &status) == 0) {
            inodes[path] = status.st_ino;
        }
    }
    return inodes;
}

// kill -9 of the study at any moment, alone or with every process of it at once: a second
// later nothing of it runs, and the same command, run at once, takes over and ends with the
// files of a study never killed, removing what the killed one left (its working folder, the
// clock objects of its programs, the temporary folders of its workers).
TEST_F(StudyTest, AStudyKilledWithSigkillLeavesNothingRunningAndTheSameCommandFinishesIt) {
    const std::vector<std::string> options = {"--population",  "5", "--children",    "2",
                                              "--runs",        "6", "--jobs",        "2",
                                              "--generations", "3", "--no-pictures", "--out"};
    std::vector<std::string> whole = options;
    whole.push_back(folder_ + "/whole");
    ASSERT_EQ(run_study(whole).status, 0);
    auto expected = result_files(folder_ + "/whole");
    expected.erase("repeat.txt");
    struct Moment {
        const char* name;
        long long open_below;  // the runs of seeds up to this go through; the others wait
        std::size_t filed;     // reports in place at the kill
        bool whole_tree;       // every process of the study killed at once, not the study alone
    };
    const Moment moments[] = {{"before the first run", 0, 0, false},
                              {"mid-run", 2, 2, false},
                              {"during the summary", 6, 6, false},
                              {"mid-run, every process at once", 2, 2, true}};
    int number = 0;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        const std::string here = folder_ + "/" + std::to_string(++number);
        const std::string temporary = here + "/tmp";
        make_directory_tree(temporary);
        const std::string gate = make_gate(here);
        const std::string tools = make_tools_folder(here, gate_line(gate, moment.open_below));
        const std::string summary_gate = make_gate(here + "/summary");
        const std::string summariser = tools + "/gaminimize-study-summarise";
        fs::remove(summariser);
        write_file(summariser, "#!/bin/sh\n" + gate_line(summary_gate, -1) + "exec " +
                                   SUMMARISER_PATH + " \"$@\"\n");
        fs::permissions(summariser, fs::perms::owner_all);
        const std::vector<std::string> arguments = with(
            {"TMPDIR=" + temporary, tools + "/gaminimize-study"}, with(options, {here + "/study"}));
        const pid_t pid = start_command("/usr/bin/env", arguments, here + "/out", here + "/err");
        const bool in_summary = moment.filed == 6;
        ASSERT_TRUE(in_summary ? wait_for_waiting_runs(summary_gate, 1)
                               : wait_for_waiting_runs(gate, 2))
            << read_file(here + "/err");
        ASSERT_TRUE(wait_until([&] { return finished_runs(here + "/study") == moment.filed; }));
        // The clock objects of the runs waiting at the gate, each named by its pid.
        std::vector<std::string> objects;
        for (const std::string& mark : list_directory(gate + "/waiting")) {
            for (const std::string& object : clock_object_paths(mark.substr(mark.find('.') + 1))) {
                objects.push_back(object);
            }
        }
        const std::vector<std::string> killed =
            moment.whole_tree ? processes_naming(here) : std::vector<std::string>{};
        kill(pid, SIGKILL);
        for (const std::string& process : killed) {
            kill(std::stoi(process), SIGKILL);
        }
        const auto left = inodes_of(objects);
        EXPECT_EQ(wait_for(pid), 128 + SIGKILL);
        EXPECT_TRUE(
            wait_until([&] { return processes_naming(here).empty(); }, std::chrono::seconds(1)))
            << processes_naming(here).size() << " processes of the study still run";
        open_gate(gate);
        open_gate(summary_gate);
        const CommandRun again = run_command("/usr/bin/env", arguments);
        ASSERT_EQ(again.status, 0) << again.err;
        auto resumed = result_files(here + "/study");
        resumed.erase("repeat.txt");
        EXPECT_EQ(resumed, expected);
        EXPECT_EQ(leftovers_in(here + "/study"), std::vector<std::string>{});
        EXPECT_EQ(list_directory(temporary), std::vector<std::string>{});
        for (const auto& [object, inode] : inodes_of(objects)) {
            EXPECT_TRUE(left.count(object) == 0 || left.at(object) != inode) << object;
        }
    }
}

// A report counts only when every line parses as the program writes it and it is a regular
// file; a setting folder that is a link is replaced, never read or written through.
TEST_F(StudyTest, DamagedReportsAndLinksInTheRunsAreRunAgain) {
    const std::string study = folder_ + "/study";
    const std::vector<std::string> arguments = {
        "--objective", "1", "--population",  "5",     "--children", "2", "--generations", "3",
        "--runs",      "8", "--no-pictures", "--out", study};
    ASSERT_EQ(run_study(arguments).status, 0);
    const auto whole = result_files(study);
    const std::string runs = study + "/runs/o1-gaminimize-n5-m2-g3";
    const std::string report = read_file(runs + "/2");
    const auto after_first = [&](const std::string& line_start, const std::string& junk) {
        const std::size_t at = report.find('\n', report.find(line_start));
        return report.substr(0, at) + junk + report.substr(at);
    };
    const std::string outside = folder_ + "/outside";
    make_directory_tree(outside);
    write_file(outside + "/8", report);
    write_file(runs + "/2", "");
    write_file(runs + "/3", report.substr(0, report.size() / 2));
    write_file(runs + "/4", report.substr(0, report.size() - 1) + "x\n");
    write_file(runs + "/5", after_first("Durchschnittliche", ",evil,\"q"));
    write_file(runs + "/6", after_first("Bestes", "<b>x</b>"));
    fs::remove(runs + "/7");
    ASSERT_EQ(mkfifo((runs + "/7").c_str(), 0644), 0);
    fs::remove(runs + "/8");
    fs::create_symlink(outside + "/8", runs + "/8");
    fs::remove(study + "/summary.csv");
    const CommandRun again = run_study(arguments);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(result_files(study), whole);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(runs + "/8")));

    // The whole setting folder as a link to a copy outside: the copy is never written.
    fs::rename(runs, outside + "/setting");
    fs::create_symlink(outside + "/setting", runs);
    fs::remove(outside + "/setting/3");
    const CommandRun relinked = run_study(arguments);
    ASSERT_EQ(relinked.status, 0) << relinked.err;
    EXPECT_EQ(result_files(study), whole);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(runs)));
    EXPECT_FALSE(path_exists(outside + "/setting/3"));
}

// The one line is the study's, whatever shell it was started from: GNU parallel runs its jobs
// through the nearest shell above it, and a shell that stayed between it and the worker would
// tell of the kill itself ("Killed").
TEST_F(StudyTest, AKilledWorkerNamesItsRun) {
    // A program that kills its worker when its clock shows 2, and ends with it: nothing then
    // waits for the kill to take effect. With its worker gone, it removes its clock's objects.
    const std::string tools =
        make_tools_folder(folder_, "[ \"$FAKETIME\" = 2 ] && kill -9 $PPID && " +
                                       own_clock_objects_removal() + " && exit 1\n");
    const std::vector<std::string> options = {
        "--objective", "1", "--population", "5", "--children",    "2",    "--generations", "2",
        "--runs",      "3", "--jobs",       "1", "--no-pictures", "--out"};
    // Directly, and from a POSIX shell that waits for it (dash does not exec a command).
    const std::vector<std::vector<std::string>> starts = {
        {tools + "/gaminimize-study"},
        {"/bin/sh", "-c", "\"$0\" \"$@\"; exit $?", tools + "/gaminimize-study"}};
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::string study = folder_ + "/study-" + std::to_string(s);
        const std::vector<std::string> command = with(starts[s], with(options, {study}));
        const CommandRun failed =
            run_command(command[0], std::vector<std::string>(command.begin() + 1, command.end()));
        EXPECT_EQ(failed.status, 1);
        EXPECT_NE(failed.err.find("run failed: setting o1-gaminimize-n5-m2-g2, seed 2: its worker "
                                  "ended before the run finished"),
                  std::string::npos)
            << failed.err;
        // Seed 3 ran in the other batch; the killed run is the one missing.
        EXPECT_EQ(split_lines(failed.err).size(), 1u) << failed.err;
        EXPECT_TRUE(path_exists(study + "/runs/o1-gaminimize-n5-m2-g2/3"));
    }
}

// A worker stopped as GNU parallel ends the job of a lost host (SIGTERM) ends its program and
// removes what the program leaves: its clock's objects.
TEST_F(StudyTest, AStoppedWorkerEndsItsProgramAndRemovesItsClockObjects) {
    const std::string gate = make_gate(folder_);
    const std::string tools = make_tools_folder(folder_, gate_line(gate));
    const pid_t worker = start_command(RUNNER_PATH,
                                       {"run", FAKETIME_LIBRARY_PATH, tools + "/gaminimize",
                                        "o1-gaminimize-n5-m2-g2", "1", "5", "2", "2", "1-2", "0"},
                                       folder_ + "/out", folder_ + "/err");
    ASSERT_TRUE(wait_for_waiting_runs(gate, 1)) << read_file(folder_ + "/err");
    const std::string mark = list_directory(gate + "/waiting").at(0);
    const std::string program = mark.substr(mark.find('.') + 1);
    const std::vector<std::string> objects = clock_object_paths(program);
    ASSERT_TRUE(path_exists(objects[0]));
    kill(worker, SIGTERM);
    EXPECT_EQ(wait_for(worker), 128 + SIGTERM);
    EXPECT_FALSE(path_exists("/proc/" + program)) << "the program was left running";
    for (const std::string& object : objects) {
        EXPECT_FALSE(path_exists(object)) << object;
    }
    EXPECT_EQ(read_file(folder_ + "/err"), "");
    open_gate(gate);
}

// The worker holds each run to its address-space limit: a run that needs more ends with the
// program's own out-of-memory line, named with its setting and seed, and nothing is killed.
TEST_F(StudyTest, ARunBeyondItsMemoryLimitEndsWithTheProgramsOwnLine) {
    const std::string command =
        std::string("'") + RUNNER_PATH + "' run '" + FAKETIME_LIBRARY_PATH + "' '" +
        GAMINIMIZE_PATH + "' o0-gaminimize-n2000000-m0-g1 0 2000000 0 1 1-2 " +
        std::to_string(64 << 20) + " | '" + RUNNER_PATH + "' store '" + folder_ + "' 0 2";
    const CommandRun run = run_command("/bin/bash", {"-c", command});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "2\n");
    EXPECT_EQ(run.err,
              "gaminimize-study: 2 runs failed: exit status 1: Fehler: nicht genug Speicher fuer "
              "N = 2000000, M = 0, G = 1. Beende.; first: setting o0-gaminimize-n2000000-m0-g1, "
              "seed 1\n");
    EXPECT_FALSE(path_exists(folder_ + "/o0-gaminimize-n2000000-m0-g1/1"));
}

// The report is sent on as it is read: one larger than the worker's address-space limit is
// stored whole.
TEST_F(StudyTest, AReportLargerThanTheWorkersMemoryLimitIsStoredWhole) {
    const std::string setting = "o1-gaminimize-n1-m0-g200000";
    const std::string command = std::string("'") + RUNNER_PATH + "' run '" + FAKETIME_LIBRARY_PATH +
                                "' '" + GAMINIMIZE_PATH + "' " + setting + " 1 1 0 200000 1-1 " +
                                std::to_string(16 << 20) + " | '" + RUNNER_PATH + "' store '" +
                                folder_ + "' 0 1";
    const CommandRun run = run_command("/bin/bash", {"-c", command});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string report = read_file(folder_ + "/" + setting + "/1");
    EXPECT_GT(report.size(), std::size_t{16} << 20);
    EXPECT_NE(report.find("Erzeuge Generation No. 200000...\n"), std::string::npos);
}

// A run that fits the machine's memory but not one job slot's is refused before anything is
// written, naming what makes it large, with the job slots of --jobs or of the host file.
TEST_F(StudyTest, ARunLargerThanAJobSlotsMemoryIsRefused) {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long available = 0;
    while (meminfo >> key >> available && key != "MemAvailable:") {
        meminfo.ignore(1000, '\n');
    }
    ASSERT_EQ(key, "MemAvailable:");
    // Each run needs about 64 MiB; each slot gets about 16 MiB.
    const std::string slots = std::to_string(available * 1024 / (16 << 20));
    write_file(folder_ + "/hosts", slots + "/:\n");
    struct Case {
        std::vector<std::string> options;
        std::string cause;
        std::string fewer;
    };
    const Case cases[] = {
        {{"--generations", "150000", "--jobs", slots},
         "--generations 150000: a run of o1-gaminimize-n200-m100-g150000 needs about",
         "; choose a smaller G or fewer --jobs"},
        {{"--population", "1000000", "--children", "0", "--jobs", slots},
         "--population 1000000 and --children 0: a run of o1-gaminimize-n1000000-m0-g40 needs",
         "; choose a smaller N + M or fewer --jobs"},
        {{"--generations", "150000", "--hosts", folder_ + "/hosts"},
         "--generations 150000: a run of o1-gaminimize-n200-m100-g150000 needs about",
         "; choose a smaller G or fewer slots for ':' in --hosts"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--objective", "1", "--out", folder_ + "/study"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CommandRun refused = run_study(arguments);
        EXPECT_EQ(refused.status, 2);
        const std::vector<std::string> lines = split_lines(refused.err);
        ASSERT_EQ(lines.size(), 1u) << refused.err;
        EXPECT_EQ(lines[0].rfind("gaminimize-study: " + c.cause, 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(" / " + slots + " slots)"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].substr(lines[0].size() - c.fewer.size()), c.fewer);
        EXPECT_FALSE(path_exists(folder_ + "/study"));
    }
}

// A job retried on another host sends its runs again, also one that had failed: the progress
// bar, drawn on a terminal, counts each run once and stays within the study's runs.
TEST_F(StudyTest, ARunSentAgainByARetriedJobCountsOnceInTheProgressBar) {
    int terminal = -1;
    int terminal_side = -1;
    ASSERT_EQ(openpty(&terminal, &terminal_side, nullptr, nullptr, nullptr), 0);
    int frames[2];
    ASSERT_EQ(pipe(frames), 0);
    const pid_t store = fork();
    if (store == 0) {
        dup2(frames[0], 0);
        dup2(open("/dev/null", O_WRONLY), 1);
        dup2(terminal_side, 2);
        close(frames[1]);
        close(terminal);
        // Two runs to go: the bar draws "1/2" at once and the last run without delay, so a
        // run counted twice would show as "2/2".
        execl(RUNNER_PATH, RUNNER_PATH, "store", folder_.c_str(), "0", "2", nullptr);
        _exit(127);
    }
    close(frames[0]);
    close(terminal_side);
    const std::string failed_run =
        "@run o1-gaminimize-n5-m2-g2 1\n@done o1-gaminimize-n5-m2-g2 1 1 out of memory\n";
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_EQ(write(frames[1], failed_run.data(), failed_run.size()),
                  static_cast<ssize_t>(failed_run.size()));
    }
    close(frames[1]);
    const int status = wait_for(store);
    std::string shown;
    char buffer[4096];
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) {
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    close(terminal);
    EXPECT_EQ(status, 1) << shown;
    EXPECT_NE(shown.find("1/2 runs"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("2/2 runs"), std::string::npos) << shown;
    EXPECT_NE(shown.find("run failed: setting o1-gaminimize-n5-m2-g2, seed 1: exit status 1: out "
                         "of memory"),
              std::string::npos)
        << shown;
}

TEST_F(StudyTest, TheInstalledCommandFindsItsHelpersBesideItself) {
    const std::string prefix = folder_ + "/prefix";
    const CommandRun install =
        run_command(CMAKE_COMMAND_PATH, {"--install", BUILD_TREE_PATH, "--prefix", prefix});
    ASSERT_EQ(install.status, 0) << install.err;
    const std::vector<std::string> options = {"--objective", "1",   "--population",  "5,8",
                                              "--children",  "2,4", "--generations", "3",
                                              "--runs",      "2",   "--out"};
    std::vector<std::string> installed = options;
    installed.push_back(folder_ + "/installed");
    const CommandRun run = run_study(installed, prefix + "/bin/gaminimize-study");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> built = options;
    built.push_back(folder_ + "/built");
    ASSERT_EQ(run_study(built).status, 0);
    auto expected = result_files(folder_ + "/built");
    auto actual = result_files(folder_ + "/installed");
    EXPECT_NE(actual.at("repeat.txt").find(prefix + "/bin/gaminimize"), std::string::npos);
    expected.erase("repeat.txt");
    actual.erase("repeat.txt");
    EXPECT_EQ(actual, expected);
}

// A small tmpfs of the test's own, mounted as root.
class FullDiskStudyTest : public StudyTest {
  protected:
    void SetUp() override {
        StudyTest::SetUp();
        disk_ = folder_ + "/disk";
        make_directory_tree(disk_);
        if (geteuid() != 0 || mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=4m") != 0) {
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            umount2(disk_.c_str(), MNT_DETACH);
        }
        StudyTest::TearDown();
    }
    // Fills the disk so that free bytes are left.
    void fill_leaving(long long free) {
        struct statvfs status {};
        statvfs(disk_.c_str(), &status);
        const long long available = static_cast<long long>(status.f_bavail) * status.f_frsize;
        const int descriptor = open((disk_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GT(available, free);
        ASSERT_EQ(posix_fallocate(descriptor, 0, available - free), 0);
        close(descriptor);
    }
    std::string disk_;
    bool mounted_ = false;
};

TEST_F(FullDiskStudyTest, RunsThatCannotBeStoredAreToldOnceAndLeaveNoTemporary) {
    const std::string study = disk_ + "/study";
    const CommandRun run =
        run_study({"--objective", "0", "--population", "20", "--children", "10", "--generations",
                   "40", "--runs", "1500", "--no-pictures", "--out", study});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(split_lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(" runs failed: cannot write its report: No space left on device; "
                           "first: setting o0-gaminimize-n20-m10-g40, seed "),
              std::string::npos)
        << run.err;
    EXPECT_EQ(leftovers_in(study), std::vector<std::string>{});
}

TEST_F(FullDiskStudyTest, ASummaryThatCannotBeWrittenLeavesNoTemporary) {
    const std::string study = disk_ + "/study";
    const std::vector<std::string> arguments = {
        "--objective", "1",  "--population",  "5",     "--children", "2", "--generations", "40",
        "--runs",      "30", "--no-pictures", "--out", study};
    ASSERT_EQ(run_study(arguments).status, 0);
    ASSERT_GT(fs::file_size(study + "/runs.csv"), 64u << 10);
    // Room for the study's own small files, not for runs.csv.
    fill_leaving(16 << 10);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const CommandRun again = run_study(arguments);
        EXPECT_EQ(again.status, 1) << again.err;
        EXPECT_NE(again.err.find("No space left on device"), std::string::npos) << again.err;
        EXPECT_EQ(leftovers_in(study), std::vector<std::string>{});
    }
}

TEST_F(FullDiskStudyTest, PicturesThatCannotBeWrittenKeepTheirFormerVersions) {
    const std::string study = disk_ + "/study";
    const std::vector<std::string> arguments = {"--objective", "1",   "--population",  "5,8",
                                                "--children",  "2,4", "--generations", "3",
                                                "--runs",      "3",   "--out",         study};
    ASSERT_EQ(run_study(arguments).status, 0);
    const auto pictures = result_files(study + "/pictures");
    long long summary_bytes = 0;
    for (const char* file : {"runs.csv", "iohanalyzer.csv", "summary.csv", "summary.txt"}) {
        summary_bytes += static_cast<long long>(fs::file_size(study + "/" + file));
    }
    // Room for the summary and its picture data, not for every picture.
    fill_leaving(2 * summary_bytes + (64 << 10));
    const CommandRun again = run_study(arguments);
    EXPECT_EQ(again.status, 1);
    ASSERT_EQ(split_lines(again.err).size(), 1u) << again.err;
    EXPECT_NE(again.err.find("pictures could not be written whole"), std::string::npos)
        << again.err;
    EXPECT_EQ(result_files(study + "/pictures"), pictures);
    EXPECT_EQ(leftovers_in(study), std::vector<std::string>{});
}

}  // namespace
