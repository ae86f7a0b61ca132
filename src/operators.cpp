#include "operators.h"

#include <cstdlib>
#include <ctime>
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
        // Decoded after every drawn bit, not once at the end: that fixes which gene a given run
        // of draws yields, and with it every run of a seed.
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

// Gray bits below point from the first gene, from point up from the second; both genes'
// codes lie in bits 0..19.
int cross_genes(int first, int second, int point) {
    const unsigned below_point = (1u << point) - 1;
    const unsigned first_gray = static_cast<unsigned>(encodeGray(first));
    const unsigned second_gray = static_cast<unsigned>(encodeGray(second));
    return decodeGray(static_cast<int>((first_gray & below_point) | (second_gray & ~below_point)));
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
    int child[2];  // one scratch child, reused for all m
    for (int k = 0; k < m; ++k) {
        const int first = draw(n);
        const int second = draw(n);
        rekombination(population[first], population[second], child);
        mutation(child);
        offspring[k][0] = child[0];
        offspring[k][1] = child[1];
    }
}

namespace {
struct Candidate {
    unsigned key;  // the fitness with its sign bit flipped: unsigned order is signed order
    int rank;
};

unsigned sort_key(int fitness) {
    return static_cast<unsigned>(fitness) ^ 0x80000000u;
}

int fitness_of_key(unsigned key) {
    return static_cast<int>(key ^ 0x80000000u);
}

// One stable counting pass on the key byte at shift; skipped when all share that byte.
void distribute_by_byte(std::vector<Candidate>& entries, std::vector<Candidate>& scratch,
                        int shift) {
    std::size_t starts[257] = {};
    for (const Candidate& c : entries) {
        ++starts[((c.key >> shift) & 0xFFu) + 1];
    }
    if (starts[((entries[0].key >> shift) & 0xFFu) + 1] == entries.size()) {
        return;
    }
    for (int digit = 0; digit < 256; ++digit) {
        starts[digit + 1] += starts[digit];
    }
    for (const Candidate& c : entries) {
        scratch[starts[(c.key >> shift) & 0xFFu]++] = c;
    }
    entries.swap(scratch);
}
}  // namespace

void sortiere(int* fitness, int* ranks, int count) {
    if (count <= 1) {
        return;
    }
    // A least-significant-digit radix sort, one byte per pass: stable, so equal fitness keeps
    // its incoming order exactly as an exchange sort would, in linear time.
    std::vector<Candidate> entries(static_cast<std::size_t>(count));
    std::vector<Candidate> scratch(entries.size());
    for (int i = 0; i < count; ++i) {
        entries[i] = {sort_key(fitness[i]), ranks[i]};
    }
    for (int shift = 0; shift < 32; shift += 8) {
        distribute_by_byte(entries, scratch, shift);
    }
    for (int i = 0; i < count; ++i) {
        fitness[i] = fitness_of_key(entries[i].key);
        ranks[i] = entries[i].rank;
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
