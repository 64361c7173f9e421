// A careful player of the level-based types for tests and benchmarks: when a piece waits for
// its place, it picks the best suggestion of any page (cleared rows first, then few holes, then
// a low and even stack; the suggestions' own order favours flatness over holes) and answers
// with the touch a person would make: on that suggestion, or on an empty cell to turn to its
// page.
#pragma once

#include <cstdlib>
#include <optional>

#include "game/play/block_play.h"
#include "game/play/play_view.h"

namespace test_support {

inline double rate_placement(const Board_entity& board, const Block_entity& piece) {
    Board_entity after(board);
    Block_entity copy(piece);
    after.add_block(copy);
    int cleared = 0;
    for (int r = 0; r < after.rows; ++r) cleared += after.can_kill_line(r);
    int holes = 0, total = 0, bumps = 0, previous = -1;
    for (int c = 0; c < 10; ++c) {
        int top = -1;
        for (int r = after.rows; r >= 0; --r)
            if (after.cell(c, r)) {
                top = r;
                break;
            }
        for (int r = 0; r < top; ++r) holes += after.cell(c, r) == 0;
        total += top + 1;
        if (previous >= 0) bumps += std::abs(top - previous);
        previous = top;
    }
    return cleared * 8.0 - holes * 6.0 - total * 0.3 - bumps * 0.5;
}

// The touch to make now, in design points, or none.
inline std::optional<engine::Vec2f> level_player_touch(const Block_play& p) {
    const Play_view v(p);
    const one_touch_block& planner = v.planner();
    if (p.game_type() == 0 || v.play_state() != Block_play::kPlaying || v.placing() ||
        v.spawn_pending() || v.board().settling || !p.tick_running() || !v.piece() ||
        v.piece()->position.y < v.board().rows - 1 || planner.page_count == 0)
        return std::nullopt;
    int best_page = -1, best_slot = -1;
    double best = -1e9;
    for (int page = 0; page < planner.page_count; ++page)
        for (int slot = 0; slot < one_touch_block::kPerPage; ++slot) {
            const Result_node& r = planner.pages[page][slot];
            if (r.empty()) continue;
            Block_entity piece(*v.piece());
            piece.rotation = r.rotation;
            piece.getBlock_array();
            piece.position = r.position;
            const double rating = rate_placement(v.board(), piece);
            if (rating > best) {
                best = rating;
                best_page = page;
                best_slot = slot;
            }
        }
    if (best_page < 0) return std::nullopt;
    auto point = [&](int column, int row) {
        return v.board_origin() + engine::Vec2f{column * 50.0f + 25, row * 50.0f + 25};
    };
    if (best_page != v.page()) {
        for (int row = v.board().rows - 2; row >= 0; --row)
            for (int column = 0; column < 10; ++column)
                if (planner.getblock_ori(column, row, v.page()).empty()) return point(column, row);
        return std::nullopt;
    }
    const Result_node& target = planner.pages[best_page][best_slot];
    Block_entity piece(*v.piece());
    piece.rotation = target.rotation;
    piece.getBlock_array();
    for (int i = 0; i < 16; ++i)
        if (piece.map[i]) return point(target.position.x + i % 4, target.position.y + i / 4);
    return std::nullopt;
}

}  // namespace test_support
