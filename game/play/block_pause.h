// The pause screen: pushed over a game without transition, it shows the game greyed behind a
// panel with resume, retry, the way out (the level list, or the title in the classic type) and
// the sound switch. The game below stands still while it covers it.
#pragma once

#include "framework/qv_scene.h"
#include "framework/qv_screen.h"

class QvMenu;
class QvSprite;

class Block_Pause : public QvLayer {
public:
    static constexpr engine::Color3b kGrey{127, 127, 127};  // the game's picture behind

    static QvScene* __scene1();
    static QvScene* qv_clone();
    static QvScene* __scene2(const char* file, int line);

    // Builds the screen; false only when the base layer cannot be made.
    bool init();

    void resumeGame(QvMenu* button);
    void resetGame(QvMenu* button);
    void back_to_level(QvMenu* button);
    void do_sound(QvMenu* button);
    // P, which paused the game, resumes it as Start does; the other keys move the focus.
    void key_pressed(engine::Key key) override;

    QvSprite* sound_off_mark() const { return sound_off_; }
    engine::Node* screen_picture() const { return picture_; }

private:
    QvSprite* sound_off_ = nullptr;
    engine::Node* picture_ = nullptr;
};
