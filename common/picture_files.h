// Checks of the picture files that gnuplot writes: whether one is complete, the layout of a
// GIF, whether a disk is too full for gnuplot to finish a file.
#pragma once

#include <cstddef>
#include <string>

// Where the parts of a GIF lie: the logical screen, the frames with the extensions between
// them (after the loop block, when there is one) and the trailer, the last byte.
struct GifLayout {
    unsigned width = 0, height = 0;
    std::size_t frames_begin = 0;
    std::size_t trailer = 0;
    int frames = 0;
    bool frames_have_own_colours = true;  // every frame brings its local colour table
};

// Walks the blocks of a GIF; false with the reason when it is not a complete one.
bool read_gif_layout(const std::string& bytes, GifLayout& layout, std::string& error);

// Whether the disk of the folder has less than a megabyte left: gnuplot says nothing when it
// cannot write a file whole, and a full disk is the usual cause.
bool has_little_space(const std::string& folder);

// Whether a picture or page is complete, judged by its name's ending: a PNG up to its IEND
// chunk, a GIF up to its trailer, an SVG up to </svg>, an HTML page up to </html>.
bool is_complete_file(const std::string& name, const std::string& bytes);
