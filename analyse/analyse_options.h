// The options of gaminimize-analyse.
#pragma once

#include <string>
#include <vector>

#include "completion.h"

struct AnalyseRequest {
    std::vector<std::string> paths;  // the runs: tables and folders
    std::string out;
    std::string format;  // --format, "" to find each path's own
    bool maximise = false;
    std::string known_optimum;  // --known-optimum as given, "" without
    double target = 0;
    std::string target_text;
    bool target_given = false;       // --target on the command line, not its default
    std::vector<double> targets;     // the ladder; empty for each objective's default
    std::vector<long long> budgets;  // the fixed budgets; empty for the settings' own
    bool race = false;               // the settings raced on the table's seeds in their order
    long long race_first = 0;
    long long race_step = 0;
    long long race_budget = 0;       // 0: none
    std::vector<std::string> shown;  // the settings the pictures draw (--show)
    bool no_pictures = false;
    bool compare_programs = false;  // --compare programs
    bool help = false;              // nothing else is read then
};

// Reads the command line (without the command's name). On bad usage false, with one line in
// error that names the option.
bool parse_analyse_arguments(const std::vector<std::string>& arguments, AnalyseRequest& request,
                             std::string& error);

std::string analyse_help_text();

// The options with what each value is, for the command's completion.
std::vector<OptionSyntax> analyse_option_syntax();
