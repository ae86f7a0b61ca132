#include "texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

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

// The rows as lines of columns, each as wide as its widest entry: the first column aligned
// left, the others right, with indent before each line.
std::string aligned_columns(const std::vector<std::vector<std::string>>& table,
                            const std::string& indent) {
    std::vector<std::size_t> widths(table[0].size(), 0);
    for (const auto& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text;
    for (const auto& row : table) {
        text += indent;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string padding(widths[c] - row[c].size(), ' ');
            text += c == 0 ? row[c] + padding : "  " + padding + row[c];
        }
        text.erase(text.find_last_not_of(' ') + 1);  // an empty last cell adds no blanks
        text += '\n';
    }
    return text;
}

// Per objective and program a heading and its best and the settings like it; the labels as a
// terminal shows them.
std::string format_verdicts(const std::vector<SummaryRow>& verdicts) {
    std::string text =
        "The best setting of each objective and program and those not "
        "distinguishable from it, by rank:\n";
    for (std::size_t first = 0, end = 0; first < verdicts.size(); first = end) {
        const SummaryRow& group = verdicts[first];
        std::vector<std::vector<std::string>> rows = {
            {"setting", "verdict", "success", "ERT", "final median", "the best wins (of pairs)"}};
        for (end = first; end < verdicts.size() && verdicts[end].objective == group.objective &&
                          verdicts[end].setting.program == group.setting.program;
             ++end) {
            const SummaryRow& c = verdicts[end];
            rows.push_back({terminal_text(c.id), verdict_text(c.comparison),
                            format_percent(c.summary.success_rate), format_short(c.summary.ert),
                            format_fitness(c.summary.final_median), best_wins_text(c.comparison)});
        }
        text += terminal_text(group_heading(group.objective, group.setting.program)) + "\n" +
                aligned_columns(rows, "  ");
    }
    return text;
}

}  // namespace

// The labels as a terminal shows them: the text is printed, and a label of a table may hold
// anything.
std::string format_table(double target, const std::vector<SummaryRow>& conclusions,
                         const std::vector<SummaryRow>& verdicts) {
    std::vector<std::vector<std::string>> table = {
        {"setting", "runs", "success", "95% interval", "ERT", "95% interval", "against the best",
         "the best wins (of pairs)", "1st q1", "1st med", "1st q3", "final min", "q1", "median",
         "q3", "max", "same runs as"}};
    for (const SummaryRow& c : conclusions) {
        const SettingSummary& summary = c.summary;
        const std::string wins = best_wins_text(c.comparison);
        table.push_back({terminal_text(c.id), std::to_string(summary.runs),
                         format_percent(summary.success_rate), interval_text(c.success, true),
                         format_short(summary.ert), interval_text(c.ert, false),
                         verdict_text(c.comparison), wins.empty() ? "-" : wins,
                         format_short(summary.first_success_q1),
                         format_short(summary.first_success_median),
                         format_short(summary.first_success_q3), format_fitness(summary.final_min),
                         format_fitness(summary.final_q1), format_fitness(summary.final_median),
                         format_fitness(summary.final_q3), format_fitness(summary.final_max),
                         c.same_runs_as.empty() ? "-" : terminal_text(c.same_runs_as)});
    }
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
    return format_verdicts(verdicts) + "\n" + missing_text + "Success: best-so-far " +
           success_phrase(format_value(target), judging) +
           " (95% Wilson interval); ERT in evaluations (95% interval); "
           "against the best of its objective and program (lowest sum of ranks within seeds) by "
           "a permutation test of the largest difference, p; the best wins: the share of pairs "
           "of runs the best wins (95% interval) and the size of that effect (Vargha and "
           "Delaney); 1st: generation of first success; final: best-so-far after the last "
           "generation, six digits as the report prints it." +
           (judging.empty() ? "" : " Judged: " + judging + ".") + "\n" + aligned_columns(table, "");
}
