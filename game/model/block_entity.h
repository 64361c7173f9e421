// A piece: its kind letter, orientation, position and 4 x 4 cell map. Every board rule, the
// searches and the play screen read the map and nothing else, so the shapes below decide
// exactly which cells a piece covers.
#pragma once

#include <cstdint>

#include "game/model/polar_coor.h"
#include "platform/engine/core/ref.h"

// The filled cells of one kind in one orientation, with the box the board scans and the span.
struct piece_shape {
    int8_t count;         // 4 for a real shape, 0 when the orientation has no shape
    int8_t cx[4], cy[4];  // filled map cells (column, row), in map order
    int32_t box_cols, box_rows, width, height;
};

class Block_entity : public engine::Ref {
public:
    static constexpr const char* kKinds = "ITSZJLO";  // kind number - 1 -> letter

    char map[16];      // index = map row * 4 + map column; 0 = empty, else the cell's letter
    int32_t box_cols;  // map columns the board scans, from column 0
    int32_t box_rows;  // map rows the board scans, from row 0
    int32_t width;     // columns spanned by the filled cells
    int32_t height;    // rows spanned by the filled cells
    char kind;         // 'I', 'T', 'S', 'Z', 'J', 'L' or 'O'
    Rotation rotation;
    polar_coor position;  // board cell under map cell (0, 0)

    // A blank piece: empty map and box, no kind, at (0, 0). The creator sets kind, rotation
    // and position, then calls getBlock_array().
    Block_entity();
    // A one-cell piece (the melt tool): `letter` in map cell 0 with a 1 x 1 box, at base + (dx,
    // dy).
    Block_entity(polar_coor& base, int dx, int dy, int letter);
    Block_entity(const Block_entity&) = default;
    Block_entity& operator=(const Block_entity&) = default;
    ~Block_entity() override;

    // Rebuilds the map from kind and rotation. For J, L or T with a rotation outside 0 to 3 the
    // map is left empty with box and span unchanged; for an unknown kind only the map is cleared.
    void getBlock_array();
    void init_block_map();
    // Turn a quarter (J, L, T), toggle between the two shapes (I, S, Z), or nothing (O).
    void rotate_block();
    void rotate_back();

    // Kind number of a letter: I 1, T 2, S 3, Z 4, J 5, L 6, O 7; other letters leave `number`.
    static void char_to_offset(int& number, char letter);

    // The table shape of a kind and orientation: nullptr for an unknown kind, an empty shape
    // (count 0) for J, L or T outside orientations 0 to 3. getBlock_array() writes exactly this.
    static const piece_shape* shape_of(char kind, Rotation rotation);
};
