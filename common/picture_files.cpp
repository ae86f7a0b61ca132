#include "picture_files.h"

#include <sys/statvfs.h>

#include <stdexcept>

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

}  // namespace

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
