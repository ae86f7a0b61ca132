// Turns the recorded reports of a study into runs.csv and iohanalyzer.csv (unless the study
// leaves them out), summary.csv, conclusions.csv and the table, and on request into the data files
// that the study's gnuplot scripts draw and the plan of the pictures drawn from them.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "analysis_options.h"
#include "folder.h"
#include "generation_tables.h"
#include "grid.h"
#include "numbers.h"
#include "option_table.h"
#include "options.h"
#include "outputs.h"
#include "picture_plan.h"
#include "pictures.h"
#include "report.h"
#include "settings_csv.h"
#include "text.h"
#include "whole_file.h"

namespace {

struct Study {
    std::string folder;
    std::string runs;      // FOLDER/runs
    StudyOptions options;  // from study.conf
    RunsTable table;       // its settings and, once read, their runs
};

// The temporaries of the result files being written, removed by fail(): a full disk that
// stops one of them leaves none of them behind.
std::vector<FileInProgress*> files_in_progress;

[[noreturn]] void fail(const std::string& message) {
    for (FileInProgress* file : files_in_progress) {
        abandon_file(*file);
    }
    std::cerr << "gaminimize-study-summarise: " << message << std::endl;
    std::exit(1);
}

double to_double(const std::string& text, const std::string& where) {
    double value = 0;
    if (!read_decimal(text, value)) {
        fail(where + ": " + not_decimal_message(text));
    }
    return value;
}

std::string read_or_fail(const std::string& path) {
    std::string content;
    if (!read_whole_file(path, content)) {
        fail("cannot read " + path + ": " + std::strerror(errno));
    }
    return content;
}

Study read_study(const std::string& folder) {
    Study study;
    study.folder = folder;
    study.runs = folder_path(folder, kRunsFolder);
    std::string error;
    if (!parse_study_conf(read_or_fail(folder_path(folder, kStudyConfFile)), study.options,
                          error)) {
        fail(folder + "/" + error);
    }
    std::vector<SettingRow> rows;
    if (!read_settings_csv(folder_path(folder, kSettingsFile), rows, error)) {
        fail(error);
    }
    for (const SettingRow& row : rows) {
        study.table.grid.push_back(row.setting);
        study.table.settings.push_back(
            {row.id, std::to_string(row.setting.objective), row.known.printed,
             to_double(row.known.printed, "settings.csv known_minimum")});
    }
    study.table.target = study.options.target;
    study.table.target_text = study.options.target_text;
    study.table.budget = study.options.budget;
    study.table.targets = study.options.targets;
    study.table.budgets = study.options.budgets;
    return study;
}

// A result file written under a temporary name and moved into place by finish().
struct Output {
    FileInProgress file;
    std::string buffer;
};

void open_output(Output& output, const std::string& path) {
    if (!begin_file(path, output.file)) {
        fail("cannot write " + path + ": " + std::strerror(errno));
    }
    files_in_progress.push_back(&output.file);
}

void flush_output(Output& output) {
    if (std::fwrite(output.buffer.data(), 1, output.buffer.size(), output.file.stream) !=
        output.buffer.size()) {
        fail("cannot write " + output.file.path + ": " + std::strerror(errno));
    }
    output.buffer.clear();
}

void maybe_flush(Output& output) {
    if (output.buffer.size() > (1 << 20)) {
        flush_output(output);
    }
}

void finish_output(Output& output) {
    flush_output(output);
    files_in_progress.erase(
        std::find(files_in_progress.begin(), files_in_progress.end(), &output.file));
    if (!finish_file(output.file)) {
        fail("cannot write " + output.file.path + ": " + std::strerror(errno));
    }
}

void write_text_file(const std::string& path, const std::string& text);

// A quick hash of a report, eight bytes at a time, only to find candidates for identical runs
// (find_same_runs compares the reports themselves).
unsigned long long hash_report(const std::string& report, unsigned long long hash) {
    hash = (hash ^ report.size()) * 0x9E3779B97F4A7C15ull;
    std::size_t at = 0;
    for (; at + 8 <= report.size(); at += 8) {
        unsigned long long word = 0;
        std::memcpy(&word, report.data() + at, 8);
        hash = (hash ^ word) * 0x100000001B3ull;
        hash ^= hash >> 29;
    }
    for (; at < report.size(); ++at) {
        hash = (hash ^ static_cast<unsigned char>(report[at])) * 0x100000001B3ull;
    }
    return hash;
}

// runs.csv and iohanalyzer.csv, while the reports are read; none when the study leaves them out.
struct GenerationTables {
    bool written = false;
    Output runs;
    Output iohanalyzer;
};

GenerationTables open_generation_tables(const Study& study) {
    GenerationTables tables;
    tables.written = !study.options.no_generation_tables;
    if (tables.written) {
        open_output(tables.runs, folder_path(study.folder, kRunsFile));
        open_output(tables.iohanalyzer, folder_path(study.folder, kIohanalyzerFile));
        tables.runs.buffer = csv_header(runs_table());
        tables.iohanalyzer.buffer = csv_header(iohanalyzer_table());
    }
    return tables;
}

void append_generation_rows(GenerationTables& tables, const std::vector<GenerationRow>& rows) {
    if (!tables.written) {
        return;
    }
    append_csv_rows(tables.runs.buffer, runs_table(), rows);
    append_csv_rows(tables.iohanalyzer.buffer, iohanalyzer_table(), rows);
    maybe_flush(tables.runs);
    maybe_flush(tables.iohanalyzer);
}

void finish_generation_tables(GenerationTables& tables) {
    if (tables.written) {
        finish_output(tables.runs);
        finish_output(tables.iohanalyzer);
    }
}

// A string as JSON writes it, quoted, its quotes, backslashes and control characters escaped.
std::string json_string(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// One setting as IOHexperimenter's JSON logger writes an algorithm's runs on a function: its
// data file (a header line "evaluations raw_y" before each run, a line per generation of the
// best-so-far as the report printed it) and, once its runs are read, its meta-data: the
// objective as the function, the setting without its objective as the algorithm, dimension 2,
// each seed as an instance with the evaluations of its run, and as experiment attributes the
// program, N, M, G and the known minimum as the optimum, which IOHanalyzer shows and the
// reader of gaminimize-analyse takes back. Files are named by the setting's place in the grid,
// so that a reader that takes them in order of their names keeps the grid's order.
struct IohprofilerSetting {
    std::string meta_path;
    std::string data_name;  // from the program's folder
    Output data;
    std::string runs;  // the meta-data's runs, one JSON object each
};

// Opens the setting's data file; ioh stays where it is while the file is open, as fail() finds
// the file through it.
void begin_iohprofiler_setting(const Study& study, std::size_t s, IohprofilerSetting& ioh) {
    const Setting& setting = study.table.grid[s];
    const std::string width = std::to_string(std::to_string(study.table.grid.size()).size());
    char place[32];
    std::snprintf(place, sizeof place, ("%0" + width + "zu").c_str(), s + 1);
    const std::string function = "f" + std::to_string(setting.objective) + "_" + place;
    const std::string program_folder =
        folder_path(folder_path(study.folder, kIohprofilerFolder), setting.program);
    ioh.meta_path = program_folder + "/IOHprofiler_" + function + ".json";
    ioh.data_name =
        "data_" + function + "/IOHprofiler_f" + std::to_string(setting.objective) + "_DIM2.dat";
    std::error_code failed;
    std::filesystem::create_directories(program_folder + "/data_" + function, failed);
    if (failed) {
        fail("cannot make " + program_folder + "/data_" + function + ": " + failed.message());
    }
    open_output(ioh.data, program_folder + "/" + ioh.data_name);
}

// One run: its rows' best-so-far, and of its best point the line that reached it.
void add_iohprofiler_run(IohprofilerSetting& ioh, const std::vector<GenerationRow>& rows,
                         const GenerationLine& best, long long best_evaluations) {
    ioh.data.buffer += "evaluations raw_y\n";
    for (const GenerationRow& row : rows) {
        append_whole(ioh.data.buffer, row.evaluations);
        ioh.data.buffer += ' ';
        ioh.data.buffer += row.best_so_far;
        ioh.data.buffer += '\n';
    }
    maybe_flush(ioh.data);
    ioh.runs += std::string(ioh.runs.empty() ? "" : "},\n\t\t\t{") +
                "\"instance\": " + std::string(rows.front().seed) +
                ", \"evals\": " + std::to_string(rows.back().evaluations) +
                ", \"best\": {\"evals\": " + std::to_string(best_evaluations) +
                ", \"y\": " + std::string(best.best) + ", \"x\": [" + std::string(best.x) + ", " +
                std::string(best.y) + "]}";
}

void finish_iohprofiler_setting(const Study& study, std::size_t s, IohprofilerSetting& ioh) {
    finish_output(ioh.data);
    const Setting& setting = study.table.grid[s];
    const SettingFacts& facts = study.table.settings[s];
    // The setting without its objective, as in iohanalyzer.csv: one algorithm on every function.
    const std::string objective = "o" + facts.objective + "-";
    const std::string algorithm = facts.id.compare(0, objective.size(), objective) == 0
                                      ? facts.id.substr(objective.size())
                                      : facts.id;
    const auto attribute = [](const char* key, const std::string& value) {
        return "{" + json_string(key) + ": " + json_string(value) + "}";
    };
    const std::string meta =
        "{\n\t\"version\": \"0.3.3\", \n\t\"suite\": \"gaminimize\", \n\t\"function_id\": " +
        facts.objective + ", \n\t\"function_name\": " +
        json_string("objective " + facts.objective + " of " + setting.program) +
        ", \n\t\"maximization\": false, \n\t\"algorithm\": {\"name\": " + json_string(algorithm) +
        ", \"info\": " + json_string(facts.id) + "},\n\t\"experiment_attributes\": [" +
        attribute("program", setting.program) + ", " +
        attribute("population", std::to_string(setting.population)) + ", " +
        attribute("children", std::to_string(setting.children)) + ", " +
        attribute("generations", std::to_string(setting.generations)) + ", " +
        attribute("optimum", facts.known_text) +
        "],\n\t\"attributes\": [\"evaluations\", \"raw_y\"],\n\t\"scenarios\": "
        "[\n\t\t{\"dimension\": "
        "2,\n\t\t\"path\": " +
        json_string(ioh.data_name) + ",\n\t\t\"runs\": [\n\t\t\t{" + ioh.runs +
        "}\n\t\t]}\n\t]\n}\n";
    write_text_file(ioh.meta_path, meta);
}

// The seeds of setting s that the summary reads: every one of the study, or in a race those
// from the first seed on whose reports are whole (the rounds it ran, and one in progress).
long long seeds_to_read(const Study& study, std::size_t s) {
    if (!study.options.race) {
        return study.options.runs;
    }
    long long seeds = 0;
    while (seeds < study.options.runs &&
           report_is_whole(report_path(study.runs, study.table.settings[s].id,
                                       std::to_string(study.options.first_seed + seeds)),
                           study.table.grid[s])) {
        ++seeds;
    }
    return seeds;
}

// Reads the first seeds runs of a setting, writes their rows and collects what the summary
// needs; skip_missing: a run without a report is left out and named, not a failure (but a
// setting without any is).
SettingResults read_setting(const Study& study, std::size_t s, long long seeds,
                            GenerationTables& tables, bool skip_missing) {
    const Setting& setting = study.table.grid[s];
    const SettingFacts& facts = study.table.settings[s];
    const int generations = static_cast<int>(setting.generations);
    const long long per_generation = setting.population + setting.children;
    SettingResults results;
    std::vector<long long> evaluations;
    for (int g = 0; g < generations; ++g) {
        evaluations.push_back((g + 1) * per_generation);
    }
    // What every row of the setting says alike.
    const std::string population = std::to_string(setting.population);
    const std::string children = std::to_string(setting.children);
    const std::string generations_text = std::to_string(setting.generations);
    GenerationRow description;
    description.setting = facts.id;
    description.objective = facts.objective;
    description.program = setting.program;
    description.population = population;
    description.children = children;
    description.generations = generations_text;
    description.known_minimum = facts.known;
    std::vector<GenerationLine> lines;
    std::string error;
    IohprofilerSetting ioh;
    if (tables.written) {
        begin_iohprofiler_setting(study, s, ioh);
    }
    for (long long seed = study.options.first_seed; seed < study.options.first_seed + seeds;
         ++seed) {
        const std::string seed_text = std::to_string(seed);
        const std::string path = report_path(study.runs, facts.id, seed_text);
        if (skip_missing && !std::filesystem::exists(path)) {
            results.missing_seeds.push_back(seed_text);
            continue;
        }
        const std::string report = read_or_fail(path);
        results.reports_hash = hash_report(report, results.reports_hash);
        if (!parse_report(report, generations, lines, error)) {
            fail(path + ": not the report of a run of " + std::to_string(generations) +
                 " generations: " + error);
        }
        std::vector<double> bests;
        for (int g = 0; g < generations; ++g) {
            bests.push_back(lines[g].best_value);
        }
        const std::vector<std::size_t> so_far = best_so_far_indices(bests);
        std::vector<double> best_so_far;
        std::vector<GenerationRow> rows;
        rows.reserve(generations);
        for (int g = 0; g < generations; ++g) {
            best_so_far.push_back(lines[so_far[g]].best_value);
            GenerationRow& row = rows.emplace_back(description);
            row.seed = seed_text;
            row.generation = g + 1;
            row.evaluations = evaluations[g];
            row.mean = lines[g].mean;
            row.best = lines[g].best;
            row.x = lines[g].x;
            row.y = lines[g].y;
            row.best_so_far = lines[so_far[g]].best;
            row.best_so_far_value = best_so_far.back();
        }
        append_generation_rows(tables, rows);
        if (tables.written) {
            add_iohprofiler_run(ioh, rows, lines[so_far.back()], evaluations[so_far.back()]);
        }
        add_run(results, facts, study.options.target, seed_text, evaluations,
                std::move(best_so_far), evaluations.back());
    }
    if (skip_missing && results.runs.runs.empty()) {
        fail("setting " + facts.id + " has no report under " + study.runs +
             ": --skip-missing leaves out some runs of a setting, never all");
    }
    if (tables.written) {
        finish_iohprofiler_setting(study, s, ioh);
    }
    return results;
}

// Whether the two settings' reports are byte for byte the same, seed by seed (both of the
// same seeds).
bool same_reports(const Study& study, std::size_t a, std::size_t b) {
    const std::vector<Run>& runs = study.table.results[a].runs.runs;
    const std::vector<Run>& other = study.table.results[b].runs.runs;
    if (runs.size() != other.size()) {
        return false;
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].seed != other[r].seed ||
            read_or_fail(report_path(study.runs, study.table.settings[a].id, runs[r].seed)) !=
                read_or_fail(report_path(study.runs, study.table.settings[b].id, runs[r].seed))) {
            return false;
        }
    }
    return true;
}

// Per setting: the first earlier setting whose runs are byte-identical, or -1. The hashes
// find the candidates; the reports themselves decide.
std::vector<int> find_same_runs(const Study& study) {
    const std::vector<SettingResults>& results = study.table.results;
    std::vector<int> same(study.table.settings.size(), -1);
    std::map<unsigned long long, std::vector<std::size_t>> by_hash;
    for (std::size_t s = 0; s < study.table.settings.size(); ++s) {
        for (std::size_t earlier : by_hash[results[s].reports_hash]) {
            if (same[earlier] < 0 && same_reports(study, earlier, s)) {
                same[s] = static_cast<int>(earlier);
                break;
            }
        }
        by_hash[results[s].reports_hash].push_back(s);
    }
    return same;
}

void write_text_file(const std::string& path, const std::string& text) {
    Output output;
    open_output(output, path);
    output.buffer = text;
    finish_output(output);
}

// The race replayed on the runs made, with what the summary reads of each setting.
Race replay_study_race(Study& study) {
    GenerationTables none;
    study.table.results.clear();
    for (std::size_t s = 0; s < study.table.grid.size(); ++s) {
        study.table.results.push_back(read_setting(study, s, seeds_to_read(study, s), none, false));
    }
    study.table.race = study_race_plan(study.options);
    return replay_race(study.table, *study.table.race);
}

// "SETTING SEEDS" per setting short of the runs of the round the race begins next; nothing
// once it has ended.
void print_race_next(Study& study) {
    const Race race = replay_study_race(study);
    if (race.end != RaceEnd::missing) {
        return;
    }
    for (std::size_t s = 0; s < race.seeds.size(); ++s) {
        if (static_cast<long long>(study.table.results[s].outcomes.size()) < race.seeds[s]) {
            std::cout << s << " " << race.seeds[s] << "\n";
        }
    }
    std::cout << std::flush;
}

// Fails where the race has not ended on the runs made; the table then holds its race.
void check_race_made(Study& study) {
    const Race race = replay_study_race(study);
    if (race.end == RaceEnd::missing) {
        fail("the race's round " + std::to_string(race.rounds) + " misses runs of setting " +
             study.table.settings[race.short_setting].id +
             "; run the same gaminimize-study command again");
    }
    study.table.results.clear();
}

void print_help() {
    std::cout << "Usage: gaminimize-study-summarise STUDY_FOLDER [--plot-data FOLDER] [--show "
                 "SETTINGS]\n"
                 "                                  [--skip-missing]\n"
              << "\n"
              << "Reads the reports under STUDY_FOLDER/runs/ of the study that study.conf and\n"
              << "settings.csv describe, writes runs.csv and iohanalyzer.csv (unless study.conf\n"
              << "leaves them out), summary.csv, conclusions.csv, verdicts.csv, targets.csv,\n"
              << "budgets.csv, robustness.csv, robust.csv and summary.txt there and prints the\n"
              << "table. With --plot-data it also writes the data files of the pictures into\n"
              << "FOLDER and, beside the summary, their plan " << kPicturePlanFile
              << ": each gnuplot job\nwith its values and pictures, the pictures of the "
                 "settings --show names as\ngaminimize-study's --show does. With --skip-missing "
                 "a run whose report is\nmissing is left out and named in summary.txt and "
                 "conclusions.csv; the groups\nwith missing runs are compared as independent "
                 "samples (runs unpaired).\nA race's summary "
                 "replays it on the runs made and\nwrites race.csv; with --race-next it only "
                 "prints, per setting that needs runs\nfor the race's next round, \"SETTING "
                 "SEEDS\": its index and the seeds it needs.\n"
              << "\n"
              << "Examples:\n"
              << "  gaminimize-study --runs 5 --out study-a\n"
              << "  gaminimize-study-summarise study-a\n"
              << "  gaminimize-study-summarise study-a --skip-missing\n"
              << "\n"
              << "Exit status:\n"
              << "  0  done\n"
              << "  1  a report or a file of the study could not be read, or a file not written\n"
              << "  2  bad usage\n"
              << std::flush;
}

int usage_error(const std::string& message) {
    std::cerr << "gaminimize-study-summarise: " << message << " (see --help)" << std::endl;
    return 2;
}

// Its options; --show is the study's, passed on.
const std::vector<OptionDefinition>& summarise_options() {
    static const std::vector<OptionDefinition> options = {
        {"plot-data",
         "FOLDER",
         OptionKind::kFolder,
         0,
         0,
         {},
         "",
         "where the data files of the pictures go"},
        show_option(),
        {"skip-missing",
         "",
         OptionKind::kFlag,
         0,
         0,
         {},
         "",
         "leave out the runs without a report, naming them"},
        {"race-next",
         "",
         OptionKind::kFlag,
         0,
         0,
         {},
         "",
         "of a race, only print the runs its next round needs"},
    };
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine line;
    std::string error;
    const auto find = [](std::string_view name) {
        return find_option_in(summarise_options(), name);
    };
    const bool read = read_command_line(arguments, find, true, line, error);
    if (read && line.help) {
        print_help();
        return 0;
    }
    if (!read || line.operands.size() != 1) {
        return usage_error(error.empty() ? "expected STUDY_FOLDER, --plot-data FOLDER, --show "
                                           "SETTINGS, --skip-missing and --race-next"
                                         : error);
    }
    std::string plot_data;
    std::vector<std::string> shown;
    bool skip_missing = false;
    bool race_next = false;
    for (const GivenOption& given : line.options) {
        if (given.option->name == "plot-data") {
            plot_data = given.value.text;
        } else if (given.option->name == "skip-missing") {
            skip_missing = true;
        } else if (given.option->name == "race-next") {
            race_next = true;
        } else {
            shown = shown_names(given.value.text);
        }
    }
    Study study = read_study(line.operands.front());
    if (race_next) {
        print_race_next(study);
        return 0;
    }
    if (study.options.race) {
        check_race_made(study);
    }
    GenerationTables tables = open_generation_tables(study);
    for (std::size_t s = 0; s < study.table.grid.size(); ++s) {
        study.table.results.push_back(
            read_setting(study, s, seeds_to_read(study, s), tables, skip_missing));
    }
    finish_generation_tables(tables);
    const AnalysisOutputs outputs = analysis_outputs(
        study.table, find_same_runs(study), study.folder,
        plot_data.empty() ? std::nullopt : std::optional<std::string>(plot_data), shown);
    for (const std::vector<AnalysisFile>* files : {&outputs.files, &outputs.data}) {
        for (const AnalysisFile& file : *files) {
            write_text_file(file.path, file.text);
        }
    }
    std::cout << outputs.table_text << std::flush;
    return 0;
}
