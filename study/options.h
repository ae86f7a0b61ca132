// The options of gaminimize-study: their table, their checks, --help and study.conf.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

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

// What makes the study: one line "name=value" per option that does, in table order.
std::string study_conf_text(const StudyRequest& request);

// Reads study.conf back through the same checks as the command line.
bool parse_study_conf(const std::string& text, StudyRequest& request, std::string& error);

// Whether text is one or more digits 0-9: a whole number as the options, the seeds and
// settings.csv write it.
bool all_digits(std::string_view text);
