// The floor: the work that no implementation of a generation can avoid, on run storage laid
// out as the program lays it out.
#pragma once

#include <string>
#include <vector>

// Run storage as the program lays it out: one allocation per Individual, the population
// created from a fixed seed.
struct Storage {
    std::vector<int*> population, offspring;
    std::vector<int> fitness, ranks;
    std::vector<double> history;

    Storage(int n, int m);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    int n() const {
        return static_cast<int>(population.size());
    }
    int m() const {
        return static_cast<int>(offspring.size());
    }
};

// 40N + 43M draws and N + M evaluations of the chosen objective.
void floor_draws_and_evaluations(Storage& s);

// The population written as the population file, through the stream with a flush per line.
void floor_file(const Storage& s, const std::string& name);
