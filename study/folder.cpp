#include "folder.h"

#include <dirent.h>

#include <set>

#include "report.h"
#include "whole_file.h"

std::string report_path(const std::string& folder, const Setting& setting, long long seed) {
    return folder + "/runs/" + setting_id(setting) + "/" + std::to_string(seed);
}

bool report_is_whole(const std::string& path, const Setting& setting) {
    std::string report;
    const bool ok = read_whole_file(path, report);
    std::vector<GenerationLine> lines;
    std::string error;
    return ok && parse_report(report, static_cast<int>(setting.generations), lines, error);
}

std::vector<MissingRuns> runs_to_do(const std::string& folder, const std::vector<Setting>& settings,
                                    long long first, long long last) {
    std::vector<MissingRuns> missing;
    for (std::size_t s = 0; s < settings.size(); ++s) {
        // The names in the folder first: a study's first start then checks no seed one by one.
        std::set<long long> present;
        const std::string setting_folder = folder + "/runs/" + setting_id(settings[s]);
        if (DIR* directory = ::opendir(setting_folder.c_str())) {
            while (const dirent* entry = ::readdir(directory)) {
                const std::string name = entry->d_name;
                if (all_digits(name) && name.size() <= 10) {
                    present.insert(std::stoll(name));
                }
            }
            ::closedir(directory);
        }
        MissingRuns runs;
        runs.setting = s;
        for (long long seed = first; seed <= last; ++seed) {
            if (present.count(seed) &&
                report_is_whole(setting_folder + "/" + std::to_string(seed), settings[s])) {
                continue;
            }
            if (!runs.seeds.empty() && runs.seeds.back().last == seed - 1) {
                runs.seeds.back().last = seed;
            } else {
                runs.seeds.push_back({seed, seed});
            }
            ++runs.count;
        }
        if (runs.count > 0) {
            missing.push_back(runs);
        }
    }
    return missing;
}

long long count_runs(const std::vector<MissingRuns>& missing) {
    long long count = 0;
    for (const MissingRuns& runs : missing) {
        count += runs.count;
    }
    return count;
}
