// Benchmarks of the operators, of one generation cycle, and of the floor: the work that any
// implementation of a cycle must do (the draws, the evaluations, the flushed lines).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cctype>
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

// The temporary working directory, "" until the first benchmark that writes enters it.
std::string temporary_directory;

// The cycle writes into plots/data/ below the working directory: a temporary one here, removed
// when the benchmarks end.
void enter_temporary_directory() {
    static const std::string directory = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gaminimize-bench-XXXXXX").string();
        mkdtemp(pattern.data());
        std::filesystem::create_directories(pattern + "/" + kDataFolder);
        temporary_directory = pattern;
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
// makes, so that both fall on the same moment of a shared machine: the iteration's time is
// the step's, the counter draws_ms the loop's and beyond_draws_ms the difference.
template <typename Step>
void time_with_its_draws(benchmark::State& state, long long draws, Step step) {
    using Clock = std::chrono::steady_clock;
    double step_seconds = 0;
    double draw_seconds = 0;
    unsigned sum = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        step();
        const Clock::time_point stepped = Clock::now();
        for (long long k = 0; k < draws; ++k) {
            sum += static_cast<unsigned>(std::rand());
        }
        const double seconds = std::chrono::duration<double>(stepped - start).count();
        state.SetIterationTime(seconds);
        step_seconds += seconds;
        draw_seconds += std::chrono::duration<double>(Clock::now() - stepped).count();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["draws_ms"] =
        benchmark::Counter(draw_seconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["beyond_draws_ms"] =
        benchmark::Counter((step_seconds - draw_seconds) * 1e3, benchmark::Counter::kAvgIterations);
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
                for (const char* counter : {"draws_ms", "beyond_draws_ms"}) {
                    const auto it = run.counters.find(counter);
                    if (it != run.counters.end()) {
                        counter_seconds_[run.run_name.str() + " " + counter] =
                            it->second.value / 1e3;
                    }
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
    // generation, their ms at the time per call of the loop timed beside the step, and the ms
    // beyond them (the median of each repetition's difference). Mutation is the members'
    // measured and the children's counted at the members' cost per Individual; crossover is
    // the rest of the variation: parents, points and crossovers.
    void print_steps() const {
        const int sizes[][2] = {{20000, 10000}, {200000, 100000}};
        for (const auto& size : sizes) {
            const double n = size[0], m = size[1];
            const std::string name = std::to_string(size[0]) + "/" + std::to_string(size[1]);
            const std::string members = "BM_StepMutation/" + name + "/manual_time";
            const std::string variation = "BM_StepVariation/" + name + "/manual_time";
            if (counter(members, "draws_ms") <= 0 || counter(variation, "draws_ms") <= 0) {
                continue;
            }
            const double scale = (n + m) / n;
            const double members_per_draw = counter(members, "draws_ms") / (40 * n);
            const double variation_per_draw = counter(variation, "draws_ms") / (40 * n + 43 * m);
            const double mutation_beyond = counter(members, "beyond_draws_ms") * scale;
            print_step(size, "mutation", 40 * (n + m), members_per_draw, mutation_beyond);
            print_step(size, "crossover", 3 * m, variation_per_draw,
                       counter(variation, "beyond_draws_ms") - mutation_beyond);
            for (const char* step : {"Evaluation", "Ranking", "File"}) {
                print_step(size, step, 0, 0, find(std::string("BM_Step") + step + "/", name));
            }
        }
    }

  private:
    static void print_step(const int* size, const std::string& step, double draws,
                           double seconds_per_draw, double beyond_seconds) {
        std::string name = step;
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        const double draw_seconds = draws * seconds_per_draw;
        std::printf("step %d %d %s %.3f %.0f %.3f %.3f\n", size[0], size[1], name.c_str(),
                    (draw_seconds + beyond_seconds) * 1e3, draws, draw_seconds * 1e3,
                    beyond_seconds * 1e3);
    }

    double counter(const std::string& run, const std::string& name) const {
        const auto it = counter_seconds_.find(run + " " + name);
        return it == counter_seconds_.end() ? 0 : it->second;
    }

    double find(const std::string& prefix, const std::string& size) const {
        const auto it = seconds_.find(prefix + size);
        return it == seconds_.end() ? 0 : it->second;
    }

    std::map<std::string, double> seconds_;
    std::map<std::string, double> counter_seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    reporter.print_steps();
    benchmark::Shutdown();
    if (!temporary_directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(temporary_directory, ignored);
    }
    return 0;
}
