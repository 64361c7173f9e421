// What the application object does when the engine starts it, sends it to the
// background (the window lost focus or was minimised) and brings it back.
#pragma once

#include "platform/engine/scene/director.h"

namespace app {

class AppDelegate : public engine::AppHooks {
public:
    // Start-up, run once the window (or the headless surface) is open: frame interval,
    // design resolution, the game's sprite sheets, the framework, the title scene.
    bool application_did_finish_launching();

    void did_enter_background() override;
    void will_enter_foreground() override;
    // A controller pulled out in the middle of a game pauses it, as going away does.
    void controller_removed() override;
    // The window changed shape: the screens are laid out again for it.
    void view_did_change() override;
    // The page was hidden (a browser may end it unseen): the record is saved now.
    void save_now() override;

    // False between going to the background and coming back: the loop draws no frames.
    bool is_animating() const { return animating_; }

private:
    bool animating_ = true;
};

// After the director has shut down: lets go of the sprite frames that the sheet registry
// and the frame cache still hold, and the loaded fonts, so the program ends with nothing left
// behind.
void release_picture_caches();

// The sheets start-up registers, in this order.
extern const char* const kGameSheets[17];

}  // namespace app
