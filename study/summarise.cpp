// Turns the recorded reports of a study into runs.csv, iohanalyzer.csv, summary.csv and the
// table, and on request into the data files that the study's gnuplot scripts draw.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "report.h"
#include "statistics.h"

namespace {

struct Setting {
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
    std::vector<Setting> settings;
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

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

long long to_integer(const std::string& text, const std::string& where) {
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        fail(where + ": '" + text + "' is not a whole number");
    }
    return value;
}

double to_double(const std::string& text, const std::string& where) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        fail(where + ": '" + text + "' is not a number");
    }
    return value;
}

Study read_study(const std::string& folder) {
    Study study;
    study.folder = folder;
    std::ifstream conf(folder + "/study.conf");
    if (!conf) {
        fail("cannot read " + folder + "/study.conf");
    }
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(conf, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    study.runs = to_integer(values["runs"], "study.conf runs");
    study.first_seed = to_integer(values["first-seed"], "study.conf first-seed");
    study.target = to_double(values["target"], "study.conf target");

    std::ifstream table(folder + "/settings.csv");
    std::string line;
    if (!table || !std::getline(table, line)) {
        fail("cannot read " + folder + "/settings.csv");
    }
    while (std::getline(table, line)) {
        const std::vector<std::string> fields = split(line, ',');
        if (fields.size() < 7) {
            fail("settings.csv: malformed line '" + line + "'");
        }
        Setting setting;
        setting.id = fields[0];
        setting.objective = static_cast<int>(to_integer(fields[1], "settings.csv objective"));
        setting.program = fields[2];
        setting.population = to_integer(fields[3], "settings.csv population");
        setting.children = to_integer(fields[4], "settings.csv children");
        setting.generations = static_cast<int>(to_integer(fields[5], "settings.csv generations"));
        setting.known_text = fields[6];
        setting.known = to_double(fields[6], "settings.csv known_minimum");
        study.settings.push_back(setting);
    }
    return study;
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

void append_integer(std::string& text, long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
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

std::string setting_columns(const Setting& setting) {
    return setting.id + "," + std::to_string(setting.objective) + "," + setting.program + "," +
           std::to_string(setting.population) + "," + std::to_string(setting.children) + "," +
           std::to_string(setting.generations);
}

// Reads every run of a setting, writes its rows and collects what the summary needs.
SettingResults read_setting(const Study& study, const Setting& setting, Output& runs_csv,
                            Output& ioh_csv) {
    const long long per_generation = setting.population + setting.children;
    const std::string columns = setting_columns(setting) + ",";
    const std::string ioh_tail = "," + setting.id + "," + setting.program + "-f" +
                                 std::to_string(setting.objective) + ",2\n";
    SettingResults results;
    results.distances.assign(setting.generations, std::vector<double>());
    std::vector<GenerationLine> lines;
    std::string error;
    for (long long seed = study.first_seed; seed < study.first_seed + study.runs; ++seed) {
        const std::string path = study.folder + "/runs/" + setting.id + "/" + std::to_string(seed);
        const std::string report = read_whole_file(path);
        if (!parse_report(report, setting.generations, lines, error)) {
            fail(path + ": not the report of a run of " + std::to_string(setting.generations) +
                 " generations: " + error);
        }
        RunOutcome outcome;
        outcome.evaluations_used = setting.generations * per_generation;
        std::vector<double> bests;
        for (int g = 0; g < setting.generations; ++g) {
            bests.push_back(lines[g].best_value);
        }
        const std::vector<std::size_t> so_far = best_so_far_indices(bests);
        double best_so_far = 0;
        std::string_view best_so_far_text;
        for (int g = 0; g < setting.generations; ++g) {
            const GenerationLine& line = lines[g];
            best_so_far = lines[so_far[g]].best_value;
            best_so_far_text = lines[so_far[g]].best;
            const long long evaluations = (g + 1) * per_generation;
            if (!outcome.succeeded && reaches_target(best_so_far, setting.known, study.target)) {
                outcome.succeeded = true;
                outcome.first_success_generation = g + 1;
                outcome.evaluations_used = evaluations;
            }
            results.distances[g].push_back(std::max(0.0, best_so_far - setting.known));

            std::string& row = runs_csv.buffer;
            row += columns;
            append_integer(row, seed);
            row += ',';
            append_integer(row, g + 1);
            row += ',';
            append_integer(row, evaluations);
            row += ',';
            row += line.mean;
            row += ',';
            row += line.best;
            row += ',';
            row += best_so_far_text;
            row += ',';
            row += line.x;
            row += ',';
            row += line.y;
            row += '\n';

            std::string& ioh = ioh_csv.buffer;
            append_integer(ioh, evaluations);
            ioh += ',';
            ioh += best_so_far_text;
            ioh += ',';
            append_integer(ioh, seed);
            ioh += ioh_tail;
        }
        outcome.final_best = best_so_far;
        results.outcomes.push_back(outcome);
        maybe_flush(runs_csv);
        maybe_flush(ioh_csv);
    }
    return results;
}

std::vector<std::string> summary_fields(const Setting& setting, const SettingSummary& summary,
                                        double target) {
    return {setting.id,
            std::to_string(setting.objective),
            setting.program,
            std::to_string(setting.population),
            std::to_string(setting.children),
            std::to_string(setting.generations),
            std::to_string(summary.runs),
            setting.known_text,
            format_value(target),
            std::to_string(summary.successes),
            format_value(summary.success_rate),
            format_value(summary.ert),
            format_value(summary.first_success_q1),
            format_value(summary.first_success_median),
            format_value(summary.first_success_q3),
            format_value(summary.final_min),
            format_value(summary.final_q1),
            format_value(summary.final_median),
            format_value(summary.final_q3),
            format_value(summary.final_max)};
}

const char* const kSummaryHeader =
    "setting,objective,program,population,children,generations,runs,known_minimum,target,"
    "successes,success_rate,ert,first_success_q1,first_success_median,first_success_q3,"
    "final_min,final_q1,final_median,final_q3,final_max";

// The plain-text table: the setting, then runs, success, ERT, first-success generation and
// final best-so-far quartiles, each column as wide as its widest entry.
std::string format_table(const std::vector<std::vector<std::string>>& rows, double target) {
    const std::vector<std::string> header = {"setting", "runs",    "success", "ERT",
                                             "1st q1",  "1st med", "1st q3",  "final min",
                                             "q1",      "median",  "q3",      "max"};
    std::vector<std::vector<std::string>> table = {header};
    for (const auto& fields : rows) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.1f%%", std::stod(fields[10]) * 100);
        table.push_back({fields[0], fields[6], rate, fields[11], fields[12], fields[13], fields[14],
                         fields[15], fields[16], fields[17], fields[18], fields[19]});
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
// index); final.dat: one line per setting, above the known minimum; heatmaps.txt names every N x M
// success grid.
void write_plot_data(const std::string& folder, const Study& study,
                     const std::vector<SettingResults>& results,
                     const std::vector<SettingSummary>& summaries) {
    std::string convergence;
    std::string ecdf;
    std::string finals;
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        const Setting& setting = study.settings[s];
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

    // Settings that differ only in N and M share a grid.
    std::map<std::string, std::vector<std::size_t>> groups;
    std::vector<std::string> order;
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        const Setting& setting = study.settings[s];
        const std::string name = "success-o" + std::to_string(setting.objective) + "-" +
                                 setting.program + "-g" + std::to_string(setting.generations);
        if (groups[name].empty()) {
            order.push_back(name);
        }
        groups[name].push_back(s);
    }
    std::string heatmaps;
    for (const std::string& name : order) {
        std::vector<long long> ns;
        std::vector<long long> ms;
        for (std::size_t s : groups[name]) {
            const Setting& setting = study.settings[s];
            if (std::find(ns.begin(), ns.end(), setting.population) == ns.end()) {
                ns.push_back(setting.population);
            }
            if (std::find(ms.begin(), ms.end(), setting.children) == ms.end()) {
                ms.push_back(setting.children);
            }
        }
        if (ns.size() < 2 || ms.size() < 2) {
            continue;
        }
        std::string grid;
        std::string n_labels;
        std::string m_labels;
        for (std::size_t i = 0; i < ns.size(); ++i) {
            n_labels += (i ? " " : "") + std::to_string(ns[i]);
            for (std::size_t j = 0; j < ms.size(); ++j) {
                for (std::size_t s : groups[name]) {
                    if (study.settings[s].population == ns[i] &&
                        study.settings[s].children == ms[j]) {
                        grid += std::to_string(i) + " " + std::to_string(j) + " " +
                                format_value(summaries[s].success_rate) + "\n";
                    }
                }
            }
            grid += "\n";
        }
        for (std::size_t j = 0; j < ms.size(); ++j) {
            m_labels += (j ? " " : "") + std::to_string(ms[j]);
        }
        write_text_file(folder + "/" + name + ".dat", grid);
        const Setting& first = study.settings[groups[name].front()];
        heatmaps += name + "\t" + std::to_string(first.objective) + "\t" + first.program + "\t" +
                    std::to_string(first.generations) + "\t" + n_labels + "\t" + m_labels + "\n";
    }
    write_text_file(folder + "/heatmaps.txt", heatmaps);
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
    runs_csv.buffer =
        "setting,objective,program,population,children,generations,seed,generation,evaluations,"
        "mean_fitness,best_fitness,best_so_far,best_x,best_y\n";
    ioh_csv.buffer = "evaluations,raw_y,run_id,algorithm_id,function_id,dimension\n";
    std::vector<SettingResults> results;
    std::vector<SettingSummary> summaries;
    std::vector<std::vector<std::string>> rows;
    std::string summary_csv = std::string(kSummaryHeader) + "\n";
    for (const Setting& setting : study.settings) {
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
