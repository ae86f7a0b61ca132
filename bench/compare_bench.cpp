// The step-down comparison of a group's settings, by the shape of the group: how many settings,
// how many seeds.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "compare.h"

namespace {

// Ranks of settings x seeds as a seed's runs rank them: a few levels, so that ties occur, and
// a drift so that the farther settings are worse.
std::vector<std::vector<double>> drawn_ranks(std::size_t settings, std::size_t seeds) {
    std::mt19937_64 engine(7);
    std::vector<std::vector<RunOutcome>> outcomes(settings, std::vector<RunOutcome>(seeds));
    for (std::size_t s = 0; s < settings; ++s) {
        std::uniform_int_distribution<int> level(0, 20 + static_cast<int>(s / 10));
        for (RunOutcome& outcome : outcomes[s]) {
            outcome.final_best = level(engine);
        }
    }
    return ranks_by_seed(outcomes, Ranking::best_at_budget);
}

void BM_StepDown(benchmark::State& state) {
    const std::vector<std::vector<double>> ranks = drawn_ranks(
        static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(step_down_p_values(ranks, 1));
    }
}
BENCHMARK(BM_StepDown)
    ->Args({10, 30})
    ->Args({10, 1000})
    ->Args({100, 100})
    ->Args({100, 2000})
    ->Args({100, 10000})
    ->Args({1000, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
