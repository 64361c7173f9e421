// Whole-file reads and writes for tests that make their own fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/engine/io/file_read.h"

namespace test_files {

// The file's bytes, or an empty string when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::string text, error;
    engine::read_whole_file(path.string(), size_t{1} << 30, text, error);
    return text;
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace test_files
