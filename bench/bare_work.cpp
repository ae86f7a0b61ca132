// The work that no analysis of runs can avoid, made by the build that makes the analysis, so that
// bench/measure-analysis.sh can time the summariser and gaminimize-analyse against it:
//   gaminimize_bare reports STUDY: every report of the study read whole and parsed as the
//     summariser parses it (study/report.cpp), nothing computed
//   gaminimize_bare tables STUDY OUT: the same, and OUT/runs.csv and OUT/iohanalyzer.csv of those
//     runs written through their column lists, as the summariser writes them
//   gaminimize_bare table FILE: a CSV table read whole, every field of every row parsed (digits
//     as a whole number, a decimal as a decimal, the rest taken as text), nothing kept
//   gaminimize_bare files FROM OUT: the files under FROM (an analysis's results) written anew
//     under OUT
// Each prints what it read or wrote, and a sum of the numbers so that none is left unparsed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "best_so_far.h"
#include "folder.h"
#include "generation_tables.h"
#include "numbers.h"
#include "options.h"
#include "report.h"
#include "settings_csv.h"
#include "text.h"
#include "whole_file.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "gaminimize_bare: " << message << std::endl;
    std::exit(1);
}

std::string read_or_fail(const std::string& path) {
    std::string content;
    if (!read_whole_file(path, content)) {
        fail("cannot read " + path + ": " + std::strerror(errno));
    }
    return content;
}

struct StudyFolder {
    std::string runs;
    StudyOptions options;
    std::vector<SettingRow> settings;
};

StudyFolder read_study_folder(const std::string& folder) {
    StudyFolder study;
    study.runs = folder_path(folder, kRunsFolder);
    std::string error;
    if (!parse_study_conf(read_or_fail(folder_path(folder, kStudyConfFile)), study.options,
                          error) ||
        !read_settings_csv(folder_path(folder, kSettingsFile), study.settings, error)) {
        fail(folder + ": " + error);
    }
    return study;
}

// A file written block by block, as the summariser writes its tables.
struct Output {
    FileInProgress file;
    std::string buffer;
};

void open_output(Output& output, const std::string& path) {
    if (!begin_file(path, output.file)) {
        fail("cannot write " + path + ": " + std::strerror(errno));
    }
}

void flush_output(Output& output, std::size_t above) {
    if (output.buffer.size() <= above) {
        return;
    }
    if (std::fwrite(output.buffer.data(), 1, output.buffer.size(), output.file.stream) !=
        output.buffer.size()) {
        fail("cannot write " + output.file.path + ": " + std::strerror(errno));
    }
    output.buffer.clear();
}

void finish_output(Output& output) {
    flush_output(output, 0);
    if (!finish_file(output.file)) {
        fail("cannot write " + output.file.path + ": " + std::strerror(errno));
    }
}

struct Tables {
    Output runs;
    Output iohanalyzer;
};

// The rows of one run: every generation's line, the best so far as the report printed it.
void append_run_rows(Tables& tables, const GenerationRow& description,
                     const std::vector<GenerationLine>& lines, long long per_generation) {
    std::vector<double> bests;
    for (const GenerationLine& line : lines) {
        bests.push_back(line.best_value);
    }
    const std::vector<std::size_t> so_far = best_so_far_indices(bests);
    std::vector<GenerationRow> rows(lines.size(), description);
    for (std::size_t g = 0; g < lines.size(); ++g) {
        GenerationRow& row = rows[g];
        row.generation = static_cast<long long>(g) + 1;
        row.evaluations = row.generation * per_generation;
        row.mean = lines[g].mean;
        row.best = lines[g].best;
        row.x = lines[g].x;
        row.y = lines[g].y;
        row.best_so_far = lines[so_far[g]].best;
        row.best_so_far_value = lines[so_far[g]].best_value;
    }
    append_csv_rows(tables.runs.buffer, runs_table(), rows);
    append_csv_rows(tables.iohanalyzer.buffer, iohanalyzer_table(), rows);
    flush_output(tables.runs, 1 << 20);
    flush_output(tables.iohanalyzer, 1 << 20);
}

// Reads and parses every report of the study, setting by setting and seed by seed; with
// tables, writes the rows of each run into them. Prints the reports and lines read.
void read_reports(const StudyFolder& study, Tables* tables) {
    std::vector<GenerationLine> lines;
    std::string error;
    long long reports = 0;
    long long generations_read = 0;
    double sum = 0;
    for (const SettingRow& setting : study.settings) {
        const int generations = static_cast<int>(setting.setting.generations);
        const std::string objective = std::to_string(setting.setting.objective);
        const std::string population = std::to_string(setting.setting.population);
        const std::string children = std::to_string(setting.setting.children);
        const std::string generations_text = std::to_string(setting.setting.generations);
        GenerationRow description;
        description.setting = setting.id;
        description.objective = objective;
        description.program = setting.setting.program;
        description.population = population;
        description.children = children;
        description.generations = generations_text;
        if (!read_decimal(setting.known.printed, description.known_minimum)) {
            fail("settings.csv: " + not_decimal_message(setting.known.printed));
        }
        for (long long seed = study.options.first_seed; seed <= last_seed(study.options); ++seed) {
            const std::string seed_text = std::to_string(seed);
            const std::string path = report_path(study.runs, setting.id, seed_text);
            const std::string report = read_or_fail(path);
            if (!parse_report(report, generations, lines, error)) {
                fail(path + ": " + error);
            }
            ++reports;
            generations_read += generations;
            sum += lines.back().best_value;
            if (tables != nullptr) {
                description.seed = seed_text;
                append_run_rows(*tables, description, lines,
                                setting.setting.population + setting.setting.children);
            }
        }
    }
    std::cout << reports << " reports, " << generations_read << " generations, sum of the last "
              << "bests " << sum << "\n";
}

int read_study_reports(const std::string& folder) {
    read_reports(read_study_folder(folder), nullptr);
    return 0;
}

int write_study_tables(const std::string& folder, const std::string& out) {
    const StudyFolder study = read_study_folder(folder);
    Tables tables;
    open_output(tables.runs, folder_path(out, kRunsFile));
    open_output(tables.iohanalyzer, folder_path(out, kIohanalyzerFile));
    tables.runs.buffer = csv_header(runs_table());
    tables.iohanalyzer.buffer = csv_header(iohanalyzer_table());
    read_reports(study, &tables);
    finish_output(tables.runs);
    finish_output(tables.iohanalyzer);
    return 0;
}

// What the parse of a table met.
struct TableCounts {
    long long rows = 0;
    long long fields = 0;
    long long numbers = 0;
    double sum = 0;
};

// A field as the readers take it: its number where it is one.
void parse_field(std::string_view field, TableCounts& counts) {
    ++counts.fields;
    double value = 0;
    if (all_digits(field)) {
        long long whole = 0;
        if (!read_whole(field, whole)) {
            return;
        }
        value = static_cast<double>(whole);
    } else if (!read_decimal(field, value)) {
        return;
    }
    ++counts.numbers;
    counts.sum += value;
}

// The fields of one line (without its line end), unquoted where they are quoted.
void parse_line(std::string_view line, TableCounts& counts) {
    std::string unquoted;
    std::size_t at = 0;
    for (;;) {
        if (at < line.size() && line[at] == '"') {
            unquoted.clear();
            for (++at; at < line.size(); ++at) {
                if (line[at] == '"' && (at + 1 >= line.size() || line[at + 1] != '"')) {
                    ++at;
                    break;
                }
                at += line[at] == '"';
                unquoted += line[at];
            }
            parse_field(unquoted, counts);
        } else {
            const std::size_t comma = std::min(line.find(',', at), line.size());
            parse_field(line.substr(at, comma - at), counts);
            at = comma;
        }
        if (at >= line.size()) {
            return;
        }
        ++at;  // the comma
    }
}

// The lines of text from its second (the header's fields are names); a quoted field may hold
// a line end.
void parse_rows(std::string_view text, TableCounts& counts) {
    std::size_t at = text.find('\n');
    at = at == std::string_view::npos ? text.size() : at + 1;
    bool quoted = false;
    std::size_t start = at;
    for (; at < text.size(); ++at) {
        if (text[at] == '"') {
            quoted = !quoted;
        } else if (text[at] == '\n' && !quoted) {
            const std::size_t end = at > start && text[at - 1] == '\r' ? at - 1 : at;
            parse_line(text.substr(start, end - start), counts);
            ++counts.rows;
            start = at + 1;
        }
    }
    if (start < text.size()) {
        parse_line(text.substr(start), counts);
        ++counts.rows;
    }
}

int read_table(const std::string& path) {
    TableCounts counts;
    parse_rows(read_or_fail(path), counts);
    std::cout << counts.rows << " rows, " << counts.fields << " fields, " << counts.numbers
              << " numbers, sum " << counts.sum << "\n";
    return 0;
}

int write_files(const std::string& from, const std::string& out) {
    long long files = 0;
    long long bytes = 0;
    std::error_code failed;
    for (fs::recursive_directory_iterator at(from, failed), end; !failed && at != end;
         at.increment(failed)) {
        const std::string name = at->path().filename().string();
        if (!at->is_regular_file() || name.front() == '.') {
            continue;
        }
        const fs::path target = fs::path(out) / fs::relative(at->path(), from);
        fs::create_directories(target.parent_path(), failed);
        const std::string content = read_or_fail(at->path().string());
        if (failed || !write_whole_file(target.string(), content)) {
            fail("cannot write " + target.string() + ": " + std::strerror(errno));
        }
        ++files;
        bytes += static_cast<long long>(content.size());
    }
    if (failed) {
        fail("cannot read " + from + ": " + failed.message());
    }
    std::cout << files << " files, " << bytes << " bytes\n";
    return 0;
}

int usage() {
    std::cerr << "usage: gaminimize_bare reports STUDY | tables STUDY OUT | table FILE | files "
                 "FROM OUT\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string mode = arguments.empty() ? "" : arguments[0];
    if (mode == "reports" && arguments.size() == 2) {
        return read_study_reports(arguments[1]);
    }
    if (mode == "tables" && arguments.size() == 3) {
        return write_study_tables(arguments[1], arguments[2]);
    }
    if (mode == "table" && arguments.size() == 2) {
        return read_table(arguments[1]);
    }
    if (mode == "files" && arguments.size() == 3) {
        return write_files(arguments[1], arguments[2]);
    }
    return usage();
}
