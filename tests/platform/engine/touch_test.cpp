// Touch dispatch as layers meet it: priority, swallowing, claimed sets, cancelling a touch for
// everybody and handing it to one handler, handlers changing during dispatch, the mouse becoming
// a touch in design points, and the back key.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "tests/support/headless_run.h"

using namespace engine;
using test_support::HeadlessRun;

namespace {

// Shared by all handlers, so that the order of calls between them shows up in one list. It is not
// emptied between tests; each check clears it first.
std::vector<std::string> log_lines;

// A layer that writes each call to the log as its name and the event, and answers a press with the
// claims flag. The optional functions run inside the callback, which lets a test change handlers
// or claims in the middle of a dispatch.
class Handler : public Layer {
public:
    static Handler* make(const std::string& name, int priority, bool swallows, bool claims = true) {
        auto* h = make_autoreleased<Handler>();
        h->name = name;
        h->claims = claims;
        h->set_touch_priority(priority);
        h->set_touch_swallows(swallows);
        h->set_touch_enabled(true);
        return h;
    }
    bool touch_began(Touch* t) override {
        log_lines.push_back(name + ".began");
        // Kept for moves and ends as well, but not for a cancel, so after a cancel it still shows
        // the last position this handler was given.
        last = t->location();
        if (on_began) on_began(t);
        return claims;
    }
    void touch_moved(Touch* t) override {
        log_lines.push_back(name + ".moved");
        last = t->location();
        if (on_moved) on_moved(t);
    }
    void touch_ended(Touch* t) override {
        log_lines.push_back(name + ".ended");
        last = t->location();
    }
    void touch_cancelled(Touch*) override { log_lines.push_back(name + ".cancelled"); }
    void back_key_clicked() override { log_lines.push_back(name + ".back"); }

    std::string name;
    bool claims = true;
    Vec2f last;
    std::function<void(Touch*)> on_began, on_moved;
};

using Log = std::vector<std::string>;

// Shows an empty scene first, so handlers passed to add() join one that is already running. add()
// returns its argument, so a handler can be made, added and kept in one expression.
struct Fixture {
    HeadlessRun run;
    Scene* scene = Scene::create();
    Fixture() { run.show(scene); }
    Handler* add(Handler* h) {
        scene->add_child(h);
        return h;
    }
};

}  // namespace

TEST(Touch, PriorityOrderSwallowingAndClaimedSets) {
    Fixture f;
    f.add(Handler::make("late", 5, true));
    f.add(Handler::make("swallower", 0, true));
    f.add(Handler::make("watcher", -10, false));
    // Refuses the press, so it is asked first because of its priority but hears neither the move
    // nor the release.
    f.add(Handler::make("refuser", -20, false, false));
    f.add(Handler::make("tie", 0, true));  // same priority as swallower, registered later
    log_lines.clear();
    f.run.touch_down({100, 100});
    // Lower numbers first; a claim that swallows stops the press; refusing is asking only.
    EXPECT_EQ(log_lines, (Log{"refuser.began", "watcher.began", "swallower.began"}));
    log_lines.clear();
    f.run.touch_move({110, 100});
    f.run.touch_up({120, 100});
    // Only the claimers hear the rest of the touch.
    EXPECT_EQ(log_lines,
              (Log{"watcher.moved", "swallower.moved", "watcher.ended", "swallower.ended"}));
}

TEST(Touch, CancelForEveryoneThenClaimForOne) {
    // The paged-scroll pattern: a watcher ahead of the buttons takes the touch over once the
    // drag is long enough; the button's press is cancelled and it hears nothing more.
    Fixture f;
    // The scroller's lower number puts it ahead of the button, so it sees each move first and can
    // take the touch before the button hears of that move.
    Handler* button = f.add(Handler::make("button", -128, true));
    Handler* scroller = f.add(Handler::make("scroller", -130, false));
    TouchDispatcher& touches = f.run.director().touch_dispatcher();
    bool stealing = false;
    scroller->on_moved = [&](Touch* t) {
        // The first move covers 20 points, under the limit of 30, and goes to both. After the
        // takeover the flag stops later moves from cancelling and claiming again.
        if (stealing || t->location().x - t->start_location().x < 30) return;
        stealing = true;
        // The cancel must come first: it ends every claim, the scroller's own included, which is
        // why the log shows scroller.cancelled. Claiming before it would lose the touch again.
        touches.cancel_touch(t);
        touches.claim(scroller, t);
    };
    f.run.touch_down({100, 100});
    log_lines.clear();
    f.run.touch_move({120, 100});
    f.run.touch_move({140, 100});  // 40 points: stolen here
    EXPECT_EQ(log_lines, (Log{"scroller.moved", "button.moved", "scroller.moved",
                              "scroller.cancelled", "button.cancelled"}));
    log_lines.clear();
    f.run.touch_move({160, 100});
    f.run.touch_up({170, 100});
    EXPECT_EQ(log_lines, (Log{"scroller.moved", "scroller.ended"}));
    EXPECT_EQ(scroller->last.x, 170);
    EXPECT_EQ(button->last.x, 120);  // it never saw the stolen move
}

TEST(Touch, APressWithoutReleaseIsCancelledByTheNextPressOfTheSameFinger) {
    Fixture f;
    Handler* h = f.add(Handler::make("h", 0, true));
    TouchDispatcher& touches = f.run.director().touch_dispatcher();
    f.run.touch_down({10, 10});
    // The press is held by the handler until its release, which never comes here.
    ASSERT_EQ(touches.claimed_touches(h).size(), 1u);
    log_lines.clear();
    f.run.touch_down({20, 20});  // the release of the first press was lost
    EXPECT_EQ(log_lines, (Log{"h.cancelled", "h.began"}));
    // Still one touch and not two: the lost press has been replaced, and the remaining one is at
    // the new position.
    ASSERT_EQ(touches.claimed_touches(h).size(), 1u);
    EXPECT_EQ(touches.claimed_touches(h)[0]->location().x, 20);
    f.run.touch_up({20, 20});
    EXPECT_TRUE(touches.claimed_touches(h).empty());
    f.run.touch_up({20, 20});  // a release of nothing is ignored
    f.run.touch_move({20, 20});
    // The last entry is still the real release, so neither the stray release nor the stray move
    // reached the handler.
    EXPECT_EQ(log_lines.back(), "h.ended");
}

TEST(Touch, HandlersAddedOrRemovedDuringDispatch) {
    Fixture f;
    Handler* first = f.add(Handler::make("first", 0, false));
    Handler* second = f.add(Handler::make("second", 1, false));
    Handler* added = nullptr;
    first->on_began = [&](Touch*) {
        // Makes the change on the first press only; later presses would otherwise use the removed
        // handler.
        if (added) return;
        second->remove_from_parent();  // destroyed here: it must not be called
        added = Handler::make("added", -5, false);
        f.scene->add_child(added);
    };
    log_lines.clear();
    f.run.touch_down({10, 10});
    // The new handler has the lowest number but joined after this press had begun, so it is not
    // asked until the next one, where it comes first.
    EXPECT_EQ(log_lines, (Log{"first.began"}));
    f.run.touch_up({10, 10});
    log_lines.clear();
    f.run.touch_down({10, 10});
    EXPECT_EQ(log_lines, (Log{"added.began", "first.began"}));
    f.run.touch_up({10, 10});
    // Switching touch off unregisters at once.
    first->set_touch_enabled(false);
    log_lines.clear();
    f.run.touch_down({10, 10});
    EXPECT_EQ(log_lines, (Log{"added.began"}));
    f.run.touch_up({10, 10});
}

TEST(Touch, AScenePushedOverLosesItsHandlers) {
    Fixture f;
    f.add(Handler::make("below", 0, true));
    Scene* top = Scene::create();
    // Has the same priority as the handler below and also swallows, so only the change of scene
    // can decide which one hears the tap.
    top->add_child(Handler::make("above", 0, true));
    f.run.director().push_scene(top);
    // A frame runs after each scene change, before the tap is sent.
    f.run.step();
    log_lines.clear();
    f.run.tap({5, 5});
    EXPECT_EQ(log_lines, (Log{"above.began", "above.ended"}));
    f.run.director().pop_scene();
    f.run.step();
    log_lines.clear();
    f.run.tap({5, 5});
    EXPECT_EQ(log_lines, (Log{"below.began", "below.ended"}));
}

TEST(Touch, MouseEventsBecomeTouchesInDesignPoints) {
    struct Case {
        int width, height;
        int px, py;      // window pixel
        Vec2f expected;  // design point
    };
    // The design area is 768 by 1280 and is scaled to fill the window. For 960x1280 the scale is
    // 960 / 768 = 1.25, so 1280 / 1.25 = 1024 points of height show and (1280 - 1024) / 2 = 128
    // are cut at each end. Pixel y 0 is the top, which gives 128 + 1024 = 1152.
    const Case cases[] = {
        {720, 1280, 0, 1280, {24, 0}},  // 9:16: the sides are cropped by 24 points
        {720, 1280, 360, 640, {384, 640}},
        {768, 1280, 100, 280, {100, 1000}},  // 3:5: one to one, y flipped
        {960, 1280, 0, 0, {0, 1152}},        // 3:4: top and bottom cropped by 128 points
        {960, 1280, 480, 1280, {384, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " at " << c.px << "," << c.py);
        HeadlessRun run(c.width, c.height);
        Scene* scene = Scene::create();
        auto* h = Handler::make("h", 0, true);
        scene->add_child(h);
        run.show(scene);
        // Zeroed, so the mouse id is not SDL_TOUCH_MOUSEID and the press counts as one from a real
        // mouse.
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = c.px;
        e.button.y = c.py;
        run.director().handle_event(e);
        EXPECT_NEAR(h->last.x, c.expected.x, 0.01);
        EXPECT_NEAR(h->last.y, c.expected.y, 0.01);
        // Ends the first touch, so that an ignored press afterwards leaves the log empty and no
        // old touch is there to be cancelled.
        e.type = SDL_MOUSEBUTTONUP;
        run.director().handle_event(e);
        // Touch-generated mouse events are ignored: the finger events carry them.
        log_lines.clear();
        e.type = SDL_MOUSEBUTTONDOWN;
        // SDL marks the mouse events it makes from touches with this id. Taking them too would
        // turn one finger press into two.
        e.button.which = SDL_TOUCH_MOUSEID;
        run.director().handle_event(e);
        EXPECT_TRUE(log_lines.empty());
    }
}

TEST(Touch, FingerEventsAndTheBackKey) {
    Fixture f;
    Handler* h = f.add(Handler::make("h", 0, true));
    f.add(Handler::make("quiet", 1, true));  // back key off: hears nothing
    h->set_back_key_enabled(true);
    log_lines.clear();
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    // SDL finger ids are arbitrary numbers and not small indexes, so the dispatcher has to cope
    // with a large one.
    e.tfinger.fingerId = 123456789;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    f.run.director().handle_event(e);
    e.type = SDL_FINGERUP;
    f.run.director().handle_event(e);
    EXPECT_EQ(log_lines, (Log{"h.began", "h.ended"}));
    // Finger positions are fractions of the window with y down, so x is 0.25 * 768 = 192 and y is
    // (1 - 0.75) * 1280 = 320.
    EXPECT_NEAR(h->last.x, 192, 0.01);
    EXPECT_NEAR(h->last.y, 320, 0.01);

    log_lines.clear();
    // SDL_Event is a union, so the finger's fields share memory with the key's; clearing it keeps
    // old values out of the key event.
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    f.run.director().handle_event(e);
    // Android's back button arrives as this key, while Escape stands in for it on a keyboard. Each
    // must give one call.
    e.key.keysym.sym = SDLK_AC_BACK;
    f.run.director().handle_event(e);
    EXPECT_EQ(log_lines, (Log{"h.back", "h.back"}));
}

TEST(Touch, FocusAndQuitReachTheAppHooks) {
    // Declared before the run, so it is destroyed after it and the director's pointer to it stays
    // valid throughout.
    struct Hooks : AppHooks {
        int background = 0, foreground = 0;
        void did_enter_background() override { ++background; }
        void will_enter_foreground() override { ++foreground; }
    } hooks;
    HeadlessRun run;
    run.director().set_app_hooks(&hooks);
    int exits = 0;
    run.director().add_exit_hook([&] { ++exits; });
    run.show(Scene::create());
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    run.director().handle_event(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    run.director().handle_event(e);
    SDL_Event app{};
    app.type = SDL_APP_DIDENTERBACKGROUND;  // how a phone says the same
    run.director().handle_event(app);
    app.type = SDL_APP_WILLENTERFOREGROUND;
    run.director().handle_event(app);
    // Two each: once from the window's focus events and once from the app events, which lead to
    // the same hooks.
    EXPECT_EQ(hooks.background, 2);
    EXPECT_EQ(hooks.foreground, 2);
    e.type = SDL_QUIT;
    run.director().handle_event(e);
    // The quit event is followed by a frame before the checks that the director has stopped and
    // the exit hook has run once.
    run.step();
    EXPECT_FALSE(run.director().is_started());
    EXPECT_EQ(exits, 1);
    run.director().set_app_hooks(nullptr);
}

TEST(Touch, RandomPressesAndHandlerChangesKeepTheClaimRule) {
    // Handlers that claim at random, steal touches, leave and join while touches are under way:
    // nobody may hear a move or an end of a touch it does not hold, and nothing may crash.
    struct Random : Layer {
        uint32_t* seed = nullptr;
        // The handler's own account of its claims, kept up from the calls it receives. A move or
        // end for a touch not in it counts as a violation.
        std::vector<Touch*> held;  // what this handler believes it holds
        int violations = 0;
        // The seed is shared by all handlers and the main loop, so the whole run is one fixed
        // sequence, including the choices made inside callbacks.
        uint32_t next() { return *seed = *seed * 1664525u + 1013904223u; }
        bool holds(Touch* t) const { return std::find(held.begin(), held.end(), t) != held.end(); }
        bool touch_began(Touch* t) override {
            if (next() % 3 == 0) return false;
            held.push_back(t);
            return true;
        }
        void touch_moved(Touch* t) override {
            if (!holds(t)) ++violations;
            if (next() % 7 == 0) {
                TouchDispatcher& d = Director::shared().touch_dispatcher();
                // This calls touch_cancelled on the handler itself, which drops the touch from
                // held. It is therefore added again after the claim, leaving exactly one entry.
                d.cancel_touch(t);
                d.claim(this, t);
                held.push_back(t);
            }
        }
        void touch_ended(Touch* t) override { forget(t); }
        void touch_cancelled(Touch* t) override { forget(t); }
        // Used for both ends and cancels, so a second one for the same touch is caught as well.
        void forget(Touch* t) {
            auto it = std::find(held.begin(), held.end(), t);
            if (it == held.end())
                ++violations;
            else
                held.erase(it);
        }
    };
    Fixture f;
    uint32_t seed = 12345;
    std::vector<Random*> handlers;
    auto add_one = [&] {
        auto* h = make_autoreleased<Random>();
        h->seed = &seed;
        // Only five priorities for up to twelve handlers, so ties are common, and the swallowing
        // ones are mixed among them.
        h->set_touch_priority(static_cast<int>(seed % 5));
        h->set_touch_swallows(seed % 2 == 0);
        h->set_touch_enabled(true);
        // The test's own reference keeps a handler alive while it is out of the scene, so it can
        // be put back later.
        h->retain();
        handlers.push_back(h);
        f.scene->add_child(h);
    };
    for (int i = 0; i < 5; ++i) add_one();
    for (int step = 0; step < 3000; ++step) {
        seed = seed * 1664525u + 1013904223u;
        // The finger, the position and the action come from different bits of the seed, so they do
        // not simply follow one another. Three fingers let several touches overlap.
        const int finger = static_cast<int>((seed >> 8) % 3);
        const Vec2f at{static_cast<float>(seed % 768), static_cast<float>((seed >> 4) % 1280)};
        // Moves take three of the seven values, since they are what a wrong claim would show up
        // in. Presses without a release and releases without a press happen too, on purpose.
        switch ((seed >> 16) % 7) {
            case 0:
                f.run.touch_down(at, finger);
                break;
            case 1:
            case 2:
            case 3:
                f.run.touch_move(at, finger);
                break;
            case 4:
                f.run.touch_up(at, finger);
                break;
            case 5:
                f.run.touch_cancel(finger);
                break;
            case 6: {
                Random* h = handlers[(seed >> 20) % handlers.size()];
                // Turns the chosen handler's membership around: one in the scene leaves, one
                // outside it joins again, possibly while touches are held.
                if (h->parent()) {
                    h->remove_from_parent();
                    h->held.clear();  // leaving drops its touches without a call
                } else {
                    f.scene->add_child(h);
                }
                if (handlers.size() < 12) add_one();
                break;
            }
        }
        // Frames are rare, so most changes must take effect through dispatch alone, without
        // waiting for an update.
        if (step % 100 == 0) f.run.step();
    }
    int violations = 0;
    for (Random* h : handlers) {
        violations += h->violations;
        h->release();
    }
    EXPECT_EQ(violations, 0);
}
