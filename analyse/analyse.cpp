// gaminimize-analyse: the analysis of a study on a table of runs of any algorithm.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analyse_options.h"
#include "gnuplot.h"
#include "input_formats.h"
#include "landscape_minimum.h"
#include "out_folder.h"
#include "outputs.h"
#include "page_arguments.h"
#include "pictures.h"
#include "process.h"
#include "race.h"
#include "runs.h"
#include "stopping.h"
#include "terminal_text.h"
#include "text.h"
#include "texts.h"
#include "tool_paths.h"
#include "whole_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "gaminimize-analyse";

// The working folder of the pictures' data, removed however the command ends.
std::string working_folder;

void remove_working_folder() {
    if (!working_folder.empty()) {
        std::error_code ignored;
        fs::remove_all(working_folder, ignored);
    }
}

[[noreturn]] void usage_error(const std::string& message) {
    say_on_terminal(kName, message);
    std::exit(2);
}

[[noreturn]] void fail(const std::string& message) {
    wait_if_stopping();
    say_on_terminal(kName, message);
    remove_working_folder();
    std::exit(1);
}

void write_or_fail(const std::string& path, const std::string& text) {
    if (!write_whole_file(path, text)) {
        fail("cannot write " + path + ": " + std::strerror(errno));
    }
}

// Everything the pictures and the page need, before anything is written.
void check_tools(const ToolPaths& tools, bool pictures) {
    if (::access(tools.page_writer.c_str(), X_OK) != 0) {
        usage_error("gaminimize-page cannot be found at '" + tools.page_writer +
                    "'; build or install it again");
    }
    if (!pictures) {
        return;
    }
    if (!on_path("gnuplot")) {
        usage_error(
            "gnuplot cannot be found; install the Debian package gnuplot-nox, or give "
            "--no-pictures");
    }
    if (!is_file(tools.gnuplot_scripts + "/convergence.gp") ||
        !is_file(tools.shared_gnuplot_scripts + "/pictures.gp")) {
        usage_error("the gnuplot scripts cannot be found in '" + tools.gnuplot_scripts + "' and '" +
                    tools.shared_gnuplot_scripts + "'; build or install them again");
    }
}

// The known minimum of one of the project's objectives from its program's landscape helper,
// "" for any other program or objective: another program's objective that happens to be
// labelled 0, 1 or 2 is another function.
std::string project_minimum(const ToolPaths& tools, const std::string& objective,
                            const std::string& program) {
    const bool project_objective =
        objective.size() == 1 && objective[0] >= '0' && objective[0] < '0' + kProjectObjectives;
    if (!project_objective || tools.landscapes.count(program) == 0) {
        return "";
    }
    std::string line;
    KnownMinimum known;
    if (capture_process(minimum_command(tools, program, objective[0] - '0'), line, false) != 0 ||
        !parse_landscape_minimum(line, known)) {
        fail("the landscape helper of " + program + " failed on objective " + objective);
    }
    return known.printed;
}

ReadTable read_runs_or_refuse(const ToolPaths& tools, const AnalyseRequest& request) {
    ReadTable read;
    read.table.target = request.target;
    read.table.target_text = request.target_text;
    read.table.targets = request.targets;
    read.table.budgets = request.budgets;
    std::string error;
    std::map<std::pair<std::string, std::string>, std::string> minima;
    const auto minimum_of = [&](const std::string& objective, const std::string& program) {
        const auto key = std::make_pair(objective, program);
        if (minima.count(key) == 0) {
            minima[key] = project_minimum(tools, objective, program);
        }
        return minima[key];
    };
    const ReadOptions options{request.maximise, request.known_optimum};
    if (!read_runs(request.paths, format_named(request.format), options, minimum_of, read, error)) {
        usage_error(error);
    }
    for (std::size_t s = 0; s < read.table.settings.size(); ++s) {
        const SettingFacts& facts = read.table.settings[s];
        if (facts.judging.absolute && !request.target_given) {
            usage_error(place_text(read.files, read.first_places[s], "known_minimum") +
                        ": objective '" + facts.objective +
                        "' has no known optimum: give --known-optimum VALUE, or --target T to "
                        "judge the best-so-far itself (at or below T, at or above where "
                        "maximised)");
        }
    }
    if (!request.no_pictures) {
        error = unpicturable_names(read);
        if (!error.empty()) {
            usage_error(error);
        }
    }
    return read;
}

// The race of the options on the table's runs, up to the most runs of a setting; refused where
// it cannot be run on them. The table keeps the runs the race would have made.
void race_or_refuse(RunsTable& table, const AnalyseRequest& request) {
    RacePlan plan{request.race_first, request.race_step, 0, request.race_budget};
    for (const SettingResults& results : table.results) {
        plan.runs = std::max(plan.runs, static_cast<long long>(results.outcomes.size()));
    }
    const std::vector<std::vector<std::size_t>> groups = groups_of(table);
    std::vector<std::string> names;
    for (const std::vector<std::size_t>& group : groups) {
        names.push_back(group_heading(table.settings[group.front()].objective,
                                      table.grid[group.front()].program));
    }
    const std::string refusal =
        race_plan_refusal(plan, groups, names, "the most runs of a setting");
    if (!refusal.empty()) {
        usage_error(refusal + " (see --help)");
    }
    const Race race = replay_race(table, plan);
    if (race.end == RaceEnd::missing) {
        usage_error("--race: the runs of " + table.settings[race.short_setting].id +
                    " end before " + std::to_string(race.seeds[race.short_setting]) +
                    ", which round " + std::to_string(race.rounds) + " of the race needs");
    }
    table = cut_runs(table, race.seeds);
    table.race = plan;
}

// The names of the paths, for the page's title.
std::string names_of(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        const fs::path name = fs::path(path).filename();
        names.push_back(name.empty() ? fs::path(path).parent_path().filename().string()
                                     : name.string());
    }
    return join(names, ", ");
}

// Draws the planned pictures from their data in the working folder.
void draw(const ToolPaths& tools, const std::string& out, const PlannedOutputs& outputs) {
    std::string folder = work_folder_template(out);
    if (::mkdtemp(folder.data()) == nullptr) {
        fail("cannot make a working folder in " + out + ": " + std::strerror(errno));
    }
    working_folder = folder;
    for (const AnalysisFile& file : outputs.data) {
        write_or_fail(folder + "/" + file.path, file.text);
    }
    const std::string error =
        draw_picture_jobs(outputs.jobs, {tools.gnuplot_scripts, tools.shared_gnuplot_scripts},
                          folder, folder_path(out, kPicturesFolder), folder + "/gnuplot.log");
    if (!error.empty()) {
        fail(error);
    }
}

// index.html: the answer, the summary and the pictures of the table.
void write_page(const ToolPaths& tools, const AnalyseRequest& request, const ReadTable& read,
                const PlannedOutputs& outputs) {
    const std::vector<PictureJob>& jobs = outputs.jobs;
    const bool many = read.table.settings.size() > kMostSettingsShownWhole;
    std::vector<std::string> page = {tools.page_writer, "--out=" + request.out, "--title",
                                     "gaminimize-analyse: " + names_of(request.paths)};
    const std::vector<std::string> verdict = verdict_arguments();
    page.insert(page.end(), verdict.begin(), verdict.end());
    page.insert(page.end(), {"--fact", "Runs from=" + join(request.paths, ", "), "--fact",
                             "Settings=" + std::to_string(read.table.settings.size())});
    if (!outputs.judging.empty()) {
        page.insert(page.end(), {"--fact", "Judged=" + outputs.judging});
    }
    const std::vector<std::string> judged =
        judgement_arguments(request.target_text, outputs.judging);
    page.insert(page.end(), judged.begin(), judged.end());
    if (!many) {
        const std::vector<std::string> answer = answer_arguments();
        page.insert(page.end(), answer.begin(), answer.end());
        page.insert(page.end(), {"--table", "Summary=" + std::string(kSummaryFile)});
    }
    std::set<std::string> objectives;
    for (const SettingFacts& facts : read.table.settings) {
        objectives.insert(facts.objective);
    }
    const std::vector<std::string> robust =
        robustness_table_arguments(objectives.size(), read.table.settings.size());
    page.insert(page.end(), robust.begin(), robust.end());
    if (request.compare_programs) {
        const std::vector<std::string> programs = program_arguments();
        page.insert(page.end(), programs.begin(), programs.end());
    }
    std::vector<std::string> own_pictures;
    const std::vector<std::string> shown = picture_arguments(jobs, many, own_pictures);
    page.insert(page.end(), shown.begin(), shown.end());
    std::vector<std::string> own_files;
    if (request.compare_programs) {
        own_files = {std::string(kProgramsFile), std::string(kProgramPairsFile)};
    }
    const std::vector<std::string> links =
        link_arguments(own_files, !request.no_pictures, own_pictures);
    page.insert(page.end(), links.begin(), links.end());
    SpawnOptions options;
    options.own_group = true;  // a Ctrl-C at the terminal reaches this command alone
    if (run_process(page, options) != 0) {
        fail("the page " + std::string(kPageFile) + " could not be written");
    }
}

void end_stopped(int, const std::vector<pid_t>&) {
    remove_working_folder();
    std::cerr << kName << ": stopped" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    stop_cleanly_on_signals(end_stopped);
    AnalyseRequest request;
    std::string error;
    if (!parse_analyse_arguments(std::vector<std::string>(argv + 1, argv + argc), request, error)) {
        usage_error(error + " (see --help)");
    }
    if (request.help) {
        std::cout << analyse_help_text() << std::flush;
        return 0;
    }
    const ToolPaths tools = tool_paths();
    check_tools(tools, !request.no_pictures);
    ReadTable read = read_runs_or_refuse(tools, request);
    if (request.race) {
        race_or_refuse(read.table, request);
    }
    if (!request.shown.empty()) {
        std::vector<std::string> ids;
        std::vector<std::string> objectives;
        for (const auto& setting : read.table.settings) {
            ids.push_back(setting.id);
            objectives.push_back(setting.objective);
        }
        error = shown_refusal(read.table.grid, ids, objectives, request.shown);
        if (!error.empty()) {
            usage_error(error + " (see --help)");
        }
    }
    const PlannedOutputs outputs =
        planned_outputs(read.table, read.same, request.out,
                        request.no_pictures ? std::nullopt : std::optional<std::string>("."),
                        request.shown, request.compare_programs);
    std::vector<std::string> written;
    for (const ResultFile& file : outputs.files) {
        written.push_back(file.path);
    }
    if (!claim_out_folder(request.out, written, error)) {
        usage_error(error);
    }
    for (const ResultFile& file : outputs.files) {
        if (!write_made_file(file.path, file.make)) {
            fail("cannot write " + file.path + ": " + std::strerror(errno));
        }
    }
    if (!request.no_pictures) {
        draw(tools, request.out, outputs);
    }
    write_page(tools, request, read, outputs);
    remove_working_folder();
    std::cout << std::flush;
    write_made_text(stdout, outputs.table_text);
    // Ends here without taking the table and the analysis apart one string at a time: seconds
    // for a million settings, and the process's memory goes back whole.
    std::exit(0);
}
