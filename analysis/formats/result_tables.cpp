#include "result_tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "numbers.h"
#include "parallel.h"
#include "race_file.h"
#include "text.h"
#include "texts.h"
#include "whole_file.h"

namespace {

// The inverse of format_value.
bool read_value(const std::string& text, double& value) {
    if (text == "inf" || text == "NA") {
        value = text == "inf" ? std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return read_decimal(text, value);
}

// N (k 0), M (1) or G (2) of a configuration, "" where the data give none.
std::string count_text(const RobustnessRow& row, int k) {
    const bool given[] = {row.given_population, row.given_children, row.given_generations};
    const long long count[] = {row.population, row.children, row.generations};
    return given[k] ? std::to_string(count[k]) : "";
}

}  // namespace

const Table<SummaryRow>& summary_table() {
    using Row = SummaryRow;
    static const Table<Row> table = joined<Row>({
        {{"setting", [](const Row& r, std::string& t) { t += r.id; },
          [](const std::string& v, Row& r) {
              r.id = v;
              return true;
          }},
         {"objective", [](const Row& r, std::string& t) { t += r.objective; }, nullptr}},
        description_columns<Row>(),
        {{"runs", [](const Row& r, std::string& t) { append_whole(t, r.summary.runs); }, nullptr},
         {"known_minimum", [](const Row& r, std::string& t) { t += r.known_minimum; }, nullptr},
         {"target", [](const Row& r, std::string& t) { t += format_value(r.target); }, nullptr},
         {"successes", [](const Row& r, std::string& t) { append_whole(t, r.summary.successes); },
          nullptr},
         {"success_rate",
          [](const Row& r, std::string& t) { t += format_value(r.summary.success_rate); },
          [](const std::string& v, Row& r) { return read_value(v, r.summary.success_rate); }},
         {"success_rate_low",
          [](const Row& r, std::string& t) { t += format_value(r.success.low); }, nullptr},
         {"success_rate_high",
          [](const Row& r, std::string& t) { t += format_value(r.success.high); }, nullptr},
         {"ert", [](const Row& r, std::string& t) { t += format_value(r.summary.ert); },
          [](const std::string& v, Row& r) { return read_value(v, r.summary.ert); }},
         {"ert_low", [](const Row& r, std::string& t) { t += format_value(r.ert.low); }, nullptr},
         {"ert_high", [](const Row& r, std::string& t) { t += format_value(r.ert.high); }, nullptr},
         {"comparison",
          [](const Row& r, std::string& t) { t += verdict_words(r.comparison.verdict); }, nullptr},
         {"comparison_p",
          [](const Row& r, std::string& t) { t += format_value(r.comparison.p_value); }, nullptr},
         {"a12", [](const Row& r, std::string& t) { t += format_value(r.comparison.a12); },
          nullptr},
         {"a12_low",
          [](const Row& r, std::string& t) { t += format_value(r.comparison.a12_interval.low); },
          nullptr},
         {"a12_high",
          [](const Row& r, std::string& t) { t += format_value(r.comparison.a12_interval.high); },
          nullptr},
         {"first_success_q1",
          [](const Row& r, std::string& t) { t += format_value(r.summary.first_success_q1); },
          nullptr},
         {"first_success_median",
          [](const Row& r, std::string& t) { t += format_value(r.summary.first_success_median); },
          nullptr},
         {"first_success_q3",
          [](const Row& r, std::string& t) { t += format_value(r.summary.first_success_q3); },
          nullptr},
         {"final_min", [](const Row& r, std::string& t) { t += format_value(r.summary.final_min); },
          nullptr},
         {"final_q1", [](const Row& r, std::string& t) { t += format_value(r.summary.final_q1); },
          nullptr},
         {"final_median",
          [](const Row& r, std::string& t) { t += format_value(r.summary.final_median); },
          [](const std::string& v, Row& r) { return read_value(v, r.summary.final_median); }},
         {"final_q3", [](const Row& r, std::string& t) { t += format_value(r.summary.final_q3); },
          nullptr},
         {"final_max", [](const Row& r, std::string& t) { t += format_value(r.summary.final_max); },
          nullptr},
         {"ecdf_area", [](const Row& r, std::string& t) { t += format_value(r.ecdf_area); },
          nullptr},
         {"same_runs_as", [](const Row& r, std::string& t) { t += r.same_runs_as; },
          [](const std::string& v, Row& r) {
              r.same_runs_as = v;
              return true;
          }}},
    });
    return table;
}

const Table<TargetRow>& targets_table() {
    using Row = TargetRow;
    static const Table<Row> table = {
        {"setting", [](const Row& r, std::string& t) { t += r.id; }, nullptr},
        {"objective", [](const Row& r, std::string& t) { t += r.objective; }, nullptr},
        {"program", [](const Row& r, std::string& t) { t += r.setting.program; }, nullptr},
        {"target", [](const Row& r, std::string& t) { t += format_value(r.result.target); },
         nullptr},
        {"successes", [](const Row& r, std::string& t) { append_whole(t, r.result.successes); },
         nullptr},
        {"success_rate",
         [](const Row& r, std::string& t) {
             t += format_value(static_cast<double>(r.result.successes) / r.result.runs);
         },
         nullptr},
        {"success_rate_low",
         [](const Row& r, std::string& t) { t += format_value(r.result.success.low); }, nullptr},
        {"success_rate_high",
         [](const Row& r, std::string& t) { t += format_value(r.result.success.high); }, nullptr},
        {"ert", [](const Row& r, std::string& t) { t += format_value(r.result.ert); }, nullptr},
        {"ert_low",
         [](const Row& r, std::string& t) { t += format_value(r.result.ert_interval.low); },
         nullptr},
        {"ert_high",
         [](const Row& r, std::string& t) { t += format_value(r.result.ert_interval.high); },
         nullptr},
    };
    return table;
}

const Table<BudgetRow>& budgets_table() {
    using Row = BudgetRow;
    static const Table<Row> table = joined<Row>({
        {{"setting", [](const Row& r, std::string& t) { t += r.id; }, nullptr},
         {"objective", [](const Row& r, std::string& t) { t += r.objective; }, nullptr}},
        description_columns<Row>(),
        {{"budget", [](const Row& r, std::string& t) { append_whole(t, r.budget); }, nullptr},
         {"runs", [](const Row& r, std::string& t) { append_whole(t, r.result.runs); }, nullptr},
         {"target", [](const Row& r, std::string& t) { t += format_value(r.target); }, nullptr},
         {"successes", [](const Row& r, std::string& t) { append_whole(t, r.result.successes); },
          nullptr},
         {"best_min", [](const Row& r, std::string& t) { t += format_value(r.result.best_min); },
          nullptr},
         {"best_q1", [](const Row& r, std::string& t) { t += format_value(r.result.best_q1); },
          nullptr},
         {"best_median",
          [](const Row& r, std::string& t) { t += format_value(r.result.best_median); }, nullptr},
         {"best_q3", [](const Row& r, std::string& t) { t += format_value(r.result.best_q3); },
          nullptr},
         {"best_max", [](const Row& r, std::string& t) { t += format_value(r.result.best_max); },
          nullptr},
         {"comparison",
          [](const Row& r, std::string& t) { t += verdict_words(r.result.comparison.verdict); },
          nullptr},
         {"comparison_p",
          [](const Row& r, std::string& t) { t += format_value(r.result.comparison.p_value); },
          nullptr},
         {"a12", [](const Row& r, std::string& t) { t += format_value(r.result.comparison.a12); },
          nullptr}},
    });
    return table;
}

const Table<RobustnessRow>& robustness_table() {
    using Row = RobustnessRow;
    static const Table<Row> table = {
        {"program", [](const Row& r, std::string& t) { t += r.program; }, nullptr},
        {"population", [](const Row& r, std::string& t) { t += count_text(r, 0); }, nullptr},
        {"children", [](const Row& r, std::string& t) { t += count_text(r, 1); }, nullptr},
        {"generations", [](const Row& r, std::string& t) { t += count_text(r, 2); }, nullptr},
        {"objectives", [](const Row& r, std::string& t) { t += join(r.objectives, " "); }, nullptr},
        {"ranks", [](const Row& r, std::string& t) { t += join(r.ranks, " "); }, nullptr},
        {"mean_rank", [](const Row& r, std::string& t) { t += format_value(r.mean_rank); },
         nullptr},
        {"comparison", [](const Row& r, std::string& t) { t += verdict_words(r.comparison); },
         nullptr},
        {"comparison_p", [](const Row& r, std::string& t) { t += format_value(r.comparison_p); },
         nullptr},
        {"friedman_statistic",
         [](const Row& r, std::string& t) { t += format_value(r.friedman_statistic); }, nullptr},
        {"friedman_p", [](const Row& r, std::string& t) { t += format_value(r.friedman_p); },
         nullptr},
        {"settings", [](const Row& r, std::string& t) { t += join(r.settings, " "); }, nullptr},
    };
    return table;
}

const Table<RobustnessRow>& robust_table() {
    using Row = RobustnessRow;
    static const Table<Row> table = {
        {"program", [](const Row& r, std::string& t) { t += r.program; }, nullptr},
        {"N, M, G",
         [](const Row& r, std::string& t) {
             for (int k = 0; k < 3; ++k) {
                 const std::string count = count_text(r, k);
                 t += (k > 0 ? ", " : "") + (count.empty() ? "-" : count);
             }
         },
         nullptr},
        {"rank per objective",
         [](const Row& r, std::string& t) {
             for (std::size_t o = 0; o < r.objectives.size(); ++o) {
                 t += std::string(o > 0 ? ", " : "") + (all_digits(r.objectives[o]) ? "o" : "") +
                      r.objectives[o] + " " + r.ranks[o];
             }
         },
         nullptr},
        {"mean rank", [](const Row& r, std::string& t) { t += format_short(r.mean_rank); },
         nullptr},
        {"against the best",
         [](const Row& r, std::string& t) {
             t += verdict_words(r.comparison);
             if (!std::isnan(r.comparison_p)) {
                 t += " (p " + format_short(r.comparison_p) + ")";
             }
         },
         nullptr},
    };
    return table;
}

const Table<ProgramRow>& programs_table() {
    using Row = ProgramRow;
    static const Table<Row> table = {
        {"objective", [](const Row& r, std::string& t) { t += r.objective; }, nullptr},
        {"program", [](const Row& r, std::string& t) { t += r.program; }, nullptr},
        {"setting", [](const Row& r, std::string& t) { t += r.setting; }, nullptr},
        {"rank", [](const Row& r, std::string& t) { t += format_value(r.rank); }, nullptr},
        {"comparison",
         [](const Row& r, std::string& t) { t += verdict_words(r.comparison.verdict); }, nullptr},
        {"comparison_p",
         [](const Row& r, std::string& t) { t += format_value(r.comparison.p_value); }, nullptr},
        {"a12", [](const Row& r, std::string& t) { t += format_value(r.comparison.a12); }, nullptr},
        {"a12_low",
         [](const Row& r, std::string& t) { t += format_value(r.comparison.a12_interval.low); },
         nullptr},
        {"a12_high",
         [](const Row& r, std::string& t) { t += format_value(r.comparison.a12_interval.high); },
         nullptr},
        {"against the best",
         [](const Row& r, std::string& t) { t += comparison_text(r.comparison); }, nullptr},
    };
    return table;
}

const Table<ProgramPair>& program_pairs_table() {
    using Row = ProgramPair;
    static const Table<Row> table = {
        {"program", [](const Row& r, std::string& t) { t += r.program; }, nullptr},
        {"other", [](const Row& r, std::string& t) { t += r.other; }, nullptr},
        {"mean_rank", [](const Row& r, std::string& t) { t += format_value(r.mean_rank); },
         nullptr},
        {"other_mean_rank",
         [](const Row& r, std::string& t) { t += format_value(r.other_mean_rank); }, nullptr},
        {"p", [](const Row& r, std::string& t) { t += format_value(r.p); }, nullptr},
        {"verdict",
         [](const Row& r, std::string& t) {
             t += r.p < kSignificance ? "distinguishable" : "not distinguishable";
         },
         nullptr},
        {"objectives", [](const Row& r, std::string& t) { append_whole(t, r.objectives); },
         nullptr},
        {"friedman_p", [](const Row& r, std::string& t) { t += format_value(r.friedman_p); },
         nullptr},
    };
    return table;
}

namespace {

// The cells that the answer for every setting and the verdict share, as a reader reads them.
void write_success_text(const SummaryRow& r, std::string& t) {
    t += format_percent(r.summary.success_rate) + " " + interval_text(r.success, true);
}

void write_ert_text(const SummaryRow& r, std::string& t) {
    t += format_short(r.summary.ert) + " " + interval_text(r.ert, false);
}

void write_final_median_text(const SummaryRow& r, std::string& t) {
    t += format_fitness(r.summary.final_median);
}

void write_id(const SummaryRow& r, std::string& t) {
    t += r.id;
}

}  // namespace

const Table<SummaryRow>& conclusions_table() {
    using Row = SummaryRow;
    static const Table<Row> table = {
        {"setting", write_id, nullptr},
        {"success rate [95% interval]", write_success_text, nullptr},
        {"ERT [95% interval]", write_ert_text, nullptr},
        {"against the best",
         [](const Row& r, std::string& t) {
             t += comparison_text(r.comparison) + missing_runs_text(r.missing_seeds);
         },
         nullptr},
        {"final median", write_final_median_text, nullptr},
    };
    return table;
}

const Table<SummaryRow>& verdicts_table() {
    using Row = SummaryRow;
    static const Table<Row> table = {
        {"objective and program",
         [](const Row& r, std::string& t) { t += group_heading(r.objective, r.setting.program); },
         nullptr},
        {"setting", write_id, nullptr},
        {"verdict", [](const Row& r, std::string& t) { t += verdict_text(r.comparison); }, nullptr},
        {"success rate", write_success_text, nullptr},
        {"ERT", write_ert_text, nullptr},
        {"final median", write_final_median_text, nullptr},
        {"the best wins (of pairs)",
         [](const Row& r, std::string& t) { t += best_wins_text(r.comparison); }, nullptr},
    };
    return table;
}

bool read_summary_csv(const std::string& path, std::vector<SummaryRow>& rows, std::string& error) {
    return read_csv_rows(path, summary_table(), rows, error);
}

namespace {

// Makes the file of the rows by the columns.
template <typename Row>
TextMaker csv_maker(Table<Row> columns, const std::vector<Row>& rows) {
    return
        [columns = std::move(columns), &rows](PiecewiseText& out) { make_csv(out, columns, rows); };
}

// So many settings' ladders make a block of targets.csv.
constexpr std::size_t kLaddersABlock = 256;

// targets.csv made from the ladders a block of settings at a time, never all its rows at once.
TextMaker targets_maker(Table<TargetRow> columns, const RunsTable& table,
                        const std::vector<SettingLadder>& ladders) {
    return [columns = std::move(columns), &table, &ladders](PiecewiseText& out) {
        out.text += csv_header(columns);
        const std::size_t settings = table.grid.size();
        make_blocks_in_parallel(
            out, (settings + kLaddersABlock - 1) / kLaddersABlock,
            [&](std::size_t block, std::string& text) {
                const std::size_t first = block * kLaddersABlock;
                const std::size_t last = std::min(settings, first + kLaddersABlock);
                for (std::size_t s = first; s < last; ++s) {
                    append_csv_rows(text, columns, setting_target_rows(table, ladders, s));
                }
            });
    };
}

// So many groups' budgets make a block of budgets.csv.
constexpr std::size_t kBudgetPartsABlock = 256;

// budgets.csv made from the analysis's results at each budget, a block of them at a time.
TextMaker budgets_maker(Table<BudgetRow> columns, const RunsTable& table,
                        const std::vector<BudgetPart>& parts) {
    return [columns = std::move(columns), &table, &parts](PiecewiseText& out) {
        out.text += csv_header(columns);
        make_blocks_in_parallel(
            out, (parts.size() + kBudgetPartsABlock - 1) / kBudgetPartsABlock,
            [&](std::size_t block, std::string& text) {
                const std::size_t first = block * kBudgetPartsABlock;
                const std::size_t last = std::min(parts.size(), first + kBudgetPartsABlock);
                for (std::size_t k = first; k < last; ++k) {
                    append_csv_rows(text, columns, budget_rows(table, parts[k]));
                }
            });
    };
}

// verdicts.csv: the conclusions of the verdicts' settings, in their order.
TextMaker verdicts_maker(Table<SummaryRow> columns, const std::vector<SummaryRow>& conclusions,
                         const std::vector<std::size_t>& verdicts) {
    return [columns = std::move(columns), &conclusions, &verdicts](PiecewiseText& out) {
        out.text += csv_header(columns);
        make_blocks_in_parallel(out, (verdicts.size() + kRowsABlock - 1) / kRowsABlock,
                                [&](std::size_t block, std::string& text) {
                                    const std::size_t first = block * kRowsABlock;
                                    const std::size_t last =
                                        std::min(verdicts.size(), first + kRowsABlock);
                                    for (std::size_t k = first; k < last; ++k) {
                                        const SummaryRow* row = &conclusions[verdicts[k]];
                                        append_csv_rows(text, columns, row, row + 1);
                                    }
                                });
    };
}

}  // namespace

std::vector<ResultFile> result_files(const std::string& folder, const RunsTable& table,
                                     const Analysis& analysis, bool with_programs) {
    const std::vector<SummaryRow>& conclusions = analysis.conclusions;
    const bool judged = std::any_of(
        table.settings.begin(), table.settings.end(),
        [](const SettingFacts& facts) { return facts.judging.maximise || facts.judging.absolute; });
    const auto judged_columns = [judged](const auto& columns) {
        return judged ? with_judging(columns) : columns;
    };
    // A race's summary says the round in which each setting left it.
    Table<SummaryRow> summary = summary_table();
    if (analysis.race) {
        summary.push_back({"left_race_in_round",
                           [](const SummaryRow& r, std::string& t) {
                               if (r.comparison.left_race_in > 0) {
                                   append_whole(t, r.comparison.left_race_in);
                               }
                           },
                           nullptr});
    }
    std::vector<ResultFile> files = {
        {folder_path(folder, kSummaryFile), csv_maker(judged_columns(summary), conclusions)},
        {folder_path(folder, kConclusionsFile),
         csv_maker(judged_columns(conclusions_table()), conclusions)},
        {folder_path(folder, kVerdictsFile),
         verdicts_maker(judged_columns(verdicts_table()), conclusions, analysis.verdicts)},
        {folder_path(folder, kTargetsFile),
         targets_maker(judged_columns(targets_table()), table, analysis.ladders)},
        {folder_path(folder, kBudgetsFile),
         budgets_maker(judged_columns(budgets_table()), table, analysis.budgets)},
        {folder_path(folder, kRobustnessFile), csv_maker(robustness_table(), analysis.robustness)},
        {folder_path(folder, kRobustFile), csv_maker(robust_table(), analysis.robustness)}};
    if (with_programs) {
        files.push_back({folder_path(folder, kProgramsFile),
                         csv_maker(programs_table(), analysis.programs.rows)});
        files.push_back({folder_path(folder, kProgramPairsFile),
                         csv_maker(program_pairs_table(), analysis.programs.pairs)});
    }
    if (analysis.race) {
        files.push_back({folder_path(folder, kRaceFile), [&table, &analysis](PiecewiseText& out) {
                             out.text += race_csv_text(table, *analysis.race);
                         }});
    }
    files.push_back(
        {folder_path(folder, kSummaryTextFile), [&table, &analysis](PiecewiseText& out) {
             make_table_text(out, table.target, analysis.conclusions, analysis.verdicts);
             if (analysis.race) {
                 out.text += race_text(*analysis.race) + "\n";
             }
         }});
    return files;
}
