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
    return std::isnan(value) ? "NA" : "inf";
}

// ", left the race in round R" of a setting that left a race; "" of any other.
std::string race_round_text(const Comparison& comparison) {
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
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string format_twelve_digits(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.12g", value == 0 ? 0.0 : value);
    return text;
}

std::string format_short(double value) {
    if (!std::isfinite(value)) {
        return not_finite_text(value);
    }
    char text[40];
    if (std::fabs(value) >= 1e4 && std::fabs(value) < 1e15) {
        const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 3);
        std::snprintf(text, sizeof text, "%.0f", std::round(value / unit) * unit);
    } else {
        std::snprintf(text, sizeof text, "%.4g", value);
    }
    return text;
}

std::string format_fitness(double value) {
    if (std::isnan(value)) {
        return "NA";
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string format_percent(double rate) {
    return format_short(rate * 100) + "%";
}

std::string interval_text(const Interval& interval, bool percent) {
    return "[" + (percent ? format_short(interval.low * 100) : format_short(interval.low)) + ", " +
           (percent ? format_short(interval.high * 100) : format_short(interval.high)) + "]";
}

std::string group_heading(const std::string& objective, const std::string& program) {
    return "objective " + objective + (program.empty() ? "" : ", " + program);
}

namespace {
// How the runs were compared, where it is not seed by seed: ", runs unpaired".
std::string pairing_text(const Comparison& comparison) {
    return comparison.pairing == Pairing::independent ? ", runs unpaired" : "";
}
}  // namespace

std::string comparison_text(const Comparison& comparison) {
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
    if (std::isnan(comparison.a12)) {
        return "";
    }
    return format_percent(comparison.a12) + " " + interval_text(comparison.a12_interval, true) +
           ", " + a12_words(comparison.a12);
}

std::string judging_text(const std::vector<SummaryRow>& conclusions) {
    std::vector<std::string> maximised;
    std::vector<std::string> absolute;
    const auto add = [](std::vector<std::string>& labels, const std::string& label) {
        if (std::find(labels.begin(), labels.end(), label) == labels.end()) {
            labels.push_back(label);
        }
    };
    for (const SummaryRow& row : conclusions) {
        if (row.judging.maximise) {
            add(maximised, row.objective);
        }
        if (row.judging.absolute) {
            add(absolute, row.objective);
        }
    }
    const auto listed = [](const std::vector<std::string>& labels) {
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
        text += std::string(text.empty() ? "" : "; ") + listed(absolute) +
                " without a known optimum: the target is a value of the best-so-far itself, "
                "reached at or below it (at or above where maximised)";
    }
    return text;
}

std::string success_phrase(const std::string& target_text, const std::string& judging) {
    return judging.empty() ? "within " + target_text + " of the known minimum"
                           : "within " + target_text +
                                 " of the known optimum, or reaching it itself where none is known";
}

namespace {

// The cells of row r of a table.
using CellsOfRow = std::function<void(std::size_t r, std::vector<std::string>& cells)>;

// So many rows of a table make a block, whose cells are worked out side by side with others.
constexpr std::size_t kLinesABlock = 2048;

// The rows as lines of columns, each as wide as its widest entry: the first column aligned
// left, the others right, with indent before each line. The cells of a large table are worked
// out twice, for the widths and for the lines, so that they are never held all at once.
void append_aligned_columns(PiecewiseText& out, std::size_t rows, const CellsOfRow& cells_of,
                            const std::string& indent) {
    const std::size_t blocks = (rows + kLinesABlock - 1) / kLinesABlock;
    const auto rows_of = [rows](std::size_t block) {
        return std::make_pair(block * kLinesABlock, std::min(rows, (block + 1) * kLinesABlock));
    };
    std::vector<std::vector<std::size_t>> block_widths(blocks);
    for_each_in_parallel(blocks, [&](std::size_t block) {
        std::vector<std::string> cells;
        for (auto [r, end] = rows_of(block); r < end; ++r) {
            cells_of(r, cells);
            block_widths[block].resize(std::max(block_widths[block].size(), cells.size()), 0);
            for (std::size_t c = 0; c < cells.size(); ++c) {
                block_widths[block][c] = std::max(block_widths[block][c], cells[c].size());
            }
        }
    });
    std::vector<std::size_t> widths;
    for (const std::vector<std::size_t>& block : block_widths) {
        widths.resize(std::max(widths.size(), block.size()), 0);
        for (std::size_t c = 0; c < block.size(); ++c) {
            widths[c] = std::max(widths[c], block[c]);
        }
    }
    make_blocks_in_parallel(out, blocks, [&](std::size_t block, std::string& text) {
        std::vector<std::string> cells;
        for (auto [r, end] = rows_of(block); r < end; ++r) {
            cells_of(r, cells);
            text += indent;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const std::size_t padding = widths[c] - cells[c].size();
                if (c > 0) {
                    text.append(2 + padding, ' ');
                }
                text += cells[c];
                if (c == 0) {
                    text.append(padding, ' ');
                }
            }
            text.erase(text.find_last_not_of(' ') + 1);  // an empty last cell adds no blanks
            text += '\n';
        }
    });
}

// Per objective and program a heading and its best and the settings like it; the labels as a
// terminal shows them.
void append_verdicts(PiecewiseText& out, const std::vector<SummaryRow>& verdicts) {
    out.text +=
        "The best setting of each objective and program and those not "
        "distinguishable from it, by rank:\n";
    const std::vector<std::string> header = {"setting", "verdict",      "success",
                                             "ERT",     "final median", "the best wins (of pairs)"};
    for (std::size_t first = 0, end = 0; first < verdicts.size(); first = end) {
        const SummaryRow& group = verdicts[first];
        for (end = first; end < verdicts.size() && verdicts[end].objective == group.objective &&
                          verdicts[end].setting.program == group.setting.program;
             ++end) {
        }
        out.text += terminal_text(group_heading(group.objective, group.setting.program)) + "\n";
        append_aligned_columns(
            out, end - first + 1,
            [&](std::size_t r, std::vector<std::string>& cells) {
                if (r == 0) {
                    cells = header;
                    return;
                }
                const SummaryRow& c = verdicts[first + r - 1];
                cells = {terminal_text(c.id),
                         verdict_text(c.comparison),
                         format_percent(c.summary.success_rate),
                         format_short(c.summary.ert),
                         format_fitness(c.summary.final_median),
                         best_wins_text(c.comparison)};
            },
            "  ");
    }
}

}  // namespace

// The labels as a terminal shows them: the text is printed, and a label of a table may hold
// anything.
void make_table_text(PiecewiseText& out, double target, const std::vector<SummaryRow>& conclusions,
                     const std::vector<SummaryRow>& verdicts) {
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
    const std::string judging = judging_text(conclusions);
    std::vector<std::string> missing;
    for (const SummaryRow& c : conclusions) {
        if (!c.missing_seeds.empty()) {
            missing.push_back(terminal_text(c.id) + " seeds " + join(c.missing_seeds, ", "));
        }
    }
    const std::string missing_text =
        missing.empty() ? ""
                        : "Missing runs, left out (their groups compared as independent samples, "
                          "runs unpaired): " +
                              join(missing, "; ") + ".\n";
    append_verdicts(out, verdicts);
    out.text += "\n" + missing_text + "Success: best-so-far " +
                success_phrase(format_value(target), judging) +
                " (95% Wilson interval); ERT in evaluations (95% interval); "
                "against the best of its objective and program (lowest sum of ranks within "
                "seeds) by a permutation test of the largest difference, p; the best wins: the "
                "share of pairs of runs the best wins (95% interval) and the size of that effect "
                "(Vargha and Delaney); 1st: generation of first success; final: best-so-far "
                "after the last generation, six digits as the report prints it." +
                (judging.empty() ? "" : " Judged: " + judging + ".") + "\n";
    append_aligned_columns(
        out, conclusions.size() + 1,
        [&](std::size_t r, std::vector<std::string>& cells) {
            if (r == 0) {
                cells = header;
                return;
            }
            const SummaryRow& c = conclusions[r - 1];
            const SettingSummary& summary = c.summary;
            const std::string wins = best_wins_text(c.comparison);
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
        },
        "");
}
