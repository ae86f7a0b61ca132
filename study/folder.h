// The study folder: where each run's report lies and which runs are still to do.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "grid.h"

struct SeedRange {
    long long first = 0;
    long long last = 0;
};

// The seeds of one setting whose report is missing, empty, cut or unreadable.
struct MissingRuns {
    std::size_t setting = 0;  // index into the grid
    std::vector<SeedRange> seeds;
    long long count = 0;
};

// Where a report lies: FOLDER/runs/SETTING/SEED.
std::string report_path(const std::string& folder, const Setting& setting, long long seed);

// Whether the file holds the whole report of a run of the setting.
bool report_is_whole(const std::string& path, const Setting& setting);

// Every run of the grid that has no whole report under FOLDER/runs.
std::vector<MissingRuns> runs_to_do(const std::string& folder, const std::vector<Setting>& settings,
                                    long long first, long long last);

long long count_runs(const std::vector<MissingRuns>& missing);
