/*
 * Reads a file in blocks through plain system calls, so that errno can tell the caller why it
 * failed.
 */
#include "whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool read_whole_file(const std::string& path, std::string& content) {
    content.clear();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    char buffer[65536];
    ssize_t count = 0;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) != 0) {
        // An interrupted read is simply repeated.
        if (count < 0 && errno != EINTR) {
            // close may overwrite errno, so the read's error is kept across it.
            const int error = errno;
            ::close(descriptor);
            errno = error;
            return false;
        }
        if (count > 0) {
            content.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(descriptor);
    return true;
}
