// What the analysis says of each setting, each target of its ladder, each budget and each
// configuration across objectives: the records that every table and text is made from.
#pragma once

#include <string>

#include "budgets.h"
#include "compare.h"
#include "setting.h"
#include "statistics.h"
#include "targets.h"

// A line of summary.csv and of conclusions.csv: what the summary says of one setting.
struct SummaryRow {
    std::string id;
    std::string objective;  // its label
    Setting setting;
    std::string known_minimum;  // as settings.csv has it
    double target = 0;
    SettingSummary summary;
    Interval success;  // 95% Wilson interval of the success rate
    Interval ert;      // 95% interval (ert_interval)
    Comparison comparison;
    std::string same_runs_as;  // an earlier setting with byte-identical reports, or ""
    std::vector<std::string> missing_seeds;  // SettingResults::missing_seeds
    double ecdf_area = 0;                    // of the ECDF over the ladder of targets (targets.h)
    Judging judging = {};  // its values, final ones above, shown in its own direction
};

// A line of targets.csv: one setting at one target of the ladder.
struct TargetRow {
    std::string id;
    std::string objective;  // its label
    Setting setting;
    TargetResult result;
    Judging judging = {};
};

// A line of budgets.csv: what one setting reached within one budget.
struct BudgetRow {
    std::string id;
    std::string objective;  // its label
    Setting setting;
    long long budget = 0;
    double target = 0;
    BudgetResult result;  // its best-so-far reached in the setting's own direction
    Judging judging = {};
};

// A line of robustness.csv: one program's setting of N, M and G across the objectives.
struct RobustnessRow {
    std::string program;
    long long population = 0;
    long long children = 0;
    long long generations = 0;
    // Which of them the data give (Setting's), the others shown empty.
    bool given_population = true;
    bool given_children = true;
    bool given_generations = true;
    std::vector<std::string> objectives;  // as ranks and settings list them
    std::vector<std::string> ranks;       // within each objective, by ecdf_area
    std::vector<std::string> settings;
    double mean_rank = 0;
    double friedman_statistic = 0;
    double friedman_p = 0;
    Verdict comparison = Verdict::best;  // against the best mean rank
    double comparison_p = 0;
};
