// Evolution operators: the random source, variation, survivor selection and the data files.
// An Individual is an array of two genes (x, y); populations are arrays of pointers to them.
#pragma once

// Seeds the C library's generator once with the current time in whole seconds.
void init_operators();

// Gives both genes of one Individual fresh random values; takes exactly 40 draws.
void erzeuge_individuum(int* individual);

// Fills population members 0..n-1 in order with erzeuge_individuum; nothing for n <= 0.
void erzeuge_adam_und_eva(int** population, int n);
