#include "floor.h"

#include <cstdlib>
#include <fstream>

#include "constants.h"
#include "main.h"
#include "operators.h"

Storage::Storage(int n, int m) : fitness(n + m), ranks(n + m), history(1) {
    for (int i = 0; i < n; ++i) {
        population.push_back(new int[2]);
    }
    for (int j = 0; j < m; ++j) {
        offspring.push_back(new int[2]);
    }
    std::srand(1766275200);
    erzeuge_adam_und_eva(population.data(), n);
}

Storage::~Storage() {
    for (int* individual : offspring) {
        delete[] individual;
    }
    for (int* individual : population) {
        delete[] individual;
    }
}

void floor_draws_and_evaluations(Storage& s) {
    const long long draws = 40LL * s.n() + 43LL * s.m();
    int sum = 0;
    for (long long k = 0; k < draws; ++k) {
        sum += std::rand();
    }
    for (int i = 0; i < s.n(); ++i) {
        s.fitness[i] = target(s.population[i]);
    }
    for (int j = 0; j < s.m(); ++j) {
        s.fitness[s.n() + j] = target(s.population[j % s.n()]);
    }
    s.ranks[0] = sum;  // stored, so that the draws cannot be optimised away
}

void floor_file(const Storage& s, const std::string& name) {
    std::ofstream file(name);
    for (int i = 0; i < s.n(); ++i) {
        file << s.population[i][0] / kGeneScale << '\t' << s.population[i][1] / kGeneScale
             << std::endl;
    }
}
