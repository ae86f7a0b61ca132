#include "runs_reading.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "numbers.h"
#include "parallel.h"
#include "setting.h"
#include "texts.h"

namespace {

// Another place, as a message names it after its first: "row R" or "line L" of the same file,
// with " of PATH" in another.
std::string other_place(const RunsReading& reading, const Place& place, const Place& from) {
    const SourceFile& file = reading.files[place.file];
    return (file.rows ? "row " : "line ") + std::to_string(place.line) +
           (place.file == from.file ? "" : " of " + file.path);
}

// Whether a row describes its setting as its first row did; error names the first part that
// differs.
bool same_description(const RunsReading& reading, const SettingDraft& setting,
                      const SettingDescription& description, const Place& place,
                      std::string& error) {
    static const std::pair<const char*, std::string SettingDescription::*> parts[] = {
        {"objective", &SettingDescription::objective},
        {"dimension", &SettingDescription::dimension},
        {"program", &SettingDescription::program},
        {"population", &SettingDescription::population},
        {"children", &SettingDescription::children},
        {"generations", &SettingDescription::generations},
        {"known_minimum", &SettingDescription::known}};
    for (const auto& [name, part] : parts) {
        const std::string& was = setting.description.*part;
        const std::string& is = description.*part;
        if (was != is && !(reading.known_varies && part == &SettingDescription::known)) {
            error = place_text(reading, place, name) + ": '" + is + "' where " +
                    other_place(reading, setting.first, place) + " of setting " + setting.id +
                    " has '" + was + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

long long count_or(const std::string& text, long long otherwise) {
    long long count = otherwise;
    read_whole(text, count);
    return count;
}

// Each setting's objective label: its own, with "-dDIMENSION" where the runs read have more than
// one dimension.
std::vector<std::string> labels_of(const std::vector<SettingDraft>& settings) {
    std::set<std::string> dimensions;
    for (const SettingDraft& setting : settings) {
        if (!setting.description.dimension.empty()) {
            dimensions.insert(setting.description.dimension);
        }
    }
    std::vector<std::string> labels;
    for (const SettingDraft& setting : settings) {
        const SettingDescription& description = setting.description;
        labels.push_back(description.objective +
                         (dimensions.size() > 1 && !description.dimension.empty()
                              ? "-d" + description.dimension
                              : ""));
    }
    return labels;
}

// Names the settings that the data name by objective and algorithm, oOBJECTIVE-ALGORITHM; false
// with error when two settings would get one name.
bool name_settings(const RunsReading& reading, const std::vector<std::string>& labels,
                   std::vector<std::string>& ids, std::string& error) {
    std::map<std::string, std::size_t> named;
    for (std::size_t s = 0; s < reading.settings.size(); ++s) {
        const SettingDraft& setting = reading.settings[s];
        ids.push_back(setting.id.empty() ? "o" + labels[s] + "-" + setting.description.algorithm
                                         : setting.id);
        const auto [earlier, added] = named.emplace(ids.back(), s);
        if (!added) {
            const SettingDraft& other = reading.settings[earlier->second];
            error = place_text(reading, setting.first, "setting") + ": objective '" + labels[s] +
                    "' and algorithm '" + setting.description.algorithm + "' would be named " +
                    ids.back() + " as objective '" + labels[earlier->second] + "' and algorithm '" +
                    other.description.algorithm + "' of " +
                    other_place(reading, other.first, setting.first) +
                    " are: two settings never share a name";
            return false;
        }
    }
    return true;
}

// The settings of one objective agree on their direction.
bool check_directions(const RunsReading& reading, const std::vector<std::string>& labels,
                      std::string& error) {
    std::map<std::string, std::size_t> first_of;
    for (std::size_t s = 0; s < reading.settings.size(); ++s) {
        const auto [first, added] = first_of.emplace(labels[s], s);
        const SettingDraft& one = reading.settings[first->second];
        const SettingDraft& setting = reading.settings[s];
        if (!added && one.description.maximise != setting.description.maximise) {
            const auto way = [](const SettingDraft& d) {
                return d.description.maximise ? "maximised" : "minimised";
            };
            error = place_text(reading, setting.first, "objective") + ": objective '" + labels[s] +
                    "' is " + way(setting) + " here and " + way(one) + " at " +
                    other_place(reading, one.first, setting.first) +
                    ": the settings of an objective are judged one way";
            return false;
        }
    }
    return true;
}

// The known optimum of a setting: the data's, the project's for its own programs, or
// --known-optimum; none makes the targets absolute.
void known_optimum(const RunsReading& reading, const SettingDraft& setting,
                   const MinimumOf& minimum_of, SettingFacts& facts) {
    const SettingDescription& description = setting.description;
    facts.known_text = description.known;
    if (facts.known_text.empty()) {
        facts.known_text = minimum_of(description.objective, description.program);
    }
    if (facts.known_text.empty()) {
        facts.known_text = reading.options.known_optimum;
    }
    facts.judging.absolute = facts.known_text.empty();
    double known = 0;
    read_decimal(facts.known_text, known);
    facts.known = facts.judging.maximise && known != 0 ? -known : known;
}

// A hash (FNV-1a) of all that same_runs compares. Keyed by their final values alone, settings
// that end alike but differ before (one-run settings that all reach the optimum) were each
// compared with every one before them.
unsigned long long runs_hash(const SettingRuns& runs) {
    unsigned long long hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint64_t word) {
        for (int byte = 0; byte < 8; ++byte) {
            hash = (hash ^ ((word >> (8 * byte)) & 0xFFu)) * 1099511628211ull;
        }
    };
    for (const Run& run : runs.runs) {
        mix(std::hash<std::string>{}(run.seed));
        mix(static_cast<std::uint64_t>(run.end));
        for (double value : run.best_so_far) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            mix(bits);
        }
        for (long long evaluations : evaluations_of(runs, run)) {
            mix(static_cast<std::uint64_t>(evaluations));
        }
    }
    return hash;
}

// Per setting, the first earlier one with the same runs, or -1. Candidates are those whose
// runs hash alike.
std::vector<int> find_same_runs(const RunsTable& table) {
    std::vector<int> same(table.results.size(), -1);
    std::vector<unsigned long long> hashes(table.results.size());
    for_each_in_parallel(hashes.size(),
                         [&](std::size_t s) { hashes[s] = runs_hash(table.results[s].runs); });
    std::unordered_map<unsigned long long, std::vector<std::size_t>> by_hash;
    for (std::size_t s = 0; s < table.results.size(); ++s) {
        std::vector<std::size_t>& candidates = by_hash[hashes[s]];
        for (std::size_t earlier : candidates) {
            if (same[earlier] < 0 &&
                same_runs(table.results[earlier].runs, table.results[s].runs)) {
                same[s] = static_cast<int>(earlier);
                break;
            }
        }
        candidates.push_back(s);
    }
    return same;
}

// Where a setting has no known optimum, the best best-so-far that any run of its objective
// reached is what its pictures draw distances above.
void set_references(RunsTable& table) {
    std::map<std::string, double> best;
    for (std::size_t s = 0; s < table.settings.size(); ++s) {
        double& least =
            best.emplace(table.settings[s].objective, std::numeric_limits<double>::infinity())
                .first->second;
        for (const Run& run : table.results[s].runs.runs) {
            least = std::min(least, run.best_so_far.back());
        }
    }
    for (SettingFacts& facts : table.settings) {
        facts.reference = best[facts.objective];
    }
}

// The run's points by rising evaluations and its values turned into its best-so-far, the least
// up to each point. False with error naming both rows where a table logs one evaluation of the
// run twice with different values (twice the same value is one point); id names the setting,
// maximise says how its values are shown.
bool finish_run(const RunsReading& reading, const std::string& id, bool maximise, RunDraft& run,
                std::string& error) {
    if (!run.rising) {
        std::vector<std::size_t> order(run.evaluations.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&run](std::size_t a, std::size_t b) {
            return run.evaluations[a] < run.evaluations[b];
        });
        run.evaluations = in_order(std::move(run.evaluations), order);
        run.values = in_order(std::move(run.values), order);
        run.places = in_order(std::move(run.places), order);
        std::size_t kept = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (kept > 0 && run.evaluations[k] == run.evaluations[kept - 1]) {
                if (run.values[k] == run.values[kept - 1]) {
                    continue;
                }
                const auto shown = [maximise](double value) {
                    return format_value(maximise && value != 0 ? -value : value);
                };
                error = place_text(reading, run.places[k], "evaluations") + ": evaluations " +
                        std::to_string(run.evaluations[k]) + " logged with " +
                        shown(run.values[k]) + ", where " +
                        other_place(reading, run.places[kept - 1], run.places[k]) +
                        " logs them with " + shown(run.values[kept - 1]) + ", in run " + run.seed +
                        " of setting " + id + ": a run logs each evaluation once";
                return false;
            }
            run.evaluations[kept] = run.evaluations[k];
            run.values[kept] = run.values[k];
            run.places[kept] = run.places[k];
            ++kept;
        }
        run.evaluations.resize(kept);
        run.values.resize(kept);
        run.rising = true;
    }
    run.places = {};
    for (std::size_t k = 1; k < run.values.size(); ++k) {
        run.values[k] = std::min(run.values[k], run.values[k - 1]);
    }
    return true;
}

}  // namespace

std::size_t add_source(RunsReading& reading, const std::string& path, bool rows) {
    reading.files.push_back({path, rows});
    return reading.files.size() - 1;
}

std::string place_text(const std::vector<SourceFile>& files, const Place& place,
                       const std::string& column) {
    const SourceFile& file = files[place.file];
    return file.rows ? file.path + ": row " + std::to_string(place.line) + ", column " + column
                     : file.path + ", line " + std::to_string(place.line);
}

std::string place_text(const RunsReading& reading, const Place& place, const std::string& column) {
    return place_text(reading.files, place, column);
}

SettingDraft* setting_of(RunsReading& reading, const std::string& key, const std::string& id,
                         const SettingDescription& description, const Place& place,
                         std::string& error) {
    auto [found, added] = reading.setting_of_key.emplace(key, reading.settings.size());
    if (added) {
        reading.settings.push_back({id, description, place, {}, {}});
    }
    SettingDraft& setting = reading.settings[found->second];
    if (!added && !same_description(reading, setting, description, place, error)) {
        return nullptr;
    }
    return &setting;
}

bool extend_run(const RunsReading& reading, RunDraft& run, const SettingDraft& setting,
                const Place& place, long long evaluations, double value, Logging logging,
                std::string& error) {
    const double judged = setting.description.maximise && value != 0 ? -value : value;
    const bool after = run.evaluations.empty() || evaluations > run.evaluations.back();
    if (logging == Logging::data_lines && !after) {
        if (evaluations == run.evaluations.back()) {
            run.values.back() = std::min(run.values.back(), judged);
            run.last = place;
            return true;
        }
        error = place_text(reading, place, "evaluations") + ": evaluations " +
                std::to_string(evaluations) + " after " + std::to_string(run.evaluations.back()) +
                " in the same run: the counts of a run must not go back";
        return false;
    }
    run.rising = run.rising && after;
    run.last = place;
    run.evaluations.push_back(evaluations);
    run.values.push_back(judged);
    if (logging == Logging::table_rows) {
        run.places.push_back(place);
    }
    return true;
}

bool add_point(RunsReading& reading, const std::string& key, const std::string& id,
               const SettingDescription& description, const std::string& seed, const Place& place,
               long long evaluations, double value, std::string& error) {
    if (key != reading.last_key) {
        SettingDraft* setting = setting_of(reading, key, id, description, place, error);
        if (setting == nullptr) {
            return false;
        }
        reading.last_key = key;
        reading.last_setting = static_cast<std::size_t>(setting - reading.settings.data());
        reading.last_seed.clear();
    }
    SettingDraft& setting = reading.settings[reading.last_setting];
    if (setting.first.line != place.line &&
        !same_description(reading, setting, description, place, error)) {
        return false;
    }
    if (seed != reading.last_seed || reading.last_seed.empty()) {
        auto [run_at, new_run] = setting.run_of_seed.emplace(seed, setting.runs.size());
        if (new_run) {
            setting.runs.push_back({seed, place, place, {}, {}, {}, true, 0});
        }
        reading.last_seed = seed;
        reading.last_run = run_at->second;
    }
    return extend_run(reading, setting.runs[reading.last_run], setting, place, evaluations, value,
                      Logging::table_rows, error);
}

std::string instance_seed(const std::string& instance, std::size_t number) {
    return instance + "-" + std::to_string(number);
}

bool build_table(RunsReading& reading, const MinimumOf& minimum_of, ReadTable& read,
                 std::string& error) {
    RunsTable& table = read.table;
    const std::vector<std::string> labels = labels_of(reading.settings);
    std::vector<std::string> ids;
    if (!name_settings(reading, labels, ids, error) || !check_directions(reading, labels, error)) {
        return false;
    }
    for (std::size_t s = 0; s < reading.settings.size(); ++s) {
        SettingDraft& setting = reading.settings[s];
        std::sort(
            setting.runs.begin(), setting.runs.end(),
            [](const RunDraft& a, const RunDraft& b) { return natural_before(a.seed, b.seed); });
        const SettingDescription& description = setting.description;
        std::size_t points = 0;
        for (const RunDraft& run : setting.runs) {
            points = std::max(points, run.evaluations.size());
        }
        table.grid.push_back({0, description.program, count_or(description.population, 0),
                              count_or(description.children, 0),
                              count_or(description.generations, static_cast<long long>(points)),
                              !description.population.empty(), !description.children.empty(),
                              !description.generations.empty()});
        SettingFacts facts;
        facts.id = ids[s];
        facts.objective = labels[s];
        if (setting.id.empty()) {
            facts.algorithm = description.algorithm;
        }
        facts.judging.maximise = description.maximise;
        known_optimum(reading, setting, minimum_of, facts);
        SettingResults results;
        for (RunDraft& run : setting.runs) {
            if (!finish_run(reading, ids[s], description.maximise, run, error)) {
                return false;
            }
            const long long end = std::max(run.end, run.evaluations.back());
            add_run(results, facts, judged_target(facts, table.target), run.seed, run.evaluations,
                    std::move(run.values), end);
            run.evaluations = {};
        }
        table.settings.push_back(facts);
        table.results.push_back(std::move(results));
        read.first_places.push_back(setting.first);
    }
    const std::vector<std::size_t> order = canonical_order(table.grid, table.settings);
    table.grid = in_order(std::move(table.grid), order);
    table.settings = in_order(std::move(table.settings), order);
    table.results = in_order(std::move(table.results), order);
    read.first_places = in_order(std::move(read.first_places), order);
    reading.settings = in_order(std::move(reading.settings), order);
    set_references(table);
    read.same = find_same_runs(table);
    read.files = reading.files;
    return true;
}
