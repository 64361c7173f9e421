// The one reader of whole files: pictures, property lists, fonts, saved data, settings-free
// binary data and input scripts all come in through it.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

enum class FileKinds {
    Regular,     // data files: anything else (a folder, a pipe, a device) is refused
    AndStreams,  // also pipes and terminals, read to their end (an input script piped in)
};

// Reads the whole file `path`, of at most `limit` bytes, into `out`. On failure `out` is empty,
// `error` names the file and the fault, and `error_number` (when given) is the errno: ENOENT
// when there is no file, EFBIG when it is larger than `limit`, EINVAL when it is of a kind not
// taken. The file is opened without waiting, so a pipe in place of a data file is refused
// instead of blocking the game.
bool read_whole_file(const std::string& path, size_t limit, std::string& out, std::string& error,
                     int* error_number = nullptr, FileKinds kinds = FileKinds::Regular);

}  // namespace engine
