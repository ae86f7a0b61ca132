// The pictures of an analysis: what their choice takes from the summary, the data files they
// are drawn from and the jobs that draw them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis.h"
#include "pictures.h"
#include "result_tables.h"

// How the distances a picture draws read, as the scripts' labels take it: "min" (above a known
// minimum), "max" (below a known maximum), "abs-min" or "abs-max" (from the best reached where
// no optimum is known).
std::string judged_word(const Judging& judging);

// Where the target stands among the distances the pictures draw: the target itself above a
// known optimum (as text gives it), else its distance from the best reached.
std::string drawn_target(const SettingFacts& facts, double target, const std::string& text);

// What the choice of pictures needs of each setting, from the summary just made.
std::vector<SettingStanding> standings_of(const RunsTable& table,
                                          const std::vector<SummaryRow>& conclusions);

// The values a picture of a group takes, each as its script names it: the group's name, its
// caption, the log scales' resolution_exponent, the x axis' range ("FIRST LAST"), the curves'
// left_out, titles and blocks (of the shared data of every setting), the target as given or
// where it stands among the distances drawn (target_line, as "target"), how those read
// (judged); or the box plots' left_out and titles.
enum class GroupValue {
    name,
    caption,
    resolution_exponent,
    xrange,
    curves_left_out,
    curve_titles,
    blocks,
    target,
    target_line,
    judged,
    finals_left_out,
    final_titles
};

// One kind of picture that every picture group (an objective and program) has. Its script
// draws STEM-NAME.png and .svg (STEM the script's name without .gp) from the values it takes,
// in their order, and from the group's data file DATA-NAME.dat, which write_data writes (none
// where data is empty), beside the shared data of every setting (convergence.dat, ecdf.dat,
// ecdf-targets.dat). A new picture of the groups is its script and one entry here.
struct GroupPicture {
    std::string_view script;
    std::vector<GroupValue> values;
    std::string_view data;
    std::string (*write_data)(const RunsTable& table, const Analysis& analysis,
                              const PictureGroup& group);
};
const std::vector<GroupPicture>& group_pictures();

// The data files of the pictures, in folder; shown: the settings --show names.
std::vector<AnalysisFile> plot_data_files(const std::string& folder, const RunsTable& table,
                                          const Analysis& analysis,
                                          const std::vector<SettingStanding>& standings,
                                          const std::vector<std::string>& shown = {});

// The gnuplot jobs that draw the pictures from the data files.
std::vector<PictureJob> picture_jobs(const RunsTable& table,
                                     const std::vector<SettingStanding>& standings,
                                     const std::vector<std::string>& shown = {});

// The critical-difference picture of the programs compared as programs (--compare programs),
// critical-difference.gp's data: a block of each program by mean rank (mean rank, the row of
// its label below the axis, its name), then a block of the bars joining those not
// distinguishable (lowest and highest mean rank of each largest run of programs, by mean rank,
// whose first and last have p of at least 0.05, the row of the bar above the axis); tab
// separated, so that names reach gnuplot as data.
inline constexpr std::string_view kCriticalDifference = "critical-difference";
std::string critical_difference_data(const ProgramComparison& programs);

// The pictures of an analysis: their data files, in a folder, and the jobs that draw them (the
// critical difference of the programs before each setting's convergence, where the analysis
// compares programs).
struct PicturePlan {
    std::vector<AnalysisFile> data;
    std::vector<PictureJob> jobs;
};
PicturePlan plan_pictures(const std::string& folder, const RunsTable& table,
                          const Analysis& analysis, const std::vector<std::string>& shown = {});
