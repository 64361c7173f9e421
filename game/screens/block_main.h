// The title screen: the four game types, sound, help, share, more apps and the
// privacy policy, with the slide-in, pulse and pop-in animations of its start.
#pragma once

#include "framework/qv_scene.h"
#include "framework/qv_screen.h"

class QvMenu;
class QvSprite;

class Block_Main : public QvLayer {
public:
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

    void do_play(QvMenu* button);
    void do_sound(QvMenu* button);
    void do_help(QvMenu* button);
    void do_Share(QvMenu* button);
    void do_MoreApps(QvMenu* button);
    void do_privacy(QvMenu* button);

private:
    void BG(float dt);               // adds the decoration sprites, one second in
    void start_breathing(float dt);  // the titles' idle motion, four seconds in

    QvSprite* titleA_ = nullptr;
    QvSprite* titleB_ = nullptr;
};
