// Making saved files last. After a file of the saved-data folder is renamed into place, the
// folder itself is made durable: on a desktop its entry is synced to the disk; in a browser
// the folder lives in memory and is copied to the browser's persistent storage.
#pragma once

#include <string>

namespace engine {

// Makes the changes inside `dir` (names and contents) outlast the program.
void persist_directory(const std::string& dir);

// Where the changes last only once a copy made after persist_directory has gone through (a
// browser's storage), how each copy went is reported here, later, on the main thread: a
// failure with the reason in plain words, or a success after failures. A desktop's folder is
// durable when persist_directory returns and reports nothing.
using PersistReport = void (*)(bool ok, const char* reason);
void set_persist_report(PersistReport report);

// Makes the copy again after a reported failure (the save status's retry).
void retry_persist();

}  // namespace engine
