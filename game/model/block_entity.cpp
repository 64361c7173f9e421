/*
 * Turns a piece's kind letter and orientation number into filled cells of a map four cells wide,
 * with the piece's box and span. shape_of picks a constant shape, getBlock_array stamps it into
 * the map, and the two rotate methods change the orientation and stamp again. The map and sizes
 * follow from kind and rotation, so code that changes either must call getBlock_array afterwards.
 * Turning leaves the position alone and does not test whether the piece fits.
 */
#include "game/model/block_entity.h"

#include <cstring>

namespace {

// Each shape as its filled cells (map column, map row), box and span. Z in orientation 1 is
// scanned as 2 x 3 while S in orientation 1 keeps its 3 x 3 box; the I bar lies in map column 1
// (vertical) or map row 1 (horizontal). Every shape holds map cell (1, 1).
constexpr piece_shape shape(int c0, int r0, int c1, int r1, int c2, int r2, int c3, int r3,
                            int box_cols, int box_rows, int width, int height) {
    // The arguments come as column and row pairs and are split into a column list and a row list:
    // the vertical bar becomes columns 1, 1, 1, 1 and rows 0, 1, 2, 3.
    return piece_shape{4,
                       {int8_t(c0), int8_t(c1), int8_t(c2), int8_t(c3)},
                       {int8_t(r0), int8_t(r1), int8_t(r2), int8_t(r3)},
                       box_cols,
                       box_rows,
                       width,
                       height};
}

constexpr piece_shape kO = shape(0, 0, 1, 0, 0, 1, 1, 1, 2, 2, 2, 2);
constexpr piece_shape kI[2] = {shape(1, 0, 1, 1, 1, 2, 1, 3, 4, 4, 1, 4),
                               shape(0, 1, 1, 1, 2, 1, 3, 1, 4, 4, 4, 1)};
constexpr piece_shape kS[2] = {shape(0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 2),
                               shape(1, 0, 0, 1, 1, 1, 0, 2, 3, 3, 2, 3)};
constexpr piece_shape kZ[2] = {shape(1, 1, 2, 1, 0, 2, 1, 2, 3, 3, 3, 2),
                               shape(0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 2, 3)};
// The array index is the orientation number, so the order of the entries is the order in which
// rotate_block shows them.
constexpr piece_shape kJ[4] = {
    shape(0, 0, 1, 0, 1, 1, 1, 2, 3, 3, 2, 3), shape(2, 0, 0, 1, 1, 1, 2, 1, 3, 3, 3, 2),
    shape(1, 0, 1, 1, 1, 2, 2, 2, 3, 3, 2, 3), shape(0, 1, 1, 1, 2, 1, 0, 2, 3, 3, 3, 2)};
constexpr piece_shape kL[4] = {
    shape(1, 0, 2, 0, 1, 1, 1, 2, 3, 3, 2, 3), shape(0, 1, 1, 1, 2, 1, 2, 2, 3, 3, 3, 2),
    shape(1, 0, 1, 1, 0, 2, 1, 2, 3, 3, 2, 3), shape(0, 0, 0, 1, 1, 1, 2, 1, 3, 3, 3, 2)};
constexpr piece_shape kT[4] = {
    shape(1, 0, 0, 1, 1, 1, 2, 1, 3, 3, 3, 2), shape(1, 0, 1, 1, 2, 1, 1, 2, 3, 3, 2, 3),
    shape(0, 1, 1, 1, 2, 1, 1, 2, 3, 3, 3, 2), shape(1, 0, 0, 1, 1, 1, 1, 2, 3, 3, 2, 3)};
// Stands for a known kind with an orientation outside 0 to 3; its count of 0 makes getBlock_array
// stop after clearing the map.
constexpr piece_shape kNoShape = piece_shape{0, {}, {}, 0, 0, 0, 0};

bool turns_four_ways(char kind) {
    return kind == 'J' || kind == 'L' || kind == 'T';
}
bool turns_two_ways(char kind) {
    return kind == 'I' || kind == 'S' || kind == 'Z';
}

}  // namespace

Block_entity::Block_entity()
    : map{}, box_cols(0), box_rows(0), width(0), height(0), kind(0), rotation(0), position(0, 0) {}

// Makes a single cell placed relative to base. The kind stays 0, which has no shape, so
// getBlock_array or a rotation would clear the cell.
Block_entity::Block_entity(polar_coor& base, int dx, int dy, int letter)
    : map{},
      box_cols(1),
      box_rows(1),
      width(1),
      height(1),
      kind(0),
      rotation(0),
      position(base.x + dx, base.y + dy) {
    map[0] = static_cast<char>(letter);
}

Block_entity::~Block_entity() = default;

// Kinds with two orientations take any non-zero rotation as the second. An unknown kind gives
// null, which callers must check; the other results point to constants and are not to be freed.
const piece_shape* Block_entity::shape_of(char kind, Rotation rotation) {
    switch (kind) {
        case 'O':
            return &kO;
        case 'I':
            return &kI[rotation != 0];
        case 'S':
            return &kS[rotation != 0];
        case 'Z':
            return &kZ[rotation != 0];
        case 'J':
            return rotation >= 0 && rotation < 4 ? &kJ[rotation] : &kNoShape;
        case 'L':
            return rotation >= 0 && rotation < 4 ? &kL[rotation] : &kNoShape;
        case 'T':
            return rotation >= 0 && rotation < 4 ? &kT[rotation] : &kNoShape;
        default:
            return nullptr;
    }
}

void Block_entity::init_block_map() {
    std::memset(map, 0, sizeof map);
}

// Without a shape the map ends up empty while the box and span keep their earlier values.
void Block_entity::getBlock_array() {
    init_block_map();
    const piece_shape* s = shape_of(kind, rotation);
    if (s == nullptr || s->count == 0) return;
    // Cells are stored row by row: T in orientation 0 fills entries 1, 4, 5 and 6 with its letter.
    for (int i = 0; i < s->count; ++i) map[s->cy[i] * 4 + s->cx[i]] = kind;
    box_cols = s->box_cols;
    box_rows = s->box_rows;
    width = s->width;
    height = s->height;
}

// J, L and T step through 0, 1, 2, 3 and back to 0, while I, S and Z swap between 0 and 1. O keeps
// its rotation and is only stamped again.
void Block_entity::rotate_block() {
    if (turns_four_ways(kind)) {
        rotation = (rotation + 1) % 4;
    } else if (turns_two_ways(kind)) {
        rotation = rotation != 1 ? 1 : 0;
    }
    getBlock_array();
}

void Block_entity::rotate_back() {
    if (turns_four_ways(kind)) {
        // Zero needs its own case, since -1 % 4 is -1 in C++ and would select no shape.
        rotation = rotation == 0 ? 3 : rotation - 1;
    } else if (turns_two_ways(kind)) {
        // Swapping two orientations undoes itself, so this is the same step as in rotate_block.
        rotation = rotation != 1 ? 1 : 0;
    }
    getBlock_array();
}

// Numbers start at 1, by place in kKinds. An unknown letter leaves number untouched, so the caller
// must set it beforehand.
void Block_entity::char_to_offset(int& number, char letter) {
    for (int i = 0; kKinds[i] != 0; ++i) {
        if (kKinds[i] == letter) {
            number = i + 1;
            return;
        }
    }
}
