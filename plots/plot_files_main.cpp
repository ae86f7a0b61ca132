// gaminimize-plot-files: the picture files of gaminimize-plot: which generations they show,
// the animation joined, all put into place.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "plot_files.h"
#include "whole_file.h"

namespace {

const char kName[] = "gaminimize-plot-files";

void print_help() {
    std::cout
        << "Usage: " << kName << " COMMAND ARGUMENTS\n"
        << "\n"
        << "  generations G CAP PIECES  what a run of G is drawn as: a line with the\n"
        << "                            population files drawn, a line \"snapshot K FILE\"\n"
        << "                            for each picture (after the first, a middle and the\n"
        << "                            last generation K, from generation_FILE), and a line\n"
        << "                            \"piece K FILE...\" for each of at most PIECES pieces\n"
        << "                            of the animation, at most CAP (2 or more) frames\n"
        << "  choose G OBJECTIVE PROGRAM FOUND...\n"
        << "                            what a run of G is drawn under: OBJECTIVE and\n"
        << "                            PROGRAM from the options (\"\" when not given),\n"
        << "                            FOUND the pairs OBJECTIVE:PROGRAM that fit the\n"
        << "                            data; a line OBJECTIVE PROGRAM FOUND_OBJECTIVE\n"
        << "                            FOUND_PROGRAM (- where the data cannot tell),\n"
        << "                            then a line for each thing to tell the user\n"
        << "  join-gif OUTPUT PIECE...  joins the animations PIECE (gnuplot's, every frame\n"
        << "                            with its own colour table) into one, OUTPUT\n"
        << "  publish FROM TO NAME...   puts the files NAME of folder FROM into folder TO,\n"
        << "                            all or none, each checked to be complete, copied\n"
        << "                            to a temporary and renamed into place; then\n"
        << "                            removes the pictures of an earlier plot in TO that\n"
        << "                            are not among them\n"
        << "  little-space FOLDER       succeeds when the disk of FOLDER has less than a\n"
        << "                            megabyte left, fails otherwise\n"
        << "  -h, --help                this text\n"
        << "\n"
        << "Exit status: 0 done, 1 failure (one line naming the file and the cause), 2 bad\n"
        << "usage.\n"
        << "\n"
        << "Example: " << kName << " publish /tmp/work plots/out fitness.png index.html"
        << std::endl;
}

int failure(const std::string& message, int status = 1) {
    std::cerr << kName << ": " << message << (status == 2 ? " (see --help)" : "") << std::endl;
    return status;
}

// A whole number from 0 to 2147483647.
bool parse_count(const std::string& text, long& value) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stol(text);
    return value <= 2147483647L;
}

int print_generations(const std::string& generations_text, const std::string& cap_text,
                      const std::string& pieces_text) {
    long generations = 0, cap = 0, pieces = 0;
    if (!parse_count(generations_text, generations) || !parse_count(cap_text, cap) || cap < 2 ||
        !parse_count(pieces_text, pieces) || pieces < 1) {
        return failure(
            "generations needs G, a whole number, CAP, one of at least 2, and PIECES, one of at "
            "least 1",
            2);
    }
    const DrawnGenerations drawn = drawn_generations(generations, cap);
    for (std::size_t k = 0; k < drawn.files.size(); ++k) {
        std::cout << (k > 0 ? " " : "") << drawn.files[k];
    }
    std::cout << '\n';
    for (const long k : drawn.snapshots) {
        std::cout << "snapshot " << k << ' ' << file_of_picture(k) << '\n';
    }
    for (const std::vector<long>& piece : animation_pieces(drawn.frames, pieces)) {
        std::cout << "piece";
        for (const long k : piece) {
            std::cout << ' ' << k << ' ' << file_of_picture(k);
        }
        std::cout << '\n';
    }
    std::cout << std::flush;
    return 0;
}

int print_choice(const std::vector<std::string>& arguments) {
    const std::string& objective_text = arguments[2];
    const std::string& program = arguments[3];
    long generations = 0;
    if (!parse_count(arguments[1], generations) ||
        (objective_text != "" && objective_text != "0" && objective_text != "1" &&
         objective_text != "2") ||
        (program != "" && program != "gaminimize" && program != "gaminimize_asym")) {
        return failure("choose needs G, an OBJECTIVE 0, 1, 2 or \"\" and a PROGRAM", 2);
    }
    std::vector<std::pair<int, std::string>> found;
    for (std::size_t k = 4; k < arguments.size(); ++k) {
        const std::string& pair = arguments[k];
        const std::string found_program = pair.substr(std::min<std::size_t>(2, pair.size()));
        if (pair.size() < 3 || pair[0] < '0' || pair[0] > '2' || pair[1] != ':' ||
            (found_program != "gaminimize" && found_program != "gaminimize_asym")) {
            return failure("choose needs FOUND pairs OBJECTIVE:PROGRAM, not '" + pair + "'", 2);
        }
        found.emplace_back(pair[0] - '0', found_program);
    }
    const ObjectiveChoice choice = choose_objective(
        generations, found, objective_text.empty() ? -1 : objective_text[0] - '0', program);
    std::cout << choice.objective << ' ' << choice.program << ' '
              << (choice.found_objective < 0 ? "-" : std::to_string(choice.found_objective)) << ' '
              << (choice.found_program.empty() ? "-" : choice.found_program) << '\n';
    for (const std::string& note : choice.notes) {
        std::cout << note << '\n';
    }
    std::cout << std::flush;
    return 0;
}

int join_gif(const std::string& output, const std::vector<std::string>& paths) {
    std::vector<std::string> pieces;
    for (const std::string& path : paths) {
        std::string content;
        if (!read_whole_file(path, content)) {
            return failure("cannot read the animation piece '" + path + "'");
        }
        pieces.push_back(content);
    }
    std::string joined, error;
    if (!join_gif_pieces(pieces, joined, error)) {
        // gnuplot says nothing when it cannot write a piece whole; a full disk is the cause.
        return failure(has_little_space(output.substr(0, output.find_last_of('/') + 1) + ".")
                           ? "cannot write the animation: No space left on device (in " +
                                 output.substr(0, output.find_last_of('/')) + ")"
                           : "cannot join the animation: " + error);
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << joined;
    file.close();
    return file ? 0 : failure("cannot write '" + output + "': " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help")) {
        print_help();
        return 0;
    }
    if (!arguments.empty() && arguments[0] == "generations" && arguments.size() == 4) {
        return print_generations(arguments[1], arguments[2], arguments[3]);
    }
    if (!arguments.empty() && arguments[0] == "choose" && arguments.size() >= 4) {
        return print_choice(arguments);
    }
    if (!arguments.empty() && arguments[0] == "join-gif" && arguments.size() >= 3) {
        return join_gif(arguments[1], {arguments.begin() + 2, arguments.end()});
    }
    if (!arguments.empty() && arguments[0] == "little-space" && arguments.size() == 2) {
        return has_little_space(arguments[1]) ? 0 : 1;
    }
    if (!arguments.empty() && arguments[0] == "publish" && arguments.size() >= 4) {
        std::string error;
        return publish_files(arguments[1], arguments[2], {arguments.begin() + 3, arguments.end()},
                             error)
                   ? 0
                   : failure(error);
    }
    return failure(
        "a command is needed: generations G CAP PIECES, choose G OBJECTIVE PROGRAM FOUND..., "
        "join-gif "
        "OUTPUT PIECE..., publish FROM TO NAME... or little-space FOLDER",
        2);
}
