#include "game/screens/top_score.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/qv_layout.h"
#include "game/record/page_data.h"
#include "game/screens/screen_parts.h"

using namespace screens;

namespace {
constexpr engine::Color3b kGold{255, 221, 0};
constexpr float kNumberScale = 0.8f, kDateScale = 0.6f;
// The date stands centred 160 points right of the panel's centre; beside a long score, or on a
// narrow screen, it moves right of the score and, failing room, shrinks to fit before the edge.
void keep_date_clear(QvLabelBMFont* date, float left, float right) {
    float width = date->content_size().x;
    if (width <= 0) return;
    float x = date->position().x, half = width * kDateScale / 2;
    if (2 * half > right - left) {
        date->set_scale(std::max(0.0f, right - left) / width);
        date->set_position({(left + right) / 2, date->position().y});
        return;
    }
    x = std::clamp(x, left + half, right - half);
    date->set_position({x, date->position().y});
}

}  // namespace

QvScene* Top_Score::__scene1() {
    return qv_scene1<Top_Score>("Top_Score", &Top_Score::qv_clone);
}
QvScene* Top_Score::qv_clone() {
    return __scene1();
}
QvScene* Top_Score::__scene2(const char* file, int line) {
    return qv_scene2(file, line, &Top_Score::qv_clone);
}

bool Top_Score::init() {
    const Game_record* record = PageData::shareData();
    qv_add_sprite(this, "p18-01.png");
    QvSprite* panel = qv_add_sprite(this, "p18-02.png1");
    qv_add_button(this, "p18-03.png1", &Top_Score::back_play)->setFocusRoles(QV_FOCUS_BACK);

    engine::Vec2f origin = qv_pos_origin(), p = panel->position();
    float panel_height = panel->content_size().y;
    float row_height = (p.y - origin.y + 50) / 7;
    char text[80];
    for (int i = 0; i < kRows; ++i) {
        float y = p.y - panel_height - row_height * i - 20;
        uint32_t score = record->top_scores[i];

        std::snprintf(text, sizeof text, "%d. ", i + 1);
        QvLabelBMFont* rank = qv_add_label(this, text, QV_FNT_64, kWhite, {0, y});
        rank->set_scale(kNumberScale);
        float rank_x = origin.x + rank->content_size().x;
        rank->set_position({rank_x, y});

        text[0] = 0;
        if (score) std::snprintf(text, sizeof text, "%u ", score);
        QvLabelBMFont* score_label = qv_add_label(this, text, QV_FNT_64, kGold, {0, y});
        score_label->set_scale(kNumberScale);
        // Scores stand 80 points right of their rank; a long score moves right until it
        // keeps clear of the rank, the panel's art stays where it is.
        float half_rank = rank->content_size().x * kNumberScale / 2;
        float half_score = score_label->content_size().x * kNumberScale / 2;
        float score_x = std::max(rank_x + 80, rank_x + half_rank + kRankGap + half_score);
        score_label->set_position({score_x, y});

        text[0] = 0;
        if (score) {
            // The slot is the record's: never read past its end, whatever it holds.
            char date[kTopDateSize + 1] = {};
            std::memcpy(date, record->top_dates[i], kTopDateSize);
            std::snprintf(text, sizeof text, "%s ", date);
        }
        QvLabelBMFont* date_label = qv_add_label(this, text, QV_FNT_64, kGold, {p.x + 160, y});
        date_label->set_scale(kDateScale);
        keep_date_clear(date_label, score_x + half_score + kRankGap,
                        origin.x + qv_view_width() - kRankGap);
        rows_[i][0] = rank;
        rows_[i][1] = score_label;
        rows_[i][2] = date_label;
    }
    return true;
}

void Top_Score::back_play(QvMenu*) {
    __qv_pop_scene(nullptr, 0);
}
