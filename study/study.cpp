// gaminimize-study: many independent runs of gaminimize and gaminimize_asym over a grid of
// settings, on every core and across machines with GNU parallel, with their statistics and
// pictures. Every check happens before anything is written; then the study holds its
// folder's lock to the end. See --help.
#include "study.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "batches.h"
#include "claim.h"
#include "comparison_limits.h"
#include "description.h"
#include "folder.h"
#include "front.h"
#include "memory.h"
#include "minima.h"
#include "numbers.h"
#include "options.h"
#include "process.h"
#include "protocol.h"
#include "settings_csv.h"
#include "stopping.h"
#include "study_page.h"
#include "text.h"
#include "tool_paths.h"
#include "whole_file.h"

namespace fs = std::filesystem;

namespace {

bool is_executable_file(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The helpers these options need, each at its configured place.
void check_tools(const ToolPaths& tools, const StudyOptions& options) {
    std::vector<std::pair<std::string, std::string>> needed = {
        {"gaminimize-study-runner", tools.runner},
        {"gaminimize-study-summarise", tools.summariser}};
    for (const std::string& program : options.programs) {
        needed.emplace_back(program, tools.programs.at(program));
        needed.emplace_back(program + "-landscape", tools.landscapes.at(program));
    }
    needed.emplace_back("gaminimize-page", tools.page_writer);
    for (const auto& [name, path] : needed) {
        if (!is_executable_file(path)) {
            usage_error(name + " cannot be found at '" + path + "'; build or install it again");
        }
    }
    if (!is_file(tools.faketime_library)) {
        usage_error("libfaketime cannot be found at '" + tools.faketime_library +
                    "'; install the Debian package libfaketime");
    }
    if (!on_path("parallel")) {
        usage_error("GNU parallel cannot be found; install the Debian package parallel");
    }
    if (!options.no_pictures) {
        if (!on_path("gnuplot")) {
            usage_error(
                "gnuplot cannot be found; install the Debian package gnuplot-nox, or use "
                "--no-pictures");
        }
        if (!is_file(tools.gnuplot_scripts + "/convergence.gp")) {
            usage_error("the study's gnuplot scripts cannot be found in '" + tools.gnuplot_scripts +
                        "'");
        }
        if (!is_file(tools.shared_gnuplot_scripts + "/pictures.gp")) {
            usage_error("the pictures' shared gnuplot script cannot be found in '" +
                        tools.shared_gnuplot_scripts + "'");
        }
    }
}

EngineStudy engine_study(const Study& study) {
    return {study.options,   study.tools, study.settings,
            study.arguments, study.out,   std::max(1l, ::sysconf(_SC_NPROCESSORS_ONLN))};
}

// Everything before the first write: the options, the tools, the engine's checks, the memory
// and the folder.
Study plan_study(int argc, char** argv) {
    Study study;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    if (!parse_study_arguments(arguments, engine_options(), study.options, error)) {
        usage_error(error + " (see --help)");
    }
    if (study.options.help) {
        std::cout << study_help_text(engine_options());
        std::exit(0);
    }
    error = engine_options_refusal(study.options);
    if (!error.empty()) {
        usage_error(error + " (see --help)");
    }
    study.arguments = arguments;
    study.tools = tool_paths();
    check_tools(study.tools, study.options);
    study.settings = study_grid(study.options);
    study.out = absolute_path(study.options.out);
    study.engine = choose_engine(study.options);
    study.plan = study.engine->plan(engine_study(study));
    for (const std::string& note : study.plan.notes) {
        say(note);
    }
    if (!study.plan.refusal.empty()) {
        usage_error(study.plan.refusal);
    }
    // A submitted study checks the memory of the node it runs on.
    const long long available = study.plan.submit ? 0 : available_memory_bytes();
    if (available > 0) {
        const std::string refusal = memory_refusal(study.settings, available, study.plan.slots_here,
                                                   study.plan.fewer_slots);
        if (!refusal.empty()) {
            usage_error(refusal);
        }
        if (!study.tools.programs_reserve_address_space) {
            study.memory_limit = available / study.plan.slots_here;
        }
    }
    study.command_line = shell_words(std::vector<std::string>(argv, argv + argc));
    study.lock = claim_folder(study.options.out, study_conf_text(study.options));
    say_comparison_limits(study.settings, study.options.runs);
    return study;
}

// The study at work, once it has its folder and working folder; null before.
std::atomic<const Study*> study_at_work{nullptr};

// The study folder made ready for the runs and the working folder made in it.
void open_study(Study& study) {
    const std::string runs_folder = folder_path(study.out, kRunsFolder);
    if (::mkdir(runs_folder.c_str(), 0777) != 0 && errno != EEXIST) {
        fail("cannot make " + runs_folder + ": " + std::strerror(errno));
    }
    if (!is_file(folder_path(study.out, kStudyConfFile))) {
        write_or_fail(folder_path(study.out, kStudyConfFile), study_conf_text(study.options));
    }
    clean_leftovers(study.out);
    // What a study killed with its workers left on this machine; each worker does the same on
    // its own.
    remove_clock_objects_of_ended_processes();
    replace_linked_setting_folders(study.out, study.settings);
    std::string work = work_folder_template(study.out);
    if (::mkdtemp(work.data()) == nullptr) {
        fail("cannot write into " + study.out + ": " + std::strerror(errno));
    }
    study.work = work;
    remove_on_failure(work);
    study_at_work = &study;
}

// The runs still to do, and what the engine lost on the way; fails unless every run is in
// place.
// Runs the planned runs as one batch through the engine, and fails where some are still
// missing or a job failed.
void run_planned(const Study& study, const std::vector<MissingRuns>& planned, long long total) {
    bool all_well = true;
    const long long named = planned.empty() ? 0 : run_missing(study, planned, total, all_well);
    for (const std::string& line : study.engine->after_runs(engine_study(study))) {
        say(line);
    }
    const std::vector<MissingRuns> missing = still_missing(study, planned);
    if (count_runs(missing) > named) {
        fail(missing_runs_text(study.settings, missing) +
             "; run the same command again to retry them");
    }
    if (!missing.empty()) {
        fail("");
    }
    if (!all_well) {
        fail("some jobs failed, though every run is in place");
    }
}

void run_study(const Study& study) {
    const long long total = static_cast<long long>(study.settings.size()) * study.options.runs;
    run_planned(
        study,
        runs_to_do(study.out, study.settings, study.options.first_seed, last_seed(study.options)),
        total);
}

// The runs the race's next round needs, as the summariser replays the race on the reports:
// none once it has ended.
std::vector<MissingRuns> race_round_runs(const Study& study) {
    const std::vector<std::string> next = {study.tools.summariser, study.out, "--race-next"};
    std::string printed;
    if (capture_process(next, printed, false) != 0) {
        fail("the race's next round could not be planned");
    }
    std::vector<MissingRuns> planned;
    std::istringstream lines(printed);
    for (std::size_t setting = 0; lines >> setting;) {
        long long seeds = 0;
        lines >> seeds;
        const long long first = study.options.first_seed;
        planned.push_back({setting, {{first, first + seeds - 1}}, seeds});
    }
    return planned;
}

// The race round by round: each a batch of the runs its settings still in miss, its decisions
// replayed from the reports, so that a race run again goes on where it stopped.
void run_race(const Study& study) {
    const long long total = static_cast<long long>(study.settings.size()) * study.options.runs;
    for (std::vector<MissingRuns> planned = race_round_runs(study); !planned.empty();
         planned = race_round_runs(study)) {
        const std::vector<MissingRuns> to_do = still_missing(study, planned);
        run_planned(study, to_do, total);
        if (to_do.empty()) {
            fail("the race asked for runs that are in place");
        }
    }
}

// settings.csv, the summary, the pictures, study.txt as finished and the page.
void finish_study(const Study& study, const std::vector<KnownMinimum>& minima,
                  const std::vector<std::string>& command) {
    write_or_fail(folder_path(study.out, kSettingsFile), settings_csv_text(study.settings, minima));
    const std::string plot_data = study.work + "/plot-data";
    ::mkdir(plot_data.c_str(), 0777);
    std::vector<std::string> summarise = {study.tools.summariser, study.out, "--plot-data",
                                          plot_data};
    if (!study.options.shown.empty()) {
        summarise.insert(summarise.end(), {"--show", join(study.options.shown, ",")});
    }
    if (run_process(summarise, beyond_the_terminal()) != 0) {
        fail("the summary failed");
    }
    // The plan is read once: the pictures are drawn from it and the page shows them.
    const std::vector<PictureJob> pictures =
        study.options.no_pictures ? std::vector<PictureJob>() : study_pictures(study);
    draw_pictures(study, pictures);
    describe_end(study);
    write_page(study, command, pictures);
    fs::remove_all(study.work);
}

// What a stop signal leaves: every process of the study already ended, the working folder
// and the temporaries removed (the lock goes with the process), one line on what is left.
void end_stopped_study(int, const std::vector<pid_t>& ended) {
    stop_writing();
    // The programs killed with their workers leave their clocks' objects.
    for (const pid_t process : ended) {
        unlink_clock_objects(process);
    }
    std::string left = "the study had not begun; run the same command again to start it";
    if (const Study* at_work = study_at_work) {
        const Study& study = *at_work;
        std::error_code ignored;
        fs::remove_all(study.work, ignored);
        clean_leftovers(study.out);
        const std::vector<MissingRuns> missing = runs_to_do(
            study.out, study.settings, study.options.first_seed, last_seed(study.options));
        // A race's runs still to do are known only from its looks.
        left = (study.options.race ? std::string("the race is not over")
                : missing.empty()  ? std::string("every run is in place")
                                   : missing_runs_text(study.settings, missing)) +
               "; run the same command again to finish";
    }
    say("stopped: " + left);
}

}  // namespace

int main(int argc, char** argv) {
    stop_cleanly_on_signals(end_stopped_study);
    Study study = plan_study(argc, argv);
    if (study.plan.submit) {
        // The batch job's study takes the folder's lock.
        ::close(study.lock);
        return study.plan.submit(engine_study(study));
    }
    // From here on nothing is bad usage any more.
    open_study(study);
    std::vector<MinimumJob> minima = start_minima(study);
    write_or_fail(folder_path(study.out, kRepeatFile), repeat_text(study));
    describe_start(study);
    if (study.options.race) {
        // The race judges runs against the known minima from its first look on.
        const std::vector<KnownMinimum> known = finish_minima(study, minima);
        write_or_fail(folder_path(study.out, kSettingsFile),
                      settings_csv_text(study.settings, known));
        run_race(study);
        finish_study(study, known, std::vector<std::string>(argv, argv + argc));
        return 0;
    }
    run_study(study);
    finish_study(study, finish_minima(study, minima), std::vector<std::string>(argv, argv + argc));
    return 0;
}
