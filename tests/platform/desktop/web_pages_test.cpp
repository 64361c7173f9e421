/*
 * Checks which addresses count as web pages and how the launcher is started for them. A table goes
 * through is_web_address, then a fake xdg-open placed on PATH shows what open_web_address really
 * runs. The script is a separate process, so its log is polled for. PATH and the current folder
 * belong to the whole process and are put back afterwards.
 */
#include "platform/desktop/web_pages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace desktop {
namespace {

TEST(WebPages, OnlyPlainHttpAddressesAreOpened) {
    struct Case {
        const char* address;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.com/apps?id=1", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/", true},
        {"https://example.com/a;b$(x)'q'", true},  // odd but harmless: no shell sees it
        {"https://", false},
        {"https:///path", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/\nrm", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_web_address(c.address), c.ok) << c.address;
    // Each character is allowed, so the length alone, 14 + 2100 = 2114, must get this address
    // refused.
    EXPECT_FALSE(is_web_address("https://e.com/" + std::string(2100, 'a')));
}

// A stand-in xdg-open on PATH records the arguments it was started with.
class FakeBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests run in parallel processes: each gets its own folder.
        dir_ = std::filesystem::path(RAINFOLD_TEST_OUTPUT_DIR) / "fake-xdg-open" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A log left by an earlier run would be taken for the result of this one.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        log_ = dir_ / "args.txt";
        std::filesystem::path tool = dir_ / "xdg-open";
        // The script writes the argument count and then one argument per line to a temporary file,
        // and renames it when done, so args.txt is complete as soon as it exists. The unnamed
        // stream closes the tool at the end of the statement, before anything can start it.
        std::ofstream(tool)
            << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '"
            << (dir_ / "args.tmp").string() << "'\nmv '" << (dir_ / "args.tmp").string() << "' '"
            << log_.string() << "'\n";
        chmod(tool.c_str(), 0755);
        const char* old = std::getenv("PATH");
        old_path_ = old ? old : "";
        // In front, so the fake is found before an installed xdg-open; the old entries stay
        // because the script needs mv.
        setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
        cwd_ = std::filesystem::current_path();
        // A file made by a command hidden in an address would land here, where the test looks for
        // it.
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(cwd_);
        setenv("PATH", old_path_.c_str(), 1);
    }
    // Waits at most 500 x 10 ms = 5 s; if no log appears, the result is an empty string.
    std::string wait_for_log() {
        for (int i = 0; i < 500 && !std::filesystem::exists(log_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir_, log_, cwd_;
    std::string old_path_;
};

TEST_F(FakeBrowser, AddressIsOneArgumentAndNoShellReadsIt) {
    // In a shell ${IFS} expands to white space, so the address holds no space itself, yet a shell
    // reading it would run touch and leave one of the files checked below.
    const std::string address =
        "https://example.com/x;touch${IFS}pwned&y=$(touch${IFS}pwned2)`touch${IFS}pwned`";
    ASSERT_TRUE(open_web_address(address));
    EXPECT_EQ(wait_for_log(), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned2"));
}

TEST_F(FakeBrowser, RefusedAddressStartsNothing) {
    EXPECT_FALSE(open_web_address("file:///etc/passwd"));
    // A launch would show up only after a delay, so a missing log means little until some time has
    // passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(log_));
}

TEST(WebPages, MissingLauncherIsReportedAsFailure) {
    const char* old = std::getenv("PATH");
    std::string saved = old ? old : "";
    setenv("PATH", "/nonexistent-rainfold-path", 1);
    // EXPECT and not ASSERT: the test must go on after a failure to restore PATH.
    EXPECT_FALSE(open_web_address("https://example.com"));
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace desktop
