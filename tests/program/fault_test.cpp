// File-system faults: the run completes and every file it can write is whole and correct.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run_directory.h"

namespace {

const char kAnswers[] = "1 40 20 6\n";

class FaultTest : public RunDirectoryTest {
  protected:
    void SetUp() override {
        RunDirectoryTest::SetUp();
        reference_ = run();
        reference_files_ = take_data_files();
    }
    ProgramRun run(const std::string& program = GAMINIMIZE_PATH) {
        const ProgramRun result = run_program_with_input(program, kAnswers, options_);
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
    for (const char* name : {"generation_0", "generation_3", "generation_6", "avfitness"}) {
        std::filesystem::create_directory(data_path(name));
        EXPECT_EQ(run().out, reference_.out) << name;
        EXPECT_EQ(take_data_files(), reference_without(name)) << name;
        EXPECT_TRUE(std::filesystem::is_empty(data_path(name))) << name;
        std::filesystem::remove(data_path(name));
    }
}

TEST_F(FaultTest, PopulationFileLinkedToAFullDevice) {
    std::filesystem::create_symlink("/dev/full", data_path("generation_2"));
    EXPECT_EQ(run().out, reference_.out);
    EXPECT_EQ(take_data_files(), reference_without("generation_2"));
    EXPECT_EQ(std::filesystem::read_symlink(data_path("generation_2")), "/dev/full");
}

TEST_F(FaultTest, StandardOutputToAFullDevice) {
    options_.stdout_path = "/dev/full";
    const ProgramRun result = run();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(take_data_files(), reference_files_);
}

// The program started by a bash script that names it "$0"; $1 is argument.
ProgramRun run_script(const std::string& script, const std::string& answers, ProgramOptions options,
                      const std::string& argument = "") {
    options.arguments = {"-c", script, GAMINIMIZE_PATH, argument};
    return run_program_with_input("/bin/bash", answers, options);
}

TEST_F(FaultTest, FileTooLargeKeepsItsFormerContent) {
    // A limit on file size fails a write as a full file system does: the population files
    // (over 500 bytes) cannot be written, the history (under 100) can.
    for (const auto& file : reference_files_) {
        write_file(data_path(file.first), "former content\n");
    }
    const ProgramRun limited = run_script("exec prlimit --fsize=300 \"$0\"", kAnswers, options_);
    EXPECT_EQ(limited.exit_status, 0) << "signal " << limited.signal << " " << limited.err;
    EXPECT_EQ(limited.out, reference_.out);
    std::map<std::string, std::string> expected;
    for (const auto& [name, content] : reference_files_) {
        expected[name] = name == "avfitness" ? content : "former content\n";
    }
    EXPECT_EQ(take_data_files(), expected);  // a temporary left behind shows as an extra name
}

TEST_F(FaultTest, FullFileSystemKeepsFormerFilesWhole) {
    // A 64 KiB file system holding an earlier, smaller run: the larger run's files fit only
    // now and then, and each must end up whole, either the new one or the former one.
    const std::string answers = "0 2000 1000 5\n";
    ASSERT_EQ(run_program_with_input(GAMINIMIZE_PATH, answers, options_).exit_status, 0);
    std::map<std::string, std::string> full = take_data_files();
    ProgramOptions mount;
    mount.arguments = {"-t", "tmpfs", "-o", "size=64k", "tmpfs", directory_ + "/plots/data"};
    if (geteuid() != 0 || run_program_with_input("/bin/mount", "", mount).exit_status != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root and a system that allows it";
    }
    EXPECT_EQ(run_program_with_input(GAMINIMIZE_PATH, "0 200 100 5\n", options_).exit_status, 0);
    std::map<std::string, std::string> former;
    for (const std::string& name : data_files()) {
        former[name] = read_file(data_path(name));
    }
    const ProgramRun result = run_program_with_input(GAMINIMIZE_PATH, answers, options_);
    std::map<std::string, std::string> files;
    for (const std::string& name : data_files()) {
        files[name] = read_file(data_path(name));
    }
    ProgramOptions unmount;
    unmount.arguments = {directory_ + "/plots/data"};
    run_program_with_input("/bin/umount", "", unmount);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(files.size(), full.size()) << "a file missing or a temporary left behind";
    int kept = 0;
    for (const auto& [name, content] : files) {
        EXPECT_TRUE(content == full[name] || content == former[name]) << name << " is cut";
        kept += content == former[name] ? 1 : 0;
    }
    EXPECT_GT(kept, 0) << "the file system never ran full";
}

TEST_F(FaultTest, FifoStandingWhereAFileGoesIsSkippedWithoutBlocking) {
    ASSERT_EQ(mkfifo(data_path("generation_0").c_str(), 0644), 0);
    options_.time_limit_seconds = 20;
    const ProgramRun result = run();
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, reference_.out);
    EXPECT_EQ(take_data_files(), reference_without("generation_0"));
    EXPECT_TRUE(std::filesystem::is_fifo(data_path("generation_0")));
}

TEST_F(FaultTest, ReaderThatGoesAwayLetsTheRunFinish) {
    // Far more report than a pipe holds, so that the program still writes after head is gone.
    const std::string answers = "1 40 20 1000\n";
    const ProgramRun whole = run_program_with_input(GAMINIMIZE_PATH, answers, options_);
    ASSERT_GT(whole.out.size(), 2u * 65536);  // twice what a pipe holds
    const std::map<std::string, std::string> files = take_data_files();
    const ProgramRun cut =
        run_script("\"$0\" | head -n 1; exit \"${PIPESTATUS[0]}\"", answers, options_);
    EXPECT_EQ(cut.exit_status, 0) << "signal " << cut.signal;
    EXPECT_EQ(cut.out, "Welche Funktion soll minimiert werden?\n");
    EXPECT_EQ(take_data_files(), files);
}

TEST_F(FaultTest, TwoRunsAtOnceInOneFolderLeaveWholeFiles) {
    // Each file ends up as one run wrote it, never a mix of lines of both.
    const std::string answers = "0 2000 1000 30\n";
    std::map<std::string, std::set<std::string>> possible;
    for (const char* clock : {"1766275200", "1766275201"}) {
        options_.fixed_time = std::stoll(clock);
        ASSERT_EQ(run_program_with_input(GAMINIMIZE_PATH, answers, options_).exit_status, 0);
        for (const auto& [name, content] : take_data_files()) {
            possible[name].insert(content);
        }
    }
    const ProgramRun both = run_script(
        "FIXED_TIME=1766275200 \"$0\" <<<\"$1\" >/dev/null & first=$!\n"
        "FIXED_TIME=1766275201 \"$0\" <<<\"$1\" >/dev/null & second=$!\n"
        "wait $first && wait $second",
        "", options_, answers);
    EXPECT_EQ(both.exit_status, 0) << both.err;
    const std::map<std::string, std::string> files = take_data_files();
    EXPECT_EQ(files.size(), possible.size());
    for (const auto& [name, content] : files) {
        EXPECT_EQ(possible[name].count(content), 1u) << name << " is not as either run wrote it";
    }
}
// Copies of the program and of the clock library in a fresh folder that nobody may enter and
// read, wherever the build lies; "" when nobody could still not use them.
std::string copy_for_nobody() {
    const std::string folder = make_temporary_directory();
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    error);
    fs::copy_file(GAMINIMIZE_PATH, folder + "/gaminimize", error);
    fs::copy_file(FIXED_CLOCK_PATH, folder + "/fixed_clock.so", error);
    ProgramOptions probe;
    probe.arguments = {"--reuid=65534",
                       "--regid=65534",
                       "--clear-groups",
                       "/usr/bin/test",
                       "-x",
                       folder + "/gaminimize",
                       "-a",
                       "-r",
                       folder + "/fixed_clock.so"};
    if (run_program_with_input("/usr/bin/setpriv", "", probe).exit_status != 0) {
        remove_tree(folder);
        return "";
    }
    return folder;
}

TEST_F(FaultTest, FileThatCannotBeOpenedKeepsItsContent) {
    // Read-only files stop only a user who is not root, so root runs a copy as nobody, with the
    // copy of the clock in place of the one in the build.
    std::string program = GAMINIMIZE_PATH;
    std::string copies;
    if (geteuid() == 0) {
        copies = copy_for_nobody();
        if (copies.empty()) {
            GTEST_SKIP() << "no folder below " << std::filesystem::temp_directory_path()
                         << " that nobody can enter";
        }
        program = "/usr/bin/env";
        options_.arguments = {"-u",
                              "LD_PRELOAD",
                              "LD_PRELOAD=" + copies + "/fixed_clock.so",
                              "setpriv",
                              "--reuid=65534",
                              "--regid=65534",
                              "--clear-groups",
                              copies + "/gaminimize"};
    }
    std::filesystem::permissions(directory_, std::filesystem::perms::all);
    std::filesystem::permissions(directory_ + "/plots", std::filesystem::perms::all);
    std::filesystem::permissions(directory_ + "/plots/data", std::filesystem::perms::all);
    for (const char* name : {"generation_4", "avfitness"}) {
        write_file(data_path(name), "former content\n");
        chmod(data_path(name).c_str(), 0444);
        EXPECT_EQ(run(program).out, reference_.out) << name;
        EXPECT_EQ(read_file(data_path(name)), "former content\n") << name;
        std::map<std::string, std::string> files = take_data_files();
        files.erase(name);
        EXPECT_EQ(files, reference_without(name)) << name;
    }
    remove_tree(copies);
}

}  // namespace
