// Whole runs of both programs against the reference model: the report and every data file,
// byte for byte, for small settings that reach the edges and for the presets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "operators.h"
#include "reference_model.h"
#include "run_directory.h"

namespace {

struct Program {
    const char* path;
    double x_root;
};
const Program kPrograms[] = {{GAMINIMIZE_PATH, 25}, {GAMINIMIZE_ASYM_PATH, 25.001}};

class ReferenceRunTest : public RunDirectoryTest {
  protected:
    // Runs the program with these answers and compares everything with the model.
    ReferenceRun expect_as_modelled(const Program& program, const ReferenceSettings& s,
                                    const std::string& input) {
        const ReferenceRun model = model_run(s, static_cast<unsigned>(options_.fixed_time));
        const ProgramRun run = run_program_with_input(program.path, input, options_);
        SCOPED_TRACE(std::string(program.path) + " with input " + input);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, kMenu + kPrompts + kStart + model.report);
        EXPECT_EQ(take_data_files(), model.files);
        return model;
    }
    static std::string answers(const ReferenceSettings& s) {
        return std::to_string(s.objective) + "\n" + std::to_string(s.n) + "\n" +
               std::to_string(s.m) + "\n" + std::to_string(s.g) + "\n";
    }
};

// Among them M = 0, N = 1, G = 0 and G = 1; the longer ones rank equal fitness of different
// genes, which only the order of ties decides, and objective 2 reaches negative fitness.
TEST_F(ReferenceRunTest, SmallSettings) {
    struct Case {
        int objective, n, m, g;
    };
    const Case cases[] = {
        {0, 3, 2, 0}, {1, 0, 4, 0},  {2, 1, 0, 1},  {0, 1, 6, 12}, {1, 4, 0, 5},
        {2, 5, 3, 1}, {0, 5, 8, 30}, {1, 5, 8, 25}, {2, 3, 8, 30}, {2, 12, 8, 30},
    };
    for (const Program& program : kPrograms) {
        int ties[3] = {0, 0, 0};
        int lowest_of_objective_2 = 0;
        for (const Case& c : cases) {
            const ReferenceSettings s{c.objective, program.x_root, c.n, c.m, c.g};
            const ReferenceRun model = expect_as_modelled(program, s, answers(s));
            ties[c.objective] += model.ties_that_matter;
            if (c.objective == 2) {
                lowest_of_objective_2 = std::min(lowest_of_objective_2, model.lowest_fitness);
            }
        }
        EXPECT_GT(ties[0], 0);
        EXPECT_GT(ties[1], 0);
        EXPECT_GT(ties[2], 0);
        EXPECT_LT(lowest_of_objective_2, 0);
    }
}

// The presets, reached through an answer that cannot be read, and many more draws.
TEST_F(ReferenceRunTest, PresetRuns) {
    for (const Program& program : kPrograms) {
        for (int objective = 0; objective < 3; ++objective) {
            expect_as_modelled(program, {objective, program.x_root, 200, 100, 40},
                               std::to_string(objective) + "\nx\n");
        }
    }
}

// Population files of several blocks of the file writer, whose lines cross the blocks' ends.
TEST_F(ReferenceRunTest, FilesLargerThanOneBlock) {
    const ReferenceSettings s{1, 25, 9000, 1, 1};
    const ReferenceRun model = expect_as_modelled(kPrograms[0], s, answers(s));
    EXPECT_GT(model.files.at("generation_1").size(), 2 * kDataBlockSize);
}

// Other clocks give other draws; the model must follow them too.
TEST_F(ReferenceRunTest, OtherClocks) {
    for (const long long clock : {0LL, 1LL, 2147483647LL, 4294967296LL + 5}) {
        options_.fixed_time = clock;
        expect_as_modelled(kPrograms[1], {2, 25.001, 6, 4, 6}, "2 6 4 6\n");
    }
}

}  // namespace
