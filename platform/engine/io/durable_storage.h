// Making saved files last. After a file of the saved-data folder is renamed into place, the
// folder itself is made durable: on a desktop its entry is synced to the disk; in a browser
// the folder lives in memory and is copied to the browser's persistent storage.
#pragma once

#include <string>

namespace engine {

// Makes the changes inside `dir` (names and contents) outlast the program.
void persist_directory(const std::string& dir);

}  // namespace engine
