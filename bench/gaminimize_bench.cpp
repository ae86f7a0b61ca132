// Benchmarks of the operators, of one generation cycle, and of the floor: the work that any
// implementation of a cycle must do (the draws, the evaluations, the flushed lines).
#include <benchmark/benchmark.h>
#include <unistd.h>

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

  private:
    double find(const std::string& prefix, const std::string& size) const {
        const auto it = seconds_.find(prefix + size);
        return it == seconds_.end() ? 0 : it->second;
    }

    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
