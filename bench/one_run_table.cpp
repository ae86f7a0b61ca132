// A table of many settings of one run each, in the layout of a study's runs.csv and written
// through its column list, for bench/measure-analysis.sh to time gaminimize-analyse on:
//   gaminimize_one_run_table FILE SETTINGS GENERATIONS [OBJECTIVES]
// The settings are of program "bench" on objectives 1 ... OBJECTIVES (default 1), each
// objective with the same configurations of N and M, so that the ranking across objectives
// ranks them all; each run is seed 1 of GENERATIONS generations whose best falls towards 0 at a
// pace of its setting's own, some reaching 0.001 and some not. Analysed with --known-optimum 0.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "generation_tables.h"
#include "whole_file.h"

namespace {

// A number from 0 to 1 that depends on key alone (splitmix64's finaliser).
double uniform_of(std::uint64_t key) {
    key += 0x9E3779B97F4A7C15ull;
    key = (key ^ (key >> 30)) * 0xBF58476D1CE4E5B9ull;
    key = (key ^ (key >> 27)) * 0x94D049BB133111EBull;
    key ^= key >> 31;
    return static_cast<double>(key >> 11) / 9007199254740992.0;
}

// The value as a report prints it: six significant digits.
std::string six_digits(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The texts of one run's rows, which its GenerationRows point into.
struct RunTexts {
    std::string setting;
    std::string objective;
    std::string population;
    std::string children;
    std::string generations;
    std::vector<std::string> values;  // per generation: mean, best, best so far, x, y
};

// The rows of setting k: configuration k % configurations on objective k / configurations.
std::vector<GenerationRow> setting_rows(long long k, long long configurations,
                                        long long generations, RunTexts& texts) {
    const long long configuration = k % configurations;
    const long long n = 10 + configuration / 1000;
    const long long m = 10 + configuration % 1000;
    texts.objective = std::to_string(k / configurations + 1);
    texts.population = std::to_string(n);
    texts.children = std::to_string(m);
    texts.generations = std::to_string(generations);
    texts.setting = "o" + texts.objective + "-bench-n" + texts.population + "-m" + texts.children +
                    "-g" + texts.generations;
    const std::uint64_t key = static_cast<std::uint64_t>(k) << 20;
    const double start = 1 + 9 * uniform_of(key);
    const double pace = 0.2 + 1.3 * uniform_of(key + 1);
    texts.values.clear();
    texts.values.reserve(5 * generations);
    std::vector<GenerationRow> rows(generations);
    double so_far = std::numeric_limits<double>::infinity();
    for (long long g = 0; g < generations; ++g) {
        const double best = start * std::exp(-pace * static_cast<double>(g + 1)) *
                            (0.5 + uniform_of(key + 2 + 3 * g));
        so_far = std::min(so_far, std::stod(six_digits(best)));
        texts.values.push_back(six_digits(best * (2 + uniform_of(key + 3 + 3 * g))));
        texts.values.push_back(six_digits(best));
        texts.values.push_back(six_digits(so_far));
        texts.values.push_back(six_digits(100 * uniform_of(key + 4 + 3 * g)));
        texts.values.push_back(six_digits(100 * uniform_of(key + 5 + 3 * g)));
        GenerationRow& row = rows[g];
        row.setting = texts.setting;
        row.objective = texts.objective;
        row.program = "bench";
        row.population = texts.population;
        row.children = texts.children;
        row.generations = texts.generations;
        row.seed = "1";
        row.generation = g + 1;
        row.evaluations = (g + 1) * (n + m);
        row.mean = texts.values[5 * g];
        row.best = texts.values[5 * g + 1];
        row.best_so_far = texts.values[5 * g + 2];
        row.x = texts.values[5 * g + 3];
        row.y = texts.values[5 * g + 4];
    }
    return rows;
}

bool write_table(const std::string& path, long long settings, long long generations,
                 long long objectives) {
    FileInProgress file;
    if (!begin_file(path, file)) {
        return false;
    }
    const long long configurations = (settings + objectives - 1) / objectives;
    std::string buffer = csv_header(runs_table());
    RunTexts texts;
    for (long long k = 0; k < settings; ++k) {
        append_csv_rows(buffer, runs_table(), setting_rows(k, configurations, generations, texts));
        if (buffer.size() > (1 << 20) || k + 1 == settings) {
            if (std::fwrite(buffer.data(), 1, buffer.size(), file.stream) != buffer.size()) {
                abandon_file(file);
                return false;
            }
            buffer.clear();
        }
    }
    return finish_file(file);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto count = [&](std::size_t k) {
        return k < arguments.size() ? std::atoll(arguments[k].c_str()) : 1;
    };
    if (arguments.size() < 3 || arguments.size() > 4 || count(1) < 1 || count(2) < 1 ||
        count(3) < 1) {
        std::cerr << "usage: gaminimize_one_run_table FILE SETTINGS GENERATIONS [OBJECTIVES]\n";
        return 2;
    }
    if (!write_table(arguments[0], count(1), count(2), count(3))) {
        std::cerr << "gaminimize_one_run_table: cannot write " << arguments[0] << ": "
                  << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}
