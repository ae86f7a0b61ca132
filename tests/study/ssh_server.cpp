#include "ssh_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "program_runner.h"
#include "study_commands.h"

namespace {

std::string user_name() {
    const CommandRun who = run_command("/usr/bin/id", {"-un"});
    return split_lines(who.out).at(0);
}

std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code ignored;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        std::istringstream list(read_file(task.path().string() + "/children"));
        for (pid_t child = 0; list >> child;) {
            children.push_back(child);
        }
    }
    return children;
}

bool runs_program(pid_t pid, const std::string& program) {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored) ==
           program;
}

// Stops (SIGSTOP) the daemon and the sshd process of each session, as a host whose network
// freezes, and with kill_too ends them, as a host that drops off the network: the sessions'
// own programs lose their connection and end by themselves (a login shell killed outright
// could leave the locks of its start-up files behind).
void stop_daemon_tree(pid_t pid, bool kill_too) {
    if (pid <= 1) {
        return;  // never a process group, nor init
    }
    kill(pid, SIGSTOP);
    for (const pid_t child : children_of(pid)) {
        if (runs_program(child, "/usr/sbin/sshd")) {
            stop_daemon_tree(child, kill_too);
        }
    }
    if (kill_too) {
        kill(pid, SIGKILL);
    }
}

bool tree_runs(pid_t pid, const std::string& program) {
    if (runs_program(pid, program)) {
        return true;
    }
    for (const pid_t child : children_of(pid)) {
        if (tree_runs(child, program)) {
            return true;
        }
    }
    return false;
}

pid_t daemon_pid(const std::string& folder) {
    return std::atoi(read_file(folder + "/sshd.pid").c_str());
}

}  // namespace

std::string SshServer::start(const std::string& folder) {
    folder_ = folder;
    if (!path_exists("/usr/sbin/sshd")) {
        return "openssh-server is needed";
    }
    for (const std::string key : {"host_key", "user_key"}) {
        const CommandRun made = run_command(
            "/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", folder_ + "/" + key});
        if (made.status != 0) {
            return "ssh-keygen failed: " + made.err;
        }
    }
    std::filesystem::copy_file(folder_ + "/user_key.pub", folder_ + "/authorized_keys");
    const int port = free_port();
    dead_port_ = free_port();
    write_file(folder_ + "/sshd_config",
               "Port " + std::to_string(port) + "\nListenAddress 127.0.0.1\nHostKey " + folder_ +
                   "/host_key\nAuthorizedKeysFile " + folder_ + "/authorized_keys\nPidFile " +
                   folder_ +
                   "/sshd.pid\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                   "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n");
    write_file(folder_ + "/ssh_config",
               "Host gaminimize-study-test\n  HostName 127.0.0.1\n  Port " + std::to_string(port) +
                   "\n  User " + user_name() + "\n  IdentityFile " + folder_ +
                   "/user_key\n  IdentitiesOnly yes\n  BatchMode yes\n"
                   "  StrictHostKeyChecking no\n  UserKnownHostsFile " +
                   folder_ + "/known_hosts\n  LogLevel ERROR\n");
    // sshd refuses to start without its privilege separation folder.
    if (geteuid() == 0) {
        std::filesystem::create_directories("/run/sshd");
    }
    // In the foreground (-D), as a child of the test: its pid is known from the start, and
    // it writes its pid file once it listens.
    pid_ = start_command("/usr/sbin/sshd",
                         {"-D", "-f", folder_ + "/sshd_config", "-E", folder_ + "/sshd.log"},
                         folder_ + "/sshd.out", folder_ + "/sshd.err");
    const bool listens = wait_until(
        [&] { return daemon_pid(folder_) == pid_ || waitpid(pid_, nullptr, WNOHANG) == pid_; });
    if (!listens || daemon_pid(folder_) != pid_) {
        stop();
        return "sshd did not start: " + read_file(folder_ + "/sshd.err") + log();
    }
    return "";
}

void SshServer::stop() {
    if (pid_ > 0) {
        stop_daemon_tree(pid_, true);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

void SshServer::freeze() {
    if (pid_ > 0) {
        stop_daemon_tree(pid_, false);
    }
}

bool SshServer::serves(const std::string& program) const {
    return pid_ > 0 && tree_runs(pid_, program);
}

std::string SshServer::login() const {
    return "ssh -F " + folder_ + "/ssh_config gaminimize-study-test";
}

std::string SshServer::dead_login() const {
    return "ssh -F " + folder_ + "/ssh_config -p " + std::to_string(dead_port_) +
           " gaminimize-study-test";
}

std::string SshServer::log() const {
    return read_file(folder_ + "/sshd.log");
}
