// Studies over ssh hosts that fail: a dead host left out before the runs, a host lost in the
// middle of a study whose jobs go to the others, a malformed host line refused.
#include "hosts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"
#include "ssh_server.h"
#include "study_commands.h"

namespace {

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

TEST_F(HostsStudyTest, JobsOfAHostLostInTheMiddleAreRetriedOnTheOthers) {
    write_file(folder_ + "/hosts", "1/:\n2/" + sshd_.login() + "\n");
    // The runs of seeds above 1 (the host check's clock) wait at the gate: with three runs
    // waiting in the three slots, two are the host's, and the host is lost while it runs them.
    const std::string gate = make_gate(folder_);
    const std::string tools = make_tools_folder(folder_, gate_line(gate, 1));
    const std::vector<std::string> options = {"--objective", "2",  "--population", "20",
                                              "--runs",      "60", "--no-pictures"};
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--hosts", folder_ + "/hosts", "--out", folder_ + "/study"});
    const pid_t study =
        start_command(tools + "/gaminimize-study", arguments, folder_ + "/out", folder_ + "/err");
    ASSERT_TRUE(wait_for_waiting_runs(gate, 3)) << read_file(folder_ + "/err");
    ASSERT_TRUE(sshd_.serves(RUNNER_PATH)) << "no job ran over ssh";
    // Those jobs are done again on this machine (GNU parallel's job log keeps only the last try).
    sshd_.stop();
    open_gate(gate);
    const int status = wait_for(study);
    const std::string err = read_file(folder_ + "/err");
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(result_files(folder_ + "/study"), local_study(options, tools + "/gaminimize-study"));
}

TEST_F(HostsStudyTest, JobsOfAFrozenHostAreRetriedOnTheOthersAndTheHostIsNamed) {
    // The line's own bounds, shorter than the study's, win: lost within about 3 s.
    const std::string frozen =
        "2/ssh -o ServerAliveInterval=1 -o ServerAliveCountMax=2 -o ConnectTimeout=2" +
        sshd_.login().substr(3);
    write_file(folder_ + "/hosts", "1/:\n" + frozen + "\n");
    const std::string gate = make_gate(folder_);
    const std::string tools = make_tools_folder(folder_, gate_line(gate, 1));
    const std::vector<std::string> options = {"--objective", "2",  "--population", "20",
                                              "--runs",      "60", "--no-pictures"};
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--hosts", folder_ + "/hosts", "--out", folder_ + "/study"});
    const pid_t study =
        start_command(tools + "/gaminimize-study", arguments, folder_ + "/out", folder_ + "/err");
    ASSERT_TRUE(wait_for_waiting_runs(gate, 3)) << read_file(folder_ + "/err");
    ASSERT_TRUE(sshd_.serves(RUNNER_PATH)) << "no job ran over ssh";
    sshd_.freeze();
    open_gate(gate);
    const int status = wait_for(study);
    const std::string err = read_file(folder_ + "/err");
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(split_lines(err).size(), 1u) << err;
    EXPECT_NE(err.find("host '" + frozen + "' (line 2) was lost during the study ("),
              std::string::npos)
        << err;
    EXPECT_EQ(result_files(folder_ + "/study"), local_study(options, tools + "/gaminimize-study"));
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
