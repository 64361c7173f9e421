// A fixed set of play situations for checking and measuring the placement search: boards made
// with the game's own generator and board algorithms (empty, low, middle and high stacks,
// obstacles), each with every kind of piece at its spawn place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/model/block_entity.h"
#include "game/model/board_entity.h"
#include "services/qv_random.h"

namespace search_corpus {

struct Situation {
    std::string name;
    Board_entity board;
    Block_entity piece;
};

// The piece as the queue spawns it: flat I, T, J and L pointing up, the others in orientation 0,
// at column 5 - box_cols / 2 of row `rows`, lifted up to two rows when that is blocked.
inline Block_entity spawn(const Board_entity& board, char kind) {
    Block_entity p;
    p.kind = kind;
    p.rotation = kind == 'I' ? 1 : (kind == 'T' || kind == 'J' || kind == 'L') ? 2 : 0;
    p.getBlock_array();
    p.position = polar_coor(5 - p.box_cols / 2, board.rows);
    for (int lift = 0; lift <= 2; ++lift) {
        p.position.y = board.rows + lift;
        if (board.can_add_block(p)) break;
    }
    return p;
}

struct Recipe {
    const char* name;
    int speed_pieces;  // init_speed_board(n)
    int rising_rows;   // add_bottom_line() calls after it
    bool obstacles;    // game type 3: scattered N cells and N rising rows
};

inline std::vector<Situation> build(int boards_per_recipe = 4) {
    const Recipe recipes[] = {
        {"empty", 0, 0, false}, {"low", 4, 0, false},      {"middle", 9, 3, false},
        {"high", 11, 9, false}, {"obstacles", 0, 0, true}, {"obstacles-high", 6, 6, true},
    };
    std::vector<Situation> out;
    qv_save_rand_seed();
    uint32_t seed = 1000;
    for (const Recipe& r : recipes) {
        for (int i = 0; i < boards_per_recipe; ++i) {
            qv_srand(seed++);
            const int game_type = r.obstacles ? 3 : 1;
            Board_entity b;
            b.rows = 25;
            b.cols = 10;
            b.init_speed_board(r.speed_pieces);
            if (r.obstacles) {
                int n = 0;
                b.init_unblock_board(n, 9);
            }
            for (int k = 0; k < r.rising_rows; ++k) b.add_bottom_line(game_type);
            for (const char* k = Block_entity::kKinds; *k; ++k) {
                Situation s{std::string(r.name) + "-" + std::to_string(i) + "-" + *k, b,
                            spawn(b, *k)};
                out.push_back(s);
            }
        }
    }
    qv_restore_rand_seed();
    return out;
}

}  // namespace search_corpus
