// The tables of an analysis's results: summary.csv, conclusions.csv, verdicts.csv,
// targets.csv, budgets.csv, robustness.csv and robust.csv, and their file names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis.h"
#include "columns.h"
#include "results.h"

inline constexpr std::string_view kSummaryFile = "summary.csv";
inline constexpr std::string_view kConclusionsFile = "conclusions.csv";
// Of each objective and program its best setting and those not distinguishable from it.
inline constexpr std::string_view kVerdictsFile = "verdicts.csv";
inline constexpr std::string_view kSummaryTextFile = "summary.txt";
inline constexpr std::string_view kTargetsFile = "targets.csv";        // the ladder of targets
inline constexpr std::string_view kBudgetsFile = "budgets.csv";        // the fixed budgets
inline constexpr std::string_view kRobustnessFile = "robustness.csv";  // across objectives
inline constexpr std::string_view kRobustFile = "robust.csv";  // the page's robustness table
// With --compare programs: each objective's programs, and every pair across objectives.
inline constexpr std::string_view kProgramsFile = "programs.csv";
inline constexpr std::string_view kProgramPairsFile = "program-pairs.csv";

// Every digit of each value.
const Table<SummaryRow>& summary_table();
// The page's first table: the answer per setting, formatted for a reader.
const Table<SummaryRow>& conclusions_table();

// verdicts.csv, the page's first table: of each objective and program, the best setting and
// every one not distinguishable from it, each group's rows best first (verdict_settings).
const Table<SummaryRow>& verdicts_table();

const Table<TargetRow>& targets_table();

const Table<BudgetRow>& budgets_table();

const Table<RobustnessRow>& robustness_table();
// The page's robustness table: the same rows formatted for a reader.
const Table<RobustnessRow>& robust_table();

const Table<ProgramRow>& programs_table();
const Table<ProgramPair>& program_pairs_table();

// The table with, last, how its rows' values are judged: direction (minimise or maximise) and
// targets (above the known optimum, or absolute: values of the best-so-far). An analysis whose
// settings all minimise towards a known optimum writes its tables without them.
template <typename Row>
Table<Row> with_judging(const Table<Row>& table) {
    Table<Row> judged = table;
    judged.push_back(
        {"direction",
         [](const Row& r, std::string& t) { t += r.judging.maximise ? "maximise" : "minimise"; },
         nullptr});
    judged.push_back({"targets",
                      [](const Row& r, std::string& t) {
                          t += r.judging.absolute ? "absolute" : "above the known optimum";
                      },
                      nullptr});
    return judged;
}

// Reads summary.csv by its column names, in the file's order: of each row the columns that a
// reader takes (setting, success_rate, ert, final_median, same_runs_as). False with error when
// a column is missing or a value is malformed.
bool read_summary_csv(const std::string& path, std::vector<SummaryRow>& rows, std::string& error);

// A file the analysis makes: its path and its whole text.
struct AnalysisFile {
    std::string path;
    std::string text;
};

// A file the analysis makes: its path and how its text is made as it is written.
struct ResultFile {
    std::string path;
    TextMaker make;
};

// summary.csv, conclusions.csv, verdicts.csv, targets.csv, budgets.csv, robustness.csv,
// robust.csv, with_programs programs.csv and program-pairs.csv, with a race race.csv (and
// summary.csv's left_race_in_round), and, last, summary.txt (make_table_text, the table the
// commands print, and the race's race_text) in folder. The makers read the table and the
// analysis, which must outlive them.
std::vector<ResultFile> result_files(const std::string& folder, const RunsTable& table,
                                     const Analysis& analysis, bool with_programs = false);
