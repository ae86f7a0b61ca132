// Reads the progress report that a program prints for one run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The three statistics lines of one generation, as printed.
struct GenerationLine {
    std::string_view mean;
    std::string_view x;
    std::string_view y;
    std::string_view best;
    double best_value = 0;
};

// Fills one entry per generation from a whole report (dialogue included) of a run of
// `generations` generations; on a report of another shape returns false and says why.
bool parse_report(std::string_view report, int generations, std::vector<GenerationLine>& lines,
                  std::string& error);
