/*
 * Runs a program in a child process, feeds it input and collects what it writes, with file helpers
 * for the tests around it. The parent prepares pipes, environment and argument arrays, then forks.
 * The child rearranges its descriptors and execs, while the parent serves the pipes from one poll
 * loop until both outputs end or the deadline passes, and then reaps the child. Failures surface
 * as values: an untouched ProgramRun, an empty string or an empty list.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Setting the descriptor to -1 makes a second call harmless, so the cleanup paths may overlap.
void close_if_open(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// The environment of the child: ours, with the fixed clock and the sanitizer settings.
std::vector<std::string> child_environment(const ProgramOptions& options) {
    std::vector<std::string> environment = {
        "FIXED_TIME=" + std::to_string(options.fixed_time),
        std::string("LD_PRELOAD=") + FIXED_CLOCK_PATH,
        // A sanitizer runtime must not object to the clock library coming first, and its own
        // exit statuses keep a report apart from the program's refusal status 1.
        "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:exitcode=86",
        "UBSAN_OPTIONS=print_stacktrace=1:exitcode=87",
    };
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        // Including the equals sign compares whole names: an inherited PATH is not taken as
        // replaced by an entry PATH_X=1. Inherited variables lose to entries already in the list.
        const bool replaced =
            std::any_of(environment.begin(), environment.end(), [&name](const std::string& set) {
                return set.compare(0, name.size() + 1, name + "=") == 0;
            });
        if (!replaced) {
            environment.push_back(entry);
        }
    }
    return environment;
}

// Between fork and exec only async-signal-safe calls: other threads may hold any lock.
[[noreturn]] void exec_child(const char* program, char* const* argv, char* const* environment,
                             const ProgramOptions& options, int in_read, int out_write,
                             int err_write) {
    // An ignored signal stays ignored across exec, so the parent's SIG_IGN has to be undone here.
    signal(SIGPIPE, SIG_DFL);
    const unsigned nobody = 65534;
    // The group goes first, because after setuid the process may no longer change it. A failed
    // drop exits with 126 instead of running the program as root.
    if (options.drop_root && geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) {
        _exit(126);
    }
    if (options.address_space_limit > 0) {
        // Soft and hard limit are equal, so an unprivileged program cannot raise its own limit; it
        // survives the exec.
        const rlimit limit = {static_cast<rlim_t>(options.address_space_limit),
                              static_cast<rlim_t>(options.address_space_limit)};
        setrlimit(RLIMIT_AS, &limit);
    }
    dup2(in_read, STDIN_FILENO);
    if (!options.stdout_path.empty()) {
        // The file has to exist, as there is no O_CREAT. A relative path is resolved before the
        // chdir below, so against the caller's directory.
        out_write = open(options.stdout_path.c_str(), O_WRONLY);
    }
    // The pipe ends are close-on-exec but their dup2 copies are not, so the program keeps the
    // copies and loses the originals.
    dup2(out_write, STDOUT_FILENO);
    dup2(err_write, STDERR_FILENO);
    if (chdir(options.working_directory.c_str()) != 0) {
        _exit(127);
    }
    // There is no PATH search, and a relative program path is resolved from the new working
    // directory.
    execve(program, argv, environment);
    _exit(127);
}

}  // namespace

ProgramRun run_program_with_input(const std::string& program, const std::string& input,
                                  const ProgramOptions& options) {
    signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    const auto close_pipes = [&] {
        for (int* pipe_ends : {in_pipe, out_pipe, err_pipe}) {
            close_if_open(pipe_ends[0]);
            close_if_open(pipe_ends[1]);
        }
    };
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0) {
        close_pipes();  // a failed pipe2 leaves its pair unset; the ones before are open
        return {};
    }
    // Everything that allocates happens before the fork. The pointer arrays refer into these
    // strings, which must stay unchanged until the child has called exec.
    const std::vector<std::string> environment = child_environment(options);
    std::vector<char*> environment_pointers;
    for (const std::string& entry : environment) {
        environment_pointers.push_back(const_cast<char*>(entry.c_str()));
    }
    environment_pointers.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : options.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        exec_child(program.c_str(), argv.data(), environment_pointers.data(), options, in_pipe[0],
                   out_pipe[1], err_pipe[1]);
    }
    if (child < 0) {
        // Nothing to wait for: waitpid(-1) would reap another thread's child.
        close_pipes();
        return {};
    }
    // With its own copies of the write ends open, the parent would never read an end of file from
    // the child's outputs.
    close_if_open(in_pipe[0]);
    close_if_open(out_pipe[1]);
    close_if_open(err_pipe[1]);
    int to_child = in_pipe[1], from_out = out_pipe[0], from_err = err_pipe[0];
    // A blocking write of a long input could stall while the child itself waits for its output to
    // be read.
    fcntl(to_child, F_SETFL, O_NONBLOCK);

    ProgramRun run;
    std::size_t written = 0;
    bool input_done = input.empty();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.time_limit_seconds);
    while (from_out >= 0 || from_err >= 0) {
        pollfd fds[3];
        int count = 0;
        for (int fd : {from_out, from_err}) {
            if (fd >= 0) {
                fds[count++] = {fd, POLLIN, 0};
            }
        }
        // Closing the write end is what gives the child its end of input; empty input gets there
        // on the first pass.
        if (input_done && !options.keep_stdin_open) {
            close_if_open(to_child);
        }
        if (to_child >= 0 && !input_done) {
            fds[count++] = {to_child, POLLOUT, 0};
        }
        // Recomputed on every pass, so steady output cannot extend the deadline. Less than a full
        // millisecond truncates to 0 and counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        // An interrupted poll leaves revents unusable, so the pass starts over with the time that
        // is left.
        if (poll(fds, count, static_cast<int>(left.count())) < 0) {
            continue;
        }
        for (int k = 0; k < count; ++k) {
            // A hang-up is reported without being requested, hence the test for any event; the
            // read below then returns 0.
            if (fds[k].revents == 0) {
                continue;
            }
            if (fds[k].fd == to_child) {
                const ssize_t n = write(to_child, input.data() + written, input.size() - written);
                if (n > 0) {
                    written += static_cast<std::size_t>(n);
                }
                // A write may take just a part: of 100000 bytes, 65536 may go now and 34464 on a
                // later pass. An error also ends the feeding.
                input_done = n < 0 || written == input.size();
                continue;
            }
            char buffer[65536];
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            int& fd = fds[k].fd == from_out ? from_out : from_err;
            std::string& sink = fds[k].fd == from_out ? run.out : run.err;
            if (n > 0) {
                sink.append(buffer, static_cast<std::size_t>(n));
            } else {
                // End of file and read errors both set from_out or from_err to -1 through the
                // reference, which lets the loop end.
                close_if_open(fd);
            }
        }
    }
    // Comes before waitpid, so that a child still waiting on an input kept open sees it end.
    close_if_open(to_child);
    close_if_open(from_out);
    close_if_open(from_err);
    int status = 0;
    waitpid(child, &status, 0);
    // A run ended by SIGKILL keeps exit_status -1 and gets signal 9.
    if (WIFEXITED(status)) {
        run.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

std::string make_temporary_directory() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "gaminimize-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

std::string make_run_directory() {
    const std::string directory = make_temporary_directory();
    make_directory_tree(directory + "/plots/data");
    return directory;
}

// Missing parents are created too, and an existing directory is no error.
void make_directory_tree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
}

void remove_tree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::string& path, const std::string& content) {
    // The temporary stream is closed at the end of the statement, so the content is written out
    // before returning.
    std::ofstream(path, std::ios::binary) << content;
}

bool path_exists(const std::string& path) {
    // lstat does not follow links, so a dangling link counts as existing.
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> list_directory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ignored;
    // A directory that cannot be opened yields no entries; iteration order is unspecified, hence
    // the sort.
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b": empty lines stay, the final line end adds none.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string stream_text(double value) {
    std::ostringstream text;
    // Six significant digits by default: 1234567.0 becomes 1.23457e+06.
    text << value;
    return text.str();
}
