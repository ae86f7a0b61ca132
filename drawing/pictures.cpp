#include "pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>

#include "csv.h"
#include "numbers.h"
#include "plot_data.h"
#include "text.h"
#include "texts.h"

std::string short_name(const std::string& id, const std::string& objective,
                       const std::string& program) {
    const std::string prefix = objective_program_name(objective, program) + "-";
    return id.compare(0, prefix.size(), prefix) == 0 ? id.substr(prefix.size()) : id;
}

std::vector<std::string> shown_names(const std::string& list) {
    return list.empty() ? std::vector<std::string>() : split(list, ',');
}

namespace {

// Whether a name of --show names the setting: its id or its short name.
bool names(const std::string& name, const std::string& id, const std::string& objective,
           const Setting& setting) {
    return name == id || name == short_name(id, objective, setting.program);
}

bool is_shown(const std::vector<std::string>& shown, const std::string& id,
              const std::string& objective, const Setting& setting) {
    return std::any_of(shown.begin(), shown.end(), [&](const std::string& name) {
        return names(name, id, objective, setting);
    });
}

}  // namespace

std::string shown_refusal(const std::vector<Setting>& settings, const std::vector<std::string>& ids,
                          const std::vector<std::string>& objectives,
                          const std::vector<std::string>& shown) {
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const std::string& name = shown[k];
        if (name.empty()) {
            return "--show: an empty name; give settings' names, comma-separated";
        }
        if (std::find(shown.begin(), shown.begin() + k, name) != shown.begin() + k) {
            return "--show: '" + name + "' is given twice";
        }
        bool found = false;
        for (std::size_t s = 0; s < settings.size() && !found; ++s) {
            found = names(name, ids[s], objectives[s], settings[s]);
        }
        if (!found) {
            return "--show: '" + name +
                   "' names no setting; allowed are the settings' names, such as '" + ids.front() +
                   "', or those without their objective and program ('" +
                   short_name(ids.front(), objectives.front(), settings.front().program) + "')";
        }
    }
    for (const std::vector<std::size_t>& group : objective_program_groups(settings, objectives)) {
        const auto count = std::count_if(group.begin(), group.end(), [&](std::size_t s) {
            return is_shown(shown, ids[s], objectives[s], settings[s]);
        });
        if (count > static_cast<long>(kMostSettingsInAPicture)) {
            return "--show: " + std::to_string(count) + " settings of " +
                   objective_program_name(objectives[group.front()],
                                          settings[group.front()].program) +
                   "; a picture shows at most " + std::to_string(kMostSettingsInAPicture);
        }
    }
    return "";
}

namespace {

// The curve's title: its first setting's short name and of each further one the part after
// the words they share, "n50-m100-g20/g40".
std::string curve_title(const std::vector<Setting>& settings,
                        const std::vector<SettingStanding>& standings, const PictureCurve& curve) {
    const auto name_of = [&](std::size_t s) {
        return short_name(standings[s].id, standings[s].objective, settings[s].program);
    };
    const std::string first = name_of(curve.members.front());
    std::string title = first;
    for (std::size_t k = 1; k < curve.members.size(); ++k) {
        const std::string other = name_of(curve.members[k]);
        const std::size_t differs =
            std::mismatch(first.begin(), first.end(), other.begin(), other.end()).first -
            first.begin();
        const std::size_t word = first.rfind('-', differs == 0 ? 0 : differs - 1);
        title += "/" + (word == std::string::npos || differs == 0 ? other : other.substr(word + 1));
    }
    return title;
}

// The group's curves, by the rank of each one's best member: a setting joins the curve of the
// setting that continues its runs, where that one is drawn too.
void add_curves(const std::vector<Setting>& settings, const std::vector<SettingStanding>& standings,
                const std::vector<std::size_t>& by_rank, PictureGroup& group) {
    for (std::size_t s : by_rank) {
        const long long continued = standings[s].continued_by;
        const bool joins =
            continued >= 0 && std::find(by_rank.begin(), by_rank.end(), continued) != by_rank.end();
        const std::size_t drawn = joins ? static_cast<std::size_t>(continued) : s;
        auto curve = std::find_if(group.curves.begin(), group.curves.end(),
                                  [&](const PictureCurve& c) { return c.drawn == drawn; });
        if (curve == group.curves.end()) {
            if (group.curves.size() == kMostSettingsInAPicture) {
                ++group.curves_left_out;
                continue;
            }
            group.curves.push_back({drawn, {}, ""});
            curve = group.curves.end() - 1;
        }
        curve->members.push_back(s);
    }
    for (PictureCurve& curve : group.curves) {
        std::sort(curve.members.begin(), curve.members.end(), [&](std::size_t a, std::size_t b) {
            return standings[a].budget < standings[b].budget;
        });
        curve.title = curve_title(settings, standings, curve);
        const SettingStanding& drawn = standings[curve.drawn];
        group.largest_budget = std::max(group.largest_budget, drawn.budget);
        group.smallest_step = std::min(group.smallest_step, drawn.first_step);
    }
}

}  // namespace

std::vector<std::string> objective_file_codes(const std::vector<std::string>& labels) {
    const auto number = [](const std::string& label) {
        return all_digits(label) && label.size() < 10 && (label.size() == 1 || label[0] != '0');
    };
    if (std::all_of(labels.begin(), labels.end(), number)) {
        return labels;
    }
    std::vector<std::string> codes;
    std::map<std::string, std::size_t> code_of;
    for (const std::string& label : labels) {
        const std::size_t code = code_of.emplace(label, code_of.size()).first->second;
        codes.push_back(std::to_string(code));
    }
    return codes;
}

std::vector<PictureGroup> picture_groups(const std::vector<Setting>& settings,
                                         const std::vector<SettingStanding>& standings,
                                         const std::vector<std::string>& shown) {
    std::vector<std::size_t> drawn_once;
    for (std::size_t s = 0; s < settings.size(); ++s) {
        if (standings[s].same_runs_as.empty()) {
            drawn_once.push_back(s);
        }
    }
    std::vector<std::string> objectives;
    for (const SettingStanding& standing : standings) {
        objectives.push_back(standing.objective);
    }
    const std::vector<std::string> codes = objective_file_codes(objectives);
    std::vector<PictureGroup> groups;
    for (std::vector<std::size_t> members :
         objective_program_groups(settings, objectives, drawn_once)) {
        PictureGroup group;
        group.name =
            objective_program_name(codes[members.front()], settings[members.front()].program);
        group.smallest_step = std::numeric_limits<long long>::max();
        const std::size_t in_group = members.size();
        std::vector<std::size_t> chosen;
        std::copy_if(
            members.begin(), members.end(), std::back_inserter(chosen), [&](std::size_t s) {
                return is_shown(shown, standings[s].id, standings[s].objective, settings[s]);
            });
        if (!chosen.empty()) {
            members = chosen;
        }
        std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
            return standings[a].rank_sum < standings[b].rank_sum;
        });
        add_curves(settings, standings, members, group);
        group.curves_left_out += in_group - members.size();
        std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
            return standings[a].final_median < standings[b].final_median;
        });
        const std::size_t finals = std::min(members.size(), kMostSettingsInAPicture);
        group.finals.assign(members.begin(), members.begin() + finals);
        group.finals_left_out = in_group - finals;
        groups.push_back(group);
    }
    return groups;
}

namespace {

// The name of the success grid of a setting of the group: success-GROUP-gG, or -bE under a
// budget.
std::string success_grid_name(const std::string& group, const Setting& setting, long long budget) {
    return "success-" + group +
           (budget > 0 ? "-b" + std::to_string(budget)
                       : "-g" + std::to_string(setting.generations));
}

// The stem of a group picture's files: its script's name without .gp, then the group's name.
std::string group_picture_stem(std::string_view script, const std::string& group) {
    return std::string(script.substr(0, script.size() - 3)) + "-" + group;
}

std::string convergence_stem(const std::string& id) {
    return "convergence-" + id;
}

}  // namespace

std::vector<SuccessGrid> success_grids(const std::vector<Setting>& settings,
                                       const std::vector<SettingStanding>& standings,
                                       long long budget) {
    std::vector<std::string> objectives;
    for (const SettingStanding& standing : standings) {
        objectives.push_back(standing.objective);
    }
    const std::vector<std::string> codes = objective_file_codes(objectives);
    std::vector<SuccessGrid> grids;
    for (std::size_t s = 0; s < settings.size(); ++s) {
        if (!standings[s].same_runs_as.empty()) {
            continue;  // drawn once, in the grid of the setting it repeats
        }
        const Setting& setting = settings[s];
        const std::string name =
            success_grid_name(objective_program_name(codes[s], setting.program), setting, budget);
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
    // A cell holds one setting: where two share an N and M (settings named by more than N, M
    // and G, or without them), there is no heat map that would draw one over the other.
    const auto shares_a_cell = [&settings](const SuccessGrid& g) {
        std::vector<std::pair<long long, long long>> cells;
        for (std::size_t s : g.settings) {
            cells.emplace_back(settings[s].population, settings[s].children);
        }
        std::sort(cells.begin(), cells.end());
        return std::adjacent_find(cells.begin(), cells.end()) != cells.end();
    };
    grids.erase(std::remove_if(grids.begin(), grids.end(),
                               [&](const SuccessGrid& g) {
                                   return g.populations.size() < 2 || g.children.size() < 2 ||
                                          shares_a_cell(g);
                               }),
                grids.end());
    return grids;
}

namespace {

// What every job takes from the study: the grid, its standings and the target as study.conf
// writes it.
struct PictureFacts {
    const std::vector<Setting>& settings;
    const std::vector<SettingStanding>& standings;
    std::string target;
};

// One word per item, blank-separated: a list as one value.
template <typename Item, typename Word>
std::string words_of(const std::vector<Item>& items, Word word) {
    std::vector<std::string> parts;
    for (const Item& item : items) {
        parts.push_back(word(item));
    }
    return join(parts, " ");
}

std::vector<std::string> png_and_svg(const std::string& stem) {
    return {stem + ".png", stem + ".svg"};
}

PictureValue ids_of(const PictureFacts& facts, const std::vector<std::size_t>& drawn) {
    return {"ids", words_of(drawn, [&](std::size_t s) { return facts.standings[s].id; })};
}

PictureValue blocks_of(const std::vector<std::size_t>& drawn) {
    return {"blocks", words_of(drawn, [](std::size_t s) { return std::to_string(s); })};
}

std::string resolution_of(const PictureFacts& facts, std::size_t s) {
    return std::to_string(resolution_exponent(facts.standings[s].known_minimum));
}

// The value of a picture of the group; the floor of the log scales is its first setting's, as
// the settings of a group share their known minimum.
PictureValue group_value(const PictureFacts& facts, const PictureGroup& group, GroupValue value) {
    const std::size_t some = group.curves.front().drawn;
    switch (value) {
        case GroupValue::name:
            return {"name", group.name};
        case GroupValue::caption:
            return {"caption",
                    group_heading(facts.standings[some].objective, facts.settings[some].program)};
        case GroupValue::resolution_exponent:
            return {"resolution_exponent", resolution_of(facts, some)};
        case GroupValue::xrange:
            return {"xrange", std::to_string(group.smallest_step) + " " +
                                  std::to_string(group.largest_budget)};
        case GroupValue::curves_left_out:
            return {"left_out", std::to_string(group.curves_left_out)};
        case GroupValue::curve_titles:
            return {"titles",
                    words_of(group.curves, [](const PictureCurve& c) { return c.title; })};
        case GroupValue::blocks: {
            std::vector<std::size_t> drawn;
            for (const PictureCurve& curve : group.curves) {
                drawn.push_back(curve.drawn);
            }
            return blocks_of(drawn);
        }
        case GroupValue::target:
            return {"target", facts.target};
        case GroupValue::target_line:
            return {"target", facts.standings[some].target};
        case GroupValue::judged:
            return {"judged", facts.standings[some].judged};
        case GroupValue::finals_left_out:
            return {"left_out", std::to_string(group.finals_left_out)};
        case GroupValue::final_titles:
            return {"titles", words_of(group.finals, [&](std::size_t s) {
                        return short_name(facts.standings[s].id, facts.standings[s].objective,
                                          facts.settings[s].program);
                    })};
    }
    return {};
}

// Every picture of the group, each kind of group_pictures() with its values.
std::vector<PictureJob> group_jobs(const PictureFacts& facts, const PictureGroup& group) {
    std::vector<PictureJob> jobs;
    for (const GroupPicture& picture : group_pictures()) {
        PictureJob job{std::string(picture.script), {}, {}};
        for (GroupValue value : picture.values) {
            job.values.push_back(group_value(facts, group, value));
        }
        job.files = png_and_svg(group_picture_stem(picture.script, group.name));
        jobs.push_back(job);
    }
    return jobs;
}

// success.gp of one heat map; budget: the study's --budget, 0 without.
PictureJob success_job(const PictureFacts& facts, const SuccessGrid& grid, long long budget) {
    std::vector<std::string> ns;
    std::vector<std::string> ms;
    for (long long n : grid.populations) {
        ns.push_back(std::to_string(n));
    }
    for (long long m : grid.children) {
        ms.push_back(std::to_string(m));
    }
    const Setting& first = facts.settings[grid.settings.front()];
    const std::string length = budget > 0 ? "a budget of " + std::to_string(budget)
                                          : "G = " + std::to_string(first.generations);
    return {"success.gp",
            {{"name", grid.name},
             {"objective", facts.standings[grid.settings.front()].objective},
             {"program", first.program},
             {"length", length},
             {"populations", join(ns, " ")},
             {"children", join(ms, " ")},
             {"target", facts.target}},
            png_and_svg(grid.name)};
}

// convergence.gp of each setting's own band, each set of identical runs once, all on the one
// axis of evaluations from the earliest point of any setting to the largest budget.
PictureJob convergence_job(const PictureFacts& facts) {
    std::vector<std::size_t> alone;
    PictureJob job{"convergence.gp", {}, {}};
    long long first = std::numeric_limits<long long>::max();
    long long last = 0;
    for (std::size_t s = 0; s < facts.settings.size(); ++s) {
        const SettingStanding& standing = facts.standings[s];
        if (standing.same_runs_as.empty()) {
            alone.push_back(s);
            first = std::min(first, standing.first_step);
            last = std::max(last, standing.budget);
            for (const std::string& file : png_and_svg(convergence_stem(standing.id))) {
                job.files.push_back(file);
            }
        }
    }
    job.values = {
        ids_of(facts, alone),
        blocks_of(alone),
        {"resolution_exponents",
         words_of(alone, [&](std::size_t s) { return resolution_of(facts, s); })},
        {"xrange", std::to_string(first) + " " + std::to_string(last)},
        {"generations",
         words_of(alone,
                  [&](std::size_t s) { return std::to_string(facts.settings[s].generations); })},
        {"targets", words_of(alone, [&](std::size_t s) { return facts.standings[s].target; })},
        {"judged", words_of(alone, [&](std::size_t s) { return facts.standings[s].judged; })}};
    return job;
}

}  // namespace

std::vector<PictureJob> pictures_to_draw(const std::vector<Setting>& settings,
                                         const std::vector<SettingStanding>& standings,
                                         const std::string& target_text, long long budget,
                                         const std::vector<std::string>& shown) {
    const PictureFacts facts = {settings, standings, target_text};
    std::vector<PictureJob> jobs;
    for (const PictureGroup& group : picture_groups(settings, standings, shown)) {
        for (const PictureJob& job : group_jobs(facts, group)) {
            jobs.push_back(job);
        }
    }
    for (const SuccessGrid& grid : success_grids(settings, standings, budget)) {
        jobs.push_back(success_job(facts, grid, budget));
    }
    jobs.push_back(convergence_job(facts));
    return jobs;
}

std::vector<std::string> gnuplot_arguments(const PictureJob& job) {
    std::vector<std::string> arguments;
    for (const PictureValue& value : job.values) {
        arguments.push_back(value.name + "=" + value.value);
    }
    return arguments;
}

namespace {

// The longest name a picture may have: NAME_MAX less what the temporary of its whole write
// adds (.NAME.tmp-XXXXXX).
constexpr std::size_t kLongestPictureName = 255 - 12;

// The longest file name of the setting's pictures and of their data (DATA-GROUP.dat, which no
// picture's name outlasts) that its id or, with own_picture false, its group's name makes,
// with its extension; budget: the table's, 0 without.
std::string longest_picture(const std::string& group, const Setting& setting, const std::string& id,
                            bool own_picture, long long budget) {
    if (own_picture) {
        return convergence_stem(id) + ".png";
    }
    std::string longest = success_grid_name(group, setting, budget);
    for (const GroupPicture& picture : group_pictures()) {
        const std::string stem = group_picture_stem(picture.script, group);
        longest = stem.size() > longest.size() ? stem : longest;
    }
    return longest + ".png";
}

}  // namespace

std::string unpicturable_names(const ReadTable& read) {
    const auto plain = [](const std::string& name) {
        return std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ||
                   c == '+' || c == '-';
        });
    };
    const RunsTable& table = read.table;
    std::vector<std::string> objectives;
    for (const SettingFacts& facts : table.settings) {
        objectives.push_back(facts.objective);
    }
    const std::vector<std::string> codes = objective_file_codes(objectives);
    for (std::size_t s = 0; s < table.settings.size(); ++s) {
        const std::string& program = table.grid[s].program;
        for (const auto& [column, name] :
             {std::pair<std::string, std::string>{"setting", table.settings[s].id},
              {"program", program}}) {
            if (!plain(name)) {
                return place_text(read.files, read.first_places[s], column) + ": '" + name +
                       "' cannot name a picture file (letters, digits, '.', '_', '+' and '-' "
                       "only); analyse it with --no-pictures";
            }
            const std::string longest = longest_picture(
                objective_program_name(codes[s], program), table.grid[s], table.settings[s].id,
                column == "setting", table.budget.value_or(0));
            if (longest.size() > kLongestPictureName) {
                return place_text(read.files, read.first_places[s], column) + ": a name of " +
                       std::to_string(name.size()) +
                       " characters is too long for the files of its pictures (" +
                       std::to_string(longest.size()) + " characters where a file may have " +
                       std::to_string(kLongestPictureName) + "); analyse it with --no-pictures";
            }
        }
    }
    return "";
}
