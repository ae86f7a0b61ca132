/*
 * Simulates an evolutionary search for the minimum over pairs of 20-bit genes and returns the
 * report, the data files' text and two statistics. model_run seeds rand, draws the members, then
 * in each generation mutates them, breeds children from the mutated members, ranks both together
 * and keeps the best n. The operators work on Gray codes and store decoded genes. The sequence of
 * rand calls is shared state: 40 per member at the start, then 40 per member and 43 per child in
 * each generation, so one call more, less or moved changes everything after it.
 */
#include "reference_model.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using Individual = std::array<int, 2>;

// 6 (110) becomes 110 ^ 011 = 101, which is 5; gene_of(5) gives 6 back.
int gray_of(int gene) {
    return gene ^ (gene >> 1);
}

// Gene bit n is the XOR of Gray bits n to 19.
int gene_of(int gray) {
    int gene = 0;
    // Top down, since each bit needs the decoded bit above it; at n = 19 that is bit 20, still 0.
    for (int n = 19; n >= 0; --n) {
        const int above = (gene >> (n + 1)) & 1;
        gene |= (above ^ ((gray >> n) & 1)) << n;
    }
    return gene;
}

// Each drawn bit is set, then the whole gene is decoded: 20 decodings per gene.
Individual random_individual() {
    Individual individual;
    for (int& gene : individual) {
        gene = 0;
        for (int j = 0; j < 20; ++j) {
            const bool bit = std::rand() % 3 == 1;
            gene = bit ? gene | (1 << j) : gene & ~(1 << j);
            // Decoding here also rewrites the bits set earlier: bits 0 and 1 both set make 3,
            // which becomes 2 before bit 2 is drawn.
            gene = gene_of(gene);
        }
    }
    return individual;
}

void mutate(Individual& individual) {
    for (int& gene : individual) {
        int gray = gray_of(gene);
        for (int j = 0; j < 20; ++j) {
            // 80 of the 1000 remainders flip Gray bit 0, only 4 flip bit 19. A bit that stays uses
            // its draw too.
            if (std::rand() % 1000 >= 920 + 4 * j) {
                gray ^= 1 << j;
            }
        }
        gene = gene_of(gray);
    }
}

// Gray bits below the point from the first parent, the others from the second.
Individual crossover(const Individual& first, const Individual& second) {
    // One point serves both genes. It is at most 19, so the top bit comes from the second parent;
    // 0 copies that parent whole.
    const int point = std::rand() % 20;
    Individual child;
    for (int i = 0; i < 2; ++i) {
        int gray = 0;
        for (int j = 0; j < 20; ++j) {
            gray |= gray_of(j < point ? first[i] : second[i]) & (1 << j);
        }
        child[i] = gene_of(gray);
    }
    return child;
}

// Full passes, exchanging only strictly greater neighbours.
void bubble_sort(std::vector<int>& fitness, std::vector<int>& ranks) {
    for (int k = static_cast<int>(fitness.size()); k > 0; --k) {
        for (int i = 0; i < k - 1; ++i) {
            if (fitness[i] > fitness[i + 1]) {
                std::swap(fitness[i], fitness[i + 1]);
                std::swap(ranks[i], ranks[i + 1]);
            }
        }
    }
}

std::string population_text(const std::vector<Individual>& population) {
    std::ostringstream text;
    for (const Individual& member : population) {
        text << member[0] / 10000.0 << '\t' << member[1] / 10000.0 << '\n';
    }
    return text.str();
}

}  // namespace

int reference_fitness(int objective, double x_root, int x_gene, int y_gene) {
    const double x = x_gene / 10000.0, y = y_gene / 10000.0;
    if (objective == 1) {
        return static_cast<int>(((x - 50) * (x - 50) + (y - 50) * (y - 50)) * 10000);
    }
    if (objective == 2) {
        // Negative between the outer roots: x = 30, y = 50 and x_root = 25 give 5 * -45 * 400 + 0
        // = -90000.
        const double p = (x - x_root) * (x - 75) * (x - 50) * (x - 50);
        const double q = (y - 25) * (y - 75) * (y - 50) * (y - 50);
        return static_cast<int>(p + q);
    }
    // Any other objective, 0 included, ends here; genes 0 and 0 give 20000.
    const double x_term = std::sin(x * 0.08975979010256552) * (x / 3) + 2;
    return static_cast<int>((std::cos(y * 0.17951958020513104) * (y / 3) + x_term) * 10000);
}

ReferenceRun model_run(const ReferenceSettings& s, unsigned seed) {
    ReferenceRun run;
    run.lowest_fitness = INT_MAX;
    std::srand(seed);
    std::vector<Individual> population(s.n);
    for (Individual& member : population) {
        member = random_individual();
    }
    std::ostringstream report, history;
    for (int generation = 0; generation < s.g; ++generation) {
        report << "Erzeuge Generation No. " << generation + 1 << "...\n";
        for (Individual& member : population) {
            mutate(member);
        }
        std::vector<Individual> candidates = population;
        for (int k = 0; k < s.m; ++k) {
            // Separate statements fix which parent is drawn first; as arguments of one call their
            // order would be unspecified.
            const int first = std::rand() % s.n;
            const int second = std::rand() % s.n;
            Individual child = crossover(population[first], population[second]);
            mutate(child);
            candidates.push_back(child);
        }
        std::vector<int> fitness, ranks;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const Individual& genes = candidates[c];
            fitness.push_back(reference_fitness(s.objective, s.x_root, genes[0], genes[1]));
            ranks.push_back(static_cast<int>(c));
            run.lowest_fitness = std::min(run.lowest_fitness, fitness.back());
        }
        bubble_sort(fitness, ranks);
        double sum = 0;
        for (int i = 0; i < s.n; ++i) {
            population[i] = candidates[ranks[i]];
            sum += fitness[i] / 10000.0;
            // The last survivor is also compared with the first candidate dropped, hence the bound
            // n + m.
            const bool next_ties = i + 1 < s.n + s.m && fitness[i] == fitness[i + 1];
            if (next_ties && candidates[ranks[i]] != candidates[ranks[i + 1]]) {
                ++run.ties_that_matter;
            }
        }
        run.files["generation_" + std::to_string(generation)] = population_text(population);
        const double mean = sum / s.n;
        history << mean << '\n';
        report << "   Durchschnittliche Fitness: " << mean << "\n"
               << "   Bestes Individuum:          ( " << population[0][0] / 10000.0 << ", "
               << population[0][1] / 10000.0 << ")\n"
               << "      Dessen Fitness:         " << fitness[0] / 10000.0 << "\n";
    }
    // Repeats the last generation's file; with g = 0 it is the initial population, which is not
    // written otherwise.
    run.files["generation_" + std::to_string(s.g)] = population_text(population);
    run.files["avfitness"] = history.str();
    run.report = report.str();
    return run;
}
