// File-system faults: the run completes and every file it can write is whole and correct.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "run_directory.h"

namespace {

// Runs the program once undisturbed and then again under a fault, and requires the same report and
// the same data files except the one the fault hits. The tests rely on take_data_files clearing
// away what it returns, so that one run's files cannot pass for the next one's.
const char kAnswers[] = "1 40 20 6\n";

class FaultTest : public RunDirectoryTest {
  protected:
    void SetUp() override {
        RunDirectoryTest::SetUp();
        // The reference has to be taken before a test sets up its fault or changes options_.
        reference_ = run();
        reference_files_ = take_data_files();
    }
    ProgramRun run() {
        const ProgramRun result = run_program_with_input(GAMINIMIZE_PATH, kAnswers, options_);
        // Checked under faults too: an unwritable file changes neither the exit status nor
        // standard error.
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return result;
    }
    // Everything of the reference run except the named file.
    std::map<std::string, std::string> reference_without(const std::string& name) const {
        std::map<std::string, std::string> files = reference_files_;
        files.erase(name);
        return files;
    }

    ProgramRun reference_;
    std::map<std::string, std::string> reference_files_;
};

TEST_F(FaultTest, DirectoryStandingWhereAFileGoes) {
    // The last answer is 6, so these are the first, a middle and the last generation, and the
    // fitness file.
    for (const char* name : {"generation_0", "generation_3", "generation_6", "avfitness"}) {
        std::filesystem::create_directory(data_path(name));
        EXPECT_EQ(run().out, reference_.out) << name;
        EXPECT_EQ(take_data_files(), reference_without(name)) << name;
        EXPECT_TRUE(std::filesystem::is_empty(data_path(name))) << name;
        std::filesystem::remove(data_path(name));
    }
}

TEST_F(FaultTest, PopulationFileLinkedToAFullDevice) {
    // /dev/full can be opened but refuses writes for lack of space, so this fault strikes after a
    // successful open.
    std::filesystem::create_symlink("/dev/full", data_path("generation_2"));
    EXPECT_EQ(run().out, reference_.out);
    EXPECT_EQ(take_data_files(), reference_without("generation_2"));
    EXPECT_EQ(std::filesystem::read_symlink(data_path("generation_2")), "/dev/full");
}

TEST_F(FaultTest, StandardOutputToAFullDevice) {
    options_.stdout_path = "/dev/full";
    const ProgramRun result = run();
    // Nothing reaches the captured output, yet the data files must be complete.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(take_data_files(), reference_files_);
}

TEST_F(FaultTest, FileThatCannotBeOpenedKeepsItsContent) {
    // Read-only files stop only a user who is not root.
    options_.drop_root = true;
    // The run without root rights must still enter these folders and create its other files there.
    std::filesystem::permissions(directory_, std::filesystem::perms::all);
    std::filesystem::permissions(directory_ + "/plots", std::filesystem::perms::all);
    std::filesystem::permissions(directory_ + "/plots/data", std::filesystem::perms::all);
    for (const char* name : {"generation_4", "avfitness"}) {
        write_file(data_path(name), "former content\n");
        chmod(data_path(name).c_str(), 0444);
        EXPECT_EQ(run().out, reference_.out) << name;
        EXPECT_EQ(read_file(data_path(name)), "former content\n") << name;
        std::map<std::string, std::string> files = take_data_files();
        // The protected file is still present with its former content, so it is taken out before
        // the comparison.
        files.erase(name);
        EXPECT_EQ(files, reference_without(name)) << name;
    }
}

}  // namespace
