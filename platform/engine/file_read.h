// Reading whole files that come from outside the program (saved data, settings, assets):
// only regular files, never more than a caller's limit, and never waiting on a pipe.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Reads the regular file `path`, of at most `limit` bytes, into `out`. A pipe, device or
// folder in its place is refused at once (it is opened without waiting for a writer).
// On failure returns false with `error` set: the errno of open or read, EINVAL when the
// path is not a regular file, EFBIG when the file is larger than `limit`.
bool read_regular_file(const std::string& path, size_t limit, std::string& out, int& error);

// Why a read failed, in words: "not a regular file", "larger than 65536 bytes", or the
// system's text for the errno.
std::string read_failure_reason(int error, size_t limit);

}  // namespace engine
