// The top-score table: six of the seven kept scores with their dates, and no score touching
// its rank however long it is.
#include <gtest/gtest.h>

#include <cstring>

#include "game/screens/top_score.h"
#include "tests/app/screens_fixture.h"

namespace testing_app {
namespace {

// The tests that need scores call start(), fill the shared record, then open the scene, so the
// table is built from the values just written.
class TopScores : public ScreensRun {
protected:
    Top_Score* table() { return layer<Top_Score>(); }
    // Writes every kept slot: ranks past the end of `scores` get 0, but still a date. With four
    // scores given, slot 4 holds 0 and "5th May 2026", so a blank date label in that row shows the
    // screen hides it because of the score.
    static void fill(const std::vector<uint32_t>& scores) {
        Game_record* r = PageData::shareData();
        for (int i = 0; i < kTopScoreCount; ++i) {
            r->top_scores[i] = i < static_cast<int>(scores.size()) ? scores[i] : 0;
            std::snprintf(r->top_dates[i], kTopDateSize, "%dth May 2026", i + 1);
        }
        PageData::save();
    }
    // Left and right edge of a label as drawn (its box scaled about its anchor).
    static std::pair<float, float> edges(QvLabelBMFont* label) {
        engine::Rectf box = label->bounding_box();
        return {box.x, box.right()};
    }
};

TEST_F(TopScores, AFreshRecordShowsSixRanksAndNothingElse) {
    start();
    open(Top_Score::__scene2(nullptr, 0));
    ASSERT_EQ(scene_name(), "Top_Score");
    for (int i = 0; i < Top_Score::kRows; ++i) {
        EXPECT_EQ(text_of(table()->rank_label(i)), std::to_string(i + 1) + ". ");
        EXPECT_EQ(text_of(table()->score_label(i)), "");
        EXPECT_EQ(text_of(table()->date_label(i)), "");
    }
}

TEST_F(TopScores, FourScoresShowWithTheirDatesAndTheSeventhNever) {
    start();
    fill({2310, 1284, 760, 96});
    // Set after fill(), which had put 0 in this slot. The change stays in the shared record and is
    // not saved.
    PageData::shareData()->top_scores[6] = 5;  // a seventh kept score is not shown
    open(Top_Score::__scene2(nullptr, 0));
    const char* scores[] = {"2310 ", "1284 ", "760 ", "96 ", "", ""};
    const char* dates[] = {
        "1th May 2026 ", "2th May 2026 ", "3th May 2026 ", "4th May 2026 ", "", ""};
    for (int i = 0; i < Top_Score::kRows; ++i) {
        EXPECT_EQ(text_of(table()->score_label(i)), scores[i]) << i;
        EXPECT_EQ(text_of(table()->date_label(i)), dates[i]) << i;
        EXPECT_EQ(table()->score_label(i)->getColor(), (engine::Color3b{255, 221, 0}));
    }
    // Rows go down the panel at equal steps.
    float step = table()->rank_label(0)->position().y - table()->rank_label(1)->position().y;
    // Positive because y grows upwards: rank 1 stands above rank 2.
    EXPECT_GT(step, 0);
    EXPECT_NEAR(table()->rank_label(4)->position().y - table()->rank_label(5)->position().y, step,
                0.01);
    // Score texts end in a space, so a seventh score drawn anywhere under the table would read "5
    // ".
    EXPECT_EQ(test_support::find_node(table(), [](engine::Node* n) { return text_of(n) == "5 "; }),
              nullptr);
}

TEST_F(TopScores, LongScoresKeepClearOfTheirRankAndTheDate) {
    start(720, 1280);  // the narrowest of the phone shapes
    // Six digits down to one, so the widest and narrowest scores share the columns.
    fill({999999, 123456, 10000, 1000, 12, 7});
    // Longer dates replace the short ones from fill() in the two rows with the widest scores,
    // where the room between the columns is least.
    std::snprintf(PageData::shareData()->top_dates[0], kTopDateSize, "24th December 2026");
    std::snprintf(PageData::shareData()->top_dates[1], kTopDateSize, "30th September 2026");
    open(Top_Score::__scene2(nullptr, 0));
    float view_right = qv_pos_origin().x + qv_view_width();
    for (int i = 0; i < Top_Score::kRows; ++i) {
        SCOPED_TRACE(i);
        auto rank = edges(table()->rank_label(i));
        auto score = edges(table()->score_label(i));
        auto date = edges(table()->date_label(i));
        // The 0.01 allows for float rounding in the scaled boxes.
        EXPECT_GE(score.first, rank.second + Top_Score::kRankGap - 0.01);
        EXPECT_LT(score.second, date.first);
        EXPECT_LE(date.second, view_right);
    }
    // The columns line up from row to row, clear of the screen's edges.
    const float view_left = qv_pos_origin().x;
    // Ranks and dates are compared by their right edges and scores by their left, since text
    // lengths differ from row to row.
    for (int i = 1; i < Top_Score::kRows; ++i) {
        EXPECT_NEAR(edges(table()->rank_label(i)).second, edges(table()->rank_label(0)).second,
                    0.5);
        EXPECT_NEAR(edges(table()->score_label(i)).first, edges(table()->score_label(0)).first,
                    0.5);
        EXPECT_NEAR(edges(table()->date_label(i)).second, edges(table()->date_label(0)).second,
                    0.5);
    }
    EXPECT_GE(edges(table()->rank_label(0)).first, view_left + 24);
    // Row 0 can stand for the whole date column, as the loop has matched the other right edges to
    // it within 0.5.
    EXPECT_LE(edges(table()->date_label(0)).second, view_right - 24);
}

TEST_F(TopScores, ADateSlotWithoutItsEndIsReadOnlyToTheSlotsEnd) {
    start();
    // A score above zero is needed here, because a row without one shows no date.
    fill({500});
    // Fills the slot to its last byte, leaving no terminating zero to stop a plain C string read.
    std::memset(PageData::shareData()->top_dates[0], 'x', kTopDateSize);
    open(Top_Score::__scene2(nullptr, 0));
    EXPECT_EQ(text_of(table()->date_label(0)), std::string(kTopDateSize, 'x') + " ");
}

}  // namespace
}  // namespace testing_app
