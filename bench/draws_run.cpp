// A whole run's draws and nothing else, to compare with a whole run of the program: as many
// calls of std::rand as the program makes for the same answers, seeded as the program seeds.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <iostream>

#include "draws.h"

namespace {
// As the program reads an answer: a failed read keeps the value, and every later read fails.
void read_answer(int& variable) {
    int value = 0;
    if (std::cin >> value) {
        variable = value;
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "Usage: gaminimize_draws  (reads OBJECTIVE N M G from standard input)\n"
                  << "Calls std::rand as often as a run of the program with these answers does\n"
                  << "and prints the number of calls and the sum of their values.\n"
                  << "Example: printf '0\\n20000\\n10000\\n40\\n' | gaminimize_draws" << std::endl;
        return 0;
    }
    if (argc > 1) {
        std::cerr << "gaminimize_draws: " << argv[1]
                  << ": no options but --help; the answers come on standard input" << std::endl;
        return 2;
    }
    int objective = 0, n = 200, m = 100, g = 40;
    for (int* answer : {&objective, &n, &m, &g}) {
        read_answer(*answer);
    }
    const long long draws = objective >= 0 && objective <= 2 ? draws_of_run(n, m, g) : 0;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    unsigned sum = 0;
    for (long long k = 0; k < draws; ++k) {
        sum += static_cast<unsigned>(std::rand());
    }
    std::cout << draws << " draws, sum " << sum << std::endl;  // printed: the calls must happen
    return 0;
}
