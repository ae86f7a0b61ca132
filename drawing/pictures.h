// The pictures of a summarised study: which settings each one draws, the gnuplot jobs that
// draw them and the plan file that hands those jobs from the summariser to the study.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compare.h"
#include "runs_reading.h"
#include "setting.h"
#include "targets.h"

// The folder of a study's or an analysis's pictures.
inline constexpr std::string_view kPicturesFolder = "pictures";

// What the choice of pictures takes from a setting's summary.
struct SettingStanding {
    double ert = 0;
    double success_rate = 0;
    double final_median = 0;
    double known_minimum = 0;  // what its pictures draw distances above (drawn_reference)
    std::string same_runs_as;  // drawn once, under that setting, when not empty
    std::string id;
    std::string objective;     // its label
    long long first_step = 0;  // the evaluations of its runs' first point
    long long budget = 0;      // the evaluations of its whole runs
    double rank_sum = 0;       // of its comparison with the best: the verdict's order
    Verdict verdict = Verdict::best;
    // How its pictures' distances read, for the scripts' labels (judged_word), and where its
    // target stands among them.
    std::string judged = "min";
    std::string target;
    // A setting of the same objective, program, N and M with more generations whose runs
    // begin with exactly this one's (index into the grid), or -1: drawn on that one's curve.
    long long continued_by = -1;
};

// At most this many settings share a picture; the rest are left out, and the picture says so.
inline constexpr std::size_t kMostSettingsInAPicture = 10;

// The settings of one objective and program that its pictures overlay, each set of identical
// runs once: those that shown names (--show) where it names any of the group, else all of it.
// The curves (median, ECDF) by the comparison's rank, best first: a setting whose runs another
// one drawn continues is drawn on that one's curve, which is named by both and ends where each
// of them ends; at most kMostSettingsInAPicture curves. The box plots of the final value by
// their median final value, lowest first, at most kMostSettingsInAPicture.
struct PictureCurve {
    std::size_t drawn = 0;  // the setting whose data draw the curve (index into the grid)
    std::vector<std::size_t> members;  // the settings on it, fewest generations first
    std::string title;                 // the members' name without oO-PROGRAM: n50-m100-g20/g40
};
struct PictureGroup {
    std::string name;  // oO-PROGRAM
    std::vector<PictureCurve> curves;
    std::size_t curves_left_out = 0;  // settings on no curve
    std::vector<std::size_t> finals;  // the box plots' settings, lowest median final first
    std::size_t finals_left_out = 0;
    long long smallest_step = 0;   // the least first step drawn, where the ECDF's axis starts
    long long largest_budget = 0;  // the most evaluations a curve runs, where the x axes end
};
// The names of the objectives in the pictures' files, per setting: their labels where every
// label is a whole number as a study writes it (0, 1, 2), else 0, 1, ... in the order the
// labels first come, so that a label of any text names no file and two labels never one name.
std::vector<std::string> objective_file_codes(const std::vector<std::string>& labels);

std::vector<PictureGroup> picture_groups(const std::vector<Setting>& settings,
                                         const std::vector<SettingStanding>& standings,
                                         const std::vector<std::string>& shown = {});

// A setting's id without the name of its objective and program that it begins with:
// n50-m100-g40 (an id that does not begin with it, as in a table of another algorithm, stays
// whole). objective: its label.
std::string short_name(const std::string& id, const std::string& objective,
                       const std::string& program);

// The names of --show: the settings whose curves and box plots the pictures of their objective
// and program draw, each by its id (o1-gaminimize-n10-m50-g40) or by its short name, which
// names it in every objective and program that has it (n10-m50-g40).
std::vector<std::string> shown_names(const std::string& list);

// "" when every name of shown names a setting (ids: the settings' ids, in grid order), none
// comes twice and no objective and program gets more than kMostSettingsInAPicture; else the
// line that says which name is wrong and what is allowed.
std::string shown_refusal(const std::vector<Setting>& settings, const std::vector<std::string>& ids,
                          const std::vector<std::string>& objectives,
                          const std::vector<std::string>& shown);

// Settings that differ only in N and M (and G, under a budget: success-oO-PROGRAM-bE) and
// span at least two of each: one success heat map, which marks the best and those not
// distinguishable from it; a setting whose runs repeat another's is left out, and where two
// settings would share a cell there is none. budget: the study's --budget, 0 without.
struct SuccessGrid {
    std::string name;  // success-oO-PROGRAM-gG or -bE
    std::vector<long long> populations;
    std::vector<long long> children;
    std::vector<std::size_t> settings;  // indices into the grid
};
std::vector<SuccessGrid> success_grids(const std::vector<Setting>& settings,
                                       const std::vector<SettingStanding>& standings,
                                       long long budget);

// A value of a gnuplot script, given to it as the argument NAME=VALUE and read by its name
// (style.gp's named_value): data, never gnuplot code.
struct PictureValue {
    std::string name;   // no '='
    std::string value;  // no line end; a list of settings' words is blank-separated
};

// gnuplot -c gives a script at most nine arguments and drops the rest.
inline constexpr std::size_t kMostPictureValues = 9;

// One gnuplot script's run: its values and the files it draws, beside its data, from where
// the study moves them into pictures/.
struct PictureJob {
    std::string script;
    std::vector<PictureValue> values;
    std::vector<std::string> files;
};

// The pictures of a summarised study: the overlays of each picture group (median, ecdf, final,
// ecdf-targets, ert-target, budgets), the heat maps, and each setting's convergence band (each
// set of identical runs once). The data files come from the summariser: convergence.dat,
// ecdf.dat and ecdf-targets.dat (a block per setting, in grid order, each to its own budget),
// ends-oO-PROGRAM.dat (where each curve's settings end), final-oO-PROGRAM.dat,
// ert-target-oO-PROGRAM.dat and budgets-oO-PROGRAM.dat (a block per curve), success-*.dat.
std::vector<PictureJob> pictures_to_draw(const std::vector<Setting>& settings,
                                         const std::vector<SettingStanding>& standings,
                                         const std::string& target_text, long long budget,
                                         const std::vector<std::string>& shown = {});

// The job's values as gnuplot's arguments after its script, NAME=VALUE each.
std::vector<std::string> gnuplot_arguments(const PictureJob& job);

// Whether every setting's id and program can name a picture file, plain and short enough for
// the longest file of its pictures and that file's temporary: "" when they can, else the line
// that names the row and column of the first that cannot.
std::string unpicturable_names(const ReadTable& read);
