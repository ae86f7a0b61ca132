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

#include "compare.h"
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
    unsigned long long reports_hash = 0;         // of every report, in seed order
};

// What the summary says of a setting beyond its own runs' statistics.
struct Conclusion {
    SettingSummary summary;
    Interval success;
    Interval ert;
    Comparison comparison;
    std::string same_runs_as;  // an earlier setting with byte-identical reports, or ""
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

// Every digit of a derived value (the shortest text that reads back as the same double); NA for
// an empty set, inf for an ERT without success.
std::string format_value(double value) {
    if (std::isnan(value)) {
        return "NA";
    }
    if (std::isinf(value)) {
        return "inf";
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Four significant digits for a reader, in plain decimals below 1e15.
std::string format_short(double value) {
    if (std::isnan(value)) {
        return "NA";
    }
    if (std::isinf(value)) {
        return "inf";
    }
    char text[40];
    if (std::fabs(value) >= 1e4 && std::fabs(value) < 1e15) {
        const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 3);
        std::snprintf(text, sizeof text, "%.0f", std::round(value / unit) * unit);
    } else {
        std::snprintf(text, sizeof text, "%.4g", value);
    }
    return text;
}

// A fitness as the report prints it (six significant digits): four would hide every difference
// near a minimum such as -45.1046.
std::string format_fitness(double value) {
    if (std::isnan(value)) {
        return "NA";
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string format_percent(double rate) {
    return format_short(rate * 100) + "%";
}

std::string setting_columns(const Setting& setting) {
    return setting.id + "," + std::to_string(setting.objective) + "," + setting.program + "," +
           std::to_string(setting.population) + "," + std::to_string(setting.children) + "," +
           std::to_string(setting.generations);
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
SettingResults read_setting(const Study& study, const Setting& setting, Output& runs_csv,
                            Output& ioh_csv) {
    const long long per_generation = setting.population + setting.children;
    const std::string columns = setting_columns(setting) + ",";
    const std::string ioh_middle =
        "," + setting.program + "-f" + std::to_string(setting.objective) + "," + setting.id + ",2,";
    SettingResults results;
    results.distances.assign(setting.generations, std::vector<double>());
    std::vector<GenerationLine> lines;
    std::string error;
    for (long long seed = study.first_seed; seed < study.first_seed + study.runs; ++seed) {
        const std::string path = study.folder + "/runs/" + setting.id + "/" + std::to_string(seed);
        const std::string report = read_whole_file(path);
        results.reports_hash = hash_report(report, results.reports_hash);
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
            ioh += ioh_middle;
            append_integer(ioh, seed);
            ioh += '\n';
        }
        outcome.final_best = best_so_far;
        results.outcomes.push_back(outcome);
        maybe_flush(runs_csv);
        maybe_flush(ioh_csv);
    }
    return results;
}

// Whether the two settings' reports are byte for byte the same, seed by seed.
bool same_reports(const Study& study, const Setting& a, const Setting& b) {
    for (long long seed = study.first_seed; seed < study.first_seed + study.runs; ++seed) {
        const std::string run = "/" + std::to_string(seed);
        if (read_whole_file(study.folder + "/runs/" + a.id + run) !=
            read_whole_file(study.folder + "/runs/" + b.id + run)) {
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

// The settings of each objective and program, in the study's order.
std::vector<std::vector<std::size_t>> groups_of(const Study& study) {
    std::map<std::pair<int, std::string>, std::size_t> index;
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        const auto key = std::make_pair(study.settings[s].objective, study.settings[s].program);
        if (index.count(key) == 0) {
            index[key] = groups.size();
            groups.emplace_back();
        }
        groups[index[key]].push_back(s);
    }
    return groups;
}

std::vector<Conclusion> conclude(const Study& study, const std::vector<SettingResults>& results) {
    std::vector<Conclusion> conclusions(study.settings.size());
    const std::vector<int> same = find_same_runs(study, results);
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        Conclusion& conclusion = conclusions[s];
        conclusion.summary = summarise_setting(results[s].outcomes);
        conclusion.success = wilson_interval(conclusion.summary.successes, conclusion.summary.runs);
        conclusion.ert = ert_bootstrap_interval(results[s].outcomes, seed_of(study.settings[s].id));
        if (same[s] >= 0) {
            conclusion.same_runs_as = study.settings[same[s]].id;
        }
    }
    for (const std::vector<std::size_t>& group : groups_of(study)) {
        std::vector<std::vector<RunOutcome>> outcomes;
        std::vector<SettingSummary> summaries;
        for (std::size_t s : group) {
            outcomes.push_back(results[s].outcomes);
            summaries.push_back(conclusions[s].summary);
        }
        const std::vector<Comparison> comparisons = compare_with_best(outcomes, summaries);
        for (std::size_t k = 0; k < group.size(); ++k) {
            conclusions[group[k]].comparison = comparisons[k];
        }
    }
    return conclusions;
}

const char* const kSummaryHeader =
    "setting,objective,program,population,children,generations,runs,known_minimum,target,"
    "successes,success_rate,success_rate_low,success_rate_high,ert,ert_low,ert_high,"
    "comparison,comparison_p,first_success_q1,first_success_median,first_success_q3,"
    "final_min,final_q1,final_median,final_q3,final_max,same_runs_as";

std::string summary_row(const Setting& setting, const Conclusion& conclusion, double target) {
    const SettingSummary& summary = conclusion.summary;
    const std::vector<std::string> fields = {setting_columns(setting),
                                             std::to_string(summary.runs),
                                             setting.known_text,
                                             format_value(target),
                                             std::to_string(summary.successes),
                                             format_value(summary.success_rate),
                                             format_value(conclusion.success.low),
                                             format_value(conclusion.success.high),
                                             format_value(summary.ert),
                                             format_value(conclusion.ert.low),
                                             format_value(conclusion.ert.high),
                                             conclusion.comparison.verdict,
                                             format_value(conclusion.comparison.p_value),
                                             format_value(summary.first_success_q1),
                                             format_value(summary.first_success_median),
                                             format_value(summary.first_success_q3),
                                             format_value(summary.final_min),
                                             format_value(summary.final_q1),
                                             format_value(summary.final_median),
                                             format_value(summary.final_q3),
                                             format_value(summary.final_max),
                                             conclusion.same_runs_as};
    std::string row;
    for (const std::string& field : fields) {
        row += (row.empty() ? "" : ",") + field;
    }
    return row + "\n";
}

std::string interval_text(const Interval& interval, bool percent) {
    return "[" + (percent ? format_short(interval.low * 100) : format_short(interval.low)) + ", " +
           (percent ? format_short(interval.high * 100) : format_short(interval.high)) + "]";
}

std::string comparison_text(const Comparison& comparison) {
    return std::isnan(comparison.p_value)
               ? comparison.verdict
               : comparison.verdict + " (p " + format_short(comparison.p_value) + ")";
}

// The page's first table, narrow enough for a phone: the answer per setting.
std::string conclusions_csv(const Study& study, const std::vector<Conclusion>& conclusions) {
    std::string csv =
        "setting,success rate [95% interval],ERT [95% interval],against the best,final median\n";
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        const Conclusion& c = conclusions[s];
        // The intervals hold a comma, so their cells are quoted.
        csv += study.settings[s].id + ",\"" + format_percent(c.summary.success_rate) + " " +
               interval_text(c.success, true) + "\",\"" + format_short(c.summary.ert) + " " +
               interval_text(c.ert, false) + "\"," + comparison_text(c.comparison) + "," +
               format_fitness(c.summary.final_median) + "\n";
    }
    return csv;
}

// The plain-text table, each column as wide as its widest entry.
std::string format_table(const Study& study, const std::vector<Conclusion>& conclusions) {
    std::vector<std::vector<std::string>> table = {
        {"setting", "runs", "success", "95% interval", "ERT", "95% interval", "against the best",
         "1st q1", "1st med", "1st q3", "final min", "q1", "median", "q3", "max", "same runs as"}};
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        const Conclusion& c = conclusions[s];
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
        "Success: best-so-far within " + format_value(study.target) +
        " of the known minimum (95% Wilson interval); ERT in evaluations (95% bootstrap "
        "interval); against the best of its objective and program by a rank-sum test, "
        "Holm-corrected p; 1st: generation of first success; final: best-so-far after the last "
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

// The smallest step of a best-so-far above the known minimum, where the log scales end, as a
// power of ten: the report prints six significant digits, so one unit of the minimum's sixth
// digit; above a minimum of 0 (objective 1, a sum of squares of gene steps of 1e-4) it is 1e-8.
int resolution_exponent(double known_minimum) {
    if (known_minimum == 0) {
        return -8;
    }
    return static_cast<int>(std::floor(std::log10(std::fabs(known_minimum)))) - 5;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

constexpr std::size_t kMostCurves = 10;

// convergence.dat and ecdf.dat: one block per setting, two empty lines apart (gnuplot's
// index); convergence.txt: the settings drawn alone (each set of identical runs once) with their
// block, log floor (a power of ten), common x range and generations; groups.txt: per objective and
// program the best settings by ERT (at most ten) for the pictures that overlay them, their box plot
// data in final-NAME.dat; heatmaps.txt names every N x M success grid (each set of
// identical runs once).
void write_plot_data(const std::string& folder, const Study& study,
                     const std::vector<SettingResults>& results,
                     const std::vector<Conclusion>& conclusions) {
    // One x range per objective: the largest budget of its settings.
    std::map<int, long long> budget_of_objective;
    for (const Setting& setting : study.settings) {
        long long& budget = budget_of_objective[setting.objective];
        budget = std::max(budget, setting.generations * (setting.population + setting.children));
    }
    std::string convergence;
    std::string ecdf;
    std::vector<std::string> drawn[5];  // ids, blocks, floors, x ranges, generations
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        const Setting& setting = study.settings[s];
        const long long per_generation = setting.population + setting.children;
        std::string fraction;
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
            fraction = format_value(static_cast<double>(reached) / results[s].outcomes.size());
            ecdf += evaluations + " " + fraction + "\n";
        }
        // The fraction stays once the runs end: drawn on to the objective's common x range.
        ecdf += std::to_string(budget_of_objective[setting.objective]) + " " + fraction + "\n";
        convergence += "\n\n";
        ecdf += "\n\n";
        if (conclusions[s].same_runs_as.empty()) {
            drawn[0].push_back(setting.id);
            drawn[1].push_back(std::to_string(s));
            drawn[2].push_back(std::to_string(resolution_exponent(setting.known)));
            drawn[3].push_back(std::to_string(budget_of_objective[setting.objective]));
            drawn[4].push_back(std::to_string(setting.generations));
        }
    }
    write_text_file(folder + "/convergence.dat", convergence);
    write_text_file(folder + "/ecdf.dat", ecdf);
    std::string plan;
    for (const auto& words : drawn) {
        plan += (plan.empty() ? "" : "\t") + joined(words);
    }
    write_text_file(folder + "/convergence.txt", plan + "\n");

    std::string groups;
    for (const std::vector<std::size_t>& group : groups_of(study)) {
        std::vector<std::size_t> kept;  // each set of identical runs once
        std::vector<SettingSummary> summaries;
        for (std::size_t s : group) {
            if (conclusions[s].same_runs_as.empty()) {
                kept.push_back(s);
                summaries.push_back(conclusions[s].summary);
            }
        }
        if (kept.empty()) {
            continue;
        }
        const Setting& first = study.settings[kept.front()];
        const std::string name = "o" + std::to_string(first.objective) + "-" + first.program;
        std::vector<std::string> ids;
        std::vector<std::string> blocks;
        std::vector<std::string> generations;
        std::string finals;
        for (std::size_t rank : settings_by_rank(summaries)) {
            if (ids.size() == kMostCurves) {
                break;
            }
            const std::size_t s = kept[rank];
            ids.push_back(study.settings[s].id);
            blocks.push_back(std::to_string(s));
            generations.push_back(std::to_string(study.settings[s].generations));
            std::vector<double> last = results[s].distances.back();
            std::sort(last.begin(), last.end());
            finals += std::to_string(ids.size() - 1);
            for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                finals += " " + format_value(quantile(last, p));
            }
            finals += " " + study.settings[s].id + "\n";
        }
        write_text_file(folder + "/final-" + name + ".dat", finals);
        long long smallest_step = first.population + first.children;
        for (std::size_t s : kept) {
            smallest_step =
                std::min(smallest_step, study.settings[s].population + study.settings[s].children);
        }
        // The arguments of the group's scripts: name, caption, "floor xmin xmax left-out" (the
        // floor as a power of ten),
        // the ids, blocks and generations of the settings drawn.
        groups += name + "\tobjective " + std::to_string(first.objective) + ", " + first.program +
                  "\t" + std::to_string(resolution_exponent(first.known)) + " " +
                  std::to_string(smallest_step) + " " +
                  std::to_string(budget_of_objective[first.objective]) + " " +
                  std::to_string(kept.size() - ids.size()) + "\t" + joined(ids) + "\t" +
                  joined(blocks) + "\t" + joined(generations) + "\n";
    }
    write_text_file(folder + "/groups.txt", groups);

    // Settings that differ only in N and M share a grid.
    std::map<std::string, std::vector<std::size_t>> grids;
    std::vector<std::string> order;
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        if (!conclusions[s].same_runs_as.empty()) {
            continue;  // drawn once, in the grid of the setting it repeats
        }
        const Setting& setting = study.settings[s];
        const std::string name = "success-o" + std::to_string(setting.objective) + "-" +
                                 setting.program + "-g" + std::to_string(setting.generations);
        if (grids[name].empty()) {
            order.push_back(name);
        }
        grids[name].push_back(s);
    }
    std::string heatmaps;
    for (const std::string& name : order) {
        std::vector<long long> ns;
        std::vector<long long> ms;
        for (std::size_t s : grids[name]) {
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
                for (std::size_t s : grids[name]) {
                    if (study.settings[s].population == ns[i] &&
                        study.settings[s].children == ms[j]) {
                        grid += std::to_string(i) + " " + std::to_string(j) + " " +
                                format_value(conclusions[s].summary.success_rate) + "\n";
                    }
                }
            }
            grid += "\n";
        }
        for (std::size_t j = 0; j < ms.size(); ++j) {
            m_labels += (j ? " " : "") + std::to_string(ms[j]);
        }
        write_text_file(folder + "/" + name + ".dat", grid);
        const Setting& first = study.settings[grids[name].front()];
        heatmaps += name + "\t" + std::to_string(first.objective) + "\t" + first.program + "\t" +
                    std::to_string(first.generations) + "\t" + n_labels + "\t" + m_labels + "\n";
    }
    write_text_file(folder + "/heatmaps.txt", heatmaps);
}

void print_help() {
    std::cout << "Usage: gaminimize-study-summarise STUDY_FOLDER [--plot-data FOLDER]\n"
              << "\n"
              << "Reads the reports under STUDY_FOLDER/runs/ of the study that study.conf and\n"
              << "settings.csv describe, writes runs.csv, iohanalyzer.csv, summary.csv,\n"
              << "conclusions.csv and summary.txt there and prints the table. With --plot-data\n"
              << "it also writes the data files of the pictures into FOLDER.\n"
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
    // In the order that IOHanalyzer's upload form preselects its columns.
    ioh_csv.buffer = "evaluations,raw_y,function_id,algorithm_id,dimension,run_id\n";
    std::vector<SettingResults> results;
    for (const Setting& setting : study.settings) {
        results.push_back(read_setting(study, setting, runs_csv, ioh_csv));
    }
    finish_output(runs_csv);
    finish_output(ioh_csv);
    const std::vector<Conclusion> conclusions = conclude(study, results);
    std::string summary_csv = std::string(kSummaryHeader) + "\n";
    for (std::size_t s = 0; s < study.settings.size(); ++s) {
        summary_csv += summary_row(study.settings[s], conclusions[s], study.target);
    }
    write_text_file(study.folder + "/summary.csv", summary_csv);
    write_text_file(study.folder + "/conclusions.csv", conclusions_csv(study, conclusions));
    const std::string table = format_table(study, conclusions);
    write_text_file(study.folder + "/summary.txt", table);
    if (!plot_data.empty()) {
        write_plot_data(plot_data, study, results, conclusions);
    }
    std::cout << table << std::flush;
    return 0;
}
