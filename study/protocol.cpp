#include "protocol.h"

#include <algorithm>

#include "text.h"

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string seed_list_text(const std::vector<SeedRange>& seeds) {
    std::string text;
    for (const SeedRange& range : seeds) {
        text += (text.empty() ? "" : ",") + std::to_string(range.first);
        if (range.last != range.first) {
            text += "-" + std::to_string(range.last);
        }
    }
    return text;
}

bool parse_seed_list(std::string_view text, std::vector<long long>& seeds) {
    seeds.clear();
    for (const std::string& item : split(text, ',')) {
        const std::size_t dash = item.find('-');
        const std::string first = item.substr(0, dash);
        const std::string last = dash == std::string::npos ? first : item.substr(dash + 1);
        if (!all_digits(first) || !all_digits(last) || first.size() > 10 || last.size() > 10) {
            return false;
        }
        for (long long seed = std::stoll(first); seed <= std::stoll(last); ++seed) {
            seeds.push_back(seed);
        }
    }
    return !seeds.empty();
}

std::vector<std::vector<SeedRange>> seed_batches(const std::vector<SeedRange>& seeds,
                                                 long long batch) {
    std::vector<std::vector<SeedRange>> batches(1);
    long long in_batch = 0;
    for (SeedRange range : seeds) {
        while (range.first <= range.last) {
            if (in_batch == batch) {
                batches.emplace_back();
                in_batch = 0;
            }
            const long long take = std::min(batch - in_batch, range.last - range.first + 1);
            batches.back().push_back({range.first, range.first + take - 1});
            in_batch += take;
            range.first += take;
        }
    }
    if (batches.back().empty()) {
        batches.pop_back();
    }
    return batches;
}
