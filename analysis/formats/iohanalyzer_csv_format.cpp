// The IOHanalyzer custom CSV that a study writes beside runs.csv: the settings of a function
// are compared, as the file has no program.
#include <algorithm>
#include <limits>
#include <map>

#include "file_lines.h"
#include "generation_tables.h"
#include "input_formats.h"
#include "texts.h"

namespace {

bool detect(const std::string& path) {
    const std::vector<std::string> header = csv_header_of(path);
    return !is_folder(path) &&
           std::find(header.begin(), header.end(), "algorithm_id") != header.end();
}

bool read(const std::string& path, RunsReading& reading, std::string& error) {
    std::string text;
    if (!read_regular(path, text, error)) {
        return false;
    }
    const std::size_t file = add_source(reading, path, true);
    reading.seed_column = "run_id";
    // The known minimum is raw_y - above_minimum, which rounds differently from row to row and
    // is less where a row at the minimum carries the file's offset: the largest counts.
    reading.known_varies = true;
    std::map<std::size_t, double> known;  // by setting
    const std::size_t settings_before = reading.settings.size();
    SettingDraft* setting = nullptr;
    std::string key;
    std::string seed;
    RunDraft* run = nullptr;
    const auto point = [&](const GenerationRow& row, std::size_t number) {
        const Place place{file, number};
        const std::string row_key = std::string(row.objective) + '\n' + std::string(row.dimension) +
                                    '\n' + std::string(row.setting);
        if (setting == nullptr || row_key != key) {
            SettingDescription description;
            description.objective = row.objective;
            description.dimension = row.dimension;
            description.algorithm = row.setting;
            description.maximise = reading.options.maximise;
            setting = setting_of(reading, row_key, "", description, place, error);
            if (setting == nullptr) {
                return false;
            }
            key = row_key;
            run = nullptr;
        }
        if (run == nullptr || row.seed != seed) {
            seed = row.seed;
            const auto [at, added] = setting->run_of_seed.emplace(seed, setting->runs.size());
            if (added) {
                setting->runs.push_back({seed, place, place, {}, {}, {}, true, 0});
            }
            run = &setting->runs[at->second];
        }
        const double difference = row.best_so_far_value - row.above_minimum;
        const auto [entry, added] =
            known.emplace(static_cast<std::size_t>(setting - reading.settings.data()), difference);
        entry->second = std::max(entry->second, difference);
        return extend_run(reading, *run, *setting, place, row.evaluations, row.best_so_far_value,
                          Logging::table_rows, error);
    };
    if (!visit_rows(text, iohanalyzer_table(), point, error)) {
        if (error.rfind(path, 0) != 0) {
            error = path + ": " + error;
        }
        return false;
    }
    if (reading.settings.size() == settings_before) {
        error = path + ": row 1, column algorithm_id: the table has no runs";
        return false;
    }
    for (const auto& [s, difference] : known) {
        reading.settings[s].description.known = format_twelve_digits(difference);
    }
    return true;
}

}  // namespace

const InputFormat& iohanalyzer_csv_format() {
    static const InputFormat format = {"iohanalyzer.csv", "study-a/iohanalyzer.csv", detect, read};
    return format;
}
