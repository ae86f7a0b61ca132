// What the whole-study tests share: starting the study and other commands, and reading back a
// study's result files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct CommandRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Starts a command in a process group of its own, with no standard input and no preloaded
// clock, its output going to files; in DIRECTORY when one is given.
pid_t start_command(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& out_path, const std::string& err_path,
                    const std::string& directory = "");
int wait_for(pid_t pid);
// The words, then MORE: a command's options with more of them.
std::vector<std::string> with(std::vector<std::string> words, const std::vector<std::string>& more);
CommandRun run_command(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& directory = "");
CommandRun run_study(const std::vector<std::string>& arguments,
                     const std::string& study = STUDY_PATH, const std::string& directory = "");

// A race of four settings of objective 1 at 10 generations, where a population of 2 with 2
// children falls behind: 10 seeds in rounds of 4, 6, 8 and 10, each look at 0.05 / 4; without
// pictures.
extern const std::vector<std::string> kTinyRace;

// A TCP port on 127.0.0.1 that nothing listens on right now.
int free_port();

// The files of a study that do not depend on when or where it ran, by content (the page shows
// when the study ran).
std::map<std::string, std::string> result_files(const std::string& folder);
// Every file below the folder, by its path there, with its content.
std::map<std::string, std::string> files_in(const std::string& folder);
// The temporaries of files being written and the working folders that a command left anywhere
// in FOLDER: none, once it has ended however it ended.
std::vector<std::string> leftovers_in(const std::string& folder);
// Waits, ten seconds at most, until no process holds the study folder's lock: killed processes
// let go of it only once the kernel has ended them, a moment after the signal.
void wait_until_unlocked(const std::string& study);
// The processes whose command line names something under the folder, by pid.
std::vector<std::string> processes_naming(const std::string& folder);
// The reports in place under the study's runs/.
std::size_t finished_runs(const std::string& study);

// The shared-memory objects libfaketime makes for the process PID (a number, or the shell's $$).
std::vector<std::string> clock_object_paths(const std::string& pid);

// The shell command with which a script run under libfaketime removes its clock's objects,
// which libfaketime removes itself only in a process that ends by exit().
std::string own_clock_objects_removal();

// A copy of the installed command in FOLDER/tools with the helpers and gnuplot scripts beside
// it and, as gaminimize, a shell script that notes its pid, runs the line given, then the real
// program.
std::string make_tools_folder(const std::string& folder, const std::string& line);

// A gate in a folder of its own that holds the runs of a study until the test opens it, so
// that a test acts while the study is surely in the middle of its runs, however fast the
// machine: gate_line is make_tools_folder's line, under which each run of a seed above
// `open_below` waits at the gate (marked in GATE/waiting) until open_gate; a run gives up
// waiting when the gate's folder is removed.
std::string make_gate(const std::string& folder);
std::string gate_line(const std::string& gate, long long open_below = 0);
void open_gate(const std::string& gate);
// Removes the clock objects of the runs of TOOLS that were killed with their worker, as a
// cancelled Slurm step kills them with SIGKILL: each run of the folder notes its pid in
// TOOLS/pids.
void remove_clock_objects_of_killed_runs(const std::string& tools);
// Waits until `count` runs wait at the gate, a minute at most; false if they never did.
bool wait_for_waiting_runs(const std::string& gate, std::size_t count);
// Waits until the condition holds, a minute at most (or `most`); false if it never did.
bool wait_until(const std::function<bool()>& condition);
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds most);
