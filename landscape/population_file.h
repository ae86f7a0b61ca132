// Reading the program's population files back into genes. A coordinate below 100 is written
// exactly, one of 100 or more with three decimals only, so it may stand for several genes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "constants.h"

constexpr int kGeneCount = 1 << kGeneBits;
constexpr double kScale = kGeneScale;

// The value as the program writes a double.
std::string as_written(double value);

// A coordinate as the program writes them: digits and a point, 0 to 104.858.
bool read_coordinate(std::string_view text, double& value);

// Every gene whose coordinate the program writes as exactly `text`, lowest first, in place of
// the former content of `genes`; empty when the program never writes that text.
void genes_written_as(std::string_view text, std::vector<int>& genes);

// One line of a population file: the candidate genes of both coordinates.
struct Point {
    std::vector<int> x_genes, y_genes;
};

// Reads "x<TAB>y" lines; on a line that the program cannot have written, returns false and
// sets `bad_line` (1-based). A file that cannot be read counts as bad line 0.
bool read_population(const std::string& path, std::vector<Point>& points, long& bad_line);

// Splits "x<TAB>y" into the candidate genes of both fields; false when it is no such line.
bool parse_point(std::string_view line, Point& point);

// The candidate gene nearest to the written coordinate.
int nearest_gene(const std::vector<int>& genes, std::string_view text);
