// Built once per program: ASYMMETRIC_BUILD selects the expectations of gaminimize_asym.
#include <gtest/gtest.h>

#include <utility>

#include "main.h"
#include "reference_model.h"

namespace {

#ifdef ASYMMETRIC_BUILD
constexpr bool kAsymmetric = true;
#else
constexpr bool kAsymmetric = false;
#endif
// The x root handed to the reference model. The small shift is visible in the table: at genes
// 250000, 250000 objective 2 is 0 with root 25 and 31 with 25.001.
constexpr double kXRoot = kAsymmetric ? 25.001 : 25;

struct Case {
    int x_gene;
    int y_gene;
    int objective_0;
    int objective_1;
    int objective_2;
    int objective_2_asymmetric;
};

// Objective 1 can be checked by hand: genes 525000, 875000 are 52.5 and 87.5, and (2.5 * 2.5 +
// 37.5 * 37.5) * 10000 = 14125000. Only objective 2 has a column of its own for the asymmetric
// build.
const Case kCases[] = {
    {0, 0, 20000, 50000000, 9375000, 9375187},
    {250000, 250000, 66609, 12500000, 0, 31},
    {500000, 500000, -292649, 0, 0, 0},
    {123456, 654321, 205618, 16560035, 1032022, 1032111},
    {525000, 875000, -446666, 14125000, 1094765, 1094765},
    {143736, 897452, -209140, 28489213, 2325787, 2325864},
    {1048575, 1048575, 373881, 60186906, 14350636, 14350546},
};

// The selector is a global that target reads, and it keeps its value after the call. Setting it on
// every evaluation keeps the tests independent of their order.
int evaluate(int selector, int x_gene, int y_gene) {
    welche_funktion = selector;
    int genes[2] = {x_gene, y_gene};
    return target(genes);
}

int evaluate(int selector, const Case& c) {
    return evaluate(selector, c.x_gene, c.y_gene);
}

TEST(ObjectiveTest, KnownGenePairs) {
    for (const Case& c : kCases) {
        const int expected_2 = kAsymmetric ? c.objective_2_asymmetric : c.objective_2;
        EXPECT_EQ(evaluate(0, c), c.objective_0) << c.x_gene << ", " << c.y_gene;
        EXPECT_EQ(evaluate(1, c), c.objective_1) << c.x_gene << ", " << c.y_gene;
        EXPECT_EQ(evaluate(2, c), expected_2) << c.x_gene << ", " << c.y_gene;
    }
}

TEST(ObjectiveTest, ExtremesAndTruncation) {
    struct Single {
        int selector;
        int x_gene;
        int y_gene;
        int expected;
        int expected_asymmetric;
    };
    // At x gene 500101 the distance to 50 is 0.0101, and 0.0101 * 0.0101 * 10000 = 1.0201
    // truncates to 1.
    const Single cases[] = {
        {0, 547370, 878527, -451046, -451046},  // lowest of objective 0
        {0, 888891, 1048575, 663407, 663407},   // highest of objective 0
        {2, 676777, 323223, -195312, -195310},  // lowest of objective 2
        // 50.01 - 50 falls just short of 0.01 in double precision.
        {1, 500100, 500000, 0, 0},
        {1, 500101, 500000, 1, 1},
    };
    for (const Single& c : cases) {
        EXPECT_EQ(evaluate(c.selector, c.x_gene, c.y_gene),
                  kAsymmetric ? c.expected_asymmetric : c.expected)
            << "objective " << c.selector << " at " << c.x_gene << ", " << c.y_gene;
    }
}

// Every gene of each coordinate, the other one fixed, against the reference model: a
// changed constant shows wherever a value lies near an integer before the truncation.
TEST(ObjectiveTest, EveryGeneAgreesWithTheReferenceModel) {
    for (int objective = 0; objective < 3; ++objective) {
        int differences = 0;
        for (int gene = 0; gene <= 1048575; ++gene) {
            // Sweeps x with y held at 500001, then y with x held at 314159, which needs two
            // evaluations per gene instead of one for every pair.
            for (const auto& [x, y] : {std::pair{gene, 500001}, std::pair{314159, gene}}) {
                // The counter rises only on a mismatch, since the right side of && is skipped
                // otherwise. The first three are reported with their genes, and the total is
                // checked after the sweep.
                if (evaluate(objective, x, y) != reference_fitness(objective, kXRoot, x, y) &&
                    ++differences <= 3) {
                    ADD_FAILURE() << "objective " << objective << " at " << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(differences, 0) << "objective " << objective;
    }
}

TEST(ObjectiveTest, OtherSelectorsEvaluateObjectiveZero) {
    // Covers a negative selector, the first value past 2 and the largest int; none of them may be
    // rejected or reach another objective.
    for (int selector : {7, -1, 3, 2147483647}) {
        for (const Case& c : kCases) {
            EXPECT_EQ(evaluate(selector, c), c.objective_0) << "selector " << selector;
        }
    }
}

}  // namespace
