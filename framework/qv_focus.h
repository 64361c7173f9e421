// Keyboard and game-controller focus, the same on every screen. The focus rests on one of the
// buttons a finger could tap now (shown, enabled, in the screen on top); the arrows, the d-pad
// and the left stick move it to the nearest button in the direction pressed, Enter, Space and
// pad A press it, Escape and pad B go back. A ring drawn over the screen shows where it is.
//
// The first key after a touch (or on a screen reached by touch) only shows the ring, where it
// was or on the screen's first button, so a player who picks up the controller sees where they
// are before anything happens; a touch or a click hides it again.
//
// Screens tell the focus only what the layout cannot: which button comes first, which one is
// their back button and which one Start presses (QvMenu::setFocusRoles). Buttons on the pages
// of a QvScrollLayer count where they stand when their page is shown: moving past the last
// button of a page turns to the next one.
#pragma once

#include <vector>

#include "platform/engine/input/keys.h"
#include "platform/engine/scene/scene.h"

class QvMenu;
class QvScene;

namespace engine {
class Scene;
}

// What a button is for, beyond being pressed (flags, any mix).
enum QvFocusRole {
    QV_FOCUS_FIRST = 1,  // the focus starts here (the last such reachable button wins)
    QV_FOCUS_BACK = 2,   // Escape and pad B press it
    QV_FOCUS_START = 4,  // the Start button presses it
};

class QvFocus {
public:
    static QvFocus& shared();

    enum class Move { Left, Right, Up, Down };

    // A key of the screen whose layer is `layer`: true when the focus used it. Arrows and the
    // d-pad move, Enter, Space and pad A press, pad B is the back key (the layer's
    // back_key_clicked, which for a QvLayer is back()), Start presses the screen's Start button
    // (or the focused one).
    // `scope` holds the buttons to move between: the layer's scene when null (a dialog passes
    // itself: only its own buttons count while it shows).
    bool key(engine::Layer* layer, engine::Key key, engine::Node* scope = nullptr);
    // Back (Escape, pad B): the screen's back button, when it has one, does what a tap on it
    // does (nothing while it is greyed); a screen without one goes back through the scene
    // stack. Works whether the ring shows or not.
    void back(engine::Layer* layer);

    // Whether a key or a controller button has reached a screen since the program started.
    bool keys_used() const { return keys_used_; }
    void note_key() { keys_used_ = true; }

    // The ring: shown after a key, hidden by a touch.
    bool shown() const { return shown_; }
    void hide() { shown_ = false; }
    void show() { shown_ = true; }

    // The focused button of `scene`, chosen now when it has none yet (or its button went);
    // null when the scene has no button a finger could reach.
    QvMenu* focused(engine::Node* scene);
    // Moves the focus as a direction key does; false when no button lies that way.
    bool move(engine::Node* scene, Move direction);
    // Puts the focus on `button` (of the running screen), turning its page into view.
    void focus(engine::Node* scene, QvMenu* button);

    // The buttons a finger could reach on `scene` (a screen's scene, or a dialog) now, in the
    // order they are drawn.
    static std::vector<QvMenu*> reachable(engine::Node* scene);
    // Where a button stands for moving the focus: its middle in world points, with a button of
    // a paged layer counted where it stands when its page is shown.
    static engine::Vec2f place_of(QvMenu* button);
    // The button the screen starts on: its reachable QV_FOCUS_FIRST one, or else the first
    // reachable one on show.
    static QvMenu* first_of(engine::Node* scene);

    // Turns the page of the screen's paged layer by `step`; false at either end or without one.
    static bool turn_page(engine::Node* scene, int step);

    // Forgets the focus of a scene that is going away.
    void forget(const void* scene);
    // Forgets every focus (tests, a fresh start).
    void reset();

private:
    struct Memory {
        const void* scene;
        const void* button;  // compared, never followed: it may be gone
    };
    QvMenu* remembered(engine::Node* scene, const std::vector<QvMenu*>& live) const;
    void remember(engine::Node* scene, QvMenu* button);

    bool shown_ = false;
    bool keys_used_ = false;
    std::vector<Memory> memory_;  // one per scene, newest last
};

// The ring over a scene (or a dialog): drawn around its focused button while the focus shows
// (a screen's ring waits while a dialog covers it). It hears every touch first (without taking
// it) so that a touch hides the focus.
class QvFocusRing : public engine::Layer {
public:
    static constexpr int kTag = 1734910;
    static constexpr int kZ = 2000000000;  // above everything the screen adds
    // Pixels of the ring's bands, in design points: a bright band framed by dark edges, so it
    // reads on light and dark art alike, from a sofa.
    static constexpr float kMargin = 8, kBand = 9, kEdge = 3;
    static QvFocusRing* create();
    // Adds a ring to `scene` unless it has one.
    static void add_to(engine::Node* scene);

    bool touch_began(engine::Touch* touch) override;
    void draw(engine::DrawList& list, const engine::Affine& world) override;
};
