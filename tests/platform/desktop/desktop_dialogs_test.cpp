/*
 * Drives the share, rate and promotion dialogs through replaceable hooks, so no window, clipboard
 * or browser is needed. The fixture installs lambdas that write down each question and answer with
 * a preset button index; the tests then compare the records with what the dialogs returned. The
 * hooks outlive a single test, so they are reset after each one. The last test uses no fixture and
 * resets the hooks itself to see how the dialogs behave without a display.
 */
#include "platform/desktop/desktop_dialogs.h"

#include <gtest/gtest.h>

namespace desktop {
namespace {

// Records what the dialogs asked and answers with a chosen button.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_hooks().choose = [this](const std::string& title, const std::string& text,
                                       const std::vector<std::string>& buttons) {
            titles.push_back(title);
            texts.push_back(text);
            button_sets.push_back(buttons);
            return answer;
        };
        dialog_hooks().copy_text = [this](const std::string& t) {
            clipboard = t;
            return clipboard_works;
        };
        dialog_hooks().open_address = [this](const std::string& a) {
            opened.push_back(a);
            return true;
        };
    }
    // The lambdas hold a pointer to this fixture, so they must be gone before it is destroyed.
    void TearDown() override { reset_dialog_hooks(); }

    // Button index, counted from 0 in the order of the labels; tests also set values that match no
    // button.
    int answer = 0;
    // When false, the copy is reported as failed although the text is still recorded.
    bool clipboard_works = true;
    std::string clipboard;
    std::vector<std::string> titles, texts, opened;
    std::vector<std::vector<std::string>> button_sets;
};

TEST_F(Dialogs, ShareCopiesTheMessageAndSaysWhereThePictureIs) {
    share_message("Check out Rainfold!", "/data/share.png");
    EXPECT_EQ(clipboard, "Check out Rainfold!");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("/data/share.png"), std::string::npos);
    EXPECT_NE(texts[0].find("on your clipboard"), std::string::npos);
    EXPECT_NE(texts[0].find("Check out Rainfold!"), std::string::npos);

    // An empty picture path and a failing clipboard together: the box must say both and show the
    // text for copying by hand. It is texts[1] because the lists keep growing within a test.
    clipboard_works = false;
    share_message("msg", "");
    EXPECT_NE(texts[1].find("could not be saved"), std::string::npos);
    EXPECT_NE(texts[1].find("Copy this message"), std::string::npos);
}

TEST_F(Dialogs, AShareSheetTakesTheMessageAndAMissingOneFallsBackToTheClipboard) {
    std::vector<std::string> sheet;
    bool has_sheet = true;
    // The hook's return value decides the path: true ends the share here, false sends it on to the
    // clipboard and the box. It refers to locals of this test, so it must not outlive the body.
    dialog_hooks().share_text = [&](const std::string& t) {
        if (has_sheet) sheet.push_back(t);
        return has_sheet;
    };
    share_message("Check out Rainfold!", "/data/share.png");
    EXPECT_EQ(sheet, std::vector<std::string>{"Check out Rainfold!"});
    EXPECT_TRUE(clipboard.empty());  // the sheet showed it: no clipboard, no box over it
    EXPECT_TRUE(texts.empty());

    has_sheet = false;
    share_message("Check out Rainfold!", "/data/share.png");
    EXPECT_EQ(clipboard, "Check out Rainfold!");
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(Dialogs, RateAnswers) {
    struct Case {
        int button;
        RateAnswer expected;
        size_t opened;
        int never_calls;
    };
    // Index 7 lies past the three buttons and must count like -1: no answer, no page opened, no
    // callback run.
    const Case cases[] = {{0, RateAnswer::Rate, 1, 0},
                          {1, RateAnswer::Later, 0, 0},
                          {2, RateAnswer::Never, 0, 1},
                          {-1, RateAnswer::NoAnswer, 0, 0},
                          {7, RateAnswer::NoAnswer, 0, 0}};
    for (const Case& c : cases) {
        answer = c.button;
        opened.clear();
        int never = 0;
        EXPECT_EQ(show_rate_dialog("Rainfold", "https://store.example/rainfold", [&] { ++never; }),
                  c.expected)
            << c.button;
        EXPECT_EQ(opened.size(), c.opened) << c.button;
        EXPECT_EQ(never, c.never_calls) << c.button;
    }
    // Only opened is cleared between cases, so index 0 is still the box of the first case.
    EXPECT_EQ(button_sets[0], (std::vector<std::string>{"Rate now", "Later", "Never"}));
    EXPECT_EQ(titles[0], "Rate Rainfold");
}

TEST_F(Dialogs, PromotionYesOpensItsAddress) {
    answer = 0;
    EXPECT_TRUE(show_promotion("New game", "Try it", "https://example.com/g", "Sure", "No thanks"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/g"});
    EXPECT_EQ(button_sets[0], (std::vector<std::string>{"Sure", "No thanks"}));
    answer = 1;
    // Empty labels must turn into Yes and No. The count stays at 1 from the first call, since
    // button 1 declines.
    EXPECT_FALSE(show_promotion("New game", "Try it", "https://example.com/g", "", ""));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(button_sets[1], (std::vector<std::string>{"Yes", "No"}));
}

TEST(DesktopAds, NoneIsEverShown) {
    EXPECT_FALSE(show_full_screen_ad());
    EXPECT_FALSE(is_full_screen_ad_showing());
}

TEST(DesktopDialogsHeadless, NoDisplayMeansNoAnswerAndNothingOpened) {
    reset_dialog_hooks();  // the engine's own boxes, which cannot show without a display
    // The callback fails the test if it runs at all, so a missing answer cannot pass for Never.
    EXPECT_EQ(show_rate_dialog("Rainfold", "https://example.com", [] { FAIL(); }),
              RateAnswer::NoAnswer);
    EXPECT_FALSE(show_promotion("t", "x", "https://example.com", "y", "n"));
}

}  // namespace
}  // namespace desktop
