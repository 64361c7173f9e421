// The title screen: the four game types, sound, help, share, more apps and the
// privacy policy, with the slide-in, pulse and pop-in animations of its start.
#pragma once

#include "framework/qv_scene.h"
#include "framework/qv_screen.h"
#include "platform/engine/core/geometry.h"

class QvMenu;
class QvSprite;

class Block_Main : public QvLayer {
public:
    // Back on the title does nothing. The title is where the game starts, not a step to go
    // back from: closing the window ends the game on a desktop, and a player who presses B
    // once too often on a handheld must not lose the game or resume one left below by the
    // pause panel's way out.
    void back_key_clicked() override {}
    // Tags; a game-type button's tag (0 to 3) is its game type.
    static constexpr int kTagShare = 10;
    static constexpr int kTagSound = 20;
    static constexpr int kTagSoundOff = 21;
    static constexpr int kTagMoreApps = 30;
    static constexpr int kTagHelp = 40;
    static constexpr int kPrivacyZ = 999999999;
    // The privacy-policy picture is a plain image, kept in the frame cache under this name.
    static constexpr const char* kPrivacyFrame = "privacy_policy.png";

    static QvScene* __scene1();
    static QvScene* qv_clone();
    static QvScene* __scene2(const char* file, int line);

    // Builds the screen; false only when the base layer cannot be made.
    bool init();
    // Its four small buttons stand apart down to about 540 points of width.
    float narrowest_view() const override { return 560; }

    void do_play(QvMenu* button);
    void do_sound(QvMenu* button);
    void do_help(QvMenu* button);
    void do_Share(QvMenu* button);
    void do_MoreApps(QvMenu* button);
    void do_privacy(QvMenu* button);

    // Rebuilt for a new window shape after its entrance had played: the new title starts as
    // the old one stood, without playing the entrance again.
    void take_over_from(QvLayer* previous) override;
    bool entrance_done() const { return entrance_done_; }

private:
    void BG(float dt);               // adds the decoration sprites, one second in
    void start_breathing(float dt);  // the titles' idle motion, four seconds in

    void skip_entrance();

    QvSprite* titleA_ = nullptr;
    QvSprite* titleB_ = nullptr;
    QvMenu* types_[4] = {};
    engine::Vec2f homes_[4];  // where the game-type buttons slide to
    bool entrance_done_ = false;
};
