// format_coordinate against format_number for every gene, and for a few values outside the
// genes' range, which it hands to format_number.
#include <gtest/gtest.h>

#include <string>

#include "constants.h"
#include "operators.h"

namespace {

std::string coordinate_text(int gene) {
    char text[kNumberLength];
    // What format_coordinate returns bounds the string, so the text needs no terminating null. The
    // string copies the characters before the local buffer goes away.
    return std::string(text, format_coordinate(text, gene));
}

std::string number_text(double value) {
    char text[kNumberLength];
    return std::string(text, format_number(text, value));
}

TEST(CoordinateTextTest, EveryGeneAsFormatNumberWritesIt) {
    int mismatches = 0;
    for (int gene = 0; gene < (1 << kGeneBits); ++gene) {
        const std::string expected = number_text(gene / kGeneScale);
        // The count rises only on a mismatch, and past ten it still rises without printing, so a
        // broken formatter gives a readable log and a full total.
        if (coordinate_text(gene) != expected && ++mismatches <= 10) {
            ADD_FAILURE() << "gene " << gene << ": " << coordinate_text(gene) << " instead of "
                          << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CoordinateTextTest, ValuesOutsideTheGenesAsFormatNumberWritesThem) {
    // These reach both sides of the range: negative values, the first value above it, and the
    // largest int.
    for (int value : {-1, -5, -1048575, 1048576, 1048585, 9999995, 10000000, 2147483647}) {
        EXPECT_EQ(coordinate_text(value), number_text(value / kGeneScale)) << value;
    }
}

TEST(CoordinateTextTest, KnownTexts) {
    // The texts fix the format without relying on format_number: six significant digits, trailing
    // zeros dropped. Gene 1009996 is 100.9996, which rounds to 101.000 and is written as 101.
    EXPECT_EQ(coordinate_text(0), "0");
    EXPECT_EQ(coordinate_text(1), "0.0001");
    EXPECT_EQ(coordinate_text(120), "0.012");
    EXPECT_EQ(coordinate_text(500000), "50");
    EXPECT_EQ(coordinate_text(999999), "99.9999");
    EXPECT_EQ(coordinate_text(1000000), "100");
    EXPECT_EQ(coordinate_text(1009996), "101");
    EXPECT_EQ(coordinate_text(1048575), "104.858");
}

}  // namespace
