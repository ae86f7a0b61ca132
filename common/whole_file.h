// Reading a file whole, and writing one so that no reader ever sees it half-written.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// The whole content of a file; false (errno set) when it cannot be read.
bool read_whole_file(const std::string& path, std::string& content);

// read_whole_file of a regular file only: a FIFO, socket, device or symbolic link at the path
// is never waited on nor followed, and gives false.
bool read_regular_file(const std::string& path, std::string& content);

// The whole content of a file, empty when it cannot be read.
std::string read_text(const std::string& path);

// Whether the path names a regular file, a symbolic link followed.
bool is_file(const std::string& path);

// A file being written under a temporary name in its own folder: ".NAME.tmp-XXXXXX", with the
// mode a new file gets. Nothing appears under its name before finish_file.
struct FileInProgress {
    std::string path;
    std::string temporary;
    std::FILE* stream = nullptr;
};

// Creates the temporary for path; false (errno set) when it cannot.
bool begin_file(const std::string& path, FileInProgress& file);

// Closes the temporary; on a failed write or close removes it and returns false, errno set.
bool close_file(FileInProgress& file);

// Renames the closed temporary over the file's name; on failure removes it, errno set.
bool put_in_place(FileInProgress& file);

// close_file, then put_in_place.
bool finish_file(FileInProgress& file);

// Removes the temporary, closed or not, without touching the file's name.
void abandon_file(FileInProgress& file);

// Writes content as the whole of path in one step: the file holds either its former content
// or all of content. False with errno set.
bool write_whole_file(const std::string& path, std::string_view content);

// Text made a piece at a time: its maker appends to text and calls pass_on now and then. With a
// stream, pass_on writes the text out and empties it once it holds kPieceBytes, so that a large
// file is never held whole; without one, the text grows whole.
struct PiecewiseText {
    std::string text;
    std::FILE* stream = nullptr;
    int error = 0;  // errno of the first failed write
};

inline constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

void pass_on(PiecewiseText& out);

// Makes a text into a PiecewiseText.
using TextMaker = std::function<void(PiecewiseText& out)>;

// The whole text that make makes.
std::string made_text(const TextMaker& make);

// Writes what make makes to the stream, a piece at a time; false with errno when a write failed.
bool write_made_text(std::FILE* stream, const TextMaker& make);

// write_whole_file of what make makes, written into the temporary a piece at a time: the file
// holds either its former content or all of the text. False with errno set.
bool write_made_file(const std::string& path, const TextMaker& make);

// The working folder of a command at work in its output folder: .work- and six characters of
// mkdtemp.
inline constexpr std::string_view kWorkPrefix = ".work-";

// FOLDER/.work-XXXXXX, for mkdtemp.
std::string work_folder_template(std::string_view folder);

// Whether a file name is a temporary of begin_file, left behind by a process that was killed.
bool is_temporary_name(std::string_view name);
