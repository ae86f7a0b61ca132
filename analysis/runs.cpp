#include "runs.h"

#include <algorithm>
#include <numeric>
#include <tuple>

void add_run(SettingResults& results, const SettingFacts& facts, double target, std::string seed,
             const std::vector<long long>& evaluations, std::vector<double> best_so_far,
             long long end) {
    SettingRuns& runs = results.runs;
    runs.known_minimum = facts.known;
    add_logged_run(runs, std::move(seed), evaluations, std::move(best_so_far), end);
    results.outcomes.push_back(outcome_of_run(runs, runs.runs.back(), target));
}

std::vector<std::string> objective_labels(const RunsTable& table) {
    std::vector<std::string> labels;
    for (const SettingFacts& facts : table.settings) {
        labels.push_back(facts.objective);
    }
    return labels;
}

std::vector<std::vector<std::size_t>> groups_of(const RunsTable& table) {
    return objective_program_groups(table.grid, objective_labels(table));
}

double judged_target(const SettingFacts& facts, double target) {
    return facts.judging.absolute && facts.judging.maximise ? -target : target;
}

double shown_value(const SettingFacts& facts, double value) {
    return facts.judging.maximise && value != 0 ? -value : value;
}

double drawn_reference(const SettingFacts& facts) {
    return facts.judging.absolute ? facts.reference : facts.known;
}

std::vector<std::size_t> canonical_order(const std::vector<Setting>& grid,
                                         const std::vector<SettingFacts>& settings) {
    const auto counts = [&grid](std::size_t s) {
        const Setting& setting = grid[s];
        return std::make_tuple(setting.given_population ? setting.population : -1,
                               setting.given_children ? setting.children : -1,
                               setting.given_generations ? setting.generations : -1);
    };
    std::vector<std::size_t> order(grid.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (const auto& [x, y] : {std::pair{&settings[a].objective, &settings[b].objective},
                                   std::pair{&grid[a].program, &grid[b].program}}) {
            if (*x != *y) {
                return natural_before(*x, *y);
            }
        }
        if (counts(a) != counts(b)) {
            return counts(a) < counts(b);
        }
        return natural_before(settings[a].id, settings[b].id);
    });
    return order;
}
