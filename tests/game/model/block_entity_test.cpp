/*
 * Checks the pieces of Block_entity against a hand-written table of their shapes, and then their
 * turning, copying and kind numbers. A piece is described by a kind letter and a rotation, and
 * getBlock_array turns these two into the filled cells of a 4 by 4 map plus box and size. The
 * helper make sets the fields and calls it in that order, and filled reads the map back as
 * ascending indices, so that shapes compare as plain vectors. The later tests cover values outside
 * the table and a copy's separate reference count.
 */
#include "game/model/block_entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct ShapeCase {
    char kind;
    Rotation rotation;
    std::vector<int> indices;  // filled map indices, ascending
    int box_cols, box_rows, width, height;
};

const std::vector<ShapeCase> kShapes = {
    {'O', 0, {0, 1, 4, 5}, 2, 2, 2, 2},  {'O', 3, {0, 1, 4, 5}, 2, 2, 2, 2},
    {'I', 0, {1, 5, 9, 13}, 4, 4, 1, 4}, {'I', 1, {4, 5, 6, 7}, 4, 4, 4, 1},
    {'I', 2, {4, 5, 6, 7}, 4, 4, 4, 1},  {'S', 0, {4, 5, 9, 10}, 3, 3, 3, 2},
    {'S', 1, {1, 4, 5, 8}, 3, 3, 2, 3},  {'S', 3, {1, 4, 5, 8}, 3, 3, 2, 3},
    {'Z', 0, {5, 6, 8, 9}, 3, 3, 3, 2},  {'Z', 1, {0, 4, 5, 9}, 2, 3, 2, 3},
    {'J', 0, {0, 1, 5, 9}, 3, 3, 2, 3},  {'J', 1, {2, 4, 5, 6}, 3, 3, 3, 2},
    {'J', 2, {1, 5, 9, 10}, 3, 3, 2, 3}, {'J', 3, {4, 5, 6, 8}, 3, 3, 3, 2},
    {'L', 0, {1, 2, 5, 9}, 3, 3, 2, 3},  {'L', 1, {4, 5, 6, 10}, 3, 3, 3, 2},
    {'L', 2, {1, 5, 8, 9}, 3, 3, 2, 3},  {'L', 3, {0, 4, 5, 6}, 3, 3, 3, 2},
    {'T', 0, {1, 4, 5, 6}, 3, 3, 3, 2},  {'T', 1, {1, 5, 6, 9}, 3, 3, 2, 3},
    {'T', 2, {4, 5, 6, 9}, 3, 3, 3, 2},  {'T', 3, {1, 4, 5, 9}, 3, 3, 2, 3},
};

// Any nonzero cell counts as filled, whatever its letter. Scanning upwards returns the indices
// already sorted, which the comparisons rely on.
std::vector<int> filled(const Block_entity& b) {
    std::vector<int> out;
    for (int i = 0; i < 16; ++i) {
        if (b.map[i] != 0) out.push_back(i);
    }
    return out;
}

Block_entity make(char kind, Rotation rotation) {
    Block_entity b;
    b.kind = kind;
    b.rotation = rotation;
    // Must come after both fields are set, since assigning kind or rotation alone does not change
    // the map.
    b.getBlock_array();
    return b;
}

TEST(BlockEntity, EveryShapeOfTheTable) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(std::string(1, c.kind) + " rotation " + std::to_string(c.rotation));
        const Block_entity b = make(c.kind, c.rotation);
        EXPECT_EQ(filled(b), c.indices);
        for (int i : c.indices) EXPECT_EQ(b.map[i], c.kind);
        EXPECT_EQ(b.box_cols, c.box_cols);
        EXPECT_EQ(b.box_rows, c.box_rows);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.height, c.height);
        // Every shape holds map cell (1, 1), and its cells stay inside the scanned box.
        EXPECT_NE(b.map[5], 0);
        for (int i : c.indices) {
            EXPECT_LT(i % 4, b.box_cols);
            EXPECT_LT(i / 4, b.box_rows);
        }
        // The shape table the searches use is the same one.
        const piece_shape* s = Block_entity::shape_of(c.kind, c.rotation);
        ASSERT_NE(s, nullptr);
        std::vector<int> from_shape;
        // Turns the shape's cell list into map indices; cell (1, 2) becomes 9. The order of that
        // list is not part of the check, hence the sort.
        for (int i = 0; i < s->count; ++i) from_shape.push_back(s->cy[i] * 4 + s->cx[i]);
        std::sort(from_shape.begin(), from_shape.end());
        EXPECT_EQ(from_shape, c.indices);
    }
}

// For J, L and T every step 0 -> 1 -> 2 -> 3 -> 0 is a quarter turn counter-clockwise about map
// cell (1, 1): cell (c, r) goes to (2 - r, c).
TEST(BlockEntity, FourWayKindsTurnCounterClockwiseAboutTheCentre) {
    for (char kind : {'J', 'L', 'T'}) {
        for (Rotation r = 0; r < 4; ++r) {
            SCOPED_TRACE(std::string(1, kind) + " from " + std::to_string(r));
            const Block_entity from = make(kind, r);
            const Block_entity to = make(kind, (r + 1) % 4);
            std::vector<int> turned;
            // The column i % 4 becomes the new row and 2 - i / 4 the new column. For T at 0, cells
            // 1, 4, 5, 6 go to 6, 1, 5, 9, which sorted are the cells of T at 1.
            for (int i : filled(from)) turned.push_back(i % 4 * 4 + (2 - i / 4));
            std::sort(turned.begin(), turned.end());
            EXPECT_EQ(turned, filled(to));
        }
    }
    // T points down in orientation 0: the single cell is below the bar.
    EXPECT_EQ(make('T', 0).map[1], 'T');
}

TEST(BlockEntity, RotateAndRotateBack) {
    struct Case {
        char kind;
        Rotation start, after_rotate, after_back;
    };
    // T, J and L step by one and wrap between 3 and 0. I, S and Z have two forms, so both
    // directions lead to the same rotation; S at 2 goes to 1 either way. O keeps its rotation.
    const Case cases[] = {
        {'T', 0, 1, 3}, {'T', 3, 0, 2}, {'J', 1, 2, 0}, {'L', 2, 3, 1},
        {'I', 0, 1, 1}, {'I', 1, 0, 0}, {'S', 2, 1, 1},  // a random orientation of S
        {'Z', 1, 0, 0}, {'O', 0, 0, 0}, {'O', 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " from " + std::to_string(c.start));
        Block_entity a = make(c.kind, c.start);
        a.rotate_block();
        EXPECT_EQ(a.rotation, c.after_rotate);
        // Comparing the cells as well shows that turning rebuilds the map, so the caller need not
        // call getBlock_array afterwards.
        EXPECT_EQ(filled(a), filled(make(c.kind, c.after_rotate)));
        Block_entity b = make(c.kind, c.start);
        b.rotate_back();
        EXPECT_EQ(b.rotation, c.after_back);
        EXPECT_EQ(filled(b), filled(make(c.kind, c.after_back)));
    }
    // Full cycles come back to the start.
    for (char kind : {'T', 'J', 'L', 'I', 'S', 'Z', 'O'}) {
        Block_entity b = make(kind, 0);
        // The number of turns that bring a kind back to rotation 0: one for O, which does not
        // turn, two for the two-form kinds and four for the rest.
        const int cycle = (kind == 'O') ? 1 : (kind == 'I' || kind == 'S' || kind == 'Z') ? 2 : 4;
        for (int i = 0; i < cycle; ++i) b.rotate_block();
        EXPECT_EQ(b.rotation, 0) << kind;
        b.rotate_block();
        b.rotate_back();
        EXPECT_EQ(b.rotation, 0) << kind;
    }
}

TEST(BlockEntity, OutOfTableOrientationsAndKinds) {
    // J with rotation 5: empty map, box and span of the previous shape kept.
    Block_entity j = make('J', 1);
    // Written straight into the field, because rotate_block would wrap the value. The box and span
    // checked below are those of J at 1, so after such a call they say nothing about the now empty
    // map.
    j.rotation = 5;
    j.getBlock_array();
    EXPECT_TRUE(filled(j).empty());
    EXPECT_EQ(j.box_cols, 3);
    EXPECT_EQ(j.width, 3);
    EXPECT_EQ(j.height, 2);

    // An unknown kind clears the map and changes nothing else.
    Block_entity x = make('I', 0);
    x.kind = 'N';
    x.getBlock_array();
    EXPECT_TRUE(filled(x).empty());
    EXPECT_EQ(x.box_cols, 4);
    EXPECT_EQ(x.height, 4);
    // An unknown kind has no shape to return, so callers must be ready for a null pointer.
    EXPECT_EQ(Block_entity::shape_of('N', 0), nullptr);
}

TEST(BlockEntity, KindNumbers) {
    const char* letters = "ITSZJLO";
    for (int i = 0; i < 7; ++i) {
        // -1 is no kind's number, so a letter that was not recognised would show. The numbers
        // start at 1, whereas kKinds is indexed from 0: 'I' is number 1 but entry 0.
        int number = -1;
        Block_entity::char_to_offset(number, letters[i]);
        EXPECT_EQ(number, i + 1) << letters[i];
        EXPECT_EQ(Block_entity::kKinds[i], letters[i]);
    }
    // Lower-case letters are not kinds here. The output argument keeps its old value for them, so
    // a caller has to set it beforehand to notice.
    for (char other : {'N', 'i', '\0'}) {
        int number = 42;
        Block_entity::char_to_offset(number, other);
        EXPECT_EQ(number, 42) << int(other);
    }
}

TEST(BlockEntity, OneCellPieceAndCopies) {
    polar_coor base(3, 7);
    // The offset is added to the base, (3 + 2, 7 - 1) = (5, 6), and the letter goes into map cell
    // 0 unchanged, lower case included.
    const Block_entity cell(base, 2, -1, 't');
    EXPECT_EQ(cell.position, polar_coor(5, 6));
    EXPECT_EQ(cell.box_cols, 1);
    EXPECT_EQ(cell.box_rows, 1);
    EXPECT_EQ(filled(cell), std::vector<int>{0});
    EXPECT_EQ(cell.map[0], 't');

    Block_entity original = make('L', 3);
    original.position = polar_coor(-1, 12);
    original.retain();  // the copy must not inherit the count
    const Block_entity copy(original);
    EXPECT_EQ(copy.reference_count(), 1);
    EXPECT_EQ(copy.kind, 'L');
    EXPECT_EQ(copy.rotation, 3);
    EXPECT_EQ(copy.position, polar_coor(-1, 12));
    EXPECT_EQ(filled(copy), filled(original));
    EXPECT_EQ(copy.box_rows, original.box_rows);
    // Assignment takes over the piece's data but leaves the target's own count at 1, although the
    // source's count is 2 here.
    Block_entity assigned;
    assigned = original;
    EXPECT_EQ(assigned.reference_count(), 1);
    EXPECT_EQ(assigned.position, original.position);
    EXPECT_EQ(filled(assigned), filled(original));
    // Pairs with the retain above and brings this local object back to its starting count before
    // it goes out of scope.
    original.release();
}

}  // namespace
