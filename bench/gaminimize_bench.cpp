// Benchmarks of the operators, of one generation cycle, and of the floor: the work that any
// implementation of a cycle must do (the draws, the evaluations, the flushed lines).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bitops.h"
#include "constants.h"
#include "floor.h"
#include "main.h"
#include "operators.h"

namespace {

// The cycle writes into plots/data/ below the working directory: a temporary one here.
void enter_temporary_directory() {
    static const std::string directory = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gaminimize-bench-XXXXXX").string();
        mkdtemp(pattern.data());
        std::filesystem::create_directories(pattern + "/" + kDataFolder);
        return pattern;
    }();
    if (chdir(directory.c_str()) != 0) {
        std::abort();
    }
}

void BM_GrayRoundTrip(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeGray(encodeGray(value)));
        value = (value + 7919) & ((1 << kGeneBits) - 1);
    }
}
BENCHMARK(BM_GrayRoundTrip);

void BM_ErzeugeIndividuum(benchmark::State& state) {
    int individual[2];
    for (auto _ : state) {
        erzeuge_individuum(individual);
        benchmark::DoNotOptimize(individual);
    }
}
BENCHMARK(BM_ErzeugeIndividuum);

void BM_Mutation(benchmark::State& state) {
    int individual[2] = {123456, 654321};
    for (auto _ : state) {
        mutation(individual);
        benchmark::DoNotOptimize(individual);
    }
}
BENCHMARK(BM_Mutation);

void BM_Rekombination(benchmark::State& state) {
    int first[2] = {123456, 654321}, second[2] = {987654, 45678}, child[2];
    for (auto _ : state) {
        rekombination(first, second, child);
        benchmark::DoNotOptimize(child);
    }
}
BENCHMARK(BM_Rekombination);

void BM_Target(benchmark::State& state) {
    welche_funktion = static_cast<int>(state.range(0));
    int individual[2] = {123456, 654321};
    for (auto _ : state) {
        benchmark::DoNotOptimize(target(individual));
        individual[0] = (individual[0] + 7919) & ((1 << kGeneBits) - 1);
    }
}
BENCHMARK(BM_Target)->Arg(0)->Arg(1)->Arg(2);

// Random fitness with many ties; every iteration sorts a fresh copy (the copy is timed too).
void BM_Sortiere(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::mt19937 random(1);
    std::uniform_int_distribution<int> value(-500, 500);
    std::vector<int> fitness(count), ranks(count);
    for (int i = 0; i < count; ++i) {
        fitness[i] = value(random);
    }
    for (auto _ : state) {
        std::vector<int> sorted = fitness;
        for (int i = 0; i < count; ++i) {
            ranks[i] = i;
        }
        sortiere(sorted.data(), ranks.data(), count);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_Sortiere)->Arg(300)->Arg(30000)->Arg(300000)->Unit(benchmark::kMicrosecond);

// The sizes (N, M) of the cycle and the floor.
void cycle_sizes(benchmark::internal::Benchmark* b) {
    b->Args({200, 100})->Args({20000, 10000})->Args({200000, 100000});
    b->Unit(benchmark::kMillisecond);
}

void BM_Cycle(benchmark::State& state) {
    Storage s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    enter_temporary_directory();
    welche_funktion = 0;
    std::streambuf* console = std::cout.rdbuf(nullptr);  // the four report lines go nowhere
    for (auto _ : state) {
        generation_cycle(0, s.population.data(), s.n(), s.offspring.data(), s.m(), s.fitness.data(),
                         s.ranks.data(), s.history.data());
    }
    std::cout.clear();
    std::cout.rdbuf(console);
}
BENCHMARK(BM_Cycle)->Apply(cycle_sizes);

void BM_CycleWithoutFile(benchmark::State& state) {
    Storage s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    welche_funktion = 0;
    for (auto _ : state) {
        breed_and_select(s.population.data(), s.n(), s.offspring.data(), s.m(), s.fitness.data(),
                         s.ranks.data());
    }
}
BENCHMARK(BM_CycleWithoutFile)->Apply(cycle_sizes);

void BM_Floor(benchmark::State& state) {
    Storage s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    enter_temporary_directory();
    welche_funktion = 0;
    for (auto _ : state) {
        floor_draws_and_evaluations(s);
        floor_file(s, std::string(kDataFolder) + "floor");
    }
}
BENCHMARK(BM_Floor)->Apply(cycle_sizes);

void BM_FloorWithoutFile(benchmark::State& state) {
    Storage s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    welche_funktion = 0;
    for (auto _ : state) {
        floor_draws_and_evaluations(s);
    }
}
BENCHMARK(BM_FloorWithoutFile)->Apply(cycle_sizes);

// One call of rand.
void BM_Draw(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::rand());
    }
}
BENCHMARK(BM_Draw);

// The steps of a generation one at a time, at the two large sizes (N, M).
void step_sizes(benchmark::internal::Benchmark* b) {
    b->Args({20000, 10000})->Args({200000, 100000});
    b->Unit(benchmark::kMillisecond);
}

// Run storage whose children and fitness table are those of a generation.
struct StepStorage : Storage {
    StepStorage(benchmark::State& state)
        : Storage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))) {
        welche_funktion = 0;
        breed_and_select(population.data(), n(), offspring.data(), m(), fitness.data(),
                         ranks.data());
        erzeuge_naechste_generation(population.data(), n(), offspring.data(), m());
    }
};

// Times each iteration's step and right after it a loop of as many calls of rand as the step
// makes: the iteration's time is the step's, the counter draws_ms the loop's, so that both
// fall on the same moment of a shared machine.
template <typename Step>
void time_with_its_draws(benchmark::State& state, long long draws, Step step) {
    using Clock = std::chrono::steady_clock;
    double draw_seconds = 0;
    unsigned sum = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        step();
        const Clock::time_point stepped = Clock::now();
        for (long long k = 0; k < draws; ++k) {
            sum += static_cast<unsigned>(std::rand());
        }
        state.SetIterationTime(std::chrono::duration<double>(stepped - start).count());
        draw_seconds += std::chrono::duration<double>(Clock::now() - stepped).count();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["draws_ms"] =
        benchmark::Counter(draw_seconds * 1e3, benchmark::Counter::kAvgIterations);
}

// The members' mutation: 40N draws.
void BM_StepMutation(benchmark::State& state) {
    StepStorage s(state);
    time_with_its_draws(state, 40LL * s.n(), [&s] {
        for (int i = 0; i < s.n(); ++i) {
            mutation(s.population[i]);
        }
    });
}
BENCHMARK(BM_StepMutation)->Apply(step_sizes)->UseManualTime();

// The members' mutation and the M children: 40N + 43M draws.
void BM_StepVariation(benchmark::State& state) {
    StepStorage s(state);
    time_with_its_draws(state, 40LL * s.n() + 43LL * s.m(), [&s] {
        erzeuge_naechste_generation(s.population.data(), s.n(), s.offspring.data(), s.m());
    });
}
BENCHMARK(BM_StepVariation)->Apply(step_sizes)->UseManualTime();

void BM_StepEvaluation(benchmark::State& state) {
    StepStorage s(state);
    for (auto _ : state) {
        for (int i = 0; i < s.n(); ++i) {
            s.fitness[i] = target(s.population[i]);
        }
        for (int j = 0; j < s.m(); ++j) {
            s.fitness[s.n() + j] = target(s.offspring[j]);
        }
        benchmark::DoNotOptimize(s.fitness.data());
    }
}
BENCHMARK(BM_StepEvaluation)->Apply(step_sizes);

// Sort and selection, on a fresh copy of a generation's tables each time (the copy is timed
// too).
void BM_StepRanking(benchmark::State& state) {
    StepStorage s(state);
    std::vector<int> fitness(s.fitness.size());
    for (std::size_t i = 0; i < fitness.size(); ++i) {
        fitness[i] = i < static_cast<std::size_t>(s.n()) ? target(s.population[i])
                                                         : target(s.offspring[i - s.n()]);
    }
    for (auto _ : state) {
        s.fitness = fitness;
        for (std::size_t i = 0; i < s.ranks.size(); ++i) {
            s.ranks[i] = static_cast<int>(i);
        }
        selektion(s.population.data(), s.n(), s.offspring.data(), s.m(), s.fitness.data(),
                  s.ranks.data());
    }
}
BENCHMARK(BM_StepRanking)->Apply(step_sizes);

void BM_StepFile(benchmark::State& state) {
    StepStorage s(state);
    enter_temporary_directory();
    for (auto _ : state) {
        population_speichern(s.population.data(), s.n(), std::string(kDataFolder) + "step");
    }
}
BENCHMARK(BM_StepFile)->Apply(step_sizes);

// Keeps the time per iteration of every benchmark, the median where it was repeated, for the
// ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((median || run.run_type == Run::RT_Iteration) && run.iterations > 0) {
                seconds_[run.run_name.str()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
                const auto draws = run.counters.find("draws_ms");
                if (draws != run.counters.end()) {
                    draw_seconds_[run.run_name.str()] = draws->second.value / 1e3;
                }
            }
        }
    }
    // One line per size: N + M, the four times in ms, the two ratios and the growth.
    void print_ratios() const {
        const char* sizes[] = {"200/100", "20000/10000", "200000/100000"};
        const double candidates[] = {300, 30000, 300000};
        std::printf("\n%-9s %12s %12s %14s %14s %13s %20s %26s\n", "N+M", "cycle ms", "floor ms",
                    "cycle-file ms", "floor-file ms", "cycle/floor", "w/o file cycle/floor",
                    "cycle us per (N+M)log(N+M)");
        for (int k = 0; k < 3; ++k) {
            const double cycle = find("BM_Cycle/", sizes[k]);
            const double floor = find("BM_Floor/", sizes[k]);
            const double cycle_nofile = find("BM_CycleWithoutFile/", sizes[k]);
            const double floor_nofile = find("BM_FloorWithoutFile/", sizes[k]);
            if (cycle <= 0 || floor <= 0 || cycle_nofile <= 0 || floor_nofile <= 0) {
                continue;
            }
            std::printf("ratio %-9.0f %8.3f %12.3f %14.3f %14.3f %13.2f %20.2f %26.4f\n",
                        candidates[k], cycle * 1e3, floor * 1e3, cycle_nofile * 1e3,
                        floor_nofile * 1e3, cycle / floor, cycle_nofile / floor_nofile,
                        cycle * 1e6 / (candidates[k] * std::log2(candidates[k])));
        }
    }

    // One line per step and size: N, M, the step, its ms per generation, its draws per
    // generation, the ms of as many calls of rand timed beside it, and the ms beyond them.
    // Mutation is the members' measured and the children's counted at the members' cost per
    // Individual; crossover is the rest of the variation: parents, points and crossovers.
    void print_steps() const {
        const int sizes[][2] = {{20000, 10000}, {200000, 100000}};
        for (const auto& size : sizes) {
            const double n = size[0], m = size[1];
            const std::string name = std::to_string(size[0]) + "/" + std::to_string(size[1]);
            const std::string timed_by_hand = name + "/manual_time";
            const double members = find("BM_StepMutation/", timed_by_hand);
            const double variation = find("BM_StepVariation/", timed_by_hand);
            if (members <= 0 || variation <= 0) {
                continue;
            }
            const double scale = (n + m) / n;
            const double mutation_draws = draws_of("BM_StepMutation/", timed_by_hand) * scale;
            print_step(size, "mutation", members * scale, 40 * (n + m), mutation_draws);
            print_step(size, "crossover", variation - members * scale, 3 * m,
                       draws_of("BM_StepVariation/", timed_by_hand) - mutation_draws);
            print_step(size, "evaluation", find("BM_StepEvaluation/", name), 0, 0);
            print_step(size, "ranking", find("BM_StepRanking/", name), 0, 0);
            print_step(size, "file", find("BM_StepFile/", name), 0, 0);
        }
    }

  private:
    static void print_step(const int* size, const char* step, double seconds, double draws,
                           double draw_seconds) {
        std::printf("step %d %d %s %.3f %.0f %.3f %.3f\n", size[0], size[1], step, seconds * 1e3,
                    draws, draw_seconds * 1e3, (seconds - draw_seconds) * 1e3);
    }

    double draws_of(const std::string& prefix, const std::string& size) const {
        const auto it = draw_seconds_.find(prefix + size);
        return it == draw_seconds_.end() ? 0 : it->second;
    }

    double find(const std::string& prefix, const std::string& size) const {
        const auto it = seconds_.find(prefix + size);
        return it == seconds_.end() ? 0 : it->second;
    }

    std::map<std::string, double> seconds_;
    std::map<std::string, double> draw_seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    reporter.print_steps();
    benchmark::Shutdown();
    return 0;
}
