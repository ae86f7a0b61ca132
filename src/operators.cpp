#include "operators.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "bitops.h"

namespace {
constexpr int kGeneBits = 20;

// One draw, reduced to the number of outcomes.
int draw(int outcomes) {
    return std::rand() % outcomes;
}
}  // namespace

void init_operators() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void erzeuge_individuum(int* individual) {
    for (int g = 0; g < 2; ++g) {
        int gene = 0;
        // Decoding after every drawn bit, not once at the end, is what the draws are tuned to.
        for (int j = 0; j < kGeneBits; ++j) {
            setBit(&gene, j, draw(3) == 1);
            gene = decodeGray(gene);
        }
        individual[g] = gene;
    }
}

void erzeuge_adam_und_eva(int** population, int n) {
    for (int i = 0; i < n; ++i) {
        erzeuge_individuum(population[i]);
    }
}

namespace {
constexpr int kFirstFlipThreshold = 920;
constexpr int kFlipThresholdStep = 4;
constexpr double kGeneScale = 10000.0;

void mutate_gene(int* gene) {
    int gray = encodeGray(*gene);
    for (int j = 0; j < kGeneBits; ++j) {
        if (draw(1000) >= kFirstFlipThreshold + kFlipThresholdStep * j) {
            setBit(&gray, j, !isBitSet(gray, j));
        }
    }
    *gene = decodeGray(gray);
}

// Gray bits below point from the first gene, from point up from the second.
int cross_genes(int first, int second, int point) {
    const int first_gray = encodeGray(first);
    const int second_gray = encodeGray(second);
    int child_gray = 0;
    for (int j = 0; j < kGeneBits; ++j) {
        setBit(&child_gray, j, isBitSet(j < point ? first_gray : second_gray, j));
    }
    return decodeGray(child_gray);
}
}  // namespace

void rekombination(int* first_parent, int* second_parent, int* child) {
    const int point = draw(kGeneBits);
    for (int g = 0; g < 2; ++g) {
        child[g] = cross_genes(first_parent[g], second_parent[g], point);
    }
}

void mutation(int* individual) {
    mutate_gene(&individual[0]);
    mutate_gene(&individual[1]);
}

void erzeuge_naechste_generation(int** population, int n, int** offspring, int m) {
    for (int i = 0; i < n; ++i) {
        mutation(population[i]);
    }
    if (n <= 0) {
        return;  // no member to draw parents from
    }
    int* child = new int[2];
    for (int k = 0; k < m; ++k) {
        const int first = draw(n);
        const int second = draw(n);
        rekombination(population[first], population[second], child);
        mutation(child);
        offspring[k][0] = child[0];
        offspring[k][1] = child[1];
    }
    delete[] child;
}

void sortiere(int* fitness, int* ranks, int count) {
    if (count <= 1) {
        return;
    }
    std::vector<std::pair<int, int>> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        entries[i] = {fitness[i], ranks[i]};
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < count; ++i) {
        fitness[i] = entries[i].first;
        ranks[i] = entries[i].second;
    }
}

void selektion(int** population, int n, int** offspring, int m, int* fitness, int* ranks) {
    sortiere(fitness, ranks, n + m);
    if (n <= 0) {
        return;
    }
    // Survivors move up and down, so former members are read from a copy, never in place.
    int(*members)[2] = new int[n][2];
    for (int i = 0; i < n; ++i) {
        members[i][0] = population[i][0];
        members[i][1] = population[i][1];
    }
    for (int i = 0; i < n; ++i) {
        const int candidate = ranks[i];
        const int* source = candidate < n ? members[candidate] : offspring[candidate - n];
        population[i][0] = source[0];
        population[i][1] = source[1];
    }
    delete[] members;
}

void population_speichern(int** population, int count, std::string file_name) {
    std::ofstream file(file_name);
    for (int i = 0; i < count; ++i) {
        file << population[i][0] / kGeneScale << '\t' << population[i][1] / kGeneScale << std::endl;
    }
}
