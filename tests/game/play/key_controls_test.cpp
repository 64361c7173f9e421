// Keys and game-controller buttons in the play scene, each against its touch counterpart: the
// same game (same seed, same situation) played once with the touch or the button and once with
// the key or the controller, which must end in the same state. Controllers go through SDL's
// game-controller layer with a virtual joystick plugged in while the game runs.
#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/qv_menu.h"
#include "platform/engine/scene/director.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"
#include "tests/support/virtual_pad.h"

namespace play_test {
namespace {

using engine::Key;
using engine::Vec2f;

// What a control can change.
struct State {
    std::string scene;
    char kind = 0;
    int x = 0, y = 0, rotation = 0;
    int drop_pending = 0, held_kind = 0, piece_mode = 0, page = 0, placing = 0, play_state = 0;
    uint32_t coins = 0;
    std::string board;
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& out, const State& s) {
    return out << s.scene << " " << s.kind << " at " << s.x << "," << s.y << " turn " << s.rotation
               << " drop " << s.drop_pending << " held " << s.held_kind << " mode " << s.piece_mode
               << " page " << s.page << " placing " << s.placing << " state " << s.play_state
               << " coins " << s.coins;
}

class Keys : public PlayRun {
public:
    test_support::HeadlessRun& headless() { return run(); }
    static Vec2f centre(const engine::Node* n) {
        return n->convert_to_world_space(n->content_size() * 0.5f);
    }

protected:
    State state() {
        State s;
        s.scene = scene_name();
        Block_play* p = play();
        if (!p) return s;
        if (view_of(p).piece()) {
            s.kind = view_of(p).piece()->kind;
            s.x = view_of(p).piece()->position.x;
            s.y = view_of(p).piece()->position.y;
            s.rotation = view_of(p).piece()->rotation;
        }
        s.drop_pending = view_of(p).drop_pending();
        s.held_kind = view_of(p).held_kind();
        s.piece_mode = view_of(p).piece_mode();
        s.page = view_of(p).page();
        s.placing = view_of(p).placing();
        s.play_state = view_of(p).play_state();
        s.coins = record().coins;
        s.board.assign(view_of(p).board().cells, view_of(p).board().cells + 300);
        return s;
    }
    // A tap at a design point, through the real touch path.
    void tap(Vec2f at) { run().tap(at); }
    void key(Key k) {
        run().director().dispatch_key(k, true);
        run().step();
        run().director().dispatch_key(k, false);
        run().step();
    }

    // ---- a virtual game controller ----
    void plug_in_pad() {
        ASSERT_TRUE(run().director().start_game_controllers()) << SDL_GetError();
        ASSERT_NO_FATAL_FAILURE(pad_.plug_in());
        pump();
        ASSERT_EQ(run().director().gamepads().open_count(), 1u);
    }
    void unplug_pad() { pad_.unplug(); }
    void pump() {
        run().director().pump_events();
        run().step();
    }
    void pad(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(pad_.stick, b, SDL_PRESSED);
        pump();
        SDL_JoystickSetVirtualButton(pad_.stick, b, SDL_RELEASED);
        pump();
    }
    void TearDown() override {
        unplug_pad();
        PlayRun::TearDown();
    }

    test_support::VirtualPad pad_;
};

// One control, one situation: what the touch (or button) does, and the key and the controller
// button that stand for it.
struct Case {
    const char* what;
    int type;
    uint32_t coins;
    // Puts the game in its situation (the tick is stopped: only the control moves the piece).
    void (*situation)(Block_play*);
    // The touch counterpart; null when there is none (then `expect` says what must happen).
    void (*touch)(Keys&, Block_play*);
    Key key;
    std::optional<SDL_GameControllerButton> pad;
    void (*expect)(State& before) = nullptr;
};

void free_piece(Block_play* p) {
    Play_setup::piece(*p).position = polar_coor(3, 15);
}
void at_left_wall(Block_play* p) {
    Play_setup::piece(*p).position =
        polar_coor(view_of(p).board().get_left_pos(*view_of(p).piece()), 12);
}
void at_right_wall(Block_play* p) {
    Play_setup::piece(*p).position =
        polar_coor(view_of(p).board().get_right_pos(*view_of(p).piece()), 12);
}
void still_at_the_top(Block_play* p) {
    Play_setup::piece(*p).position = polar_coor(3, view_of(p).board().rows - 1);
}
void on_the_floor(Block_play* p) {
    Play_setup::piece(*p).position.y = view_of(p).board().get_bottom_pos(*view_of(p).piece());
}
void as_it_comes(Block_play*) {}

// A drag from the middle of the board, in moves of 10 points.
void drag_by(Keys& k, Block_play* p, float dx, float dy) {
    const Vec2f from = view_of(p).board_origin() + Vec2f{250, 600};
    k.headless().drag(from, from + Vec2f{dx, dy}, 10);
}
void drag_right(Keys& k, Block_play* p) {
    drag_by(k, p, 50, 0);
}
void drag_left(Keys& k, Block_play* p) {
    drag_by(k, p, -50, 0);
}
void tap_board(Keys& k, Block_play* p) {
    k.headless().tap(view_of(p).board_origin() + Vec2f{250, 600});
}
// The downward stroke: past the tap square, then 35 points down in one move.
void stroke_down(Keys& k, Block_play* p) {
    const Vec2f from = view_of(p).board_origin() + Vec2f{250, 600};
    k.headless().touch_down(from);
    k.headless().step();
    k.headless().touch_move(from + Vec2f{-31, 0});
    k.headless().step();
    k.headless().touch_move(from + Vec2f{-21, -35});
    k.headless().step();
    k.headless().touch_up(from + Vec2f{-21, -35});
    k.headless().step();
}
void tap_hold(Keys& k, Block_play* p) {
    k.headless().tap(Keys::centre(view_of(p).button(Play_view::Button::hold)));
}
void tap_pause(Keys& k, Block_play* p) {
    k.headless().tap(Keys::centre(view_of(p).button(Play_view::Button::pause)));
}
void tap_drill(Keys& k, Block_play* p) {
    k.headless().tap(Keys::centre(view_of(p).button(Play_view::Button::drill)));
}
void tap_melt(Keys& k, Block_play* p) {
    k.headless().tap(Keys::centre(view_of(p).button(Play_view::Button::melt)));
}
void tap_best(Keys& k, Block_play* p) {
    k.headless().tap(Keys::centre(view_of(p).button(Play_view::Button::best)));
}
void tap_rotate(Keys& k, Block_play* p) {
    k.headless().tap(Keys::centre(view_of(p).button(Play_view::Button::rotate)));
}
void one_row_lower(State& s) {
    --s.y;
}
void nothing(State&) {}

const Case kCases[] = {
    {"right slides one column", 0, 0, free_piece, drag_right, Key::Right,
     SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {"left slides one column", 0, 0, free_piece, drag_left, Key::Left,
     SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"left at the wall stays", 0, 0, at_left_wall, drag_left, Key::Left,
     SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"right at the wall stays", 0, 0, at_right_wall, drag_right, Key::Right, std::nullopt},
    {"up turns as a tap", 0, 0, free_piece, tap_board, Key::Up, SDL_CONTROLLER_BUTTON_A},
    {"x turns as a tap", 0, 0, free_piece, tap_board, Key::X, std::nullopt},
    {"a turn at the right wall kicks as a tap does", 0, 0, at_right_wall, tap_board, Key::Up,
     SDL_CONTROLLER_BUTTON_A},
    {"space drops as the stroke", 0, 0, free_piece, stroke_down, Key::Space,
     SDL_CONTROLLER_BUTTON_Y},
    {"no drop while the piece is still at the top", 0, 0, still_at_the_top, stroke_down, Key::Space,
     SDL_CONTROLLER_BUTTON_Y},
    {"down moves one row where it fits", 0, 0, free_piece, nullptr, Key::Down,
     SDL_CONTROLLER_BUTTON_DPAD_DOWN, one_row_lower},
    {"down on the floor stays", 0, 0, on_the_floor, nullptr, Key::Down,
     SDL_CONTROLLER_BUTTON_DPAD_DOWN, nothing},
    {"c holds", 0, 0, free_piece, tap_hold, Key::C, SDL_CONTROLLER_BUTTON_X},
    {"p pauses", 0, 0, free_piece, tap_pause, Key::P, SDL_CONTROLLER_BUTTON_START},
    {"back (escape, pad B) is the pause button", 0, 0, free_piece, tap_pause, Key::Back,
     SDL_CONTROLLER_BUTTON_B},
    {"kids: back is the pause button too", 1, 0, as_it_comes, tap_pause, Key::Back,
     SDL_CONTROLLER_BUTTON_B},
    {"d drills with coins", 0, 500, free_piece, tap_drill, Key::D, std::nullopt},
    {"d does nothing while the drill is greyed", 0, 0, free_piece, tap_drill, Key::D, std::nullopt},
    {"m melts with coins", 0, 500, free_piece, tap_melt, Key::M, std::nullopt},
    {"m does nothing while the melt is greyed", 0, 100, free_piece, tap_melt, Key::M, std::nullopt},
    {"b brings the best block with coins", 0, 500, free_piece, tap_best, Key::B, std::nullopt},
    {"kids: tab turns the page as the rotate button", 1, 0, as_it_comes, tap_rotate, Key::Tab,
     SDL_CONTROLLER_BUTTON_Y},
    {"kids: c holds", 1, 0, as_it_comes, tap_hold, Key::C, SDL_CONTROLLER_BUTTON_X},
    {"kids: b brings the best block", 1, 500, as_it_comes, tap_best, Key::B, std::nullopt},
};

TEST_F(Keys, EveryKeyAndControllerButtonDoesWhatItsTouchCounterpartDoes) {
    for (const Case& c : kCases) {
        enum Way { ByTouch, ByKey, ByPad };
        auto play_once = [&](Way way) -> State {
            start({.type = c.type, .coins = c.coins});
            through_countdown();
            if (c.type != 0) {
                EXPECT_TRUE(until([&] { return view_of(play()).planner().page_count > 1; }, 2))
                    << c.what;
            }
            play()->stop_tick();
            c.situation(play());
            if (way == ByPad) plug_in_pad();
            State before = state();
            if (way == ByTouch) {
                if (c.touch) {
                    c.touch(*this, play());
                } else {
                    run().step(2);
                    c.expect(before);
                    TearDown();
                    return before;
                }
            } else if (way == ByKey) {
                key(c.key);
            } else {
                pad(*c.pad);
            }
            seconds(0.3f);  // a drop's 0.2 s, a tool's start
            State after = state();
            TearDown();
            return after;
        };
        const State touched = play_once(ByTouch);
        EXPECT_EQ(play_once(ByKey), touched) << c.what << " (key)";
        if (c.pad) {
            EXPECT_EQ(play_once(ByPad), touched) << c.what << " (controller)";
        }
    }
}

TEST_F(Keys, HeldArrowsRepeatAfter170MsThenEvery50Ms) {
    start({.type = 0});
    through_countdown();
    play()->stop_tick();
    Play_setup::piece(*play()).position =
        polar_coor(view_of(play()).board().get_left_pos(*view_of(play()).piece()), 15);
    const int from = view_of(play()).piece()->position.x;
    engine::Director& d = run().director();
    d.dispatch_key(Key::Right, true);  // at once
    std::vector<int> moved_at;         // the frames (1/60 s) after the press that moved it
    int last = view_of(play()).piece()->position.x;
    EXPECT_EQ(last, from + 1);
    for (int frame = 1; frame <= 18; ++frame) {
        run().step();
        if (view_of(play()).piece()->position.x != last) moved_at.push_back(frame);
        last = view_of(play()).piece()->position.x;
    }
    // 10 frames are 167 ms, 11 are 183 ms: the first repeat; then every 3 frames (50 ms).
    EXPECT_EQ(moved_at, (std::vector<int>{11, 14, 17}));
    d.dispatch_key(Key::Right, false);
    run().step(20);
    EXPECT_EQ(view_of(play()).piece()->position.x, last);  // let go: no more
}

TEST_F(Keys, KeysDoNothingWhileTouchIsOffAndDuringTheCountdown) {
    start({.type = 0});
    seconds(0.6f);  // "ready" is up: touch is off until "go"
    ASSERT_FALSE(play()->is_touch_enabled());
    const State counting = state();
    key(Key::Left);
    key(Key::Up);
    EXPECT_EQ(state().x, counting.x);
    EXPECT_EQ(state().rotation, counting.rotation);
    through_countdown();
    play()->stop_tick();
    free_piece(play());
    play()->set_touch_enabled(false);  // as during a line check or a tool
    const State off = state();
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Space}) key(k);
    seconds(0.3f);
    EXPECT_EQ(state(), off);
}

class Highlight : public Keys {
protected:
    // A Kids game with suggestions on at least two pages (its tick runs: it paints the ghosts).
    void start_kids() {
        start({.type = 1});
        through_countdown();
        ASSERT_TRUE(until([&] { return view_of(play()).planner().page_count > 1; }, 2));
    }
    std::vector<int> slots(int page) {
        std::vector<int> out;
        for (int s = 0; s < one_touch_block::kSlotRoom; ++s)
            if (!view_of(play()).planner().pages[page][s].empty()) out.push_back(s);
        return out;
    }
    // The rim drawn on the board, and the ghost it lies over.
    engine::Node* rim() {
        return view_of(play()).board_layer()->child_by_tag(Block_play::kTagHighlight);
    }
    int rims() {
        int n = 0;
        for (engine::Node* c : view_of(play()).board_layer()->children())
            n += c->tag() == Block_play::kTagHighlight;
        return n;
    }
};

TEST_F(Highlight, ArrowsWalkTheSuggestionsOnToTheNextPageAndBack) {
    start_kids();
    EXPECT_EQ(play()->highlight_slot(), -1);  // no key yet: no highlight
    seconds(0.2f);
    EXPECT_EQ(rims(), 0);

    key(Key::Right);  // the first key shows it on the first suggestion
    const std::vector<int> first = slots(0), second = slots(1);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(view_of(play()).page(), 0);
    EXPECT_EQ(play()->highlight_slot(), first[0]);
    seconds(0.2f);  // the next repaint of the ghosts
    EXPECT_EQ(rims(), 1);
    for (size_t i = 1; i < first.size(); ++i) {
        key(Key::Right);
        EXPECT_EQ(play()->highlight_slot(), first[i]);
    }
    key(Key::Right);  // after the last one: the next page's first
    EXPECT_EQ(view_of(play()).page(), 1);
    EXPECT_EQ(play()->highlight_slot(), second[0]);
    key(Key::Left);  // and back to the last of the first page
    EXPECT_EQ(view_of(play()).page(), 0);
    EXPECT_EQ(play()->highlight_slot(), first.back());

    // The rim lies exactly over its ghost: same place, turn and anchor; the ghosts stay as they
    // were (one per suggestion, the same frames).
    seconds(0.2f);
    engine::Node* r = rim();
    ASSERT_NE(r, nullptr);
    int ghosts_there = 0;
    for (engine::Node* c : view_of(play()).board_layer()->children()) {
        if (c->z_order() != 33) continue;
        if (c->position() == r->position() && c->rotation() == r->rotation() &&
            c->anchor_point() == r->anchor_point() && c->content_size() == r->content_size())
            ++ghosts_there;
    }
    EXPECT_EQ(ghosts_there, 1);
    EXPECT_EQ(rims(), 1);
    EXPECT_TRUE(test_support::HeadlessRun::save(run().capture(),
                                                test_output_path("play_highlighted_ghost.png")));
}

TEST_F(Highlight, EnterChoosesThePickedSuggestionAsATouchOnItDoes) {
    // Touch run: a touch on a cell of the second suggestion of page 0.
    start_kids();
    const std::vector<int> first = slots(0);
    ASSERT_GE(first.size(), 2u);
    const Result_node target = view_of(play()).planner().pages[0][first[1]];
    const piece_shape* shape =
        Block_entity::shape_of(view_of(play()).piece()->kind, target.rotation);
    ASSERT_NE(shape, nullptr);
    Vec2f cell{-1, -1};
    for (int i = 0; i < shape->count && cell.x < 0; ++i) {
        const int x = target.position.x + shape->cx[i], y = target.position.y + shape->cy[i];
        const Result_node found = view_of(play()).planner().getblock_ori(x, y, 0);
        if (found.position == target.position && found.rotation == target.rotation)
            cell = cell_point(x, y);
    }
    ASSERT_GE(cell.x, 0);
    tap(cell);
    seconds(1.5f);  // the walk and the settling
    const State touched = state();
    TearDown();

    start_kids();
    key(Key::Right);  // shows the highlight on the first
    key(Key::Right);  // the second
    key(Key::Enter);
    seconds(1.5f);
    EXPECT_EQ(state(), touched);
}

}  // namespace
}  // namespace play_test
