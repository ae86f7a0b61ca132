// One run's data files, read once each into memory, and whether they belong to one run. A run
// writes its files one by one, so a folder read while another run writes it can mix two runs;
// everything drawn comes from one such snapshot, after it has been checked.
#pragma once

#include <string>
#include <vector>

#include "population_file.h"

// The fitness of a gene pair as this program computes it.
int fitness_at(int objective, int x_gene, int y_gene);

// Whether this program can print `mean` as the mean fitness of the points under `objective`,
// whichever gene each coordinate stands for.
bool mean_possible(int objective, const std::vector<Point>& points, double mean);

// avfitness and generation_0 ... generation_G as read, G being the lines of avfitness.
struct RunSnapshot {
    std::string history;
    std::vector<std::string> populations;
    long left_out = 0;       // files generation_<k>, k > G, of an earlier, longer run
    long last_left_out = 0;  // the highest such k
};

// Reads the run in `folder`: avfitness, one number per line, then every population file it
// implies, each line one the program writes and generation_0 not empty. On the first fault
// returns false and says what and where, naming the file as folder + "/" + name.
bool read_run(const std::string& folder, RunSnapshot& run, std::string& error);

// Reads a copy that write_run made, without checking its lines again.
bool read_copy(const std::string& folder, RunSnapshot& run, std::string& error);

// Writes the files of the snapshot into `folder` under their own names.
bool write_run(const RunSnapshot& run, const std::string& folder, std::string& error);

// The lines of avfitness, without their line ends.
std::vector<std::string> history_lines(const RunSnapshot& run);

// The name of the first file that is not of the run that wrote avfitness, as seen under
// `objective` of this program, or "" when all are: generation_g, in order, when its number of
// lines differs from generation_0's or its mean fitness cannot be the one avfitness line g + 1
// shows; generation_G when it differs from generation_{G-1}, whose copy it is.
std::string first_foreign_file(int objective, const RunSnapshot& run);

// The fitness of the first (best) point of generation_g for every g drawn in the fitness
// picture: 0 to G - 1, or only 0 when no generation was run.
std::vector<int> best_of_generations(int objective, const RunSnapshot& run);

// The table that the fitness picture draws, one line per generation: the generation (0 when
// none was run), its best, the best so far and the mean (NaN without a generation run), the
// same three above the known minimum `lowest` (0 at it), the lowest decade of the log axis and
// the known minimum. That decade is the one of the smallest value above the minimum (10^-4,
// the fitness resolution, when there is none); the log axis draws 0 a decade below it.
std::string fitness_series(const std::vector<int>& best, const std::vector<std::string>& means,
                           int lowest);
