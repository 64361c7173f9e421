/*
 * Draws the play field in two steps: copy the game state, then make sprites from the copy. A
 * fresh_board overload has to run first, because paintBoard reads only the snapshot; until then
 * cols is 0 and no cell is drawn. The snapshot holds one letter per cell, row after row, with 0
 * for empty, and pieces are stamped over the copied letters, so the board itself stays unchanged.
 * Sprite frames come from a table that is refilled when the engine's frame cache changes.
 */
#include "game/play/board_for_paint.h"

#include <cstring>

#include "framework/qv_plist.h"
#include "framework/qv_sprite.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/sprites/sprite.h"

namespace {
constexpr const char* kSheet = "image/game_block.plist";
constexpr const char* kTexture = "image/game_block.png";
constexpr float kStateDelay = 0.15f;
constexpr float kMeltedScale = 13.0f / 14.0f;

struct Cell_look {
    const char* state;
    const char* frame;
};
// Cell_frames::looks uses the same order and size, so the table, that array and both loops over
// eight must change together.
constexpr Cell_look kLooks[8] = {
    {"grid_I", "p14-09.png"}, {"grid_T", "p14-10.png"}, {"grid_S", "p14-11.png"},
    {"grid_Z", "p14-12.png"}, {"grid_J", "p14-13.png"}, {"grid_L", "p14-14.png"},
    {"grid_O", "p14-15.png"}, {"grid_N", "p14-08.png"},
};
}  // namespace

board_for_paint* board_for_paint::getInstance() {
    static board_for_paint instance;
    return &instance;
}

void board_for_paint::put(int column, int row, char letter) {
    if (column < 0 || column >= Board_entity::kStoredCols || row < 0 ||
        row >= Board_entity::kStoredRows)
        return;
    cells[row * Board_entity::kStoredCols + column] = letter;
}

void board_for_paint::fresh_board(const Board_entity* board) {
    // Overwrites the whole grid, which also wipes the piece stamped by the previous repaint.
    std::memcpy(cells, board->cells, sizeof cells);
    rows = board->rows;
    cols = board->cols;
}

void board_for_paint::fresh_board(const Board_entity* board, const Block_entity* piece) {
    fresh_board(board);
    if (!piece) return;
    for (int i = 0; i < piece->box_rows && i < 4; ++i)
        for (int j = 0; j < piece->box_cols && j < 4; ++j)
            if (char letter = piece->map[i * 4 + j])
                put(piece->position.x + j, piece->position.y + i, letter);
}

void board_for_paint::fresh_board(const Board_entity* board, const Block_entity* const* pieces,
                                  int count) {
    fresh_board(board);
    for (int k = 0; k < count; ++k)
        if (const Block_entity* p = pieces[k]) put(p->position.x, p->position.y, p->map[0]);
}

namespace {
// The cell frames, looked up once while the frame cache keeps them: a repaint makes hundreds
// of cell sprites.
struct Cell_frames {
    engine::SpriteFrame* looks[8] = {};
    engine::SpriteFrame* shadow = nullptr;
    // Starts at the largest value so that the first call finds a mismatch and loads the sheet.
    uint64_t generation = ~uint64_t{0};
};

Cell_frames& cell_frames() {
    static Cell_frames frames;
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::shared();
    if (frames.generation != cache.generation() || !frames.shadow) {
        qv_add_plist(kSheet, -1, -1);
        for (int i = 0; i < 8; ++i) frames.looks[i] = cache.frame(kLooks[i].frame);
        frames.shadow = cache.frame("p14-08-00.png");
        // Read after the sheet is added, so a change caused by that loading does not force another
        // lookup.
        frames.generation = cache.generation();
    }
    return frames;
}
}  // namespace

void board_for_paint::setgrid_sprite(QvSprite* sprite) {
    Cell_frames& frames = cell_frames();
    for (int i = 0; i < 8; ++i) {
        if (frames.looks[i])
            sprite->addStateFrame(kLooks[i].state, frames.looks[i], kStateDelay);
        else  // not loaded: the usual path says which frame is missing
            sprite->__addState(nullptr, 0, kSheet, kLooks[i].state, kLooks[i].frame, kStateDelay);
    }
}

void board_for_paint::paintBoard(engine::Layer* layer, float centre_x, float centre_y) {
    // Each call adds two new batches and removes none, so clearing the previous picture is up to
    // the caller. Shadows sit at z 0, below every cell at z 1.
    engine::SpriteBatchNode* cell_batch = engine::SpriteBatchNode::create_with_file(kTexture, 29);
    engine::SpriteBatchNode* shadow_batch = engine::SpriteBatchNode::create_with_file(kTexture, 29);
    layer->add_child(cell_batch, 1);
    layer->add_child(shadow_batch, 0);
    char state[8] = "grid_?";
    for (int r = 0; r <= rows && r < Board_entity::kStoredRows; ++r) {
        for (int c = 0; c < cols && c < Board_entity::kStoredCols; ++c) {
            const char ch = cells[r * Board_entity::kStoredCols + c];
            if (!ch) continue;
            const float x = centre_x + 50.0f * c, y = centre_y + 50.0f * r;
            QvSprite* cell = QvSprite::qvcreate(nullptr, 0);
            setgrid_sprite(cell);
            cell->set_position(x, y);
            cell_batch->add_sprite(cell);
            QvSprite* shadow = QvSprite::qvcreate(nullptr, 0);
            if (engine::SpriteFrame* f = cell_frames().shadow)
                shadow->addStateFrame("shadows", f, kStateDelay);
            else
                shadow->__addState(nullptr, 0, kSheet, "shadows", "p14-08-00.png", kStateDelay);
            shadow->set_position(x, y);
            shadow_batch->add_sprite(shadow);
            if (ch >= 'B' && ch <= 'Z') {
                state[5] = ch;
            } else {
                // A lower-case letter marks a melted cell: 'i' (105) minus 32 gives 'I' (73), so
                // it shows "grid_I", slightly shrunk along with its shadow.
                state[5] = static_cast<char>(ch - 32);
                cell->set_scale(kMeltedScale);
                shadow->set_scale(kMeltedScale);
            }
            cell->setStateName(state);
        }
    }
}
