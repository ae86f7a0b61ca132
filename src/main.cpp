#include "main.h"

#include <cmath>
#include <csignal>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

#include "operators.h"

int welche_funktion = 0;

namespace {
constexpr int kPresetPopulation = 200;
constexpr int kPresetOffspring = 100;
constexpr int kPresetGenerations = 40;
constexpr long long kLargestCount = 2147483647;
// The one constant in which the two programs differ, set by the build.
constexpr double kObjective2XRoot = OBJECTIVE2_X_ROOT;

// Each objective is the sum of an x term and a y term, so its minimum over the gene grid is
// the sum of the terms' minima; the terms are kept apart for that.

// 2 + x/3 sin(3 pi/105 x) + y/3 cos(6 pi/105 y), in this order of operations.
double objective_0_x_term(double x) {
    const double a = x / 3;
    const double s = std::sin(x * 0.08975979010256552);
    return s * a + 2;
}

double objective_0_y_term(double y) {
    const double b = y / 3;
    const double t = std::cos(y * 0.17951958020513104);
    return t * b;
}

double objective_1_term(double coordinate) {
    return (coordinate - 50) * (coordinate - 50);
}

double objective_2_x_term(double x) {
    double p = (x - kObjective2XRoot) * (x - 75);
    p = p * (x - 50);
    return p * (x - 50);
}

double objective_2_y_term(double y) {
    double q = (y - 25) * (y - 75);
    q = q * (y - 50);
    return q * (y - 50);
}

// The y term is added to the x term; objective 2 alone is not scaled.
int fitness_of(int objective, double x_term, double y_term) {
    if (objective == 2) {
        return static_cast<int>(x_term + y_term);
    }
    return static_cast<int>((y_term + x_term) * kGeneScale);
}

void print_menu() {
    std::cout << "Welche Funktion soll minimiert werden?" << std::endl
              << "0:  2+x/3*sin((3*PI)/105 * x) + y/3*cos((6*PI)/105 * y)" << std::endl
              << "1:  (x-50.)*(x-50.) + (y-50.)*(y-50.)" << std::endl
              << "2:  (x-25.)*(x-75.)*(x-50.)*(x-50.)+(y-25.)*(y-75.)*(y-50.)*(y-50.)" << std::endl
              << "3: Abbrechen" << std::endl;
}

// Reads a whole number; on failure the variable keeps its value and std::cin stays failed,
// so every later read fails too. libstdc++ would store 0 or a limit on failure, hence the copy.
void read_number(int& variable) {
    int value = 0;
    if (std::cin >> value) {
        variable = value;
    }
}

void refuse(const char* parameter, long long value, const char* limit) {
    std::cerr << "Fehler: " << parameter << " ist " << value << ", erlaubt ist " << limit
              << ". Beende." << std::endl;
}

// The run divides by N and draws parents modulo N, and the tables hold N + M entries.
bool parameters_refused(int n, int m, int g) {
    if (n < 0) {
        refuse("Groesse der Population", n, "mindestens 0");
    } else if (m < 0) {
        refuse("Anzahl der generierten Kinder pro Durchlauf", m, "mindestens 0");
    } else if (g < 0) {
        refuse("Anzahl der berechneten Generationen", g, "mindestens 0");
    } else if (n == 0 && g >= 1) {
        refuse("Groesse der Population", n, "mindestens 1, wenn Generationen berechnet werden");
    } else if (static_cast<long long>(n) + m > kLargestCount) {
        refuse("Groesse der Population plus Anzahl der Kinder", static_cast<long long>(n) + m,
               "hoechstens 2147483647");
    } else {
        return false;
    }
    return true;
}

std::string generation_file_name(int generation) {
    std::ostringstream name;
    name << kDataFolder << "generation_" << generation;
    return name.str();
}

// Fitness entries 0..n-1 for the members and n..n+m-1 for the children, ranks numbered alike.
void evaluate_candidates(int** population, int n, int** offspring, int m, int* fitness,
                         int* ranks) {
    for (int i = 0; i < n; ++i) {
        fitness[i] = target(population[i]);
        ranks[i] = i;
    }
    for (int j = 0; j < m; ++j) {
        fitness[n + j] = target(offspring[j]);
        ranks[n + j] = n + j;
    }
}

// value as the stream would print it by default, without the stream's slow conversion.
std::string number_text(double value) {
    char text[kNumberLength];
    return std::string(text, format_number(text, value));
}

void print_statistics(double mean, const int* best, int best_fitness) {
    std::cout << "   Durchschnittliche Fitness: " << number_text(mean) << std::endl
              << "   Bestes Individuum:          ( " << number_text(best[0] / kGeneScale) << ", "
              << number_text(best[1] / kGeneScale) << ")" << std::endl
              << "      Dessen Fitness:         " << number_text(best_fitness / kGeneScale)
              << std::endl;
}

// The g generation cycles with their report, then the last population and the history file.
void search(int** population, int n, int** offspring, int m, int* fitness, int* ranks,
            double* history, int g) {
    for (int generation = 0; generation < g; ++generation) {
        generation_cycle(generation, population, n, offspring, m, fitness, ranks, history);
    }
    population_speichern(population, n, generation_file_name(g));
    vektor_speichern(history, g, std::string(kDataFolder) + "avfitness");
}

void release_individuals(int** individuals, int count) {
    if (individuals == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        delete[] individuals[i];
    }
    delete[] individuals;
}

// count pointers, each to its own Individual of two genes; nullptr, with nothing kept, when
// storage runs out.
int** allocate_individuals(int count) {
    int** individuals = new (std::nothrow) int*[count];
    if (individuals == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        individuals[i] = new (std::nothrow) int[2];
        if (individuals[i] == nullptr) {
            release_individuals(individuals, i);
            return nullptr;
        }
    }
    return individuals;
}

// The run storage, obtained part by part until one cannot be had; whatever was obtained is
// released when the holder goes, the offspring first. The parts are the plain arrays that the
// operators receive.
struct RunStorage {
    int** population = nullptr;
    int** offspring = nullptr;
    int* fitness = nullptr;
    int* ranks = nullptr;
    double* history = nullptr;
    int n;
    int m;

    RunStorage(int n, int m, int g) : n(n), m(m) {
        population = allocate_individuals(n);
        if (population == nullptr) {
            return;
        }
        offspring = allocate_individuals(m);
        if (offspring == nullptr) {
            return;
        }
        fitness = new (std::nothrow) int[n + m];
        if (fitness == nullptr) {
            return;
        }
        ranks = new (std::nothrow) int[n + m];
        if (ranks == nullptr) {
            return;
        }
        history = new (std::nothrow) double[g];
    }
    ~RunStorage() {
        release_individuals(offspring, m);
        release_individuals(population, n);
        delete[] fitness;
        delete[] ranks;
        delete[] history;
    }
    RunStorage(const RunStorage&) = delete;
    RunStorage& operator=(const RunStorage&) = delete;

    bool complete() const {
        return history != nullptr;
    }
};

void read_parameters(int& n, int& m, int& g) {
    std::cout << std::endl << "Groesse der Population? ";
    read_number(n);
    std::cout << "Anzahl der generierten Kinder pro Durchlauf? ";
    read_number(m);
    std::cout << "Anzahl der berechneten Generationen? ";
    read_number(g);
}

// Allocates the run storage, creates the initial population, searches and releases it all;
// false when some storage could not be obtained.
bool run_with_storage(int n, int m, int g) {
    RunStorage storage(n, m, g);
    if (!storage.complete()) {
        return false;
    }
    erzeuge_adam_und_eva(storage.population, n);
    bool searched = true;
    try {
        search(storage.population, n, storage.offspring, m, storage.fitness, storage.ranks,
               storage.history, g);
    } catch (const std::bad_alloc&) {
        searched = false;  // the selection's buffer
    }
    selektion_freigeben();
    return searched;
}
}  // namespace

void breed_and_select(int** population, int n, int** offspring, int m, int* fitness, int* ranks) {
    erzeuge_naechste_generation(population, n, offspring, m);
    evaluate_candidates(population, n, offspring, m, fitness, ranks);
    selektion(population, n, offspring, m, fitness, ranks);
}

void generation_cycle(int generation, int** population, int n, int** offspring, int m, int* fitness,
                      int* ranks, double* history) {
    std::cout << "Erzeuge Generation No. " << generation + 1 << "..." << std::endl;
    breed_and_select(population, n, offspring, m, fitness, ranks);
    population_speichern(population, n, generation_file_name(generation));
    history[generation] = mean_fitness(fitness, n);
    print_statistics(history[generation], population[0], fitness[0]);
}

double mean_fitness(const int* fitness, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += fitness[i] / kGeneScale;
    }
    return sum / n;
}

double objective_x_term(int objective, double x) {
    if (objective == 1) {
        return objective_1_term(x);
    }
    if (objective == 2) {
        return objective_2_x_term(x);
    }
    return objective_0_x_term(x);
}

double objective_y_term(int objective, double y) {
    if (objective == 1) {
        return objective_1_term(y);
    }
    if (objective == 2) {
        return objective_2_y_term(y);
    }
    return objective_0_y_term(y);
}

int fitness_of_terms(int objective, double x_term, double y_term) {
    return fitness_of(objective == 1 || objective == 2 ? objective : 0, x_term, y_term);
}

int target(int* individual) {
    const double x = individual[0] / kGeneScale;
    const double y = individual[1] / kGeneScale;
    if (welche_funktion == 1) {
        return fitness_of(1, objective_1_term(x), objective_1_term(y));
    }
    if (welche_funktion == 2) {
        return fitness_of(2, objective_2_x_term(x), objective_2_y_term(y));
    }
    return fitness_of(0, objective_0_x_term(x), objective_0_y_term(y));
}

int run_program() {
    // A reader that goes away, or a file grown too large, is a write that failed: the run goes
    // on and the data files stay whole.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    print_menu();
    read_number(welche_funktion);
    if (welche_funktion != 0 && welche_funktion != 1 && welche_funktion != 2) {
        std::cout << "Abbruch durch Benutzer, Beende." << std::endl;
        return 0;
    }
    int n = kPresetPopulation;
    int m = kPresetOffspring;
    int g = kPresetGenerations;
    read_parameters(n, m, g);
    if (parameters_refused(n, m, g)) {
        return 1;
    }
    std::cout << "Starte Berechnung..." << std::endl << std::endl;
    init_operators();
    if (!run_with_storage(n, m, g)) {
        std::cerr << "Fehler: nicht genug Speicher fuer N = " << n << ", M = " << m << ", G = " << g
                  << ". Beende." << std::endl;
        return 1;
    }
    std::cin.get();
    return 0;
}
