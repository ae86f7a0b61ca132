#include "slurm.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "progress.h"

namespace {

struct Captured {
    int status = -1;
    std::string out;
};

// Runs argv (found on the PATH) with no standard input; its standard error is kept with its
// output when with_errors is set, and otherwise goes where ours goes.
Captured capture(const std::vector<std::string>& argv, bool with_errors) {
    Captured result;
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        ::dup2(input, 0);
        ::dup2(pipe_ends[1], 1);
        if (with_errors) {
            ::dup2(pipe_ends[1], 2);
        }
        ::close(pipe_ends[0]);
        std::vector<char*> arguments;
        for (const std::string& argument : argv) {
            arguments.push_back(const_cast<char*>(argument.c_str()));
        }
        arguments.push_back(nullptr);
        ::execvp(arguments[0], arguments.data());
        _exit(127);
    }
    ::close(pipe_ends[1]);
    if (pid < 0) {
        ::close(pipe_ends[0]);
        return result;
    }
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            break;
        }
        result.out.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

bool on_path(const std::string& command) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + command;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

// The value of KEY=value in scontrol's one-line record.
std::string record_field(const std::string& record, const std::string& key) {
    std::istringstream words(record);
    for (std::string word; words >> word;) {
        if (word.rfind(key + "=", 0) == 0) {
            return word.substr(key.size() + 1);
        }
    }
    return "";
}

bool report_present(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

}  // namespace

std::string missing_slurm_commands() {
    for (const char* command : {"sbatch", "srun", "squeue", "scontrol"}) {
        if (!on_path(command)) {
            return std::string("--slurm: Slurm's command ") + command +
                   " cannot be found; install the Debian package slurm-client";
        }
    }
    return "";
}

bool inside_allocation() {
    const char* job = std::getenv("SLURM_JOB_ID");
    return job != nullptr && *job != '\0';
}

long allocation_tasks(const char* ntasks, const char* cpus_per_node) {
    if (ntasks != nullptr && *ntasks != '\0') {
        char* end = nullptr;
        const long tasks = std::strtol(ntasks, &end, 10);
        return *end == '\0' && tasks > 0 ? tasks : 0;
    }
    if (cpus_per_node == nullptr) {
        return 0;
    }
    // "CPUS[(xNODES)],...": each group is CPUS on each of NODES nodes.
    long total = 0;
    std::istringstream groups(cpus_per_node);
    for (std::string group; std::getline(groups, group, ',');) {
        char* end = nullptr;
        const long cpus = std::strtol(group.c_str(), &end, 10);
        long nodes = 1;
        if (std::strncmp(end, "(x", 2) == 0) {
            nodes = std::strtol(end + 2, &end, 10);
            if (*end != ')') {
                return 0;
            }
            ++end;
        }
        if (*end != '\0' || cpus <= 0 || nodes <= 0) {
            return 0;
        }
        total += cpus * nodes;
    }
    return total;
}

std::vector<std::string> job_step_prefix() {
    // --exclusive: each step gets CPUs of its own (and waits for them); --mem=0: a step may use
    // the job's memory without holding it from the other steps; --quiet: no notes per step.
    return {"srun", "--exclusive", "--ntasks=1", "--nodes=1", "--mem=0", "--quiet"};
}

Submission submit_batch_job(const std::vector<std::string>& command, const BatchRequest& request,
                            const std::string& output_stem) {
    Submission submission;
    // sbatch copies the script when the job is submitted; the command comes as its arguments,
    // so no part of it is ever read as shell text.
    char script[] = "/tmp/gaminimize-study-job-XXXXXX";
    const int descriptor = ::mkstemp(script);
    const std::string text = "#!/bin/sh\nexec \"$@\"\n";
    if (descriptor < 0 ||
        ::write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        submission.error = std::string("cannot write the batch script: ") + std::strerror(errno);
        return submission;
    }
    ::close(descriptor);
    std::vector<std::string> argv = {"sbatch", "--parsable", "--job-name=gaminimize-study",
                                     "--output=" + output_stem + ".out",
                                     "--error=" + output_stem + ".err"};
    if (!request.ntasks.empty()) {
        argv.push_back("--ntasks=" + request.ntasks);
    }
    if (!request.time.empty()) {
        argv.push_back("--time=" + request.time);
    }
    if (!request.partition.empty()) {
        argv.push_back("--partition=" + request.partition);
    }
    argv.push_back(script);
    argv.insert(argv.end(), command.begin(), command.end());
    const Captured submitted = capture(argv, true);
    ::unlink(script);
    // --parsable prints "ID" or "ID;CLUSTER".
    const std::string line = first_line(submitted.out);
    const std::string id = line.substr(0, line.find(';'));
    if (submitted.status == 0 && !id.empty() &&
        id.find_first_not_of("0123456789") == std::string::npos) {
        submission.job_id = id;
    } else {
        submission.error =
            line.empty() ? "sbatch ended with status " + std::to_string(submitted.status) : line;
    }
    return submission;
}

// One listing per setting, not one look-up per run: the watcher counts often.
long long finished_runs(const StudyRuns& study) {
    long long count = 0;
    for (const std::string& setting : study.settings) {
        DIR* folder = ::opendir((study.runs_folder + "/" + setting).c_str());
        if (folder == nullptr) {
            continue;
        }
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (!name.empty() && name.size() < 12 &&
                name.find_first_not_of("0123456789") == std::string::npos) {
                const long long seed = std::atoll(name.c_str());
                count += seed >= study.first_seed && seed < study.first_seed + study.runs;
            }
        }
        ::closedir(folder);
    }
    return count;
}

std::string describe_missing_runs(const StudyRuns& study) {
    long long missing = 0;
    std::string first;
    for (const std::string& setting : study.settings) {
        for (long long seed = study.first_seed; seed < study.first_seed + study.runs; ++seed) {
            if (!report_present(study.runs_folder + "/" + setting + "/" + std::to_string(seed))) {
                if (missing++ == 0) {
                    first = "setting " + setting + ", seed " + std::to_string(seed);
                }
            }
        }
    }
    if (missing == 0) {
        return "";
    }
    const long long total = static_cast<long long>(study.settings.size()) * study.runs;
    return std::to_string(missing) + " of " + std::to_string(total) +
           " runs are missing (first: " + first + ")";
}

JobEnd wait_for_job(const std::string& job_id, const StudyRuns& study) {
    const long long total = static_cast<long long>(study.settings.size()) * study.runs;
    ProgressBar progress(finished_runs(study), total);
    // Once the job has left the queue squeue prints nothing, or refuses the id when the job
    // has aged out of the controller's memory; other errors (a busy controller) pass.
    for (int errors = 0; errors < 60;) {
        const Captured queued =
            capture({"squeue", "--noheader", "--jobs=" + job_id, "--format=%T"}, true);
        if (queued.status == 0 && first_line(queued.out).empty()) {
            break;
        }
        if (queued.status != 0) {
            if (queued.out.find("Invalid job id") != std::string::npos) {
                break;
            }
            ++errors;
        }
        progress.update(finished_runs(study));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    progress.update(finished_runs(study));
    progress.finish();
    JobEnd end;
    const Captured shown = capture({"scontrol", "--oneliner", "show", "job", job_id}, true);
    end.state = record_field(shown.out, "JobState");
    const std::string exit_code = record_field(shown.out, "ExitCode");
    end.known = shown.status == 0 && !end.state.empty();
    end.exit_code = std::atoi(exit_code.substr(0, exit_code.find(':')).c_str());
    return end;
}
