// The plot command stopped by a signal while gnuplot draws: it ends its jobs, removes its work
// folder and ends by that signal, with no picture written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <utility>

#include "run_directory.h"

namespace {

class PlotStopTest : public RunDirectoryTest {};

TEST_F(PlotStopTest, AStopSignalEndsTheJobsAndRemovesTheWorkFolder) {
    ASSERT_EQ(run_program_with_input(GAMINIMIZE_PATH, "0 20 10 3\n", options_).exit_status, 0);
    const std::string bin = directory_ + "/bin";
    const std::string temporary = directory_ + "/tmp";
    const std::string pid_file = directory_ + "/gnuplot.pid";
    make_directory_tree(bin);
    make_directory_tree(temporary);
    const std::pair<int, const char*> signals[] = {
        {SIGTERM, "TERM"}, {SIGINT, "INT"}, {SIGHUP, "HUP"}};
    for (const auto& [signal, name] : signals) {
        SCOPED_TRACE(name);
        // A gnuplot that stops the command that started it, then waits to be ended.
        write_file(bin + "/gnuplot", "#!/bin/sh\necho $$ > " + pid_file + "\nkill -" + name +
                                         " $PPID\nexec sleep 600\n");
        ASSERT_EQ(chmod((bin + "/gnuplot").c_str(), 0755), 0);
        ProgramOptions options;
        options.working_directory = directory_;
        options.arguments = {"--out", directory_ + "/pictures"};
        options.environment = {"PATH=" + bin + ":/usr/bin:/bin", "TMPDIR=" + temporary};
        const ProgramRun stopped = run_program_with_input(PLOT_COMMAND_PATH, "", options);
        EXPECT_EQ(stopped.signal, signal) << stopped.err;
        EXPECT_TRUE(list_directory(temporary).empty());
        EXPECT_FALSE(path_exists(directory_ + "/pictures"));
        const pid_t gnuplot = std::stoi(read_file(pid_file));
        if (kill(gnuplot, 0) == 0) {
            ADD_FAILURE() << "gnuplot " << gnuplot << " was left running";
            kill(gnuplot, SIGKILL);
        }
    }
}

}  // namespace
