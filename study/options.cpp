#include "options.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "analysis_options.h"
#include "folder.h"
#include "grid.h"
#include "numbers.h"
#include "option_table.h"
#include "pictures.h"
#include "race.h"
#include "text.h"
#include "texts.h"
#include "tool_paths.h"

namespace {

// An option of the study: its definition, and where its value goes in the record.
struct StudyOption {
    OptionDefinition definition;
    // Puts the value, given or the default, into its field of the record.
    void (*store)(const OptionValue& value, StudyOptions& options);
    // The field's text in study.conf, empty to leave the line out; null for an option that does
    // not make the study.
    std::string (*conf_text)(const StudyOptions& options);
};

// --help: each option's help from column 23 on, below the name where it is longer (help2man
// reads an option's help from there).
constexpr HelpLayout kHelpLayout{23, true};

// The value of a flag that makes the study, in study.conf.
constexpr std::string_view kFlagConfText = "yes";

std::string numbers_text(const std::vector<long long>& numbers) {
    std::vector<std::string> texts;
    for (long long number : numbers) {
        texts.push_back(std::to_string(number));
    }
    return join(texts, ",");
}

const std::string kRaceFirstDefault = std::to_string(kDefaultRaceFirst);
const std::string kRaceStepDefault = std::to_string(kDefaultRaceStep);

// The options' table, in the order of --help and of study.conf: a new option is one entry here
// and its field in StudyOptions.
const std::vector<StudyOption> kOptions = {
    {{"objective",
      "LIST",
      OptionKind::kWholeList,
      0,
      kProjectObjectives - 1,
      {},
      "0",
      "objectives 0, 1, 2"},
     [](const OptionValue& v, StudyOptions& o) { o.objectives = v.numbers; },
     [](const StudyOptions& o) { return numbers_text(o.objectives); }},
    {{"program",
      "LIST",
      OptionKind::kWordList,
      0,
      0,
      {"gaminimize", "gaminimize_asym"},
      "gaminimize",
      "gaminimize, gaminimize_asym"},
     [](const OptionValue& v, StudyOptions& o) { o.programs = v.words; },
     [](const StudyOptions& o) { return join(o.programs, ","); }},
    {{"population",
      "LIST",
      OptionKind::kWholeList,
      1,
      kLargestWhole,
      {},
      "200",
      "population sizes N, at least 1"},
     [](const OptionValue& v, StudyOptions& o) { o.populations = v.numbers; },
     [](const StudyOptions& o) { return numbers_text(o.populations); }},
    {{"children",
      "LIST",
      OptionKind::kWholeList,
      0,
      kLargestWhole,
      {},
      "100",
      "children per generation M, at least 0"},
     [](const OptionValue& v, StudyOptions& o) { o.children = v.numbers; },
     [](const StudyOptions& o) { return numbers_text(o.children); }},
    {{"generations",
      "LIST",
      OptionKind::kWholeList,
      1,
      kLargestWhole,
      {},
      "40",
      "generations G, at least 1"},
     [](const OptionValue& v, StudyOptions& o) { o.generations = v.numbers; },
     [](const StudyOptions& o) { return numbers_text(o.generations); }},
    // With a budget, the budget stands in study.conf where the generations would.
    {{"budget",
      "E",
      OptionKind::kWhole,
      1,
      kLargestWhole,
      {},
      "",
      "evaluations per run, instead of --generations: every setting gets\n"
      "G = floor(E / (N + M)) generations, so that settings compete at\n"
      "equal evaluations; at least the largest N + M"},
     [](const OptionValue& v, StudyOptions& o) { o.budget = v.numbers.front(); },
     [](const StudyOptions& o) { return o.budget ? std::to_string(*o.budget) : ""; }},
    {{"runs",
      "R",
      OptionKind::kWhole,
      1,
      kLargestWhole,
      {},
      "30",
      "runs per setting, at least 1\na study holds at most 10000000 runs in all"},
     [](const OptionValue& v, StudyOptions& o) { o.runs = v.numbers.front(); },
     [](const StudyOptions& o) { return std::to_string(o.runs); }},
    // The race makes the study: its plan stands in study.conf, the defaults too.
    {{"race",
      "",
      OptionKind::kFlag,
      0,
      0,
      {},
      "",
      "race the settings of each objective and program in rounds of seeds:\n"
      "after each round those the comparison shows worse than the best still\n"
      "in leave, at 0.05 over all the race's looks (race.csv)"},
     [](const OptionValue&, StudyOptions& o) { o.race = true; },
     [](const StudyOptions& o) { return std::string(o.race ? kFlagConfText : ""); }},
    {{"race-first",
      "K",
      OptionKind::kWhole,
      1,
      kLargestWhole,
      {},
      kRaceFirstDefault,
      "seeds of the race's first round, at most R"},
     [](const OptionValue& v, StudyOptions& o) { o.race_first = v.numbers.front(); },
     [](const StudyOptions& o) { return o.race ? std::to_string(o.race_first) : ""; }},
    {{"race-step",
      "S",
      OptionKind::kWhole,
      1,
      kLargestWhole,
      {},
      kRaceStepDefault,
      "seeds of each further round of the race"},
     [](const OptionValue& v, StudyOptions& o) { o.race_step = v.numbers.front(); },
     [](const StudyOptions& o) { return o.race ? std::to_string(o.race_step) : ""; }},
    {{"race-budget",
      "E",
      OptionKind::kWhole,
      1,
      kLargestWhole,
      {},
      "",
      "evaluations of all the race's runs at most, each counted at its whole\n"
      "G (N + M): no round begins that would go beyond (default: none)"},
     [](const OptionValue& v, StudyOptions& o) { o.race_budget = v.numbers.front(); },
     [](const StudyOptions& o) { return o.race_budget ? std::to_string(*o.race_budget) : ""; }},
    {{"first-seed",
      "FIRST",
      OptionKind::kWhole,
      0,
      kLargestWhole,
      {},
      "1",
      "the first seed, at least 0"},
     [](const OptionValue& v, StudyOptions& o) { o.first_seed = v.numbers.front(); },
     [](const StudyOptions& o) { return std::to_string(o.first_seed); }},
    {target_option(),
     [](const OptionValue& v, StudyOptions& o) {
         o.target = v.number;
         o.target_text = v.text;
     },
     [](const StudyOptions& o) { return o.target_text; }},
    {targets_option("the ladder of targets of targets.csv and the ECDF over targets\n"
                    "(default: 10, 5, 2, 1, 0.5, ... down to the smallest step the reports\n"
                    "print, with T among them)"),
     [](const OptionValue& v, StudyOptions& o) {
         o.targets = v.decimals;
         o.targets_text = v.text;
     },
     [](const StudyOptions& o) { return o.targets_text; }},
    {budgets_option("the evaluations E at which budgets.csv compares the best-so-far\n"
                    "reached (default: the grid's own G (N + M), at most ten of them)"),
     [](const OptionValue& v, StudyOptions& o) { o.budgets = v.numbers; },
     [](const StudyOptions& o) { return numbers_text(o.budgets); }},
    {{"jobs",
      "J",
      OptionKind::kWhole,
      1,
      kLargestWhole,
      {},
      "",
      "runs at a time on each machine (default: one per core);\n"
      "each run may take the memory available divided by J"},
     [](const OptionValue& v, StudyOptions& o) { o.jobs = v.numbers.front(); },
     nullptr},
    {{"out",
      "FOLDER",
      OptionKind::kFolder,
      0,
      0,
      {},
      "",
      "the study folder (needed), used exactly as given; started again with the\n"
      "same options it runs only what is missing, with other options it is\n"
      "refused; one study at a time per folder"},
     [](const OptionValue& v, StudyOptions& o) { o.out = v.text; },
     nullptr},
    // Which curves the pictures show does not make the study: the same study draws others.
    {show_option(), [](const OptionValue& v, StudyOptions& o) { o.shown = shown_names(v.text); },
     nullptr},
    {{"no-pictures", "", OptionKind::kFlag, 0, 0, {}, "", "leave out the pictures"},
     [](const OptionValue&, StudyOptions& o) { o.no_pictures = true; },
     nullptr},
    // The summariser reads it from study.conf, so a rerun keeps it.
    {{"no-generation-tables",
      "",
      OptionKind::kFlag,
      0,
      0,
      {},
      "",
      "leave out runs.csv and iohanalyzer.csv, a line per run and generation\n"
      "(gigabytes at a million runs); the summary and pictures stay the same"},
     [](const OptionValue&, StudyOptions& o) { o.no_generation_tables = true; },
     [](const StudyOptions& o) {
         return std::string(o.no_generation_tables ? kFlagConfText : "");
     }},
};

const StudyOption* find_study_option(std::string_view name) {
    for (const StudyOption& option : kOptions) {
        if (option.definition.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// The engines' options come after this one in --help and the completion.
constexpr std::string_view kEngineOptionsAfter = "jobs";

// The options given, each checked, into the record over the defaults.
bool store_options(const std::vector<GivenOption>& given, StudyOptions& options,
                   std::string& error) {
    options = StudyOptions();
    for (const StudyOption& option : kOptions) {
        OptionValue value;
        if (!option.definition.default_value.empty()) {
            if (!check_option_value(option.definition, std::string(option.definition.default_value),
                                    value, error)) {
                return false;
            }
            option.store(value, options);
        }
    }
    for (const GivenOption& option : given) {
        if (const StudyOption* own = find_study_option(option.option->name)) {
            own->store(option.value, options);
        } else {
            options.engine_options.emplace_back(option.option->name, option.value);
        }
    }
    return true;
}

long long largest(const std::vector<long long>& values) {
    return *std::max_element(values.begin(), values.end());
}

bool was_given(const std::vector<GivenOption>& given, std::string_view name) {
    return std::any_of(given.begin(), given.end(),
                       [name](const GivenOption& option) { return option.option->name == name; });
}

// What the race cannot honour, or "": its options without --race, a first round beyond the
// runs, a group that can never lose a setting, a budget that cannot pay for the first round.
std::string race_refusal(const std::vector<GivenOption>& given, const StudyOptions& options) {
    if (!options.race) {
        for (std::string_view name : {"race-first", "race-step", "race-budget"}) {
            if (was_given(given, name)) {
                return "--" + std::string(name) + ": only together with --race";
            }
        }
        return "";
    }
    const RacePlan plan = study_race_plan(options);
    const std::vector<Setting> grid = study_grid(options);
    std::vector<std::string> objectives;
    for (const Setting& setting : grid) {
        objectives.push_back(std::to_string(setting.objective));
    }
    const std::vector<std::vector<std::size_t>> groups = objective_program_groups(grid, objectives);
    std::vector<std::string> names;
    for (const std::vector<std::size_t>& group : groups) {
        const Setting& first = grid[group.front()];
        names.push_back(group_heading(std::to_string(first.objective), first.program));
    }
    const std::string refusal = race_plan_refusal(plan, groups, names, "--runs");
    if (!refusal.empty()) {
        return refusal;
    }
    long long first_round = 0;
    for (const Setting& setting : grid) {
        first_round += options.race_first * setting_run_cost(setting);
    }
    if (options.race_budget && *options.race_budget < first_round) {
        return "--race-budget: " + std::to_string(*options.race_budget) +
               " evaluations do not pay for the first round's " + std::to_string(first_round) +
               "; allowed is at least that";
    }
    return "";
}

// The checks that concern several options at once. Under a budget the generations are the
// budget's, so the default ones are dropped.
bool check_combination(const std::vector<GivenOption>& given, StudyOptions& options,
                       std::string& error) {
    const long long last = last_seed(options);
    if (last > kLargestWhole) {
        error = "--first-seed: the last seed " + std::to_string(last) + " is above " +
                std::to_string(kLargestWhole);
        return false;
    }
    const long long n = largest(options.populations);
    const long long m = largest(options.children);
    if (n + m > kLargestWhole) {
        error = "--population plus --children: " + std::to_string(n) + " + " + std::to_string(m) +
                " is above " + std::to_string(kLargestWhole);
        return false;
    }
    if (options.budget) {
        const bool with_generations = std::any_of(
            given.begin(), given.end(),
            [](const GivenOption& option) { return option.option->name == "generations"; });
        if (with_generations) {
            error =
                "--budget: not together with --generations; the budget gives each setting its G";
            return false;
        }
        const long long budget = *options.budget;
        if (budget < n + m) {
            error = "--budget: " + std::to_string(budget) +
                    " evaluations are less than one generation of N = " + std::to_string(n) +
                    ", M = " + std::to_string(m) + "; allowed is at least " + std::to_string(n + m);
            return false;
        }
        options.generations.clear();
    }
    long double runs = options.runs;
    runs *= options.objectives.size();
    runs *= options.populations.size();
    runs *= options.children.size();
    if (!options.budget) {
        runs *= options.generations.size();
    }
    runs *= options.programs.size();
    if (runs > kMostRuns) {
        error = "--runs: " + std::to_string(options.runs) + " runs per setting make " +
                ten_digits(static_cast<double>(runs)) + " runs, more than the " +
                std::to_string(kMostRuns) + " a study can plan and start; split the study";
        return false;
    }
    error = race_refusal(given, options);
    if (!error.empty()) {
        return false;
    }
    if (!options.shown.empty()) {
        const std::vector<Setting> grid = study_grid(options);
        std::vector<std::string> ids;
        std::vector<std::string> objectives;
        for (const Setting& setting : grid) {
            ids.push_back(setting_id(setting));
            objectives.push_back(std::to_string(setting.objective));
        }
        error = shown_refusal(grid, ids, objectives, options.shown);
        if (!error.empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

RacePlan study_race_plan(const StudyOptions& options) {
    return {options.race_first, options.race_step, options.runs, options.race_budget.value_or(0)};
}

const OptionValue* engine_option(const StudyOptions& options, std::string_view name) {
    for (const auto& [given, value] : options.engine_options) {
        if (given == name) {
            return &value;
        }
    }
    return nullptr;
}

bool parse_study_arguments(const std::vector<std::string>& arguments,
                           const std::vector<OptionDefinition>& engine_options,
                           StudyOptions& options, std::string& error) {
    const auto find = [&engine_options](std::string_view name) {
        const StudyOption* own = find_study_option(name);
        return own != nullptr ? &own->definition : find_option_in(engine_options, name);
    };
    CommandLine line;
    if (!read_command_line(arguments, find, false, line, error)) {
        return false;
    }
    if (line.help) {
        options = StudyOptions();
        options.help = true;
        return true;
    }
    if (!store_options(line.options, options, error) ||
        !check_combination(line.options, options, error)) {
        return false;
    }
    if (options.out.empty()) {
        error = "--out FOLDER is needed";
        return false;
    }
    return true;
}

std::string study_help_text(const std::vector<OptionDefinition>& engine_options) {
    std::string text =
        "Usage: gaminimize-study --out FOLDER [OPTION]...\n"
        "\n"
        "Runs R independent runs of the genetic algorithm for every setting of a grid, records "
        "each\n"
        "run's report and writes the statistics and pictures of the study into FOLDER. Each "
        "list\n"
        "option takes comma-separated values, none twice; the grid is the product of all "
        "lists. Run k\n"
        "of every setting gets the seed FIRST + k - 1, given to the program as its clock by\n"
        "libfaketime, so settings are compared on common seeds. A setting whose run needs more\n"
        "memory (its program and its report) than this machine has available per job slot\n"
        "(--jobs, or the slots of ':' in --hosts) is refused.\n"
        "\n"
        "Options:\n";
    for (const StudyOption& option : kOptions) {
        text += option_help(option.definition, kHelpLayout);
        if (option.definition.name == kEngineOptionsAfter) {
            for (const OptionDefinition& engine : engine_options) {
                text += option_help(engine, kHelpLayout);
            }
        }
    }
    text += help_option_help("this text", kHelpLayout);
    text +=
        "\n"
        "Every option can also be written --option=VALUE.\n"
        "\n"
        "Files:\n"
        "  runs.csv           one line per run and generation\n"
        "  summary.csv        per setting: success, ERT, the comparison with the best, the "
        "final\n"
        "                     best-so-far, every digit\n"
        "  conclusions.csv    the answer per setting, as the page shows it\n"
        "  verdicts.csv       the best settings and those not distinguishable from them\n"
        "  summary.txt        the table printed at the end\n"
        "  race.csv           with --race: every look of the race, a line per setting in\n"
        "  targets.csv        per setting and target of the ladder\n"
        "  budgets.csv        per setting and fixed budget\n"
        "  robustness.csv     the ranking across objectives (robust.csv: its table on the "
        "page)\n"
        "  iohanalyzer.csv    the best-so-far of every run in IOHanalyzer's custom CSV layout\n"
        "  settings.csv       the settings with the known minimum of each\n"
        "  pictures/          the pictures as PNG and SVG (pictures.csv: their plan)\n"
        "  index.html         the page of the study\n"
        "  runs/SETTING/SEED  each run's report\n"
        "  study.conf         the options that make the study\n"
        "  study.txt          the command, when and where it ran\n"
        "  repeat.txt         how to repeat one run by hand\n"
        "  joblog             GNU parallel's job log\n"
        "\n"
        "Examples:\n"
        "  gaminimize-study --objective 0 --population 50,100,200 --children 50,100 \\\n"
        "    --generations 40 --runs 100 --out study-a\n"
        "  # The same study again: no run is missing, its pictures draw two of its settings.\n"
        "  gaminimize-study --objective 0 --population 50,100,200 --children 50,100 \\\n"
        "    --generations 40 --runs 100 --out study-a --show n50-m100-g40,n200-m50-g40\n"
        "  # The same grid raced: rounds of 5 seeds, the settings shown worse dropped.\n"
        "  gaminimize-study --objective 0 --population 50,100,200 --children 50,100 \\\n"
        "    --generations 40 --runs 100 --race --out race-a\n"
        "\n"
        "Exit status:\n"
        "  0      done\n"
        "  1      a run or a step failed (run the same command again to retry)\n"
        "  2      bad usage, before anything is written\n"
        "  128+N  stopped by signal N (SIGTERM, SIGHUP or SIGINT): every process it started is\n"
        "         ended and the runs still missing are counted\n";
    return text;
}

std::string study_conf_text(const StudyOptions& options) {
    std::string text;
    for (const StudyOption& option : kOptions) {
        const std::string value = option.conf_text ? option.conf_text(options) : "";
        if (!value.empty()) {
            text += std::string(option.definition.name) + "=" + value + "\n";
        }
    }
    return text;
}

bool parse_study_conf(const std::string& text, StudyOptions& options, std::string& error) {
    const std::string file(kStudyConfFile);
    std::vector<GivenOption> given;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        const StudyOption* option =
            equals == std::string::npos ? nullptr : find_study_option(line.substr(0, equals));
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        if (option == nullptr || option->conf_text == nullptr ||
            (option->definition.kind == OptionKind::kFlag && value != kFlagConfText)) {
            error = file + ": unknown line '" + line + "'";
            return false;
        }
        given.push_back({&option->definition, {}});
        if (!check_option_value(option->definition, value, given.back().value, error)) {
            error = file + ": " + error;
            return false;
        }
    }
    if (!store_options(given, options, error) || !check_combination(given, options, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

std::vector<OptionSyntax> study_option_syntax(const std::vector<OptionDefinition>& engine_options) {
    std::vector<OptionSyntax> syntax;
    for (const StudyOption& option : kOptions) {
        syntax.push_back(option_syntax(option.definition));
        if (option.definition.name == kEngineOptionsAfter) {
            for (const OptionDefinition& engine : engine_options) {
                syntax.push_back(option_syntax(engine));
            }
        }
    }
    syntax.push_back({"--help", ValueKind::kNone, {}});
    return syntax;
}
