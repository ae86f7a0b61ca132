#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "budgets.h"
#include "compare.h"
#include "parallel.h"
#include "race.h"
#include "robustness.h"
#include "text.h"
#include "texts.h"

std::vector<double> targets_of(const RunsTable& table, std::size_t s) {
    if (!table.targets.empty()) {
        return table.targets;
    }
    if (table.settings[s].judging.absolute) {
        return {table.target};
    }
    return default_targets(table.target, resolution_exponent(table.settings[s].known));
}

std::vector<long long> budgets_of(const RunsTable& table) {
    if (!table.budgets.empty()) {
        return table.budgets;
    }
    std::vector<long long> ends;
    for (const SettingResults& results : table.results) {
        ends.push_back(budget_of(results.runs));
    }
    const std::vector<long long> every = distinct_budgets(ends);
    if (every.size() <= kMostGridBudgets) {
        return every;
    }
    // Spread evenly over the ascending list, the smallest and the largest among them.
    std::vector<long long> chosen;
    for (std::size_t k = 0; k < kMostGridBudgets; ++k) {
        chosen.push_back(every[k * (every.size() - 1) / (kMostGridBudgets - 1)]);
    }
    return chosen;
}

namespace {
// The quantiles of the final best-so-far of maximised runs as their values are: the negated
// values the analysis holds sorted anew, so that min is the least value and max the best.
void show_finals_maximised(const std::vector<RunOutcome>& outcomes, SettingSummary& summary) {
    std::vector<double> finals;
    for (const RunOutcome& outcome : outcomes) {
        finals.push_back(outcome.final_best == 0 ? 0 : -outcome.final_best);
    }
    std::sort(finals.begin(), finals.end());
    summary.final_min = quantile(finals, 0);
    summary.final_q1 = quantile(finals, 0.25);
    summary.final_median = quantile(finals, 0.5);
    summary.final_q3 = quantile(finals, 0.75);
    summary.final_max = quantile(finals, 1);
}

// Per setting, the largest last evaluation of the settings of its objective: one x range for
// every ECDF of an objective.
std::vector<long long> objective_budgets(const RunsTable& table) {
    std::map<std::string, long long> largest;
    for (std::size_t s = 0; s < table.grid.size(); ++s) {
        long long& budget = largest[table.settings[s].objective];
        budget = std::max(budget, budget_of(table.results[s].runs));
    }
    std::vector<long long> budgets;
    for (const SettingFacts& facts : table.settings) {
        budgets.push_back(largest[facts.objective]);
    }
    return budgets;
}

// So many large comparisons run at once, each holding the outcomes of its group's runs.
constexpr unsigned kLargeComparisonsAtOnce = 2;

// Whether a group's comparisons are large enough to spread their own work over the pool.
bool large_group(const RunsTable& table, const std::vector<std::size_t>& group) {
    std::size_t runs = 0;
    for (std::size_t s : group) {
        runs += table.results[s].outcomes.size();
    }
    return runs >= kSplitRanks;
}
}  // namespace

std::vector<SettingLadder> ladders_of(const RunsTable& table) {
    std::vector<SettingLadder> ladders(table.grid.size());
    // A large setting at a time, its targets on the pool, so that the outcomes of one large
    // setting's runs at every target are held at once; the small side by side, one a thread.
    const auto large = [&](std::size_t s) {
        return table.results[s].runs.runs.size() >= kRunsForThePool;
    };
    for_each_large_few_at_once(table.grid.size(), large, 1, [&](std::size_t s) {
        const std::vector<double> targets = targets_of(table, s);
        std::vector<double> judged;
        for (double target : targets) {
            judged.push_back(judged_target(table.settings[s], target));
        }
        const SettingRuns& runs = table.results[s].runs;
        const std::vector<std::vector<RunOutcome>> per_target = outcomes_per_target(runs, judged);
        ladders[s].results.resize(targets.size());
        const auto result_at = [&](std::size_t t) {
            ladders[s].results[t] = target_result(targets[t], per_target[t]);
        };
        if (large(s)) {
            for_each_in_parallel(targets.size(), result_at);
        } else {
            for (std::size_t t = 0; t < targets.size(); ++t) {
                result_at(t);
            }
        }
        ladders[s].points = setting_points(runs);
        ladders[s].reached = pairs_reached(per_target, ladders[s].points);
    });
    return ladders;
}

std::vector<TargetRow> setting_target_rows(const RunsTable& table,
                                           const std::vector<SettingLadder>& ladders,
                                           std::size_t s) {
    std::vector<TargetRow> rows;
    for (const TargetResult& result : ladders[s].results) {
        rows.push_back({table.settings[s].id, table.settings[s].objective, table.grid[s], result,
                        table.settings[s].judging});
    }
    return rows;
}

std::vector<BudgetPart> budget_parts(const RunsTable& table) {
    const std::vector<std::vector<std::size_t>> groups = groups_of(table);
    const std::vector<long long> budgets = budgets_of(table);
    // Per group and budget, in that order: a large group's comparisons a few at a time, each
    // spread over the pool, so that few budgets' outcomes of its runs are held at once; the
    // others each on a thread of its own.
    std::vector<BudgetPart> parts(groups.size() * budgets.size());
    const auto large = [&](std::size_t k) {
        return large_group(table, groups[k / budgets.size()]);
    };
    for_each_large_few_at_once(parts.size(), large, kLargeComparisonsAtOnce, [&](std::size_t k) {
        const std::vector<std::size_t>& group = groups[k / budgets.size()];
        BudgetPart& part = parts[k];
        part.budget = budgets[k % budgets.size()];
        std::vector<const SettingRuns*> runs;
        std::vector<std::string> names;
        for (std::size_t s : group) {
            runs.push_back(&table.results[s].runs);
            names.push_back(table.settings[s].id);
        }
        const SettingFacts& first = table.settings[group.front()];
        part.results = compare_at_budget(runs, judged_target(first, table.target), part.budget,
                                         first.judging.maximise, names);
        // Held until budgets.csv is written: without the room the results grew into.
        part.results.shrink_to_fit();
        part.settings.reserve(part.results.size());
        for (const BudgetResult& result : part.results) {
            part.settings.push_back(group[result.setting]);
        }
    });
    return parts;
}

std::vector<BudgetRow> budget_rows(const RunsTable& table, const BudgetPart& part) {
    std::vector<BudgetRow> rows;
    for (std::size_t k = 0; k < part.results.size(); ++k) {
        const std::size_t s = part.settings[k];
        rows.push_back({table.settings[s].id, table.settings[s].objective, table.grid[s],
                        part.budget, table.target, part.results[k], table.settings[s].judging});
    }
    return rows;
}

std::vector<RobustnessRow> robustness_rows(const RunsTable& table,
                                           const std::vector<SummaryRow>& conclusions) {
    std::vector<RobustnessRow> rows;
    std::vector<std::string> programs;
    for (const Setting& setting : table.grid) {
        if (std::find(programs.begin(), programs.end(), setting.program) == programs.end()) {
            programs.push_back(setting.program);
        }
    }
    for (const std::string& program : programs) {
        // The objectives in grid order, and per configuration its setting in each; a
        // configuration that two settings of one objective share (a table without N, M and G)
        // is left out, as it names neither. Looked up by index, not by label: many settings of
        // many objectives make the lists long.
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::vector<std::string> objectives;  // their labels
        std::vector<std::vector<long long>> configurations;
        std::vector<std::vector<std::size_t>> setting_of;  // per configuration, per objective
        std::vector<bool> shared;                          // per configuration
        std::unordered_map<std::string, std::size_t> objective_index;
        std::map<std::vector<long long>, std::size_t> configuration_index;
        for (std::size_t s = 0; s < table.grid.size(); ++s) {
            const Setting& setting = table.grid[s];
            if (setting.program != program) {
                continue;
            }
            const std::string& objective = table.settings[s].objective;
            const std::size_t o =
                objective_index.emplace(objective, objectives.size()).first->second;
            if (o == objectives.size()) {
                objectives.push_back(objective);
            }
            std::vector<long long> configuration = {setting.population, setting.children,
                                                    setting.generations};
            const std::size_t c =
                configuration_index.emplace(configuration, configurations.size()).first->second;
            if (c == configurations.size()) {
                configurations.push_back(std::move(configuration));
                setting_of.emplace_back();
                shared.push_back(false);
            }
            if (setting_of[c].size() <= o) {
                setting_of[c].resize(o + 1, kNone);
            }
            if (setting_of[c][o] == kNone) {
                setting_of[c][o] = s;
            } else {
                shared[c] = true;
            }
        }
        std::vector<std::size_t> kept;  // the configurations ranked
        for (std::size_t c = 0; c < configurations.size(); ++c) {
            setting_of[c].resize(objectives.size(), kNone);
            if (!shared[c] && std::find(setting_of[c].begin(), setting_of[c].end(), kNone) ==
                                  setting_of[c].end()) {
                kept.push_back(c);
            }
        }
        if (kept.empty()) {
            continue;
        }
        std::vector<std::vector<double>> scores(objectives.size());
        for (std::size_t o = 0; o < objectives.size(); ++o) {
            for (std::size_t c : kept) {
                scores[o].push_back(-conclusions[setting_of[c][o]].ecdf_area);
            }
        }
        // Ties go to the configuration first in N, M and G, whatever order the grid has.
        std::vector<std::string> names;
        for (std::size_t c : kept) {
            names.push_back(std::to_string(configurations[c][0]) + " " +
                            std::to_string(configurations[c][1]) + " " +
                            std::to_string(configurations[c][2]));
        }
        const Robustness robustness = friedman_test(scores, names);
        std::vector<RobustnessRow> program_rows;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const std::size_t c = kept[k];
            RobustnessRow row;
            row.program = program;
            row.population = configurations[c][0];
            row.children = configurations[c][1];
            row.generations = configurations[c][2];
            const Setting& first = table.grid[setting_of[c][0]];
            row.given_population = first.given_population;
            row.given_children = first.given_children;
            row.given_generations = first.given_generations;
            std::vector<std::string> ranks;
            std::vector<std::string> ids;
            for (std::size_t o = 0; o < objectives.size(); ++o) {
                ranks.push_back(format_value(robustness.ranks[o][k]));
                ids.push_back(table.settings[setting_of[c][o]].id);
            }
            row.objectives = objectives;
            row.ranks = std::move(ranks);
            row.settings = std::move(ids);
            row.mean_rank = robustness.mean_ranks[k];
            row.friedman_statistic = robustness.statistic;
            row.friedman_p = robustness.p_value;
            row.comparison = robustness.verdicts[k];
            row.comparison_p = robustness.p_against_best[k];
            program_rows.push_back(std::move(row));
        }
        std::stable_sort(program_rows.begin(), program_rows.end(),
                         [](const RobustnessRow& a, const RobustnessRow& b) {
                             return a.mean_rank < b.mean_rank;
                         });
        rows.insert(rows.end(), std::make_move_iterator(program_rows.begin()),
                    std::make_move_iterator(program_rows.end()));
    }
    return rows;
}

std::vector<SummaryRow> conclude(const RunsTable& table, const std::vector<int>& same,
                                 const std::vector<SettingLadder>& ladders, const Race* race) {
    std::vector<SummaryRow> conclusions(table.settings.size());
    const std::vector<long long> group_budgets = objective_budgets(table);
    for_each_in_parallel(table.settings.size(), [&](std::size_t s) {
        SummaryRow& conclusion = conclusions[s];
        conclusion.id = table.settings[s].id;
        conclusion.objective = table.settings[s].objective;
        conclusion.setting = table.grid[s];
        conclusion.known_minimum = table.settings[s].known_text;
        conclusion.target = table.target;
        conclusion.summary = summarise_setting(table.results[s].outcomes);
        conclusion.judging = table.settings[s].judging;
        if (conclusion.judging.maximise) {
            show_finals_maximised(table.results[s].outcomes, conclusion.summary);
        }
        conclusion.success = wilson_interval(conclusion.summary.successes, conclusion.summary.runs);
        conclusion.ert = ert_interval(table.results[s].outcomes);
        if (same[s] >= 0) {
            conclusion.same_runs_as = table.settings[same[s]].id;
        }
        conclusion.missing_seeds = table.results[s].missing_seeds;
        conclusion.ecdf_area = ecdf_area(ladders[s].reached, ladders[s].points, group_budgets[s]);
    });
    if (race) {
        const std::vector<Comparison> raced = race_comparisons(*race);
        for (std::size_t s = 0; s < raced.size(); ++s) {
            conclusions[s].comparison = raced[s];
        }
        return conclusions;
    }
    const std::vector<std::vector<std::size_t>> groups = groups_of(table);
    const auto large = [&](std::size_t g) { return large_group(table, groups[g]); };
    for_each_large_few_at_once(groups.size(), large, kLargeComparisonsAtOnce, [&](std::size_t g) {
        const std::vector<std::size_t>& group = groups[g];
        std::vector<std::vector<RunOutcome>> outcomes;
        std::vector<std::string> names;
        std::vector<const SettingRuns*> runs;
        for (std::size_t s : group) {
            outcomes.push_back(table.results[s].outcomes);
            names.push_back(table.settings[s].id);
            runs.push_back(&table.results[s].runs);
        }
        const std::vector<Comparison> comparisons = compare_with_best(
            outcomes, table.budget ? Ranking::best_at_budget : Ranking::time_to_target, names,
            paired_by_seed(runs) ? Pairing::by_seed : Pairing::independent);
        for (std::size_t k = 0; k < group.size(); ++k) {
            conclusions[group[k]].comparison = comparisons[k];
        }
    });
    return conclusions;
}

Analysis analyse(const RunsTable& table, const std::vector<int>& same, bool programs) {
    Analysis analysis;
    analysis.ladders = ladders_of(table);
    if (table.race) {
        analysis.race = replay_race(table, *table.race);
    }
    const Race* race = analysis.race ? &*analysis.race : nullptr;
    analysis.conclusions = conclude(table, same, analysis.ladders, race);
    analysis.budgets =
        race ? budget_parts(cut_runs(table, shared_seeds(*race))) : budget_parts(table);
    analysis.robustness = robustness_rows(table, analysis.conclusions);
    analysis.verdicts = verdict_settings(table, analysis.conclusions);
    if (programs) {
        analysis.programs = compare_programs(table, analysis.conclusions);
    }
    return analysis;
}

std::vector<std::size_t> verdict_settings(const RunsTable& table,
                                          const std::vector<SummaryRow>& conclusions) {
    std::vector<std::size_t> settings;
    for (std::vector<std::size_t> group : groups_of(table)) {
        group.erase(std::remove_if(group.begin(), group.end(),
                                   [&](std::size_t s) {
                                       return conclusions[s].comparison.verdict == Verdict::worse;
                                   }),
                    group.end());
        std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
            return conclusions[a].comparison.rank_sum < conclusions[b].comparison.rank_sum;
        });
        settings.insert(settings.end(), group.begin(), group.end());
    }
    return settings;
}
