/*
 * Checks that selektion keeps the fittest of members and children, and that sortiere orders
 * fitness and ranks together. Candidates are numbered with the members first and the children
 * after them, and ranks carries those numbers through the sort. Ties must keep their order, so a
 * member precedes an equal child. Selection lays out the tables for selektion, while exchange_sort
 * supplies the expected order for random tables given to sortiere.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <utility>
#include <vector>

#include "operators.h"

namespace {

using Individual = std::array<int, 2>;

// Runs selektion on copies; the tables are taken and returned in place.
struct Selection {
    // fitness and ranks need one entry for each member and then one for each child.
    std::vector<Individual> members;
    std::vector<Individual> children;
    std::vector<int> fitness;
    std::vector<int> ranks;

    // The genes are reached through pointers into members and children, so neither vector may grow
    // before the call ends. The tests then read members, so rearranging the pointers alone would
    // not be enough.
    void run() {
        std::vector<int*> population, offspring;
        for (auto& member : members) {
            population.push_back(member.data());
        }
        for (auto& child : children) {
            offspring.push_back(child.data());
        }
        selektion(population.data(), static_cast<int>(members.size()), offspring.data(),
                  static_cast<int>(children.size()), fitness.data(), ranks.data());
    }
};

// Sorted, the fitness is 1, 3, 3, 7, 7 from candidates 4, 1, 3, 0, 2. The first three survive:
// child 1, member 1 and child 0, whose 3 ties with member 1 but comes later.
TEST(SelectionTest, WorkedExampleKeepsParentBeforeEqualChild) {
    Selection s{
        {{10, 20}, {30, 40}, {50, 60}}, {{70, 80}, {90, 100}}, {7, 3, 7, 3, 1}, {0, 1, 2, 3, 4}};
    s.run();
    EXPECT_EQ(s.members, (std::vector<Individual>{{90, 100}, {30, 40}, {70, 80}}));
    EXPECT_EQ(s.fitness, (std::vector<int>{1, 3, 3, 7, 7}));
    EXPECT_EQ(s.ranks, (std::vector<int>{4, 1, 3, 0, 2}));
    EXPECT_EQ(s.children, (std::vector<Individual>{{70, 80}, {90, 100}}));
}

// The order 1, 2, 0 moves every member. Copying in place would overwrite member 0 before the last
// slot reads it, and {2, 2} would appear twice.
TEST(SelectionTest, MembersSwappingPlacesAreReadFromTheirFormerGenes) {
    Selection s{{{1, 1}, {2, 2}, {3, 3}}, {}, {9, -4, 0}, {0, 1, 2}};
    s.run();
    EXPECT_EQ(s.members, (std::vector<Individual>{{2, 2}, {3, 3}, {1, 1}}));
    EXPECT_EQ(s.fitness, (std::vector<int>{-4, 0, 9}));
    EXPECT_EQ(s.ranks, (std::vector<int>{1, 2, 0}));
}

TEST(SelectionTest, EqualFitnessMovesNothing) {
    Selection s{{{1, 2}, {3, 4}, {5, 6}}, {{7, 8}}, {5, 5, 5, 5}, {0, 1, 2, 3}};
    s.run();
    EXPECT_EQ(s.members, (std::vector<Individual>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(s.ranks, (std::vector<int>{0, 1, 2, 3}));
}

// Both children are worse than the worst member, yet the members must still end up sorted.
TEST(SelectionTest, WorseChildrenLeaveTheMembersReordered) {
    Selection s{{{1, 1}, {2, 2}, {3, 3}}, {{8, 8}, {9, 9}}, {30, 10, 20, 31, 40}, {0, 1, 2, 3, 4}};
    s.run();
    EXPECT_EQ(s.members, (std::vector<Individual>{{2, 2}, {3, 3}, {1, 1}}));
}

// Members 0 and 2 tie at 50 for the last place; the earlier one stays.
TEST(SelectionTest, BestChildComesFirstAndTheLastOfTheWorstIsDropped) {
    Selection s{{{1, 1}, {2, 2}, {3, 3}}, {{9, 9}}, {50, 10, 50, -1}, {0, 1, 2, 3}};
    s.run();
    EXPECT_EQ(s.members, (std::vector<Individual>{{9, 9}, {2, 2}, {1, 1}}));
    EXPECT_EQ(s.ranks, (std::vector<int>{3, 1, 0, 2}));
}

TEST(SortTest, CountsOfOneOrLessChangeNothing) {
    for (int count : {1, 0, -1, -100}) {
        std::vector<int> fitness = {5, 3, 1};
        std::vector<int> ranks = {0, 1, 2};
        sortiere(fitness.data(), ranks.data(), count);
        EXPECT_EQ(fitness, (std::vector<int>{5, 3, 1})) << "count " << count;
        EXPECT_EQ(ranks, (std::vector<int>{0, 1, 2})) << "count " << count;
    }
}

// The full-pass exchange sort whose order sortiere must reproduce.
void exchange_sort(std::vector<int>& fitness, std::vector<int>& ranks, int count) {
    for (int k = count; k > 0; --k) {
        for (int i = 0; i < k - 1; ++i) {
            if (fitness[i] > fitness[i + 1]) {
                std::swap(fitness[i], fitness[i + 1]);
                std::swap(ranks[i], ranks[i + 1]);
            }
        }
    }
}

TEST(SortTest, SameOrderAsTheFullPassExchangeSort) {
    // The fixed seed repeats the same tables with a given standard library.
    std::mt19937 random(20261220);
    for (int table = 0; table < 2000; ++table) {
        const int size = std::uniform_int_distribution<int>(0, 60)(random);
        const int spread = std::uniform_int_distribution<int>(1, 6)(random);  // heavy ties
        std::uniform_int_distribution<int> value(-spread, spread);
        std::uniform_int_distribution<int> rank(-1000, 1000);
        std::vector<int> fitness(size), ranks(size);
        for (int i = 0; i < size; ++i) {
            // Every seventh table is stretched to as much as 600000000 either way, which still
            // fits an int.
            fitness[i] = table % 7 == 0 ? value(random) * 100000000 : value(random);
            // Arbitrary ranks show that they are only carried along and do not influence the
            // order.
            ranks[i] = table % 2 == 0 ? i : rank(random);
        }
        // Sorting only a prefix must leave the rest alone.
        const int count = table % 5 == 0 ? size / 2 : size;
        std::vector<int> expected_fitness = fitness, expected_ranks = ranks;
        exchange_sort(expected_fitness, expected_ranks, count);
        sortiere(fitness.data(), ranks.data(), count);
        ASSERT_EQ(fitness, expected_fitness) << "table " << table;
        ASSERT_EQ(ranks, expected_ranks) << "table " << table;
    }
}

}  // namespace
