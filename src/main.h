// The driver: dialogue, run storage, objective functions and the generation cycle.
#pragma once

#include "constants.h"

// Objective chosen in the dialogue: 1 and 2 select those objectives, anything else objective 0.
extern int welche_funktion;

// Fitness of one Individual under the chosen objective: the value truncated toward zero,
// scaled by 10000 for objectives 0 and 1.
int target(int* individual);

// The objective's x term at x and y term at y (objective as for welche_funktion); the fitness
// of a point is fitness_of_terms of its two terms, so each term can be minimised on its own.
double objective_x_term(int objective, double x);
double objective_y_term(int objective, double y);
int fitness_of_terms(int objective, double x_term, double y_term);

// Offspring, evaluation of members then children, and selection of the best n, best first.
void breed_and_select(int** population, int n, int** offspring, int m, int* fitness, int* ranks);

// The mean printed for a generation: each of the first n fitness values divided by 10000 is
// added in order, and the sum divided by n.
double mean_fitness(const int* fitness, int n);

// Generation `generation` (0-based): header, breed_and_select, its population file, the
// statistics lines and history[generation].
void generation_cycle(int generation, int** population, int n, int** offspring, int m, int* fitness,
                      int* ranks, double* history);

// The whole program from the menu to the final key; returns the exit status.
int run_program();
