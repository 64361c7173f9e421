#include "platform/engine/io/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool read_whole_file(const std::string& path, size_t limit, std::string& out, std::string& error,
                     int* error_number, FileKinds kinds) {
    out.clear();
    auto fail = [&](int number, const std::string& why) {
        out.clear();
        out.shrink_to_fit();
        error = path + ": " + why;
        if (error_number) *error_number = number;
        return false;
    };
    if (error_number) *error_number = 0;
    // Non-blocking, so a pipe in place of a data file is refused below instead of waiting in
    // open() for a writer; reading a regular file is not affected.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int number = errno;
        return fail(number, number == ENOENT ? "cannot open file" : std::strerror(number));
    }
    struct stat st {};
    const bool stream = kinds == FileKinds::AndStreams && ::fstat(fd, &st) == 0 &&
                        (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
    if (stream) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // a stream is waited for
        st.st_size = 0;
    } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(EINVAL, "not a regular file");
    }
    const std::string too_large = "file larger than " + std::to_string(limit) + " bytes";
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        return fail(EFBIG, too_large);
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int number = errno;
            ::close(fd);
            return fail(number, "read error");
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (out.size() + static_cast<size_t>(n) > limit) {
            ::close(fd);
            return fail(EFBIG, too_large);
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace engine
