// A scripted random source: linked into a test executable, it replaces the C library's
// rand, srand and time, so tests decide every draw and the clock.
#pragma once

#include <ctime>
#include <vector>

// Later draws return these values in order; a draw beyond them fails the test and returns
// 0. Resets all counters.
void script_draws(const std::vector<int>& draws);
// Draws taken since the last script_draws.
int draws_taken();
// srand calls since the last script_draws, and the seed of the last one.
int seed_calls();
unsigned last_seed();
// What time() returns, and how often it was called since the last script_draws.
void set_clock(std::time_t now);
int clock_reads();
