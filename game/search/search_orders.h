// Orderings shared by the route search and the placement planner.
#pragma once

#include "game/model/polar_coor.h"

// Positions by x + 30 * y: lowest row first, then lowest column.
struct setCMPpolar {
    static int key(const polar_coor& p) { return p.x + 30 * p.y; }
    bool operator()(const polar_coor& a, const polar_coor& b) const { return key(a) < key(b); }
};
