/*
 * Words the analysis's numbers for readers and lays them out as the plain-text summary. The small
 * formatters turn values, intervals and comparisons into cells, and make_table_text assembles
 * them: first the verdicts, group by group, then a legend, then the table of every setting. Both
 * tables produce their cells through a callback that is run twice, once to measure the columns and
 * once to write the lines, so the callback has to give the same cells both times. Blocks of rows
 * or groups are made in parallel and handed on as pieces of one text.
 */
#include "texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "parallel.h"
#include "terminal_text.h"
#include "text.h"

namespace {

// A not finite value: NA for an empty set, inf for an ERT without success.
std::string not_finite_text(double value) {
    // Callers come here only after std::isfinite has refused the value, so what is not NaN is an
    // infinity.
    return std::isnan(value) ? "NA" : "inf";
}

// ", left the race in round R" of a setting that left a race; "" of any other.
std::string race_round_text(const Comparison& comparison) {
    // Rounds count from 1 here: 0 stands for a setting that left no race.
    return comparison.left_race_in > 0
               ? ", left the race in round " + std::to_string(comparison.left_race_in)
               : "";
}

}  // namespace

std::string format_value(double value) {
    if (!std::isfinite(value)) {
        return not_finite_text(value);
    }
    char text[32];
    // Without a precision to_chars writes the shortest text that reads back as the same double, at
    // most 24 characters, so 32 are enough. It writes no terminating zero, which is why the string
    // is built from the two pointers.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string format_twelve_digits(double value) {
    char text[40];
    // Negative zero equals 0 as well and is replaced, so that a difference of nothing prints as
    // "0" and not "-0".
    std::snprintf(text, sizeof text, "%.12g", value == 0 ? 0.0 : value);
    return text;
}

std::string format_short(double value) {
    if (!std::isfinite(value)) {
        return not_finite_text(value);
    }
    char text[40];
    // From 1e4 on, %.4g would switch to an exponent, so the value is rounded to four digits by
    // hand and printed whole. For 12346 the floor of the logarithm is 4, unit is 10, and 1234.6
    // rounds to 1235, which prints as 12350. From 1e15 on the exponent is accepted, since the
    // zeros would be harder to read than it.
    if (std::fabs(value) >= 1e4 && std::fabs(value) < 1e15) {
        const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 3);
        std::snprintf(text, sizeof text, "%.0f", std::round(value / unit) * unit);
    } else {
        std::snprintf(text, sizeof text, "%.4g", value);
    }
    return text;
}

std::string format_fitness(double value) {
    // Only NaN needs a word of its own: printf already writes an infinity as "inf".
    if (std::isnan(value)) {
        return "NA";
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string format_percent(double rate) {
    // The rate is scaled before it is rounded, so the four digits are those of the percentage:
    // 0.58634 gives "58.63%".
    return format_short(rate * 100) + "%";
}

std::string interval_text(const Interval& interval, bool percent) {
    // The bounds carry no percent sign even when scaled; the text around them, a percentage or a
    // column heading, has to tell the reader the unit.
    return "[" + (percent ? format_short(interval.low * 100) : format_short(interval.low)) + ", " +
           (percent ? format_short(interval.high * 100) : format_short(interval.high)) + "]";
}

std::string group_heading(const std::string& objective, const std::string& program) {
    return "objective " + objective + (program.empty() ? "" : ", " + program);
}

namespace {
// How the runs were compared, where it is not seed by seed: ", runs unpaired".
std::string pairing_text(const Comparison& comparison) {
    // Only independent samples are pointed out; any other pairing adds nothing to the text.
    return comparison.pairing == Pairing::independent ? ", runs unpaired" : "";
}
}  // namespace

std::string comparison_text(const Comparison& comparison) {
    // A NaN p-value marks a comparison without a test result, so neither p nor the share of wins
    // is printed. The pairing then needs brackets of its own, as there are none around p to hold
    // it.
    if (std::isnan(comparison.p_value)) {
        return std::string(verdict_words(comparison.verdict)) +
               (comparison.pairing == Pairing::independent ? " (runs unpaired)" : "");
    }
    return std::string(verdict_words(comparison.verdict)) + " (p " +
           format_short(comparison.p_value) + pairing_text(comparison) +
           race_round_text(comparison) + "); the best wins " + format_percent(comparison.a12) +
           " " + interval_text(comparison.a12_interval, true) + " of pairs";
}

std::string verdict_text(const Comparison& comparison) {
    // The same split as in comparison_text, but with commas in place of brackets, which lets
    // pairing_text serve both branches.
    if (std::isnan(comparison.p_value)) {
        return std::string(verdict_words(comparison.verdict)) + pairing_text(comparison);
    }
    return std::string(verdict_words(comparison.verdict)) + ", p " +
           format_short(comparison.p_value) + pairing_text(comparison) +
           race_round_text(comparison);
}

std::string missing_runs_text(const std::vector<std::string>& seeds) {
    return seeds.empty() ? "" : "; the runs of seeds " + join(seeds, ", ") + " are missing";
}

std::string best_wins_text(const Comparison& comparison) {
    // An empty text tells the caller there is no effect size to show: the full table puts "-" in
    // its place, while the verdicts leave the cell blank.
    if (std::isnan(comparison.a12)) {
        return "";
    }
    return format_percent(comparison.a12) + " " + interval_text(comparison.a12_interval, true) +
           ", " + a12_words(comparison.a12);
}

std::string judging_text(const std::vector<SummaryRow>& conclusions) {
    std::vector<std::string> maximised;
    std::vector<std::string> absolute;
    // An objective comes back with each of its settings; the search keeps one label of each, in
    // the order first met. It is linear, which suits a short list of objectives.
    const auto add = [](std::vector<std::string>& labels, const std::string& label) {
        if (std::find(labels.begin(), labels.end(), label) == labels.end()) {
            labels.push_back(label);
        }
    };
    for (const SummaryRow& row : conclusions) {
        // The two conditions are independent: an objective that is maximised and has no known
        // optimum is named in both lists.
        if (row.judging.maximise) {
            add(maximised, row.objective);
        }
        if (row.judging.absolute) {
            add(absolute, row.objective);
        }
    }
    const auto listed = [](const std::vector<std::string>& labels) {
        // The plural depends on the number of distinct labels, not of settings. The lambda is
        // called only for lists that are not empty.
        std::string text = labels.size() > 1 ? "objectives " : "objective ";
        for (std::size_t k = 0; k < labels.size(); ++k) {
            text += (k == 0 ? "" : ", ") + labels[k];
        }
        return text;
    };
    std::string text;
    if (!maximised.empty()) {
        text += listed(maximised) +
                " maximised: the highest value is best, a run succeeds within the target below "
                "the known maximum, and values are shown as they are";
    }
    if (!absolute.empty()) {
        // The separator is needed only where the part on maximised objectives came before.
        text += std::string(text.empty() ? "" : "; ") + listed(absolute) +
                " without a known optimum: the target is a value of the best-so-far itself, "
                "reached at or below it (at or above where maximised)";
    }
    return text;
}

std::string success_phrase(const std::string& target_text, const std::string& judging) {
    // Only whether judging is empty matters here; its wording is not read.
    return judging.empty() ? "within " + target_text + " of the known minimum"
                           : "within " + target_text +
                                 " of the known optimum, or reaching it itself where none is known";
}

namespace {

// The cells of row r of a table.
using CellsOfRow = std::function<void(std::size_t r, std::vector<std::string>& cells)>;

// So many rows of a table make a block, whose cells are worked out side by side with others.
constexpr std::size_t kLinesABlock = 2048;

// The widest cell of each column of rows [first, last), widening widths.
void widen_to_cells(std::vector<std::size_t>& widths, std::size_t first, std::size_t last,
                    const CellsOfRow& cells_of) {
    // One vector serves all the rows to spare allocations, so cells_of must replace its contents
    // and not append to them.
    std::vector<std::string> cells;
    for (std::size_t r = first; r < last; ++r) {
        cells_of(r, cells);
        // Rows may differ in their number of cells. Widths only ever grow, so a short row does not
        // drop the columns of a longer one.
        widths.resize(std::max(widths.size(), cells.size()), 0);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            widths[c] = std::max(widths[c], cells[c].size());
        }
    }
}

// Rows [first, last) as lines of columns of the widths: the first column aligned left, the
// others right, with indent before each line.
void append_aligned_lines(std::string& text, std::size_t first, std::size_t last,
                          const CellsOfRow& cells_of, const std::vector<std::size_t>& widths,
                          const std::string& indent) {
    std::vector<std::string> cells;
    for (std::size_t r = first; r < last; ++r) {
        cells_of(r, cells);
        text += indent;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // This is an unsigned subtraction: widths must have been measured over these same
            // cells, because a wider cell would wrap round to a huge padding.
            const std::size_t padding = widths[c] - cells[c].size();
            // Two blanks part the columns. The padding goes before the cell in every column but
            // the first, where it follows the cell, so labels line up on the left and numbers on
            // the right.
            if (c > 0) {
                text.append(2 + padding, ' ');
            }
            text += cells[c];
            if (c == 0) {
                text.append(padding, ' ');
            }
        }
        // text may already hold earlier lines, but each ends in a newline, which stops the search,
        // so only blanks of the current line are cut.
        text.erase(text.find_last_not_of(' ') + 1);  // an empty last cell adds no blanks
        text += '\n';
    }
}

// append_aligned_lines of every row, each column as wide as its widest entry. The cells of a
// large table are worked out twice, for the widths and for the lines, a block of rows at a
// time on the pool, so that they are never held all at once.
void append_aligned_columns(PiecewiseText& out, std::size_t rows, const CellsOfRow& cells_of) {
    // Rounded up, so that a remainder gets a block: 2049 rows make two blocks, the second holding
    // row 2048 alone.
    const std::size_t blocks = (rows + kLinesABlock - 1) / kLinesABlock;
    const auto end_of = [rows](std::size_t block) {
        return std::min(rows, (block + 1) * kLinesABlock);
    };
    // Each block measures into its own entry, so the threads need no lock; the entries are merged
    // after the loop.
    std::vector<std::vector<std::size_t>> block_widths(blocks);
    for_each_in_parallel(blocks, [&](std::size_t block) {
        widen_to_cells(block_widths[block], block * kLinesABlock, end_of(block), cells_of);
    });
    // The widest of all blocks decides, so that columns line up across the block borders. The
    // lines can't be started before this merge is done.
    std::vector<std::size_t> widths;
    for (const std::vector<std::size_t>& block : block_widths) {
        widths.resize(std::max(widths.size(), block.size()), 0);
        for (std::size_t c = 0; c < block.size(); ++c) {
            widths[c] = std::max(widths[c], block[c]);
        }
    }
    // From here on widths is only read. cells_of is called from several threads at once and so
    // must not change anything they share.
    make_blocks_in_parallel(out, blocks, [&](std::size_t block, std::string& text) {
        append_aligned_lines(text, block * kLinesABlock, end_of(block), cells_of, widths, "");
    });
}

// So many groups of the verdicts make a block, made side by side with others.
constexpr std::size_t kGroupsABlock = 64;

// Per objective and program a heading and its best and the settings like it; the labels as a
// terminal shows them.
void append_verdicts(PiecewiseText& out, const std::vector<SummaryRow>& conclusions,
                     const std::vector<std::size_t>& verdicts) {
    // k is a position in verdicts, which holds indices into conclusions; the groups below are
    // counted in such positions.
    const auto verdict = [&](std::size_t k) -> const SummaryRow& {
        return conclusions[verdicts[k]];
    };
    out.text +=
        "The best setting of each objective and program and those not "
        "distinguishable from it, by rank:\n";
    std::vector<std::size_t> starts;  // of each group, and the end
    // A group is an unbroken stretch of the same objective and program. verdicts must therefore
    // list a group's settings next to each other, or its heading would appear more than once.
    for (std::size_t first = 0; first < verdicts.size(); ++first) {
        if (first == 0 || verdict(first).objective != verdict(first - 1).objective ||
            verdict(first).setting.program != verdict(first - 1).setting.program) {
            starts.push_back(first);
        }
    }
    // The end closes the last group, so group g covers positions starts[g] up to but not including
    // starts[g + 1]. With no verdicts this is the sole entry and groups is 0, not a wrapped -1.
    starts.push_back(verdicts.size());
    const std::size_t groups = starts.size() - 1;
    const std::vector<std::string> header = {"setting", "verdict",      "success",
                                             "ERT",     "final median", "the best wins (of pairs)"};
    make_blocks_in_parallel(
        out, (groups + kGroupsABlock - 1) / kGroupsABlock,
        [&](std::size_t block, std::string& text) {
            // The last block may hold fewer than kGroupsABlock groups, hence the bound by groups.
            for (std::size_t g = block * kGroupsABlock;
                 g < std::min(groups, (block + 1) * kGroupsABlock); ++g) {
                const SummaryRow& group = verdict(starts[g]);
                const CellsOfRow cells_of = [&](std::size_t r, std::vector<std::string>& cells) {
                    // Row 0 is the header, so it is measured along with the entries and a column
                    // is never narrower than its title.
                    if (r == 0) {
                        cells = header;
                        return;
                    }
                    // Row 1 is the group's first setting, hence the - 1.
                    const SummaryRow& c = verdict(starts[g] + r - 1);
                    cells = {terminal_text(c.id),
                             verdict_text(c.comparison),
                             format_percent(c.summary.success_rate),
                             format_short(c.summary.ert),
                             format_fitness(c.summary.final_median),
                             best_wins_text(c.comparison)};
                };
                // The settings plus the header: with starts of 0, 3 and 5, the second group has 3
                // rows, the header and positions 3 and 4.
                const std::size_t rows = starts[g + 1] - starts[g] + 1;
                std::vector<std::size_t> widths;
                // Widths are measured for each group alone, so a long label in one group doesn't
                // stretch the others. The work stays on this thread, as the blocks of groups are
                // already spread over the pool.
                widen_to_cells(widths, 0, rows, cells_of);
                text += terminal_text(group_heading(group.objective, group.setting.program)) + "\n";
                append_aligned_lines(text, 0, rows, cells_of, widths, "  ");
            }
        });
}

}  // namespace

// The labels as a terminal shows them: the text is printed, and a label of a table may hold
// anything.
void make_table_text(PiecewiseText& out, double target, const std::vector<SummaryRow>& conclusions,
                     const std::vector<std::size_t>& verdicts) {
    // The titles match the cells further down by position alone: a column added, removed or moved
    // here has to change there too.
    const std::vector<std::string> header = {"setting",
                                             "runs",
                                             "success",
                                             "95% interval",
                                             "ERT",
                                             "95% interval",
                                             "against the best",
                                             "the best wins (of pairs)",
                                             "1st q1",
                                             "1st med",
                                             "1st q3",
                                             "final min",
                                             "q1",
                                             "median",
                                             "q3",
                                             "max",
                                             "same runs as"};
    // Used twice below: whether it is empty selects the phrase for a success, and its text, if
    // any, closes the legend.
    const std::string judging = judging_text(conclusions);
    std::vector<std::string> missing;
    for (const SummaryRow& c : conclusions) {
        if (!c.missing_seeds.empty()) {
            missing.push_back(terminal_text(c.id) + " seeds " + join(c.missing_seeds, ", "));
        }
    }
    // The whole sentence with its line end, or nothing, so that it can be put before the legend
    // without a further test.
    const std::string missing_text =
        missing.empty() ? ""
                        : "Missing runs, left out (their groups compared as independent samples, "
                          "runs unpaired): " +
                              join(missing, "; ") + ".\n";
    append_verdicts(out, conclusions, verdicts);
    // The target is printed with every digit, since four could show a different tolerance from the
    // one applied.
    out.text += "\n" + missing_text + "Success: best-so-far " +
                success_phrase(format_value(target), judging) +
                " (95% Wilson interval); ERT in evaluations (95% interval); "
                "against the best of its objective and program (lowest sum of ranks within "
                "seeds) by a permutation test of the largest difference, p; the best wins: the "
                "share of pairs of runs the best wins (95% interval) and the size of that effect "
                "(Vargha and Delaney); 1st: generation of first success; final: best-so-far "
                "after the last generation, six digits as the report prints it." +
                (judging.empty() ? "" : " Judged: " + judging + ".") + "\n";
    // One row more than there are settings, for the header in row 0.
    append_aligned_columns(
        out, conclusions.size() + 1, [&](std::size_t r, std::vector<std::string>& cells) {
            if (r == 0) {
                cells = header;
                return;
            }
            const SummaryRow& c = conclusions[r - 1];
            const SettingSummary& summary = c.summary;
            // Kept in a variable because it is both tested and printed: the best itself has no
            // share of wins and shows "-".
            const std::string wins = best_wins_text(c.comparison);
            // Without a successful run the quartiles of the first success are NaN and print as
            // "NA", and the ERT is infinite and prints as "inf". The final values go through
            // format_fitness for their six digits, the others through four.
            cells = {terminal_text(c.id),
                     std::to_string(summary.runs),
                     format_percent(summary.success_rate),
                     interval_text(c.success, true),
                     format_short(summary.ert),
                     interval_text(c.ert, false),
                     verdict_text(c.comparison),
                     wins.empty() ? "-" : wins,
                     format_short(summary.first_success_q1),
                     format_short(summary.first_success_median),
                     format_short(summary.first_success_q3),
                     format_fitness(summary.final_min),
                     format_fitness(summary.final_q1),
                     format_fitness(summary.final_median),
                     format_fitness(summary.final_q3),
                     format_fitness(summary.final_max),
                     c.same_runs_as.empty() ? "-" : terminal_text(c.same_runs_as)};
        });
}
