// Runs a built program as a child process with scripted standard input.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    std::string out;
    std::string err;
    int exit_status = -1;  // -1 when the process did not exit normally
    int signal = 0;        // the signal that ended it, if any
    bool timed_out = false;
};

struct ProgramOptions {
    std::vector<std::string> arguments;    // after the program's own name
    std::vector<std::string> environment;  // NAME=value entries added to ours
    std::string working_directory = ".";
    long long fixed_time = 1766275200;  // the clock the run sees, in seconds
    int time_limit_seconds = 60;        // killed and marked timed_out beyond this
    std::string stdout_path;            // when set, standard output goes to this file instead
    bool keep_stdin_open = false;       // no end of input after the scripted input
    long long address_space_limit = 0;  // bytes of address space the run may take; 0: no limit
    bool drop_root = false;             // run as nobody when started as root, so modes count
};

ProgramRun run_program_with_input(const std::string& program, const std::string& input,
                                  const ProgramOptions& options = ProgramOptions());

// A fresh empty directory below the system's temporary directory.
std::string make_temporary_directory();
// A fresh working directory that has plots/data/.
std::string make_run_directory();
void remove_tree(const std::string& path);
void make_directory_tree(const std::string& path);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
bool path_exists(const std::string& path);
// value as the standard stream writes it by default, as the report and the data files show it.
std::string stream_text(double value);
// The lines of text, without their line ends.
std::vector<std::string> split_lines(const std::string& text);
// The names of the entries of a directory, sorted.
std::vector<std::string> list_directory(const std::string& path);
