/*
 * Table-driven checks that pin down how many bits of an int each helper touches. The widths differ
 * and must not be unified by accident: isBitSet answers for positions 0 to 20, setBit reaches the
 * sign bit, Gray decoding and printing use the low 20 bits, and inversion flips 21. Tests share no
 * state, and helpers that change a word in place get a local copy.
 */
#include "bitops.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

TEST(BitopsTest, IsBitSetSeesPositionsZeroToTwentyOnly) {
    struct Case {
        int word;
        int position;
        bool expected;
    };
    const Case cases[] = {
        {-1, 0, true},        {-1, 20, true}, {-1, 21, false}, {-1, 31, false}, {1048576, 20, true},
        {1048576, 19, false}, {5, 0, true},   {5, 1, false},   {5, 2, true},    {0, 20, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isBitSet(c.word, c.position), c.expected) << c.word << " bit " << c.position;
    }
}

TEST(BitopsTest, SetBitChangesOnlyThatBitAndReturnsTheWord) {
    struct Case {
        int word;
        int position;
        bool value;
        int expected;
    };
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
    // Setting bit 31 of 0 must give exactly that value. {5, 2, true} covers setting a bit that is
    // already set.
    const Case cases[] = {
        {0, 31, true, -2147483647 - 1},
        {-1, 0, false, -2},
        {0, 0, true, 1},
        {5, 2, false, 1},
        {5, 2, true, 5},
        {-2147483647 - 1, 31, false, 0},
        {0, 20, true, 1048576},
    };
    for (const Case& c : cases) {
        int word = c.word;
        EXPECT_EQ(setBit(&word, c.position, c.value), c.expected)
            << c.word << " bit " << c.position;
        EXPECT_EQ(word, c.expected);
    }
}

TEST(BitopsTest, GrayCodeOfKnownValues) {
    struct Case {
        int value;
        int code;
        int decoded;  // decodeGray(code): the value itself inside the 20-bit range
    };
    // Encoding xors the value with itself shifted right by one: 10 is 1010, shifted 0101, so the
    // code is 1111 = 15. For -1 the shift must keep the sign, giving 0.
    const Case cases[] = {
        {0, 0, 0},
        {1, 1, 1},
        {2, 3, 2},
        {3, 2, 3},
        {4, 6, 4},
        {10, 15, 10},
        {500000, 291248, 500000},
        {1048575, 524288, 1048575},
        {1048576, 1572864, 1048575},  // bit 20 is dropped by decoding
        {2097151, 1048576, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeGray(c.value), c.code) << c.value;
        EXPECT_EQ(decodeGray(c.code), c.decoded) << c.code;
    }
}

TEST(BitopsTest, DecodeGrayReadsOnlyBitsZeroToNineteen) {
    EXPECT_EQ(decodeGray(1048576), 0);
    // With all 20 code bits set, each decoded bit is the xor of the code bits from the top down to
    // it, so they alternate 1010... = 699050.
    EXPECT_EQ(decodeGray(1048575), 699050);
    EXPECT_EQ(decodeGray(-1), 699050);
    EXPECT_EQ(decodeGray(-1048576), 0);
}

TEST(BitopsTest, GrayCodeRoundTripsOverEveryGene) {
    for (int v = 0; v <= 1048575; ++v) {
        // ASSERT stops at the first bad value instead of reporting up to a million. Checking both
        // orders shows that the two functions are inverses on the 20-bit range.
        ASSERT_EQ(decodeGray(encodeGray(v)), v);
        ASSERT_EQ(encodeGray(decodeGray(v)), v);
    }
}

TEST(BitopsTest, InvertBitsFlipsLowTwentyOneAndSetsTheRest) {
    struct Case {
        int word;
        int expected;
    };
    // -1 tells this apart from a plain complement, which would give 0: bits 0 to 20 are cleared
    // and the upper eleven stay set, which is -2097152.
    const Case cases[] = {{0, -1}, {-1, -2097152}, {1048575, -1048576}, {1, -2}};
    for (const Case& c : cases) {
        int word = c.word;
        EXPECT_EQ(invertBits(&word), c.expected) << c.word;
        EXPECT_EQ(word, c.expected);
    }
}

TEST(BitopsTest, PrintBitsWritesAlignedNumberAndTwentyBits) {
    struct Case {
        int word;
        std::string line;
    };
    const Case cases[] = {
        {5, "           5: 00000000000000000101\n"},
        {-1, "          -1: 11111111111111111111\n"},
        {1048576, "     1048576: 00000000000000000000\n"},
        {-2147483647 - 1, " -2147483648: 00000000000000000000\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream captured;
        std::streambuf* console = std::cout.rdbuf(captured.rdbuf());
        printBits(c.word);
        // The old buffer must be back before captured is destroyed at the end of the pass, or
        // std::cout would keep a dangling pointer.
        std::cout.rdbuf(console);
        EXPECT_EQ(captured.str(), c.line);
    }
}

}  // namespace
