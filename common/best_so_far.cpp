#include "best_so_far.h"

std::vector<std::size_t> best_so_far_indices(const std::vector<double>& values) {
    std::vector<std::size_t> indices;
    for (std::size_t g = 0; g < values.size(); ++g) {
        indices.push_back(g == 0 || values[g] < values[indices.back()] ? g : indices.back());
    }
    return indices;
}
