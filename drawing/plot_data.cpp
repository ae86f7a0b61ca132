/*
 * Turns a summarised table of runs into the text of gnuplot data files and the jobs that draw from
 * them. plan_pictures ties the steps together: standings_of condenses the settings once, and the
 * same standings then go to plot_data_files and to picture_jobs, so that the groups and names of
 * both rest on the same facts. One index means the same setting in the table's grid, settings and
 * results, in the conclusions, the ladders and the standings. Nothing is written to disk here: a
 * file is a path with its text, returned to the caller.
 */
#include "plot_data.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "race_picture.h"
#include "texts.h"

namespace {

// Whether the runs of later begin with exactly those of earlier: the same objective, program,
// N and M, and each run of earlier a beginning of later's (curves.h's continues).
bool continues_runs(const RunsTable& table, std::size_t earlier, std::size_t later) {
    const Setting& a = table.grid[earlier];
    const Setting& b = table.grid[later];
    // The runs themselves are compared only once these four agree, since && stops at the first
    // difference.
    return table.settings[earlier].objective == table.settings[later].objective &&
           a.program == b.program && a.population == b.population && a.children == b.children &&
           continues(table.results[earlier].runs, table.results[later].runs);
}

}  // namespace

// The two parts combine freely: absolute with maximise gives "abs-max", neither of them gives
// "min".
std::string judged_word(const Judging& judging) {
    return std::string(judging.absolute ? "abs-" : "") + (judging.maximise ? "max" : "min");
}

std::string drawn_target(const SettingFacts& facts, double target, const std::string& text) {
    // Above a known optimum the text passes through as given; going through the double and
    // format_value could change its digits.
    if (!facts.judging.absolute) {
        return text;
    }
    // The reference taken off here is the one the data files take off each best-so-far, so the
    // target and the curves are measured from the same zero.
    return format_value(judged_target(facts, target) - drawn_reference(facts));
}

std::vector<SettingStanding> standings_of(const RunsTable& table,
                                          const std::vector<SummaryRow>& conclusions) {
    std::vector<SettingStanding> standings;
    for (std::size_t s = 0; s < table.settings.size(); ++s) {
        // conclusions must hold one row per setting, in the table's order; the row is found by
        // position, not by id.
        const SummaryRow& c = conclusions[s];
        const SettingRuns& runs = table.results[s].runs;
        const SettingFacts& facts = table.settings[s];
        // The values are matched to SettingStanding's fields by position. Several neighbours share
        // a type, so a field moved or added there has to be moved or added here too, or the values
        // land in the wrong fields without an error. continued_by starts at -1 because finding it
        // needs the budgets of all standings, which the loop below has.
        standings.push_back({c.summary.ert, c.summary.success_rate, c.summary.final_median,
                             drawn_reference(facts), c.same_runs_as, facts.id, facts.objective,
                             setting_points(runs).front(), budget_of(runs), c.comparison.rank_sum,
                             c.comparison.verdict, judged_word(facts.judging),
                             drawn_target(facts, table.target, table.target_text), -1});
    }
    // Links each setting to the longest one that continues it. With a budget of 1000 continued by
    // settings of 2000 and 4000, the first is taken at 2000 and then replaced by 4000, so it
    // points straight at the end of the chain. On equal budgets the earlier index stays. Settings
    // that repeat another's runs are neither linked nor linked to, since they are drawn under that
    // other setting.
    for (std::size_t s = 0; s < standings.size(); ++s) {
        for (std::size_t later = 0; later < standings.size(); ++later) {
            const long long best = standings[s].continued_by;
            // best is used as an index only when it is not -1. Testing this before continues_runs
            // also spares comparing runs that could not win.
            const bool longer = best < 0 || standings[later].budget > standings[best].budget;
            if (standings[s].same_runs_as.empty() && standings[later].same_runs_as.empty() &&
                longer && continues_runs(table, s, later)) {
                standings[s].continued_by = static_cast<long long>(later);
            }
        }
    }
    return standings;
}

namespace {

// Of every run, best-so-far minus the known minimum, from the runs' values at one evaluation.
std::vector<double> distances_of(const std::vector<double>& values, double known_minimum) {
    std::vector<double> distances;
    for (double value : values) {
        // A value slightly below the known minimum, as rounding can give, counts as 0. No distance
        // is negative, and final_rows relies on this when it counts exact zeros.
        distances.push_back(std::max(0.0, value - known_minimum));
    }
    return distances;
}

// Of every run, its final best-so-far minus what the setting's pictures draw distances above.
std::vector<double> final_distances(const SettingRuns& runs, double reference) {
    std::vector<double> finals;
    for (const Run& run : runs.runs) {
        // back() needs every run to hold at least one best-so-far value.
        finals.push_back(run.best_so_far.back());
    }
    return distances_of(finals, reference);
}

// A value for gnuplot: NaN (which it leaves out) for infinity.
std::string finite_or_nan(double value) {
    return std::isinf(value) ? "NaN" : format_value(value);
}

// Takes its own copy, because quantile is given sorted values and the caller's order should stay
// as it is. Each number brings its blank in front, so callers append the text straight to the
// first column: "100" becomes "100 0 1 2 3 4".
std::string five_quantiles(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::string text;
    for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        text += " " + finite_or_nan(quantile(values, p));
    }
    return text;
}

// The share of a setting's runs that reached the target within so many evaluations.
double reached_within(const SettingResults& results, long long evaluations) {
    long long reached = 0;
    for (const RunOutcome& outcome : results.outcomes) {
        // Adds 1 for a run that succeeded in time and 0 otherwise; a failed run never counts,
        // however few evaluations it used.
        reached += outcome.succeeded && outcome.evaluations_used <= evaluations;
    }
    // The cast comes before the division, so 3 of 4 runs give 0.75 and not an integer 0. There
    // must be at least one outcome.
    return static_cast<double>(reached) / results.outcomes.size();
}

// The ladder's share of (run, target) pairs reached within so many evaluations.
double ladder_within(const SettingLadder& ladder, long long evaluations) {
    // Finds the first point beyond evaluations; the entry just before it holds the share valid
    // now. With points 10, 20 and 40 and 25 evaluations, after is at 40 (index 2) and reached[1]
    // is returned; with 5 evaluations no point has come yet and the share is 0. The points must
    // ascend, with one entry of reached for each.
    const auto after = std::upper_bound(ladder.points.begin(), ladder.points.end(), evaluations);
    return after == ladder.points.begin() ? 0 : ladder.reached[after - ladder.points.begin() - 1];
}

// ends-NAME.dat: where each curve's settings end, a line per setting (curve from 1,
// evaluations, median best-so-far above the minimum, share of runs at the target, share of
// (run, target) pairs of the ladder reached).
std::string curve_ends(const RunsTable& table, const Analysis& analysis,
                       const PictureGroup& group) {
    std::string ends;
    for (std::size_t k = 0; k < group.curves.size(); ++k) {
        const std::size_t drawn_index = group.curves[k].drawn;
        const SettingResults& drawn = table.results[drawn_index];
        // Each member's end is read off the drawn setting's data, not its own, so the mark lies on
        // the curve that is drawn. If g20 ends at 1000 and g40 at 2000 on the first curve, both
        // lines begin with 1, and the g20 line holds the drawn runs' state at 1000.
        for (std::size_t s : group.curves[k].members) {
            const long long end = budget_of(table.results[s].runs);
            std::vector<double> last = distances_of(RunsAlong(drawn.runs).at(end),
                                                    drawn_reference(table.settings[drawn_index]));
            std::sort(last.begin(), last.end());
            ends += std::to_string(k + 1) + " " + std::to_string(end) + " " +
                    finite_or_nan(quantile(last, 0.5)) + " " +
                    format_value(reached_within(drawn, end)) + " " +
                    format_value(ladder_within(analysis.ladders[drawn_index], end)) + "\n";
        }
    }
    return ends;
}

// The mark of a heat map's cell: 2 the best, 1 not distinguishable from it, 0 worse.
int verdict_mark(const Comparison& comparison) {
    // There is no default case, so a compiler that checks switches over enums can report a verdict
    // added later. The return after the switch covers a value outside the enum.
    switch (comparison.verdict) {
        case Verdict::best:
            return 2;
        case Verdict::not_distinguishable:
            return 1;
        case Verdict::worse:
            return 0;
    }
    return 0;
}

// ert-target-NAME.dat: per curve a block of target, ERT and its interval, from its drawn
// setting's ladder.
std::string ert_target_blocks(const RunsTable&, const Analysis& analysis,
                              const PictureGroup& group) {
    std::string blocks;
    for (const PictureCurve& curve : group.curves) {
        for (const TargetResult& result : analysis.ladders[curve.drawn].results) {
            blocks += format_value(result.target) + " " + finite_or_nan(result.ert) + " " +
                      finite_or_nan(result.ert_interval.low) + " " +
                      finite_or_nan(result.ert_interval.high) + "\n";
        }
        // Blocks follow the order of group.curves, and the two empty lines end one, so a curve's
        // position is also its block's.
        blocks += "\n\n";
    }
    return blocks;
}

// budgets-NAME.dat: per curve a block of budget and the quartiles of the best-so-far its drawn
// setting reached within it, above the known minimum.
std::string budget_blocks(const RunsTable& table, const Analysis&, const PictureGroup& group) {
    std::string blocks;
    for (const PictureCurve& curve : group.curves) {
        const SettingRuns& runs = table.results[curve.drawn].runs;
        // The budgets come from the whole table, so the curves are sampled at common budgets as
        // far as their runs give outcomes for them.
        for (long long budget : budgets_of(table)) {
            std::vector<double> distances;
            for (const RunOutcome& outcome : runs_within_budget(runs, table.target, budget)) {
                distances.push_back(std::max(
                    0.0, outcome.final_best - drawn_reference(table.settings[curve.drawn])));
            }
            // A budget without outcomes writes no line, and quantile is never asked about an empty
            // list.
            if (distances.empty()) {
                continue;
            }
            std::sort(distances.begin(), distances.end());
            blocks += std::to_string(budget);
            for (double p : {0.25, 0.5, 0.75}) {
                blocks += " " + format_value(quantile(distances, p));
            }
            blocks += "\n";
        }
        blocks += "\n\n";
    }
    return blocks;
}

// final-NAME.dat: per box plot its row (from 0), the five quantiles of the final best-so-far
// above the known minimum, its name and the share of its runs that ended at the known minimum,
// lowest median first.
std::string final_rows(const RunsTable& table, const Analysis&, const PictureGroup& group) {
    std::string finals;
    for (std::size_t row = 0; row < group.finals.size(); ++row) {
        const std::size_t s = group.finals[row];
        const std::vector<double> last =
            final_distances(table.results[s].runs, drawn_reference(table.settings[s]));
        // The exact comparison with 0.0 works because distances_of clamps: final distances 0, 0,
        // 0.5 and 2 give a share of 0.5.
        const double at_minimum =
            static_cast<double>(std::count(last.begin(), last.end(), 0.0)) / last.size();
        // No blank follows the row number, since five_quantiles begins with one.
        finals +=
            std::to_string(row) + five_quantiles(last) + " " +
            short_name(table.settings[s].id, table.settings[s].objective, table.grid[s].program) +
            " " + format_value(at_minimum) + "\n";
    }
    return finals;
}

}  // namespace

const std::vector<GroupPicture>& group_pictures() {
    using V = GroupValue;
    // Built at the first call and kept for the rest of the program, so the returned reference
    // stays valid. Entries with the same data name must also name the same writer, because
    // plot_data_files calls only the first one's. median.gp already takes nine values, the limit
    // of kMostPictureValues; gnuplot would drop a tenth.
    static const std::vector<GroupPicture> pictures = {
        {"median.gp",
         {V::name, V::caption, V::resolution_exponent, V::xrange, V::curves_left_out,
          V::curve_titles, V::blocks, V::target_line, V::judged},
         "ends",
         curve_ends},
        {"ecdf.gp",
         {V::name, V::caption, V::xrange, V::curves_left_out, V::curve_titles, V::blocks, V::target,
          V::judged},
         "ends",
         curve_ends},
        {"final.gp",
         {V::name, V::caption, V::resolution_exponent, V::finals_left_out, V::final_titles,
          V::target_line, V::judged},
         "final",
         final_rows},
        {"ecdf-targets.gp",
         {V::name, V::caption, V::xrange, V::curves_left_out, V::curve_titles, V::blocks},
         "ends",
         curve_ends},
        {"ert-target.gp",
         {V::name, V::caption, V::curves_left_out, V::curve_titles, V::target, V::judged},
         "ert-target",
         ert_target_blocks},
        {"budgets.gp",
         {V::name, V::caption, V::resolution_exponent, V::curves_left_out, V::curve_titles,
          V::judged},
         "budgets",
         budget_blocks},
    };
    return pictures;
}

// convergence.dat, ecdf.dat and ecdf-targets.dat (the ladder's ECDF): one block per setting,
// two empty lines apart (gnuplot's index), each to its own budget; per picture group of the
// model, ends-NAME.dat (curve_ends), final-NAME.dat (row, the five quantiles above the known
// minimum, id), lowest median first, ert-target-NAME.dat and budgets-NAME.dat; one file per
// N x M success grid (N index, M index, rate, its interval, verdict_mark).
std::vector<AnalysisFile> plot_data_files(const std::string& folder, const RunsTable& table,
                                          const Analysis& analysis,
                                          const std::vector<SettingStanding>& standings,
                                          const std::vector<std::string>& shown) {
    const std::vector<SummaryRow>& conclusions = analysis.conclusions;
    const std::vector<SettingResults>& results = table.results;
    std::vector<AnalysisFile> files;
    const std::vector<Setting>& grid = table.grid;
    std::string convergence;
    std::string ecdf;
    std::string ecdf_targets;
    // Every setting gets a block, even one that no picture draws, so a block's number equals the
    // setting's index in the grid. Leaving one out would shift all blocks after it.
    for (std::size_t s = 0; s < table.settings.size(); ++s) {
        RunsAlong along(results[s].runs);
        for (long long point : drawn_points(results[s].runs)) {
            const std::string evaluations = std::to_string(point);
            convergence +=
                evaluations +
                five_quantiles(distances_of(along.at(point), drawn_reference(table.settings[s]))) +
                "\n";
            ecdf += evaluations + " " + format_value(reached_within(results[s], point)) + "\n";
            ecdf_targets +=
                evaluations + " " + format_value(ladder_within(analysis.ladders[s], point)) + "\n";
        }
        ecdf += "\n\n";
        convergence += "\n\n";
        ecdf_targets += "\n\n";
    }
    files.push_back({folder + "/convergence.dat", convergence});
    files.push_back({folder + "/ecdf.dat", ecdf});
    files.push_back({folder + "/ecdf-targets.dat", ecdf_targets});

    for (const PictureGroup& group : picture_groups(grid, standings, shown)) {
        // Remembers, for this group alone, which data names are done. The entry for median.gp
        // writes the group's ends file; ecdf.gp and ecdf-targets.gp name the same data and are
        // passed over.
        std::vector<std::string_view> written;
        for (const GroupPicture& picture : group_pictures()) {
            if (!picture.data.empty() &&
                std::find(written.begin(), written.end(), picture.data) == written.end()) {
                written.push_back(picture.data);
                files.push_back(
                    {folder + "/" + std::string(picture.data) + "-" + group.name + ".dat",
                     picture.write_data(table, analysis, group)});
            }
        }
    }

    for (const SuccessGrid& success : success_grids(grid, standings, table.budget.value_or(0))) {
        std::string cells;
        for (std::size_t i = 0; i < success.populations.size(); ++i) {
            for (std::size_t j = 0; j < success.children.size(); ++j) {
                // Looks the cell's setting up by its N and M. A combination that no setting has
                // writes no line, so the grid may have holes.
                for (std::size_t s : success.settings) {
                    if (grid[s].population == success.populations[i] &&
                        grid[s].children == success.children[j]) {
                        const SummaryRow& c = conclusions[s];
                        cells += std::to_string(i) + " " + std::to_string(j) + " " +
                                 format_value(c.summary.success_rate) + " " +
                                 format_value(c.success.low) + " " + format_value(c.success.high) +
                                 " " + std::to_string(verdict_mark(c.comparison)) + "\n";
                    }
                }
            }
            // One empty line ends the row of a population, as gnuplot separates the rows of grid
            // data; two would start a new block.
            cells += "\n";
        }
        files.push_back({folder + "/" + success.name + ".dat", cells});
    }
    return files;
}

std::vector<PictureJob> picture_jobs(const RunsTable& table,
                                     const std::vector<SettingStanding>& standings,
                                     const std::vector<std::string>& shown) {
    // The grid, budget and shown names are those plot_data_files uses for its choice, and 0 again
    // stands for no budget. If the two calls differed, a job could look for a data file that was
    // not made.
    return pictures_to_draw(table.grid, standings, table.target_text, table.budget.value_or(0),
                            shown);
}

std::string critical_difference_data(const ProgramComparison& programs) {
    std::vector<std::pair<double, std::string>> ranked;  // mean rank, name
    std::map<std::pair<std::string, std::string>, double> p;
    for (const ProgramPair& pair : programs.pairs) {
        for (const auto& [name, mean_rank] : {std::pair{pair.program, pair.mean_rank},
                                              std::pair{pair.other, pair.other_mean_rank}}) {
            // A program occurs in several pairs but is listed once, with the mean rank of the pair
            // that names it first.
            if (std::none_of(ranked.begin(), ranked.end(),
                             [&name](const auto& r) { return r.second == name; })) {
                ranked.emplace_back(mean_rank, name);
            }
        }
        // Stored in both directions, so the search for bars can ask in rank order whichever
        // program the pair named first.
        p[{pair.program, pair.other}] = pair.p;
        p[{pair.other, pair.program}] = pair.p;
    }
    // Programs of equal mean rank keep the order in which the pairs first name them.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        text += format_value(ranked[i].first) + "\t" + std::to_string(i + 1) + "\t" +
                ranked[i].second + "\n";
    }
    text += "\n\n";
    std::size_t reached = 0;  // the last program a bar so far joins
    int row = 0;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        std::size_t last = i;
        // Extends the bar while the next program is not distinguishable from the bar's first one.
        // p.at throws when a pair is absent, so the pairs have to cover every two programs
        // compared here.
        while (last + 1 < ranked.size() &&
               p.at({ranked[i].second, ranked[last + 1].second}) >= kSignificance) {
            ++last;
        }
        // A bar needs at least two programs and must reach beyond the last one drawn, else it lies
        // within that one. For A, B, C, D by rank, where A reaches C, B reaches C and C reaches D,
        // the bars are A to C and C to D; B to C is dropped.
        if (last > i && (i == 0 || last > reached)) {
            text += format_value(ranked[i].first) + "\t" + format_value(ranked[last].first) + "\t" +
                    std::to_string(++row) + "\n";
            reached = last;
        }
    }
    return text;
}

PicturePlan plan_pictures(const std::string& folder, const RunsTable& table,
                          const Analysis& analysis, const std::vector<std::string>& shown) {
    const std::vector<SettingStanding> standings = standings_of(table, analysis.conclusions);
    PicturePlan plan = {plot_data_files(folder, table, analysis, standings, shown),
                        picture_jobs(table, standings, shown)};
    if (!analysis.programs.pairs.empty()) {
        const std::string name(kCriticalDifference);
        // A set, because several rows may carry the same program and the picture wants the number
        // of different ones.
        std::set<std::string> programs;
        for (const ProgramRow& row : analysis.programs.rows) {
            programs.insert(row.program);
        }
        plan.data.push_back(
            {folder + "/" + name + ".dat", critical_difference_data(analysis.programs)});
        // Before each setting's convergence, the last job.
        plan.jobs.insert(
            plan.jobs.end() - 1,
            {"critical-difference.gp",
             {{"name", name},
              {"caption", "the programs across objectives"},
              {"objectives", std::to_string(analysis.programs.pairs.front().objectives)},
              {"programs", std::to_string(programs.size())}},
             {name + ".png", name + ".svg"}});
    }
    // The race's jobs must be added after the critical difference, which is placed just before the
    // job that is last at that time. With the race's jobs already there, it would land among them.
    if (analysis.race) {
        const RacePictures race = race_pictures(folder, table, *analysis.race);
        plan.data.insert(plan.data.end(), race.data.begin(), race.data.end());
        plan.jobs.insert(plan.jobs.end(), race.jobs.begin(), race.jobs.end());
    }
    return plan;
}
