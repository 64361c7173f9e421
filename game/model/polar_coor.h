// Grid cells and piece orientations. Column 0 is the leftmost column, row 0 the bottom row,
// rows grow upwards.
#pragma once

#include <cstdint>

// A piece orientation, 0 to 3. J, L and T use all four; I, S and Z use 0 and 1 (any non-zero
// value draws like 1); O looks the same in every orientation.
using Rotation = int32_t;

struct polar_coor {
    int32_t x;  // column
    int32_t y;  // row

    // Left uninitialised on purpose, like a plain int: every user assigns it before reading.
    polar_coor() = default;
    constexpr polar_coor(int32_t column, int32_t row) : x(column), y(row) {}

    constexpr polar_coor& operator+=(const polar_coor& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr polar_coor& operator-=(const polar_coor& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    friend constexpr polar_coor operator+(polar_coor a, const polar_coor& b) { return a += b; }
    friend constexpr polar_coor operator-(polar_coor a, const polar_coor& b) { return a -= b; }
    friend constexpr bool operator==(const polar_coor& a, const polar_coor& b) {
        return a.x == b.x && a.y == b.y;
    }
};
