// The landscape helper's minimum against scans with the program's own target.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "main.h"

namespace {
constexpr int kGeneCount = 1 << 20;

int fitness_at(int objective, int x_gene, int y_gene) {
    welche_funktion = objective;
    int genes[2] = {x_gene, y_gene};
    return target(genes);
}

struct Minimum {
    int fitness = 0;
    std::string printed;
    double x = 0, y = 0;
};

Minimum helper_minimum(int objective) {
    const std::string command =
        std::string(LANDSCAPE_PATH) + " minimum " + std::to_string(objective);
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    char line[256] = {};
    const bool read = pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr;
    EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0);
    EXPECT_TRUE(read);
    Minimum minimum;
    std::istringstream fields(line);
    fields >> minimum.fitness >> minimum.printed >> minimum.x >> minimum.y;
    EXPECT_FALSE(fields.fail()) << line;
    return minimum;
}

class LandscapeMinimumTest : public testing::TestWithParam<int> {};

TEST_P(LandscapeMinimumTest, NoGenePairOnAxesOrCoarseGridIsLower) {
    const int objective = GetParam();
    const Minimum minimum = helper_minimum(objective);
    const int x_gene = static_cast<int>(minimum.x * 10000 + 0.5);
    const int y_gene = static_cast<int>(minimum.y * 10000 + 0.5);
    ASSERT_EQ(fitness_at(objective, x_gene, y_gene), minimum.fitness);
    std::ostringstream printed;
    printed << minimum.fitness / 10000.0;
    EXPECT_EQ(minimum.printed, printed.str());

    // Every gene along both lines through the minimum: the decomposition's claim exactly.
    for (int gene = 0; gene < kGeneCount; ++gene) {
        ASSERT_GE(fitness_at(objective, gene, y_gene), minimum.fitness) << "x gene " << gene;
        ASSERT_GE(fitness_at(objective, x_gene, gene), minimum.fitness) << "y gene " << gene;
    }
    // And the whole domain on a coarse grid.
    for (int x = 0; x < kGeneCount; x += 257) {
        for (int y = 0; y < kGeneCount; y += 263) {
            ASSERT_GE(fitness_at(objective, x, y), minimum.fitness) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Objectives, LandscapeMinimumTest, testing::Values(0, 1, 2));

TEST(LandscapeMinimumTest, KnownValues) {
#ifdef ASYMMETRIC_BUILD
    const int expected[] = {-451046, 0, -195310};
#else
    const int expected[] = {-451046, 0, -195312};
#endif
    for (int objective = 0; objective < 3; ++objective) {
        EXPECT_EQ(helper_minimum(objective).fitness, expected[objective]) << objective;
    }
}

TEST(LandscapeUsageTest, BadUsageExitsWithTwo) {
    for (const char* arguments :
         {"", "minimum", "minimum 3", "minimum x", "minimum 1 2", "peak 1"}) {
        const std::string command =
            std::string(LANDSCAPE_PATH) + " " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments;
    }
}
}  // namespace
