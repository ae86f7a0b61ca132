#include "analyse_options.h"

#include <algorithm>
#include <string>

#include "analysis_options.h"
#include "input_formats.h"
#include "numbers.h"
#include "option_table.h"
#include "pictures.h"
#include "race.h"

namespace {

// --help: each option's help from column 20 on, below the name where it is longer (help2man
// reads an option's help from there).
constexpr HelpLayout kHelpLayout{20, true};

std::vector<std::string_view> format_names() {
    std::vector<std::string_view> names;
    for (const InputFormat* format : input_formats()) {
        names.push_back(format->name);
    }
    return names;
}

const std::string kRaceFirstDefault = std::to_string(kDefaultRaceFirst);
const std::string kRaceStepDefault = std::to_string(kDefaultRaceStep);

const std::vector<OptionDefinition>& analyse_options() {
    static const std::vector<OptionDefinition> options = {
        {"out",
         "DIR",
         OptionKind::kFolder,
         0,
         0,
         {},
         "",
         "the folder of the results, made when missing"},
        {"format", "NAME", OptionKind::kWord, 0, 0, format_names(), "",
         "read every PATH in this format instead of finding each one's own"},
        {"maximise",
         "",
         OptionKind::kFlag,
         0,
         0,
         {},
         "",
         "higher values are better, where the data do not say which way they go"},
        {"known-optimum",
         "VALUE",
         OptionKind::kText,
         0,
         0,
         {},
         "",
         "the optimum of the objectives whose data give none, so that targets are\n"
         "distances from it; without one the targets are values of the best-so-far"},
        target_option(),
        targets_option("the ladder of targets of targets.csv and the ECDF over targets (default:\n"
                       "10, 5, 2, 1, 0.5, ... down to the fitness resolution, with T among them)"),
        budgets_option(
            "the evaluations E at which budgets.csv compares the best-so-far reached\n"
            "(default: the last evaluations of the settings' runs, at most ten of them)"),
        {"race",
         "",
         OptionKind::kFlag,
         0,
         0,
         {},
         "",
         "replay a race on the runs, each setting's seeds in the table's order, as\n"
         "gaminimize-study --race runs it, up to the most runs of a setting (race.csv)"},
        {"race-first",
         "K",
         OptionKind::kWhole,
         1,
         kLargestWhole,
         {},
         kRaceFirstDefault,
         "seeds of the race's first round"},
        {"race-step",
         "S",
         OptionKind::kWhole,
         1,
         kLargestWhole,
         {},
         kRaceStepDefault,
         "seeds of each further round of the race"},
        {"race-budget",
         "E",
         OptionKind::kWhole,
         1,
         kLargestWhole,
         {},
         "",
         "evaluations of all the race's runs at most, each at its whole budget"},
        show_option(),
        {"compare",
         "WHAT",
         OptionKind::kWord,
         0,
         0,
         {"settings", "programs"},
         "settings",
         "settings: each objective and program's settings against the best of them;\n"
         "programs: also each objective's programs, each at its best setting (in the\n"
         "field's formats each algorithm), and every pair of programs across the\n"
         "objectives that all of them ran (programs.csv, program-pairs.csv)"},
        {"no-pictures",
         "",
         OptionKind::kFlag,
         0,
         0,
         {},
         "",
         "no pictures: the summary and the page only"},
    };
    return options;
}

const OptionDefinition* find_definition(std::string_view name) {
    return find_option_in(analyse_options(), name);
}

// Puts an option's value, given or the default, into its field of the request.
void store(const GivenOption& given, AnalyseRequest& request) {
    const std::string_view name = given.option->name;
    if (name == "out") {
        request.out = given.value.text;
    } else if (name == "format") {
        request.format = given.value.text;
    } else if (name == "maximise") {
        request.maximise = true;
    } else if (name == "known-optimum") {
        request.known_optimum = given.value.text;
    } else if (name == "target") {
        request.target = given.value.number;
        request.target_text = given.value.text;
    } else if (name == "targets") {
        request.targets = given.value.decimals;
    } else if (name == "budgets") {
        request.budgets = given.value.numbers;
    } else if (name == "show") {
        request.shown = shown_names(given.value.text);
    } else if (name == "no-pictures") {
        request.no_pictures = true;
    } else if (name == "compare") {
        request.compare_programs = given.value.text == "programs";
    } else if (name == "race") {
        request.race = true;
    } else if (name == "race-first") {
        request.race_first = given.value.numbers.front();
    } else if (name == "race-step") {
        request.race_step = given.value.numbers.front();
    } else if (name == "race-budget") {
        request.race_budget = given.value.numbers.front();
    }
}

}  // namespace

bool parse_analyse_arguments(const std::vector<std::string>& arguments, AnalyseRequest& request,
                             std::string& error) {
    request = AnalyseRequest();
    CommandLine line;
    if (!read_command_line(arguments, find_definition, true, line, error)) {
        return false;
    }
    if (line.help) {
        request.help = true;
        return true;
    }
    for (const OptionDefinition& option : analyse_options()) {
        GivenOption given{&option, {}};
        if (option.default_value.empty()) {
            continue;
        }
        if (!check_option_value(option, std::string(option.default_value), given.value, error)) {
            return false;
        }
        store(given, request);
    }
    for (const GivenOption& given : line.options) {
        store(given, request);
        request.target_given = request.target_given || given.option->name == "target";
        const std::string_view name = given.option->name;
        if (name.rfind("race-", 0) == 0 &&
            !std::any_of(line.options.begin(), line.options.end(),
                         [](const GivenOption& option) { return option.option->name == "race"; })) {
            error = "--" + std::string(name) + ": only together with --race";
            return false;
        }
    }
    double optimum = 0;
    if (!request.known_optimum.empty() && !read_decimal(request.known_optimum, optimum)) {
        error = "--known-optimum: " + not_decimal_message(request.known_optimum);
        return false;
    }
    if (line.operands.empty()) {
        error = "PATH is needed: a table of runs or a folder of IOHprofiler or COCO data";
        return false;
    }
    request.paths = line.operands;
    if (request.out.empty()) {
        error = "--out DIR is needed";
        return false;
    }
    return true;
}

std::string analyse_help_text() {
    std::string text = R"(Usage: gaminimize-analyse PATH... --out DIR [OPTION]...

Analyses the runs of any algorithm as gaminimize-study analyses its own: writes summary.csv,
conclusions.csv, verdicts.csv, targets.csv, budgets.csv, robustness.csv, robust.csv,
summary.txt, the pictures (pictures/, their plan pictures.csv) and index.html into DIR, and
prints the table. Several PATHs are analysed together (two algorithms' folders, say).

Each PATH is found to be in one of these formats (or --format NAME):
  runs.csv         a table with the columns setting, seed, evaluations and best_so_far,
                   and where they stand objective, program, population, children,
                   generations and known_minimum; a setting is known by its setting
                   column, its objective and program are labels of any text
  iohanalyzer.csv  IOHanalyzer's custom CSV (evaluations, above_minimum, function_id,
                   algorithm_id, run_id, raw_y; dimension where it stands), as a study
                   writes it
  iohprofiler      a folder of IOHprofiler .json meta-data (IOHexperimenter 0.3 and
                   later) with the .dat files they name, or one .json file, as a study
                   writes them into iohprofiler/PROGRAM
  iohprofiler-info
                   a folder of IOHprofiler .info meta-data with their .dat files
  coco             a folder of COCO's .info files with the .dat files they name
                   (f - f_opt), such as exdata/RANDOMSEARCH/
In the field's formats the function (with -dDIMENSION where the runs have several
dimensions) is the objective, oFUNCTION-ALGORITHM the setting, and a run's instance and
number among the runs of that instance (1-1, 1-2, ...) its seed; its evaluations in the
meta-data end it. Each run's best-so-far holds from one logged evaluation to the next.

The settings of an objective and program are compared with the best of them, seed by seed
where they share their seeds, else as independent samples ("runs unpaired"). Success is a best-so-far within T of the known optimum: the
data's, the project's for its own programs, else --known-optimum; without any, T (given
with --target) is a value of the best-so-far itself. Maximised runs (where the meta-data say
so, or --maximise) count a best-so-far at or above its target, and the highest is best.
Bad data are refused with the file and line (row and column) they are wrong in, and nothing
is written.

Options:
)";
    for (const OptionDefinition& option : analyse_options()) {
        text += option_help(option, kHelpLayout);
    }
    return text + help_option_help("print this help", kHelpLayout) + R"(
Each option also takes the form --option=VALUE.

Files:
  PATH             read once, in one of the formats above
  DIR/summary.csv  with conclusions.csv, verdicts.csv, targets.csv, budgets.csv,
                   robustness.csv, robust.csv and summary.txt: the files of a study's
                   summary, as gaminimize-study(1) lists them
  DIR/programs.csv with program-pairs.csv, given --compare programs: the programs compared
  DIR/race.csv     with --race: every look of the race replayed, a line per setting still in
  DIR/pictures/    the pictures as PNG and SVG, their plan in DIR/pictures.csv
  DIR/index.html   the page of the analysis

Examples:
  gaminimize-study --objective 0 --population 50,100 --children 50 --runs 20 --out study-a
  gaminimize-analyse study-a/runs.csv --out study-a-again --target 0.01
  gaminimize-analyse study-a/iohanalyzer.csv --out study-a-ioh
  gaminimize-analyse study-a/iohprofiler/gaminimize --out study-a-iohprofiler
  # What a race would have cost the same runs, and what it would have found.
  gaminimize-analyse study-a/runs.csv --out study-a-race --target 0.01 --race

Exit status:
  0      done
  1      a failure while working
  2      bad usage or bad data
  128+N  stopped by signal N
)";
}

std::vector<OptionSyntax> analyse_option_syntax() {
    std::vector<OptionSyntax> syntax;
    for (const OptionDefinition& option : analyse_options()) {
        syntax.push_back(option_syntax(option));
    }
    syntax.push_back({"--help", ValueKind::kNone, {}});
    return syntax;
}
