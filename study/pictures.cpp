#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "compare.h"
#include "csv.h"
#include "text.h"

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
    const auto resolution = [&](std::size_t s) {
        return std::to_string(resolution_exponent(standings[s].known_minimum));
    };
    const auto files = [](const std::string& stem) {
        return std::vector<std::string>{stem + ".png", stem + ".svg"};
    };
    std::vector<PictureJob> jobs;
    // Per group, median.gp, ecdf.gp and final.gp over the settings drawn; the floor of the log
    // scales is the first one's, as every setting of a group shares its known minimum.
    for (const PictureGroup& group : picture_groups(settings, standings)) {
        const std::size_t first = group.drawn.front();
        const PictureValue name = {"name", group.name};
        const PictureValue caption = {"caption", "objective " +
                                                     std::to_string(settings[first].objective) +
                                                     ", " + settings[first].program};
        const PictureValue floor = {"resolution_exponent", resolution(first)};
        const PictureValue xmax = {"xmax", std::to_string(budgets[first])};
        const PictureValue left_out = {"left_out", std::to_string(group.left_out)};
        const PictureValue ids = {"ids", words(group.drawn, id)};
        const PictureValue blocks = {"blocks", words(group.drawn, block)};
        const PictureValue target = {"target", target_text};
        jobs.push_back({"median.gp",
                        {name,
                         caption,
                         floor,
                         xmax,
                         left_out,
                         ids,
                         blocks,
                         {"generations", words(group.drawn, generations)},
                         target},
                        files("median-" + group.name)});
        jobs.push_back({"ecdf.gp",
                        {name,
                         caption,
                         {"xmin", std::to_string(group.smallest_step)},
                         xmax,
                         left_out,
                         ids,
                         blocks,
                         target},
                        files("ecdf-" + group.name)});
        jobs.push_back({"final.gp",
                        {name, caption, floor, left_out, ids, target},
                        files("final-" + group.name)});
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
                        {{"name", grid.name},
                         {"objective", std::to_string(first.objective)},
                         {"program", first.program},
                         {"length", length},
                         {"populations", join(ns, " ")},
                         {"children", join(ms, " ")},
                         {"target", target_text}},
                        files(grid.name)});
    }
    // Each setting's own band, each set of identical runs once.
    std::vector<std::size_t> alone;
    PictureJob convergence{"convergence.gp", {}, {}};
    for (std::size_t s = 0; s < settings.size(); ++s) {
        if (standings[s].same_runs_as.empty()) {
            alone.push_back(s);
            for (const std::string& file : files("convergence-" + id(s))) {
                convergence.files.push_back(file);
            }
        }
    }
    convergence.values = {
        {"ids", words(alone, id)},
        {"blocks", words(alone, block)},
        {"resolution_exponents", words(alone, resolution)},
        {"xmaxes", words(alone, [&](std::size_t s) { return std::to_string(budgets[s]); })},
        {"generations", words(alone, generations)},
        {"target", target_text}};
    jobs.push_back(convergence);
    return jobs;
}

std::vector<std::string> gnuplot_arguments(const PictureJob& job) {
    std::vector<std::string> arguments;
    for (const PictureValue& value : job.values) {
        arguments.push_back(value.name + "=" + value.value);
    }
    return arguments;
}

std::string picture_plan_text(const std::vector<PictureJob>& jobs) {
    std::string text = csv_header(kPicturePlanColumns) + "\n";
    for (const PictureJob& job : jobs) {
        std::vector<std::string> fields(kPicturePlanColumns.size());
        fields[kPicturePlanScript] = job.script;
        fields[kPicturePlanValues] = join(gnuplot_arguments(job), "\n");
        fields[kPicturePlanFiles] = join(job.files, "\n");
        text += csv_line(fields);
    }
    return text;
}

namespace {

// The lines of a field that holds a list; none when it is empty.
std::vector<std::string> field_lines(const std::string& field) {
    return field.empty() ? std::vector<std::string>() : split(field, '\n');
}

// A script's or a picture's name, which the study puts after a folder of its own: not empty,
// and no path.
bool is_plain_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos;
}

bool read_plan_row(const std::vector<std::string>& row,
                   const std::array<std::size_t, kPicturePlanColumns.size()>& at, PictureJob& job) {
    job.script = row[at[kPicturePlanScript]];
    job.files = field_lines(row[at[kPicturePlanFiles]]);
    const std::vector<std::string> values = field_lines(row[at[kPicturePlanValues]]);
    for (const std::string& value : values) {
        const std::size_t equals = value.find('=');
        if (equals == 0 || equals == std::string::npos) {
            return false;
        }
        job.values.push_back({value.substr(0, equals), value.substr(equals + 1)});
    }
    return is_plain_name(job.script) && values.size() <= kMostPictureValues &&
           std::all_of(job.files.begin(), job.files.end(), is_plain_name);
}

}  // namespace

bool parse_picture_plan(std::string_view text, std::vector<PictureJob>& jobs, std::string& error) {
    Csv table;
    if (!parse_csv(text, table, error)) {
        return false;
    }
    std::array<std::size_t, kPicturePlanColumns.size()> at{};
    for (std::size_t c = 0; c < kPicturePlanColumns.size(); ++c) {
        const auto found =
            std::find(table.header.begin(), table.header.end(), kPicturePlanColumns[c]);
        if (found == table.header.end()) {
            error = "no column " + std::string(kPicturePlanColumns[c]);
            return false;
        }
        at[c] = static_cast<std::size_t>(found - table.header.begin());
    }
    jobs.clear();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        PictureJob job;
        if (!read_plan_row(table.rows[r], at, job)) {
            error = "row " + std::to_string(r + 1) + ": not a gnuplot job";
            return false;
        }
        jobs.push_back(job);
    }
    return true;
}
