// The draws of a whole run: how many calls of std::rand a run of the program makes.
#pragma once

// 40 per member for the initial population, then per generation 40 per member's mutation and
// 43 per child (two parents, the crossover point, its mutation); none once the dialogue refuses
// the sizes (n < 0, m < 0, g < 0, or no member but generations).
long long draws_of_run(int n, int m, int g);
