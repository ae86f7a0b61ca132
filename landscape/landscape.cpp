// The objectives as the program evaluates them, for the companion commands: one source of the
// formulas, linked from the program's own driver (one helper per program, since the programs
// differ in a constant of objective 2).
#include <cstring>
#include <iostream>
#include <string>

#include "main.h"

namespace {
constexpr int kGeneCount = 1 << kGeneBits;
constexpr double kScale = kGeneScale;

const char* program_name = "landscape";

int usage_error(const std::string& message) {
    std::cerr << program_name << ": " << message << " (see --help)" << std::endl;
    return 2;
}

void print_help() {
    std::cout << "Usage: " << program_name << " minimum OBJECTIVE\n"
              << "\n"
              << "Answers questions about the objectives exactly as this program evaluates\n"
              << "them (OBJECTIVE is 0, 1 or 2).\n"
              << "\n"
              << "  minimum OBJECTIVE   the lowest fitness over every gene pair, as one line\n"
              << "                      FITNESS<TAB>PRINTED<TAB>X<TAB>Y: the integer fitness, the\n"
              << "                      value the report prints for it, and the first point\n"
              << "                      (lowest genes) where it is reached\n"
              << "  -h, --help          this text\n"
              << "\n"
              << "Example: " << program_name << " minimum 2" << std::endl;
}

bool parse_objective(const char* text, int& objective) {
    if (std::strlen(text) != 1 || text[0] < '0' || text[0] > '2') {
        return false;
    }
    objective = text[0] - '0';
    return true;
}

// The lowest gene at which term(objective, gene / 10000) is smallest.
int minimising_gene(int objective, double (*term)(int, double)) {
    int best_gene = 0;
    double best_value = term(objective, 0 / kScale);
    for (int gene = 1; gene < kGeneCount; ++gene) {
        const double value = term(objective, gene / kScale);
        if (value < best_value) {
            best_value = value;
            best_gene = gene;
        }
    }
    return best_gene;
}

// Rounding and truncation never decrease with their argument, so the sum of the two terms'
// minima gives the lowest fitness of all gene pairs.
void print_minimum(int objective) {
    int genes[2] = {minimising_gene(objective, objective_x_term),
                    minimising_gene(objective, objective_y_term)};
    welche_funktion = objective;
    const int fitness = target(genes);
    std::cout << fitness << '\t' << fitness / kScale << '\t' << genes[0] / kScale << '\t'
              << genes[1] / kScale << std::endl;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 0) {
        const char* slash = std::strrchr(argv[0], '/');
        program_name = slash ? slash + 1 : argv[0];
    }
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        print_help();
        return 0;
    }
    if (argc < 2) {
        return usage_error("a command is needed: minimum");
    }
    const std::string command = argv[1];
    if (command != "minimum") {
        return usage_error("unknown command '" + command + "', allowed is minimum");
    }
    int objective = 0;
    if (argc != 3 || !parse_objective(argv[2], objective)) {
        return usage_error("minimum needs one OBJECTIVE: 0, 1 or 2");
    }
    print_minimum(objective);
    return 0;
}
