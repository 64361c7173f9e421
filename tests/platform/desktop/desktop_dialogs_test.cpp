/*
 * Drives the desktop's share, rating, promotion and advert calls and its pictures folder with no
 * window on screen. The first fixture swaps the shared dialog hooks for lambdas that write each
 * request into its lists and answer from its fields, so a test sets a field, makes one call and
 * reads the lists. The hooks belong to the whole process and are put back after each test. The
 * second fixture points HOME at a temporary folder, so the folder lookup and the copying work on
 * real files without touching the player's own.
 */
#include "platform/desktop/desktop_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/pictures_folder.h"

namespace desktop {
namespace {

// Records what the dialogs asked and answers with a chosen button.
class Dialogs : public ::testing::Test {
protected:
    // The lambdas read the fixture's fields when they are called, not when they are installed, so
    // a test can change the answer between two calls.
    void SetUp() override {
        dialog_hooks().choose = [this](const std::string& title, const std::string& text,
                                       const std::vector<std::string>& buttons, DialogAnswer done) {
            titles.push_back(title);
            texts.push_back(text);
            button_sets.push_back(buttons);
            // Answers before the call returns, which is why the tests can check the result on the
            // next line without waiting.
            done(answer);
        };
        dialog_hooks().share_picture = [this](const std::string& text, const std::string& path) {
            // With No nothing was handed over, so nothing is recorded and the caller has to fall
            // back to keep_picture.
            if (shared != engine::PictureShared::No) sheet.push_back(text + " | " + path);
            return shared;
        };
        dialog_hooks().keep_picture = [this](const std::string& path) {
            kept.push_back(path);
            return keep_result;
        };
        dialog_hooks().notice = [this](const std::string& t) { notices.push_back(t); };
        dialog_hooks().open_address = [this](const std::string& a) {
            opened.push_back(a);
            return true;
        };
    }
    // The hooks outlive the fixture and hold its address; left in place, they would write into a
    // destroyed object.
    void TearDown() override { reset_dialog_hooks(); }

    // Index of the button pressed, counted from 0 in the order the dialog lists them; a value
    // outside the list stands for no choice.
    int answer = 0;
    engine::PictureShared shared = engine::PictureShared::No;
    // What keep_picture reports: the path of the stored copy, or empty when storing failed.
    std::string keep_result = "/home/p/Pictures/Rainfold 2027-01-02 07.00.00.png";
    std::vector<std::string> titles, texts, opened, sheet, kept, notices;
    std::vector<std::vector<std::string>> button_sets;
};

// Each row gives the share result and the keep result, then how often each hook must have been
// reached. In the last row there is no picture path, so neither hook may run although a share
// sheet is available, and the player only gets the notice.
TEST_F(Dialogs, ShareKeepsThePictureOrHandsItToTheShareSheetAndNeverAsks) {
    struct Case {
        engine::PictureShared shared;
        std::string picture, keep_result;
        size_t sheet, kept;
        std::string notice;  // empty: none
    } cases[] = {
        {engine::PictureShared::No, "/data/share.png", "/pics/Rainfold.png", 0, 1,
         "Screenshot saved to /pics/Rainfold.png"},
        {engine::PictureShared::No, "/data/share.png", "", 0, 1,
         "The screenshot could not be saved."},
        {engine::PictureShared::ShareSheet, "/data/share.png", "x", 1, 0, ""},
        {engine::PictureShared::Downloaded, "/data/share.png", "x", 1, 0,
         "The screenshot is in your downloads."},
        {engine::PictureShared::ShareSheet, "", "x", 0, 0, "The screenshot could not be made."},
    };
    for (const Case& c : cases) {
        shared = c.shared;
        keep_result = c.keep_result;
        // The lists grow with every call, so they are emptied for each row. texts is left to grow,
        // which lets the check after the loop cover all rows at once.
        sheet.clear(), kept.clear(), notices.clear();
        share_message("Check out Rainfold!", c.picture);
        EXPECT_EQ(sheet.size(), c.sheet) << c.notice;
        EXPECT_EQ(kept.size(), c.kept) << c.notice;
        // Compares the whole list, so a second or unexpected notice fails as well as a missing
        // one.
        EXPECT_EQ(notices, c.notice.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.notice});
    }
    EXPECT_TRUE(texts.empty());  // sharing never asks anything
}

TEST_F(Dialogs, RateAnswers) {
    struct Case {
        int button;
        RateAnswer expected;
        size_t opened;
        int never_calls;
    };
    // Buttons 0, 1 and 2 map to Rate, Later and Never; -1 and 7 lie outside the three and both
    // have to come back as NoAnswer, with no page opened and the never callback not run.
    const Case cases[] = {{0, RateAnswer::Rate, 1, 0},
                          {1, RateAnswer::Later, 0, 0},
                          {2, RateAnswer::Never, 0, 1},
                          {-1, RateAnswer::NoAnswer, 0, 0},
                          {7, RateAnswer::NoAnswer, 0, 0}};
    for (const Case& c : cases) {
        answer = c.button;
        opened.clear();
        int never = 0;
        // Starts as Rate, so a callback that is not run shows up in every row that expects
        // something else.
        RateAnswer got = RateAnswer::Rate;
        show_rate_dialog(
            "Rainfold", "https://store.example/rainfold", [&] { ++never; },
            [&](RateAnswer a) { got = a; });
        EXPECT_EQ(got, c.expected) << c.button;
        EXPECT_EQ(opened.size(), c.opened) << c.button;
        EXPECT_EQ(never, c.never_calls) << c.button;
    }
    EXPECT_EQ(button_sets[0], (std::vector<std::string>{"Rate now", "Later", "Never"}));
    EXPECT_EQ(titles[0], "Rate Rainfold");
}

TEST_F(Dialogs, NobodyIsAskedToRateWhereThereIsNoStorePage) {
    // None of these is a web address. The answer has to be NoAnswer without a dialog, and the
    // never callback fails the test if it runs.
    for (const char* address : {"", "market://details?id=x", "store"}) {
        RateAnswer got = RateAnswer::Rate;
        show_rate_dialog(
            "Rainfold", address, [] { FAIL(); }, [&](RateAnswer a) { got = a; });
        EXPECT_EQ(got, RateAnswer::NoAnswer) << address;
    }
    EXPECT_TRUE(titles.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(Dialogs, PromotionYesOpensItsAddress) {
    answer = 0;
    bool was_opened = false;
    show_promotion("New game", "Try it", "https://example.com/g", "Sure", "No thanks",
                   [&](bool o) { was_opened = o; });
    EXPECT_TRUE(was_opened);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/g"});
    EXPECT_EQ(button_sets[0], (std::vector<std::string>{"Sure", "No thanks"}));
    // was_opened is still true from the accepted offer, so the false below proves that the
    // callback ran again. The empty labels must be replaced by Yes and No.
    answer = 1;
    show_promotion("New game", "Try it", "https://example.com/g", "", "",
                   [&](bool o) { was_opened = o; });
    EXPECT_FALSE(was_opened);
    // Not cleared since the first offer: still one address means the refusal opened nothing.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(button_sets[1], (std::vector<std::string>{"Yes", "No"}));
}

TEST(DesktopAds, NoneIsEverShown) {
    EXPECT_FALSE(show_full_screen_ad());
    EXPECT_FALSE(is_full_screen_ad_showing());
}

TEST(DesktopDialogsHeadless, NoDisplayMeansNoAnswerAndNothingOpened) {
    reset_dialog_hooks();  // the game's own dialogs, which have no display to show on here
    RateAnswer got = RateAnswer::Rate;
    show_rate_dialog(
        "Rainfold", "https://example.com", [] { FAIL(); }, [&](RateAnswer a) { got = a; });
    EXPECT_EQ(got, RateAnswer::NoAnswer);
    // Starts true, so the check also fails if the callback is not called.
    bool was_opened = true;
    show_promotion("t", "x", "https://example.com", "y", "n", [&](bool o) { was_opened = o; });
    EXPECT_FALSE(was_opened);
}

// The pictures folder as the desktop's own tools find it, with HOME and XDG_CONFIG_HOME of the
// test's own.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test and process: ctest runs these two side by side.
        home_ = std::filesystem::temp_directory_path() /
                ("rainfold-pictures-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(::getpid()));
        // A process id can come round again, so leftovers of an earlier run are removed first.
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_ / ".config");
        // Taken before the variables are changed. Only those that were set get an entry; TearDown
        // reads a missing entry as "was unset" and unsets the variable instead of making it empty.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* v = std::getenv(name)) saved_[name] = v;
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            if (saved_.count(name))
                ::setenv(name, saved_[name].c_str(), 1);
            else
                ::unsetenv(name);
        }
        std::filesystem::remove_all(home_);
    }
    // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so
    // the text is on disk before the next lookup.
    void user_dirs(const std::string& text) {
        std::ofstream(home_ / ".config" / "user-dirs.dirs") << text;
    }
    std::filesystem::path home_;
    std::map<std::string, std::string> saved_;
};

TEST_F(Pictures, TheFolderFollowsTheUserDirsFile) {
    const std::string home = home_.string();
    struct Case {
        std::string file;  // user-dirs.dirs, "-" for none
        std::string expected;
    } cases[] = {
        {"-", home + "/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home + "/Bilder"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n",
         "/srv/pics"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", home},
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", home + "/Pictures"},  // not allowed: ignored
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", home + "/Pictures"},
    };
    // $HOME is expanded only as a whole name: "$HOME/Bilder" gives the Bilder folder under home,
    // while "$HOMEWORK/x" falls back to Pictures under home, just as a missing file or a relative
    // path does.
    for (const Case& c : cases) {
        std::filesystem::remove(home_ / ".config" / "user-dirs.dirs");
        if (c.file != "-") user_dirs(c.file);
        EXPECT_EQ(pictures_folder(), c.expected) << c.file;
    }
    ::setenv("XDG_CONFIG_HOME", (home_ / "elsewhere").c_str(), 1);
    std::filesystem::create_directories(home_ / "elsewhere");
    std::ofstream(home_ / "elsewhere" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
    // The last row's file is still in .config and would give Pictures, so Shots shows that
    // XDG_CONFIG_HOME decides which file is read, while $HOME still means the home folder.
    EXPECT_EQ(pictures_folder(), home + "/Shots");
}

// The two copies are made back to back, so the name has to differ even when the clock has hardly
// moved. Bilder is not created here; keeping the picture has to make it.
TEST_F(Pictures, APictureIsKeptUnderANewNameEachTime) {
    user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    const std::filesystem::path source = home_ / "share.png";
    std::ofstream(source) << "png bytes";
    std::string error;
    const std::string first = keep_in_pictures(source.string(), error);
    const std::string second = keep_in_pictures(source.string(), error);
    ASSERT_FALSE(first.empty()) << error;
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_NE(first, second);
    EXPECT_EQ(std::filesystem::path(first).parent_path(), home_ / "Bilder");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("Rainfold ", 0), 0u);
    EXPECT_EQ(path_for_people(first).rfind("~/Bilder/Rainfold ", 0), 0u) << path_for_people(first);
    // Reads the second copy, which also shows that the first one left the source in place.
    std::ifstream in(second);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "png bytes");

    EXPECT_TRUE(keep_in_pictures((home_ / "missing.png").string(), error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace desktop
