// Studies on a cluster of network namespaces (three nodes of two CPUs) that a fault hits in
// the middle of their runs: on Slurm inside an allocation of every CPU or as a batch job
// asking for them, and over ssh to the nodes' sshds. Each study ends with the files of a local
// one, after at most one rerun.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "netns_cluster.h"
#include "program_runner.h"
#include "study_commands.h"

namespace {

enum class Fault { none, node_killed, cut_off_20_s, slow_link, frozen };
enum class Runs { slurm_steps, slurm_batch_job, ssh_hosts };

struct FaultCase {
    const char* name;
    Runs runs;
    Fault fault;
    int status;        // of the study the fault hits; a rerun follows a status other than 0
    const char* said;  // what a line of its standard error says; "" for nothing at all
};

const FaultCase kCases[] = {
    {"SlurmUndisturbed", Runs::slurm_steps, Fault::none, 0, ""},
    {"SlurmNodeKilledWithItsSteps", Runs::slurm_steps, Fault::node_killed, 1,
     " runs are missing (first: setting o1-gaminimize-n20-m10-g5, seed "},
    {"SlurmNodeCutOffFor20s", Runs::slurm_steps, Fault::cut_off_20_s, 1,
     " runs are missing (first: setting o1-gaminimize-n20-m10-g5, seed "},
    {"SlurmSlowLink", Runs::slurm_steps, Fault::slow_link, 0, ""},
    {"SlurmBatchJobNodeKilled", Runs::slurm_batch_job, Fault::node_killed, 1,
     "was requeued after a failure and cannot start again (Slurm says ReqNodeNotAvail"},
    {"SshUndisturbed", Runs::ssh_hosts, Fault::none, 0, ""},
    {"SshHostFrozen", Runs::ssh_hosts, Fault::frozen, 0, "' (line 2) was lost during the study ("},
    {"SshHostCutOffFor20s", Runs::ssh_hosts, Fault::cut_off_20_s, 0,
     "' (line 2) was lost during the study ("},
    {"SshSlowLink", Runs::ssh_hosts, Fault::slow_link, 0, ""},
};

// The case by its name, in the test's name and in gtest's messages.
void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

const int kFaultyNode = 2;
const int kNodes = 3;
const int kCpus = 2;
// Bounds on a silent host for the ssh lines, shorter than the study's own 30 s.
const int kSshSeconds = 3;
const std::vector<std::string> kOptions = {"--objective", "1",  "--population",  "20",
                                           "--children",  "10", "--generations", "5",
                                           "--runs",      "24", "--no-pictures"};

// Whether one of the runs that wait at the gate waits on NODE (the mark is named by its pid).
bool waits_on(const NetnsCluster& cluster, const std::string& gate, int node) {
    for (const std::string& mark : list_directory(gate + "/waiting")) {
        const pid_t pid = std::atoi(mark.substr(mark.find('.') + 1).c_str());
        if (cluster.runs_on(node, pid)) {
            return true;
        }
    }
    return false;
}

// The lines of ERR that the study, Slurm's commands or ssh wrote; not those of a remote
// login shell's start-up files.
std::string reported_lines(const std::string& err) {
    std::string reported;
    for (const std::string& line : split_lines(err)) {
        for (const char* writer : {"gaminimize-study: ", "srun: ", "salloc: ", "ssh: "}) {
            if (line.rfind(writer, 0) == 0) {
                reported += line + "\n";
                break;
            }
        }
    }
    return reported;
}

// The status of PID once it ended, or -1 when it has not ended within the bound.
int wait_at_most(pid_t pid, std::chrono::steady_clock::duration bound) {
    const auto give_up = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > give_up) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ClusterFaultTest : public testing::TestWithParam<FaultCase> {
  protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "the cluster's namespaces are made as root";
        }
        folder_ = make_temporary_directory();
        ClusterShape shape;
        shape.nodes = kNodes;
        shape.cpus = kCpus;
        shape.slurm = GetParam().runs != Runs::ssh_hosts;
        shape.ssh = GetParam().runs == Runs::ssh_hosts;
        ASSERT_EQ(cluster_.start(shape), "");
        std::string hosts;
        for (int node = 1; node <= kNodes; ++node) {
            hosts += cluster_.ssh_line(node, kCpus, kSshSeconds) + "\n";
        }
        write_file(folder_ + "/hosts", hosts);
    }
    void TearDown() override {
        cluster_.stop();
        if (!folder_.empty()) {
            // The runs a fault or the stop killed could not remove their clock's objects.
            remove_clock_objects_of_killed_runs(folder_ + "/tools");
            remove_tree(folder_);
        }
    }
    // The study's command in the controller's namespace: inside an allocation of TASKS tasks
    // that outlives a lost node (so the other nodes' steps go on, whenever the node is lost),
    // as a batch job of TASKS tasks submitted from a folder of its own, or over ssh to every
    // node.
    std::vector<std::string> study_command(const std::string& study, int tasks) const {
        const std::vector<std::string> arguments = with(kOptions, {"--out", folder_ + "/study"});
        if (GetParam().runs == Runs::slurm_batch_job) {
            make_directory_tree(folder_ + "/start");
            return cluster_.in_controller(with({"/usr/bin/env", "-C", folder_ + "/start", study,
                                                "--slurm", "--slurm-ntasks", std::to_string(tasks)},
                                               arguments));
        }
        if (GetParam().runs == Runs::slurm_steps) {
            return cluster_.in_controller(
                with({"salloc", "--quiet", "--no-kill", "--ntasks=" + std::to_string(tasks), study,
                      "--slurm"},
                     arguments));
        }
        return cluster_.in_controller(
            with({study}, with(arguments, {"--hosts", folder_ + "/hosts"})));
    }
    std::string put_fault() {
        switch (GetParam().fault) {
            case Fault::none:
                return "";
            case Fault::node_killed:
                return cluster_.kill_node(kFaultyNode);
            case Fault::cut_off_20_s:
                return cluster_.cut_off(kFaultyNode);
            case Fault::slow_link:
                return cluster_.slow_link(kFaultyNode, 100, 20);
            case Fault::frozen:
                return cluster_.freeze(kFaultyNode);
        }
        return "";
    }
    std::string folder_;
    NetnsCluster cluster_;
};

TEST_P(ClusterFaultTest, TheStudyEndsWithTheFilesOfALocalOne) {
    const FaultCase& fault = GetParam();
    // Every run but those of seed 1 (the host check's clock) waits at the gate: the fault
    // hits while every slot holds a run, one of them on the faulty node.
    const std::string gate = make_gate(folder_);
    const std::string study = make_tools_folder(folder_, gate_line(gate, 1)) + "/gaminimize-study";
    const std::vector<std::string> command = study_command(study, kNodes * kCpus);
    const pid_t started = start_command(command[0], {command.begin() + 1, command.end()},
                                        folder_ + "/out", folder_ + "/err");
    ASSERT_TRUE(wait_for_waiting_runs(gate, kNodes * kCpus)) << read_file(folder_ + "/err");
    ASSERT_TRUE(wait_until([&] { return waits_on(cluster_, gate, kFaultyNode); }));
    const auto fault_began = std::chrono::steady_clock::now();
    ASSERT_EQ(put_fault(), "");
    open_gate(gate);
    // The cut lasts 20 s, or less when the study has ended before; -1: it still runs.
    int status = -1;
    if (fault.fault == Fault::cut_off_20_s) {
        status = wait_at_most(
            started, std::chrono::seconds(20) - (std::chrono::steady_clock::now() - fault_began));
        ASSERT_EQ(cluster_.reconnect(kFaultyNode), "");
    }
    if (status == -1) {
        status = wait_at_most(started, std::chrono::minutes(4));
    }
    if (status == -1) {
        kill(-started, SIGKILL);
        waitpid(started, nullptr, 0);
    }
    const std::string err = read_file(folder_ + "/err");
    ASSERT_EQ(status, fault.status) << (status == -1 ? "it hangs; " : "") << err;
    if (std::string(fault.said).empty()) {
        EXPECT_EQ(reported_lines(err), "") << err;
    } else {
        EXPECT_NE(err.find(fault.said), std::string::npos) << err;
    }
    if (status != 0) {
        // The rerun needs only the CPUs of the nodes that are left.
        const std::vector<std::string> rerun = study_command(study, (kNodes - 1) * kCpus);
        const CommandRun again = run_command(rerun[0], {rerun.begin() + 1, rerun.end()});
        ASSERT_EQ(again.status, 0) << again.err;
    }
    const CommandRun local = run_study(with(kOptions, {"--out", folder_ + "/local"}), study);
    ASSERT_EQ(local.status, 0) << local.err;
    EXPECT_EQ(result_files(folder_ + "/study"), result_files(folder_ + "/local"));
    EXPECT_EQ(finished_runs(folder_ + "/study"), 24u);
}

INSTANTIATE_TEST_SUITE_P(Faults, ClusterFaultTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// A cluster whose owner was killed leaves its namespaces and daemons behind; the next start
// clears them, and leaves alone a namespace of the same look that no cluster recorded.
TEST(ClusterLeftovers, OnlyThoseOfAnEndedOwnerAreCleared) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the cluster's namespaces are made as root";
    }
    ClusterShape shape;
    shape.nodes = 1;
    shape.slurm = false;
    shape.ssh = true;
    int tag_pipe[2];
    ASSERT_EQ(pipe(tag_pipe), 0);
    const pid_t owner = fork();
    if (owner == 0) {
        NetnsCluster cluster;
        const std::string said = cluster.start(shape);
        const std::string tag = said.empty() ? cluster.tag() + " " + cluster.folder() : "";
        if (write(tag_pipe[1], tag.c_str(), tag.size()) < 0) {
            _exit(1);
        }
        close(tag_pipe[1]);
        pause();
        _exit(0);
    }
    close(tag_pipe[1]);
    char said[4096] = {};
    const ssize_t length = read(tag_pipe[0], said, sizeof said - 1);
    close(tag_pipe[0]);
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    ASSERT_GT(length, 0) << "the cluster of the owner did not start";
    std::string tag;
    std::string its_folder;
    std::istringstream(said) >> tag >> its_folder;
    ASSERT_TRUE(path_exists(its_folder));
    const std::string left = "/run/netns/" + tag + "-node1";
    ASSERT_TRUE(path_exists(left));
    const std::string foreign = tag + "x-node1";
    ASSERT_EQ(run_command("/usr/sbin/ip", {"netns", "add", foreign}).status, 0);

    NetnsCluster cluster;
    const std::string started = cluster.start(shape);
    EXPECT_FALSE(path_exists(left));
    EXPECT_FALSE(path_exists(its_folder));
    EXPECT_TRUE(path_exists("/run/netns/" + foreign));
    run_command("/usr/sbin/ip", {"netns", "delete", foreign});
    EXPECT_EQ(started, "");
}

}  // namespace
