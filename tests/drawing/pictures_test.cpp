// Which pictures an analysis draws: the settings each one overlays, what each gnuplot job gets,
// and the scripts' named values as gnuplot reads them.
#include "pictures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "grid.h"
#include "program_runner.h"

namespace {

// Objective 1 over N x M = {5, 8} x {2, 4}, G = 3; the last setting repeats the first's runs.
// The order by the comparison's rank (n8-m2 best) differs from the order by ERT (n5-m4 first)
// and from the order by the median final value.
const std::vector<Setting> kGrid = {{1, "gaminimize", 5, 2, 3},
                                    {1, "gaminimize", 5, 4, 3},
                                    {1, "gaminimize", 8, 2, 3},
                                    {1, "gaminimize", 8, 4, 3},
                                    {1, "gaminimize_asym", 5, 2, 3}};

// Each with its id, its objective's label, its first step N + M and its budget G (N + M).
std::vector<SettingStanding> standings() {
    const struct {
        double ert;
        double success_rate;
        double final_median;
        std::string same_runs_as;
        double rank_sum;
        Verdict verdict;
    } summaries[] = {{30, 1, 0.3, "", 12, Verdict::not_distinguishable},
                     {20, 1, 0.2, "", 16, Verdict::worse},
                     {40, 0.5, 0.1, "", 10, Verdict::best},
                     {25, 1, 0.4, "", 14, Verdict::not_distinguishable},
                     {30, 1, 0.3, "o1-gaminimize-n5-m2-g3", 12, Verdict::not_distinguishable}};
    std::vector<SettingStanding> standings(kGrid.size());
    for (std::size_t s = 0; s < kGrid.size(); ++s) {
        standings[s].ert = summaries[s].ert;
        standings[s].success_rate = summaries[s].success_rate;
        standings[s].final_median = summaries[s].final_median;
        standings[s].same_runs_as = summaries[s].same_runs_as;
        standings[s].rank_sum = summaries[s].rank_sum;
        standings[s].verdict = summaries[s].verdict;
        standings[s].id = setting_id(kGrid[s]);
        standings[s].objective = std::to_string(kGrid[s].objective);
        standings[s].first_step = kGrid[s].population + kGrid[s].children;
        standings[s].budget = kGrid[s].generations * standings[s].first_step;
        standings[s].target = "0.001";
    }
    return standings;
}

// The names a gnuplot script asks for with named_value("NAME").
std::set<std::string> names_asked_by(const std::string& script) {
    const std::string text = read_file(std::string(STUDY_SCRIPTS_DIR) + "/" + script);
    const std::string call = "named_value(\"";
    std::set<std::string> names;
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at)) {
        at += call.size();
        names.insert(text.substr(at, text.find('"', at) - at));
    }
    return names;
}

std::string value_of(const PictureJob& job, const std::string& name) {
    for (const PictureValue& value : job.values) {
        if (value.name == name) {
            return value.value;
        }
    }
    return "(none)";
}

TEST(PicturesToDraw, EachJobGivesItsScriptExactlyTheValuesItAsksFor) {
    for (long long budget : {0ll, 60ll}) {
        const std::vector<PictureJob> jobs = pictures_to_draw(kGrid, standings(), "0.001", budget);
        std::set<std::string> scripts;
        for (const PictureJob& job : jobs) {
            scripts.insert(job.script);
            std::set<std::string> given;
            for (const PictureValue& value : job.values) {
                EXPECT_TRUE(given.insert(value.name).second) << job.script << " " << value.name;
            }
            EXPECT_EQ(given, names_asked_by(job.script)) << job.script;
            EXPECT_LE(job.values.size(), kMostPictureValues) << job.script;
        }
        EXPECT_EQ(scripts, (std::set<std::string>{"median.gp", "ecdf.gp", "final.gp",
                                                  "ecdf-targets.gp", "ert-target.gp", "budgets.gp",
                                                  "success.gp", "convergence.gp"}));
    }
}

// The curves by rank, the box plots by their median; the repeated runs drawn once, and so
// their program not at all.
TEST(PicturesToDraw, ValuesOfTheGroupAndTheHeatMap) {
    const std::vector<PictureJob> jobs = pictures_to_draw(kGrid, standings(), "0.001", 60);
    ASSERT_EQ(jobs.size(), 8u);
    const PictureJob& median = jobs[0];
    EXPECT_EQ(median.script, "median.gp");
    EXPECT_EQ(median.files,
              (std::vector<std::string>{"median-o1-gaminimize.png", "median-o1-gaminimize.svg"}));
    EXPECT_EQ(value_of(median, "name"), "o1-gaminimize");
    EXPECT_EQ(value_of(median, "caption"), "objective 1, gaminimize");
    EXPECT_EQ(value_of(median, "titles"), "n8-m2-g3 n5-m2-g3 n8-m4-g3 n5-m4-g3");
    EXPECT_EQ(value_of(median, "blocks"), "2 0 3 1");
    EXPECT_EQ(value_of(jobs[1], "titles"), value_of(median, "titles"));
    EXPECT_EQ(jobs[2].script, "final.gp");
    EXPECT_EQ(value_of(jobs[2], "titles"), "n8-m2-g3 n5-m4-g3 n5-m2-g3 n8-m4-g3");
    EXPECT_EQ(value_of(median, "resolution_exponent"), "-8");
    EXPECT_EQ(value_of(median, "xrange"), "7 36");
    EXPECT_EQ(value_of(median, "target"), "0.001");
    EXPECT_EQ(value_of(median, "judged"), "min");
    EXPECT_EQ(value_of(jobs[1], "xrange"), "7 36");
    EXPECT_EQ(jobs[4].files, (std::vector<std::string>{"ert-target-o1-gaminimize.png",
                                                       "ert-target-o1-gaminimize.svg"}));
    const PictureJob& success = jobs[6];
    EXPECT_EQ(success.script, "success.gp");
    EXPECT_EQ(value_of(success, "name"), "success-o1-gaminimize-b60");
    EXPECT_EQ(value_of(success, "length"), "a budget of 60");
    EXPECT_EQ(value_of(success, "populations"), "5 8");
    EXPECT_EQ(value_of(success, "children"), "2 4");
    const PictureJob& convergence = jobs[7];
    EXPECT_EQ(convergence.files.size(), 8u);
    EXPECT_EQ(value_of(convergence, "blocks"), "0 1 2 3");
    EXPECT_EQ(value_of(convergence, "targets"), "0.001 0.001 0.001 0.001");
    EXPECT_EQ(gnuplot_arguments(convergence).back(), "judged=min min min min");
}

// A heat map's cell holds one setting: four settings spanning two N and two M get one, and a
// fifth that shares a cell with one of them (a table's settings named by more than N, M and G)
// leaves the group without one, where it drew two rates over each other.
TEST(SuccessGrids, OneSettingPerCellOrNoHeatMap) {
    const std::vector<Setting> four = {
        {1, "p", 5, 2, 3}, {1, "p", 8, 2, 3}, {1, "p", 5, 4, 3}, {1, "p", 8, 4, 3}};
    std::vector<Setting> five = four;
    five.push_back({1, "p", 5, 2, 3});
    const auto standings_of = [](std::size_t count) {
        std::vector<SettingStanding> standings(count);
        for (std::size_t s = 0; s < count; ++s) {
            standings[s].id = "s" + std::to_string(s);
            standings[s].objective = "1";
        }
        return standings;
    };
    const std::vector<SuccessGrid> grids = success_grids(four, standings_of(4), 0);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0].settings, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_TRUE(success_grids(five, standings_of(5), 0).empty());
}

// Every setting's own picture on the one axis of evaluations of all of them: from the earliest
// point of any (N + M = 7) to the largest budget (3 x 12), whatever its own budget.
TEST(PicturesToDraw, EverySettingsConvergenceOnTheStudysOneRange) {
    std::vector<SettingStanding> many = standings();
    many[3].budget = 240;
    const PictureJob convergence = pictures_to_draw(kGrid, many, "0.001", 0).back();
    ASSERT_EQ(convergence.script, "convergence.gp");
    EXPECT_EQ(value_of(convergence, "xrange"), "7 240");
    EXPECT_EQ(value_of(convergence, "ids"),
              "o1-gaminimize-n5-m2-g3 o1-gaminimize-n5-m4-g3 o1-gaminimize-n8-m2-g3 "
              "o1-gaminimize-n8-m4-g3");
}

// --show: in each group it names settings of, those settings by rank (the box plots by their
// median), the others counted as left out; a group it names none of keeps its best; a setting
// whose continuation is not shown is drawn by itself.
TEST(PictureGroups, ShowChoosesTheSettingsOfTheGroupsItNames) {
    std::vector<Setting> grid = kGrid;
    grid.push_back({2, "gaminimize", 5, 2, 3});
    grid.push_back({1, "gaminimize", 5, 2, 6});
    std::vector<SettingStanding> all = standings();
    for (std::size_t s = all.size(); s < grid.size(); ++s) {
        all.emplace_back();
        all[s].id = setting_id(grid[s]);
        all[s].objective = std::to_string(grid[s].objective);
        all[s].rank_sum = 20;
        all[s].final_median = 1;
        all[s].first_step = 7;
        all[s].budget = 7 * grid[s].generations;
    }
    all[0].continued_by = 6;
    const struct {
        std::vector<std::string> shown;
        std::vector<std::vector<std::size_t>> drawn;  // per group, the drawn setting of each curve
        std::vector<std::size_t> left_out;
        std::vector<std::vector<std::size_t>> finals;
    } cases[] = {
        {{}, {{2, 6, 3, 1}, {5}}, {0, 0}, {{2, 1, 0, 3, 6}, {5}}},
        {{"n5-m4-g3", "o1-gaminimize-n8-m4-g3"}, {{3, 1}, {5}}, {3, 0}, {{1, 3}, {5}}},
        {{"n5-m2-g3"}, {{0}, {5}}, {4, 0}, {{0}, {5}}},
        {{"n5-m2-g3", "n5-m2-g6"}, {{6}, {5}}, {3, 0}, {{0, 6}, {5}}},
        {{"o2-gaminimize-n5-m2-g3"}, {{2, 6, 3, 1}, {5}}, {0, 0}, {{2, 1, 0, 3, 6}, {5}}},
    };
    for (const auto& c : cases) {
        const std::vector<PictureGroup> groups = picture_groups(grid, all, c.shown);
        ASSERT_EQ(groups.size(), 2u);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            std::vector<std::size_t> drawn;
            for (const PictureCurve& curve : groups[g].curves) {
                drawn.push_back(curve.drawn);
            }
            EXPECT_EQ(drawn, c.drawn[g]) << testing::PrintToString(c.shown) << " group " << g;
            EXPECT_EQ(groups[g].curves_left_out, c.left_out[g]) << testing::PrintToString(c.shown);
            EXPECT_EQ(groups[g].finals, c.finals[g]) << testing::PrintToString(c.shown);
        }
    }
}

TEST(ShownRefusal, EveryNameNamesASettingOnceAndAPictureHoldsTenAtMost) {
    std::vector<Setting> grid;
    std::vector<std::string> ids;
    for (long long n = 1; n <= 11; ++n) {
        grid.push_back({0, "gaminimize", n, 1, 5});
        ids.push_back(setting_id(grid.back()));
    }
    grid.push_back({1, "gaminimize", 1, 1, 5});
    ids.push_back(setting_id(grid.back()));
    std::vector<std::string> objectives;
    for (const Setting& setting : grid) {
        objectives.push_back(std::to_string(setting.objective));
    }
    std::vector<std::string> eleven;
    for (long long n = 1; n <= 11; ++n) {
        eleven.push_back("n" + std::to_string(n) + "-m1-g5");
    }
    const struct {
        std::vector<std::string> shown;
        std::string refusal;
    } cases[] = {
        {{}, ""},
        {{"n1-m1-g5"}, ""},
        {{"o0-gaminimize-n3-m1-g5", "n2-m1-g5", "o1-gaminimize-n1-m1-g5"}, ""},
        {{"n1-m1-g6"},
         "--show: 'n1-m1-g6' names no setting; allowed are the settings' names, such as "
         "'o0-gaminimize-n1-m1-g5', or those without their objective and program ('n1-m1-g5')"},
        {{"n1-m1-g5", "n2-m1-g5", "n1-m1-g5"}, "--show: 'n1-m1-g5' is given twice"},
        {{"n1-m1-g5", ""}, "--show: an empty name; give settings' names, comma-separated"},
        {eleven, "--show: 11 settings of o0-gaminimize; a picture shows at most 10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_refusal(grid, ids, objectives, c.shown), c.refusal)
            << testing::PrintToString(c.shown);
    }
    EXPECT_EQ(shown_names("a,b,,c"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_TRUE(shown_names("").empty());
}

// Settings whose runs continue one another share a curve, named by both, at the rank of the
// better; the x axes end at the largest budget drawn.
TEST(PictureGroups, RunsThatContinueShareACurve) {
    const std::vector<Setting> grid = {{1, "gaminimize", 5, 2, 3},
                                       {1, "gaminimize", 5, 2, 6},
                                       {1, "gaminimize", 8, 2, 3},
                                       {1, "gaminimize", 8, 2, 1}};
    std::vector<SettingStanding> standings(4);
    const double ranks[] = {10, 12, 11, 13};
    for (std::size_t s = 0; s < 4; ++s) {
        standings[s].rank_sum = ranks[s];
        standings[s].final_median = 4.0 - s;
        standings[s].id = setting_id(grid[s]);
        standings[s].objective = "1";  // the label the groups are formed from
        standings[s].first_step = grid[s].population + grid[s].children;
        standings[s].budget = grid[s].generations * standings[s].first_step;
    }
    standings[0].continued_by = 1;
    const std::vector<PictureGroup> groups = picture_groups(grid, standings);
    ASSERT_EQ(groups.size(), 1u);
    const PictureGroup& group = groups[0];
    ASSERT_EQ(group.curves.size(), 3u);
    EXPECT_EQ(group.curves[0].drawn, 1u);
    EXPECT_EQ(group.curves[0].members, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(group.curves[0].title, "n5-m2-g3/g6");
    EXPECT_EQ(group.curves[1].title, "n8-m2-g3");
    EXPECT_EQ(group.curves[2].title, "n8-m2-g1");
    EXPECT_EQ(group.largest_budget, 42);
    EXPECT_EQ(group.smallest_step, 7);
    EXPECT_EQ(group.finals, (std::vector<std::size_t>{3, 2, 1, 0}));
}

// What gnuplot prints of lines of gnuplot run after style.gp, one value a line.
std::vector<std::string> printed_by_style(const std::string& lines) {
    const std::string folder = make_temporary_directory();
    write_file(folder + "/show.gp", "load \"style.gp\"\n" + lines);
    ProgramOptions options;
    options.working_directory = folder;
    options.environment = {"GNUPLOT_LIB=" + std::string(STUDY_SCRIPTS_DIR) + ":" +
                           std::string(SHARED_SCRIPTS_DIR)};
    options.arguments = {"gnuplot", folder + "/show.gp"};
    const ProgramRun run = run_program_with_input("/usr/bin/env", "", options);
    remove_tree(folder);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return split_lines(run.err);
}

// The axis of evaluations is logarithmic where it spans two decades; log tics step so far
// that labels of the width given cannot meet (about 7 px a character and 12 between); the key
// takes as many columns as its longest entry lets fit, and a name too long for it keeps its
// beginning and end.
TEST(StyleScripts, EvaluationsAxisTicsAndKey) {
    const std::string long_name(35, 'a');
    const std::vector<std::string> printed = printed_by_style(
        "print evaluations_log(20, 22000), evaluations_log(300, 12000), evaluations_log(0, 9)\n"
        "print tic_mantissas(2500, 14000, 500, 5), ',', tic_decades(2500, 14000, 500, 5)\n"
        "print tic_mantissas(30, 10000, 500, 5), ',', tic_decades(30, 10000, 500, 5)\n"
        "print tic_mantissas(1e-8, 10, 500, 6), ',', tic_decades(1e-8, 10, 500, 6)\n"
        "print tic_mantissas(1e-8, 1e4, 300, 5), ',', tic_decades(1e-8, 1e4, 300, 5)\n"
        "print key_columns(12, 12, 600), key_columns(2, 12, 600), key_columns(5, 60, 600)\n"
        "print key_height(12, 12, 600), key_height(1, 6, 600)\n"
        "print key_title('" +
        long_name + long_name + "')\n");
    ASSERT_EQ(printed.size(), 8u);
    EXPECT_EQ(printed[0], "1 0 0");
    EXPECT_EQ(printed[1], "1 2 3 4 5 6 8 , 1");
    EXPECT_EQ(printed[2], "1 2 5 , 1");
    EXPECT_EQ(printed[3], "1 , 1");
    EXPECT_EQ(printed[4], "1 , 2");
    EXPECT_EQ(printed[5], "3 2 1");
    EXPECT_EQ(printed[6], "72 24");
    EXPECT_EQ(printed[7], std::string(28, 'a') + "..." + std::string(29, 'a'));
}

// gnuplot of the scripts' style.gp: each value comes back as the text given, whatever it holds,
// and a name that no argument gives stops the script.
// A table's names are refused before any work where they cannot name a picture file: a name
// that is not plain, or one whose longest file (convergence-ID.png, ecdf-targets-oO-PROGRAM.png
// or a heat map's success-oO-PROGRAM-bE.png) with its temporary would pass NAME_MAX.
TEST(UnpicturableNames, ANameIsPlainAndShortEnoughForEveryFileOfItsPictures) {
    const std::string too_long =
        " characters is too long for the files of its pictures (244 characters where a file may "
        "have 243); analyse it with --no-pictures";
    const struct {
        std::string id;
        std::string program;
        long long budget;
        std::string error;
    } cases[] = {
        {"a", "cma", 0, ""},
        {std::string(227, 'i'), std::string(223, 'p'), 0, ""},
        {std::string(228, 'i'), "cma", 0, "t.csv: row 7, column setting: a name of 228" + too_long},
        {"a", std::string(224, 'p'), 0, "t.csv: row 7, column program: a name of 224" + too_long},
        {"a", std::string(213, 'p'), 1234567890123, ""},
        {"a", std::string(214, 'p'), 1234567890123,
         "t.csv: row 7, column program: a name of 214" + too_long},
        {"a b", "cma", 0,
         "t.csv: row 7, column setting: 'a b' cannot name a picture file (letters, digits, '.', "
         "'_', '+' "
         "and '-' only); analyse it with --no-pictures"},
    };
    for (const auto& c : cases) {
        ReadTable read;
        read.table.grid = {{1, "cma", 1, 1, 3}, {1, c.program, 1, 1, 3}};
        read.table.settings = {{"first", "1", "0", 0}, {c.id, "1", "0", 0}};
        if (c.budget > 0) {
            read.table.budget = c.budget;
        }
        read.files = {{"t.csv", true}};
        read.first_places = {{0, 2}, {0, 7}};
        EXPECT_EQ(unpicturable_names(read), c.error) << c.id.size() << " " << c.program.size();
    }
}

TEST(NamedValue, GnuplotReadsEachValueAsDataByItsName) {
    const std::string folder = make_temporary_directory();
    write_file(folder + "/show.gp",
               "load \"style.gp\"\n"
               "print named_value(\"id\")\n"
               "print named_value(\"ids\")\n"
               "print named_value(\"hostile\")\n"
               "print named_value(\"missing\")\n");
    ProgramOptions options;
    options.working_directory = folder;
    options.environment = {"GNUPLOT_LIB=" + std::string(STUDY_SCRIPTS_DIR) + ":" +
                           std::string(SHARED_SCRIPTS_DIR)};
    const std::string hostile = "it's \"a\"; system(\"touch ran\") `touch ran` @x a=b";
    options.arguments = {"gnuplot",       "-c",      folder + "/show.gp",
                         "ids=o1-a o1-b", "id=o1-a", "hostile=" + hostile};
    const ProgramRun run = run_program_with_input("/usr/bin/env", "", options);
    EXPECT_EQ(run.exit_status, 1);
    const std::vector<std::string> lines = split_lines(run.err);
    ASSERT_GE(lines.size(), 4u) << run.err;
    EXPECT_EQ(lines[0], "o1-a");
    EXPECT_EQ(lines[1], "o1-a o1-b");
    EXPECT_EQ(lines[2], hostile);
    EXPECT_NE(run.err.find("line 5: array index out of range"), std::string::npos) << run.err;
    EXPECT_FALSE(path_exists(folder + "/ran"));
    remove_tree(folder);
}

}  // namespace
