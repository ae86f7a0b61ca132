// Turns the recorded reports of a study into runs.csv and iohanalyzer.csv (unless the study
// leaves them out), summary.csv, conclusions.csv and the table, and on request into the data files
// that the study's gnuplot scripts draw and the plan of the pictures drawn from them.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "analysis_options.h"
#include "folder.h"
#include "generation_tables.h"
#include "grid.h"
#include "numbers.h"
#include "option_table.h"
#include "options.h"
#include "outputs.h"
#include "parallel.h"
#include "picture_plan.h"
#include "pictures.h"
#include "report.h"
#include "settings_csv.h"
#include "text.h"
#include "whole_file.h"

namespace {

struct Study {
    std::string folder;
    std::string runs;      // FOLDER/runs
    StudyOptions options;  // from study.conf
    RunsTable table;       // its settings and, once read, their runs
};

// The temporaries of the result files being written, removed by fail(): a full disk that
// stops one of them leaves none of them behind.
std::vector<FileInProgress*> files_in_progress;

// May be called from a task on the pool while other tasks run: it ends the process without
// destroying the statics that they may use.
[[noreturn]] void fail(const std::string& message) {
    for (FileInProgress* file : files_in_progress) {
        abandon_file(*file);
    }
    std::cout << std::flush;
    std::cerr << "gaminimize-study-summarise: " << message << std::endl;
    std::_Exit(1);
}

double to_double(const std::string& text, const std::string& where) {
    double value = 0;
    if (!read_decimal(text, value)) {
        fail(where + ": " + not_decimal_message(text));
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
        study.table.grid.push_back(row.setting);
        study.table.settings.push_back(
            {row.id, std::to_string(row.setting.objective), row.known.printed,
             to_double(row.known.printed, "settings.csv known_minimum")});
    }
    study.table.target = study.options.target;
    study.table.target_text = study.options.target_text;
    study.table.budget = study.options.budget;
    study.table.targets = study.options.targets;
    study.table.budgets = study.options.budgets;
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

// Writes text after what the buffer holds.
void write_to_output(Output& output, std::string_view text) {
    flush_output(output);
    if (std::fwrite(text.data(), 1, text.size(), output.file.stream) != text.size()) {
        fail("cannot write " + output.file.path + ": " + std::strerror(errno));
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

void write_text_file(const std::string& path, const std::string& text);

// A quick hash of a report, eight bytes at a time, only to find candidates for identical runs
// (find_same_runs compares the reports themselves).
unsigned long long hash_report(const std::string& report) {
    unsigned long long hash = report.size() * 0x9E3779B97F4A7C15ull;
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

// runs.csv and iohanalyzer.csv, while the reports are read; none when the study leaves them out.
struct GenerationTables {
    bool written = false;
    Output runs;
    Output iohanalyzer;
};

GenerationTables open_generation_tables(const Study& study) {
    GenerationTables tables;
    tables.written = !study.options.no_generation_tables;
    if (tables.written) {
        open_output(tables.runs, folder_path(study.folder, kRunsFile));
        open_output(tables.iohanalyzer, folder_path(study.folder, kIohanalyzerFile));
        tables.runs.buffer = csv_header(runs_table());
        tables.iohanalyzer.buffer = csv_header(iohanalyzer_table());
    }
    return tables;
}

void finish_generation_tables(GenerationTables& tables) {
    if (tables.written) {
        finish_output(tables.runs);
        finish_output(tables.iohanalyzer);
    }
}

// A string as JSON writes it, quoted, its quotes, backslashes and control characters escaped.
std::string json_string(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// One setting as IOHexperimenter's JSON logger writes an algorithm's runs on a function: its
// data file (a header line "evaluations raw_y" before each run, a line per generation of the
// best-so-far as the report printed it) and, once its runs are read, its meta-data: the
// objective as the function, the setting without its objective as the algorithm, dimension 2,
// each seed as an instance with the evaluations of its run, and as experiment attributes the
// program, N, M, G and the known minimum as the optimum, which IOHanalyzer shows and the
// reader of gaminimize-analyse takes back. Files are named by the setting's place in the grid,
// so that a reader that takes them in order of their names keeps the grid's order.
struct IohprofilerSetting {
    std::string meta_path;
    std::string data_name;  // from the program's folder
    Output data;
    std::string runs;  // the meta-data's runs, one JSON object each
};

// Opens the setting's data file; ioh stays where it is while the file is open, as fail() finds
// the file through it.
void begin_iohprofiler_setting(const Study& study, std::size_t s, IohprofilerSetting& ioh) {
    const Setting& setting = study.table.grid[s];
    const std::string width = std::to_string(std::to_string(study.table.grid.size()).size());
    char place[32];
    std::snprintf(place, sizeof place, ("%0" + width + "zu").c_str(), s + 1);
    const std::string function = "f" + std::to_string(setting.objective) + "_" + place;
    const std::string program_folder =
        folder_path(folder_path(study.folder, kIohprofilerFolder), setting.program);
    ioh.meta_path = program_folder + "/IOHprofiler_" + function + ".json";
    ioh.runs.clear();
    ioh.data_name =
        "data_" + function + "/IOHprofiler_f" + std::to_string(setting.objective) + "_DIM2.dat";
    std::error_code failed;
    std::filesystem::create_directories(program_folder + "/data_" + function, failed);
    if (failed) {
        fail("cannot make " + program_folder + "/data_" + function + ": " + failed.message());
    }
    open_output(ioh.data, program_folder + "/" + ioh.data_name);
}

void finish_iohprofiler_setting(const Study& study, std::size_t s, IohprofilerSetting& ioh) {
    finish_output(ioh.data);
    const Setting& setting = study.table.grid[s];
    const SettingFacts& facts = study.table.settings[s];
    // The setting without its objective, as in iohanalyzer.csv: one algorithm on every function.
    const std::string objective = "o" + facts.objective + "-";
    const std::string algorithm = facts.id.compare(0, objective.size(), objective) == 0
                                      ? facts.id.substr(objective.size())
                                      : facts.id;
    const auto attribute = [](const char* key, const std::string& value) {
        return "{" + json_string(key) + ": " + json_string(value) + "}";
    };
    const std::string meta =
        "{\n\t\"version\": \"0.3.3\", \n\t\"suite\": \"gaminimize\", \n\t\"function_id\": " +
        facts.objective + ", \n\t\"function_name\": " +
        json_string("objective " + facts.objective + " of " + setting.program) +
        ", \n\t\"maximization\": false, \n\t\"algorithm\": {\"name\": " + json_string(algorithm) +
        ", \"info\": " + json_string(facts.id) + "},\n\t\"experiment_attributes\": [" +
        attribute("program", setting.program) + ", " +
        attribute("population", std::to_string(setting.population)) + ", " +
        attribute("children", std::to_string(setting.children)) + ", " +
        attribute("generations", std::to_string(setting.generations)) + ", " +
        attribute("optimum", facts.known_text) +
        "],\n\t\"attributes\": [\"evaluations\", \"raw_y\"],\n\t\"scenarios\": "
        "[\n\t\t{\"dimension\": "
        "2,\n\t\t\"path\": " +
        json_string(ioh.data_name) + ",\n\t\t\"runs\": [\n\t\t\t{" + ioh.runs +
        "}\n\t\t]}\n\t]\n}\n";
    write_text_file(ioh.meta_path, meta);
}

// The seeds of setting s that the summary reads: every one of the study, or in a race those
// from the first seed on whose reports are whole (the rounds it ran, and one in progress).
long long seeds_to_read(const Study& study, std::size_t s) {
    if (!study.options.race) {
        return study.options.runs;
    }
    long long seeds = 0;
    while (seeds < study.options.runs &&
           report_is_whole(report_path(study.runs, study.table.settings[s].id,
                                       std::to_string(study.options.first_seed + seeds)),
                           study.table.grid[s])) {
        ++seeds;
    }
    return seeds;
}

// What the summary keeps of one run read from its report.
struct ReadRun {
    std::string seed;
    std::vector<double> best_so_far;
    unsigned long long report_hash = 0;
};

// Where a piece of seeds lies: its setting's seeds from first_seed on.
struct PiecePlace {
    std::size_t setting = 0;
    long long first_seed = 0;
    long long seeds = 0;
    bool setting_begins = false;
    bool setting_ends = false;
};

// Seeds of one setting read together, and what they give: the rows of the tables as they will
// be written, and the runs. Pieces in a row make a chunk, read on the pool by one thread.
struct SeedPiece {
    PiecePlace place;
    std::string runs_rows;
    std::string iohanalyzer_rows;
    std::string iohprofiler_rows;  // of the setting's data file
    std::string iohprofiler_runs;  // of its meta-data, one JSON object each, comma separated
    std::vector<ReadRun> runs;
    std::vector<std::string> missing_seeds;
    std::string failure;  // of the first seed that failed, the seeds after it not read
};

// The rows of a chunk, about (one run's at least), and of all the chunks held at once, so that
// the memory they take stays small and the chunks are few where settings have few runs.
constexpr long long kRowsPerChunk = 1024;
constexpr long long kRowsInWindow = 64 * kRowsPerChunk;

// The pieces of each setting's first seeds[s] seeds, in the order they are written; a setting
// without seeds has one empty piece, which still begins and ends it.
std::vector<PiecePlace> plan_pieces(const Study& study, const std::vector<long long>& seeds) {
    std::vector<PiecePlace> pieces;
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        const long long per_piece = std::max(1LL, kRowsPerChunk / study.table.grid[s].generations);
        for (long long first = 0; first == 0 || first < seeds[s]; first += per_piece) {
            PiecePlace& piece = pieces.emplace_back();
            piece.setting = s;
            piece.first_seed = study.options.first_seed + first;
            piece.seeds = std::min(per_piece, seeds[s] - first);
            piece.setting_begins = first == 0;
        }
        pieces.back().setting_ends = true;
    }
    return pieces;
}

// The rows of a piece, an empty one counted as one.
long long rows_of(const Study& study, const PiecePlace& piece) {
    return std::max(1LL, piece.seeds * study.table.grid[piece.setting].generations);
}

// Where each chunk's pieces begin, and last the end of the pieces: pieces in a row until the
// chunk has kRowsPerChunk rows.
std::vector<std::size_t> chunk_starts(const Study& study, const std::vector<PiecePlace>& pieces) {
    std::vector<std::size_t> starts;
    long long rows = kRowsPerChunk;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        if (rows >= kRowsPerChunk) {
            starts.push_back(p);
            rows = 0;
        }
        rows += rows_of(study, pieces[p]);
    }
    starts.push_back(pieces.size());
    return starts;
}

// The evaluations a run of the setting has made by the end of each generation.
std::vector<long long> evaluations_by_generation(const Setting& setting) {
    std::vector<long long> evaluations;
    for (long long g = 1; g <= setting.generations; ++g) {
        evaluations.push_back(g * (setting.population + setting.children));
    }
    return evaluations;
}

// The chunks held at once: two a thread, fewer where runs are long.
std::size_t window_of(const Study& study, const std::vector<PiecePlace>& pieces,
                      const std::vector<std::size_t>& starts) {
    long long largest = 1;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        long long rows = 0;
        for (std::size_t p = starts[k]; p < starts[k + 1]; ++p) {
            rows += rows_of(study, pieces[p]);
        }
        largest = std::max(largest, rows);
    }
    return static_cast<std::size_t>(
        std::clamp(kRowsInWindow / largest, 1LL, 2LL * parallel_threads()));
}

// Empties the piece for the seeds at place, keeping its buffers' memory.
void start_piece(SeedPiece& piece, const PiecePlace& place) {
    piece.place = place;
    piece.runs_rows.clear();
    piece.iohanalyzer_rows.clear();
    piece.iohprofiler_rows.clear();
    piece.iohprofiler_runs.clear();
    piece.runs.clear();
    piece.missing_seeds.clear();
    piece.failure.clear();
}

// One run's best-so-far and line that reached its best point, in the meta-data's words.
std::string iohprofiler_run(const std::vector<GenerationRow>& rows, const GenerationLine& best,
                            long long best_evaluations) {
    return "\"instance\": " + std::string(rows.front().seed) +
           ", \"evals\": " + std::to_string(rows.back().evaluations) +
           ", \"best\": {\"evals\": " + std::to_string(best_evaluations) +
           ", \"y\": " + std::string(best.best) + ", \"x\": [" + std::string(best.x) + ", " +
           std::string(best.y) + "]}";
}

void add_iohprofiler_rows(std::string& data, const std::vector<GenerationRow>& rows) {
    data += "evaluations raw_y\n";
    for (const GenerationRow& row : rows) {
        append_whole(data, row.evaluations);
        data += ' ';
        data += row.best_so_far;
        data += '\n';
    }
}

// Reads the piece's reports and fills it; touches nothing outside it, so that pieces are read
// side by side. skip_missing: a run without a report is left out and named.
void read_piece(const Study& study, bool tables_written, bool skip_missing, SeedPiece& piece) {
    const Setting& setting = study.table.grid[piece.place.setting];
    const SettingFacts& facts = study.table.settings[piece.place.setting];
    const int generations = static_cast<int>(setting.generations);
    const std::vector<long long> evaluations = evaluations_by_generation(setting);
    // What every row of the setting says alike.
    const std::string population = std::to_string(setting.population);
    const std::string children = std::to_string(setting.children);
    const std::string generations_text = std::to_string(setting.generations);
    GenerationRow description;
    description.setting = facts.id;
    description.objective = facts.objective;
    description.program = setting.program;
    description.population = population;
    description.children = children;
    description.generations = generations_text;
    description.known_minimum = facts.known;
    std::vector<GenerationLine> lines;
    std::vector<GenerationRow> rows;
    std::string report;
    std::string error;
    const PiecePlace& place = piece.place;
    for (long long seed = place.first_seed; seed < place.first_seed + place.seeds; ++seed) {
        std::string seed_text = std::to_string(seed);
        const std::string path = report_path(study.runs, facts.id, seed_text);
        if (skip_missing && !std::filesystem::exists(path)) {
            piece.missing_seeds.push_back(seed_text);
            continue;
        }
        if (!read_whole_file(path, report)) {
            piece.failure = "cannot read " + path + ": " + std::strerror(errno);
            return;
        }
        if (!parse_report(report, generations, lines, error)) {
            piece.failure = path + ": not the report of a run of " + std::to_string(generations) +
                            " generations: " + error;
            return;
        }
        std::vector<double> bests;
        for (int g = 0; g < generations; ++g) {
            bests.push_back(lines[g].best_value);
        }
        const std::vector<std::size_t> so_far = best_so_far_indices(bests);
        std::vector<double> best_so_far;
        rows.clear();
        for (int g = 0; g < generations; ++g) {
            best_so_far.push_back(lines[so_far[g]].best_value);
            GenerationRow& row = rows.emplace_back(description);
            row.seed = seed_text;
            row.generation = g + 1;
            row.evaluations = evaluations[g];
            row.mean = lines[g].mean;
            row.best = lines[g].best;
            row.x = lines[g].x;
            row.y = lines[g].y;
            row.best_so_far = lines[so_far[g]].best;
            row.best_so_far_value = best_so_far.back();
        }
        if (tables_written) {
            append_csv_rows(piece.runs_rows, runs_table(), rows);
            append_csv_rows(piece.iohanalyzer_rows, iohanalyzer_table(), rows);
            add_iohprofiler_rows(piece.iohprofiler_rows, rows);
            if (!piece.iohprofiler_runs.empty()) {
                piece.iohprofiler_runs += "},\n\t\t\t{";
            }
            piece.iohprofiler_runs +=
                iohprofiler_run(rows, lines[so_far.back()], evaluations[so_far.back()]);
        }
        piece.runs.push_back({std::move(seed_text), std::move(best_so_far), hash_report(report)});
    }
}

// The setting whose pieces are being taken, one after another.
struct SettingInProgress {
    IohprofilerSetting ioh;  // where it stays while its data file is open (fail() finds it)
    std::vector<long long> evaluations;
};

// Writes the piece's rows and adds its runs to its setting's results, in the order of the
// pieces; fails as reading it did, or where a setting ends without any run.
void take_piece(Study& study, GenerationTables& tables, bool skip_missing,
                SettingInProgress& current, SeedPiece& piece) {
    const std::size_t s = piece.place.setting;
    const Setting& setting = study.table.grid[s];
    SettingResults& results = study.table.results[s];
    if (piece.place.setting_begins) {
        current.evaluations = evaluations_by_generation(setting);
        if (tables.written) {
            begin_iohprofiler_setting(study, s, current.ioh);
        }
    }
    if (tables.written) {
        write_to_output(tables.runs, piece.runs_rows);
        write_to_output(tables.iohanalyzer, piece.iohanalyzer_rows);
        write_to_output(current.ioh.data, piece.iohprofiler_rows);
        if (!current.ioh.runs.empty() && !piece.iohprofiler_runs.empty()) {
            current.ioh.runs += "},\n\t\t\t{";
        }
        current.ioh.runs += piece.iohprofiler_runs;
    }
    for (ReadRun& run : piece.runs) {
        results.reports_hash = (results.reports_hash ^ run.report_hash) * 0x100000001B3ull;
        add_run(results, study.table.settings[s], study.options.target, std::move(run.seed),
                current.evaluations, std::move(run.best_so_far), current.evaluations.back());
    }
    results.missing_seeds.insert(results.missing_seeds.end(), piece.missing_seeds.begin(),
                                 piece.missing_seeds.end());
    if (!piece.failure.empty()) {
        fail(piece.failure);
    }
    if (!piece.place.setting_ends) {
        return;
    }
    if (skip_missing && results.runs.runs.empty()) {
        fail("setting " + study.table.settings[s].id + " has no report under " + study.runs +
             ": --skip-missing leaves out some runs of a setting, never all");
    }
    if (tables.written) {
        finish_iohprofiler_setting(study, s, current.ioh);
    }
}

// Reads the first seeds[s] runs of each setting s into the table's results and writes their
// rows. The chunks are read side by side on the pool and taken in their order by whichever
// thread finds the next one read, so that no thread waits for another's turn (on a busy machine
// a thread woken for its turn may wait long for a CPU); the files, the results and the first
// failure are those of reading one seed after another. A chunk is read into a slot of a window
// once the chunk before it there is taken, so that memory does not grow with the runs.
void read_settings(Study& study, const std::vector<long long>& seeds, GenerationTables& tables,
                   bool skip_missing) {
    study.table.results.assign(study.table.grid.size(), SettingResults());
    const std::vector<PiecePlace> pieces = plan_pieces(study, seeds);
    const std::vector<std::size_t> starts = chunk_starts(study, pieces);
    const std::size_t window = window_of(study, pieces, starts);
    std::vector<std::vector<SeedPiece>> slots(window);  // chunk k in slot k % window
    std::vector<bool> read(window, false);
    SettingInProgress current;
    std::mutex mutex;
    std::condition_variable slot_freed;
    std::size_t next_to_take = 0;
    bool taking = false;  // whether a thread is taking chunks
    for_each_in_parallel(starts.size() - 1, [&](std::size_t k) {
        std::vector<SeedPiece>& chunk = slots[k % window];
        std::unique_lock<std::mutex> lock(mutex);
        slot_freed.wait(lock, [&] { return k < next_to_take + window; });
        lock.unlock();
        chunk.resize(starts[k + 1] - starts[k]);
        for (std::size_t p = 0; p < chunk.size(); ++p) {
            start_piece(chunk[p], pieces[starts[k] + p]);
        }
        // The pieces after one that failed stay empty: the failure ends the summary first.
        for (std::size_t p = 0; p < chunk.size() && (p == 0 || chunk[p - 1].failure.empty()); ++p) {
            read_piece(study, tables.written, skip_missing, chunk[p]);
        }
        lock.lock();
        read[k % window] = true;
        if (taking) {
            return;
        }
        taking = true;
        while (read[next_to_take % window]) {
            lock.unlock();
            for (SeedPiece& piece : slots[next_to_take % window]) {
                take_piece(study, tables, skip_missing, current, piece);
            }
            lock.lock();
            read[next_to_take % window] = false;
            ++next_to_take;
            slot_freed.notify_all();
        }
        taking = false;
    });
}

// Whether the two settings' reports are byte for byte the same, seed by seed (both of the
// same seeds).
bool same_reports(const Study& study, std::size_t a, std::size_t b) {
    const std::vector<Run>& runs = study.table.results[a].runs.runs;
    const std::vector<Run>& other = study.table.results[b].runs.runs;
    if (runs.size() != other.size()) {
        return false;
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].seed != other[r].seed ||
            read_or_fail(report_path(study.runs, study.table.settings[a].id, runs[r].seed)) !=
                read_or_fail(report_path(study.runs, study.table.settings[b].id, runs[r].seed))) {
            return false;
        }
    }
    return true;
}

// Per setting: the first earlier setting whose runs are byte-identical, or -1. The hashes
// find the candidates; the reports themselves decide.
std::vector<int> find_same_runs(const Study& study) {
    const std::vector<SettingResults>& results = study.table.results;
    std::vector<int> same(study.table.settings.size(), -1);
    std::map<unsigned long long, std::vector<std::size_t>> by_hash;
    for (std::size_t s = 0; s < study.table.settings.size(); ++s) {
        for (std::size_t earlier : by_hash[results[s].reports_hash]) {
            if (same[earlier] < 0 && same_reports(study, earlier, s)) {
                same[s] = static_cast<int>(earlier);
                break;
            }
        }
        by_hash[results[s].reports_hash].push_back(s);
    }
    return same;
}

void write_text_file(const std::string& path, const std::string& text) {
    Output output;
    open_output(output, path);
    output.buffer = text;
    finish_output(output);
}

// The first seeds of each setting that the summary reads.
std::vector<long long> seeds_to_read_per_setting(const Study& study) {
    std::vector<long long> seeds;
    for (std::size_t s = 0; s < study.table.grid.size(); ++s) {
        seeds.push_back(seeds_to_read(study, s));
    }
    return seeds;
}

// The race replayed on the runs made, with what the summary reads of each setting.
Race replay_study_race(Study& study) {
    GenerationTables none;
    read_settings(study, seeds_to_read_per_setting(study), none, false);
    study.table.race = study_race_plan(study.options);
    return replay_race(study.table, *study.table.race);
}

// "SETTING SEEDS" per setting short of the runs of the round the race begins next; nothing
// once it has ended.
void print_race_next(Study& study) {
    const Race race = replay_study_race(study);
    if (race.end != RaceEnd::missing) {
        return;
    }
    for (std::size_t s = 0; s < race.seeds.size(); ++s) {
        if (static_cast<long long>(study.table.results[s].outcomes.size()) < race.seeds[s]) {
            std::cout << s << " " << race.seeds[s] << "\n";
        }
    }
    std::cout << std::flush;
}

// Fails where the race has not ended on the runs made; the table then holds its race.
void check_race_made(Study& study) {
    const Race race = replay_study_race(study);
    if (race.end == RaceEnd::missing) {
        fail("the race's round " + std::to_string(race.rounds) + " misses runs of setting " +
             study.table.settings[race.short_setting].id +
             "; run the same gaminimize-study command again");
    }
    study.table.results.clear();
}

void print_help() {
    std::cout << "Usage: gaminimize-study-summarise STUDY_FOLDER [--plot-data FOLDER] [--show "
                 "SETTINGS]\n"
                 "                                  [--skip-missing]\n"
              << "\n"
              << "Reads the reports under STUDY_FOLDER/runs/ of the study that study.conf and\n"
              << "settings.csv describe, writes runs.csv and iohanalyzer.csv (unless study.conf\n"
              << "leaves them out), summary.csv, conclusions.csv, verdicts.csv, targets.csv,\n"
              << "budgets.csv, robustness.csv, robust.csv and summary.txt there and prints the\n"
              << "table. With --plot-data it also writes the data files of the pictures into\n"
              << "FOLDER and, beside the summary, their plan " << kPicturePlanFile
              << ": each gnuplot job\nwith its values and pictures, the pictures of the "
                 "settings --show names as\ngaminimize-study's --show does. With --skip-missing "
                 "a run whose report is\nmissing is left out and named in summary.txt and "
                 "conclusions.csv; the groups\nwith missing runs are compared as independent "
                 "samples (runs unpaired).\nA race's summary "
                 "replays it on the runs made and\nwrites race.csv; with --race-next it only "
                 "prints, per setting that needs runs\nfor the race's next round, \"SETTING "
                 "SEEDS\": its index and the seeds it needs.\n"
              << "\n"
              << "Examples:\n"
              << "  gaminimize-study --runs 5 --out study-a\n"
              << "  gaminimize-study-summarise study-a\n"
              << "  gaminimize-study-summarise study-a --skip-missing\n"
              << "\n"
              << "Exit status:\n"
              << "  0  done\n"
              << "  1  a report or a file of the study could not be read, or a file not written\n"
              << "  2  bad usage\n"
              << std::flush;
}

int usage_error(const std::string& message) {
    std::cerr << "gaminimize-study-summarise: " << message << " (see --help)" << std::endl;
    return 2;
}

// Its options; --show is the study's, passed on.
const std::vector<OptionDefinition>& summarise_options() {
    static const std::vector<OptionDefinition> options = {
        {"plot-data",
         "FOLDER",
         OptionKind::kFolder,
         0,
         0,
         {},
         "",
         "where the data files of the pictures go"},
        show_option(),
        {"skip-missing",
         "",
         OptionKind::kFlag,
         0,
         0,
         {},
         "",
         "leave out the runs without a report, naming them"},
        {"race-next",
         "",
         OptionKind::kFlag,
         0,
         0,
         {},
         "",
         "of a race, only print the runs its next round needs"},
    };
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine line;
    std::string error;
    const auto find = [](std::string_view name) {
        return find_option_in(summarise_options(), name);
    };
    const bool read = read_command_line(arguments, find, true, line, error);
    if (read && line.help) {
        print_help();
        return 0;
    }
    if (!read || line.operands.size() != 1) {
        return usage_error(error.empty() ? "expected STUDY_FOLDER, --plot-data FOLDER, --show "
                                           "SETTINGS, --skip-missing and --race-next"
                                         : error);
    }
    std::string plot_data;
    std::vector<std::string> shown;
    bool skip_missing = false;
    bool race_next = false;
    for (const GivenOption& given : line.options) {
        if (given.option->name == "plot-data") {
            plot_data = given.value.text;
        } else if (given.option->name == "skip-missing") {
            skip_missing = true;
        } else if (given.option->name == "race-next") {
            race_next = true;
        } else {
            shown = shown_names(given.value.text);
        }
    }
    Study study = read_study(line.operands.front());
    if (race_next) {
        print_race_next(study);
        return 0;
    }
    if (study.options.race) {
        check_race_made(study);
    }
    GenerationTables tables = open_generation_tables(study);
    read_settings(study, seeds_to_read_per_setting(study), tables, skip_missing);
    finish_generation_tables(tables);
    const PlannedOutputs outputs = planned_outputs(
        study.table, find_same_runs(study), study.folder,
        plot_data.empty() ? std::nullopt : std::optional<std::string>(plot_data), shown);
    for (const ResultFile& file : outputs.files) {
        if (!write_made_file(file.path, file.make)) {
            fail("cannot write " + file.path + ": " + std::strerror(errno));
        }
    }
    for (const AnalysisFile& file : outputs.data) {
        write_text_file(file.path, file.text);
    }
    std::cout << std::flush;
    write_made_text(stdout, outputs.table_text);
    return 0;
}
