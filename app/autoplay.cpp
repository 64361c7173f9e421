#include "app/autoplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "framework/qv_menu.h"
#include "framework/qv_scene.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "game/search/one_touch_block.h"
#include "platform/engine/director.h"
#include "platform/engine/node.h"

namespace app {
namespace {

constexpr int kFinger = 7;          // the autoplayer's touch id
constexpr int kThink = 2;           // frames between two gestures
constexpr float kOverPause = 2.0f;  // seconds the end of a game stays on screen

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

// A point of board cell (x, y) in design points.
engine::Vec2f cell_point(Block_play* play, int x, int y) {
    return play->convert_to_world_space(play->board_origin +
                                        engine::Vec2f{x * 50.0f + 25, y * 50.0f + 25});
}

// How good the stack is after `kind` comes to rest at `r`: the usual weights of a falling-block
// player for rows cleared, the total height, covered holes and the unevenness of the top.
double stack_value(const Board_entity& board, char kind, const Result_node& r) {
    const int cols = std::clamp<int>(board.cols, 1, Board_entity::kStoredCols);
    const int rows = std::clamp<int>(board.rows, 1, Board_entity::kStoredRows);
    char cells[Board_entity::kStoredRows * Board_entity::kStoredCols];
    std::copy(std::begin(board.cells), std::end(board.cells), cells);
    const piece_shape* shape = Block_entity::shape_of(kind, r.rotation);
    if (!shape) return -1e9;
    for (int i = 0; i < shape->count; ++i) {
        const int x = r.position.x + shape->cx[i], y = r.position.y + shape->cy[i];
        if (x < 0 || x >= cols || y < 0 || y >= Board_entity::kStoredRows) return -1e9;
        cells[y * Board_entity::kStoredCols + x] = kind;
    }
    int cleared = 0;
    for (int y = 0; y < rows; ++y) {
        bool full = true;
        for (int x = 0; x < cols && full; ++x) full = cells[y * Board_entity::kStoredCols + x] != 0;
        if (!full) continue;
        ++cleared;
        for (int x = 0; x < cols; ++x) cells[y * Board_entity::kStoredCols + x] = 1;  // gone
    }
    auto filled = [&](int x, int y) {
        const char c = cells[y * Board_entity::kStoredCols + x];
        return c != 0 && c != 1;
    };
    int heights = 0, holes = 0, bumps = 0, last = -1;
    for (int x = 0; x < cols; ++x) {
        int top = 0;
        for (int y = Board_entity::kStoredRows - 1; y >= 0; --y)
            if (filled(x, y)) {
                top = y + 1;
                break;
            }
        for (int y = 0; y < top; ++y)
            if (!filled(x, y) && cells[y * Board_entity::kStoredCols + x] != 1) ++holes;
        heights += top;
        if (last >= 0) bumps += std::abs(top - last);
        last = top;
    }
    return 0.76 * cleared - 0.51 * heights - 0.36 * holes - 0.18 * bumps;
}

}  // namespace

std::string AutoplayResult::line() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "type %d pack %d level %d %s rows %d score %u stars %d seconds %.1f", type, pack,
                  level,
                  !finished ? "unfinished"
                  : won     ? "won"
                            : "lost",
                  rows, score, stars, seconds);
    return text;
}

void Autoplayer::report_unfinished() const {
    Block_play* play = Block_play::running();
    if (!play || play != scene_ || game_over_ || finished()) return;
    AutoplayResult g;
    g.type = play->game_type();
    g.pack = play->pack();
    g.level = play->level();
    g.finished = false;
    g.rows = play->lines_cleared;
    g.score = play->score;
    g.seconds = game_seconds_;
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

void Autoplayer::before_frame(int frame, double dt) {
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
    if (!pending_.empty() || frame < wait_until_ || finished()) return;
    auto* scene = dynamic_cast<QvScene*>(director().running_scene());
    if (!scene || director().next_scene()) return;  // a transition or a switch under way
    if (Block_play::running() && scene->getSceneLayer() == Block_play::running())
        play_frame(frame);
    else
        navigate(scene->getSceneName() ? scene->getSceneName() : "", frame);
}

void Autoplayer::navigate(const std::string& name, int frame) {
    const Game_record& r = *PageData::shareData();
    int tag = -1;
    if (name == "Block_Main")
        tag = type_ >= 0 ? type_ : r.game_type <= 3 ? r.game_type : 0;
    else if (name == "Block_type_sel")
        tag = r.pack;
    else if (name == "Block_level")
        tag = r.level;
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
    // A tap on the button's middle, as a finger gives it (and a recording keeps it).
    if (QvMenu* button = reachable_button(screen, tag)) tap(frame, middle_of(button));
    wait_until_ = frame + 30;  // the tap, and the slide to the next screen
}

void Autoplayer::play_frame(int frame) {
    Block_play* play = Block_play::running();
    if (scene_ != play) {  // a new game
        scene_ = play;
        piece_ = nullptr;
        game_over_ = false;
        game_seconds_ = 0;
    }
    if (play->play_state == Block_play::kLost || play->play_state == Block_play::kWon) {
        if (!game_over_) {
            game_over_ = true;
            over_at_ = frame;
            AutoplayResult g;
            g.type = play->game_type();
            g.pack = play->pack();
            g.level = play->level();
            g.won = play->play_state == Block_play::kWon;
            g.rows = play->lines_cleared;
            g.score = play->score;
            g.stars = play->game_type() == 0 ? 0 : play->getStar_level();
            g.seconds = game_seconds_;
            results_.push_back(g);
            std::printf("autoplay: game %zu %s\n", results_.size(), g.line().c_str());
            std::fflush(stdout);
            if (finished()) director().end();
        }
        // The next game: a tap on the overlay's retry button.
        if (!finished() && frame - over_at_ > static_cast<int>(kOverPause * 60)) {
            if (QvMenu* retry = reachable_button(play, Block_play::kTagRetry))
                tap(frame, middle_of(retry));
            wait_until_ = frame + 30;
        }
        return;
    }
    if (play->play_state != Block_play::kPlaying || !play->current || !play->is_touch_enabled())
        return;
    if (play->game_type() != 0) {
        // One touch on the best suggestion, while the piece waits at the top.
        Block_entity& piece = *play->current;
        if (piece.position.y < play->board->rows - 1 || play->planner.page_count <= 0 ||
            play->page != 0)
            return;
        // Of the suggestions on show, the one that leaves the best stack.
        Result_node best = one_touch_block::empty_result();
        double best_value = 0;
        for (const Result_node& r : play->planner.pages[0]) {
            if (r.empty()) continue;
            const double value = stack_value(*play->board, piece.kind, r);
            if (!best.empty() && value <= best_value) continue;
            best = r;
            best_value = value;
        }
        if (best.empty()) return;
        const piece_shape* shape = Block_entity::shape_of(piece.kind, best.rotation);
        if (!shape || shape->count == 0) return;
        const engine::Vec2f at =
            cell_point(play, best.position.x + shape->cx[0], best.position.y + shape->cy[0]);
        tap(frame, at);
        wait_until_ = frame + 10;
        return;
    }
    plan_classic(frame);
}

void Autoplayer::plan_classic(int frame) {
    Block_play* play = Block_play::running();
    Block_entity& piece = *play->current;
    Board_entity& board = *play->board;
    // A new piece: it came in higher than the last one was, or it is another object.
    if (piece_ != &piece || piece.position.y > piece_row_) {
        piece_ = &piece;
        dropped_ = false;
        // The planner finds every resting place; of those a straight drop reaches, the one that
        // leaves the best stack wins: rows cleared, low and even, with few covered holes.
        static one_touch_block planner;
        planner.init(&board, &piece);
        planner.seach_all_pos();
        target_ok_ = false;
        double best = 0;
        for (const Result_node& r : planner.results) {
            Block_entity probe(piece);
            probe.rotation = r.rotation;
            probe.position = polar_coor(r.position.x, piece.position.y);
            probe.getBlock_array();
            if (!board.can_add_block(probe)) continue;
            if (board.get_bottom_pos(probe) != r.position.y) continue;
            const double value = stack_value(board, piece.kind, r);
            if (target_ok_ && value <= best) continue;
            best = value;
            target_x_ = r.position.x;
            target_turn_ = r.rotation;
            target_ok_ = true;
        }
        turns_left_ = target_ok_ ? (target_turn_ - piece.rotation + 4) % 4 : 0;
    }
    piece_row_ = piece.position.y;
    if (dropped_ || play->drop_pending) return;
    const engine::Vec2f centre = cell_point(play, 4, board.rows / 2);
    if (turns_left_ > 0) {  // a tap turns it
        --turns_left_;
        tap(frame, centre);
        wait_until_ = frame + 1 + kThink;
        return;
    }
    const int columns = target_ok_ ? target_x_ - piece.position.x : 0;
    if (columns != 0) {  // one sideways move of 50 points a column
        const float dx = 50.0f * columns;
        queue(frame, 0, centre.x, centre.y);
        queue(frame + 1, 1, centre.x + dx, centre.y);
        queue(frame + 2, 2, centre.x + dx, centre.y);
        wait_until_ = frame + 2 + kThink;
        return;
    }
    if (piece.position.y >= board.rows - 1) return;  // a stroke drops it only inside the field
    // The downward stroke: 40 points straight down in one move.
    queue(frame, 0, centre.x, centre.y);
    queue(frame + 1, 1, centre.x, centre.y - 40);
    queue(frame + 2, 2, centre.x, centre.y - 40);
    dropped_ = true;
    wait_until_ = frame + 2 + kThink;
}

}  // namespace app
