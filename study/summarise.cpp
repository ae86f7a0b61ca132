// Turns the recorded reports of a study into runs.csv, iohanalyzer.csv, summary.csv,
// conclusions.csv and the table, and on request into the data files that the study's gnuplot
// scripts draw and the plan of the pictures drawn from them.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "compare.h"
#include "folder.h"
#include "grid.h"
#include "options.h"
#include "pictures.h"
#include "report.h"
#include "statistics.h"
#include "tables.h"
#include "whole_file.h"

namespace {

// What settings.csv says of a setting beyond the setting itself.
struct SettingFacts {
    std::string id;
    std::string known_text;  // the known minimum as the report would print it
    double known = 0;
};

struct Study {
    std::string folder;
    std::string runs;      // FOLDER/runs
    StudyOptions options;  // from study.conf
    std::vector<Setting> grid;
    std::vector<SettingFacts> settings;  // of the grid's settings, index by index
};

// Per setting: the outcome of every run and, per generation, best-so-far minus the minimum.
struct SettingResults {
    std::vector<RunOutcome> outcomes;
    std::vector<std::vector<double>> distances;  // [generation][run]
    unsigned long long reports_hash = 0;         // of every report, in seed order
};

// The temporaries of the result files being written, removed by fail(): a full disk that
// stops one of them leaves none of them behind.
std::vector<FileInProgress*> files_in_progress;

[[noreturn]] void fail(const std::string& message) {
    for (FileInProgress* file : files_in_progress) {
        abandon_file(*file);
    }
    std::cerr << "gaminimize-study-summarise: " << message << std::endl;
    std::exit(1);
}

double to_double(const std::string& text, const std::string& where) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        fail(where + ": '" + text + "' is not a number");
    }
    return value;
}

std::string read_or_fail(const std::string& path) {
    std::string content;
    if (!read_whole_file(path, content)) {
        fail("cannot read " + path + ": " + std::strerror(errno));
    }
    return content;
}

Study read_study(const std::string& folder) {
    Study study;
    study.folder = folder;
    study.runs = folder_path(folder, kRunsFolder);
    std::string error;
    if (!parse_study_conf(read_or_fail(folder_path(folder, kStudyConfFile)), study.options,
                          error)) {
        fail(folder + "/" + error);
    }
    std::vector<SettingRow> rows;
    if (!read_settings_csv(folder_path(folder, kSettingsFile), rows, error)) {
        fail(error);
    }
    for (const SettingRow& row : rows) {
        study.grid.push_back(row.setting);
        study.settings.push_back({row.id, row.known.printed,
                                  to_double(row.known.printed, "settings.csv known_minimum")});
    }
    return study;
}

// A result file written under a temporary name and moved into place by finish().
struct Output {
    FileInProgress file;
    std::string buffer;
};

void open_output(Output& output, const std::string& path) {
    if (!begin_file(path, output.file)) {
        fail("cannot write " + path + ": " + std::strerror(errno));
    }
    files_in_progress.push_back(&output.file);
}

void flush_output(Output& output) {
    if (std::fwrite(output.buffer.data(), 1, output.buffer.size(), output.file.stream) !=
        output.buffer.size()) {
        fail("cannot write " + output.file.path + ": " + std::strerror(errno));
    }
    output.buffer.clear();
}

void maybe_flush(Output& output) {
    if (output.buffer.size() > (1 << 20)) {
        flush_output(output);
    }
}

void finish_output(Output& output) {
    flush_output(output);
    files_in_progress.erase(
        std::find(files_in_progress.begin(), files_in_progress.end(), &output.file));
    if (!finish_file(output.file)) {
        fail("cannot write " + output.file.path + ": " + std::strerror(errno));
    }
}

// A quick hash of a report, eight bytes at a time, only to find candidates for identical runs
// (find_same_runs compares the reports themselves).
unsigned long long hash_report(const std::string& report, unsigned long long hash) {
    hash = (hash ^ report.size()) * 0x9E3779B97F4A7C15ull;
    std::size_t at = 0;
    for (; at + 8 <= report.size(); at += 8) {
        unsigned long long word = 0;
        std::memcpy(&word, report.data() + at, 8);
        hash = (hash ^ word) * 0x100000001B3ull;
        hash ^= hash >> 29;
    }
    for (; at < report.size(); ++at) {
        hash = (hash ^ static_cast<unsigned char>(report[at])) * 0x100000001B3ull;
    }
    return hash;
}

// Reads every run of a setting, writes its rows and collects what the summary needs.
SettingResults read_setting(const Study& study, std::size_t s, Output& runs_csv, Output& ioh_csv) {
    const Setting& setting = study.grid[s];
    const SettingFacts& facts = study.settings[s];
    const int generations = static_cast<int>(setting.generations);
    const long long per_generation = setting.population + setting.children;
    SettingResults results;
    results.distances.assign(generations, std::vector<double>());
    std::vector<GenerationLine> lines;
    std::string error;
    for (long long seed = study.options.first_seed; seed <= last_seed(study.options); ++seed) {
        const std::string seed_text = std::to_string(seed);
        const std::string path = report_path(study.runs, facts.id, seed_text);
        const std::string report = read_or_fail(path);
        results.reports_hash = hash_report(report, results.reports_hash);
        if (!parse_report(report, generations, lines, error)) {
            fail(path + ": not the report of a run of " + std::to_string(generations) +
                 " generations: " + error);
        }
        RunOutcome outcome;
        outcome.budget = generations * per_generation;
        outcome.evaluations_used = outcome.budget;
        std::vector<double> bests;
        for (int g = 0; g < generations; ++g) {
            bests.push_back(lines[g].best_value);
        }
        const std::vector<std::size_t> so_far = best_so_far_indices(bests);
        double best_so_far = 0;
        std::string_view best_so_far_text;
        std::vector<GenerationRow> rows;
        rows.reserve(generations);
        for (int g = 0; g < generations; ++g) {
            const GenerationLine& line = lines[g];
            best_so_far = lines[so_far[g]].best_value;
            best_so_far_text = lines[so_far[g]].best;
            const long long evaluations = (g + 1) * per_generation;
            if (!outcome.succeeded &&
                reaches_target(best_so_far, facts.known, study.options.target)) {
                outcome.succeeded = true;
                outcome.first_success_generation = g + 1;
                outcome.evaluations_used = evaluations;
            }
            results.distances[g].push_back(std::max(0.0, best_so_far - facts.known));
            rows.push_back(
                {facts.id, setting, seed_text, g + 1, evaluations, line, best_so_far_text});
        }
        append_csv_rows(runs_csv.buffer, runs_table(), rows);
        append_csv_rows(ioh_csv.buffer, iohanalyzer_table(), rows);
        outcome.final_best = best_so_far;
        results.outcomes.push_back(outcome);
        maybe_flush(runs_csv);
        maybe_flush(ioh_csv);
    }
    return results;
}

// Whether the two settings' reports are byte for byte the same, seed by seed.
bool same_reports(const Study& study, const SettingFacts& a, const SettingFacts& b) {
    for (long long seed = study.options.first_seed; seed <= last_seed(study.options); ++seed) {
        const std::string seed_text = std::to_string(seed);
        if (read_or_fail(report_path(study.runs, a.id, seed_text)) !=
            read_or_fail(report_path(study.runs, b.id, seed_text))) {
            return false;
        }
    }
    return true;
}

// Per setting: the first earlier setting whose runs are byte-identical, or -1. The hashes
// find the candidates; the reports themselves decide.
std::vector<int> find_same_runs(const Study& study, const std::vector<SettingResults>& results) {
    std::vector<int> same(study.settings.size(), -1);
    std::map<unsigned long long, std::vector<std::size_t>> by_hash;
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        for (std::size_t earlier : by_hash[results[s].reports_hash]) {
            if (same[earlier] < 0 &&
                same_reports(study, study.settings[earlier], study.settings[s])) {
                same[s] = static_cast<int>(earlier);
                break;
            }
        }
        by_hash[results[s].reports_hash].push_back(s);
    }
    return same;
}

// The line of summary.csv of every setting.
std::vector<SummaryRow> conclude(const Study& study, const std::vector<SettingResults>& results) {
    std::vector<SummaryRow> conclusions(study.settings.size());
    const std::vector<int> same = find_same_runs(study, results);
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        SummaryRow& conclusion = conclusions[s];
        conclusion.id = study.settings[s].id;
        conclusion.setting = study.grid[s];
        conclusion.known_minimum = study.settings[s].known_text;
        conclusion.target = study.options.target;
        conclusion.summary = summarise_setting(results[s].outcomes);
        conclusion.success = wilson_interval(conclusion.summary.successes, conclusion.summary.runs);
        conclusion.ert = ert_interval(results[s].outcomes);
        if (same[s] >= 0) {
            conclusion.same_runs_as = study.settings[same[s]].id;
        }
    }
    std::vector<std::size_t> every(study.grid.size());
    std::iota(every.begin(), every.end(), 0);
    for (const std::vector<std::size_t>& group : objective_program_groups(study.grid, every)) {
        std::vector<std::vector<RunOutcome>> outcomes;
        for (std::size_t s : group) {
            outcomes.push_back(results[s].outcomes);
        }
        const std::vector<Comparison> comparisons = compare_with_best(
            outcomes, study.options.budget ? Ranking::best_at_budget : Ranking::time_to_target);
        for (std::size_t k = 0; k < group.size(); ++k) {
            conclusions[group[k]].comparison = comparisons[k];
        }
    }
    return conclusions;
}

// The plain-text table, each column as wide as its widest entry.
std::string format_table(const Study& study, const std::vector<SummaryRow>& conclusions) {
    std::vector<std::vector<std::string>> table = {
        {"setting", "runs", "success", "95% interval", "ERT", "95% interval", "against the best",
         "1st q1", "1st med", "1st q3", "final min", "q1", "median", "q3", "max", "same runs as"}};
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        const SummaryRow& c = conclusions[s];
        const SettingSummary& summary = c.summary;
        table.push_back({study.settings[s].id, std::to_string(summary.runs),
                         format_percent(summary.success_rate), interval_text(c.success, true),
                         format_short(summary.ert), interval_text(c.ert, false),
                         comparison_text(c.comparison), format_short(summary.first_success_q1),
                         format_short(summary.first_success_median),
                         format_short(summary.first_success_q3), format_fitness(summary.final_min),
                         format_fitness(summary.final_q1), format_fitness(summary.final_median),
                         format_fitness(summary.final_q3), format_fitness(summary.final_max),
                         c.same_runs_as.empty() ? "-" : c.same_runs_as});
    }
    std::vector<std::size_t> widths(table[0].size(), 0);
    for (const auto& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text =
        "Success: best-so-far within " + format_value(study.options.target) +
        " of the known minimum (95% Wilson interval); ERT in evaluations (95% interval); "
        "against the best of its objective and program (lowest sum of ranks within seeds) by "
        "a permutation test of the largest difference, p, and the share of pairs of runs the "
        "best wins (95% interval); 1st: generation of first success; final: best-so-far after the "
        "last "
        "generation, six digits as the report prints it.\n";
    for (const auto& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string padding(widths[c] - row[c].size(), ' ');
            text += c == 0 ? row[c] + padding : "  " + padding + row[c];
        }
        text += '\n';
    }
    return text;
}

void write_text_file(const std::string& path, const std::string& text) {
    Output output;
    open_output(output, path);
    output.buffer = text;
    finish_output(output);
}

// What the choice of pictures needs of each setting, from the summary just made.
std::vector<SettingStanding> standings_of(const Study& study,
                                          const std::vector<SummaryRow>& conclusions) {
    std::vector<SettingStanding> standings;
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        standings.push_back({conclusions[s].summary.ert, conclusions[s].summary.success_rate,
                             conclusions[s].summary.final_median, study.settings[s].known,
                             conclusions[s].same_runs_as});
    }
    return standings;
}

// convergence.dat and ecdf.dat: one block per setting, two empty lines apart (gnuplot's
// index), the ECDF drawn on to its objective's common x range; per picture group of the model,
// final-NAME.dat (row, the five quantiles above the known minimum, id), best first; one file per
// N x M success grid.
void write_plot_data(const std::string& folder, const Study& study,
                     const std::vector<SettingResults>& results,
                     const std::vector<SummaryRow>& conclusions,
                     const std::vector<SettingStanding>& standings) {
    const std::vector<Setting>& grid = study.grid;
    const std::vector<long long> budgets = objective_budgets(grid);
    std::string convergence;
    std::string ecdf;
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        const Setting& setting = grid[s];
        const long long per_generation = setting.population + setting.children;
        std::string fraction;
        for (long long g = 0; g < setting.generations; ++g) {
            std::vector<double> sorted = results[s].distances[g];
            std::sort(sorted.begin(), sorted.end());
            long long reached = 0;
            for (const RunOutcome& outcome : results[s].outcomes) {
                reached += outcome.succeeded && outcome.first_success_generation <= g + 1;
            }
            const std::string evaluations = std::to_string((g + 1) * per_generation);
            convergence += evaluations;
            for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                convergence += " " + format_value(quantile(sorted, p));
            }
            convergence += "\n";
            fraction = format_value(static_cast<double>(reached) / results[s].outcomes.size());
            ecdf += evaluations + " " + fraction + "\n";
        }
        // The fraction stays once the runs end.
        ecdf += std::to_string(budgets[s]) + " " + fraction + "\n\n\n";
        convergence += "\n\n";
    }
    write_text_file(folder + "/convergence.dat", convergence);
    write_text_file(folder + "/ecdf.dat", ecdf);

    for (const PictureGroup& group : picture_groups(grid, standings)) {
        std::string finals;
        for (std::size_t row = 0; row < group.drawn.size(); ++row) {
            const std::size_t s = group.drawn[row];
            std::vector<double> last = results[s].distances.back();
            std::sort(last.begin(), last.end());
            finals += std::to_string(row);
            for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                finals += " " + format_value(quantile(last, p));
            }
            finals += " " + study.settings[s].id + "\n";
        }
        write_text_file(folder + "/final-" + group.name + ".dat", finals);
    }

    for (const SuccessGrid& success :
         success_grids(grid, standings, study.options.budget.value_or(0))) {
        std::string cells;
        for (std::size_t i = 0; i < success.populations.size(); ++i) {
            for (std::size_t j = 0; j < success.children.size(); ++j) {
                for (std::size_t s : success.settings) {
                    if (grid[s].population == success.populations[i] &&
                        grid[s].children == success.children[j]) {
                        cells += std::to_string(i) + " " + std::to_string(j) + " " +
                                 format_value(conclusions[s].summary.success_rate) + "\n";
                    }
                }
            }
            cells += "\n";
        }
        write_text_file(folder + "/" + success.name + ".dat", cells);
    }
}

// The pictures' plan, for the study to draw: the jobs of the data just written.
void write_picture_plan(const Study& study, const std::vector<SettingStanding>& standings) {
    write_text_file(
        folder_path(study.folder, kPicturePlanFile),
        picture_plan_text(pictures_to_draw(study.grid, standings, study.options.target_text,
                                           study.options.budget.value_or(0))));
}

void print_help() {
    std::cout << "Usage: gaminimize-study-summarise STUDY_FOLDER [--plot-data FOLDER]\n"
              << "\n"
              << "Reads the reports under STUDY_FOLDER/runs/ of the study that study.conf and\n"
              << "settings.csv describe, writes runs.csv, iohanalyzer.csv, summary.csv,\n"
              << "conclusions.csv and summary.txt there and prints the table. With --plot-data\n"
              << "it also writes the data files of the pictures into FOLDER and, beside the\n"
              << "summary, their plan " << kPicturePlanFile
              << ": each gnuplot job with its values and pictures.\n"
              << "\n"
              << "Example: gaminimize-study-summarise study-a" << std::endl;
}

int usage_error(const std::string& message) {
    std::cerr << "gaminimize-study-summarise: " << message << " (see --help)" << std::endl;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help")) {
        print_help();
        return 0;
    }
    std::string plot_data;
    if (arguments.size() == 3 && arguments[1] == "--plot-data") {
        plot_data = arguments[2];
    } else if (arguments.size() == 2 && arguments[1].rfind("--plot-data=", 0) == 0) {
        plot_data = arguments[1].substr(12);
    } else if (arguments.size() != 1) {
        return usage_error("expected STUDY_FOLDER and at most --plot-data FOLDER");
    }
    const Study study = read_study(arguments[0]);

    Output runs_csv;
    Output ioh_csv;
    open_output(runs_csv, folder_path(study.folder, kRunsFile));
    open_output(ioh_csv, folder_path(study.folder, kIohanalyzerFile));
    runs_csv.buffer = csv_header(runs_table());
    ioh_csv.buffer = csv_header(iohanalyzer_table());
    std::vector<SettingResults> results;
    for (std::size_t s = 0; s < study.grid.size(); ++s) {
        results.push_back(read_setting(study, s, runs_csv, ioh_csv));
    }
    finish_output(runs_csv);
    finish_output(ioh_csv);
    const std::vector<SummaryRow> conclusions = conclude(study, results);
    write_text_file(folder_path(study.folder, kSummaryFile),
                    csv_text(summary_table(), conclusions));
    write_text_file(folder_path(study.folder, kConclusionsFile),
                    csv_text(conclusions_table(), conclusions));
    const std::string table = format_table(study, conclusions);
    write_text_file(folder_path(study.folder, kSummaryTextFile), table);
    if (!plot_data.empty()) {
        const std::vector<SettingStanding> standings = standings_of(study, conclusions);
        write_plot_data(plot_data, study, results, conclusions, standings);
        write_picture_plan(study, standings);
    }
    std::cout << table << std::flush;
    return 0;
}
