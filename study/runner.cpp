// The two ends of a study's runs. "run" starts one program per seed under a fixed clock and
// writes each report, framed, to standard output; it runs on any host that GNU parallel
// reaches. "store" reads those frames on the study's own machine and files every finished
// report under its final name. One process per batch of runs keeps the cost around a run low.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "progress.h"

extern char** environ;

namespace {

int usage_error(const std::string& message) {
    std::cerr << "gaminimize-study-runner: " << message << " (see --help)" << std::endl;
    return 2;
}

void print_help() {
    std::cout
        << "Usage: gaminimize-study-runner run FAKETIME_LIBRARY PROGRAM SETTING OBJECTIVE N M G "
           "SEEDS\n"
        << "       gaminimize-study-runner store RUNS_FOLDER DONE TOTAL\n"
        << "\n"
        << "The worker of gaminimize-study, started by it through GNU parallel.\n"
        << "\n"
        << "  run    runs PROGRAM (an absolute path) once per seed of the comma-separated\n"
        << "         SEEDS, answering its dialogue with OBJECTIVE, N, M and G, with the clock\n"
        << "         fixed at the seed by preloading FAKETIME_LIBRARY, in an empty temporary\n"
        << "         folder; each report goes to standard output between the lines\n"
        << "         '@run SETTING SEED' and '@done SETTING SEED STATUS' (STATUS: the exit\n"
        << "         status, or minus the signal that ended the program)\n"
        << "  store  reads such frames from standard input and writes each finished report\n"
        << "         to RUNS_FOLDER/SETTING/SEED, naming every failed run on standard error;\n"
        << "         DONE of TOTAL runs were finished before (for the progress bar)\n"
        << "\n"
        << "Example: printf '' | gaminimize-study-runner run \\\n"
        << "  /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 /usr/local/bin/gaminimize \\\n"
        << "  o0-gaminimize-n200-m100-g40 0 200 100 40 1,2,3 | gaminimize-study-runner store runs "
           "0 3"
        << std::endl;
}

bool parse_count(const char* text, long long& value) {
    if (*text == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= 0;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// The caller's environment with the clock variables set for one seed.
std::vector<std::string> clock_environment(const std::string& library, const std::string& seed) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("LD_PRELOAD=", 0) != 0 && text.rfind("FAKETIME=", 0) != 0 &&
            text.rfind("FAKETIME_FMT=", 0) != 0) {
            environment.push_back(text);
        }
    }
    environment.push_back("LD_PRELOAD=" + library);
    environment.push_back("FAKETIME_FMT=%s");
    environment.push_back("FAKETIME=" + seed);
    return environment;
}

struct RunResult {
    std::string report;
    int status = 0;  // exit status, or minus the signal
};

bool write_all(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Reads a whole in-memory file from its start.
std::string read_memory_file(int descriptor) {
    std::string content;
    char buffer[65536];
    off_t offset = 0;
    while (true) {
        const ssize_t count = ::pread(descriptor, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(count));
        offset += count;
    }
}

// Starts the program with the dialogue as its standard input and its standard output in
// memory files: the program flushes every line, and a file takes that far more cheaply than
// a pipe whose reader wakes for each line.
RunResult run_once(const std::string& program, const std::string& dialogue,
                   std::vector<std::string> environment) {
    RunResult result;
    const int input = ::memfd_create("dialogue", MFD_CLOEXEC);
    const int output = ::memfd_create("report", MFD_CLOEXEC);
    if (input < 0 || output < 0 || !write_all(input, dialogue) ||
        ::lseek(input, 0, SEEK_SET) != 0) {
        result.status = 126;
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    std::vector<char*> arguments = {const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> variables;
    for (std::string& entry : environment) {
        variables.push_back(entry.data());
    }
    variables.push_back(nullptr);
    // The worker ignores SIGPIPE (its reader may go away); the program gets the default back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes,
                                    arguments.data(), variables.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input);
    if (spawned != 0) {
        ::close(output);
        result.status = 127;
        return result;
    }
    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
    result.report = read_memory_file(output);
    ::close(output);
    return result;
}

int run_batch(char** argv) {
    const std::string library = argv[0];
    const std::string program = argv[1];
    const std::string setting = argv[2];
    const std::string dialogue =
        std::string(argv[3]) + "\n" + argv[4] + "\n" + argv[5] + "\n" + argv[6] + "\n";
    const std::vector<std::string> seeds = split(argv[7], ',');
    // An empty folder of its own, so that no run finds a plots/data/ to write into.
    char folder[] = "/tmp/gaminimize-study-XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0) {
        std::cerr << "gaminimize-study-runner: cannot make a temporary folder: "
                  << std::strerror(errno) << std::endl;
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    bool all_finished = true;
    for (const std::string& seed : seeds) {
        const RunResult result = run_once(program, dialogue, clock_environment(library, seed));
        std::string frame = "@run " + setting + " " + seed + "\n" + result.report;
        if (!result.report.empty() && result.report.back() != '\n') {
            frame += '\n';
        }
        frame += "@done " + setting + " " + seed + " " + std::to_string(result.status) + "\n";
        if (!write_all(1, frame)) {
            all_finished = false;
            break;
        }
        all_finished = all_finished && result.status == 0;
    }
    ::chdir("/");
    ::rmdir(folder);
    return all_finished ? 0 : 1;
}

std::string describe_status(int status) {
    if (status < 0) {
        return "killed by signal " + std::to_string(-status);
    }
    if (status == 127) {
        return "the program could not be started (exit status 127)";
    }
    return "exit status " + std::to_string(status);
}

// Writes the report under a temporary name and moves it into place.
bool file_report(const std::string& runs, const std::string& setting, const std::string& seed,
                 const std::string& report) {
    const std::string folder = runs + "/" + setting;
    ::mkdir(folder.c_str(), 0777);
    const std::string final_name = folder + "/" + seed;
    const std::string temporary = folder + "/." + seed + ".tmp";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (descriptor < 0) {
        return false;
    }
    const bool written = write_all(descriptor, report);
    return ::close(descriptor) == 0 && written &&
           ::rename(temporary.c_str(), final_name.c_str()) == 0;
}

// A frame that breaks off (a lost host) is dropped when the next one starts. A job retried
// on another host sends again the runs it finished before it broke off; they count once.
int store_frames(const std::string& runs, long long done, long long total) {
    ProgressBar progress(done, total);
    std::set<std::string> stored;
    bool all_stored = true;
    bool in_frame = false;
    std::string header;
    std::string report;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("@run ", 0) == 0) {
            in_frame = true;
            header = line.substr(5);
            report.clear();
        } else if (line.rfind("@done ", 0) == 0 && in_frame) {
            in_frame = false;
            const std::vector<std::string> fields = split(line.substr(6), ' ');
            if (fields.size() != 3 || fields[0] + " " + fields[1] != header) {
                continue;
            }
            const int status = std::atoi(fields[2].c_str());
            if (stored.count(header) != 0) {
                continue;
            }
            if (status != 0) {
                std::cerr << "gaminimize-study: run failed: setting " << fields[0] << ", seed "
                          << fields[1] << ": " << describe_status(status) << std::endl;
                all_stored = false;
            } else if (!file_report(runs, fields[0], fields[1], report)) {
                std::cerr << "gaminimize-study: cannot write " << runs << "/" << fields[0] << "/"
                          << fields[1] << ": " << std::strerror(errno) << std::endl;
                all_stored = false;
            } else {
                stored.insert(header);
            }
            progress.advance();
        } else if (in_frame) {
            report += line;
            report += '\n';
        }
    }
    progress.finish();
    return all_stored ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        print_help();
        return 0;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "run" && argc == 10) {
        return run_batch(argv + 2);
    }
    long long done = 0;
    long long total = 0;
    if (command == "store" && argc == 5 && parse_count(argv[3], done) &&
        parse_count(argv[4], total)) {
        std::ios::sync_with_stdio(false);
        return store_frames(argv[2], done, total);
    }
    return usage_error("expected 'run' with 8 arguments or 'store RUNS_FOLDER DONE TOTAL'");
}
