// A whole run's floor, to compare with a whole run of the program: the initial population,
// G generations of the floor, each with its population file, and the final population file.
#include <cstring>
#include <iostream>
#include <string>

#include "constants.h"
#include "floor.h"
#include "main.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "Usage: gaminimize_floor  (reads OBJECTIVE N M G from standard input)\n"
                  << "Does the floor's work of a whole run and writes its population files into\n"
                  << kDataFolder << " below the working directory, as the program would.\n"
                  << "Example: printf '0\\n20000\\n10000\\n40\\n' | gaminimize_floor" << std::endl;
        return 0;
    }
    if (argc > 1) {
        std::cerr << "gaminimize_floor: " << argv[1]
                  << ": no options but --help; the answers come on standard input" << std::endl;
        return 2;
    }
    int n = 200, m = 100, g = 40;
    std::cin >> welche_funktion >> n >> m >> g;  // a failed read keeps the presets after it
    Storage s(n, m);
    for (int generation = 0; generation < g; ++generation) {
        floor_draws_and_evaluations(s);
        floor_file(s, kDataFolder + std::string("generation_") + std::to_string(generation));
    }
    floor_file(s, kDataFolder + std::string("generation_") + std::to_string(g));
    return 0;
}
