// The best-so-far rule that the plot's fitness picture and the study's statistics share.
#pragma once

#include <cstddef>
#include <vector>

// For every generation, the index of the lowest value up to it (the first of equal ones): the
// best-so-far of a run whose best of each generation are `values`.
std::vector<std::size_t> best_so_far_indices(const std::vector<double>& values);
