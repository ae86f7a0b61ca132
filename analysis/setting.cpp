#include "setting.h"

#include <cctype>
#include <map>
#include <numeric>
#include <string_view>
#include <utility>

bool natural_before(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            const std::size_t from_i = i;
            const std::size_t from_j = j;
            while (i < a.size() && digit(a[i])) {
                ++i;
            }
            while (j < b.size() && digit(b[j])) {
                ++j;
            }
            const std::string_view x = std::string_view(a).substr(from_i, i - from_i);
            const std::string_view y = std::string_view(b).substr(from_j, j - from_j);
            if (x.size() != y.size() || x != y) {
                return x.size() != y.size() ? x.size() < y.size() : x < y;
            }
        } else {
            if (a[i] != b[j]) {
                return a[i] < b[j];
            }
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

std::string objective_program_name(const std::string& objective, const std::string& program) {
    return "o" + objective + (program.empty() ? "" : "-" + program);
}

std::string objective_program_name(const Setting& setting) {
    return objective_program_name(std::to_string(setting.objective), setting.program);
}

std::vector<std::vector<std::size_t>> objective_program_groups(
    const std::vector<Setting>& settings, const std::vector<std::string>& objectives,
    const std::vector<std::size_t>& chosen) {
    std::map<std::pair<std::string, std::string>, std::size_t> index;
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t s : chosen) {
        const auto [entry, added] =
            index.emplace(std::make_pair(objectives[s], settings[s].program), groups.size());
        if (added) {
            groups.emplace_back();
        }
        groups[entry->second].push_back(s);
    }
    return groups;
}

std::vector<std::vector<std::size_t>> objective_program_groups(
    const std::vector<Setting>& settings, const std::vector<std::string>& objectives) {
    std::vector<std::size_t> every(settings.size());
    std::iota(every.begin(), every.end(), 0);
    return objective_program_groups(settings, objectives, every);
}
