// Measures by simulation what the study's statistics promise: how often a group of settings
// that do not differ gets a "worse" (at most 5%), and how often the ERT interval covers the
// true ERT (at least 93%). Prints one line per case; study/measure-statistics.sh runs it.
// Usage: measure-statistics [GROUPS]  (null groups per case, 10000 unless given)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "compare.h"
#include "statistics.h"

namespace {
constexpr int kGenerations = 20;
constexpr long long kPerGeneration = 30;
constexpr long long kBudget = kGenerations * kPerGeneration;

// A run whose quality is the normal score x: it succeeds when Phi(x) < rate, the earlier the
// lower x, else ends at a final best of x in two decimals (so that some runs tie).
RunOutcome run_of_score(double x, double rate) {
    const double u = 0.5 * std::erfc(-x / std::sqrt(2.0));
    RunOutcome run;
    run.budget = kBudget;
    run.evaluations_used = kBudget;
    run.final_best = std::round(x * 100) / 100;
    if (u < rate) {
        run.succeeded = true;
        run.first_success_generation =
            std::min(kGenerations, 1 + static_cast<int>(u / rate * kGenerations));
        run.evaluations_used = run.first_success_generation * kPerGeneration;
        run.final_best = -10;
    }
    return run;
}

// One group of identical settings whose runs are correlated by seed (0.5 of the variance).
std::vector<std::vector<RunOutcome>> null_group(std::mt19937_64& engine, int settings, int runs) {
    std::normal_distribution<double> normal;
    std::vector<std::vector<RunOutcome>> group(settings);
    for (int seed = 0; seed < runs; ++seed) {
        const double shared = normal(engine);
        for (auto& setting : group) {
            setting.push_back(run_of_score(std::sqrt(0.5) * (shared + normal(engine)), 0.4));
        }
    }
    return group;
}

// The share of null groups with any "worse", groups split among threads.
double null_worse_share(int settings, int runs, int groups) {
    const int threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<int> worse(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int g = t; g < groups; g += threads) {
                std::mt19937_64 engine(1000003ull * g + settings * 1000 + runs);
                bool any = false;
                for (const Comparison& c : compare_with_best(null_group(engine, settings, runs),
                                                             Ranking::time_to_target)) {
                    any = any || c.verdict == "worse";
                }
                worse[t] += any;
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    int total = 0;
    for (int w : worse) {
        total += w;
    }
    return static_cast<double>(total) / groups;
}

// The share of replicates of independent runs of success probability rate whose ERT interval
// holds the true ERT.
double ert_coverage(double rate, int runs, int replicates) {
    const double mean_success = kPerGeneration * (kGenerations + 1) / 2.0;
    const double truth = mean_success + (1 - rate) / rate * kBudget;
    std::mt19937_64 engine(static_cast<unsigned long long>(rate * 1e6) + runs);
    std::uniform_real_distribution<double> uniform;
    std::uniform_int_distribution<int> generation(1, kGenerations);
    int covered = 0;
    for (int r = 0; r < replicates; ++r) {
        std::vector<RunOutcome> outcomes(runs);
        for (RunOutcome& run : outcomes) {
            run.budget = kBudget;
            run.evaluations_used = kBudget;
            if (uniform(engine) < rate) {
                run.succeeded = true;
                run.evaluations_used = generation(engine) * kPerGeneration;
            }
        }
        const Interval interval = ert_interval(outcomes);
        covered += interval.low <= truth && truth <= interval.high;
    }
    return static_cast<double>(covered) / replicates;
}
}  // namespace

int main(int argc, char** argv) {
    const int groups = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    std::printf(
        "groups of settings that do not differ, share with any 'worse' (%d groups, "
        "+- its standard error)\n",
        groups);
    for (int settings : {4, 12}) {
        for (int runs : {30, 100}) {
            const double share = null_worse_share(settings, runs, groups);
            std::printf("  %2d settings, R = %3d: %.4f +- %.4f\n", settings, runs, share,
                        std::sqrt(share * (1 - share) / groups));
        }
    }
    std::printf("ERT interval coverage of the true ERT (2000 replicates)\n");
    for (double rate : {0.02, 0.05, 0.1, 0.2, 0.5, 0.8, 0.95, 1.0}) {
        std::printf("  p = %.2f: R = 30 %.3f, R = 100 %.3f\n", rate, ert_coverage(rate, 30, 2000),
                    ert_coverage(rate, 100, 2000));
    }
    return 0;
}
