// The race's picture: a line per setting in the race's order with the rounds it was in and the
// round it left in, and the job that draws it, per objective and program that raced.
#include "race_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A setting's runs at seeds 1..seeds, succeeding at 100 seed + offset evaluations.
std::vector<RunOutcome> paced(int seeds, long long offset) {
    std::vector<RunOutcome> outcomes;
    for (int seed = 1; seed <= seeds; ++seed) {
        outcomes.push_back({true, 1, 100 * seed + offset, 0, 900});
    }
    return outcomes;
}

TEST(RacePicture, ItsLinesFollowTheRaceSurvivorsFirst) {
    RunsTable table;
    // Objective 0: the fastest first; 1 far behind leaves in round 1, 2 close behind in round
    // 3 (as the race's own tests work out). Objective 1: one setting, which does not race.
    const std::vector<std::vector<RunOutcome>> runs = {paced(12, 50), paced(12, 10), paced(12, 0),
                                                       paced(12, 0)};
    const char* objectives[] = {"0", "0", "0", "1"};
    for (std::size_t s = 0; s < runs.size(); ++s) {
        table.grid.push_back({s == 3 ? 1 : 0, "gaminimize", static_cast<long long>(s + 1), 0, 1});
        const std::string id =
            std::string("o") + objectives[s] + "-gaminimize-n" + std::to_string(s + 1) + "-m0-g1";
        table.settings.push_back({id, objectives[s], "0", 0, {}, 0});
        SettingResults results;
        results.outcomes = runs[s];
        table.results.push_back(results);
    }
    const Race race = replay_race(table, {4, 2, 12, 0});
    ASSERT_EQ(race.left_in, (std::vector<long long>{1, 3, 0, 0}));
    const RacePictures pictures = race_pictures("data", table, race);
    ASSERT_EQ(pictures.data.size(), 1u);
    EXPECT_EQ(pictures.data[0].path, "data/race-o0-gaminimize.dat");
    EXPECT_EQ(pictures.data[0].text,
              "0 3 0 8 n3-m0-g1\n"
              "1 3 3 8 n2-m0-g1\n"
              "2 1 1 4 n1-m0-g1\n");
    ASSERT_EQ(pictures.jobs.size(), 1u);
    const PictureJob& job = pictures.jobs[0];
    EXPECT_EQ(job.script, "race.gp");
    EXPECT_EQ(job.files,
              (std::vector<std::string>{"race-o0-gaminimize.png", "race-o0-gaminimize.svg"}));
    ASSERT_EQ(job.values.size(), 3u);
    EXPECT_EQ(job.values[1].value, "objective 0, gaminimize");
    EXPECT_EQ(job.values[2].value, "3");
}

}  // namespace
