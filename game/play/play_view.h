// What a player of the play scene can see, and nothing to change it with: the board, the piece,
// the next and held kinds, the suggestions with their pages, the coins and which buttons take a
// press, the clock and the outcome. The autoplayer reads the game through this alone and acts
// through input, as a person does; the board painter, the counter, the clock label, the result
// and lost overlays, the debug log's trace, the tests and the benchmarks read it the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "game/model/block_entity.h"
#include "game/model/board_entity.h"
#include "game/search/one_touch_block.h"
#include "platform/engine/core/geometry.h"

class Block_play;
class QvMenu;
namespace engine {
class Node;
}

class Play_view {
public:
    // The play screen's buttons a player presses during a game.
    // The play screen's buttons: the five a player presses during a game, then the others.
    enum class Button {
        hold,
        rotate,
        drill,
        melt,
        best,
        pause,
        store,
        top_score,
        share,
        more_apps
    };

    explicit Play_view(const Block_play& play) : play_(play) {}

    int game_type() const;
    int pack() const;
    int level() const;

    // The phase: a game under way, its countdown, a placement walking, or its end.
    bool playing() const;
    bool ended() const;
    bool won() const;
    // The phase itself: Block_play::kPlaying, kCountdown, kPlacing, kLost or kWon.
    int play_state() const;

    // The board exists from the game's start; only a scene still being made has none.
    bool has_board() const;
    const Board_entity& board() const;
    // The piece in play; null before the first one enters.
    const Block_entity* piece() const;
    // What the piece is doing: Block_play::kModeNormal, a tool at work, or settled.
    int piece_mode() const;
    int next_kind() const;  // index into Block_entity::kKinds
    int held_kind() const;  // kind number 1 to 7, 0 = the slot is empty
    // Cell `i` (0 to 3) of a melting piece, or null.
    const Block_entity* melt_cell(int i) const;
    bool hold_allowed() const;
    // Pieces the queue has brought into this game.
    uint32_t pieces_spawned() const;
    // A one-touch placement is walking the piece; the next piece is on its way in.
    bool placing() const;
    bool spawn_pending() const;

    // The suggestions of the level-based types: `page_count` pages of up to four, one on show.
    int page_count() const;
    int page() const;
    const Result_node& suggestion(int page, int slot) const;
    const one_touch_block& planner() const;
    // A touch on a suggestion would place the piece now: the game runs, the piece waits at the
    // top (a drill or melt bought for it or not), no rows are collapsing and no piece is on its
    // way in.
    bool takes_placement() const;
    // The progress bar, 0 to 100, and the time between two of its steps.
    float bar_percent() const;
    float tick_interval() const;

    // The classic type: seconds between two fall steps, and whether a drop stroke is waiting.
    float fall_interval() const;
    bool drop_pending() const;

    int lines_cleared() const;
    // The rows the last line check found full, highest first.
    const std::vector<int>& cleared_rows() const;
    int rises_left() const;
    // The drill's rows still to bore, and whether the melt tool is running.
    int drill_left() const;
    bool melting() const;
    // The drilling steps of every one-touch drill of the program.
    static int drill_steps();
    uint32_t score() const;
    int stars() const;  // what the rows so far earn in a level-based game
    float clock_seconds() const;
    // The clock's count of whole seconds, as its label and the result overlay show them.
    int whole_seconds() const;
    uint32_t coins() const;
    // The coins a level's win has paid (0 before the end, or when the stars were no better).
    int reward_coins() const;
    // Where the won coins count up: 1 the result overlay, 2 the lost overlay, other: nowhere.
    int reward_target() const;
    int level_index() const;

    // A press on the button would be taken now (shown, enabled, the layer taking touches), and
    // where a finger goes for it, in the window's design points.
    bool can_press(Button b) const;
    engine::Vec2f where(Button b) const;
    // The middle of board cell (column, row), in the window's design points.
    engine::Vec2f cell_point(int column, int row) const;
    // The lower-left corner of the board in the play layer.
    engine::Vec2f board_origin() const;

    // The nodes that show the game, to look at: a button, the board, the result overlay of a won
    // level and the lost overlay (null until the game is lost).
    const QvMenu* button(Button b) const;
    const engine::Node* board_layer() const;
    const engine::Node* result_overlay() const;
    const engine::Node* lost_overlay() const;

private:
    const Block_play& play_;
};
