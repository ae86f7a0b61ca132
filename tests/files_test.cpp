#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "operators.h"
#include "program_runner.h"

namespace {

class FilesTest : public testing::Test {
  protected:
    void SetUp() override {
        directory_ = make_temporary_directory();
    }
    void TearDown() override {
        remove_tree(directory_);
    }
    std::string path(const std::string& name) const {
        return directory_ + "/" + name;
    }
    void save_population(std::vector<std::array<int, 2>> members, const std::string& file) {
        std::vector<int*> population;
        for (auto& member : members) {
            population.push_back(member.data());
        }
        population_speichern(population.data(), static_cast<int>(population.size()), file);
    }

    std::string directory_;
};

TEST_F(FilesTest, PopulationLinesAreCoordinatesWithSixDigits) {
    save_population({{0, 500000}, {1048575, 1}, {123456, 7}, {1000000, 999999}},
                    path("generation_0"));
    EXPECT_EQ(read_file(path("generation_0")),
              "0\t50\n104.858\t0.0001\n12.3456\t0.0007\n100\t99.9999\n");
}

TEST_F(FilesTest, HistoryLinesUseGeneralNotation) {
    const double history[] = {0, 12.34567, -3.25, 1234.5678, 0.0000015};
    vektor_speichern(history, 5, path("avfitness"));
    EXPECT_EQ(read_file(path("avfitness")), "0\n12.3457\n-3.25\n1234.57\n1.5e-06\n");
}

TEST_F(FilesTest, ExistingFilesAreReplacedWhole) {
    write_file(path("avfitness"), "1\n2\n3\n4\n5\n6\n");
    const double history[] = {7.5, 8};
    vektor_speichern(history, 2, path("avfitness"));
    EXPECT_EQ(read_file(path("avfitness")), "7.5\n8\n");

    write_file(path("generation_3"), "1\t2\n3\t4\n");
    save_population({}, path("generation_3"));
    EXPECT_TRUE(path_exists(path("generation_3")));
    EXPECT_EQ(read_file(path("generation_3")), "");
}

TEST_F(FilesTest, FilesThatCannotBeOpenedAreSkippedQuietly) {
    const double history[] = {1, 2};
    vektor_speichern(history, 2, path("missing/avfitness"));
    save_population({{1, 2}}, path("missing/generation_0"));
    EXPECT_FALSE(path_exists(path("missing")));

    std::filesystem::create_directory(path("generation_0"));
    std::filesystem::create_directory(path("avfitness"));
    save_population({{1, 2}}, path("generation_0"));
    vektor_speichern(history, 2, path("avfitness"));
    EXPECT_TRUE(std::filesystem::is_directory(path("generation_0")));
    EXPECT_TRUE(std::filesystem::is_empty(path("generation_0")));
    EXPECT_TRUE(std::filesystem::is_empty(path("avfitness")));
}

TEST_F(FilesTest, WriteErrorsAreIgnoredAndLeaveLaterFilesWhole) {
    const double history[] = {1, 2, 3};
    vektor_speichern(history, 3, "/dev/full");
    save_population({{1, 2}, {3, 4}}, "/dev/full");
    vektor_speichern(history, 3, path("avfitness"));
    save_population({{1, 2}, {3, 4}}, path("generation_1"));
    EXPECT_EQ(read_file(path("avfitness")), "1\n2\n3\n");
    EXPECT_EQ(read_file(path("generation_1")), "0.0001\t0.0002\n0.0003\t0.0004\n");
}

}  // namespace
