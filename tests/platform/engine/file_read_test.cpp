// The one whole-file reader: the faults it tells apart and the files it refuses without
// waiting on them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/engine/io/file_read.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

class FileRead : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "file_read";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

TEST_F(FileRead, ReadsWholeFilesUpToTheLimitAndNamesEachFault) {
    test_files::write_file(dir_ / "ten", "0123456789");
    test_files::write_file(dir_ / "empty", "");
    struct Case {
        const char* name;
        size_t limit;
        bool ok;
        int number;
        const char* message;  // after "<path>: "
    };
    const Case cases[] = {
        {"ten", 10, true, 0, ""},
        {"empty", 10, true, 0, ""},
        {"ten", 9, false, EFBIG, "file larger than 9 bytes"},
        {"missing", 10, false, ENOENT, "cannot open file"},
        {".", 10, false, EINVAL, "not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string path = (dir_ / c.name).string();
        std::string out = "old", error;
        int number = -1;
        EXPECT_EQ(engine::read_whole_file(path, c.limit, out, error, &number), c.ok) << c.name;
        EXPECT_EQ(number, c.number) << c.name;
        if (c.ok) {
            EXPECT_EQ(out, test_files::read_file(path)) << c.name;
        } else {
            EXPECT_TRUE(out.empty()) << c.name;
            EXPECT_EQ(error, path + ": " + c.message) << c.name;
        }
    }
}

TEST_F(FileRead, APipeIsRefusedAtOnceAsDataAndReadToItsEndAsAStream) {
    const std::string fifo = (dir_ / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string out, error;
    int number = 0;
    // No writer ever comes: a reader that waited in open() would hang here.
    EXPECT_FALSE(engine::read_whole_file(fifo, 100, out, error, &number));
    EXPECT_EQ(number, EINVAL);

    // A script piped in (rainfold --script <(...)): the stream form reads it to its end.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string text = "1 tap 10 10\n";
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    const std::string piped = "/dev/fd/" + std::to_string(ends[0]);
    EXPECT_TRUE(
        engine::read_whole_file(piped, 100, out, error, &number, engine::FileKinds::AndStreams))
        << error;
    EXPECT_EQ(out, text);
    ::close(ends[0]);
}

}  // namespace
