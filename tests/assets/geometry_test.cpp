// The sizes and shapes the game code relies on: 50-point cells drawn from one
// texture, the 183 x 171 level buttons, frames without margin where the code
// places them itself, and the suggestion ghosts, which the board painter anchors,
// offsets and turns (clockwise for positive angles) so that they must cover
// exactly the cells of the suggested piece.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/assets/built_assets.h"

namespace {

using Cell = std::pair<int, int>;  // (column, row)

std::string two(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

const built::Frame& frame(const std::string& name) {
    const built::Sheet* s = built::sheet_of(name);
    if (!s) {
        ADD_FAILURE() << "no frame " << name;
        static built::Frame none;
        return none;
    }
    return s->frames.at(name);
}

TEST(AssetGeometry, CellsAreFiftyPointsFromTheBoardTexture) {
    const built::Sheet* board = built::sheet_of("p14-08.png");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->path, built::asset_dir() + "/image/game_block.plist");
    for (int n = 8; n <= 15; ++n) {
        std::string name = "p14-" + two(n) + ".png";
        SCOPED_TRACE(name);
        ASSERT_EQ(built::sheet_of(name), board);
        const built::Frame& f = frame(name);
        EXPECT_EQ(f.w, 50);
        EXPECT_EQ(f.h, 50);
        EXPECT_EQ(f.source_w, 50);
        EXPECT_EQ(f.source_h, 50);
    }
    EXPECT_EQ(built::sheet_of("p14-08-00.png"), board);
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(built::sheet_of("p16-0" + std::to_string(n) + "-01.png"), board) << n;
    }
}

TEST(AssetGeometry, LevelButtonsAre183By171) {
    for (const char* name : {"p5-01.png", "p5-02.png"}) {
        const built::Frame& f = frame(name);
        EXPECT_EQ(f.w, 183) << name;
        EXPECT_EQ(f.h, 171) << name;
    }
}

TEST(AssetGeometry, FramesTheCodePlacesItselfHaveNoMargin) {
    std::vector<std::string> names = {"00.png",       "01.png",    "p14-08-00.png",
                                      "p6-12-01.png", "p8-05.png", "p16-01.png"};
    for (int n = 8; n <= 15; ++n) names.push_back("p14-" + two(n) + ".png");
    for (int n = 1; n <= 7; ++n) {
        std::string k = std::to_string(n);
        names.push_back("p14-0" + k + "-01.png");
        names.push_back("p14-0" + k + "-01a.png");
        names.push_back("p15-0" + k + ".png");
        names.push_back("p16-0" + k + "-01.png");
    }
    for (const std::string& name : names) {
        const built::Frame& f = frame(name);
        EXPECT_EQ(f.source_w, f.w) << name;
        EXPECT_EQ(f.source_h, f.h) << name;
        EXPECT_EQ(f.offset_x, 0) << name;
        EXPECT_EQ(f.offset_y, 0) << name;
    }
}

// The piece cell maps: kind, orientation, filled (map column, map row).
struct Shape {
    char kind;
    int rotation;
    std::vector<Cell> cells;
};
const std::vector<Shape> kShapes = {
    {'O', 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, {'I', 0, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
    {'I', 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}}, {'S', 0, {{0, 1}, {1, 1}, {1, 2}, {2, 2}}},
    {'S', 1, {{1, 0}, {0, 1}, {1, 1}, {0, 2}}}, {'Z', 0, {{1, 1}, {2, 1}, {0, 2}, {1, 2}}},
    {'Z', 1, {{0, 0}, {0, 1}, {1, 1}, {1, 2}}}, {'J', 0, {{0, 0}, {1, 0}, {1, 1}, {1, 2}}},
    {'J', 1, {{2, 0}, {0, 1}, {1, 1}, {2, 1}}}, {'J', 2, {{1, 0}, {1, 1}, {1, 2}, {2, 2}}},
    {'J', 3, {{0, 1}, {1, 1}, {2, 1}, {0, 2}}}, {'L', 0, {{1, 0}, {2, 0}, {1, 1}, {1, 2}}},
    {'L', 1, {{0, 1}, {1, 1}, {2, 1}, {2, 2}}}, {'L', 2, {{1, 0}, {1, 1}, {0, 2}, {1, 2}}},
    {'L', 3, {{0, 0}, {0, 1}, {1, 1}, {2, 1}}}, {'T', 0, {{1, 0}, {0, 1}, {1, 1}, {2, 1}}},
    {'T', 1, {{1, 0}, {1, 1}, {2, 1}, {1, 2}}}, {'T', 2, {{0, 1}, {1, 1}, {2, 1}, {1, 2}}},
    {'T', 3, {{1, 0}, {0, 1}, {1, 1}, {1, 2}}},
};

int kind_number(char k) {
    return static_cast<int>(std::string("ITSZJLO").find(k)) + 1;
}

// The board painter's rules for one ghost: its angle a (the node turns by -a
// degrees, positive = clockwise), its anchor and the offset added to its position.
int ghost_angle(char kind, int rotation) {
    int a = 90 * rotation;
    if (kind == 'J' || kind == 'L' || kind == 'T') a += 180;
    if (kind == 'I') a = (a + 90) % 180;
    return a % 360;
}
void ghost_anchor(char kind, double& ax, double& ay, double& ox, double& oy) {
    ax = 0.5, ay = 0.5, ox = 0, oy = 0;  // "unchanged": the sprite's default centre anchor
    switch (kind) {
        case 'I':
            ax = 0.375, ay = 0.5, ox = 75, oy = 75;
            break;
        case 'J':
            ax = 0.25, ay = 0.5, ox = 75, oy = 75;
            break;
        case 'L':
            ax = 0.75, ay = 0.5, ox = 75, oy = 75;
            break;
        case 'S':
        case 'Z':
        case 'T':
            ax = 0.5, ay = 0.25, ox = 75, oy = 75;
            break;
        case 'O':
            ox = 50, oy = 50;
            break;
        default:
            break;
    }
}

// The board cells that the placed ghost image covers: every 50-point cell of
// the image whose centre is drawn, carried through anchor, rotation and position.
std::set<Cell> covered_cells(const std::string& name, char kind, int rotation, Cell at) {
    const built::Sheet* s = built::sheet_of(name);
    if (!s) {
        ADD_FAILURE() << "no frame " << name;
        return {};
    }
    const built::Frame& f = s->frames.at(name);
    const built::Image* tex = built::texture(*s);
    if (!tex) {
        ADD_FAILURE() << "texture of " << name;
        return {};
    }
    built::Image px = built::frame_pixels(*tex, f);
    EXPECT_EQ(f.w % 50, 0) << name;
    EXPECT_EQ(f.h % 50, 0) << name;
    double ax, ay, ox, oy;
    ghost_anchor(kind, ax, ay, ox, oy);
    const double a =
        ghost_angle(kind, rotation) * M_PI / 180.0;  // turned by -a: counter-clockwise by a
    const double origin_x = 1000, origin_y = 2000;   // any board origin will do
    const double pos_x = origin_x + 50 * at.first + ox, pos_y = origin_y + 50 * at.second + oy;
    std::set<Cell> out;
    for (int cy = 0; cy < f.h / 50; ++cy) {
        for (int cx = 0; cx < f.w / 50; ++cx) {
            int img_x = cx * 50 + 25, img_y = cy * 50 + 25;  // image rows run top down
            if (px.alpha(img_x, img_y) < 32) continue;
            // Node space: y up from the bottom edge, relative to the anchor.
            double lx = img_x - ax * f.w, ly = (f.h - img_y) - ay * f.h;
            double wx = pos_x + lx * std::cos(a) - ly * std::sin(a);
            double wy = pos_y + lx * std::sin(a) + ly * std::cos(a);
            out.insert({static_cast<int>(std::floor((wx - origin_x) / 50)),
                        static_cast<int>(std::floor((wy - origin_y) / 50))});
        }
    }
    return out;
}

TEST(AssetGeometry, PlacedGhostsCoverExactlyTheCellsOfThePiece) {
    const Cell at{3, 7};
    for (const Shape& shape : kShapes) {
        std::set<Cell> want;
        for (auto [c, r] : shape.cells) want.insert({at.first + c, at.second + r});
        std::string n = std::to_string(kind_number(shape.kind));
        for (const std::string& name : {"p14-0" + n + "-01.png", "p14-0" + n + "-01a.png"}) {
            EXPECT_EQ(covered_cells(name, shape.kind, shape.rotation, at), want)
                << name << " for " << shape.kind << " in orientation " << shape.rotation;
        }
    }
}

TEST(AssetGeometry, GhostImagesHaveTheirReferenceSizes) {
    const std::vector<std::pair<char, std::pair<int, int>>> sizes = {
        {'I', {200, 50}},  {'O', {100, 100}}, {'T', {150, 100}}, {'S', {150, 100}},
        {'Z', {150, 100}}, {'J', {100, 150}}, {'L', {100, 150}}};
    for (auto [kind, wh] : sizes) {
        std::string name = "p14-0" + std::to_string(kind_number(kind)) + "-01.png";
        const built::Frame& f = frame(name);
        EXPECT_EQ(f.w, wh.first) << name;
        EXPECT_EQ(f.h, wh.second) << name;
    }
}

}  // namespace
