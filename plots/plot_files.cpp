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

unsigned byte_at(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes.at(at));
}

unsigned little_endian_16(const std::string& bytes, std::size_t at) {
    return byte_at(bytes, at) | byte_at(bytes, at + 1) << 8;
}

// The size of a colour table that the flags byte announces, 0 without one.
std::size_t colour_table_size(unsigned flags) {
    return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0;
}

// The first byte after a chain of data sub-blocks starting at `at`.
std::size_t after_sub_blocks(const std::string& bytes, std::size_t at) {
    while (byte_at(bytes, at) != 0) {
        at += byte_at(bytes, at) + 1;
    }
    return at + 1;
}

bool ends_with_tag(const std::string& bytes, const std::string& tag) {
    const std::size_t end = bytes.find_last_not_of(" \t\r\n");
    return end != std::string::npos && end + 1 >= tag.size() &&
           bytes.compare(end + 1 - tag.size(), tag.size(), tag) == 0;
}

bool is_complete_png(const std::string& bytes) {
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return false;
    }
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = byte_at(bytes, at) << 24 | byte_at(bytes, at + 1) << 16 |
                                   byte_at(bytes, at + 2) << 8 | byte_at(bytes, at + 3);
        if (bytes.compare(at + 4, 4, "IEND") == 0) {
            return at + 12 == bytes.size();
        }
        at += 12 + length;
    }
    return false;
}

bool has_ending(const std::string& name, const std::string& ending) {
    return name.size() >= ending.size() &&
           name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// Writes bytes to a fresh temporary in `folder` with the mode a new file gets; returns its
// path, or "" with errno telling why.
std::string write_temporary(const std::string& folder, const std::string& name,
                            const std::string& bytes) {
    std::string temporary = folder + "/." + name + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return "";
    }
    const mode_t mask = umask(0);
    umask(mask);
    bool whole = fchmod(fd, 0666 & ~mask) == 0;
    for (std::size_t written = 0; whole && written < bytes.size();) {
        const ssize_t got = write(fd, bytes.data() + written, bytes.size() - written);
        whole = got > 0;
        written += whole ? static_cast<std::size_t>(got) : 0;
    }
    int reason = errno;
    if (close(fd) != 0 && whole) {
        whole = false;
        reason = errno;
    }
    if (!whole) {
        unlink(temporary.c_str());
        errno = reason;
        return "";
    }
    return temporary;
}

// A picture name that an earlier plot wrote.
bool is_plot_picture(const std::string& name) {
    static const std::regex pattern(
        "fitness\\.png|fitness\\.svg|evolution\\.gif|population_[0-9]+\\.png");
    return std::regex_match(name, pattern);
}

void remove_all(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        unlink(path.c_str());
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

bool read_gif_layout(const std::string& bytes, GifLayout& layout, std::string& error) {
    try {
        if (bytes.compare(0, 6, "GIF89a") != 0 && bytes.compare(0, 6, "GIF87a") != 0) {
            error = "no GIF header";
            return false;
        }
        layout = GifLayout();
        layout.width = little_endian_16(bytes, 6);
        layout.height = little_endian_16(bytes, 8);
        std::size_t at = 13 + colour_table_size(byte_at(bytes, 10));
        if (byte_at(bytes, at) == 0x21 && byte_at(bytes, at + 1) == 0xFF &&
            bytes.compare(at + 3, 11, "NETSCAPE2.0") == 0) {
            at = after_sub_blocks(bytes, at + 2);
        }
        layout.frames_begin = at;
        for (;;) {
            const unsigned block = byte_at(bytes, at);
            if (block == 0x3B) {
                break;
            }
            if (block == 0x21) {
                at = after_sub_blocks(bytes, at + 2);
            } else if (block == 0x2C) {
                ++layout.frames;
                const unsigned flags = byte_at(bytes, at + 9);
                layout.frames_have_own_colours =
                    layout.frames_have_own_colours && colour_table_size(flags) > 0;
                at = after_sub_blocks(bytes, at + 10 + colour_table_size(flags) + 1);
            } else {
                error = "an unknown block at byte " + std::to_string(at);
                return false;
            }
        }
        layout.trailer = at;
        if (at + 1 != bytes.size()) {
            error = "bytes after its end";
            return false;
        }
        return true;
    } catch (const std::out_of_range&) {
        error = "it ends before its trailer";
        return false;
    }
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

bool has_little_space(const std::string& folder) {
    struct statvfs space;
    return statvfs(folder.c_str(), &space) == 0 &&
           static_cast<double>(space.f_bavail) * space.f_frsize < 1 << 20;
}

bool is_complete_file(const std::string& name, const std::string& bytes) {
    if (has_ending(name, ".png")) {
        return is_complete_png(bytes);
    }
    if (has_ending(name, ".gif")) {
        GifLayout layout;
        std::string error;
        return read_gif_layout(bytes, layout, error) && layout.frames > 0;
    }
    if (has_ending(name, ".svg")) {
        return ends_with_tag(bytes, "</svg>");
    }
    if (has_ending(name, ".html")) {
        return ends_with_tag(bytes, "</html>");
    }
    return !bytes.empty();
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
    std::vector<std::string> temporaries;
    for (const std::string& name : names) {
        std::string bytes;
        const bool read = read_whole_file(from + "/" + name, bytes);
        if (!read || !is_complete_file(name, bytes)) {
            remove_all(temporaries);
            error = "cannot write " + name + ": " +
                    (has_little_space(from) ? "No space left on device (in " + from + ")"
                                            : std::string("gnuplot left it incomplete"));
            return false;
        }
        const std::string temporary = write_temporary(to, name, bytes);
        if (temporary.empty()) {
            error = "cannot write " + name + ": " + std::strerror(errno);
            remove_all(temporaries);
            return false;
        }
        temporaries.push_back(temporary);
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (std::rename(temporaries[k].c_str(), (to + "/" + names[k]).c_str()) != 0) {
            error = "cannot write " + names[k] + ": " + std::strerror(errno);
            remove_all(std::vector<std::string>(temporaries.begin() + k, temporaries.end()));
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
