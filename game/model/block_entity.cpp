/*
 * Turns pictures of the pieces into cell lists at compile time and stamps the chosen list into a
 * piece's own 4 x 4 map at run time. shape_of picks a constant table entry by kind and rotation,
 * getBlock_array copies it into the piece, and both rotate methods change the rotation and then
 * rebuild through getBlock_array. Kind and rotation must be set before that rebuild, because
 * writing either field alone leaves the old cells in the map.
 */
#include "game/model/block_entity.h"

#include <cstddef>
#include <cstring>

namespace {

// Each shape drawn as it shows on the board, top row first: '#' a filled cell, '.' an empty
// one. The picture's size is the box the board scans and its bottom line is map row 0, so Z
// turned is scanned as 2 x 3 while S turned keeps its 3 x 3 box, and the I bar lies in map
// column 1 (upright) or map row 1 (lying). The cells are listed from map row 0 up, left to
// right, and the span is what the filled cells cover. A picture that is not four cells in at
// most 4 x 4, or that misses map cell (1, 1), which every shape holds, stops the compile.
template <size_t Rows>
constexpr piece_shape drawn(const char* const (&picture)[Rows]) {
    static_assert(Rows >= 1 && Rows <= 4, "a shape is at most four rows high");
    piece_shape s{0, {}, {}, 0, static_cast<int32_t>(Rows), 0, 0};
    // The limits start outside the 4 x 4 map, so the first filled cell replaces all four.
    int low_col = 4, high_col = -1, low_row = 4, high_row = -1;
    for (int row = 0; row < static_cast<int>(Rows); ++row) {
        // Pictures are written from the top down, so the lines are read in reverse: with three
        // lines, map row 0 comes from picture[2].
        const char* text = picture[Rows - 1 - row];
        int col = 0;
        for (; text[col] != 0; ++col) {
            // A throw reached while a constexpr table is being built is not a constant expression,
            // so a bad picture ends as a compile error.
            if (col >= 4) throw "a shape is at most four columns wide";
            if (text[col] == '.') continue;
            if (text[col] != '#') throw "a shape is drawn with '#' and '.' only";
            // Tested before the write, since cx and cy have room for four cells only.
            if (s.count == 4) throw "a shape has four cells";
            s.cx[s.count] = static_cast<int8_t>(col);
            s.cy[s.count] = static_cast<int8_t>(row);
            ++s.count;
            low_col = col < low_col ? col : low_col;
            high_col = col > high_col ? col : high_col;
            low_row = row < low_row ? row : low_row;
            high_row = row > high_row ? row : high_row;
        }
        if (row == 0) s.box_cols = col;
        if (col != s.box_cols) throw "every row of a shape is as wide as the first";
    }
    if (s.count != 4) throw "a shape has four cells";
    // The Rows test comes first because with one row the unsigned Rows - 2 would wrap round to a
    // huge index.
    if (Rows < 2 || s.box_cols < 2 || picture[Rows - 2][1] != '#')
        throw "every shape holds map cell (1, 1)";
    s.width = high_col - low_col + 1;
    s.height = high_row - low_row + 1;
    return s;
}

// The pictures keep one board row a line.
// clang-format off
constexpr piece_shape kO = drawn({"##",
                                  "##"});
constexpr piece_shape kI[2] = {drawn({".#..",
                                      ".#..",
                                      ".#..",
                                      ".#.."}),
                               drawn({"....",
                                      "....",
                                      "####",
                                      "...."})};
constexpr piece_shape kS[2] = {drawn({".##",
                                      "##.",
                                      "..."}),
                               drawn({"#..",
                                      "##.",
                                      ".#."})};
constexpr piece_shape kZ[2] = {drawn({"##.",
                                      ".##",
                                      "..."}),
                               drawn({".#",
                                      "##",
                                      "#."})};
// Each entry is the one before turned a quarter counterclockwise about map cell (1, 1), and the
// last leads back to the first. L and T keep the same order, which lets rotate_block and
// rotate_back simply step the index.
constexpr piece_shape kJ[4] = {drawn({".#.",
                                      ".#.",
                                      "##."}),
                               drawn({"...",
                                      "###",
                                      "..#"}),
                               drawn({".##",
                                      ".#.",
                                      ".#."}),
                               drawn({"#..",
                                      "###",
                                      "..."})};
constexpr piece_shape kL[4] = {drawn({".#.",
                                      ".#.",
                                      ".##"}),
                               drawn({"..#",
                                      "###",
                                      "..."}),
                               drawn({"##.",
                                      ".#.",
                                      ".#."}),
                               drawn({"...",
                                      "###",
                                      "#.."})};
constexpr piece_shape kT[4] = {drawn({"...",
                                      "###",
                                      ".#."}),
                               drawn({".#.",
                                      ".##",
                                      ".#."}),
                               drawn({".#.",
                                      "###",
                                      "..."}),
                               drawn({".#.",
                                      "##.",
                                      ".#."})};
// clang-format on
constexpr piece_shape kNoShape = piece_shape{0, {}, {}, 0, 0, 0, 0};

bool turns_four_ways(char kind) {
    return kind == 'J' || kind == 'L' || kind == 'T';
}
bool turns_two_ways(char kind) {
    return kind == 'I' || kind == 'S' || kind == 'Z';
}

}  // namespace

// With a 0 x 0 box the board's fit test finds no cell to check, so a blank piece can pass it
// without covering anything.
Block_entity::Block_entity()
    : map{}, box_cols(0), box_rows(0), width(0), height(0), kind(0), rotation(0), position(0, 0) {}

// The kind stays 0, so a call to getBlock_array or either rotate method would erase the letter
// from the map.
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

// The pointer leads into the shared constant tables, so it stays valid and the caller must not
// free it.
const piece_shape* Block_entity::shape_of(char kind, Rotation rotation) {
    switch (kind) {
        case 'O':
            return &kO;
        case 'I':
            // The comparison gives index 0 or 1, so any rotation is in range here: 2 or 3 picks
            // the same shape as 1.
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

// The map is cleared before the lookup, so no cell of the former orientation survives, even when
// no shape is found.
void Block_entity::getBlock_array() {
    init_block_map();
    const piece_shape* s = shape_of(kind, rotation);
    if (s == nullptr || s->count == 0) return;
    // The row stride is 4 even for a narrower box, as the board reads the map the same way: column
    // 2 of row 1 is index 6.
    for (int i = 0; i < s->count; ++i) map[s->cy[i] * 4 + s->cx[i]] = kind;
    box_cols = s->box_cols;
    box_rows = s->box_rows;
    width = s->width;
    height = s->height;
}

// Neither the position nor the board is looked at, so testing whether the turned piece fits is
// left to the caller, who can undo the turn with rotate_back.
void Block_entity::rotate_block() {
    if (turns_four_ways(kind)) {
        rotation = (rotation + 1) % 4;
    } else if (turns_two_ways(kind)) {
        // Any value but 1 becomes 1, so the result is 0 or 1 whatever was stored.
        rotation = rotation != 1 ? 1 : 0;
    }
    getBlock_array();
}

void Block_entity::rotate_back() {
    if (turns_four_ways(kind)) {
        // Zero is handled apart because in C++ (0 - 1) % 4 is -1, which has no table entry.
        rotation = rotation == 0 ? 3 : rotation - 1;
    } else if (turns_two_ways(kind)) {
        rotation = rotation != 1 ? 1 : 0;
    }
    getBlock_array();
}

// Since an unknown letter leaves number untouched, set it beforehand to tell a miss from a hit.
// The result is one more than the index into kKinds: 'S' is at index 2 and gives 3.
void Block_entity::char_to_offset(int& number, char letter) {
    for (int i = 0; kKinds[i] != 0; ++i) {
        if (kKinds[i] == letter) {
            number = i + 1;
            return;
        }
    }
}
