// Small boards for the model's tests, drawn as text: the first string is the highest row given,
// the last string row 0; '.' is empty, any other character is that cell's letter.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "game/model/board_entity.h"

inline void draw_rows(Board_entity& b, std::initializer_list<const char*> top_down) {
    b.init_map();
    int row = static_cast<int>(top_down.size()) - 1;
    for (const char* text : top_down) {
        for (int c = 0; c < 10 && text[c] != 0; ++c) {
            if (text[c] != '.') b.cells[row * 10 + c] = text[c];
        }
        --row;
    }
}

inline int filled_count(const Board_entity& b) {
    int n = 0;
    for (char c : b.cells) n += c != 0;
    return n;
}

inline Block_entity piece(char kind, Rotation rotation, int x, int y) {
    Block_entity p;
    p.kind = kind;
    p.rotation = rotation;
    p.position = polar_coor(x, y);
    p.getBlock_array();
    return p;
}

// A test on an empty board of the design's size: 25 rows of 10 columns.
class EmptyBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        board.rows = 25;
        board.cols = 10;
    }
    Board_entity board;
};
