// The best classic scores with the dates they were made on: six rows of the record's table
// over the panel, and a button back to the game.
#pragma once

#include "framework/qv_scene.h"
#include "framework/qv_screen.h"

class QvMenu;
class QvLabelBMFont;

class Top_Score : public QvLayer {
public:
    static constexpr int kRows = 6;  // of the seven kept scores
    // Space between a rank and its score, so long scores never touch the rank.
    static constexpr float kRankGap = 12;

    static QvScene* __scene1();
    static QvScene* qv_clone();
    static QvScene* __scene2(const char* file, int line);

    // Builds the screen; false only when the base layer cannot be made.
    bool init();
    float narrowest_view() const override { return qv::kReferenceWidth; }

    void back_play(QvMenu* button);

    // The labels of row i (0 to 5): rank, score and date.
    QvLabelBMFont* rank_label(int i) const { return rows_[i][0]; }
    QvLabelBMFont* score_label(int i) const { return rows_[i][1]; }
    QvLabelBMFont* date_label(int i) const { return rows_[i][2]; }

private:
    QvLabelBMFont* rows_[kRows][3] = {};
};
