#include "scripted_draws.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
std::vector<int> scripted;
std::size_t next_draw = 0;
int seeds = 0;
unsigned seed = 0;
std::time_t clock_value = 0;
int clock_calls = 0;
}  // namespace

void script_draws(const std::vector<int>& draws) {
    scripted = draws;
    next_draw = 0;
    seeds = 0;
    seed = 0;
    clock_calls = 0;
}

int draws_taken() {
    return static_cast<int>(next_draw);
}

int seed_calls() {
    return seeds;
}

unsigned last_seed() {
    return seed;
}

void set_clock(std::time_t now) {
    clock_value = now;
}

int clock_reads() {
    return clock_calls;
}

// These definitions take the place of the C library's for the whole test executable.
// A draw beyond the script means the code under test draws more than the test expects.
extern "C" int rand() noexcept {
    if (next_draw >= scripted.size()) {
        ADD_FAILURE() << "draw " << next_draw + 1 << " taken, but only " << scripted.size()
                      << " scripted";
        ++next_draw;
        return 0;
    }
    return scripted[next_draw++];
}

extern "C" void srand(unsigned value) noexcept {
    ++seeds;
    seed = value;
}

extern "C" std::time_t time(std::time_t* result) noexcept {
    ++clock_calls;
    if (result != nullptr) {
        *result = clock_value;
    }
    return clock_value;
}
