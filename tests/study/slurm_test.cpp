// Studies on a real one-node Slurm cluster: inside an allocation as job steps, submitted from
// outside as one batch job, a job step cancelled in the middle; and --slurm without Slurm.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"
#include "slurm_cluster.h"
#include "study_commands.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kOptions = {"--objective", "1",  "--population",  "20",
                                           "--children",  "10", "--generations", "5",
                                           "--runs",      "12", "--no-pictures"};

class SlurmStudyTest : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "a Slurm cluster of the test's own is started as root";
        }
        folder_ = make_temporary_directory();
        ASSERT_EQ(cluster_.start(8), "");
    }
    void TearDown() override {
        cluster_.stop();
        if (!folder_.empty()) {
            remove_tree(folder_);
        }
    }
    // The study inside an allocation of TASKS tasks.
    CommandRun allocated_study(int tasks, const std::vector<std::string>& arguments,
                               const std::string& study = STUDY_PATH) {
        return run_command(
            "/usr/bin/salloc",
            with({"--quiet", "--ntasks=" + std::to_string(tasks), study}, arguments));
    }
    CommandRun local_study(const std::vector<std::string>& options,
                           const std::string& study = STUDY_PATH) {
        const CommandRun run = run_study(with(options, {"--out", folder_ + "/local"}), study);
        EXPECT_EQ(run.status, 0) << run.err;
        return run;
    }
    std::string folder_;
    SlurmCluster cluster_;
};

TEST_F(SlurmStudyTest, InsideAnAllocationTheRunsAreJobStepsOfItsTasks) {
    const CommandRun run = allocated_study(4, with(kOptions, {"--slurm", "--out", folder_ + "/a"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const CommandRun local = local_study(kOptions);
    EXPECT_EQ(run.out, local.out);
    EXPECT_EQ(result_files(folder_ + "/a"), result_files(folder_ + "/local"));
    EXPECT_NE(read_file(folder_ + "/a/joblog").find("\texec srun --exclusive --ntasks=1"),
              std::string::npos);
    EXPECT_NE(read_file(folder_ + "/a/study.txt").find(", 4 tasks\n"), std::string::npos);
}

// A race's rounds as job steps inside an allocation, and the whole race as one batch job: the
// same decisions and files as the race run here.
TEST_F(SlurmStudyTest, ARaceDecidesOnSlurmAsItDoesHere) {
    const CommandRun allocated =
        allocated_study(4, with(kTinyRace, {"--slurm", "--out", folder_ + "/a"}));
    ASSERT_EQ(allocated.status, 0) << allocated.err;
    // sbatch writes the job's output into the folder the study is started in.
    const std::string start = folder_ + "/start";
    make_directory_tree(start);
    const CommandRun submitted = run_command(
        "/usr/bin/env", with({"-C", start, STUDY_PATH},
                             with(kTinyRace, {"--slurm", "--slurm-ntasks=3", "--slurm-time", "5",
                                              "--out", folder_ + "/b"})));
    ASSERT_EQ(submitted.status, 0) << submitted.err;
    const CommandRun local = local_study(kTinyRace);
    EXPECT_EQ(allocated.out, local.out);
    EXPECT_EQ(result_files(folder_ + "/a"), result_files(folder_ + "/local"));
    EXPECT_EQ(result_files(folder_ + "/b"), result_files(folder_ + "/local"));
    EXPECT_TRUE(path_exists(folder_ + "/local/race.csv"));
}

TEST_F(SlurmStudyTest, OutsideAnAllocationTheStudyIsSubmittedAsOneBatchJob) {
    // sbatch writes the job's output into the folder the study is started in.
    const std::string start = folder_ + "/start";
    make_directory_tree(start);
    const CommandRun submitted =
        run_command("/usr/bin/env",
                    with({"-C", start, STUDY_PATH},
                         with(kOptions, {"--slurm", "--no-wait", "--out", folder_ + "/later"})));
    ASSERT_EQ(submitted.status, 0) << submitted.err;
    const std::string job = split_lines(submitted.out).at(0);
    EXPECT_NE(submitted.err.find("submitted batch job " + job), std::string::npos);

    const CommandRun run =
        run_command("/usr/bin/env",
                    with({"-C", start, STUDY_PATH},
                         with(kOptions, {"--slurm", "--slurm-ntasks=4", "--slurm-time", "5",
                                         "--slurm-partition", "debug", "--out", folder_ + "/b"})));
    ASSERT_EQ(run.status, 0) << run.err;
    const CommandRun local = local_study(kOptions);
    EXPECT_EQ(run.out, local.out);
    EXPECT_EQ(result_files(folder_ + "/b"), result_files(folder_ + "/local"));
    EXPECT_NE(read_file(folder_ + "/b/study.txt").find(", 4 tasks\n"), std::string::npos);

    // The job submitted first without waiting ends the same; the output files of the watched
    // job are gone, those of the unwatched one stay.
    ASSERT_TRUE(
        wait_until_prints("squeue -h -j " + job + " -o %T 2>&1 | grep -c . ; true", "0", 60));
    EXPECT_EQ(result_files(folder_ + "/later"), result_files(folder_ + "/local"));
    EXPECT_EQ(list_directory(start),
              (std::vector<std::string>{"gaminimize-study-" + job + ".err",
                                        "gaminimize-study-" + job + ".out"}));
    EXPECT_EQ(read_file(start + "/gaminimize-study-" + job + ".out"), local.out);
}

TEST_F(SlurmStudyTest, AJobStepCancelledInTheMiddleLeavesItsRunsMissingAndARerunCompletes) {
    // Every run waits at the gate: the step is cancelled while it surely runs one.
    const std::string gate = make_gate(folder_);
    const std::string tools = make_tools_folder(folder_, gate_line(gate)) + "/gaminimize-study";
    const std::vector<std::string> options = {"--objective", "2",  "--population", "400",
                                              "--runs",      "40", "--no-pictures"};
    const std::vector<std::string> arguments = with(options, {"--slurm", "--out", folder_ + "/c"});
    const pid_t study =
        start_command("/usr/bin/salloc", with({"--quiet", "--ntasks=2", tools}, arguments),
                      folder_ + "/out", folder_ + "/err");
    ASSERT_TRUE(wait_for_waiting_runs(gate, 2)) << read_file(folder_ + "/err");
    // The job step of a run that waits at the gate is cancelled: the run that Slurm then kills
    // has marked itself with its pid, and nothing else of the study is caught starting.
    bool cancelled = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!cancelled && std::chrono::steady_clock::now() < give_up) {
        const CommandRun listed = run_command("/usr/bin/scontrol", {"listpids"});
        for (const std::string& mark : list_directory(gate + "/waiting")) {
            const std::string pid = mark.substr(mark.find('.') + 1);
            for (const std::string& line : split_lines(listed.out)) {
                std::istringstream fields(line);
                std::string listed_pid, job, step;
                fields >> listed_pid >> job >> step;
                if (!cancelled && listed_pid == pid &&
                    step.find_first_not_of("0123456789") == std::string::npos) {
                    cancelled = run_command("/usr/bin/scancel", {job + "." + step}).status == 0;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(cancelled) << "no job step of the study could be cancelled";
    open_gate(gate);
    const int status = wait_for(study);
    const std::string err = read_file(folder_ + "/err");
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find(" runs are missing (first: setting o2-gaminimize-n400-m100-g40, seed "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("run the same command again"), std::string::npos) << err;
    EXPECT_LT(finished_runs(folder_ + "/c"), 40u);
    EXPECT_FALSE(path_exists(folder_ + "/c/summary.csv"));

    const CommandRun again = allocated_study(2, arguments, tools);
    ASSERT_EQ(again.status, 0) << again.err;
    const CommandRun local = local_study(options, tools);
    EXPECT_EQ(again.out, local.out);
    EXPECT_EQ(result_files(folder_ + "/c"), result_files(folder_ + "/local"));
    remove_clock_objects_of_killed_runs(folder_ + "/tools");
}

// kill -9 of a study inside an allocation that outlives it: its job steps end with it, as srun
// passes the guard's SIGTERM on to them, and the same command completes the study.
TEST_F(SlurmStudyTest, AStudyKilledWithSigkillEndsItsJobStepsThoughTheAllocationLasts) {
    const std::string gate = make_gate(folder_);
    const std::string tools = make_tools_folder(folder_, gate_line(gate));
    const std::vector<std::string> options = {"--objective", "2",  "--population", "400",
                                              "--runs",      "40", "--no-pictures"};
    const std::vector<std::string> arguments = with(options, {"--slurm", "--out", folder_ + "/k"});
    // The allocation lasts until the file `done` is made.
    const std::string done = shell_quoted(folder_ + "/done");
    const pid_t allocation =
        start_command("/usr/bin/salloc",
                      with({"--quiet", "--ntasks=2", "/bin/sh", "-c",
                            "\"$0\" \"$@\"; while [ ! -e " + done + " ]; do sleep 0.1; done",
                            tools + "/gaminimize-study"},
                           arguments),
                      folder_ + "/out", folder_ + "/err");
    ASSERT_TRUE(wait_for_waiting_runs(gate, 2)) << read_file(folder_ + "/err");
    // The study is the one process that runs the tools' study itself.
    const std::string study_line = tools + "/gaminimize-study" + std::string(1, '\0');
    pid_t study = -1;
    for (const std::string& pid : processes_naming(tools)) {
        if (read_file("/proc/" + pid + "/cmdline").rfind(study_line, 0) == 0) {
            study = std::stoi(pid);
        }
    }
    ASSERT_GT(study, 1);
    kill(study, SIGKILL);
    // Its worker, guard and store, its programs (the gate's script) and GNU parallel, which
    // name a file in its folder; salloc and its shell name the study and its folder too.
    const auto still_running = [&] {
        return processes_naming(tools + "/gaminimize-study-runner").size() +
               processes_naming(tools + "/gaminimize" + std::string(1, '\0')).size() +
               processes_naming(folder_ + "/k/").size();
    };
    EXPECT_TRUE(wait_until([&] { return still_running() == 0; }, std::chrono::seconds(5)))
        << still_running() << " processes of the study still run";
    EXPECT_EQ(waitpid(allocation, nullptr, WNOHANG), 0) << "the allocation has ended";
    write_file(folder_ + "/done", "");
    EXPECT_EQ(wait_for(allocation), 0);
    open_gate(gate);
    const CommandRun again = allocated_study(2, arguments, tools + "/gaminimize-study");
    ASSERT_EQ(again.status, 0) << again.err;
    const CommandRun local = local_study(options, tools + "/gaminimize-study");
    EXPECT_EQ(again.out, local.out);
    EXPECT_EQ(result_files(folder_ + "/k"), result_files(folder_ + "/local"));
    remove_clock_objects_of_killed_runs(folder_ + "/tools");
}

TEST_F(SlurmStudyTest, InsideAJobStepTheRunsAreStepsThatShareItsCpus) {
    const CommandRun run =
        run_command("/usr/bin/salloc",
                    with({"--quiet", "--ntasks=4", "/usr/bin/srun", "--ntasks=1", STUDY_PATH},
                         with(kOptions, {"--slurm", "--out", folder_ + "/s"})));
    ASSERT_EQ(run.status, 0) << run.err;
    const CommandRun local = local_study(kOptions);
    EXPECT_EQ(run.out, local.out);
    EXPECT_EQ(result_files(folder_ + "/s"), result_files(folder_ + "/local"));
    EXPECT_NE(read_file(folder_ + "/s/joblog").find("\texec srun --overlap --ntasks=1"),
              std::string::npos);
}

TEST_F(SlurmStudyTest, ARefusedSlurmOptionWritesNothing) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--slurm-partition", "nope"}, "Invalid partition name specified"},
        {{"--slurm-time", "junk"}, "time"},
        {{"--slurm-ntasks", "100000"}, "Requested node configuration is not available"},
    };
    for (const auto& [refused, said] : cases) {
        const CommandRun run =
            run_study(with(kOptions, with({"--slurm", "--out", folder_ + "/r"}, refused)));
        EXPECT_EQ(run.status, 2) << refused[0];
        const std::vector<std::string> lines = split_lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0].rfind("gaminimize-study: --slurm: sbatch refuses the job: ", 0), 0u)
            << lines[0];
        EXPECT_NE(lines[0].find(said), std::string::npos) << lines[0];
        EXPECT_FALSE(path_exists(folder_ + "/r")) << refused[0];
    }
}

TEST_F(SlurmStudyTest, AQueuedJobShowsItsReasonAndOneThatCanNeverStartIsCancelledWithIt) {
    // A job holding every CPU keeps the study's job queued until the partition's limit
    // changes under it. The study runs on a terminal of script's, where its progress line is.
    ASSERT_EQ(run_command("/usr/bin/sbatch", {"--ntasks=8", "--wrap", "sleep 600"}).status, 0);
    std::string command = STUDY_PATH;
    for (const std::string& word : with(kOptions, {"--slurm", "--slurm-ntasks", "2", "--slurm-time",
                                                   "5", "--out", folder_ + "/p"})) {
        command += " " + word;
    }
    const std::string terminal = folder_ + "/terminal";
    const pid_t study = start_command("/usr/bin/script", {"-qfec", command, terminal},
                                      folder_ + "/out", folder_ + "/err");
    ASSERT_TRUE(wait_until([&] {
        return read_file(terminal).find("runs, 0:00 left queued: Resources") != std::string::npos;
    })) << read_file(terminal);
    ASSERT_EQ(
        run_command("/usr/bin/scontrol", {"update", "PartitionName=debug", "MaxTime=1"}).status, 0);
    EXPECT_EQ(wait_for(study), 2);
    // script adds a line of its own after the study's last.
    const std::string said = read_file(terminal);
    EXPECT_NE(said.find(" can never start as asked (Slurm says PartitionTimeLimit); it was "
                        "cancelled\r\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(run_command("/usr/bin/squeue", {"--noheader", "-n", "gaminimize-study"}).out, "");
}

// Needs no cluster: a PATH with everything of /usr/bin but Slurm's commands.
TEST(SlurmMissing, SlurmIsRefusedWithThePackageToInstall) {
    const std::string folder = make_temporary_directory();
    const std::string bin = folder + "/bin";
    make_directory_tree(bin);
    for (const auto& entry : fs::directory_iterator("/usr/bin")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("s", 0) != 0 || (name.rfind("sbatch", 0) != 0 && name != "srun" &&
                                        name != "squeue" && name != "scontrol")) {
            fs::create_symlink(entry.path(), bin + "/" + name);
        }
    }
    const CommandRun run = run_command(
        "/usr/bin/env",
        with({"PATH=" + bin, STUDY_PATH}, with(kOptions, {"--slurm", "--out", folder + "/s"})));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(split_lines(run.err),
              std::vector<std::string>{"gaminimize-study: --slurm: Slurm's command sbatch cannot "
                                       "be found; install the Debian package slurm-client"});
    EXPECT_FALSE(path_exists(folder + "/s"));
    remove_tree(folder);
}

}  // namespace
