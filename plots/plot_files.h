// The plot command's picture files: which generations they show, under which objective, joining
// animations, and putting a plot's pictures into place together.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "picture_files.h"

// The generations a plot shows, k standing for the population after generation k (0: the
// initial population, when no generation was run): the first, a middle and the last as
// pictures, each once, and up to `cap` (at least 2) evenly spaced ones in the animation,
// the first and the last always among them; and the population files these are, ascending
// (generation_<k-1>, or generation_0 for k = 0).
struct DrawnGenerations {
    std::vector<long> snapshots, frames, files;
};
DrawnGenerations drawn_generations(long generations, long cap);

// The population file that picture k shows: generation_<k-1>, or generation_0 for k = 0.
long file_of_picture(long k);

// The animation's frames in pieces that gnuplot draws side by side: about ten frames each, at
// most `most` pieces (at least 1), in order, of nearly equal length.
std::vector<std::vector<long>> animation_pieces(const std::vector<long>& frames, long most);

// What a plot draws under, and what it tells about it.
struct ObjectiveChoice {
    int objective = 0;
    std::string program = "gaminimize";
    int found_objective = -1;   // -1 where the data cannot tell
    std::string found_program;  // "" where the data cannot tell, or need not (objectives 0, 1)
    std::vector<std::string> notes;
};

// The choice from `found`, the objectives and programs (gaminimize or gaminimize_asym) under
// which avfitness line 1 is the mean fitness of generation_0, and from the options (-1 and ""
// when not given), which win over the data with a warning where they contradict it.
ObjectiveChoice choose_objective(long generations,
                                 const std::vector<std::pair<int, std::string>>& found,
                                 int objective_option, const std::string& program_option);

// One animation from pieces of one size whose frames (after the first piece's) carry their own
// colour tables: the first piece's header and loop block, every piece's frames in order, one
// trailer. False with the reason, naming the piece by its place (1-based), otherwise.
bool join_gif_pieces(const std::vector<std::string>& pieces, std::string& joined,
                     std::string& error);

// Joins the pieces in the files `paths` (see join_gif_pieces) into the file `output`. False with
// the reason otherwise: a piece that cannot be read, a full disk (gnuplot says nothing when it
// cannot write a piece whole), pieces that do not join, or the output that cannot be written.
bool join_gif_files(const std::string& output, const std::vector<std::string>& paths,
                    std::string& error);

// Puts the files `names` of folder `from` into folder `to` (created when missing), all or none:
// each is checked to be complete and copied to a temporary in `to`, and only when every copy is
// whole are they renamed over their names. Then the pictures of an earlier plot that are not
// among them (fitness.png, fitness.svg, evolution.gif, population_<k>.png) are removed from
// `to`. A failure leaves `to` as it was (unless a rename fails, which a full disk does not
// cause) and `error` names the file and the cause, for example "cannot write fitness.png: No
// space left on device".
bool publish_files(const std::string& from, const std::string& to,
                   const std::vector<std::string>& names, std::string& error);
