#include "model.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>

#include "compare.h"
#include "text.h"
#include "whole_file.h"

std::string seed_list_text(const std::vector<SeedRange>& seeds) {
    std::string text;
    for (const SeedRange& range : seeds) {
        text += (text.empty() ? "" : ",") + std::to_string(range.first);
        if (range.last != range.first) {
            text += "-" + std::to_string(range.last);
        }
    }
    return text;
}

bool parse_seed_list(std::string_view text, std::vector<long long>& seeds) {
    seeds.clear();
    for (const std::string& item : split(text, ',')) {
        const std::size_t dash = item.find('-');
        const std::string first = item.substr(0, dash);
        const std::string last = dash == std::string::npos ? first : item.substr(dash + 1);
        if (!all_digits(first) || !all_digits(last) || first.size() > 10 || last.size() > 10) {
            return false;
        }
        for (long long seed = std::stoll(first); seed <= std::stoll(last); ++seed) {
            seeds.push_back(seed);
        }
    }
    return !seeds.empty();
}

std::vector<std::vector<SeedRange>> seed_batches(const std::vector<SeedRange>& seeds,
                                                 long long batch) {
    std::vector<std::vector<SeedRange>> batches(1);
    long long in_batch = 0;
    for (SeedRange range : seeds) {
        while (range.first <= range.last) {
            if (in_batch == batch) {
                batches.emplace_back();
                in_batch = 0;
            }
            const long long take = std::min(batch - in_batch, range.last - range.first + 1);
            batches.back().push_back({range.first, range.first + take - 1});
            in_batch += take;
            range.first += take;
        }
    }
    if (batches.back().empty()) {
        batches.pop_back();
    }
    return batches;
}

namespace {

// The columns of summary.csv that read_standings takes, by name; read_summary_csv reads them
// through the one CSV dialect and can stand in for this once read_standings moves.
constexpr std::array<std::string_view, 5> kSummaryColumns = {"setting", "ert", "success_rate",
                                                             "final_median", "same_runs_as"};
enum SummaryColumn {
    kSummarySetting,
    kSummaryErt,
    kSummarySuccessRate,
    kSummaryFinalMedian,
    kSummarySameRunsAs,
};

// Reads the CSV file at path: its header, where each column of the model stands in it, and the
// lines after it; false with error when the file cannot be read or lacks a column.
template <std::size_t count>
bool read_csv(const std::string& path, const std::array<std::string_view, count>& columns,
              std::vector<std::string>& header, std::array<std::size_t, count>& at,
              std::vector<std::string>& lines, std::string& error) {
    std::string text;
    if (!read_whole_file(path, text) || text.empty()) {
        error = "cannot read " + path;
        return false;
    }
    std::istringstream stream(text);
    std::string line;
    std::getline(stream, line);
    header = split(line, ',');
    for (std::size_t c = 0; c < count; ++c) {
        const auto found = std::find(header.begin(), header.end(), columns[c]);
        if (found == header.end()) {
            error = path + ": no column " + std::string(columns[c]);
            return false;
        }
        at[c] = static_cast<std::size_t>(found - header.begin());
    }
    lines.clear();
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return true;
}

}  // namespace

bool read_standings(const std::string& folder, std::vector<SettingStanding>& standings,
                    std::string& error) {
    std::vector<SettingRow> settings;
    if (!read_settings_csv(folder + "/settings.csv", settings, error)) {
        return false;
    }
    const std::string path = folder + "/summary.csv";
    std::vector<std::string> header, lines;
    std::array<std::size_t, kSummaryColumns.size()> at{};
    if (!read_csv(path, kSummaryColumns, header, at, lines, error)) {
        return false;
    }
    const auto number = [](const std::string& field, double& value) {
        if (field == "inf" || field == "NA") {
            value = field == "inf" ? std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
        return result.ec == std::errc() && result.ptr == field.data() + field.size();
    };
    standings.clear();
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = split(line, ',');
        SettingStanding standing;
        const std::size_t s = standings.size();
        if (fields.size() != header.size() || s >= settings.size() ||
            fields[at[kSummarySetting]] != settings[s].id ||
            !number(fields[at[kSummaryErt]], standing.ert) ||
            !number(fields[at[kSummarySuccessRate]], standing.success_rate) ||
            !number(fields[at[kSummaryFinalMedian]], standing.final_median) ||
            !number(settings[s].known.printed, standing.known_minimum)) {
            error = path + ": malformed line '" + line + "'";
            return false;
        }
        standing.same_runs_as = fields[at[kSummarySameRunsAs]];
        standings.push_back(standing);
    }
    if (standings.size() != settings.size()) {
        error = path + ": " + std::to_string(standings.size()) + " settings, settings.csv has " +
                std::to_string(settings.size());
        return false;
    }
    return true;
}

int resolution_exponent(double known_minimum) {
    if (known_minimum == 0) {
        return -8;
    }
    return static_cast<int>(std::floor(std::log10(std::fabs(known_minimum)))) - 5;
}

std::vector<PictureGroup> picture_groups(const std::vector<Setting>& settings,
                                         const std::vector<SettingStanding>& standings) {
    std::vector<std::size_t> drawn_once;
    for (std::size_t s = 0; s < settings.size(); ++s) {
        if (standings[s].same_runs_as.empty()) {
            drawn_once.push_back(s);
        }
    }
    std::vector<PictureGroup> groups;
    for (const std::vector<std::size_t>& members : objective_program_groups(settings, drawn_once)) {
        PictureGroup group{objective_program_name(settings[members.front()]), {}, 0, kLargestWhole};
        std::vector<SettingSummary> summaries;
        for (std::size_t s : members) {
            group.smallest_step =
                std::min(group.smallest_step, settings[s].population + settings[s].children);
            SettingSummary summary;
            summary.ert = standings[s].ert;
            summary.success_rate = standings[s].success_rate;
            summary.final_median = standings[s].final_median;
            summaries.push_back(summary);
        }
        for (std::size_t rank : settings_by_rank(summaries)) {
            if (group.drawn.size() == kMostSettingsInAPicture) {
                break;
            }
            group.drawn.push_back(members[rank]);
        }
        group.left_out = members.size() - group.drawn.size();
        groups.push_back(group);
    }
    return groups;
}

std::vector<long long> objective_budgets(const std::vector<Setting>& settings) {
    std::map<int, long long> largest;
    for (const Setting& setting : settings) {
        long long& budget = largest[setting.objective];
        budget = std::max(budget, setting.generations * (setting.population + setting.children));
    }
    std::vector<long long> budgets;
    for (const Setting& setting : settings) {
        budgets.push_back(largest[setting.objective]);
    }
    return budgets;
}

std::vector<SuccessGrid> success_grids(const std::vector<Setting>& settings,
                                       const std::vector<SettingStanding>& standings,
                                       long long budget) {
    std::vector<SuccessGrid> grids;
    for (std::size_t s = 0; s < settings.size(); ++s) {
        if (!standings[s].same_runs_as.empty()) {
            continue;  // drawn once, in the grid of the setting it repeats
        }
        const Setting& setting = settings[s];
        const std::string name = "success-" + objective_program_name(setting) +
                                 (budget > 0 ? "-b" + std::to_string(budget)
                                             : "-g" + std::to_string(setting.generations));
        auto grid = std::find_if(grids.begin(), grids.end(),
                                 [&](const SuccessGrid& g) { return g.name == name; });
        if (grid == grids.end()) {
            grids.push_back({name, {}, {}, {}});
            grid = grids.end() - 1;
        }
        grid->settings.push_back(s);
        auto& ns = grid->populations;
        auto& ms = grid->children;
        if (std::find(ns.begin(), ns.end(), setting.population) == ns.end()) {
            ns.push_back(setting.population);
        }
        if (std::find(ms.begin(), ms.end(), setting.children) == ms.end()) {
            ms.push_back(setting.children);
        }
    }
    grids.erase(std::remove_if(grids.begin(), grids.end(),
                               [](const SuccessGrid& g) {
                                   return g.populations.size() < 2 || g.children.size() < 2;
                               }),
                grids.end());
    return grids;
}

std::vector<PictureJob> pictures_to_draw(const std::vector<Setting>& settings,
                                         const std::vector<SettingStanding>& standings,
                                         const std::string& target_text, long long budget) {
    const std::vector<long long> budgets = objective_budgets(settings);
    const auto words = [&](const std::vector<std::size_t>& drawn, auto word) {
        std::vector<std::string> parts;
        for (std::size_t s : drawn) {
            parts.push_back(word(s));
        }
        return join(parts, " ");
    };
    const auto id = [&](std::size_t s) { return setting_id(settings[s]); };
    const auto block = [](std::size_t s) { return std::to_string(s); };
    const auto generations = [&](std::size_t s) { return std::to_string(settings[s].generations); };
    std::vector<PictureJob> jobs;
    // Per group, the arguments of median.gp, ecdf.gp and final.gp: the name, a caption,
    // "floor xmin xmax left-out" (the floor as a power of ten), then the ids, blocks and
    // generations of the settings drawn, and the target.
    for (const PictureGroup& group : picture_groups(settings, standings)) {
        const std::size_t first = group.drawn.front();
        const std::vector<std::string> arguments = {
            group.name,
            "objective " + std::to_string(settings[first].objective) + ", " +
                settings[first].program,
            std::to_string(resolution_exponent(standings[first].known_minimum)) + " " +
                std::to_string(group.smallest_step) + " " + std::to_string(budgets[first]) + " " +
                std::to_string(group.left_out),
            words(group.drawn, id),
            words(group.drawn, block),
            words(group.drawn, generations),
            target_text};
        for (const char* kind : {"median", "ecdf", "final"}) {
            const std::string stem = std::string(kind) + "-" + group.name;
            jobs.push_back({std::string(kind) + ".gp", arguments, {stem + ".png", stem + ".svg"}});
        }
    }
    for (const SuccessGrid& grid : success_grids(settings, standings, budget)) {
        std::vector<std::string> ns;
        std::vector<std::string> ms;
        for (long long n : grid.populations) {
            ns.push_back(std::to_string(n));
        }
        for (long long m : grid.children) {
            ms.push_back(std::to_string(m));
        }
        const Setting& first = settings[grid.settings.front()];
        const std::string length = budget > 0 ? "a budget of " + std::to_string(budget)
                                              : "G = " + std::to_string(first.generations);
        jobs.push_back({"success.gp",
                        {grid.name, std::to_string(first.objective), first.program, length,
                         join(ns, " "), join(ms, " "), target_text},
                        {grid.name + ".png", grid.name + ".svg"}});
    }
    // Each setting's own band: the ids, blocks, floors, x range ends and generations.
    std::vector<std::size_t> alone;
    PictureJob convergence{"convergence.gp", {}, {}};
    for (std::size_t s = 0; s < settings.size(); ++s) {
        if (standings[s].same_runs_as.empty()) {
            alone.push_back(s);
            convergence.files.push_back("convergence-" + id(s) + ".png");
            convergence.files.push_back("convergence-" + id(s) + ".svg");
        }
    }
    convergence.arguments = {
        words(alone, id),
        words(alone, block),
        words(alone,
              [&](std::size_t s) {
                  return std::to_string(resolution_exponent(standings[s].known_minimum));
              }),
        words(alone, [&](std::size_t s) { return std::to_string(budgets[s]); }),
        words(alone, generations),
        target_text};
    jobs.push_back(convergence);
    return jobs;
}
