// The options of gaminimize-study: their table, their checks into one typed record, --help and
// study.conf. The table in options.cpp is the one place an option is defined; those of the
// analysis, which gaminimize-analyse takes too, come from drawing/analysis_options.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "completion.h"
#include "option_table.h"
#include "race.h"

// More runs in one study than the command can plan and start within a few seconds.
inline constexpr long long kMostRuns = 10000000;

// The options of one study after their checks, defaults filled in.
struct StudyOptions {
    std::vector<long long> objectives;
    std::vector<std::string> programs;
    std::vector<long long> populations;
    std::vector<long long> children;
    std::vector<long long> generations;  // empty under a budget
    std::optional<long long> budget;     // evaluations per run
    long long runs = 0;
    bool race = false;  // the settings race in rounds of seeds (analysis/race.h)
    long long race_first = 0;
    long long race_step = 0;
    std::optional<long long> race_budget;  // evaluations of all the race's runs
    long long first_seed = 0;
    double target = 0;
    std::string target_text;         // as study.conf writes it
    std::vector<double> targets;     // the ladder of targets; empty for each objective's default
    std::string targets_text;        // as study.conf writes it
    std::vector<long long> budgets;  // the fixed budgets; empty for the grid's own
    std::optional<long long> jobs;
    // The engines' own options as given, by name without the dashes: the engine they choose
    // reads them (study/engines/).
    std::vector<std::pair<std::string, OptionValue>> engine_options;
    std::vector<std::string> shown;  // the settings the pictures draw (--show); not the study's
    std::string out;                 // the study folder, as given
    bool no_pictures = false;
    bool no_generation_tables = false;  // no runs.csv and iohanalyzer.csv
    bool help = false;                  // nothing else is read then
};

// The race's plan of the options (with --race).
RacePlan study_race_plan(const StudyOptions& options);

// The value of the engine's option NAME (without its dashes), or null when it was not given.
const OptionValue* engine_option(const StudyOptions& options, std::string_view name);

// Reads the command line (without the command's name), the engines' options among the study's.
// On bad usage returns false with one line in error that names the option and the value (the
// command adds where to read more).
bool parse_study_arguments(const std::vector<std::string>& arguments,
                           const std::vector<OptionDefinition>& engine_options,
                           StudyOptions& options, std::string& error);

// The text of --help, generated from the options, the engines' after --jobs.
std::string study_help_text(const std::vector<OptionDefinition>& engine_options);

// What makes the study: one line "name=value" per option that does, in table order.
std::string study_conf_text(const StudyOptions& options);

// Reads study.conf back through the same checks as the command line.
bool parse_study_conf(const std::string& text, StudyOptions& options, std::string& error);

// Every option with what its value is, from the table and the engines', for the command's
// completion.
std::vector<OptionSyntax> study_option_syntax(const std::vector<OptionDefinition>& engine_options);
