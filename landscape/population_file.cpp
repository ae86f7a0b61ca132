#include "population_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "operators.h"

std::string as_written(double value) {
    char text[kNumberLength];
    return std::string(text, format_number(text, value));
}

bool read_coordinate(const std::string& text, double& value) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && errno == 0 && value <= (kGeneCount - 1) / kScale + 0.001;
}

// Below 100 the text is exact, so only the nearest gene can match; from 100 on six significant
// digits leave three decimals, which put every matching gene within 5 of the nearest one.
std::vector<int> genes_written_as(const std::string& text) {
    std::vector<int> genes;
    double value = 0;
    if (!read_coordinate(text, value)) {
        return genes;
    }
    const long nearest = std::lround(value * kScale);
    const long reach = value < 99.99 ? 0 : 10;
    for (long gene = nearest - reach; gene <= nearest + reach; ++gene) {
        if (gene >= 0 && gene < kGeneCount && as_written(gene / kScale) == text) {
            genes.push_back(static_cast<int>(gene));
        }
    }
    return genes;
}

bool parse_point(const std::string& line, Point& point) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
        return false;
    }
    point.x_genes = genes_written_as(line.substr(0, tab));
    point.y_genes = genes_written_as(line.substr(tab + 1));
    return !point.x_genes.empty() && !point.y_genes.empty();
}

bool read_population(const std::string& path, std::vector<Point>& points, long& bad_line) {
    std::ifstream file(path);
    bad_line = 0;
    if (!file) {
        return false;
    }
    std::string line;
    Point point;
    for (long number = 1; std::getline(file, line); ++number) {
        if (!parse_point(line, point)) {
            bad_line = number;
            return false;
        }
        points.push_back(point);
    }
    return !file.bad();
}

int nearest_gene(const std::vector<int>& genes, const std::string& text) {
    const double wanted = std::atof(text.c_str()) * kScale;
    return *std::min_element(genes.begin(), genes.end(), [wanted](int a, int b) {
        return std::fabs(a - wanted) < std::fabs(b - wanted);
    });
}
