#include "platform/engine/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace engine {

bool read_regular_file(const std::string& path, size_t limit, std::string& out, int& error) {
    out.clear();
    error = 0;
    // Non-blocking, so a FIFO in place of the file is refused below instead of waiting in
    // open() for a writer; reading a regular file is not affected.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (static_cast<uint64_t>(st.st_size) > limit) {
        error = EFBIG;
    } else {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            if (n == 0) break;
            // The file may grow while we read it: the limit holds for what we take.
            if (out.size() + static_cast<size_t>(n) > limit) {
                error = EFBIG;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    if (error != 0) out.clear();
    return error == 0;
}

std::string read_failure_reason(int error, size_t limit) {
    if (error == EINVAL) return "not a regular file";
    if (error == EFBIG) return "larger than " + std::to_string(limit) + " bytes";
    return std::strerror(error);
}

}  // namespace engine
