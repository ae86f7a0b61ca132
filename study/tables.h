// The CSV files of a study: the columns of each, in order; settings.csv written and read.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "csv.h"
#include "grid.h"
#include "text.h"
#include "whole_file.h"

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

// Reads the CSV file at path: its header, where each column of the model stands in it, and the
// lines after it; false with error when the file cannot be read or lacks a column.
// Reads the CSV file at path: its header, where each column of the model stands in it, and the
// lines after it; false with error when the file cannot be read or lacks a column.
template <std::size_t count>
bool read_csv(const std::string& path, const std::array<std::string_view, count>& columns,
              std::vector<std::string>& header, std::array<std::size_t, count>& at,
              std::vector<std::string>& lines, std::string& error) {
    std::string text;
    if (!read_whole_file(path, text) || text.empty()) {
        error = "cannot read " + path;
        return false;
    }
    std::istringstream stream(text);
    std::string line;
    std::getline(stream, line);
    header = split(line, ',');
    for (std::size_t c = 0; c < count; ++c) {
        const auto found = std::find(header.begin(), header.end(), columns[c]);
        if (found == header.end()) {
            error = path + ": no column " + std::string(columns[c]);
            return false;
        }
        at[c] = static_cast<std::size_t>(found - header.begin());
    }
    lines.clear();
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return true;
}
