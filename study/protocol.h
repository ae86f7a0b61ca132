// The worker's protocol: how the study hands seeds to gaminimize-study-runner and how each
// report travels back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SeedRange {
    long long first = 0;
    long long last = 0;
};

// Seeds as the worker takes them: "1-30,35,40-41".
std::string seed_list_text(const std::vector<SeedRange>& seeds);
bool parse_seed_list(std::string_view text, std::vector<long long>& seeds);

// The ranges cut into batches of at most batch seeds each.
std::vector<std::vector<SeedRange>> seed_batches(const std::vector<SeedRange>& seeds,
                                                 long long batch);

// Each report travels from the worker between these lines: "@run SETTING SEED", the report,
// "@done SETTING SEED STATUS[ MESSAGE]" (STATUS the exit status or minus the signal,
// MESSAGE the first line the program wrote to standard error).
inline constexpr std::string_view kFrameStart = "@run ";
inline constexpr std::string_view kFrameEnd = "@done ";
