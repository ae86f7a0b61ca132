#include "programs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "curves.h"
#include "robustness.h"

std::string program_of(const Setting& setting, const SettingFacts& facts) {
    return setting.program.empty() ? facts.algorithm : setting.program;
}

namespace {

// Of each objective (in the table's order) and program, its best setting.
std::vector<std::pair<std::string, std::map<std::string, std::size_t>>> best_settings(
    const RunsTable& table, const std::vector<SummaryRow>& conclusions) {
    std::vector<std::pair<std::string, std::map<std::string, std::size_t>>> objectives;
    for (std::size_t s = 0; s < table.grid.size(); ++s) {
        const std::string& objective = table.settings[s].objective;
        auto at = std::find_if(objectives.begin(), objectives.end(),
                               [&objective](const auto& o) { return o.first == objective; });
        if (at == objectives.end()) {
            at = objectives.insert(objectives.end(), {objective, {}});
        }
        const std::string program = program_of(table.grid[s], table.settings[s]);
        // In the field's formats each algorithm is one setting of its function's group.
        const bool algorithm =
            table.grid[s].program.empty() && !table.settings[s].algorithm.empty();
        if (conclusions[s].comparison.verdict == Verdict::best || algorithm) {
            at->second[program] = s;
        }
    }
    return objectives;
}

}  // namespace

ProgramComparison compare_programs(const RunsTable& table,
                                   const std::vector<SummaryRow>& conclusions) {
    ProgramComparison result;
    std::vector<std::string> programs;
    for (std::size_t s = 0; s < table.grid.size(); ++s) {
        const std::string program = program_of(table.grid[s], table.settings[s]);
        if (std::find(programs.begin(), programs.end(), program) == programs.end()) {
            programs.push_back(program);
        }
    }
    std::sort(programs.begin(), programs.end(), natural_before);
    const Ranking ranking = table.budget ? Ranking::best_at_budget : Ranking::time_to_target;
    std::vector<std::vector<double>> scores;  // [objective every program ran][program]
    for (const auto& [objective, best] : best_settings(table, conclusions)) {
        std::vector<std::vector<RunOutcome>> outcomes;
        std::vector<const SettingRuns*> runs;
        std::vector<std::string> names;
        for (const std::string& program : programs) {
            if (best.count(program) > 0) {
                const std::size_t s = best.at(program);
                outcomes.push_back(table.results[s].outcomes);
                runs.push_back(&table.results[s].runs);
                names.push_back(program);
            }
        }
        const std::vector<Comparison> comparisons =
            compare_with_best(outcomes, ranking, names,
                              paired_by_seed(runs) ? Pairing::by_seed : Pairing::independent);
        std::vector<double> sums;
        for (const Comparison& comparison : comparisons) {
            sums.push_back(comparison.rank_sum);
        }
        const std::vector<double> ranks = ranks_of(sums);
        std::vector<ProgramRow> rows;
        for (std::size_t k = 0; k < names.size(); ++k) {
            rows.push_back({objective, names[k], table.settings[best.at(names[k])].id,
                            comparisons[k], ranks[k]});
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ProgramRow& a, const ProgramRow& b) { return a.rank < b.rank; });
        result.rows.insert(result.rows.end(), rows.begin(), rows.end());
        if (best.size() == programs.size()) {
            scores.push_back(sums);
        }
    }
    if (programs.size() < 2 || scores.empty()) {
        return result;
    }
    const Robustness ranked = friedman_test(scores, programs);
    std::vector<double> rank_sums(programs.size(), 0);
    for (const std::vector<double>& block : ranked.ranks) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            rank_sums[p] += block[p];
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::vector<double> distances;
    for (std::size_t a = 0; a < programs.size(); ++a) {
        for (std::size_t b = a + 1; b < programs.size(); ++b) {
            const bool a_first = ranked.mean_ranks[a] <= ranked.mean_ranks[b];
            pairs.push_back(a_first ? std::make_pair(a, b) : std::make_pair(b, a));
            distances.push_back(std::fabs(rank_sums[a] - rank_sums[b]));
        }
    }
    // Seeded by the data, as the ranking across objectives is.
    unsigned long long seed = 0;
    std::memcpy(&seed, &ranked.statistic, sizeof seed);
    const std::vector<double> p = range_p_values(ranked.ranks, distances, seed);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const auto [a, b] = pairs[k];
        result.pairs.push_back({programs[a], programs[b], ranked.mean_ranks[a],
                                ranked.mean_ranks[b], p[k], scores.size(), ranked.p_value});
    }
    std::stable_sort(
        result.pairs.begin(), result.pairs.end(),
        [](const ProgramPair& x, const ProgramPair& y) { return x.mean_rank < y.mean_rank; });
    return result;
}
