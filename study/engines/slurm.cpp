#include "slurm.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine.h"
#include "folder.h"
#include "front.h"
#include "numbers.h"
#include "process.h"
#include "progress.h"
#include "text.h"
#include "whole_file.h"

namespace {

struct Captured {
    int status = -1;
    std::string out;
};

// Runs argv with its standard error kept with its output.
Captured capture(const std::vector<std::string>& argv) {
    Captured result;
    result.status = capture_process(argv, result.out, true);
    return result;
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

// Whether Slurm started the job before and requeued it: it counts the job's restarts.
bool was_requeued(const std::string& job_id) {
    const Captured shown = capture({"scontrol", "--oneliner", "show", "job", job_id});
    const std::string restarts = record_field(shown.out, "Restarts");
    return !restarts.empty() && restarts != "0";
}

// The request as sbatch's options; an empty value is left out.
std::vector<std::string> request_options(const BatchRequest& request) {
    std::vector<std::string> options;
    if (!request.ntasks.empty()) {
        options.push_back("--ntasks=" + request.ntasks);
    }
    if (!request.time.empty()) {
        options.push_back("--time=" + request.time);
    }
    if (!request.partition.empty()) {
        options.push_back("--partition=" + request.partition);
    }
    return options;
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
    long long tasks = 0;
    if (ntasks != nullptr && *ntasks != '\0') {
        return read_whole(ntasks, 1, kLargestWhole, tasks) ? tasks : 0;
    }
    if (cpus_per_node == nullptr) {
        return 0;
    }
    // "CPUS[(xNODES)],...": each group is CPUS on each of NODES nodes.
    for (const std::string& group : split(cpus_per_node, ',')) {
        const std::size_t nodes_at = group.find("(x");
        long long cpus = 0;
        long long nodes = 1;
        if (!read_whole(group.substr(0, nodes_at), 1, kLargestWhole, cpus) ||
            (nodes_at != std::string::npos &&
             (group.back() != ')' ||
              !read_whole(group.substr(nodes_at + 2, group.size() - nodes_at - 3), 1, kLargestWhole,
                          nodes)))) {
            return 0;
        }
        tasks += cpus * nodes;
    }
    return tasks;
}

bool inside_job_step() {
    const char* step = std::getenv("SLURM_STEP_ID");
    if (step == nullptr || *step == '\0') {
        return false;
    }
    // The batch script and the extern step have ids past the last one of an ordinary step.
    long long id = 0;
    return read_whole(step, 0, 0xFFFFFEFF, id);
}

std::vector<std::string> job_step_prefix(bool inside_step) {
    // --exclusive: each step gets CPUs of its own (and waits for them, so it would wait for
    // ever for those of the step the study runs in: there --overlap); --mem=0: a step may use
    // the job's memory without holding it from the other steps; --quiet: no notes per step.
    return {"srun",       inside_step ? "--overlap" : "--exclusive",
            "--ntasks=1", "--nodes=1",
            "--mem=0",    "--quiet"};
}

std::string batch_refusal(const BatchRequest& request) {
    std::vector<std::string> argv = {"sbatch", "--test-only", "--job-name=gaminimize-study"};
    const std::vector<std::string> options = request_options(request);
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"--wrap", "true"});
    const Captured tested = capture(argv);
    if (tested.status == 0) {
        return "";
    }
    // sbatch may print notes before its refusal, which comes last.
    std::string refusal;
    std::istringstream lines(tested.out);
    for (std::string line; std::getline(lines, line);) {
        if (!first_line(line).empty()) {
            refusal = first_line(line);
        }
    }
    if (refusal.empty()) {
        refusal = "sbatch --test-only ended with status " + std::to_string(tested.status);
    }
    return refusal;
}

Submission submit_batch_job(const std::vector<std::string>& command, const BatchRequest& request,
                            const std::string& output_stem) {
    Submission submission;
    // sbatch copies the script when the job is submitted; the command comes as its arguments,
    // so no part of it is ever read as shell text.
    std::string script = temporary_folder() + "/gaminimize-study-job-XXXXXX";
    const int descriptor = ::mkstemp(script.data());
    const std::string text = "#!/bin/sh\nexec \"$@\"\n";
    const bool written = descriptor >= 0 && write_all(descriptor, text);
    const int error = errno;
    if (descriptor >= 0) {
        ::close(descriptor);
        if (!written) {
            ::unlink(script.c_str());
        }
    }
    if (!written) {
        submission.error = std::string("cannot write the batch script: ") + std::strerror(error);
        return submission;
    }
    std::vector<std::string> argv = {"sbatch", "--parsable", "--job-name=gaminimize-study",
                                     "--output=" + output_stem + ".out",
                                     "--error=" + output_stem + ".err"};
    const std::vector<std::string> options = request_options(request);
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(script);
    argv.insert(argv.end(), command.begin(), command.end());
    const Captured submitted = capture(argv);
    ::unlink(script.c_str());
    // --parsable prints "ID" or "ID;CLUSTER".
    const std::string line = first_line(submitted.out);
    const std::string id = line.substr(0, line.find(';'));
    if (submitted.status == 0 && all_digits(id)) {
        submission.job_id = id;
    } else {
        submission.error =
            line.empty() ? "sbatch ended with status " + std::to_string(submitted.status) : line;
    }
    return submission;
}

std::string job_output_stem(const std::string& output_stem, const std::string& job_id) {
    std::string stem = output_stem;
    for (auto at = stem.find("%j"); at != std::string::npos; at = stem.find("%j", at)) {
        stem.replace(at, 2, job_id);
    }
    return stem;
}

// One listing per setting, not one read per report: the watcher counts often.
long long finished_runs(const StudyRuns& study) {
    long long count = 0;
    for (const std::string& setting : study.settings) {
        for (long long seed : report_seeds(setting_reports_path(study.runs_folder, setting))) {
            count += seed >= study.first_seed && seed < study.first_seed + study.runs;
        }
    }
    return count;
}

bool reason_never_starts(const std::string& reason) {
    // Each a limit or a configuration the request exceeds, not a passing state of the queue.
    static const std::vector<std::string> never = {"PartitionConfig",
                                                   "PartitionNodeLimit",
                                                   "PartitionTimeLimit",
                                                   "ReqNodeNotAvail",
                                                   "BadConstraints",
                                                   "InvalidAccount",
                                                   "InvalidQOS",
                                                   "AssocMaxCpuPerJobLimit",
                                                   "AssocMaxNodePerJobLimit",
                                                   "AssocMaxWallDurationPerJobLimit",
                                                   "QOSMaxCpuPerJobLimit",
                                                   "QOSMaxNodePerJobLimit",
                                                   "QOSMaxWallDurationPerJobLimit"};
    for (const std::string& word : never) {
        if (reason.rfind(word, 0) == 0) {
            return true;
        }
    }
    return false;
}

JobEnd wait_for_job(const std::string& job_id, const StudyRuns& study) {
    const long long total = static_cast<long long>(study.settings.size()) * study.runs;
    ProgressBar progress(finished_runs(study), total);
    // Once the job has left the queue squeue prints nothing, or refuses the id when the job
    // has aged out of the controller's memory; other errors (a busy controller) pass.
    JobEnd end;
    for (int errors = 0; errors < 60;) {
        const Captured queued =
            capture({"squeue", "--noheader", "--jobs=" + job_id, "--format=%T %r"});
        const std::string line = first_line(queued.out);
        if (queued.status == 0 && line.empty()) {
            break;
        }
        const std::string reason = line.substr(line.find(' ') + 1);
        if (queued.status == 0 && line.rfind("PENDING ", 0) == 0 && reason_never_starts(reason)) {
            end.requeued = was_requeued(job_id);
            capture({"scancel", job_id});
            end.never_starts = reason;
            break;
        }
        if (queued.status == 0) {
            progress.note(line.rfind("PENDING ", 0) == 0 ? "queued: " + reason : "");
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
    const Captured shown = capture({"scontrol", "--oneliner", "show", "job", job_id});
    end.state = record_field(shown.out, "JobState");
    const std::string exit_code = record_field(shown.out, "ExitCode");
    end.known = shown.status == 0 && !end.state.empty();
    long long code = 0;  // 0 unless Slurm tells it
    read_whole(exit_code.substr(0, exit_code.find(':')), 0, 255, code);
    end.exit_code = static_cast<int>(code);
    return end;
}

namespace {

// The text of the option NAME, or "" when it was not given.
std::string given_text(const StudyOptions& options, std::string_view name) {
    const OptionValue* value = engine_option(options, name);
    return value != nullptr ? value->text : "";
}

BatchRequest batch_request(const StudyOptions& options) {
    return {given_text(options, "slurm-ntasks"), given_text(options, "slurm-time"),
            given_text(options, "slurm-partition")};
}

// Submits the study as one batch job of the same command and, unless --no-wait, watches it
// to its end: its output passed on, its status returned.
int submit_study(const EngineStudy& study) {
    const StudyOptions& options = study.options;
    const BatchRequest batch = batch_request(options);
    std::error_code error;
    std::vector<std::string> command = {
        std::filesystem::read_symlink("/proc/self/exe", error).string()};
    command.insert(command.end(), study.arguments.begin(), study.arguments.end());
    const std::string stem = absolute_path("gaminimize-study-%j");
    const Submission submission = submit_batch_job(command, batch, stem);
    if (submission.job_id.empty()) {
        usage_error("--slurm: sbatch refused the job: " + submission.error);
    }
    const std::string job = submission.job_id;
    const std::string out = job_output_stem(stem, job) + ".out";
    const std::string err = job_output_stem(stem, job) + ".err";
    say("submitted batch job " + job + "; its output goes to " + out + " and .err");
    if (engine_option(options, "no-wait") != nullptr) {
        std::cout << job << std::endl;
        return 0;
    }
    StudyRuns runs = {folder_path(study.out, kRunsFolder), {}, options.first_seed, options.runs};
    for (const Setting& setting : study.settings) {
        runs.settings.push_back(setting_id(setting));
    }
    const JobEnd end = wait_for_job(job, runs);
    if (!end.never_starts.empty() && !end.requeued) {
        say("batch job " + job + " can never start as asked (Slurm says " + end.never_starts +
            "); it was cancelled");
        return 2;
    }
    std::cout << read_text(out) << std::flush;
    std::cerr << read_text(err) << std::flush;
    // A race's runs still to do are known only from its looks: its job's status tells.
    const std::vector<MissingRuns> missing =
        options.race
            ? std::vector<MissingRuns>()
            : runs_to_do(study.out, study.settings, options.first_seed, last_seed(options));
    if (end.known && end.state == "COMPLETED" && end.exit_code == 0 && missing.empty()) {
        ::unlink(out.c_str());
        ::unlink(err.c_str());
        return 0;
    }
    std::string how = "has ended (Slurm no longer knows how)";
    if (end.requeued) {
        how = "was requeued after a failure and cannot start again (Slurm says " +
              end.never_starts + "); it was cancelled";
    } else if (end.known) {
        how = "ended " + end.state;
        if (end.state == "COMPLETED" || end.state == "FAILED") {
            how += " with exit code " + std::to_string(end.exit_code);
        }
    }
    const std::string left = options.race      ? "the race may not be over"
                             : missing.empty() ? "every run is in place"
                                               : missing_runs_text(study.settings, missing);
    say("batch job " + job + " " + how + "; " + left + "; its output is in " + out + " and " + err +
        "; run the same command again to complete it");
    return end.exit_code == 2 ? 2 : 1;
}

// Inside an allocation the study runs as its job steps, as many at a time as it has tasks;
// outside one it submits itself.
class SlurmEngine : public Engine {
  public:
    EnginePlan plan(const EngineStudy& study) override {
        EnginePlan plan;
        plan.refusal = missing_slurm_commands();
        if (!plan.refusal.empty()) {
            return plan;
        }
        if (!inside_allocation()) {
            const std::string refusal = batch_refusal(batch_request(study.options));
            if (!refusal.empty()) {
                plan.refusal = "--slurm: sbatch refuses the job: " + refusal;
                return plan;
            }
            plan.submit = submit_study;
            return plan;
        }
        // A job step's tasks are its own, not the allocation's: its steps take the job's CPUs.
        const bool step = inside_job_step();
        const long tasks = allocation_tasks(step ? nullptr : std::getenv("SLURM_NTASKS"),
                                            std::getenv("SLURM_JOB_CPUS_PER_NODE"));
        if (tasks < 1) {
            plan.refusal =
                "--slurm: the allocation names no number of tasks (SLURM_NTASKS, "
                "SLURM_JOB_CPUS_PER_NODE); allocate with --ntasks";
            return plan;
        }
        plan.slots = tasks;
        // The tasks spread over the allocation's nodes; each node's memory serves its own.
        const char* nodes_text = std::getenv("SLURM_JOB_NUM_NODES");
        long long nodes = 1;  // unless Slurm tells them
        if (nodes_text != nullptr) {
            read_whole(nodes_text, 1, kLargestWhole, nodes);
        }
        plan.slots_here = (tasks + nodes - 1) / nodes;
        prefix_ = job_step_prefix(step);
        description_ = "slurm\tjob " + std::string(std::getenv("SLURM_JOB_ID")) + ", " +
                       std::to_string(tasks) + " tasks\n";
        return plan;
    }

    std::string description() const override {
        return description_;
    }

    ParallelWords parallel_words(const std::string&) const override {
        ParallelWords words;
        words.prefix = prefix_;
        return words;
    }

  private:
    std::vector<std::string> prefix_;  // the job step's srun
    std::string description_;          // the allocation's job and its tasks
};

}  // namespace

std::unique_ptr<Engine> slurm_engine() {
    return std::make_unique<SlurmEngine>();
}

const std::vector<OptionDefinition>& slurm_options() {
    static const std::vector<OptionDefinition> options = {
        {"slurm",
         "",
         OptionKind::kFlag,
         0,
         0,
         {},
         "",
         "run on a Slurm cluster: inside an allocation as job steps, one per\n"
         "task; outside one, submit the study as one batch job and wait for it"},
        {"no-wait",
         "",
         OptionKind::kFlag,
         0,
         0,
         {},
         "",
         "with --slurm outside an allocation: only submit, print the job id"},
        {"slurm-ntasks",
         "N",
         OptionKind::kWhole,
         1,
         kLargestWhole,
         {},
         "",
         "the batch job's tasks (sbatch --ntasks)"},
        {"slurm-time",
         "TIME",
         OptionKind::kText,
         0,
         0,
         {},
         "",
         "the batch job's time limit (sbatch --time, for example 2:00:00)"},
        {"slurm-partition",
         "P",
         OptionKind::kText,
         0,
         0,
         {},
         "",
         "the batch job's partition (sbatch --partition)"}};
    return options;
}
