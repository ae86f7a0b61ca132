/*
 * Checks crossover, mutation and the production of a generation with scripted draws, so each
 * expected gene follows from known random numbers. Each helper scripts the draws, calls one
 * operator and leaves draws_taken to show how many were used. The scripts depend on the order of
 * draws: 40 for each member, then for each child two parents, a point and 40 for its mutation.
 * Within 40 draws, the x gene's Gray bits 0 to 19 come first, then those of y.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "operators.h"
#include "scripted_draws.h"

namespace {

struct Genes {
    int x;
    int y;
};

// Crosses copies of the parents with one scripted draw; checks the parents stay unchanged.
Genes cross(Genes first, Genes second, int point_draw) {
    int first_parent[2] = {first.x, first.y};
    int second_parent[2] = {second.x, second.y};
    // A gene that rekombination fails to write keeps -7, which no case expects.
    int child[2] = {-7, -7};
    script_draws({point_draw});
    rekombination(first_parent, second_parent, child);
    EXPECT_EQ(draws_taken(), 1);
    EXPECT_EQ(first_parent[0], first.x);
    EXPECT_EQ(first_parent[1], first.y);
    EXPECT_EQ(second_parent[0], second.x);
    EXPECT_EQ(second_parent[1], second.y);
    return {child[0], child[1]};
}

TEST(RecombinationTest, KnownCrossings) {
    struct Case {
        Genes first;
        Genes second;
        int draw;
        Genes child;
    };
    // The draw counts modulo 20, so 20 acts as point 0 and 12345 as point 5. There the parents
    // differ in bit 5, so the low five bits of 123456, all 0, become 31, and 654304 + 31 = 654335.
    const Case cases[] = {
        // Bits below the point are inverted where the parents differ at the point.
        {{300, 400}, {100, 200}, 3, {99, 207}},
        {{123456, 0}, {654321, 1048575}, 0, {654321, 1048575}},
        {{123456, 0}, {654321, 1048575}, 20, {654321, 1048575}},
        {{123456, 0}, {654321, 1048575}, 12345, {654335, 1048575}},
        {{123456, 0}, {654321, 1048575}, 19, {925119, 1048575}},
        {{123456, 0}, {654321, 1048575}, 32767, {654271, 1048575}},
        {{0, 300}, {524288, 100}, 19, {1048575, 300}},
    };
    for (const Case& c : cases) {
        const Genes child = cross(c.first, c.second, c.draw);
        EXPECT_EQ(child.x, c.child.x) << "draw " << c.draw;
        EXPECT_EQ(child.y, c.child.y) << "draw " << c.draw;
    }
}

TEST(RecombinationTest, ComplementsAndSelfCrossingAtEveryPoint) {
    for (int point = 0; point < 20; ++point) {
        // The Gray codes of 0 and 1048575 differ only in bit 19, which comes from the second
        // parent at every point, so the child equals that parent.
        const Genes complements = cross({0, 1048575}, {1048575, 0}, point);
        EXPECT_EQ(complements.x, 1048575) << "point " << point;
        EXPECT_EQ(complements.y, 0) << "point " << point;
        const Genes self = cross({123456, 987654}, {123456, 987654}, point);
        EXPECT_EQ(self.x, 123456) << "point " << point;
        EXPECT_EQ(self.y, 987654) << "point " << point;
    }
}

// Mutates `gene` as the x gene and as the y gene, with draws given per Gray bit (others 0).
void expect_mutation(int gene, const std::map<int, int>& draw_for_bit, int expected) {
    for (int g = 0; g < 2; ++g) {
        // A draw of 0 is below every threshold, so only the bits named in the map can flip.
        std::vector<int> draws(40, 0);
        for (const auto& [bit, draw] : draw_for_bit) {
            draws[20 * g + bit] = draw;
        }
        // The other gene starts at 555 and must keep it, which shows a draw applied to the wrong
        // gene.
        int individual[2] = {555, 555};
        individual[g] = gene;
        script_draws(draws);
        mutation(individual);
        EXPECT_EQ(draws_taken(), 40);
        EXPECT_EQ(individual[g], expected) << "gene " << g << " of value " << gene;
        EXPECT_EQ(individual[1 - g], 555) << "other gene, value " << gene;
    }
}

TEST(MutationTest, ThresholdsPerGrayBit) {
    struct Case {
        int gene;
        std::map<int, int> draw_for_bit;
        int expected;
    };
    std::map<int, int> all_999;
    for (int bit = 0; bit < 20; ++bit) {
        all_999[bit] = 999;
    }
    // Bit j flips when the draw modulo 1000 is at least 920 + 4 * j. For gene 6, Gray 101, draw
    // 924 flips bit 1 to give 111, which decodes to 5, while 923 changes nothing. Flipping bit 19
    // complements the whole gene: 1000 becomes 1048575 - 1000 = 1047575.
    const Case cases[] = {
        {6, {{0, 920}}, 7},  // equality inverts
        {6, {{1, 923}}, 6},
        {6, {{1, 924}}, 5},
        {0, {{19, 996}}, 1048575},
        {0, {{19, 995}}, 0},
        {1000, {{19, 996}}, 1047575},
        {0, all_999, 699050},
        {123456, {{0, 999}, {5, 999}, {10, 999}}, 124289},
        {40, {{0, 31920}}, 41},
        {40, {{0, 32767}}, 40},
        {777, {{0, 919}, {5, 939}, {19, 995}}, 777},
    };
    for (const Case& c : cases) {
        expect_mutation(c.gene, c.draw_for_bit, c.expected);
    }
}

// Offspring production over Individuals owned by the test.
class OffspringTest : public testing::Test {
  protected:
    // The pointers are collected only once members_ is full, because push_back may move its
    // elements. Children start at -1, so one that is not written shows up.
    void make(std::vector<Genes> members, int m) {
        members_.clear();
        for (const Genes& genes : members) {
            members_.push_back({genes.x, genes.y});
        }
        children_.assign(static_cast<std::size_t>(m), {-1, -1});
        population_.clear();
        for (auto& member : members_) {
            population_.push_back(member.data());
        }
        offspring_.clear();
        for (auto& child : children_) {
            offspring_.push_back(child.data());
        }
    }
    void produce(const std::vector<int>& draws) {
        script_draws(draws);
        erzeuge_naechste_generation(population_.data(), static_cast<int>(population_.size()),
                                    offspring_.data(), static_cast<int>(offspring_.size()));
    }

    // These two own the genes; population_ and offspring_ point into them and are valid until the
    // vectors next change size.
    std::vector<std::array<int, 2>> members_;
    std::vector<std::array<int, 2>> children_;
    std::vector<int*> population_;
    std::vector<int*> offspring_;
};

// 80 mutation draws of the two members, parent and point draws, 40 for the child.
std::vector<int> two_members_one_child(int first_parent, int second_parent) {
    // Draws 0 to 79 mutate the members, 80 and 81 pick the parents, 82 is the point 3, and 83 to
    // 122 mutate the child.
    std::vector<int> draws(80, 0);
    draws.insert(draws.end(), {first_parent, second_parent, 3});
    draws.resize(123, 0);
    return draws;
}

TEST_F(OffspringTest, TwoMembersOneChild) {
    struct Case {
        const char* name;
        int first_parent_draw;
        int second_parent_draw;
        int draw_number;  // set to 999, or -1 for none
        std::array<int, 2> member_0;
        std::array<int, 2> child;
    };
    // Parent draws count modulo 2: 5 picks member 1 and 2 picks member 0, which repeats the
    // crossing to {99, 207}. Draw 5 flips Gray bit 5 of member 0's x, turning 100 into 91, and the
    // child's 92 shows that parents are mutated before crossing. Draw 103 is 83 + 20, Gray bit 0
    // of the child's y.
    const Case cases[] = {
        {"plain", 5, 2, -1, {100, 200}, {99, 207}},
        {"member 0 mutated first", 5, 2, 5, {91, 200}, {92, 207}},
        {"child mutated", 5, 2, 103, {100, 200}, {99, 206}},
        {"both parents member 0", 4, 2, -1, {100, 200}, {100, 200}},
    };
    for (const Case& c : cases) {
        make({{100, 200}, {300, 400}}, 1);
        std::vector<int> draws = two_members_one_child(c.first_parent_draw, c.second_parent_draw);
        if (c.draw_number >= 0) {
            draws[c.draw_number] = 999;
        }
        produce(draws);
        EXPECT_EQ(draws_taken(), 123) << c.name;
        EXPECT_EQ(members_[0], c.member_0) << c.name;
        EXPECT_EQ(members_[1], (std::array<int, 2>{300, 400})) << c.name;
        EXPECT_EQ(children_[0], c.child) << c.name;
    }
}

// Crossing a member with itself changes nothing, so both children inherit the mutated 501 and
// differ only by their own mutation. Child 1's draws start at 83, after 40 for the member and 43
// for child 0.
TEST_F(OffspringTest, SingleMemberIsEveryParent) {
    make({{500, 600}}, 2);
    std::vector<int> draws(40 + 2 * 43, 0);
    draws[0] = 999;  // member: Gray bit 0 of x
    draws[40] = 7;   // child 0: parent draws, any value picks member 0
    draws[41] = 9;
    draws[42] = 5;                  // crossover point
    draws[40 + 43 + 3 + 20] = 999;  // child 1: Gray bit 0 of y
    produce(draws);
    EXPECT_EQ(draws_taken(), 126);
    EXPECT_EQ(members_[0], (std::array<int, 2>{501, 600}));
    EXPECT_EQ(children_[0], (std::array<int, 2>{501, 600}));
    EXPECT_EQ(children_[1], (std::array<int, 2>{501, 601}));
}

// Three members use 120 draws. The script holds 200, so surplus draws would not fail inside rand;
// the count below catches them.
TEST_F(OffspringTest, NoChildrenOnlyMutates) {
    make({{100, 200}, {300, 400}, {5, 6}}, 0);
    std::vector<int> draws(200, 0);
    draws[40] = 999;  // member 1: Gray bit 0 of x
    produce(draws);
    EXPECT_EQ(draws_taken(), 120);
    EXPECT_EQ(members_[1], (std::array<int, 2>{301, 400}));
}

}  // namespace
