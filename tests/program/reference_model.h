// A small model of a whole run, written from the algorithm's description and sharing no code
// with the programs, so that a run can be checked byte for byte.
#pragma once

#include <map>
#include <string>

// The fitness of the genes under an objective; x_root is 25 in gaminimize, 25.001 in
// gaminimize_asym.
int reference_fitness(int objective, double x_root, int x_gene, int y_gene);

struct ReferenceSettings {
    int objective = 0;
    double x_root = 25;
    int n = 0, m = 0, g = 0;
};

struct ReferenceRun {
    std::string report;                        // everything printed after the start line
    std::map<std::string, std::string> files;  // by name in plots/data/
    int ties_that_matter = 0;  // equal fitness of different genes among the survivors
    int lowest_fitness = 0;
};

// The run that the C library's generator gives after srand(seed), drawn in this process.
ReferenceRun model_run(const ReferenceSettings& settings, unsigned seed);
