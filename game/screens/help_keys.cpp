/*
 * Draws a card of key names and their actions from one of two fixed tables, one for the keyboard
 * and one for a controller. Each table mixes headings and rows in display order, and add_keys_card
 * walks the chosen one from top to bottom, lowering y as it goes. Two small queries tell a caller
 * whether the page is wanted and which table fits; the card takes that choice as an argument and
 * does not look it up.
 */
#include "game/screens/help_keys.h"

#include <iterator>

#include "framework/qv_focus.h"
#include "framework/qv_label_bmfont.h"
#include "framework/qv_layout.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"

namespace screens {
namespace {

// Both texts go straight to label(), so only keys may be null.
struct Line {
    const char* keys;  // null: a heading
    const char* does;
};

// The same lists as the README's table of keys.
const Line kKeyboard[] = {
    {nullptr, "Menus"},
    {"Arrows", "move between buttons"},
    {"Enter, Space", "press"},
    {"Escape", "back"},
    {nullptr, "Classic"},
    {"Left, Right", "move"},
    {"Up, X", "turn"},
    {"Down", "one row down"},
    {"Space", "drop"},
    {nullptr, "Kids, Speed, Unblock"},
    {"Left, Right", "pick a place"},
    {"Enter, Space", "put the piece there"},
    {"Tab", "more places"},
    {nullptr, "Every game"},
    {"C", "hold"},
    {"P, Escape", "pause"},
    {"D, M, B", "drill, melt, best block"},
};

const Line kController[] = {
    {nullptr, "Menus"},
    {"D-pad, stick", "move between buttons"},
    {"A", "press"},
    {"B", "back"},
    {"Start", "resume a paused game"},
    {nullptr, "Classic"},
    {"Left, Right", "move"},
    {"A", "turn"},
    {"Down", "one row down"},
    {"Y", "drop"},
    {nullptr, "Kids, Speed, Unblock"},
    {"Left, Right", "pick a place"},
    {"A", "put the piece there"},
    {"Y", "more places"},
    {nullptr, "Every game"},
    {"X", "hold"},
    {"Start, B", "pause"},
};

constexpr engine::Color3b kHeading{255, 214, 0};
constexpr engine::Color3b kKeys{140, 220, 255};
constexpr engine::Color3b kText{255, 255, 255};

// The anchor decides which point of the text lands on `at`: {0, 0.5} starts the text there, {0.5,
// 0.5} centres it there. Labels go in at z 1 to stay above the card.
QvLabelBMFont* label(engine::Node* parent, const char* text, const char* font, float scale,
                     engine::Color3b colour, engine::Vec2f at, engine::Vec2f anchor) {
    QvLabelBMFont* l = QvLabelBMFont::create(text, font);
    l->setColor(colour);
    l->set_scale(scale);
    l->setAnchorPoint(anchor);
    l->set_position(at);
    parent->add_child(l, 1);
    return l;
}

}  // namespace

bool help_keys_for_controller() {
    return engine::Director::shared().gamepads().open_count() > 0;
}

bool help_shows_keys() {
    // A connected controller is enough by itself, before any key has been used.
    return QvFocus::shared().keys_used() || help_keys_for_controller();
}

void add_keys_card(engine::Node* holder, bool controller) {
    const engine::Vec2f size = holder->content_size();
    // A card as the other pages have, in the game's night colours so the text reads on it.
    // Below the back button, above the page marks.
    const float width = 700, height = 900;
    // On a holder 1000 high the bottom edge is at (1000 - 900) / 2 - 20 = 30.
    const engine::Vec2f corner{(size.x - width) / 2, (size.y - height) / 2 - 20};
    engine::LayerColor* card =
        engine::LayerColor::create(engine::Color4b{42, 30, 96, 235}, width, height);
    card->set_position(corner);
    holder->add_child(card);

    // The labels are children of the holder, not of the card, so their positions must include the
    // corner.
    const float left = corner.x + 40, middle = corner.x + 300;
    float y = corner.y + height - 60;
    label(holder, controller ? "Controller" : "Keys", QV_FNT_64, 0.8f, kHeading, {size.x / 2, y},
          {0.5f, 0.5f});
    y -= 70;
    const Line* lines = controller ? kController : kKeyboard;
    const size_t count = controller ? std::size(kController) : std::size(kKeyboard);
    // Both tables hold 4 headings and 13 rows, which take 4 * 40 + 3 * 14 + 13 * 36 = 670 points.
    // Starting 770 above the card's bottom edge, the last row lands at 136; the card's height is
    // fixed, so added lines must fit in that.
    for (size_t i = 0; i < count; ++i) {
        const Line& l = lines[i];
        if (!l.keys) {
            if (i > 0) y -= 14;
            label(holder, l.does, QV_FNT_32, 0.85f, kHeading, {left, y}, {0, 0.5f});
            y -= 40;
            continue;
        }
        label(holder, l.keys, QV_FNT_32, 0.75f, kKeys, {left + 20, y}, {0, 0.5f});
        label(holder, l.does, QV_FNT_32, 0.75f, kText, {middle, y}, {0, 0.5f});
        y -= 36;
    }
}

}  // namespace screens
