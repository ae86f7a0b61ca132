// Studies over ssh hosts that fail: a dead host left out before the runs, a host lost in the
// middle of a study whose jobs go to the others, a malformed host line refused.
#include "hosts.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"
#include "ssh_server.h"
#include "study_commands.h"

namespace {

// The runs on a host end once its sshd has seen the end of their sessions.
constexpr int kSshEndSeconds = 5;

class HostsStudyTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = make_temporary_directory();
        ASSERT_EQ(sshd_.start(folder_), "");
    }
    void TearDown() override {
        sshd_.stop();
        remove_tree(folder_);
    }
    // A local study of the same options, to compare with.
    std::map<std::string, std::string> local_study(std::vector<std::string> options,
                                                   const std::string& study = STUDY_PATH) {
        options.insert(options.end(), {"--out", folder_ + "/local"});
        const CommandRun run = run_study(options, study);
        EXPECT_EQ(run.status, 0) << run.err;
        return result_files(folder_ + "/local");
    }
    // A study of gated_options_ on this machine and the host of FOLDER/hosts whose runs of
    // seeds above 1 (the host check's clock) wait at the gate: with three runs waiting in the
    // three slots, two are the host's. host_at_work: that moment came.
    struct GatedStudy {
        std::string gate;
        std::string tools;
        pid_t pid = -1;
        bool host_at_work = false;
    };
    GatedStudy start_gated_study() {
        GatedStudy study;
        study.gate = make_gate(folder_);
        study.tools = make_tools_folder(folder_, gate_line(study.gate, 1));
        std::vector<std::string> arguments = gated_options_;
        arguments.insert(arguments.end(),
                         {"--hosts", folder_ + "/hosts", "--out", folder_ + "/study"});
        study.pid = start_command(study.tools + "/gaminimize-study", arguments, folder_ + "/out",
                                  folder_ + "/err");
        study.host_at_work = wait_for_waiting_runs(study.gate, 3) && sshd_.serves(RUNNER_PATH);
        return study;
    }
    const std::vector<std::string> gated_options_ = {"--objective", "2",  "--population", "20",
                                                     "--runs",      "60", "--no-pictures"};
    std::string folder_;
    SshServer sshd_;
};

TEST_F(HostsStudyTest, ADeadHostIsLeftOutAndTheLiveOneDoesTheStudy) {
    write_file(folder_ + "/hosts", "2/" + sshd_.dead_login() + "\n2/" + sshd_.login() + "\n");
    const std::vector<std::string> options = {"--objective", "1",  "--population",  "20",
                                              "--children",  "10", "--generations", "5",
                                              "--runs",      "10", "--no-pictures"};
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--hosts", folder_ + "/hosts", "--out", folder_ + "/study"});
    const CommandRun run = run_study(arguments);
    ASSERT_EQ(run.status, 0) << run.err << sshd_.log();
    const std::vector<std::string> lines = split_lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find("host '2/" + sshd_.dead_login() + "' (line 1) left out: "),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("Connection refused"), std::string::npos) << lines[0];
    EXPECT_EQ(result_files(folder_ + "/study"), local_study(options));
    const std::string joblog = read_file(folder_ + "/study/joblog");
    EXPECT_EQ(joblog.find(sshd_.dead_login()), std::string::npos);
    // The live host's jobs ran with the study's bounds on a silent host.
    EXPECT_NE(joblog.find(kSshBounds), std::string::npos) << joblog;
}

// A race's rounds on this machine and a host reached by ssh decide as a race run here alone.
TEST_F(HostsStudyTest, ARaceOverSshDecidesAsItDoesHere) {
    write_file(folder_ + "/hosts", "1/:\n2/" + sshd_.login() + "\n");
    const CommandRun run =
        run_study(with(kTinyRace, {"--hosts", folder_ + "/hosts", "--out", folder_ + "/study"}));
    ASSERT_EQ(run.status, 0) << run.err << sshd_.log();
    EXPECT_EQ(result_files(folder_ + "/study"), local_study(kTinyRace));
    // The host ran some of the rounds' runs.
    EXPECT_NE(read_file(folder_ + "/study/joblog").find(kSshBounds), std::string::npos);
}

TEST_F(HostsStudyTest, JobsOfAHostLostInTheMiddleAreRetriedOnTheOthers) {
    write_file(folder_ + "/hosts", "1/:\n2/" + sshd_.login() + "\n");
    // The host is lost while it runs two runs of the study.
    const GatedStudy study = start_gated_study();
    ASSERT_TRUE(study.host_at_work) << read_file(folder_ + "/err");
    // Those jobs are done again on this machine (GNU parallel's job log keeps only the last try).
    sshd_.stop();
    open_gate(study.gate);
    const int status = wait_for(study.pid);
    const std::string err = read_file(folder_ + "/err");
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(result_files(folder_ + "/study"),
              local_study(gated_options_, study.tools + "/gaminimize-study"));
}

TEST_F(HostsStudyTest, JobsOfAFrozenHostAreRetriedOnTheOthersAndTheHostIsNamed) {
    // The line's own bounds, shorter than the study's, win: lost within about 3 s.
    const std::string frozen =
        "2/ssh -o ServerAliveInterval=1 -o ServerAliveCountMax=2 -o ConnectTimeout=2" +
        sshd_.login().substr(3);
    write_file(folder_ + "/hosts", "1/:\n" + frozen + "\n");
    const GatedStudy study = start_gated_study();
    ASSERT_TRUE(study.host_at_work) << read_file(folder_ + "/err");
    sshd_.freeze();
    open_gate(study.gate);
    const int status = wait_for(study.pid);
    const std::string err = read_file(folder_ + "/err");
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(split_lines(err).size(), 1u) << err;
    EXPECT_NE(err.find("host '" + frozen + "' (line 2) was lost during the study ("),
              std::string::npos)
        << err;
    EXPECT_EQ(result_files(folder_ + "/study"),
              local_study(gated_options_, study.tools + "/gaminimize-study"));
}

// kill -9 of the study while its runs wait here and on the host: the ssh clients end with it,
// and with them the runs on the host; the same command run at once completes the study.
TEST_F(HostsStudyTest, AStudyKilledWithSigkillEndsItsRunsOnTheHostToo) {
    write_file(folder_ + "/hosts", "1/:\n2/" + sshd_.login() + "\n");
    const GatedStudy study = start_gated_study();
    ASSERT_TRUE(study.host_at_work) << read_file(folder_ + "/err");
    kill(study.pid, SIGKILL);
    EXPECT_EQ(wait_for(study.pid), 128 + SIGKILL);
    // Every process of the study names its tools or its folder; the sshd names folder_.
    const auto still_running = [&] {
        return processes_naming(study.tools).size() + processes_naming(folder_ + "/study").size();
    };
    EXPECT_TRUE(
        wait_until([&] { return still_running() == 0; }, std::chrono::seconds(kSshEndSeconds)))
        << still_running() << " processes of the study still run";
    EXPECT_FALSE(sshd_.serves(RUNNER_PATH));
    open_gate(study.gate);
    std::vector<std::string> arguments = gated_options_;
    arguments.insert(arguments.end(), {"--hosts", folder_ + "/hosts", "--out", folder_ + "/study"});
    const CommandRun again = run_study(arguments, study.tools + "/gaminimize-study");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(result_files(folder_ + "/study"),
              local_study(gated_options_, study.tools + "/gaminimize-study"));
}

TEST_F(HostsStudyTest, AMalformedHostLineIsRefusedBeforeAnythingIsWritten) {
    write_file(folder_ + "/hosts", ":\n-p 22345 root@127.0.0.1\n");
    const CommandRun run =
        run_study({"--runs", "2", "--hosts", folder_ + "/hosts", "--out", folder_ + "/study"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(split_lines(run.err),
              std::vector<std::string>{"gaminimize-study: --hosts: " + folder_ +
                                       "/hosts, line 2, '-p 22345 root@127.0.0.1': an ssh option "
                                       "without its ssh command (write for example 'ssh -p 22345 "
                                       "root@127.0.0.1')"});
    EXPECT_FALSE(path_exists(folder_ + "/study"));
}

}  // namespace
