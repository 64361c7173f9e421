/*
 * Checks that messages are always logged, but reach the box presenter only when the last box shown
 * is at least half a second old. The presenter and the clock are replaced by functions working on
 * g_shown and g_now, so time passes only when a test advances it. The last test covers conversion
 * from GBK to UTF-8.
 */
#include "services/qv_msg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

struct Shown {
    std::string title, text;
};
std::vector<Shown> g_shown;
// Counts microseconds: the limit of 500000 is half a second.
int64_t g_now = 0;

void record_box(const char* title, const char* text) {
    // Copies both texts, so the record does not depend on how long the pointers stay valid.
    g_shown.push_back({title, text});
}
int64_t fake_clock() {
    return g_now;
}

class QvMsg : public ::testing::Test {
protected:
    void SetUp() override {
        g_shown.clear();
        g_now = 1000000000;
        qv_set_msg_presenter(record_box);
        qv_set_msg_clock(fake_clock);
    }
    void TearDown() override {
        qv_set_msg_presenter(nullptr);
        qv_set_msg_clock(nullptr);
    }
};

TEST_F(QvMsg, WritesTheLogLineAndHandsTheTextsToThePresenter) {
    test_support::LogCapture capture;
    qv_msg_utf8("Frame", "missing %s (%d)", "p1-01.png", 7);
    // Moves past the half-second limit; otherwise the second box would be logged but not shown.
    g_now += 600000;
    qv_msg_utf8(nullptr, nullptr);
    std::string log = capture.take();
    EXPECT_NE(log.find("msgbox title=Frame, text=missing p1-01.png (7)\n"), std::string::npos);
    EXPECT_NE(log.find("msgbox title=NULL, text=NULL\n"), std::string::npos);
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[0].title, "Frame");
    EXPECT_EQ(g_shown[0].text, "missing p1-01.png (7)");
    EXPECT_EQ(g_shown[1].title, "NULL");
}

TEST_F(QvMsg, ABoxWithinHalfASecondOfTheLastShownOneIsOnlyLogged) {
    test_support::LogCapture capture;
    qv_msg_utf8("", "a");  // shown
    g_now += 499999;
    qv_msg_utf8("", "b");  // too soon: log only
    g_now += 1;
    qv_msg_utf8("", "c");  // 500000 after "a": shown
    g_now += 300000;
    qv_msg_utf8("", "d");  // too soon after "c"
    // Had "d" restarted the wait, "e" would come only 300000 after it and be dropped.
    g_now += 300000;
    qv_msg_utf8("", "e");  // 600000 after "c" (the logged "d" does not count)
    std::string log = capture.take();
    std::vector<std::string> texts;
    for (const Shown& s : g_shown) texts.push_back(s.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "c", "e"}));
    for (const char* t : {"a", "b", "c", "d", "e"})
        EXPECT_NE(log.find(std::string("text=") + t + "\n"), std::string::npos) << t;
}

TEST_F(QvMsg, WithoutAPresenterOnlyTheLogLineIsWritten) {
    qv_set_msg_presenter(nullptr);
    test_support::LogCapture capture;
    qv_msg_utf8("t", "headless");
    // Compares the whole output, so the prefix, the level and the absence of further lines are
    // checked too.
    EXPECT_EQ(capture.take(), "rainfold: warning: msgbox title=t, text=headless\n");
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(QvMsg, GbkTextsAreConvertedToUtf8) {
    // "中文" and "错误" in the GBK code page.
    test_support::LogCapture capture;
    // The title and the %s argument are both GBK, so converting the format string alone would not
    // be enough.
    qv_msg_gbk("\xB4\xED\xCE\xF3", "%s: %d", "\xD6\xD0\xCE\xC4", 3);
    capture.take();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].title, "\xE9\x94\x99\xE8\xAF\xAF");
    EXPECT_EQ(g_shown[0].text, "\xE4\xB8\xAD\xE6\x96\x87: 3");
    // ASCII bytes mean the same in GBK and UTF-8, so such text comes back unchanged.
    EXPECT_EQ(qv_gbk_to_utf8("plain ASCII"), "plain ASCII");
    // Bytes that are no GBK character become U+FFFD and the rest still converts.
    EXPECT_EQ(qv_gbk_to_utf8("a\xFF"
                             "b\xD6"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

}  // namespace
