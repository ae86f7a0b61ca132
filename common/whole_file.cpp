#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kUniquePart = 6;  // mkstemp's XXXXXX

std::string temporary_template(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + std::string(kTemporaryMark) + std::string(kUniquePart, 'X');
}

}  // namespace

namespace {

// Reads the open descriptor to its end and closes it.
bool read_and_close(int descriptor, std::string& content) {
    char buffer[65536];
    ssize_t count = 0;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno != EINTR) {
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

}  // namespace

bool read_whole_file(const std::string& path, std::string& content) {
    content.clear();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return descriptor >= 0 && read_and_close(descriptor, content);
}

bool read_regular_file(const std::string& path, std::string& content) {
    content.clear();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        errno = EINVAL;
        return false;
    }
    return read_and_close(descriptor, content);
}

std::string read_text(const std::string& path) {
    std::string content;
    read_whole_file(path, content);
    return content;
}

bool is_file(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool begin_file(const std::string& path, FileInProgress& file) {
    file.path = path;
    file.temporary = temporary_template(path);
    const int descriptor = ::mkostemp(file.temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    // mkstemp makes the file private; the finished file gets what any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    file.stream = ::fchmod(descriptor, 0666 & ~mask) == 0 ? ::fdopen(descriptor, "wb") : nullptr;
    if (file.stream == nullptr) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(file.temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool close_file(FileInProgress& file) {
    // A write that failed earlier set errno then; EIO stands in for a cause since overwritten.
    bool whole = std::ferror(file.stream) == 0;
    int error = whole ? 0 : EIO;
    if (std::fclose(file.stream) != 0 && whole) {
        whole = false;
        error = errno;
    }
    file.stream = nullptr;
    if (!whole) {
        ::unlink(file.temporary.c_str());
        errno = error;
    }
    return whole;
}

bool put_in_place(FileInProgress& file) {
    if (::rename(file.temporary.c_str(), file.path.c_str()) == 0) {
        return true;
    }
    const int error = errno;
    ::unlink(file.temporary.c_str());
    errno = error;
    return false;
}

bool finish_file(FileInProgress& file) {
    return close_file(file) && put_in_place(file);
}

void abandon_file(FileInProgress& file) {
    if (file.stream != nullptr) {
        std::fclose(file.stream);
        file.stream = nullptr;
    }
    ::unlink(file.temporary.c_str());
}

bool write_whole_file(const std::string& path, std::string_view content) {
    FileInProgress file;
    if (!begin_file(path, file)) {
        return false;
    }
    if (std::fwrite(content.data(), 1, content.size(), file.stream) != content.size()) {
        const int error = errno;
        abandon_file(file);
        errno = error;
        return false;
    }
    return finish_file(file);
}

namespace {

void write_out(PiecewiseText& out) {
    if (out.error == 0 &&
        std::fwrite(out.text.data(), 1, out.text.size(), out.stream) != out.text.size()) {
        out.error = errno != 0 ? errno : EIO;
    }
    out.text.clear();
}

}  // namespace

void pass_on(PiecewiseText& out) {
    if (out.stream != nullptr && out.text.size() >= kPieceBytes) {
        write_out(out);
    }
}

std::string made_text(const TextMaker& make) {
    PiecewiseText out;
    make(out);
    return std::move(out.text);
}

bool write_made_text(std::FILE* stream, const TextMaker& make) {
    PiecewiseText out;
    out.stream = stream;
    out.text.reserve(kPieceBytes + kPieceBytes / 4);
    make(out);
    write_out(out);
    if (out.error == 0 && std::fflush(stream) != 0) {
        out.error = errno;
    }
    errno = out.error;
    return out.error == 0;
}

bool write_made_file(const std::string& path, const TextMaker& make) {
    FileInProgress file;
    if (!begin_file(path, file)) {
        return false;
    }
    if (!write_made_text(file.stream, make)) {
        const int error = errno;
        abandon_file(file);
        errno = error;
        return false;
    }
    return finish_file(file);
}

bool is_temporary_name(std::string_view name) {
    const std::size_t tail = kTemporaryMark.size() + kUniquePart;
    return name.size() > tail + 1 && name.front() == '.' &&
           name.substr(name.size() - tail, kTemporaryMark.size()) == kTemporaryMark;
}

std::string work_folder_template(std::string_view folder) {
    return std::string(folder) + "/" + std::string(kWorkPrefix) + "XXXXXX";
}
