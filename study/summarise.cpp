// Turns the recorded reports of a study into runs.csv, iohanalyzer.csv, summary.csv and the
// table, and on request into the data files that the study's gnuplot scripts draw.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "model.h"
#include "report.h"
#include "statistics.h"

namespace {

// A setting of the grid with its name and known minimum.
struct SettingFacts {
    std::string id;
    int objective = 0;
    std::string program;
    long long population = 0;
    long long children = 0;
    int generations = 0;
    std::string known_text;  // the known minimum as the report would print it
    double known = 0;
};

struct Study {
    std::string folder;
    long long runs = 0;
    long long first_seed = 0;
    double target = 0;
    std::vector<SettingFacts> settings;
};

// Per setting: the outcome of every run and, per generation, best-so-far minus the minimum.
struct SettingResults {
    std::vector<RunOutcome> outcomes;
    std::vector<std::vector<double>> distances;  // [generation][run]
};

[[noreturn]] void fail(const std::string& message) {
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

std::string read_whole_file(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0) {
        fail("cannot read " + path + ": " + std::strerror(errno));
    }
    std::string content;
    char buffer[65536];
    ssize_t count = 0;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0) {
        content.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return content;
}

Study read_study(const std::string& folder) {
    Study study;
    study.folder = folder;
    StudyRequest request;
    std::string error;
    if (!parse_study_conf(read_whole_file(folder + "/study.conf"), request, error)) {
        fail(folder + "/" + error);
    }
    study.runs = request.whole("runs");
    study.first_seed = first_seed(request);
    study.target = request.option("target").number;
    std::vector<SettingRow> rows;
    if (!read_settings_csv(folder + "/settings.csv", rows, error)) {
        fail(error);
    }
    for (const SettingRow& row : rows) {
        SettingFacts setting;
        setting.id = row.id;
        setting.objective = row.setting.objective;
        setting.program = row.setting.program;
        setting.population = row.setting.population;
        setting.children = row.setting.children;
        setting.generations = static_cast<int>(row.setting.generations);
        setting.known_text = row.known.printed;
        setting.known = to_double(row.known.printed, "settings.csv known_minimum");
        study.settings.push_back(setting);
    }
    return study;
}

// A result file written under a temporary name and moved into place by finish().
struct Output {
    std::string path;
    std::FILE* file = nullptr;
    std::string buffer;
};

void open_output(Output& output, const std::string& path) {
    output.path = path;
    output.file = std::fopen((path + ".tmp").c_str(), "wb");
    if (output.file == nullptr) {
        fail("cannot write " + path + ".tmp: " + std::strerror(errno));
    }
}

void flush_output(Output& output) {
    if (std::fwrite(output.buffer.data(), 1, output.buffer.size(), output.file) !=
        output.buffer.size()) {
        fail("cannot write " + output.path + ".tmp: " + std::strerror(errno));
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
    if (std::fclose(output.file) != 0 ||
        std::rename((output.path + ".tmp").c_str(), output.path.c_str()) != 0) {
        fail("cannot write " + output.path + ": " + std::strerror(errno));
    }
}

// Appends one CSV line of fields in their columns' order.
template <std::size_t count>
void append_line(std::string& text, const std::array<std::string, count>& fields) {
    for (std::size_t f = 0; f < count; ++f) {
        if (f > 0) {
            text += ',';
        }
        text += fields[f];
    }
    text += '\n';
}

// Derived values with ten significant digits: enough for the six-digit inputs and free of
// binary noise; NA for an empty set, inf for an ERT without success.
std::string format_value(double value) {
    if (std::isnan(value)) {
        return "NA";
    }
    if (std::isinf(value)) {
        return "inf";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Reads every run of a setting, writes its rows and collects what the summary needs.
SettingResults read_setting(const Study& study, const SettingFacts& setting, Output& runs_csv,
                            Output& ioh_csv) {
    const long long per_generation = setting.population + setting.children;
    // The fields of one line of runs.csv and of iohanalyzer.csv, by column.
    std::array<std::string, kRunsColumns.size()> row;
    row[kRunsSetting] = setting.id;
    row[kRunsObjective] = std::to_string(setting.objective);
    row[kRunsProgram] = setting.program;
    row[kRunsPopulation] = std::to_string(setting.population);
    row[kRunsChildren] = std::to_string(setting.children);
    row[kRunsGenerations] = std::to_string(setting.generations);
    std::array<std::string, kIohColumns.size()> ioh;
    ioh[kIohAlgorithmId] = setting.id;
    ioh[kIohFunctionId] = setting.program + "-f" + std::to_string(setting.objective);
    ioh[kIohDimension] = "2";
    SettingResults results;
    results.distances.assign(setting.generations, std::vector<double>());
    std::vector<GenerationLine> lines;
    std::string error;
    for (long long seed = study.first_seed; seed < study.first_seed + study.runs; ++seed) {
        const std::string path = study.folder + "/runs/" + setting.id + "/" + std::to_string(seed);
        const std::string report = read_whole_file(path);
        const std::string seed_text = std::to_string(seed);
        if (!parse_report(report, setting.generations, lines, error)) {
            fail(path + ": not the report of a run of " + std::to_string(setting.generations) +
                 " generations: " + error);
        }
        RunOutcome outcome;
        outcome.evaluations_used = setting.generations * per_generation;
        double best_so_far = 0;
        std::string_view best_so_far_text;
        for (int g = 0; g < setting.generations; ++g) {
            const GenerationLine& line = lines[g];
            if (g == 0 || line.best_value < best_so_far) {
                best_so_far = line.best_value;
                best_so_far_text = line.best;
            }
            const long long evaluations = (g + 1) * per_generation;
            if (!outcome.succeeded && reaches_target(best_so_far, setting.known, study.target)) {
                outcome.succeeded = true;
                outcome.first_success_generation = g + 1;
                outcome.evaluations_used = evaluations;
            }
            results.distances[g].push_back(std::max(0.0, best_so_far - setting.known));

            row[kRunsSeed] = seed_text;
            row[kRunsGeneration] = std::to_string(g + 1);
            row[kRunsEvaluations] = std::to_string(evaluations);
            row[kRunsMeanFitness] = line.mean;
            row[kRunsBestFitness] = line.best;
            row[kRunsBestSoFar] = best_so_far_text;
            row[kRunsBestX] = line.x;
            row[kRunsBestY] = line.y;
            append_line(runs_csv.buffer, row);

            ioh[kIohEvaluations] = row[kRunsEvaluations];
            ioh[kIohRawY] = best_so_far_text;
            ioh[kIohRunId] = seed_text;
            append_line(ioh_csv.buffer, ioh);
        }
        outcome.final_best = best_so_far;
        results.outcomes.push_back(outcome);
        maybe_flush(runs_csv);
        maybe_flush(ioh_csv);
    }
    return results;
}

// The fields of a setting's line of summary.csv, by column.
std::vector<std::string> summary_fields(const SettingFacts& setting, const SettingSummary& summary,
                                        double target) {
    std::vector<std::string> fields(kSummaryColumns.size());
    fields[kSummarySetting] = setting.id;
    fields[kSummaryObjective] = std::to_string(setting.objective);
    fields[kSummaryProgram] = setting.program;
    fields[kSummaryPopulation] = std::to_string(setting.population);
    fields[kSummaryChildren] = std::to_string(setting.children);
    fields[kSummaryGenerations] = std::to_string(setting.generations);
    fields[kSummaryRuns] = std::to_string(summary.runs);
    fields[kSummaryKnownMinimum] = setting.known_text;
    fields[kSummaryTarget] = format_value(target);
    fields[kSummarySuccesses] = std::to_string(summary.successes);
    fields[kSummarySuccessRate] = format_value(summary.success_rate);
    fields[kSummaryErt] = format_value(summary.ert);
    fields[kSummaryFirstSuccessQ1] = format_value(summary.first_success_q1);
    fields[kSummaryFirstSuccessMedian] = format_value(summary.first_success_median);
    fields[kSummaryFirstSuccessQ3] = format_value(summary.first_success_q3);
    fields[kSummaryFinalMin] = format_value(summary.final_min);
    fields[kSummaryFinalQ1] = format_value(summary.final_q1);
    fields[kSummaryFinalMedian] = format_value(summary.final_median);
    fields[kSummaryFinalQ3] = format_value(summary.final_q3);
    fields[kSummaryFinalMax] = format_value(summary.final_max);
    return fields;
}

// The plain-text table: the setting, then runs, success, ERT, first-success generation and
// final best-so-far quartiles, each column as wide as its widest entry.
std::string format_table(const std::vector<std::vector<std::string>>& rows, double target) {
    const std::vector<std::string> header = {"setting", "runs",    "success", "ERT",
                                             "1st q1",  "1st med", "1st q3",  "final min",
                                             "q1",      "median",  "q3",      "max"};
    std::vector<std::vector<std::string>> table = {header};
    for (const auto& fields : rows) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.1f%%", std::stod(fields[kSummarySuccessRate]) * 100);
        table.push_back({fields[kSummarySetting], fields[kSummaryRuns], rate, fields[kSummaryErt],
                         fields[kSummaryFirstSuccessQ1], fields[kSummaryFirstSuccessMedian],
                         fields[kSummaryFirstSuccessQ3], fields[kSummaryFinalMin],
                         fields[kSummaryFinalQ1], fields[kSummaryFinalMedian],
                         fields[kSummaryFinalQ3], fields[kSummaryFinalMax]});
    }
    std::vector<std::size_t> widths(header.size(), 0);
    for (const auto& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text = "Success: best-so-far within " + format_value(target) +
                       " of the known minimum; ERT in evaluations; 1st: generation of first "
                       "success; final: best-so-far after the last generation.\n";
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

// convergence.dat and ecdf.dat: one block per setting, two empty lines apart (gnuplot's
// index); final.dat: one line per setting, above the known minimum; one file per N x M success
// grid.
void write_plot_data(const std::string& folder, const Study& study,
                     const std::vector<SettingResults>& results,
                     const std::vector<SettingSummary>& summaries) {
    std::string convergence;
    std::string ecdf;
    std::string finals;
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        const SettingFacts& setting = study.settings[s];
        const long long per_generation = setting.population + setting.children;
        for (int g = 0; g < setting.generations; ++g) {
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
            ecdf += evaluations + " " +
                    format_value(static_cast<double>(reached) / results[s].outcomes.size()) + "\n";
        }
        convergence += "\n\n";
        ecdf += "\n\n";
        // The final best-so-far above the known minimum, as the convergence band ends.
        std::vector<double> last = results[s].distances[setting.generations - 1];
        std::sort(last.begin(), last.end());
        finals += std::to_string(s);
        for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            finals += " " + format_value(quantile(last, p));
        }
        finals += " " + setting.id + "\n";
    }
    write_text_file(folder + "/convergence.dat", convergence);
    write_text_file(folder + "/ecdf.dat", ecdf);
    write_text_file(folder + "/final.dat", finals);

    // One success grid per objective, program and G, as the model names them.
    std::vector<Setting> grid;
    for (const SettingFacts& setting : study.settings) {
        grid.push_back({setting.objective, setting.program, setting.population, setting.children,
                        setting.generations});
    }
    for (const SuccessGrid& success : success_grids(grid)) {
        std::string cells;
        for (std::size_t i = 0; i < success.populations.size(); ++i) {
            for (std::size_t j = 0; j < success.children.size(); ++j) {
                for (std::size_t s : success.settings) {
                    if (grid[s].population == success.populations[i] &&
                        grid[s].children == success.children[j]) {
                        cells += std::to_string(i) + " " + std::to_string(j) + " " +
                                 format_value(summaries[s].success_rate) + "\n";
                    }
                }
            }
            cells += "\n";
        }
        write_text_file(folder + "/" + success.name + ".dat", cells);
    }
}

void print_help() {
    std::cout << "Usage: gaminimize-study-summarise STUDY_FOLDER [--plot-data FOLDER]\n"
              << "\n"
              << "Reads the reports under STUDY_FOLDER/runs/ of the study that study.conf and\n"
              << "settings.csv describe, writes runs.csv, iohanalyzer.csv, summary.csv and\n"
              << "summary.txt there and prints the table. With --plot-data it also writes the\n"
              << "data files of the pictures into FOLDER.\n"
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
    open_output(runs_csv, study.folder + "/runs.csv");
    open_output(ioh_csv, study.folder + "/iohanalyzer.csv");
    runs_csv.buffer = csv_header(kRunsColumns) + "\n";
    ioh_csv.buffer = csv_header(kIohColumns) + "\n";
    std::vector<SettingResults> results;
    std::vector<SettingSummary> summaries;
    std::vector<std::vector<std::string>> rows;
    std::string summary_csv = csv_header(kSummaryColumns) + "\n";
    for (const SettingFacts& setting : study.settings) {
        results.push_back(read_setting(study, setting, runs_csv, ioh_csv));
        summaries.push_back(summarise_setting(results.back().outcomes));
        rows.push_back(summary_fields(setting, summaries.back(), study.target));
        for (std::size_t c = 0; c < rows.back().size(); ++c) {
            summary_csv += (c ? "," : "") + rows.back()[c];
        }
        summary_csv += "\n";
    }
    finish_output(runs_csv);
    finish_output(ioh_csv);
    write_text_file(study.folder + "/summary.csv", summary_csv);
    const std::string table = format_table(rows, study.target);
    write_text_file(study.folder + "/summary.txt", table);
    if (!plot_data.empty()) {
        write_plot_data(plot_data, study, results, summaries);
    }
    std::cout << table << std::flush;
    return 0;
}
