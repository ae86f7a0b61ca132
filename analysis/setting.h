// A setting of an algorithm and the groups of settings that are compared with each other.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// objective: the study's number of it. The analysis knows an objective by its label (the text a
// study writes of that number, or a table's own) and never by this number, which a table of
// another algorithm leaves at 0.
struct Setting {
    int objective = 0;
    std::string program;
    long long population = 0;
    long long children = 0;
    long long generations = 0;
    // Which of N, M and G the data give: a table of another algorithm may give none (G then
    // counts the points of its runs, for the pictures).
    bool given_population = true;
    bool given_children = true;
    bool given_generations = true;
};

// How the values of a setting's runs are judged.
struct Judging {
    bool maximise = false;  // higher is better: the analysis minimises the values negated
    bool absolute = false;  // no known optimum: the targets are values of the best-so-far
};

// Labels in natural order: their runs of digits by number (fewer digits first), the rest as
// text, so that seed 2 comes before seed 10 and instance 2-1 before 10-1. Only equal labels are
// neither before the other.
bool natural_before(const std::string& a, const std::string& b);

// The items in that order: items[order[0]], items[order[1]], ...
template <typename Item>
std::vector<Item> in_order(std::vector<Item> items, const std::vector<std::size_t>& order) {
    std::vector<Item> ordered;
    ordered.reserve(order.size());
    for (std::size_t k : order) {
        ordered.push_back(std::move(items[k]));
    }
    return ordered;
}

// The name of an objective and program, oOBJECTIVE-PROGRAM (oOBJECTIVE without a program): the
// settings that are compared with the best of them and drawn together.
std::string objective_program_name(const std::string& objective, const std::string& program);

// The same of a study's setting, whose objective's label is its number.
std::string objective_program_name(const Setting& setting);

// The chosen settings (indices into settings) by the text of their objective's label
// (objectives, per setting) and their program: each group in the order chosen, the groups in
// the order of their first setting.
std::vector<std::vector<std::size_t>> objective_program_groups(
    const std::vector<Setting>& settings, const std::vector<std::string>& objectives,
    const std::vector<std::size_t>& chosen);

// Every setting by objective and program, as above.
std::vector<std::vector<std::size_t>> objective_program_groups(
    const std::vector<Setting>& settings, const std::vector<std::string>& objectives);
