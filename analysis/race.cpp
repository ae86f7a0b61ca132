#include "race.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "runs.h"
#include "texts.h"

long long race_looks(const RacePlan& plan) {
    const long long further = std::max(0ll, plan.runs - plan.first);
    return 1 + (further + plan.step - 1) / plan.step;
}

double race_level(const RacePlan& plan) {
    return kSignificance / static_cast<double>(race_looks(plan));
}

long long seeds_after_round(const RacePlan& plan, long long round) {
    return std::min(plan.runs, plan.first + (round - 1) * plan.step);
}

std::string_view race_decision_words(RaceDecision decision) {
    switch (decision) {
        case RaceDecision::best:
            return "best";
        case RaceDecision::stays:
            return "stays";
        case RaceDecision::leaves:
            return "leaves";
    }
    return "";
}

Race start_race(const RacePlan& plan, const std::vector<std::vector<std::size_t>>& groups,
                std::size_t settings, Ranking ranking) {
    Race race;
    race.plan = plan;
    race.ranking = ranking;
    race.groups = groups;
    race.seeds.assign(settings, 0);
    race.left_in.assign(settings, 0);
    return race;
}

std::vector<std::size_t> still_in(const Race& race, std::size_t group) {
    std::vector<std::size_t> in;
    for (std::size_t s : race.groups[group]) {
        if (race.left_in[s] == 0) {
            in.push_back(s);
        }
    }
    return in;
}

namespace {

// The settings of the groups that still race: two or more of them in.
std::vector<std::size_t> racing_settings(const Race& race) {
    std::vector<std::size_t> racing;
    for (std::size_t g = 0; g < race.groups.size(); ++g) {
        const std::vector<std::size_t> in = still_in(race, g);
        if (in.size() >= 2) {
            racing.insert(racing.end(), in.begin(), in.end());
        }
    }
    return racing;
}

}  // namespace

bool begin_round(Race& race, const std::function<long long(std::size_t)>& cost) {
    if (race.end != RaceEnd::running) {
        return false;
    }
    const std::vector<std::size_t> racing = racing_settings(race);
    if (racing.empty()) {
        race.end = RaceEnd::alone;
        return false;
    }
    const long long seeds = seeds_after_round(race.plan, race.rounds + 1);
    if (race.rounds > 0 && seeds == seeds_after_round(race.plan, race.rounds)) {
        race.end = RaceEnd::runs;
        return false;
    }
    long long evaluations = 0;
    for (std::size_t s : racing) {
        evaluations += (seeds - race.seeds[s]) * cost(s);
    }
    if (race.plan.budget > 0 && race.evaluations + evaluations > race.plan.budget) {
        race.end = RaceEnd::budget;
        return false;
    }
    race.evaluations += evaluations;
    ++race.rounds;
    for (std::size_t s : racing) {
        race.seeds[s] = seeds;
    }
    return true;
}

void look_at_round(Race& race, const std::vector<const std::vector<RunOutcome>*>& outcomes) {
    const double level = race_level(race.plan);
    for (std::size_t g = 0; g < race.groups.size(); ++g) {
        const std::vector<std::size_t> in = still_in(race, g);
        if (in.size() < 2) {
            continue;
        }
        std::vector<std::vector<RunOutcome>> runs;
        for (std::size_t s : in) {
            const std::vector<RunOutcome>& all = *outcomes[s];
            runs.emplace_back(all.begin(), all.begin() + race.seeds[s]);
        }
        const std::vector<Comparison> comparisons = compare_with_best(runs, race.ranking);
        double best_sum = 0;
        for (const Comparison& comparison : comparisons) {
            if (comparison.verdict == Verdict::best) {
                best_sum = comparison.rank_sum;
            }
        }
        for (std::size_t k = 0; k < in.size(); ++k) {
            RaceLine line{race.rounds,       in[k],
                          race.seeds[in[k]], comparisons[k].rank_sum - best_sum,
                          comparisons[k],    RaceDecision::stays};
            if (comparisons[k].verdict == Verdict::best) {
                line.decision = RaceDecision::best;
            } else if (comparisons[k].p_value < level) {
                line.decision = RaceDecision::leaves;
                line.comparison.verdict = Verdict::worse;
                line.comparison.left_race_in = race.rounds;
                race.left_in[in[k]] = race.rounds;
            } else {
                line.comparison.verdict = Verdict::not_distinguishable;
            }
            race.lines.push_back(line);
        }
    }
}

long long run_cost(const RunsTable& table, std::size_t s) {
    const std::vector<RunOutcome>& runs = table.results[s].outcomes;
    if (!runs.empty()) {
        return runs.front().budget;
    }
    return setting_run_cost(table.grid[s]);
}

long long setting_run_cost(const Setting& setting) {
    return setting.generations * (setting.population + setting.children);
}

Race replay_race(const RunsTable& table, const RacePlan& plan) {
    Race race = start_race(plan, groups_of(table), table.settings.size(),
                           table.budget ? Ranking::best_at_budget : Ranking::time_to_target);
    std::vector<const std::vector<RunOutcome>*> outcomes;
    for (const SettingResults& results : table.results) {
        outcomes.push_back(&results.outcomes);
    }
    const auto cost = [&table](std::size_t s) { return run_cost(table, s); };
    while (begin_round(race, cost)) {
        for (std::size_t s = 0; s < outcomes.size(); ++s) {
            if (static_cast<long long>(outcomes[s]->size()) < race.seeds[s]) {
                race.end = RaceEnd::missing;
                race.short_setting = s;
                return race;
            }
        }
        look_at_round(race, outcomes);
    }
    return race;
}

std::vector<Comparison> race_comparisons(const Race& race) {
    std::vector<Comparison> comparisons(race.seeds.size());
    std::vector<long long> last_round(race.seeds.size(), 0);
    // Per group and round, the largest rank sum its look allows: seeds times settings in.
    std::vector<std::map<long long, double>> largest(race.groups.size());
    std::vector<std::size_t> group_of(race.seeds.size(), 0);
    for (std::size_t g = 0; g < race.groups.size(); ++g) {
        for (std::size_t s : race.groups[g]) {
            group_of[s] = g;
        }
    }
    for (const RaceLine& line : race.lines) {
        comparisons[line.setting] = line.comparison;
        last_round[line.setting] = line.round;
        largest[group_of[line.setting]][line.round] += static_cast<double>(line.seeds);
    }
    for (std::size_t s = 0; s < comparisons.size(); ++s) {
        const std::map<long long, double>& looks = largest[group_of[s]];
        for (auto later = looks.upper_bound(last_round[s]); later != looks.end(); ++later) {
            comparisons[s].rank_sum += later->second;
        }
    }
    return comparisons;
}

RunsTable cut_runs(const RunsTable& table, const std::vector<long long>& seeds) {
    RunsTable cut = table;
    for (std::size_t s = 0; s < cut.results.size(); ++s) {
        const SettingResults& all = table.results[s];
        const std::size_t kept = static_cast<std::size_t>(seeds[s]);
        SettingResults& results = cut.results[s];
        results.outcomes.assign(all.outcomes.begin(), all.outcomes.begin() + kept);
        results.runs = SettingRuns();
        results.runs.known_minimum = all.runs.known_minimum;
        for (std::size_t r = 0; r < kept; ++r) {
            const Run& run = all.runs.runs[r];
            add_logged_run(results.runs, run.seed, evaluations_of(all.runs, run), run.best_so_far,
                           run.end);
        }
    }
    return cut;
}

std::vector<long long> shared_seeds(const Race& race) {
    std::vector<long long> shared = race.seeds;
    for (const std::vector<std::size_t>& group : race.groups) {
        long long fewest = race.seeds[group.front()];
        for (std::size_t s : group) {
            fewest = std::min(fewest, race.seeds[s]);
        }
        for (std::size_t s : group) {
            shared[s] = fewest;
        }
    }
    return shared;
}

namespace {

std::string count_text(long long count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string end_text(const Race& race) {
    switch (race.end) {
        case RaceEnd::runs:
            return "with every seed run";
        case RaceEnd::alone:
            return "with one setting left of each objective and program";
        case RaceEnd::budget:
            return "at its budget of " + std::to_string(race.plan.budget) +
                   " evaluations, the next round's runs beyond it";
        case RaceEnd::missing:
        case RaceEnd::running:
            break;
    }
    return "before its end";
}

}  // namespace

std::string race_text(const Race& race) {
    const RacePlan& plan = race.plan;
    long long runs = 0;
    long long left = 0;
    for (std::size_t s = 0; s < race.seeds.size(); ++s) {
        runs += race.seeds[s];
        left += race.left_in[s] > 0;
    }
    const long long every = plan.runs * static_cast<long long>(race.seeds.size());
    return "Race: a first round of " + count_text(plan.first, "seed", "seeds") + ", then " +
           std::to_string(plan.step) + " a round, up to " + std::to_string(plan.runs) +
           "; after each round a setting left the race where its p against the best of those "
           "still in was below " +
           format_short(race_level(plan)) + " (0.05 over the " + std::to_string(race_looks(plan)) +
           " looks the race allows, so that at most 5% of races lose a setting that is not "
           "worse); it ended after " +
           count_text(race.rounds, "round", "rounds") + " " + end_text(race) + ", " +
           std::to_string(left) + " of " + std::to_string(race.seeds.size()) +
           " settings left it, and its " + count_text(runs, "run", "runs") + " are " +
           format_percent(static_cast<double>(runs) / static_cast<double>(every)) + " of the " +
           std::to_string(every) + " of every seed of every setting, " +
           std::to_string(race.evaluations) + " evaluations.";
}

std::size_t group_that_cannot_race(const RacePlan& plan,
                                   const std::vector<std::vector<std::size_t>>& groups) {
    const double level = race_level(plan);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (smallest_p(groups[g].size(), static_cast<std::size_t>(plan.runs)) >= level) {
            return g;
        }
    }
    return groups.size();
}

std::string race_plan_refusal(const RacePlan& plan,
                              const std::vector<std::vector<std::size_t>>& groups,
                              const std::vector<std::string>& names,
                              const std::string& runs_option) {
    if (plan.first > plan.runs) {
        return "--race-first: " + std::to_string(plan.first) +
               " seeds in the first round are more than the " + std::to_string(plan.runs) + " of " +
               runs_option + "; allowed is at most " + runs_option;
    }
    const std::size_t cannot = group_that_cannot_race(plan, groups);
    if (cannot == groups.size()) {
        return "";
    }
    const long long looks = race_looks(plan);
    return "--race: the settings of " + names[cannot] +
           (groups[cannot].size() < 2
                ? " are one alone, with nothing to race against"
                : " can never leave the race at " + std::to_string(plan.runs) +
                      " runs and a level of 0.05 over " + std::to_string(looks) +
                      (looks == 1 ? " look" : " looks") +
                      "; give more runs or fewer looks (--race-step)");
}
