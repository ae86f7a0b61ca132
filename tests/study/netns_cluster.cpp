#include "netns_cluster.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "program_runner.h"
#include "slurm_cluster.h"
#include "study_commands.h"

namespace fs = std::filesystem;

namespace {

// One file per running cluster, naming its owner; namespaces whose tag has a record of an
// owner that has ended are the leftovers of a killed run, and only those are cleared.
const char* const kRecords = "/run/gaminimize-test-netns";
const char* const kSubnet = "10.77.0.";  // only inside the cluster's own namespaces

std::string controller_address() {
    return std::string(kSubnet) + "1";
}

std::string mac_of(int host) {
    char text[32];
    std::snprintf(text, sizeof text, "02:00:00:00:00:%02x", host);
    return text;
}

// The kernel's start time of PID (field 22 of its stat), "" when there is no such process: with
// the pid, it tells the owner from a later process that got its pid.
std::string start_time_of(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos) {
        return "";
    }
    std::istringstream fields(stat.substr(end_of_name + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    return field;
}

CommandRun ip(const std::vector<std::string>& arguments) {
    return run_command("/usr/sbin/ip", arguments);
}

// Runs each command of ip, stopping at the first that fails; returns its error, or "".
std::string ip_all(const std::vector<std::vector<std::string>>& commands) {
    for (const std::vector<std::string>& command : commands) {
        const CommandRun run = ip(command);
        if (run.status != 0) {
            std::string line = "ip";
            for (const std::string& word : command) {
                line += " " + word;
            }
            return line + ": " + run.err;
        }
    }
    return "";
}

std::vector<pid_t> namespace_pids(const std::string& name) {
    std::vector<pid_t> pids;
    std::istringstream list(ip({"netns", "pids", name}).out);
    for (pid_t pid = 0; list >> pid;) {
        if (pid > 1 && pid != getpid()) {
            pids.push_back(pid);
        }
    }
    return pids;
}

void signal_namespace(const std::string& name, int signal) {
    for (const pid_t pid : namespace_pids(name)) {
        kill(pid, signal);
    }
}

// Ends every process of the namespace, then the namespace itself with its links.
void remove_namespace(const std::string& name) {
    signal_namespace(name, SIGCONT);
    for (int i = 0; i < 100; ++i) {
        const std::vector<pid_t> left = namespace_pids(name);
        if (left.empty()) {
            break;
        }
        for (const pid_t pid : left) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, WNOHANG);  // those that are children of this process
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ip({"netns", "delete", name});
}

void clear_leftovers() {
    std::error_code ignored;
    fs::create_directories(kRecords, ignored);
    for (const std::string& tag : list_directory(kRecords)) {
        const std::string record = std::string(kRecords) + "/" + tag;
        std::istringstream owner(read_file(record));
        pid_t pid = 0;
        std::string started;
        std::string folder;
        owner >> pid >> started >> folder;
        if (pid > 0 && start_time_of(pid) == started) {
            continue;  // its owner still runs
        }
        for (const std::string& name : list_directory("/run/netns")) {
            if (name.rfind(tag + "-", 0) == 0) {
                remove_namespace(name);
            }
        }
        // Only a folder that start() made: a record's text never removes anything else.
        if (folder.rfind("/", 0) == 0 &&
            fs::path(folder).filename().string().rfind("gaminimize-", 0) == 0 &&
            path_exists(folder + "/log") && path_exists(folder + "/run")) {
            remove_tree(folder);
        }
        fs::remove(record, ignored);
    }
}

// The pid of a daemon that went to the background, by its pid file, while it runs PROGRAM
// (its exe, as a zombie has none); 0 otherwise.
pid_t background_daemon(const std::string& pid_file, const std::string& program) {
    const pid_t pid = std::atoi(read_file(pid_file).c_str());
    std::error_code ignored;
    const bool runs =
        pid > 1 && fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored) == program;
    return runs ? pid : 0;
}

void stop_background_daemon(const std::string& pid_file, const std::string& program) {
    if (const pid_t pid = background_daemon(pid_file, program); pid > 0) {
        kill(pid, SIGKILL);
    }
}

std::string user_name() {
    return split_lines(run_command("/usr/bin/id", {"-un"}).out).at(0);
}

}  // namespace

NetnsCluster::~NetnsCluster() {
    stop();
}

std::string NetnsCluster::namespace_name(const std::string& part) const {
    return tag_ + "-" + part;
}

std::string NetnsCluster::node_namespace(int node) const {
    return namespace_name(node_name(node));
}

std::string NetnsCluster::node_name(int node) const {
    return "node" + std::to_string(node);
}

std::string NetnsCluster::node_address(int node) const {
    return kSubnet + std::to_string(10 + node);
}

std::vector<std::string> NetnsCluster::in_controller(const std::vector<std::string>& argv) const {
    std::vector<std::string> command = {"/usr/bin/nsenter",
                                        "--net=/run/netns/" + namespace_name("controller")};
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

std::string NetnsCluster::ssh_line(int node, int slots, int seconds) const {
    return std::to_string(slots) + "/ssh -F " + folder_ +
           "/ssh_config -o ServerAliveInterval=" + std::to_string(std::max(1, seconds / 2)) +
           " -o ServerAliveCountMax=2 -o ConnectTimeout=" + std::to_string(seconds) + " " +
           node_name(node);
}

bool NetnsCluster::runs_on(int node, pid_t pid) const {
    struct stat of_node {};
    struct stat of_process {};
    return stat(("/run/netns/" + node_namespace(node)).c_str(), &of_node) == 0 &&
           stat(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), &of_process) == 0 &&
           of_node.st_ino == of_process.st_ino && of_node.st_dev == of_process.st_dev;
}

pid_t NetnsCluster::start_daemon(const std::string& net_namespace, const std::string& hostname,
                                 const std::string& log_name,
                                 const std::vector<std::string>& argv) {
    // nsenter and unshare run what follows in their own process, so the pid is the daemon's;
    // nsenter leaves /sys alone (ip netns exec would hide the cgroups slurmd looks for).
    std::vector<std::string> arguments = {"--net=/run/netns/" + net_namespace, "--"};
    if (!hostname.empty()) {
        // A host name of its own, which slurmd also takes for its node's name.
        arguments.insert(arguments.end(), {"/usr/bin/unshare", "--uts", "/bin/sh", "-c",
                                           "hostname \"$0\" && exec \"$@\"", hostname});
    }
    arguments.insert(arguments.end(), argv.begin(), argv.end());
    const std::string log = folder_ + "/log/" + log_name;
    return start_command("/usr/bin/nsenter", arguments, log + ".out", log + ".err", folder_);
}

void NetnsCluster::record_daemon(pid_t pid, const std::string& program) {
    daemons_.push_back({pid, program});
}

std::string NetnsCluster::build_network() {
    const std::string hub = namespace_name("hub");
    const std::string controller = namespace_name("controller");
    std::vector<std::string> hosts = {controller};
    std::vector<std::string> addresses = {controller_address()};
    for (int node = 1; node <= shape_.nodes; ++node) {
        hosts.push_back(node_namespace(node));
        addresses.push_back(node_address(node));
    }
    if (const std::string error = ip_all({{"netns", "add", hub}}); !error.empty()) {
        return error;
    }
    namespaces_.push_back(hub);
    std::string error = ip_all({{"-n", hub, "link", "add", "br0", "type", "bridge"},
                                {"-n", hub, "link", "set", "br0", "up"},
                                {"-n", hub, "link", "set", "lo", "up"}});
    // Host 0 is the controller, host K node K; each a veth from the bridge, its end eth0.
    for (std::size_t host = 0; host < hosts.size() && error.empty(); ++host) {
        error = ip_all({{"netns", "add", hosts[host]}});
        if (!error.empty()) {
            break;
        }
        namespaces_.push_back(hosts[host]);
        const std::string port = "v" + std::to_string(host);
        error = ip_all({{"-n", hub, "link", "add", port, "type", "veth", "peer", "name", "eth0",
                         "address", mac_of(static_cast<int>(host) + 1), "netns", hosts[host]},
                        {"-n", hub, "link", "set", port, "master", "br0", "up"},
                        {"-n", hosts[host], "addr", "add", addresses[host] + "/24", "dev", "eth0"},
                        {"-n", hosts[host], "link", "set", "eth0", "up"},
                        {"-n", hosts[host], "link", "set", "lo", "up"}});
    }
    // Static neighbours: no address resolution to lose or to slow down under a fault.
    for (std::size_t host = 0; host < hosts.size() && error.empty(); ++host) {
        for (std::size_t other = 0; other < hosts.size() && error.empty(); ++other) {
            if (other != host) {
                error = ip_all(
                    {{"-n", hosts[host], "neigh", "add", addresses[other], "lladdr",
                      mac_of(static_cast<int>(other) + 1), "dev", "eth0", "nud", "permanent"}});
            }
        }
    }
    return error;
}

std::string NetnsCluster::start_slurm() {
    const std::string& f = folder_;
    for (const char* sub : {"munge", "state", "spool", "run"}) {
        make_directory_tree(f + "/" + sub);
        chmod((f + "/" + sub).c_str(), 0755);
    }
    for (int node = 1; node <= shape_.nodes; ++node) {
        make_directory_tree(f + "/spool/" + node_name(node));
    }
    const std::string key = f + "/munge/munge.key";
    if (const std::string error = make_munge_key(key); !error.empty()) {
        return error;
    }
    // One munged serves every namespace through its socket file.
    const std::string socket = f + "/munge/munge.socket";
    const std::string controller = namespace_name("controller");
    record_daemon(start_daemon(controller, "", "munged",
                               {"/usr/sbin/munged", "--foreground", "--socket=" + socket,
                                "--key-file=" + key, "--pid-file=" + f + "/munge/munged.pid",
                                "--log-file=" + f + "/log/munged.log",
                                "--seed-file=" + f + "/munge/munged.seed"}),
                  "/usr/sbin/munged");
    if (!wait_until([&] { return path_exists(socket); })) {
        return "munged did not start: " + read_file(f + "/log/munged.err");
    }
    // Short timeouts, so that a lost node is down within about 13 s (well within a 20 s
    // partition) and a requeued job may start again 10 s later; scheduling passes every 5 s
    // (not 30 and 60), so that a requeued job's new reason shows soon; each slurmd with its own pid
    // file, spool and log.
    std::string nodes;
    for (int node = 1; node <= shape_.nodes; ++node) {
        nodes += "NodeName=" + node_name(node) + " NodeAddr=" + node_address(node) +
                 " CPUs=" + std::to_string(shape_.cpus) + " State=UNKNOWN\n";
    }
    write_file(f + "/plugstack.conf", "");
    write_file(f + "/slurm.conf",
               "ClusterName=" + tag_ + "\nSlurmctldHost=localhost(" + controller_address() +
                   ")\nSlurmctldPort=6817\nSlurmdPort=6818\nAuthInfo=socket=" + socket +
                   ",cred_expire=10\nStateSaveLocation=" + f + "/state\nSlurmdSpoolDir=" + f +
                   "/spool/%n\nSlurmctldPidFile=" + f + "/run/slurmctld.pid\nSlurmdPidFile=" + f +
                   "/run/slurmd-%n.pid\nSlurmctldLogFile=" + f +
                   "/log/slurmctld.log\nSlurmdLogFile=" + f + "/log/slurmd-%n.log\n" +
                   common_slurm_settings(f) +
                   "SchedulerParameters=batch_sched_delay=0,sched_interval=5,bf_interval=5\n"
                   "SlurmdTimeout=6\nMessageTimeout=5\n" +
                   nodes + "PartitionName=debug Nodes=ALL Default=YES MaxTime=INFINITE State=UP\n");
    setenv("SLURM_CONF", (f + "/slurm.conf").c_str(), 1);
    record_daemon(start_daemon(controller, "", "slurmctld",
                               {"/usr/sbin/slurmctld", "-D", "-f", f + "/slurm.conf"}),
                  "/usr/sbin/slurmctld");
    for (int node = 1; node <= shape_.nodes; ++node) {
        record_daemon(
            start_daemon(
                node_namespace(node), node_name(node), "slurmd-" + node_name(node),
                {"/usr/sbin/slurmd", "-D", "-N", node_name(node), "-f", f + "/slurm.conf"}),
            "/usr/sbin/slurmd");
    }
    std::string idle;
    for (int node = 1; node <= shape_.nodes; ++node) {
        idle += node_name(node) + " idle\n";
    }
    const std::vector<std::string> sinfo =
        in_controller({"sinfo", "--noheader", "--Node", "--format=%N %T"});
    const bool all_idle = wait_until([&] {
        for (const Daemon& daemon : daemons_) {
            if (waitpid(daemon.pid, nullptr, WNOHANG) != 0) {
                return true;  // a daemon ended: no use waiting
            }
        }
        return run_command(sinfo[0], {sinfo.begin() + 1, sinfo.end()}).out == idle;
    });
    const CommandRun state = run_command(sinfo[0], {sinfo.begin() + 1, sinfo.end()});
    if (!all_idle || state.out != idle) {
        return "the nodes are not all idle: " + state.out + state.err + "; see " + f + "/log";
    }
    return "";
}

std::string NetnsCluster::start_sshds() {
    for (const std::string key : {"host_key", "user_key"}) {
        const CommandRun made = run_command(
            "/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", folder_ + "/" + key});
        if (made.status != 0) {
            return "ssh-keygen failed: " + made.err;
        }
    }
    fs::copy_file(folder_ + "/user_key.pub", folder_ + "/authorized_keys");
    // sshd refuses to start without its privilege separation folder.
    fs::create_directories("/run/sshd");
    std::string client;
    const std::string user = user_name();
    for (int node = 1; node <= shape_.nodes; ++node) {
        const std::string name = node_name(node);
        const std::string config = folder_ + "/sshd_config-" + name;
        write_file(config, "Port 22\nListenAddress " + node_address(node) + "\nHostKey " + folder_ +
                               "/host_key\nAuthorizedKeysFile " + folder_ +
                               "/authorized_keys\nPidFile " + folder_ + "/run/sshd-" + name +
                               ".pid\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                               "KbdInteractiveAuthentication no\n"
                               "PermitRootLogin prohibit-password\n");
        client += "Host " + name + "\n  HostName " + node_address(node) + "\n  User " + user +
                  "\n  IdentityFile " + folder_ +
                  "/user_key\n  IdentitiesOnly yes\n"
                  "  BatchMode yes\n  StrictHostKeyChecking no\n  UserKnownHostsFile " +
                  folder_ + "/known_hosts\n  LogLevel ERROR\n";
        const pid_t pid = start_daemon(
            node_namespace(node), name, "sshd-" + name,
            {"/usr/sbin/sshd", "-D", "-f", config, "-E", folder_ + "/log/sshd-" + name + ".log"});
        record_daemon(pid, "/usr/sbin/sshd");
        // sshd writes its pid file once it listens.
        const std::string pid_file = folder_ + "/run/sshd-" + name + ".pid";
        if (!wait_until([&] {
                return std::atoi(read_file(pid_file).c_str()) == pid ||
                       waitpid(pid, nullptr, WNOHANG) != 0;
            }) ||
            std::atoi(read_file(pid_file).c_str()) != pid) {
            return "sshd of " + name +
                   " did not start: " + read_file(folder_ + "/log/sshd-" + name + ".log");
        }
    }
    write_file(folder_ + "/ssh_config", client);
    return "";
}

std::string NetnsCluster::start(const ClusterShape& shape) {
    for (const char* command : {"/usr/sbin/ip", "/usr/sbin/nft", "/usr/bin/vde_switch",
                                "/usr/bin/wirefilter", "/usr/bin/nsenter"}) {
        if (!path_exists(command)) {
            return std::string(command) +
                   " is missing (Debian: iproute2 nftables vde-switch vde-wirefilter util-linux)";
        }
    }
    if (shape.slurm && !path_exists("/usr/sbin/slurmd")) {
        return "Slurm is missing (Debian: slurmctld slurmd slurm-client munge)";
    }
    if (shape.ssh && !path_exists("/usr/sbin/sshd")) {
        return "sshd is missing (Debian: openssh-server)";
    }
    shape_ = shape;
    clear_leftovers();
    std::random_device random;
    char tag[16];
    std::snprintf(tag, sizeof tag, "gmc%06x", random() & 0xffffffu);
    tag_ = tag;
    folder_ = make_temporary_directory();
    // munged refuses a socket below a folder that others cannot enter, or that others may
    // write.
    chmod(folder_.c_str(), 0755);
    make_directory_tree(folder_ + "/log");
    make_directory_tree(folder_ + "/run");
    record_ = std::string(kRecords) + "/" + tag_;
    write_file(record_,
               std::to_string(getpid()) + " " + start_time_of(getpid()) + " " + folder_ + "\n");
    clear_inherited_slurm_variables();
    std::string error = build_network();
    if (error.empty() && shape.slurm) {
        error = start_slurm();
    }
    if (error.empty() && shape.ssh) {
        error = start_sshds();
    }
    return error;
}

std::string NetnsCluster::kill_node(int node) {
    const std::vector<pid_t> pids = namespace_pids(node_namespace(node));
    if (pids.empty()) {
        return "nothing runs on " + node_name(node);
    }
    for (const pid_t pid : pids) {
        kill(pid, SIGKILL);
    }
    return "";
}

std::string NetnsCluster::cut_off(int node) {
    const std::string table = "cut" + std::to_string(node);
    const std::string rules = folder_ + "/" + table + ".nft";
    const std::string between =
        "ip saddr " + controller_address() + " ip daddr " + node_address(node);
    const std::string back = "ip saddr " + node_address(node) + " ip daddr " + controller_address();
    write_file(rules, "table bridge " + table + " {\n  chain forward {\n    type filter hook " +
                          "forward priority 0; policy accept;\n    " + between + " drop\n    " +
                          back + " drop\n  }\n}\n");
    const CommandRun run =
        run_command("/usr/bin/nsenter",
                    {"--net=/run/netns/" + namespace_name("hub"), "/usr/sbin/nft", "-f", rules});
    if (run.status != 0) {
        return "nft: " + run.err;
    }
    cut_nodes_.push_back(node);
    return "";
}

std::string NetnsCluster::reconnect(int node) {
    const CommandRun run = run_command(
        "/usr/bin/nsenter", {"--net=/run/netns/" + namespace_name("hub"), "/usr/sbin/nft", "delete",
                             "table", "bridge", "cut" + std::to_string(node)});
    if (run.status != 0) {
        return "nft: " + run.err;
    }
    cut_nodes_.erase(std::remove(cut_nodes_.begin(), cut_nodes_.end(), node), cut_nodes_.end());
    return "";
}

std::string NetnsCluster::slow_link(int node, int delay_ms, int jitter_ms) {
    // The node's port moves to a bridge of its own with tap A; vde_switch joins tap A, and
    // wirefilter carries its frames, late, to tap B on the main bridge.
    const std::string hub = namespace_name("hub");
    const std::string n = std::to_string(node);
    const std::string bridge = "slow" + n;
    const std::string tap_a = "ta" + n;
    const std::string tap_b = "tb" + n;
    const std::string error = ip_all({{"-n", hub, "link", "add", bridge, "type", "bridge"},
                                      {"-n", hub, "link", "set", bridge, "up"},
                                      {"-n", hub, "tuntap", "add", tap_a, "mode", "tap"},
                                      {"-n", hub, "tuntap", "add", tap_b, "mode", "tap"},
                                      {"-n", hub, "link", "set", tap_a, "master", bridge, "up"},
                                      {"-n", hub, "link", "set", tap_b, "master", "br0", "up"},
                                      {"-n", hub, "link", "set", "v" + n, "nomaster"},
                                      {"-n", hub, "link", "set", "v" + n, "master", bridge, "up"}});
    if (!error.empty()) {
        return error;
    }
    slow_nodes_.push_back(node);
    const std::string sockets = folder_ + "/vde" + n;
    const std::string in_hub = "--net=/run/netns/" + hub;
    const CommandRun hub_switch = run_command(
        "/usr/bin/nsenter", {in_hub, "/usr/bin/vde_switch", "--daemon", "--hub", "--tap", tap_a,
                             "--sock", sockets, "--pidfile", sockets + ".pid"});
    if (hub_switch.status != 0) {
        return "vde_switch: " + hub_switch.err;
    }
    const CommandRun filter = run_command(
        "/usr/bin/nsenter", {in_hub, "/usr/bin/wirefilter", "-v", sockets + ":tap://" + tap_b, "-d",
                             std::to_string(delay_ms) + "+" + std::to_string(jitter_ms), "--daemon",
                             "--pidfile", sockets + "-filter.pid"});
    if (filter.status != 0) {
        return "wirefilter: " + filter.err;
    }
    // Each writes its pid file once it has gone to the background.
    const bool both_run = wait_until([&] {
        return background_daemon(sockets + ".pid", "/usr/bin/vde_switch") > 0 &&
               background_daemon(sockets + "-filter.pid", "/usr/bin/wirefilter") > 0;
    });
    return both_run ? "" : "vde_switch or wirefilter does not run: see " + folder_;
}

std::string NetnsCluster::freeze(int node) {
    signal_namespace(node_namespace(node), SIGSTOP);
    return "";
}

std::string NetnsCluster::thaw(int node) {
    signal_namespace(node_namespace(node), SIGCONT);
    return "";
}

void NetnsCluster::stop() {
    if (tag_.empty()) {
        return;
    }
    for (int node = 1; node <= shape_.nodes; ++node) {
        thaw(node);
    }
    for (auto daemon = daemons_.rbegin(); daemon != daemons_.rend(); ++daemon) {
        stop_child(daemon->pid);
    }
    daemons_.clear();
    for (const int node : slow_nodes_) {
        const std::string sockets = folder_ + "/vde" + std::to_string(node);
        stop_background_daemon(sockets + "-filter.pid", "/usr/bin/wirefilter");
        stop_background_daemon(sockets + ".pid", "/usr/bin/vde_switch");
    }
    slow_nodes_.clear();
    for (const int node : cut_nodes_) {
        reconnect(node);
    }
    cut_nodes_.clear();
    // What is left (job steps, the study, the sessions of sshd) goes with its namespace.
    for (auto name = namespaces_.rbegin(); name != namespaces_.rend(); ++name) {
        remove_namespace(*name);
    }
    namespaces_.clear();
    unsetenv("SLURM_CONF");
    remove_tree(folder_);
    std::error_code ignored;
    fs::remove(record_, ignored);
    folder_.clear();
    tag_.clear();
}
