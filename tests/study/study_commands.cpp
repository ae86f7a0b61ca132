#include "study_commands.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "program_runner.h"
#include "text.h"

namespace fs = std::filesystem;

const std::vector<std::string> kTinyRace = {"--objective",
                                            "1",
                                            "--runs",
                                            "10",
                                            "--population",
                                            "2,60",
                                            "--children",
                                            "2,30",
                                            "--generations",
                                            "10",
                                            "--race",
                                            "--race-first",
                                            "4",
                                            "--race-step",
                                            "2",
                                            "--no-pictures"};

int free_port() {
    const int socket_descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(socket_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(socket_descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    close(socket_descriptor);
    return ntohs(address.sin_port);
}

pid_t start_command(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& out_path, const std::string& err_path,
                    const std::string& directory) {
    const pid_t test = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        // A caller would signal -1 or its group: never go on without the process.
        perror("start_command: fork");
        std::abort();
    }
    if (pid == 0) {
        setpgid(0, 0);
        // Stopped with the test, also when the test is killed (a timeout) before its clean-up:
        // SIGTERM, so that a study or salloc still ends what it started.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != test) {
            _exit(126);
        }
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        const int input = open("/dev/null", O_RDONLY);
        const int output = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int error = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(input, 0);
        dup2(output, 1);
        dup2(error, 2);
        unsetenv("LD_PRELOAD");
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> with(std::vector<std::string> words,
                              const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

CommandRun run_command(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& directory) {
    const std::string folder = make_temporary_directory();
    CommandRun run;
    run.status =
        wait_for(start_command(program, arguments, folder + "/out", folder + "/err", directory));
    run.out = read_file(folder + "/out");
    run.err = read_file(folder + "/err");
    remove_tree(folder);
    return run;
}

CommandRun run_study(const std::vector<std::string>& arguments, const std::string& study,
                     const std::string& directory) {
    return run_command(study, arguments, directory);
}

std::map<std::string, std::string> result_files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && name != "joblog" && name != "study.txt" &&
            name != "index.html") {
            files[name] = read_file(entry.path());
        }
    }
    return files;
}

std::map<std::string, std::string> files_in(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = read_file(entry.path());
        }
    }
    return files;
}

std::vector<std::string> leftovers_in(const std::string& folder) {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos || name.rfind(".work-", 0) == 0) {
            left.push_back(entry.path().string());
        }
    }
    return left;
}

void wait_until_unlocked(const std::string& study) {
    const int descriptor = open((study + "/.lock").c_str(), O_RDONLY | O_CLOEXEC);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) != 0 &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (descriptor >= 0) {
        close(descriptor);
    }
}

std::vector<std::string> processes_naming(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string command_line = read_file(entry.path().string() + "/cmdline");
        if (command_line.find(folder) != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

std::size_t finished_runs(const std::string& study) {
    std::size_t count = 0;
    if (!fs::exists(study + "/runs")) {
        return 0;
    }
    for (const auto& entry : fs::recursive_directory_iterator(study + "/runs")) {
        count += entry.is_regular_file() && entry.path().filename().string()[0] != '.';
    }
    return count;
}

std::vector<std::string> clock_object_paths(const std::string& pid) {
    return {"/dev/shm/faketime_shm_" + pid, "/dev/shm/sem.faketime_sem_" + pid};
}

std::string own_clock_objects_removal() {
    return "rm -f " + join(clock_object_paths("$$"), " ");
}

std::string make_tools_folder(const std::string& folder, const std::string& line) {
    const std::string tools = folder + "/tools";
    make_directory_tree(tools);
    fs::copy_file(INSTALLED_STUDY_PATH, tools + "/gaminimize-study");
    fs::create_symlink(RUNNER_PATH, tools + "/gaminimize-study-runner");
    fs::create_symlink(SUMMARISER_PATH, tools + "/gaminimize-study-summarise");
    fs::create_symlink(LANDSCAPE_PATH, tools + "/gaminimize-landscape");
    fs::create_symlink(PAGE_PATH, tools + "/gaminimize-page");
    // The installed command finds its scripts in ../share/gaminimize/ beside its own folder.
    make_directory_tree(folder + "/share/gaminimize");
    fs::create_symlink(std::string(BUILD_TREE_PATH) + "/drawing",
                       folder + "/share/gaminimize/study");
    fs::create_symlink(std::string(BUILD_TREE_PATH) + "/report/pictures.gp",
                       folder + "/share/gaminimize/pictures.gp");
    // The script's clock objects are its own: stopped by a signal (scancel, GNU parallel's
    // wrapper on a lost host) it removes them, and before the program it hands them on to
    // nobody, so that the program makes its own and removes them when it ends (an inherited
    // pair libfaketime leaves, as under the host check, which knows no pid to remove).
    const std::string removal = own_clock_objects_removal();
    write_file(tools + "/gaminimize", "#!/bin/sh\necho $$ >>" + shell_quoted(tools + "/pids") +
                                          "\ntrap '" + removal + "; exit 143' TERM HUP INT\n" +
                                          line + removal + "; unset FAKETIME_SHARED; exec " +
                                          std::string(GAMINIMIZE_PATH) + "\n");
    fs::permissions(tools + "/gaminimize", fs::perms::owner_all);
    return tools;
}

std::string make_gate(const std::string& folder) {
    const std::string gate = folder + "/gate";
    make_directory_tree(gate + "/waiting");
    return gate;
}

std::string gate_line(const std::string& gate, long long open_below) {
    const std::string quoted = shell_quoted(gate);
    const std::string mark = quoted + "/waiting/$FAKETIME.$$";
    return "if [ \"${FAKETIME:-0}\" -gt " + std::to_string(open_below) + " ]; then : >" + mark +
           "; while [ ! -e " + quoted + "/open ] && [ -d " + quoted +
           " ]; do LD_PRELOAD= sleep 0.01; done; rm -f " + mark + "; fi\n";
}

void open_gate(const std::string& gate) {
    write_file(gate + "/open", "");
}

void remove_clock_objects_of_killed_runs(const std::string& tools) {
    std::istringstream pids(read_file(tools + "/pids"));
    for (pid_t pid = 0; pids >> pid;) {
        // Ended, or a zombie that nobody reaps: its parent, the worker, was killed with it.
        const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
        if (pid > 1 && (stat.empty() || stat.find(") Z ") != std::string::npos)) {
            for (const std::string& object : clock_object_paths(std::to_string(pid))) {
                std::error_code ignored;
                fs::remove(object, ignored);
            }
        }
    }
}

bool wait_for_waiting_runs(const std::string& gate, std::size_t count) {
    return wait_until([&] { return list_directory(gate + "/waiting").size() >= count; });
}

bool wait_until(const std::function<bool()>& condition) {
    return wait_until(condition, std::chrono::seconds(60));
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds most) {
    const auto give_up = std::chrono::steady_clock::now() + most;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
