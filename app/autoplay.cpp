#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "framework/qv_menu.h"
#include "framework/qv_scene.h"
#include "game/play/block_play.h"
#include "game/play/play_view.h"
#include "game/record/page_data.h"
#include "game/search/one_touch_block.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/node.h"

namespace app {
namespace {

constexpr int kFinger = 7;           // the autoplayer's touch id
constexpr int kThink = 2;            // frames between two gestures, as fast as allowed
constexpr double kPersonGap = 0.15;  // seconds a person takes between two gestures
constexpr float kOverPause = 2.0f;   // seconds the end of a game stays on screen
// What a tool must gain over playing on without it before its coins are spent, in the
// weights' units (a covered hole is about 8).
constexpr double kDrillMargin = 8, kMeltMargin = 16, kBestBlockMargin = 12;
// A hold must gain something: on a tie the piece on show is placed.
constexpr double kHoldMargin = 0.01;
// Placements weighed against every kind that may follow when the next piece is not known.
constexpr int kUnknownFollowers = 6;

engine::Director& director() {
    return engine::Director::shared();
}

// The button with `tag` that a finger can reach now: shown, with every layer above it shown.
QvMenu* reachable_button(engine::Node* root, int tag) {
    if (!root || !root->is_visible()) return nullptr;
    if (auto* menu = dynamic_cast<QvMenu*>(root); menu && root->tag() == tag && menu->is_enabled())
        return menu;
    for (engine::Node* child : root->children())
        if (QvMenu* found = reachable_button(child, tag)) return found;
    return nullptr;
}

engine::Vec2f middle_of(engine::Node* node) {
    return node->convert_to_world_space(node->content_size() * 0.5f);
}

char kind_at(int index) {
    return Block_entity::kKinds[std::clamp(index, 0, 6)];
}

// The suggestions the game would show for `kind` entering on `stack` in `rotation`.
std::vector<Result_node> suggestions_for(const Stack& stack, char kind, Rotation rotation) {
    static one_touch_block planner;
    Board_entity board;
    Block_entity piece;
    stack.to_game(kind, rotation, board, piece);
    planner.plan(&board, &piece);
    std::vector<Result_node> out;
    for (int p = 0; p < planner.page_count; ++p)
        for (const Result_node& r : planner.pages[p])
            if (!r.empty()) out.push_back(r);
    return out;
}

// How likely each kind is to come next: the Kids type favours I and O.
double kind_chance(int game_type, char kind) {
    if (game_type != 1) return 1.0 / 7;
    return kind == 'I' || kind == 'O' ? 2.0 / 7 : 3.0 / 35;
}

// The best of `places` for `kind` on `stack` when the piece after it is not known yet: the
// most promising few weighed against every kind that may follow.
double best_with_unknown_follower(const Stack& stack, char kind,
                                  const std::vector<Result_node>& places, int game_type,
                                  bool unblock) {
    struct Tried {
        Stack after;
        Move move;
        double now;
    };
    std::vector<Tried> tried;
    for (const Result_node& r : places) {
        Tried t{stack, {}, 0};
        t.move = place(t.after, kind, r.rotation, r.position);
        t.now = stack_value(t.after, t.move, unblock);
        tried.push_back(t);
    }
    std::sort(tried.begin(), tried.end(),
              [](const Tried& a, const Tried& b) { return a.now > b.now; });
    if (tried.size() > kUnknownFollowers) tried.resize(kUnknownFollowers);
    double best = std::numeric_limits<double>::lowest();
    for (const Tried& t : tried) {
        double expected = 0;
        for (const char* k = Block_entity::kKinds; *k; ++k)
            expected += kind_chance(game_type, *k) * best_next_value(t.after, *k, t.move, unblock);
        best = std::max(best, expected);
    }
    return best;
}

}  // namespace

std::string AutoplayResult::line() const {
    char text[200];
    std::snprintf(text, sizeof text,
                  "type %d pack %d level %d %s rows %d score %u stars %d seconds %.1f coins %u "
                  "paid %d",
                  type, pack, level,
                  !finished ? "unfinished"
                  : won     ? "won"
                            : "lost",
                  rows, score, stars, seconds, coins, paid);
    return text;
}

void Autoplayer::report_unfinished() const {
    Block_play* play = Block_play::running();
    if (!play || play != scene_ || game_over_ || finished()) return;
    const Play_view view(*play);
    AutoplayResult g;
    g.type = view.game_type();
    g.pack = view.pack();
    g.level = view.level();
    g.finished = false;
    g.rows = view.lines_cleared();
    g.score = view.score();
    g.stars = view.stars();
    g.seconds = game_seconds_;
    g.coins = view.coins();
    std::printf("autoplay: game %zu %s\n", results_.size() + 1, g.line().c_str());
    std::fflush(stdout);
}

void Autoplayer::queue(int frame, int phase, float x, float y) {
    pending_.push_back(Touch{frame, phase, x, y});
}

void Autoplayer::tap(int frame, engine::Vec2f at) {
    queue(frame, 0, at.x, at.y);
    queue(frame + 1, 2, at.x, at.y);
}

int Autoplayer::gesture_frames() const {
    return s_.pace > 0 ? std::max(kThink, static_cast<int>(std::lround(kPersonGap / dt_))) : kThink;
}

void Autoplayer::before_frame(int frame, double dt) {
    if (dt > 0) dt_ = dt;
    game_seconds_ += dt;
    // Touches planned for this frame go in first, as the event pump would give them.
    while (!pending_.empty() && pending_.front().frame <= frame) {
        const Touch t = pending_.front();
        pending_.erase(pending_.begin());
        const engine::Vec2f at{t.x, t.y};
        if (t.phase == 0)
            director().inject_touch_began(kFinger, at);
        else if (t.phase == 1)
            director().inject_touch_moved(kFinger, at);
        else
            director().inject_touch_ended(kFinger, at);
    }
    if (!level_opened_) open_asked_level();
    if (!pending_.empty() || frame < wait_until_) return;
    auto* scene = dynamic_cast<QvScene*>(director().running_scene());
    if (!scene || director().next_scene()) return;  // a transition or a switch under way
    if (Block_play::running() && scene->getSceneLayer() == Block_play::running())
        play_frame(frame);
    else
        navigate(scene->getSceneName() ? scene->getSceneName() : "", frame);
}

// A level asked for by its number is opened in the record, as winning the one before it
// would have done, before the screens are tapped through to it.
void Autoplayer::open_asked_level() {
    level_opened_ = true;
    if (s_.level <= 0 || s_.type < 1 || s_.type > 3) return;
    Game_record& r = *PageData::shareData();
    const int pack = (s_.level - 1) / kLevelsPerPack, level = (s_.level - 1) % kLevelsPerPack;
    r.level_open[level_index(s_.type, pack, level)] = 1;
    PageData::save();
}

void Autoplayer::navigate(const std::string& name, int frame) {
    const Game_record& r = *PageData::shareData();
    const bool asked = s_.level > 0;
    int tag = -1;
    if (name == "Block_Main")
        tag = s_.type >= 0 ? s_.type : r.game_type <= 3 ? r.game_type : 0;
    else if (name == "Block_type_sel")
        tag = asked ? (s_.level - 1) / kLevelsPerPack : r.pack;
    else if (name == "Block_level")
        tag = asked ? (s_.level - 1) % kLevelsPerPack : r.level;
    if (tag < 0) return;
    engine::Scene* screen = director().running_scene();
    // A screen that does not move on however often it is asked (the packs with no life left)
    // ends the run: a player would have to wait for a life.
    taps_here_ = screen == last_screen_ ? taps_here_ + 1 : 1;
    last_screen_ = screen;
    if (taps_here_ > kTapsBeforeStuck) {
        std::printf("autoplay: stuck on %s (lives %d): the run ends\n", name.c_str(), r.lives);
        std::fflush(stdout);
        director().end();
        return;
    }
    wait_until_ = frame + 30;  // the tap, and the slide to the next screen
    QvMenu* button = reachable_button(screen, tag);
    if (!button) return;
    const engine::Vec2f at = middle_of(button);
    const float left = director().visible_origin().x;
    const float right = left + director().visible_size().x;
    if (at.x >= left && at.x <= right) {
        tap(frame, at);  // a tap on the button's middle, as a finger gives it
        return;
    }
    // On a page of its own off the screen: a swipe towards it first.
    const float mid = (left + right) / 2, y = director().visible_origin().y + 60;
    const float way = at.x > right ? -1.0f : 1.0f;
    queue(frame, 0, mid, y);
    for (int i = 1; i <= 4; ++i) queue(frame + i, 1, mid + way * 100.0f * i, y);
    queue(frame + 5, 2, mid + way * 400.0f, y);
    --taps_here_;  // a swipe is no tap on a button
    wait_until_ = frame + 50;
}

void Autoplayer::play_frame(int frame) {
    Block_play* play = Block_play::running();
    const Play_view view(*play);
    if (scene_ != play) {  // a new game
        scene_ = play;
        piece_ = nullptr;
        waiting_ = false;
        chosen_ = false;
        game_over_ = false;
        game_seconds_ = 0;
    }
    if (view.ended()) {
        if (!game_over_) {
            game_over_ = true;
            over_at_ = frame;
            AutoplayResult g;
            g.type = view.game_type();
            g.pack = view.pack();
            g.level = view.level();
            g.won = view.won();
            g.rows = view.lines_cleared();
            g.score = view.score();
            g.stars = view.stars();
            g.seconds = game_seconds_;
            g.coins = view.coins();
            g.paid = static_cast<int>(g.coins) - static_cast<int>(coins_playing_);
            results_.push_back(g);
            std::printf("autoplay: game %zu %s\n", results_.size(), g.line().c_str());
            std::fflush(stdout);
        }
        // The result shows for a moment (its coins count up); then the run ends, or a tap on
        // the overlay's retry button starts the next game.
        if (frame - over_at_ <= static_cast<int>(kOverPause / dt_)) return;
        if (finished()) {
            director().end();
            return;
        }
        {
            if (QvMenu* retry = reachable_button(play, Block_play::kTagRetry))
                tap(frame, middle_of(retry));
            wait_until_ = frame + 30;
        }
        return;
    }
    coins_playing_ = view.coins();
    if (!view.playing() || !view.piece()) return;
    if (view.game_type() != 0)
        play_one_touch(view, frame);
    else
        plan_classic(view, frame);
}

Autoplayer::Choice Autoplayer::choose(const Play_view& view) const {
    const Stack stack(view.board());
    const Block_entity& piece = *view.piece();
    const bool unblock = view.game_type() == 3;
    const char next = kind_at(view.next_kind());
    const int mode = view.piece_mode();
    const uint32_t coins = view.coins();
    Choice best;
    auto consider = [&](const Choice& c) {
        if (best.act == Choice::nothing || c.value > best.value) best = c;
    };
    // Every suggestion on every page, as it is and with the tools the coins allow.
    const bool fresh = mode == Block_play::kModeNormal;
    const bool drill =
        fresh && coins >= Block_play::kPrices[0] && view.can_press(Play_view::Button::drill);
    const bool melt =
        fresh && coins >= Block_play::kPrices[1] && view.can_press(Play_view::Button::melt);
    for (int p = 0; p < view.page_count(); ++p)
        for (int slot = 0; slot < one_touch_block::kSlotRoom; ++slot) {
            const Result_node& r = view.suggestion(p, slot);
            if (r.empty() || r.position == piece.position) continue;
            for (int tool = 0; tool <= 2; ++tool) {
                if (mode == Block_play::kModeDrill && tool != 1) continue;
                if (mode == Block_play::kModeMelt && tool != 2) continue;
                const bool bought = !fresh;
                if (!bought && ((tool == 1 && !drill) || (tool == 2 && !melt))) continue;
                Stack after = stack;
                const Move m = tool == 0 ? place(after, piece.kind, r.rotation, r.position)
                               : tool == 1
                                   ? place_drilled(after, piece.kind, r.rotation, r.position)
                                   : place_melted(after, piece.kind, r.rotation, r.position);
                double v = best_next_value(after, next, m, unblock);
                if (!bought && tool == 1) v -= kDrillMargin;
                if (!bought && tool == 2) v -= kMeltMargin;
                consider(Choice{Choice::set_down, p, slot, bought ? 0 : tool, v});
            }
        }
    if (!fresh) return best;
    // The hold: the held kind comes in (the next piece when the slot is empty) and is placed
    // on the suggestions it would get.
    if (view.hold_allowed() && view.can_press(Play_view::Button::hold)) {
        const int held = view.held_kind();
        const char other = held > 0 ? kind_at(held - 1) : next;
        const std::vector<Result_node> places = suggestions_for(stack, other, other == 'I');
        double v = std::numeric_limits<double>::lowest();
        if (held > 0) {
            for (const Result_node& r : places) {
                Stack after = stack;
                const Move m = place(after, other, r.rotation, r.position);
                v = std::max(v, best_next_value(after, next, m, unblock));
            }
        } else if (!places.empty()) {
            v = best_with_unknown_follower(stack, other, places, view.game_type(), unblock);
        }
        if (!places.empty()) consider(Choice{Choice::hold, 0, 0, 0, v - kHoldMargin});
    }
    // The best block: a flat I instead of this piece, and the next piece drawn anew.
    if (coins >= Block_play::kPrices[2] && view.can_press(Play_view::Button::best)) {
        const std::vector<Result_node> places = suggestions_for(stack, 'I', 1);
        if (!places.empty())
            consider(
                Choice{Choice::best_block, 0, 0, 0,
                       best_with_unknown_follower(stack, 'I', places, view.game_type(), unblock) -
                           kBestBlockMargin});
    }
    return best;
}

void Autoplayer::play_one_touch(const Play_view& view, int frame) {
    if (!view.takes_placement()) {
        waiting_ = false;
        chosen_ = false;
        return;
    }
    const Block_entity& piece = *view.piece();
    if (!waiting_) {
        waiting_ = true;
        piece_since_ = game_seconds_;
        chosen_ = false;
    }
    // Rows that rose or collapsed, or another piece: the choice is made again.
    const Stack now(view.board());
    if (chosen_ && (std::memcmp(now.cells, chosen_on_.cells, sizeof now.cells) != 0 ||
                    piece.kind != chosen_kind_))
        chosen_ = false;
    if (!chosen_) {
        choice_ = choose(view);
        chosen_ = true;
        chosen_on_ = now;
        chosen_kind_ = piece.kind;
    }
    const int gap = gesture_frames();
    switch (choice_.act) {
        case Choice::nothing:
            return;
        case Choice::hold:
            tap(frame, view.where(Play_view::Button::hold));
            chosen_ = false;
            wait_until_ = frame + 1 + gap;
            return;
        case Choice::best_block:
            tap(frame, view.where(Play_view::Button::best));
            chosen_ = false;
            wait_until_ = frame + 1 + gap;
            return;
        case Choice::set_down:
            break;
    }
    if (choice_.tool != 0 && view.piece_mode() == Block_play::kModeNormal) {
        tap(frame,
            view.where(choice_.tool == 1 ? Play_view::Button::drill : Play_view::Button::melt));
        wait_until_ = frame + 1 + gap;
        return;
    }
    if (view.page() != choice_.page) {  // the rotate button turns the pages
        tap(frame, view.where(Play_view::Button::rotate));
        wait_until_ = frame + 1 + gap;
        return;
    }
    // A person's pace, unless the bar would run out first.
    const double bar_left = (100 - view.bar_percent()) * view.tick_interval();
    if (game_seconds_ - piece_since_ < s_.pace && bar_left > 0.3 + gap * dt_) return;
    const Result_node& r = view.suggestion(choice_.page, choice_.slot);
    const piece_shape* shape = Block_entity::shape_of(piece.kind, r.rotation);
    if (r.empty() || !shape || shape->count == 0) {
        chosen_ = false;
        return;
    }
    tap(frame, view.cell_point(r.position.x + shape->cx[0], r.position.y + shape->cy[0]));
    wait_until_ = frame + 1 + gap;
}

void Autoplayer::plan_classic(const Play_view& view, int frame) {
    const Block_entity& piece = *view.piece();
    const Board_entity& board = view.board();
    // A new piece: it came in higher than the last one was, or it is another object.
    if (piece_ != &piece || piece.position.y > piece_row_) {
        piece_ = &piece;
        dropped_ = false;
        piece_since_ = game_seconds_;
        // Of the resting places a straight drop reaches, the one that leaves the best stack
        // with the next piece set down after it.
        static one_touch_block planner;
        Board_entity copy(board);
        Block_entity probe_piece(piece);
        planner.init(&copy, &probe_piece);
        planner.seach_all_pos();
        target_ok_ = false;
        double best = 0;
        const Stack stack(board);
        const char next = kind_at(view.next_kind());
        for (const Result_node& r : planner.results) {
            Block_entity probe(piece);
            probe.rotation = r.rotation;
            probe.position = polar_coor(r.position.x, piece.position.y);
            probe.getBlock_array();
            if (!board.can_add_block(probe)) continue;
            if (board.get_bottom_pos(probe) != r.position.y) continue;
            Stack after = stack;
            const Move m = place(after, piece.kind, r.rotation, r.position);
            const double value = best_next_value(after, next, m, false);
            if (target_ok_ && value <= best) continue;
            best = value;
            target_x_ = r.position.x;
            target_turn_ = r.rotation;
            target_ok_ = true;
        }
        turns_left_ = target_ok_ ? (target_turn_ - piece.rotation + 4) % 4 : 0;
    }
    piece_row_ = piece.position.y;
    if (dropped_ || view.drop_pending()) return;
    // A person's hands: a gesture, then a moment before the next.
    const int gap = std::max(kThink, static_cast<int>(std::lround(kPersonGap / dt_)));
    const engine::Vec2f centre = view.cell_point(4, board.rows / 2);
    if (turns_left_ > 0) {  // a tap turns it
        --turns_left_;
        tap(frame, centre);
        wait_until_ = frame + 1 + gap;
        return;
    }
    const int columns = target_ok_ ? target_x_ - piece.position.x : 0;
    if (columns != 0) {  // one sideways move of 50 points a column
        const float dx = 50.0f * columns;
        queue(frame, 0, centre.x, centre.y);
        queue(frame + 1, 1, centre.x + dx, centre.y);
        queue(frame + 2, 2, centre.x + dx, centre.y);
        wait_until_ = frame + 2 + gap;
        return;
    }
    if (piece.position.y >= board.rows - 1) return;  // a stroke drops it only inside the field
    if (game_seconds_ - piece_since_ < s_.pace) return;
    // The downward stroke: 40 points straight down in one move.
    queue(frame, 0, centre.x, centre.y);
    queue(frame + 1, 1, centre.x, centre.y - 40);
    queue(frame + 2, 2, centre.x, centre.y - 40);
    dropped_ = true;
    wait_until_ = frame + 2 + gap;
}

}  // namespace app
