// The runs of a set of settings in memory: what the analysis reads, whatever wrote them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "race.h"
#include "setting.h"
#include "statistics.h"
#include "targets.h"

// What is known of a setting beyond the setting itself. Values of a setting that maximises are
// held negated (known too), and shown as they are.
struct SettingFacts {
    std::string id;
    std::string objective;   // its label
    std::string known_text;  // the known optimum as the report would print it; "" when absolute
    double known = 0;        // 0 when absolute
    Judging judging = {};
    // Where there is no known optimum, the best best-so-far that any run of the objective
    // reached: what the pictures draw distances above (drawn_reference).
    double reference = 0;
    std::string algorithm = {};  // the field's formats' algorithm, which names the setting with
                                 // its objective; "" elsewhere
};

// What the pictures of a setting draw distances above: its known optimum, or its reference.
double drawn_reference(const SettingFacts& facts);

// The target as a setting's runs are judged against it: a target above the known optimum as it
// is, an absolute value negated where the setting maximises.
double judged_target(const SettingFacts& facts, double target);

// A value of a setting as the analysis holds it, shown in the setting's own direction.
double shown_value(const SettingFacts& facts, double value);

// Per setting: the outcome of every run and every run as a step function of the evaluations.
struct SettingResults {
    std::vector<RunOutcome> outcomes;
    unsigned long long reports_hash = 0;  // of every report, in seed order
    SettingRuns runs;
    std::vector<std::string> missing_seeds;  // of the runs a study lacks, left out when asked
};

// The runs of every setting, and the target and budget they are judged by.
struct RunsTable {
    std::vector<Setting> grid;
    std::vector<SettingFacts> settings;  // of the grid's settings, index by index
    std::vector<SettingResults> results;
    double target = 0;
    std::string target_text;
    std::optional<long long> budget;
    std::vector<double> targets;     // the ladder; empty for each objective's default
    std::vector<long long> budgets;  // the fixed budgets; empty for the grid's own
    std::optional<RacePlan> race;    // the race that made the runs (or is replayed on them)
};

// Each setting's objective label, in grid order: what the groups are formed from.
std::vector<std::string> objective_labels(const RunsTable& table);

// The groups of settings compared with each other: objective_program_groups of the table.
std::vector<std::vector<std::size_t>> groups_of(const RunsTable& table);

// The settings in the order of their objective's label and program (in natural order), N, M and
// G (those the data give, first those they do not) and id: the order every file lists them in,
// so that the order the runs were read in carries no information.
std::vector<std::size_t> canonical_order(const std::vector<Setting>& grid,
                                         const std::vector<SettingFacts>& settings);

// Adds one run of the setting: its best-so-far at each of evaluations, the run going on to end.
void add_run(SettingResults& results, const SettingFacts& facts, double target, std::string seed,
             const std::vector<long long>& evaluations, std::vector<double> best_so_far,
             long long end);
