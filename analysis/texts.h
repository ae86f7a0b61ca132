// The texts a reader sees of the analysis's values: every digit for the files, four digits
// for people, verdicts and effect sizes in words.
#pragma once

#include <string>
#include <vector>

#include "compare.h"
#include "results.h"
#include "statistics.h"
#include "whole_file.h"

// Every digit of a derived value (the shortest text that reads back as the same double); NA for
// NaN (an empty set), inf for infinity (an ERT without success).
std::string format_value(double value);

// Twelve significant digits: a difference of two values of six, without the binary rounding
// of the subtraction.
std::string format_twelve_digits(double value);

// Four significant digits for a reader, in plain decimals below 1e15.
std::string format_short(double value);

// A fitness as the report prints it (six significant digits): four would hide every difference
// near a minimum such as -45.1046.
std::string format_fitness(double value);

std::string format_percent(double rate);

// "[low, high]" in four digits, as percentages of rates when percent.
std::string interval_text(const Interval& interval, bool percent);

// How a group of settings is named to a reader: "objective OBJECTIVE, PROGRAM", or
// "objective OBJECTIVE" where the settings have no program.
std::string group_heading(const std::string& objective, const std::string& program);

// The verdict with its p-value in four digits, where it has one, "runs unpaired" where the runs
// were compared as independent samples, and the round in which the setting left a race, where
// it did.
std::string comparison_text(const Comparison& comparison);

// The same, shorter, for the verdict and the plain-text table: "not distinguishable, p 0.3123"
// (", runs unpaired" after it where the runs were independent samples), "worse, p 0.0005, left
// the race in round 2".
std::string verdict_text(const Comparison& comparison);

// "; the runs of seeds 3, 7 are missing" after the comparison of a setting whose study lacks
// them; "" for none.
std::string missing_runs_text(const std::vector<std::string>& seeds);

// The best's A12 against the setting with its interval and its size in words ("58.63% [50.85,
// 66.21], small"); "" for the best itself.
std::string best_wins_text(const Comparison& comparison);

// How the settings' values were judged, where any was not minimised towards a known optimum:
// "objective X maximised (the highest is best); objective Y without a known optimum (targets
// are values of the best-so-far)"; "" where all were.
std::string judging_text(const std::vector<SummaryRow>& conclusions);

// What a success is at the target given as text: "within T of the known minimum", or of the
// known optimum where judging_text is not "" (some setting maximised or without an optimum).
std::string success_phrase(const std::string& target_text, const std::string& judging);

// The plain-text verdict, the settings whose missing runs were left out, and then the table of
// every setting, each column as wide as its widest entry: summary.txt, and what the commands
// print. verdicts: the settings of verdicts.csv, indices in conclusions.
void make_table_text(PiecewiseText& out, double target, const std::vector<SummaryRow>& conclusions,
                     const std::vector<std::size_t>& verdicts);
