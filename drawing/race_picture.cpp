/*
 * Makes one data file and one gnuplot job for each group of a race that has at least two settings.
 * A group's rows run by the rank sum of race_comparisons, lowest first, and the file and its job
 * share one name, so they have to be built together.
 */
#include "race_picture.h"

#include <algorithm>

#include "texts.h"

namespace {

// Per setting, the last round of the race it was in.
std::vector<long long> last_rounds(const Race& race) {
    // A setting without any line in the race keeps round 0.
    std::vector<long long> last(race.seeds.size(), 0);
    for (const RaceLine& line : race.lines) {
        last[line.setting] = std::max(last[line.setting], line.round);
    }
    return last;
}

}  // namespace

RacePictures race_pictures(const std::string& folder, const RunsTable& table, const Race& race) {
    std::vector<std::string> labels;
    for (const SettingFacts& facts : table.settings) {
        labels.push_back(facts.objective);
    }
    // Codes are made from the labels of the whole table, not per group, since a single label that
    // is no whole number changes the codes of all.
    const std::vector<std::string> codes = objective_file_codes(labels);
    const std::vector<Comparison> comparisons = race_comparisons(race);
    const std::vector<long long> last = last_rounds(race);
    RacePictures pictures;
    // The group is copied because sorting reorders it and the race is const.
    for (std::vector<std::size_t> group : race.groups) {
        if (group.size() < 2) {
            continue;
        }
        // Equal rank sums keep the group's own order.
        std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
            return comparisons[a].rank_sum < comparisons[b].rank_sum;
        });
        const std::size_t first = group.front();
        const std::string name = objective_program_name(codes[first], table.grid[first].program);
        std::string rows;
        long long rounds = 0;
        for (std::size_t row = 0; row < group.size(); ++row) {
            const std::size_t s = group[row];
            // The group's longest stay: last rounds 3, 5 and 5 give 5.
            rounds = std::max(rounds, last[s]);
            rows += std::to_string(row) + " " + std::to_string(last[s]) + " " +
                    std::to_string(race.left_in[s]) + " " + std::to_string(race.seeds[s]) + " " +
                    short_name(table.settings[s].id, table.settings[s].objective,
                               table.grid[s].program) +
                    "\n";
        }
        pictures.data.push_back({folder + "/race-" + name + ".dat", rows});
        pictures.jobs.push_back({"race.gp",
                                 {{"name", name},
                                  {"caption", group_heading(table.settings[first].objective,
                                                            table.grid[first].program)},
                                  {"rounds", std::to_string(rounds)}},
                                 {"race-" + name + ".png", "race-" + name + ".svg"}});
    }
    return pictures;
}
