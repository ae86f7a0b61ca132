#include "operators.h"

#include <cstdlib>
#include <ctime>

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
