// The programs compared as programs (--compare programs): on each objective each program at its
// best setting against the best program there, and across objectives, the objectives as blocks,
// every pair of programs.
#pragma once

#include <string>
#include <vector>

#include "compare.h"
#include "results.h"
#include "runs.h"

// A program on one objective, at its best setting (the best of its objective and program).
struct ProgramRow {
    std::string objective;  // its label
    std::string program;    // program_of its setting
    std::string setting;    // the best setting's id
    Comparison comparison;  // against the objective's best program, as compare_with_best judges
    double rank = 0;        // among the objective's programs by that comparison, 1 the best
};

// Two programs across the objectives that every program ran.
struct ProgramPair {
    std::string program;
    std::string other;
    double mean_rank = 0;  // of its ranks on those objectives
    double other_mean_rank = 0;
    double p = 0;  // range_p_values' of the difference of their rank sums
    std::size_t objectives = 0;
    double friedman_p = 0;  // of every program together
};

struct ProgramComparison {
    std::vector<ProgramRow> rows;    // by objective (in the table's order), then rank
    std::vector<ProgramPair> pairs;  // every pair once, the better by mean rank first
};

// What a setting counts as a program of: its program, or, where the data give none (the
// field's formats), its algorithm.
std::string program_of(const Setting& setting, const SettingFacts& facts);

// The programs of the table compared; conclusions: the settings' own comparisons (analyse's),
// which pick each program's best setting on each objective. The pairs need two programs on at
// least one objective that every program ran.
ProgramComparison compare_programs(const RunsTable& table,
                                   const std::vector<SummaryRow>& conclusions);
