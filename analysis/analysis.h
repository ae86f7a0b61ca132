// The analysis of the runs of a set of settings: from the best-so-far of every run to what each
// setting, target of its ladder, budget and configuration across objectives is judged.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "budgets.h"
#include "programs.h"
#include "results.h"
#include "runs.h"

// The ladder of one setting, worked out once: its result at each target and, at each of its
// points (setting_points), the share of (run, target) pairs reached by then.
struct SettingLadder {
    std::vector<TargetResult> results;
    std::vector<long long> points;
    std::vector<double> reached;
};

// What the settings of one group (groups_of) reached within one fixed budget, held without
// the settings' labels: budgets.csv's lines of that group and budget are made from it as they
// are written (budget_rows).
struct BudgetPart {
    long long budget = 0;
    std::vector<std::size_t> settings;  // of each result, its setting in the table
    std::vector<BudgetResult> results;
};

// Everything the tables, texts and pictures of an analysis are made from.
struct Analysis {
    std::vector<SummaryRow> conclusions;  // per setting, in grid order
    std::vector<SettingLadder> ladders;   // per setting
    std::vector<BudgetPart> budgets;      // per group, per budget
    std::vector<RobustnessRow> robustness;
    std::vector<std::size_t> verdicts;  // verdicts.csv's settings, in its order
    ProgramComparison programs;         // with --compare programs only
    std::optional<Race> race;           // the table's race replayed on its runs, where it has one
};

// The whole analysis; same: per setting the index of an earlier setting with identical runs, or
// -1; programs: the programs compared as programs too (compare_programs). A table with a race
// is judged by it: each setting's comparison is the race's, and the budgets compare the seeds
// that every setting of a group ran.
Analysis analyse(const RunsTable& table, const std::vector<int>& same, bool programs = false);

// The ladder of targets of setting s: the table's, or the default of its known minimum.
std::vector<double> targets_of(const RunsTable& table, std::size_t s);

// Every setting's ladder: one setting at a time, its targets on the threads.
std::vector<SettingLadder> ladders_of(const RunsTable& table);

// The line of summary.csv of every setting; race: the table's race replayed, where it has one,
// whose comparisons (race_comparisons) the settings get.
std::vector<SummaryRow> conclude(const RunsTable& table, const std::vector<int>& same,
                                 const std::vector<SettingLadder>& ladders,
                                 const Race* race = nullptr);

// Setting s at every target of its ladder: its lines of targets.csv, in grid order of settings.
std::vector<TargetRow> setting_target_rows(const RunsTable& table,
                                           const std::vector<SettingLadder>& ladders,
                                           std::size_t s);

// The fixed budgets: the table's, or the settings' own (the last evaluations of their runs), at
// most kMostGridBudgets of them.
inline constexpr std::size_t kMostGridBudgets = 10;
std::vector<long long> budgets_of(const RunsTable& table);

// Per objective and program, per budget, its settings whose first generation fits.
std::vector<BudgetPart> budget_parts(const RunsTable& table);

// The lines of budgets.csv of one part.
std::vector<BudgetRow> budget_rows(const RunsTable& table, const BudgetPart& part);

// Per program, each setting of N, M and G that every objective of the program has, ranked
// within each objective by ecdf_area (higher is better); by program, then mean rank.
std::vector<RobustnessRow> robustness_rows(const RunsTable& table,
                                           const std::vector<SummaryRow>& conclusions);

// Of each objective and program (in the grid's order of groups) the best setting and every one
// not distinguishable from it, by their comparison's rank sum, ties in grid order: their
// indices in the table.
std::vector<std::size_t> verdict_settings(const RunsTable& table,
                                          const std::vector<SummaryRow>& conclusions);
