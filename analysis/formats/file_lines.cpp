#include "file_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = 1 << 16;

// The descriptor of the regular file at path, a link followed, or -1 with errno set.
int open_regular(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return descriptor;
}

std::string cannot_read(const std::string& path) {
    return "cannot read " + path + ": " + std::strerror(errno);
}

}  // namespace

bool is_folder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool read_regular(const std::string& path, std::string& text, std::string& error) {
    const int descriptor = open_regular(path);
    if (descriptor < 0) {
        error = cannot_read(path);
        return false;
    }
    text.clear();
    // Room for the whole file and the last read's block, not grown (and copied) as it is read.
    struct stat status {};
    if (::fstat(descriptor, &status) == 0) {
        text.reserve(static_cast<std::size_t>(status.st_size) + kBlock);
    }
    for (;;) {
        const std::size_t had = text.size();
        text.resize(had + kBlock);
        const ssize_t got = ::read(descriptor, text.data() + had, kBlock);
        text.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got == 0 || (got < 0 && errno != EINTR)) {
            const bool read = got == 0;
            if (!read) {
                error = cannot_read(path);
            }
            ::close(descriptor);
            return read;
        }
    }
}

std::vector<std::string> files_ending_in(const std::string& folder, std::string_view suffix) {
    std::vector<std::string> names;
    std::error_code failed;
    for (fs::recursive_directory_iterator
             entry(folder, fs::directory_options::follow_directory_symlink, failed),
         end;
         !failed && entry != end; entry.increment(failed)) {
        const std::string name = entry->path().filename().string();
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            entry->is_regular_file(failed)) {
            names.push_back(fs::relative(entry->path(), folder, failed).string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

LineReader::~LineReader() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool LineReader::open(const std::string& path, std::string& error) {
    path_ = path;
    descriptor_ = open_regular(path);
    if (descriptor_ < 0) {
        error = cannot_read(path);
        return false;
    }
    return true;
}

bool LineReader::fill(std::string& error) {
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kBlock);
    ssize_t got = 0;
    do {
        got = ::read(descriptor_, buffer_.data() + had, kBlock);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        error = cannot_read(path_);
        buffer_.resize(had);
        return false;
    }
    buffer_.resize(had + static_cast<std::size_t>(got));
    at_end_ = got == 0;
    return true;
}

bool LineReader::next(std::string_view& line, std::string& error) {
    std::size_t searched = start_;
    for (;;) {
        const std::size_t end = buffer_.find('\n', searched);
        if (end != std::string::npos) {
            std::size_t length = end - start_;
            if (length > 0 && buffer_[end - 1] == '\r') {
                --length;
            }
            line = std::string_view(buffer_).substr(start_, length);
            start_ = end + 1;
            ++number_;
            return true;
        }
        if (at_end_) {
            if (start_ == buffer_.size()) {
                return false;
            }
            line = std::string_view(buffer_).substr(start_);
            start_ = buffer_.size();
            ++number_;
            return true;
        }
        searched = buffer_.size() - start_;
        if (!fill(error)) {
            return false;
        }
    }
}
