// Small binary records kept as Base64 text values of the engine's key-value store, and
// whole files read into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Stores the Base64 text of the bytes under the key (the empty string when length <= 0).
// Does not write the store to disk; the caller flushes.
void qv_data_save(const std::string& key, const void* bytes, int length);

// Decodes the key's value into the buffer. Returns the decoded length, or 0 when the value
// is absent or empty (a 0 byte is then written at the start of the buffer) or decodes to
// more than the capacity (the buffer is then left untouched). A result shorter than the
// capacity is followed by a 0 byte.
int qv_data_load(const std::string& key, void* buffer, int capacity);

// Reads a whole file: an absolute path as it is, a relative one from the resource folders
// and then the writable data directory. Returns a new buffer (release with
// delete[]) and its size, or null and 0 when the file is missing or unreadable.
uint8_t* qv_bin_load(const std::string& path, size_t* size);
