// The pieces of the page the study and gaminimize-analyse give gaminimize-page.
#include "page_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pictures of two objectives and programs, a heat map and each setting's own: under a
// heading each, with many settings each setting's own linked instead.
TEST(PictureArguments, EachObjectiveAndProgramTheHeatMapsAndEachSettingUnderAHeading) {
    const std::vector<PictureJob> jobs = {
        {"median.gp",
         {{"name", "o0-a"}, {"caption", "objective 0, a"}},
         {"median-o0-a.png", "median-o0-a.svg"}},
        {"ecdf.gp", {{"caption", "objective 0, a"}}, {"ecdf-o0-a.png", "ecdf-o0-a.svg"}},
        {"median.gp", {{"caption", "objective 1, a"}}, {"median-o1-a.png", "median-o1-a.svg"}},
        {"success.gp",
         {{"name", "success-o0-a-g5"}},
         {"success-o0-a-g5.png", "success-o0-a-g5.svg"}},
        {"convergence.gp", {}, {"convergence-x.png", "convergence-x.svg", "convergence-y.svg"}}};
    std::vector<std::string> own;
    EXPECT_EQ(picture_arguments(jobs, false, own),
              (std::vector<std::string>{"--pictures", "Pictures of objective 0, a",
                                        "--picture",  "pictures/median-o0-a.svg",
                                        "--picture",  "pictures/ecdf-o0-a.svg",
                                        "--pictures", "Pictures of objective 1, a",
                                        "--picture",  "pictures/median-o1-a.svg",
                                        "--pictures", "Success rate over N and M",
                                        "--picture",  "pictures/success-o0-a-g5.svg",
                                        "--pictures", "Each setting's convergence",
                                        "--picture",  "pictures/convergence-x.svg",
                                        "--picture",  "pictures/convergence-y.svg"}));
    EXPECT_TRUE(own.empty());
    const std::vector<std::string> many = picture_arguments(jobs, true, own);
    EXPECT_EQ(many.size(), 14u);
    EXPECT_EQ(many.back(), "pictures/success-o0-a-g5.svg");
    EXPECT_EQ(own, (std::vector<std::string>{"pictures/convergence-x.svg",
                                             "pictures/convergence-y.svg"}));
}

// The race's pictures come after each setting's own: one heading for all of its groups, not a
// second "Pictures of" each group's.
TEST(PictureArguments, TheRacesPicturesOfEveryGroupUnderOneHeading) {
    const std::vector<PictureJob> jobs = {
        {"median.gp", {{"caption", "objective 0, a"}}, {"median-o0-a.svg"}},
        {"convergence.gp", {}, {"convergence-x.svg"}},
        {"race.gp", {{"caption", "objective 0, a"}}, {"race-o0-a.svg"}},
        {"race.gp", {{"caption", "objective 1, a"}}, {"race-o1-a.svg"}}};
    std::vector<std::string> own;
    EXPECT_EQ(
        picture_arguments(jobs, false, own),
        (std::vector<std::string>{
            "--pictures", "Pictures of objective 0, a", "--picture", "pictures/median-o0-a.svg",
            "--pictures", "Each setting's convergence", "--picture", "pictures/convergence-x.svg",
            "--pictures", "The race, round by round", "--picture", "pictures/race-o0-a.svg",
            "--picture", "pictures/race-o1-a.svg"}));
}

}  // namespace
