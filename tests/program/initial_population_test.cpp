/*
 * Feeds scripted numbers to erzeuge_individuum and erzeuge_adam_und_eva and checks the genes that
 * come out. An individual takes 40 draws, the first 20 for the x gene and the next 20 for the y
 * gene, and a draw counts as a one when its remainder by 3 is 1. Each script must be loaded before
 * the call that consumes it, and the number of draws taken is checked along with the results.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "operators.h"
#include "scripted_draws.h"

namespace {

// The 20 draws of one gene: remainder 1 by 3 exactly at the given 1-based draws.
std::vector<int> gene_draws_with_ones_at(std::initializer_list<int> draws_with_one) {
    std::vector<int> draws(20, 0);
    for (int k : draws_with_one) {
        draws[k - 1] = 1;
    }
    return draws;
}

// Ones fall on the values 1, 4, 7 and so on up to 37. Value 19 is draw 20 of the x gene, and value
// 22 is draw 3 of the y gene.
TEST(InitialPopulationTest, DrawsZeroToThirtyNine) {
    std::vector<int> draws(40);
    std::iota(draws.begin(), draws.end(), 0);
    script_draws(draws);
    int individual[2] = {0, 0};
    erzeuge_individuum(individual);
    EXPECT_EQ(individual[0], 973677);
    EXPECT_EQ(individual[1], 224694);
    EXPECT_EQ(draws_taken(), 40);
}

TEST(InitialPopulationTest, SingleDrawnOneAtEachPosition) {
    struct Case {
        int draw;  // 1-based within the gene
        int gene;
    };
    // A drawn one does not simply set one bit: in each row draw k gives a gene whose highest bit
    // is k - 1, often with lower bits set too. Draw 3 gives 5, binary 101.
    const Case cases[] = {{1, 1},      {2, 3},       {3, 5},       {4, 15},      {5, 16},
                          {17, 69905}, {18, 209715}, {19, 349525}, {20, 1048575}};
    for (const Case& c : cases) {
        // The one drawn bit in the x gene, and through a remainder-1 draw of 4 in the y gene.
        std::vector<int> draws = gene_draws_with_ones_at({c.draw});
        std::vector<int> y_draws(20, 0);
        // 4 leaves remainder 1 like the 1 used for x, so a test for the value 1 itself would fail
        // here.
        y_draws[c.draw - 1] = 4;
        draws.insert(draws.end(), y_draws.begin(), y_draws.end());
        script_draws(draws);
        int individual[2];
        erzeuge_individuum(individual);
        EXPECT_EQ(individual[0], c.gene) << "draw " << c.draw;
        EXPECT_EQ(individual[1], c.gene) << "draw " << c.draw;
    }
}

TEST(InitialPopulationTest, NoDrawnOnesGiveZeroAndTwentyGive524288) {
    // A remainder of 2 counts as no one, just as 0 does.
    script_draws(std::vector<int>(40, 2));
    int individual[2] = {-1, -1};  // former content must not matter
    erzeuge_individuum(individual);
    EXPECT_EQ(individual[0], 0);
    EXPECT_EQ(individual[1], 0);

    std::vector<int> draws(20, 0);
    // 32767 leaves remainder 1, so all twenty draws of the y gene are ones while x gets none.
    draws.resize(40, 32767);
    script_draws(draws);
    erzeuge_individuum(individual);
    EXPECT_EQ(individual[0], 0);
    EXPECT_EQ(individual[1], 524288);
}

TEST(InitialPopulationTest, FormerContentDoesNotMatter) {
    std::vector<int> draws(40);
    std::iota(draws.begin(), draws.end(), 7);
    int from_zero[2] = {0, 0};
    int from_minus_one[2] = {-1, -1};
    script_draws(draws);
    erzeuge_individuum(from_zero);
    // Loaded again because the first individual has used up the script.
    script_draws(draws);
    erzeuge_individuum(from_minus_one);
    EXPECT_EQ(from_zero[0], from_minus_one[0]);
    EXPECT_EQ(from_zero[1], from_minus_one[1]);
}

TEST(InitialPopulationTest, AdamUndEvaServesMembersInOrder) {
    std::vector<int> draws(120);
    std::iota(draws.begin(), draws.end(), 1);
    int members[3][2];
    int* population[3] = {members[0], members[1], members[2]};
    script_draws(draws);
    erzeuge_adam_und_eva(population, 3);
    EXPECT_EQ(draws_taken(), 120);

    for (int i = 0; i < 3; ++i) {
        // Replays the 40 draws that belong to member i, for member 1 the values 41 to 80, and
        // expects the same genes from a single call.
        script_draws(std::vector<int>(draws.begin() + 40 * i, draws.begin() + 40 * (i + 1)));
        int expected[2];
        erzeuge_individuum(expected);
        EXPECT_EQ(members[i][0], expected[0]) << "member " << i;
        EXPECT_EQ(members[i][1], expected[1]) << "member " << i;
    }
}

TEST(InitialPopulationTest, AdamUndEvaWithoutMembersDrawsNothing) {
    int member[2] = {11, 22};
    int* population[1] = {member};
    for (int n : {0, -1, -5}) {
        script_draws({5, 5, 5});
        erzeuge_adam_und_eva(population, n);
        EXPECT_EQ(draws_taken(), 0) << "n = " << n;
        EXPECT_EQ(member[0], 11);
        EXPECT_EQ(member[1], 22);
    }
}

// A test that scripts too few draws must fail, not go on with made-up zeros.
TEST(InitialPopulationTest, DrawingPastTheScriptFailsTheTest) {
    int individual[2] = {0, 0};
    // Catches the failure raised by the scripted source, and itself fails if none comes or its
    // text differs. With 39 draws only the last one of the y gene is absent.
    EXPECT_NONFATAL_FAILURE(
        {
            script_draws(std::vector<int>(39, 1));
            erzeuge_individuum(individual);
        },
        "draw 40 taken, but only 39 scripted");
}

TEST(InitialPopulationTest, InitOperatorsSeedsWithTheClockOnce) {
    // The empty script makes a draw during initialisation fail the test.
    script_draws({});
    set_clock(1766275200);
    init_operators();
    EXPECT_EQ(seed_calls(), 1);
    EXPECT_EQ(clock_reads(), 1);
    EXPECT_EQ(last_seed(), 1766275200u);
    EXPECT_EQ(draws_taken(), 0);
}

}  // namespace
