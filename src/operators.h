// Evolution operators: the random source, variation, survivor selection and the data files.
// An Individual is an array of two genes (x, y); populations are arrays of pointers to them.
#pragma once

#include <fstream>
#include <string>

// Seeds the C library's generator once with the current time in whole seconds.
void init_operators();

// Gives both genes of one Individual fresh random values; takes exactly 40 draws.
void erzeuge_individuum(int* individual);

// Fills population members 0..n-1 in order with erzeuge_individuum; nothing for n <= 0.
void erzeuge_adam_und_eva(int** population, int n);

// One-point crossover on the Gray code of both genes with one drawn point (one draw):
// Gray bits below the point from the first parent, the rest from the second.
void rekombination(int* first_parent, int* second_parent, int* child);

// Inverts Gray bit j of each gene when its draw's remainder by 1000 is at least 920 + 4j
// (40 draws).
void mutation(int* individual);

// Mutates members 0..n-1 in place, then fills offspring 0..m-1 with mutated crossovers of two
// uniformly drawn members: 40n + 43m draws.
void erzeuge_naechste_generation(int** population, int n, int** offspring, int m);

// Stable ascending sort of the first count fitness values, ranks carried along.
void sortiere(int* fitness, int* ranks, int count);

// Ranks members and children together and copies the genes of the best n into the population,
// best first. ranks must hold each candidate number 0..n+m-1 once (below n: member, else
// child).
void selektion(int** population, int n, int** offspring, int m, int* fitness, int* ranks);

// Writes one line "x<TAB>y" per member, coordinates as gene / 10000; a file that cannot be
// opened is silently not written.
void population_speichern(int** population, int count, std::string file_name);

// Writes one value per line; a file that cannot be opened is silently not written.
template <typename T>
void vektor_speichern(const T* values, int count, std::string file_name) {
    std::ofstream file(file_name);
    for (int i = 0; i < count; ++i) {
        file << values[i] << std::endl;
    }
}
