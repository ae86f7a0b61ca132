// The driver: dialogue, run storage, objective functions and the generation cycle.
#pragma once

// Objective chosen in the dialogue: 1 and 2 select those objectives, anything else objective 0.
extern int welche_funktion;

// Fitness of one Individual under the chosen objective: the value truncated toward zero,
// scaled by 10000 for objectives 0 and 1.
int target(int* individual);

// The whole program from the menu to the final key; returns the exit status.
int run_program();
