// The model of a study, the one place for its facts: the options and their checks, the grid
// of settings and their names, study.conf, settings.csv, the runs still to do and the columns
// of every CSV file. The command, the worker and the summariser all take these facts from here.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "csv.h"
#include "protocol.h"
#include "text.h"
#include "whole_file.h"

// ---- Options ----------------------------------------------------------------------------

enum class OptionKind {
    kWholeList,     // comma-separated whole numbers, none twice
    kWordList,      // comma-separated words from a fixed set, none twice
    kWhole,         // one whole number
    kPositive,      // one finite decimal number above 0
    kReadableFile,  // a file that can be read
    kPath,          // any name, used exactly as given
    kFlag,          // no value
};

struct OptionDefinition {
    std::string_view name;  // without the dashes: "population"
    std::string_view value_name;
    OptionKind kind;
    long long minimum = 0;  // whole numbers
    long long maximum = 0;
    std::vector<std::string_view> words;  // the allowed words of a word list
    std::string_view default_value;       // empty: no default
    bool makes_the_study = false;         // written to study.conf
    std::string_view help;
};

// Every option of gaminimize-study, in the order of --help and of study.conf.
const std::vector<OptionDefinition>& study_options();

inline constexpr long long kLargestWhole = 2147483647;
// More runs in one study than the command can plan and start within a few seconds.
inline constexpr long long kMostRuns = 10000000;

struct OptionValue {
    bool given = false;
    std::string text;                // canonical: as study.conf writes it
    std::vector<long long> numbers;  // whole numbers, one for kWhole
    std::vector<std::string> words;
    double number = 0;  // kPositive
};

// The options of one study after their checks, defaults filled in.
struct StudyRequest {
    std::map<std::string, OptionValue, std::less<>> values;
    bool help = false;

    const OptionValue& option(std::string_view name) const;
    const std::vector<long long>& numbers(std::string_view name) const {
        return option(name).numbers;
    }
    long long whole(std::string_view name) const {
        return option(name).numbers.front();
    }
    bool given(std::string_view name) const {
        return option(name).given;
    }
};

// Reads the command line (without the command's name). On bad usage returns false with one
// line in error that names the option and the value; --help sets request.help.
bool parse_study_arguments(const std::vector<std::string>& arguments, StudyRequest& request,
                           std::string& error);

// The text of --help, generated from the options.
std::string study_help_text();

// ---- The grid ---------------------------------------------------------------------------

struct Setting {
    int objective = 0;
    std::string program;
    long long population = 0;
    long long children = 0;
    long long generations = 0;
};

// The setting's name in every file and folder, e.g. o0-gaminimize-n50-m50-g40.
std::string setting_id(const Setting& setting);

// Every setting of the request in grid order: objective, program, N, M, G.
std::vector<Setting> study_grid(const StudyRequest& request);

// The name of a setting's objective and program, oO-PROGRAM: the settings that are compared
// with the best of them and drawn together.
std::string objective_program_name(const Setting& setting);

// The chosen settings (indices into settings) by objective and program: each group in the order
// chosen, the groups in the order of their first setting.
std::vector<std::vector<std::size_t>> objective_program_groups(
    const std::vector<Setting>& settings, const std::vector<std::size_t>& chosen);

// The seeds of every setting: first .. last.
long long first_seed(const StudyRequest& request);
long long last_seed(const StudyRequest& request);

// ---- Memory -----------------------------------------------------------------------------

// The address space a run of the programs takes above its candidates: measured as the
// least RLIMIT_AS under which a run of one member ends well (5.7 MiB), with room to spare.
inline constexpr long long kRunBaseBytes = 8ll << 20;
// Per candidate: its Individual (a 32-byte chunk), pointer, fitness, rank and sort entry.
inline constexpr long long kBytesPerCandidate = 56;
// Per generation: the mean fitness kept for avfitness.
inline constexpr long long kBytesPerGeneration = 8;

long long run_memory_bytes(const Setting& setting);

// This machine's MemAvailable from /proc/meminfo in bytes; 0 when it cannot be read.
long long available_memory_bytes();

// An empty text when every setting's run fits into available / slots, else the one line
// that names the first setting that does not, with both figures.
std::string memory_refusal(const std::vector<Setting>& settings, long long available,
                           long long slots);

// ---- study.conf -------------------------------------------------------------------------

// What makes the study: one line "name=value" per option that does, in table order.
std::string study_conf_text(const StudyRequest& request);

// Reads study.conf back through the same checks as the command line.
bool parse_study_conf(const std::string& text, StudyRequest& request, std::string& error);

// ---- CSV files: the columns of each, in order -------------------------------------------

inline constexpr std::array<std::string_view, 9> kSettingsColumns = {
    "setting",     "objective",     "program", "population", "children",
    "generations", "known_minimum", "known_x", "known_y"};
enum SettingsColumn {
    kSettingsSetting,
    kSettingsObjective,
    kSettingsProgram,
    kSettingsPopulation,
    kSettingsChildren,
    kSettingsGenerations,
    kSettingsKnownMinimum,
    kSettingsKnownX,
    kSettingsKnownY,
};

inline constexpr std::array<std::string_view, 14> kRunsColumns = {
    "setting",      "objective",   "program",    "population",  "children",
    "generations",  "seed",        "generation", "evaluations", "mean_fitness",
    "best_fitness", "best_so_far", "best_x",     "best_y"};
enum RunsColumn {
    kRunsSetting,
    kRunsObjective,
    kRunsProgram,
    kRunsPopulation,
    kRunsChildren,
    kRunsGenerations,
    kRunsSeed,
    kRunsGeneration,
    kRunsEvaluations,
    kRunsMeanFitness,
    kRunsBestFitness,
    kRunsBestSoFar,
    kRunsBestX,
    kRunsBestY,
};

// In the order that IOHanalyzer's upload form preselects its columns.
inline constexpr std::array<std::string_view, 6> kIohColumns = {
    "evaluations", "raw_y", "function_id", "algorithm_id", "dimension", "run_id"};
enum IohColumn {
    kIohEvaluations,
    kIohRawY,
    kIohFunctionId,
    kIohAlgorithmId,
    kIohDimension,
    kIohRunId,
};

inline constexpr std::array<std::string_view, 27> kSummaryColumns = {"setting",
                                                                     "objective",
                                                                     "program",
                                                                     "population",
                                                                     "children",
                                                                     "generations",
                                                                     "runs",
                                                                     "known_minimum",
                                                                     "target",
                                                                     "successes",
                                                                     "success_rate",
                                                                     "success_rate_low",
                                                                     "success_rate_high",
                                                                     "ert",
                                                                     "ert_low",
                                                                     "ert_high",
                                                                     "comparison",
                                                                     "comparison_p",
                                                                     "first_success_q1",
                                                                     "first_success_median",
                                                                     "first_success_q3",
                                                                     "final_min",
                                                                     "final_q1",
                                                                     "final_median",
                                                                     "final_q3",
                                                                     "final_max",
                                                                     "same_runs_as"};
enum SummaryColumn {
    kSummarySetting,
    kSummaryObjective,
    kSummaryProgram,
    kSummaryPopulation,
    kSummaryChildren,
    kSummaryGenerations,
    kSummaryRuns,
    kSummaryKnownMinimum,
    kSummaryTarget,
    kSummarySuccesses,
    kSummarySuccessRate,
    kSummarySuccessRateLow,
    kSummarySuccessRateHigh,
    kSummaryErt,
    kSummaryErtLow,
    kSummaryErtHigh,
    kSummaryComparison,
    kSummaryComparisonP,
    kSummaryFirstSuccessQ1,
    kSummaryFirstSuccessMedian,
    kSummaryFirstSuccessQ3,
    kSummaryFinalMin,
    kSummaryFinalQ1,
    kSummaryFinalMedian,
    kSummaryFinalQ3,
    kSummaryFinalMax,
    kSummarySameRunsAs,
};

// conclusions.csv, the page's first table: the answer per setting, formatted for a reader.
inline constexpr std::array<std::string_view, 5> kConclusionsColumns = {
    "setting", "success rate [95% interval]", "ERT [95% interval]", "against the best",
    "final median"};
enum ConclusionsColumn {
    kConclusionsSetting,
    kConclusionsSuccess,
    kConclusionsErt,
    kConclusionsComparison,
    kConclusionsFinalMedian,
};

// The header line of a CSV file, without the line end.
template <std::size_t count>
std::string csv_header(const std::array<std::string_view, count>& columns) {
    std::string line;
    for (std::string_view column : columns) {
        line += (line.empty() ? "" : ",") + std::string(column);
    }
    return line;
}

// ---- settings.csv -----------------------------------------------------------------------

// The known minimum of an objective and program as its landscape helper prints it.
struct KnownMinimum {
    std::string printed;  // as the report would print it
    std::string x;
    std::string y;
};

std::string settings_csv_text(const std::vector<Setting>& settings,
                              const std::vector<KnownMinimum>& minima);

// One line of settings.csv.
struct SettingRow {
    std::string id;  // as the file names it, the name of its folder under runs/
    Setting setting;
    KnownMinimum known;
};

// Reads settings.csv by its column names, in the file's order. False with error when a
// column is missing or a value is malformed.
bool read_settings_csv(const std::string& path, std::vector<SettingRow>& rows, std::string& error);

// ---- The runs still to do ---------------------------------------------------------------

// The seeds of one setting whose report is missing, empty, cut or unreadable.
struct MissingRuns {
    std::size_t setting = 0;  // index into the grid
    std::vector<SeedRange> seeds;
    long long count = 0;
};

// Where a report lies: FOLDER/runs/SETTING/SEED.
std::string report_path(const std::string& folder, const Setting& setting, long long seed);

// Whether the file holds the whole report of a run of the setting.
bool report_is_whole(const std::string& path, const Setting& setting);

// Every run of the grid that has no whole report under FOLDER/runs.
std::vector<MissingRuns> runs_to_do(const std::string& folder, const std::vector<Setting>& settings,
                                    long long first, long long last);

long long count_runs(const std::vector<MissingRuns>& missing);
