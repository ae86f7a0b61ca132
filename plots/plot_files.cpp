#include "plot_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

#include "whole_file.h"

namespace {

// A picture name that an earlier plot wrote.
bool is_plot_picture(const std::string& name) {
    static const std::regex pattern(
        "fitness\\.png|fitness\\.svg|evolution\\.gif|population_[0-9]+\\.png");
    return std::regex_match(name, pattern);
}

void abandon_all(std::vector<FileInProgress>& files) {
    for (FileInProgress& file : files) {
        abandon_file(file);
    }
}

}  // namespace

DrawnGenerations drawn_generations(long generations, long cap) {
    DrawnGenerations drawn;
    if (generations == 0) {
        return {{0}, {0}, {0}};
    }
    for (const long k : {1L, (generations + 1) / 2, generations}) {
        if (drawn.snapshots.empty() || drawn.snapshots.back() != k) {
            drawn.snapshots.push_back(k);
        }
    }
    const long count = std::min(generations, cap);
    for (long i = 0; i < count; ++i) {
        // i (G - 1) / (cap - 1) rounded, counted from generation 1.
        drawn.frames.push_back(generations <= cap
                                   ? i + 1
                                   : 1 + (2 * i * (generations - 1) + cap - 1) / (2 * (cap - 1)));
    }
    for (const auto* list : {&drawn.snapshots, &drawn.frames}) {
        for (const long k : *list) {
            drawn.files.push_back(file_of_picture(k));
        }
    }
    std::sort(drawn.files.begin(), drawn.files.end());
    drawn.files.erase(std::unique(drawn.files.begin(), drawn.files.end()), drawn.files.end());
    return drawn;
}

long file_of_picture(long k) {
    return k > 0 ? k - 1 : 0;
}

std::vector<std::vector<long>> animation_pieces(const std::vector<long>& frames, long most) {
    const long count = static_cast<long>(frames.size());
    const long pieces = std::max(1L, std::min((count + 9) / 10, most));
    const long per_piece = std::max(1L, (count + pieces - 1) / pieces);
    std::vector<std::vector<long>> split;
    for (long at = 0; at < count; at += per_piece) {
        split.emplace_back(frames.begin() + at, frames.begin() + std::min(count, at + per_piece));
    }
    return split;
}

ObjectiveChoice choose_objective(long generations,
                                 const std::vector<std::pair<int, std::string>>& found,
                                 int objective_option, const std::string& program_option) {
    ObjectiveChoice choice;
    const std::string program_used = program_option.empty() ? "gaminimize" : program_option;
    std::set<int> objectives;
    for (const auto& [objective, program] : found) {
        objectives.insert(objective);
    }
    if (objectives.size() == 1) {
        choice.found_objective = *objectives.begin();
        if (choice.found_objective != 2) {
            choice.notes.push_back("found objective " + std::to_string(choice.found_objective) +
                                   " in the data (both programs evaluate it alike)");
        } else if (found.size() == 1) {
            choice.found_program = found[0].second;
            choice.notes.push_back("found objective 2 of " + choice.found_program + " in the data");
        } else {
            choice.notes.push_back(
                "found objective 2 in the data, but it cannot tell gaminimize from "
                "gaminimize_asym; using " +
                program_used);
        }
    } else {
        std::string why;
        if (generations == 0) {
            why = "no generation was run";
        } else if (objectives.empty()) {
            why = "no objective gives the mean of generation 1";
        } else {
            why = "objectives";
            const char* separator = " ";
            for (const int objective : objectives) {
                why += separator + std::to_string(objective);
                separator = " and ";
            }
            why += " fit alike";
        }
        choice.notes.push_back(
            "the data cannot tell the objective (" + why + "); using objective " +
            std::to_string(objective_option < 0 ? 0 : objective_option) + " of " + program_used);
    }
    if (objective_option >= 0 && choice.found_objective >= 0 &&
        objective_option != choice.found_objective) {
        choice.notes.push_back("warning: --objective " + std::to_string(objective_option) +
                               " contradicts the data, which objective " +
                               std::to_string(choice.found_objective) +
                               " made; drawing objective " + std::to_string(objective_option));
    }
    choice.objective = objective_option >= 0         ? objective_option
                       : choice.found_objective >= 0 ? choice.found_objective
                                                     : 0;
    if (!program_option.empty() && !choice.found_program.empty() && choice.objective == 2 &&
        program_option != choice.found_program) {
        choice.notes.push_back("warning: --build " + program_option +
                               " contradicts the data, which " + choice.found_program +
                               " made; drawing " + program_option);
    }
    choice.program = !program_option.empty()         ? program_option
                     : !choice.found_program.empty() ? choice.found_program
                                                     : "gaminimize";
    return choice;
}

bool join_gif_pieces(const std::vector<std::string>& pieces, std::string& joined,
                     std::string& error) {
    joined.clear();
    GifLayout first;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        GifLayout layout;
        const std::string piece = "piece " + std::to_string(k + 1);
        if (!read_gif_layout(pieces[k], layout, error)) {
            error = piece + " is no complete GIF: " + error;
            return false;
        }
        if (k == 0) {
            first = layout;
            joined.assign(pieces[k], 0, layout.trailer);
            continue;
        }
        if (layout.width != first.width || layout.height != first.height) {
            error = piece + " is " + std::to_string(layout.width) + " x " +
                    std::to_string(layout.height) + ", the first " + std::to_string(first.width) +
                    " x " + std::to_string(first.height);
            return false;
        }
        if (!layout.frames_have_own_colours) {
            error = piece + " has a frame without its own colour table";
            return false;
        }
        joined.append(pieces[k], layout.frames_begin, layout.trailer - layout.frames_begin);
    }
    if (pieces.empty()) {
        error = "no piece to join";
        return false;
    }
    joined += '\x3B';
    return true;
}

bool join_gif_files(const std::string& output, const std::vector<std::string>& paths,
                    std::string& error) {
    std::vector<std::string> pieces;
    for (const std::string& path : paths) {
        pieces.emplace_back();
        if (!read_whole_file(path, pieces.back())) {
            error = "cannot read the animation piece '" + path + "'";
            return false;
        }
    }
    std::string joined;
    if (!join_gif_pieces(pieces, joined, error)) {
        const std::string folder = output.substr(0, output.find_last_of('/') + 1);
        error = has_little_space(folder + ".")
                    ? "cannot write the animation: No space left on device (in " +
                          output.substr(0, output.find_last_of('/')) + ")"
                    : "cannot join the animation: " + error;
        return false;
    }
    if (!write_whole_file(output, joined)) {
        error = "cannot write '" + output + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

bool publish_files(const std::string& from, const std::string& to,
                   const std::vector<std::string>& names, std::string& error) {
    std::error_code failure;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(to, failure)) &&
        !std::filesystem::exists(to, failure)) {
        error = "cannot create the folder '" + to + "': a symbolic link to nothing";
        return false;
    }
    std::filesystem::create_directories(to, failure);
    if (failure || !std::filesystem::is_directory(to)) {
        error = "cannot create the folder '" + to +
                "': " + (failure ? failure.message() : std::string("not a folder"));
        return false;
    }
    std::vector<FileInProgress> copies;
    for (const std::string& name : names) {
        std::string bytes;
        const bool read = read_whole_file(from + "/" + name, bytes);
        if (!read || !is_complete_file(name, bytes)) {
            abandon_all(copies);
            error = "cannot write " + name + ": " +
                    (has_little_space(from) ? "No space left on device (in " + from + ")"
                                            : std::string("gnuplot left it incomplete"));
            return false;
        }
        copies.emplace_back();
        if (!begin_file(to + "/" + name, copies.back()) ||
            std::fwrite(bytes.data(), 1, bytes.size(), copies.back().stream) != bytes.size() ||
            !close_file(copies.back())) {
            error = "cannot write " + name + ": " + std::strerror(errno);
            abandon_all(copies);
            return false;
        }
    }
    for (std::size_t k = 0; k < copies.size(); ++k) {
        if (!put_in_place(copies[k])) {
            error = "cannot write " + names[k] + ": " + std::strerror(errno);
            std::vector<FileInProgress> rest(copies.begin() + k + 1, copies.end());
            abandon_all(rest);
            return false;
        }
    }
    const std::set<std::string> kept(names.begin(), names.end());
    for (const auto& entry : std::filesystem::directory_iterator(to, failure)) {
        const std::string name = entry.path().filename().string();
        if (is_plot_picture(name) && kept.count(name) == 0 && entry.is_regular_file(failure)) {
            std::filesystem::remove(entry.path(), failure);
        }
    }
    return true;
}
