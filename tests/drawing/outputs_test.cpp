// Everything an analysis writes is the same whatever the number of threads that share its work.
#include "outputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compare.h"
#include "parallel.h"

namespace {

// Objectives of settings each, runs of 6 generations a setting, the values scattered by a fixed
// sequence so that the ladder, the bootstraps, the comparisons, the budgets and the ranking
// across objectives all have work of their own.
RunsTable scattered_table(int objectives, long long settings, int runs) {
    RunsTable table;
    table.target = 0.01;
    table.target_text = "0.01";
    unsigned long long state = 12345;
    const auto next_value = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 44) / (1ull << 20);  // 0 to 1
    };
    for (int objective = 0; objective < objectives; ++objective) {
        for (long long population = 1; population <= settings; ++population) {
            table.grid.push_back({objective, "p", population * 10, 5, 6});
            table.settings.push_back(
                {"o" + std::to_string(objective) + "-n" + std::to_string(population * 10),
                 std::to_string(objective), "0", 0});
            table.results.emplace_back();
            std::vector<long long> evaluations;
            for (long long g = 1; g <= 6; ++g) {
                evaluations.push_back(population * 10 + 5 * g);
            }
            for (int run = 1; run <= runs; ++run) {
                std::vector<double> best_so_far;
                double best = 10 * next_value();
                for (int g = 0; g < 6; ++g) {
                    best = std::min(best, best * next_value() * (1 + population) / 3);
                    best_so_far.push_back(best);
                }
                add_run(table.results.back(), table.settings.back(), table.target,
                        std::to_string(run), evaluations, best_so_far, evaluations.back());
            }
        }
    }
    return table;
}

// Every file of an analysis, its text made whole, and the printed table.
struct MadeOutputs {
    std::vector<AnalysisFile> files;
    std::vector<AnalysisFile> data;
    std::string table_text;
};

MadeOutputs outputs_on(unsigned threads, const RunsTable& table) {
    set_parallel_threads(threads);
    PlannedOutputs planned =
        planned_outputs(table, std::vector<int>(table.grid.size(), -1), "out", "data");
    MadeOutputs outputs;
    for (const ResultFile& file : planned.files) {
        outputs.files.push_back({file.path, made_text(file.make)});
    }
    outputs.data = std::move(planned.data);
    outputs.table_text = made_text(planned.table_text);
    set_parallel_threads(0);
    return outputs;
}

// Small groups, compared side by side; one group large enough that its comparisons take the
// pool one after another, their drawn arrangements spread over it; and many one-run settings,
// whose files and table are made in many blocks side by side.
TEST(AnalysisOutputs, EveryFileTheSameOnOneThreadAndOnSeveral) {
    const struct {
        int objectives;
        long long settings;
        int runs;
    } cases[] = {{3, 4, 12}, {1, 2, static_cast<int>(kSplitRanks / 2) + 50}, {500, 9, 1}};
    for (const auto& c : cases) {
        const RunsTable table = scattered_table(c.objectives, c.settings, c.runs);
        const MadeOutputs alone = outputs_on(1, table);
        ASSERT_GT(alone.files.size(), 5u);
        ASSERT_FALSE(alone.data.empty());
        for (unsigned threads : {2u, 3u, 8u, 15u}) {
            const MadeOutputs shared = outputs_on(threads, table);
            ASSERT_EQ(shared.files.size(), alone.files.size()) << threads << " threads";
            for (std::size_t f = 0; f < alone.files.size(); ++f) {
                EXPECT_EQ(shared.files[f].path, alone.files[f].path);
                EXPECT_EQ(shared.files[f].text, alone.files[f].text)
                    << alone.files[f].path << " on " << threads << " threads, " << c.runs
                    << " runs a setting";
            }
            ASSERT_EQ(shared.data.size(), alone.data.size()) << threads << " threads";
            for (std::size_t f = 0; f < alone.data.size(); ++f) {
                EXPECT_EQ(shared.data[f].path, alone.data[f].path);
                EXPECT_EQ(shared.data[f].text, alone.data[f].text)
                    << alone.data[f].path << " on " << threads << " threads";
            }
            EXPECT_EQ(shared.table_text, alone.table_text);
        }
    }
}

}  // namespace
