// Whole studies: recorded runs against the programs' own reports, resumption after a kill,
// runs over ssh, refused input and failed runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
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

// Runs the study command into temporary folders and judges it by exit status, printed text and the
// files it leaves. The expected side comes from a direct run of the program, from a second study
// with the same options, or from a snapshot taken beforehand. Folders are reduced to maps from
// relative name to content, so two states compare with a plain equality. The ssh fixture nests the
// life of its server inside that of the temporary folder, which has to exist first and go last.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::istringstream stream(text);
    // An empty field after the last separator is lost here: "a,b," gives two fields, and empty
    // text gives none. Quotes have no meaning either, so a quoted comma would shift the columns
    // behind it.
    for (std::string field; std::getline(stream, field, separator);) {
        fields.push_back(field);
    }
    return fields;
}

// Every file below a folder with its content and modification time, except those named.
std::map<std::string, std::string> snapshot(const std::string& folder,
                                            const std::vector<std::string>& except = {}) {
    // Keys are relative names. The names in except are compared whole, so naming a folder leaves
    // out its own entry but still records what lies below it.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (std::find(except.begin(), except.end(), name) != except.end()) {
            continue;
        }
        // Both is_regular_file and stat follow symbolic links, so a link to a file is recorded
        // with its target's content and time. If stat fails, the zeroed time is recorded.
        struct stat status {};
        stat(entry.path().c_str(), &status);
        // The time, down to nanoseconds, exposes a file rewritten with identical bytes. A folder's
        // time changes when an entry is added or removed, so a file created and deleted again
        // inside it shows as well.
        files[name] = (entry.is_regular_file() ? read_file(entry.path()) : "(folder)") + "@" +
                      std::to_string(status.st_mtim.tv_sec) + "." +
                      std::to_string(status.st_mtim.tv_nsec);
    }
    return files;
}

// Gives each test a new folder of its own for studies, host files and copied tools, and removes it
// even when an assertion stops the test early.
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
    // 3 objectives, 2 programs, 2 populations, 2 numbers of children and 2 numbers of generations
    // make 48 settings; with seeds 41 and 42 that is 96 runs.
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
        // Values of one run are gathered in row order under a key such as
        // "o0-gaminimize-n1-m0-g1/42". A header line lands under a key made of column names, which
        // no lookup below asks for.
        best_column[fields[0] + "/" + fields[6]].push_back(fields[10]);
    }
    const std::vector<std::string> settings = split_lines(read_file(study + "/settings.csv"));
    // One header line and 48 settings, 49 lines in all. The loop starts at 1 to pass over the
    // header.
    ASSERT_EQ(settings.size(), 1u + 3 * 2 * 2 * 2 * 2);
    for (std::size_t s = 1; s < settings.size(); ++s) {
        const std::vector<std::string> fields = split(settings[s], ',');
        const std::string program =
            fields[2] == "gaminimize" ? GAMINIMIZE_PATH : GAMINIMIZE_ASYM_PATH;
        ProgramOptions options;
        // The clock serves as the seed: a run at time 42 must equal the file recorded under the
        // name 42, the second seed after --first-seed 41.
        options.fixed_time = 42;
        options.working_directory = folder_;
        // The answers are taken from the row of settings.csv, not from the options above, so a
        // wrong value in that file shows up as a different report.
        const ProgramRun own = run_program_with_input(
            program, fields[1] + "\n" + fields[3] + "\n" + fields[4] + "\n" + fields[5] + "\n",
            options);
        const std::string recorded = read_file(study + "/runs/" + fields[0] + "/42");
        EXPECT_EQ(split_lines(recorded), split_lines(own.out)) << fields[0];
        // The comparison of whole texts also catches a difference in line ends that a comparison
        // by lines may hide.
        EXPECT_EQ(recorded, own.out) << fields[0];

        std::vector<std::string> printed_best;
        for (const std::string& line : split_lines(own.out)) {
            // rfind with position 0 tests for a prefix. The prefix is 6 blanks, 15 characters of
            // label and 9 blanks, 30 in all, which is where substr starts. Change both together.
            if (line.rfind("      Dessen Fitness:         ", 0) == 0) {
                printed_best.push_back(line.substr(30));
            }
        }
        // Numbers are compared as text, so runs.csv must keep the printed digits. A key missing
        // from the map yields an empty list and fails against a report that printed values.
        EXPECT_EQ(best_column[fields[0] + "/42"], printed_best) << fields[0];
    }

    // repeat.txt's command repeats the first run of the first setting.
    const std::string command = split_lines(read_file(study + "/repeat.txt")).back();
    // The line goes to bash unchanged, so its quoting is tested too. The expected output is that
    // of seed 41, the first seed.
    const CommandRun repeated = run_command("/bin/bash", {"-c", command});
    ASSERT_EQ(repeated.status, 0) << repeated.err;
    EXPECT_EQ(repeated.out, read_file(study + "/runs/o0-gaminimize-n1-m0-g1/41"));
}

TEST_F(StudyTest, ResumedStudyEndsWithTheFilesOfAnUninterruptedOne) {
    // The list ends with --out so that each study can append its own folder. Two objectives, two
    // numbers of children and 60 seeds make 240 runs.
    const std::vector<std::string> options = {
        "--objective", "0,2", "--runs", "60", "--jobs", "2", "--children", "50,100", "--out"};
    std::vector<std::string> whole = options;
    whole.push_back(folder_ + "/whole");
    const CommandRun uninterrupted = run_study(whole);
    ASSERT_EQ(uninterrupted.status, 0) << uninterrupted.err;

    std::vector<std::string> resumed = options;
    resumed.push_back(folder_ + "/resumed");
    const pid_t pid = start_command(STUDY_PATH, resumed, folder_ + "/out", folder_ + "/err");
    // The deadline keeps a study that stops early from hanging the test: the loop ends after 60
    // seconds and the count below then fails.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (finished_runs(folder_ + "/resumed") < 20 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A negative pid signals the whole process group, so jobs started by the study die with it.
    // This needs start_command to make the child a group leader. SIGKILL cannot be caught, which
    // leaves the study no chance to tidy up.
    kill(-pid, SIGKILL);
    wait_for(pid);
    // Counted again because runs may have finished between the last poll and the signal. The kill
    // must fall between 20 and 239 finished runs, otherwise nothing would be left to resume.
    const std::size_t finished = finished_runs(folder_ + "/resumed");
    ASSERT_GE(finished, 20u);
    ASSERT_LT(finished, 240u) << "the study ended before it was killed";
    EXPECT_FALSE(path_exists(folder_ + "/resumed/summary.csv"));

    // Resumption needs no option of its own: the same arguments with the same folder continue the
    // study.
    const CommandRun again = run_study(resumed);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, uninterrupted.out);
    const auto expected = result_files(folder_ + "/whole");
    const auto actual = result_files(folder_ + "/resumed");
    // Equal sizes rule out extra files in the resumed study, which the loop over the expected
    // names would not notice. Comparing by name keeps file contents out of the failure message.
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
    // The server is given the folder, so the base fixture has to create it first. A fatal failure
    // here skips the test body, but TearDown still runs, so stop is also called after a failed
    // start.
    void SetUp() override {
        StudyTest::SetUp();
        const std::string fault = sshd_.start(folder_);
        ASSERT_EQ(fault, "");
    }
    void TearDown() override {
        // The server is stopped before the folder it was started with is removed.
        sshd_.stop();
        StudyTest::TearDown();
    }
    SshServer sshd_;
};

TEST_F(SshStudyTest, PartOfAStudyRunsOnAHostReachedBySsh) {
    const std::string ssh_login = sshd_.login();
    // One line per host, with the number of job slots before the slash; ":" is the local machine.
    // One slot on each side lets the 8 runs spread over both.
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
    // The local study is the reference: where a run took place must leave no trace in the results.
    EXPECT_EQ(result_files(folder_ + "/remote"), result_files(folder_ + "/local"));
    // The job log names the host of every job; some ran over ssh.
    EXPECT_NE(read_file(folder_ + "/remote/joblog").find(ssh_login), std::string::npos);
    // Without proof of a login, the equality above would also hold if the whole study had run
    // locally.
    EXPECT_NE(sshd_.log().find("Accepted publickey"), std::string::npos);
}

// One refused command line: the arguments are appended to a valid one, and the message is a part
// of the expected error line.
struct BadInput {
    std::vector<std::string> arguments;
    std::string message;
};

TEST_F(StudyTest, BadInputIsRefusedBeforeAnyRunAndTouchesNoResult) {
    const std::string study = folder_ + "/study";
    const std::vector<std::string> base = {
        "--objective", "1", "--population",  "5",     "--children", "2", "--generations", "2",
        "--runs",      "2", "--no-pictures", "--out", study};
    // A finished study has to exist first, so that the refused calls have results they could
    // damage.
    ASSERT_EQ(run_study(base).status, 0);
    write_file(folder_ + "/unreadable", "");
    const auto before = snapshot(folder_);

    // Options given here follow those of the base, so they must override them; a lone
    // "--population" lacks its value because it comes last. The large numbers sit at the edge of a
    // 32-bit int: 2147483647 plus 1 child overflows it, and first seed 2147483647 with 2 runs
    // would end at 2147483648. "--runs 3" clashes with the 2 runs already stored in the folder.
    const std::vector<BadInput> cases = {
        {{"--bogus", "1"}, "unknown option '--bogus'"},
        {{"--population"}, "--population needs a value"},
        {{"--population", "abc"}, "--population: 'abc' is not a whole number from 1"},
        {{"--population=0"}, "--population: 0 is too small, allowed is at least 1"},
        {{"--population", "2147483648"}, "--population: '2147483648' is not a whole number"},
        {{"--population", "5,5"}, "--population: 5 is given twice"},
        {{"--population", "5,"}, "--population: '5,' has an empty value"},
        {{"--children", "-1"}, "--children: '-1' is not a whole number from 0"},
        {{"--generations", "0"}, "--generations: 0 is too small"},
        {{"--runs=0"}, "--runs: 0 is too small"},
        {{"--population", "2147483647", "--children", "1"}, "--population plus --children"},
        {{"--objective", "0,3"}, "--objective: 3 is not allowed; allowed are 0, 1, 2"},
        {{"--program", "gaminimize,gaminimize_x"}, "--program: 'gaminimize_x' is not allowed"},
        {{"--target", "abc"}, "--target: 'abc' is not a number above 0"},
        {{"--target", "0.0"}, "--target: 0 is not above 0"},
        {{"--first-seed", "2147483647"}, "--first-seed: the last seed 2147483648"},
        {{"--jobs", "0"}, "--jobs: 0 is too small"},
        {{"--hosts", folder_ + "/no-such-file"}, "--hosts: cannot read the host file"},
        {{"--no-pictures=1"}, "--no-pictures takes no value"},
        {{"--runs", "3"}, "holds a different study"},
        {{"--out", folder_ + "/unreadable"}, "is not a folder"},
        {{"--out", folder_}, "holds other files and no study"},
    };
    for (const BadInput& bad : cases) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), bad.arguments.begin(), bad.arguments.end());
        const CommandRun run = run_study(arguments);
        // Status 2 marks refused input, as against 1 for a study with failed runs.
        EXPECT_EQ(run.status, 2) << bad.message;
        EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
        EXPECT_EQ(split_lines(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    const CommandRun no_out = run_study({"--runs", "2"});
    EXPECT_EQ(no_out.status, 2);
    EXPECT_NE(no_out.err.find("--out FOLDER is needed"), std::string::npos) << no_out.err;

    // Alone in a folder, the command finds no program.
    make_directory_tree(folder_ + "/alone");
    // The command is a real copy, so the folder it looks in is this one. Its helpers are linked
    // beside it, which leaves the program as the missing piece to be reported.
    fs::copy_file(STUDY_PATH, folder_ + "/alone/gaminimize-study");
    fs::create_symlink(RUNNER_PATH, folder_ + "/alone/gaminimize-study-runner");
    fs::create_symlink(SUMMARISER_PATH, folder_ + "/alone/gaminimize-study-summarise");
    const auto alone_before = snapshot(folder_);
    const CommandRun alone = run_study(base, folder_ + "/alone/gaminimize-study");
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("gaminimize cannot be found beside gaminimize-study"),
              std::string::npos)
        << alone.err;
    EXPECT_EQ(snapshot(folder_), alone_before);
    remove_tree(folder_ + "/alone");
    // Covers the whole table of cases at once. The top folder is not an entry of its own snapshot,
    // so creating and removing "alone" in it does not disturb the comparison.
    EXPECT_EQ(snapshot(folder_), before);
}

TEST_F(StudyTest, FailedRunIsNamedTheOthersAreKeptAndARetryCompletes) {
    // A program that is killed when its clock shows 2, beside a copy of the command.
    const std::string tools = folder_ + "/tools";
    make_directory_tree(tools);
    fs::copy_file(STUDY_PATH, tools + "/gaminimize-study");
    fs::create_symlink(RUNNER_PATH, tools + "/gaminimize-study-runner");
    fs::create_symlink(SUMMARISER_PATH, tools + "/gaminimize-study-summarise");
    fs::create_symlink(LANDSCAPE_PATH, tools + "/gaminimize-landscape");
    fs::create_symlink(PAGE_PATH, tools + "/gaminimize-page");
    // The clock shows the seed, so the shell kills itself for seed 2. For other seeds exec
    // replaces the shell, and the output and status are those of the real program.
    write_file(tools + "/gaminimize",
               std::string("#!/bin/sh\n[ \"$FAKETIME\" = 2 ] && kill -9 $$\nexec ") +
                   GAMINIMIZE_PATH + "\n");
    // The script needs its execute permission before the command can start it.
    fs::permissions(tools + "/gaminimize", fs::perms::owner_all);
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
    // Seeds 1 and 3 surround the failed one: a failure must stop neither the runs before it nor
    // those after it. Seed 2 leaves no file that a retry could take for a finished run.
    EXPECT_TRUE(path_exists(study + "/runs/o1-gaminimize-n5-m2-g2/1"));
    EXPECT_FALSE(path_exists(study + "/runs/o1-gaminimize-n5-m2-g2/2"));
    EXPECT_TRUE(path_exists(study + "/runs/o1-gaminimize-n5-m2-g2/3"));
    EXPECT_FALSE(path_exists(study + "/summary.csv"));

    // The script has to go first, since create_symlink fails on a name that exists.
    fs::remove(tools + "/gaminimize");
    fs::create_symlink(GAMINIMIZE_PATH, tools + "/gaminimize");
    const std::string run_1 = read_file(study + "/runs/o1-gaminimize-n5-m2-g2/1");
    const CommandRun retried = run_study(arguments, tools + "/gaminimize-study");
    EXPECT_EQ(retried.status, 0) << retried.err;
    EXPECT_TRUE(path_exists(study + "/runs/o1-gaminimize-n5-m2-g2/2"));
    EXPECT_EQ(read_file(study + "/runs/o1-gaminimize-n5-m2-g2/1"), run_1);
    EXPECT_TRUE(path_exists(study + "/summary.csv"));
}

}  // namespace
