// gaminimize-study-cluster: the engines' side of gaminimize-study, started by it. It checks
// the hosts of a host file, gives the job-step command of a Slurm allocation, and submits and
// watches a study as one batch job.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts.h"
#include "slurm.h"

namespace {

const char* const kName = "gaminimize-study";
constexpr int kHostCheckSeconds = 20;

int usage_error(const std::string& message) {
    std::cerr << kName << ": " << message << std::endl;
    return 2;
}

void print_help() {
    std::cout
        << "Usage: gaminimize-study-cluster hosts FILE KEPT FAKETIME_LIBRARY WORKER PROGRAM...\n"
           "       gaminimize-study-cluster slurm-check\n"
           "       gaminimize-study-cluster step-tasks\n"
           "       gaminimize-study-cluster step-prefix\n"
           "       gaminimize-study-cluster submit NTASKS TIME PARTITION OUTPUT_STEM "
           "COMMAND...\n"
           "       gaminimize-study-cluster wait JOB OUTPUT_STEM STUDY FIRST_SEED RUNS "
           "SETTING...\n"
           "\n"
           "The engines' helper of gaminimize-study, started by it.\n"
           "\n"
           "  hosts        checks every host of the sshlogin FILE (reachable, the programs,\n"
           "               the worker and the clock library runnable at their paths), names\n"
           "               each host that fails in one line, writes the others to KEPT and\n"
           "               prints their number; status 2 when a line is malformed or no host\n"
           "               is left\n"
           "  slurm-check  status 2 and the package to install when Slurm's commands are\n"
           "               missing\n"
           "  step-tasks   the tasks of the Slurm allocation this runs in\n"
           "  step-prefix  the words that start one job as a job step, one per line\n"
           "  submit       submits COMMAND as one batch job (empty NTASKS, TIME, PARTITION:\n"
           "               the cluster's defaults) and prints the job id; its output goes to\n"
           "               OUTPUT_STEM.out and .err, '%j' standing for the job id\n"
           "  wait         watches the job with the progress bar of the study's runs, then\n"
           "               passes on its output and ends with its status\n"
           "\n"
           "Example: gaminimize-study-cluster hosts hosts.txt kept.txt \\\n"
           "  /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \\\n"
           "  /usr/local/bin/gaminimize-study-runner /usr/local/bin/gaminimize"
        << std::endl;
}

bool read_whole(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return !file.bad();
}

int check_host_file(const std::string& path, const std::string& kept_path, const HostNeeds& needs) {
    std::string text;
    if (!read_whole(path, text)) {
        return usage_error("--hosts: cannot read the host file '" + path + "'");
    }
    const HostFile file = parse_host_file(text);
    if (!file.error.empty()) {
        return usage_error("--hosts: " + path + ", " + file.error);
    }
    const std::vector<std::string> reasons = check_hosts(file.hosts, needs, kHostCheckSeconds);
    std::string kept;
    int kept_count = 0;
    for (std::size_t i = 0; i < file.hosts.size(); ++i) {
        if (reasons[i].empty()) {
            kept += file.hosts[i].line + "\n";
            ++kept_count;
        } else {
            std::cerr << kName << ": host '" << file.hosts[i].line << "' (line "
                      << file.hosts[i].line_number << ") left out: " << reasons[i] << std::endl;
        }
    }
    if (kept_count == 0) {
        return usage_error("--hosts: no host of " + path + " can run the study (see above)");
    }
    const std::string temporary = kept_path + ".tmp";
    std::ofstream out(temporary, std::ios::binary);
    out << kept;
    out.close();
    if (!out || std::rename(temporary.c_str(), kept_path.c_str()) != 0) {
        std::cerr << kName << ": cannot write " << kept_path << std::endl;
        return 1;
    }
    std::cout << kept_count << std::endl;
    return 0;
}

std::string with_job_id(const std::string& stem, const std::string& job) {
    std::string text = stem;
    for (auto at = text.find("%j"); at != std::string::npos; at = text.find("%j")) {
        text.replace(at, 2, job);
    }
    return text;
}

// Copies a file of the job to one of our streams; true when it was there.
bool pass_on(const std::string& path, std::ostream& stream) {
    std::string text;
    if (!read_whole(path, text)) {
        return false;
    }
    stream << text << std::flush;
    return true;
}

int watch_job(const std::string& job, const std::string& stem, const StudyRuns& study) {
    const JobEnd end = wait_for_job(job, study);
    const std::string out = with_job_id(stem, job) + ".out";
    const std::string err = with_job_id(stem, job) + ".err";
    pass_on(out, std::cout);
    pass_on(err, std::cerr);
    const std::string missing = describe_missing_runs(study);
    if (end.known && end.state == "COMPLETED" && end.exit_code == 0 && missing.empty()) {
        std::remove(out.c_str());
        std::remove(err.c_str());
        return 0;
    }
    std::string how = "has ended (Slurm no longer knows how)";
    if (end.known) {
        how = "ended " + end.state;
        if (end.state == "COMPLETED" || end.state == "FAILED") {
            how += " with exit code " + std::to_string(end.exit_code);
        }
    }
    std::cerr << kName << ": batch job " << job << " " << how << "; "
              << (missing.empty() ? "every run is in place" : missing) << "; its output is in "
              << out << " and " << err << "; run the same command again to complete it"
              << std::endl;
    return end.exit_code == 2 ? 2 : 1;
}

bool parse_whole(const char* text, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        print_help();
        return 0;
    }
    const std::string command = args.empty() ? "" : args[0];
    if (command == "hosts" && args.size() >= 6) {
        const HostNeeds needs = {{args.begin() + 5, args.end()}, args[4], args[3]};
        return check_host_file(args[1], args[2], needs);
    }
    if (command == "slurm-check" && args.size() == 1) {
        const std::string missing = missing_slurm_commands();
        return missing.empty() ? 0 : usage_error(missing);
    }
    if (command == "step-tasks" && args.size() == 1) {
        const long tasks =
            allocation_tasks(std::getenv("SLURM_NTASKS"), std::getenv("SLURM_JOB_CPUS_PER_NODE"));
        if (tasks < 1) {
            return usage_error(
                "--slurm: the allocation names no number of tasks "
                "(SLURM_NTASKS, SLURM_JOB_CPUS_PER_NODE); allocate with --ntasks");
        }
        std::cout << tasks << std::endl;
        return 0;
    }
    if (command == "step-prefix" && args.size() == 1) {
        for (const std::string& word : job_step_prefix()) {
            std::cout << word << "\n";
        }
        return 0;
    }
    if (command == "submit" && args.size() >= 6) {
        const BatchRequest request = {args[1], args[2], args[3]};
        const Submission submission =
            submit_batch_job({args.begin() + 5, args.end()}, request, args[4]);
        if (submission.job_id.empty()) {
            return usage_error("--slurm: sbatch refused the job: " + submission.error);
        }
        std::cout << submission.job_id << std::endl;
        return 0;
    }
    StudyRuns study;
    if (command == "wait" && args.size() >= 7 && parse_whole(argv[5], study.first_seed) &&
        parse_whole(argv[6], study.runs)) {
        study.runs_folder = args[3] + "/runs";
        study.settings.assign(args.begin() + 6, args.end());
        return watch_job(args[1], args[2], study);
    }
    std::cerr << "gaminimize-study-cluster: expected hosts, slurm-check, step-tasks, "
                 "step-prefix, submit or wait with their arguments (see --help)"
              << std::endl;
    return 2;
}
