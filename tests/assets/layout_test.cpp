// Frames placed by their registered points must not run into each other or off
// the screen at any of the window shapes the game meets: positions shrink or
// spread with the shape while sizes stay, so a layout that fits the reference
// phone can still collide on a 3:4 tablet or a tall phone. The screens drawn for
// the reference phone's width are built 720 points wide on a narrower phone and
// shown scaled down whole (qv::narrow_fit): they are checked in the view they are
// built for there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/assets/built_assets.h"

namespace {

struct Shape {
    const char* name;
    double view_w, view_h;  // visible part of the 768 x 1280 design area
    double pos_w = 0;       // the width sheet positions spread over, centred; 0: the view's
    double placing_w() const { return pos_w > 0 ? pos_w : view_w; }
};
const Shape kShapes[] = {{"9:16", 720, 1280}, {"3:5", 768, 1280}, {"3:4", 768, 1024}};
// Today's phones, narrower than the reference one.
const Shape kTallShapes[] = {{"9:19.5", 1280 * 9 / 19.5, 1280}, {"9:22", 1280 * 9 / 22.0, 1280}};

// The view a screen fitted to views narrower than `width` is built for on a screen of shape `s`,
// and the scale it is shown at: narrower, `width` points less a few kept clear on each side are
// the sheets' width.
Shape built_for(const Shape& s, double width, double& scale) {
    scale = 1;
    if (s.view_w >= width) return s;
    scale = (s.view_w - 2 * 4) / width;
    return {s.name, s.view_w / scale, s.view_h / scale, width};
}

struct Box {
    std::string frame;
    double x0, y0, x1, y1;
};

// The frame's solid part (alpha of at least one half; soft shadows do not count),
// placed where the game puts its trimmed twin on a screen of the given shape:
// at its registered point, or, for the parts of a panel, at the panel's place
// plus their unscaled distance to it.
Box placed_box(const std::string& name, const Shape& s, const std::string& panel = "") {
    const built::Sheet* sheet = built::sheet_of(name);
    EXPECT_NE(sheet, nullptr) << name;
    if (!sheet) return {name, 0, 0, 0, 0};
    const built::Frame& f = sheet->frames.at(name);
    const built::Image* tex = built::texture(*sheet);
    EXPECT_TRUE(tex);
    if (!tex) return {name, 0, 0, 0, 0};
    built::Image px = built::frame_pixels(*tex, f);
    int x0 = f.w, y0 = f.h, x1 = -1, y1 = -1;
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            if (px.alpha(x, y) < 128) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    const double ox = (768 - s.placing_w()) / 2, oy = (1280 - s.view_h) / 2;
    const built::Frame& anchor = panel.empty() ? f : built::sheet_of(panel)->frames.at(panel);
    const double cx = ox + (built::Sheet::point_x(anchor) - 24) * s.placing_w() / 720 +
                      (built::Sheet::point_x(f) - built::Sheet::point_x(anchor));
    const double cy = oy + built::Sheet::point_y(anchor) * s.view_h / 1024 +
                      (built::Sheet::point_y(f) - built::Sheet::point_y(anchor));
    // image rows run top down; the screen's y runs up
    return {name, cx - f.w / 2.0 + x0, cy + f.h / 2.0 - (y1 + 1), cx - f.w / 2.0 + x1 + 1,
            cy + f.h / 2.0 - y0};
}

struct Check {
    std::string panel;  // the frames are parts of this panel
    double margin = 0;  // points every frame keeps from the window's edges, on the screen
    // At the tall phones' shapes too, where a view narrower than this is built this wide.
    double fitted = 0;
};

void expect_apart_and_on_screen(const std::vector<std::string>& frames, const Check& check = {}) {
    std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
    if (check.fitted > 0)
        shapes.insert(shapes.end(), std::begin(kTallShapes), std::end(kTallShapes));
    const std::string& panel = check.panel;
    for (const Shape& shown : shapes) {
        SCOPED_TRACE(shown.name);
        double scale = 1;
        const Shape s = check.fitted > 0 ? built_for(shown, check.fitted, scale) : shown;
        const double margin_built = check.margin / scale;
        const double ox = (768 - s.view_w) / 2, oy = (1280 - s.view_h) / 2;
        std::vector<Box> boxes;
        for (const std::string& f : frames) boxes.push_back(placed_box(f, s, panel));
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& a = boxes[i];
            const double m = margin_built;
            EXPECT_GE(a.x0, ox + m) << a.frame << " leaves the screen on the left";
            EXPECT_LE(a.x1, ox + s.view_w - m) << a.frame << " leaves the screen on the right";
            EXPECT_GE(a.y0, oy + m) << a.frame << " leaves the screen at the bottom";
            EXPECT_LE(a.y1, oy + s.view_h - m) << a.frame << " leaves the screen at the top";
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& b = boxes[j];
                bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                EXPECT_TRUE(apart) << a.frame << " runs into " << b.frame;
            }
        }
    }
}

TEST(AssetLayout, TitleScreenPartsStayApart) {
    expect_apart_and_on_screen({"p1-02.png", "p1-03.png", "p1-04.png", "p1-05.png", "p1-06.png",
                                "p1-07.png", "p1-08.png", "p1-09.png", "p1-11.png", "p1-12.png"},
                               {.fitted = 560});
}

TEST(AssetLayout, PlayScreenControlsStayApartForEveryType) {
    for (const char* corner : {"p6-07.png", "p6-17.png"}) {
        for (const char* caption : {"p6-18.png", "p6-19.png", "p6-20.png", "p6-21.png"}) {
            // A thumb's controls never touch the window's edge.
            expect_apart_and_on_screen(
                {corner, caption, "p6-05.png", "p6-06.png", "p6-08.png", "p6-09.png", "p6-10.png",
                 "p6-11.png", "p6-12.png", "p6-14.png", "p6-15.png", "p6-16.png"},
                {.margin = 6, .fitted = 720});
        }
    }
}

TEST(AssetLayout, PackAndLevelScreenTopBarsStayApart) {
    for (const char* backdrop : {"p2-01.png", "p3-01.png", "p4-01.png"}) {
        expect_apart_and_on_screen({backdrop, "p2-02.png", "p2-03.png", "p2-04.png"},
                                   {.fitted = 720});
    }
    expect_apart_and_on_screen({"p2-05.png", "p2-06.png", "p2-07.png", "p2-08.png", "p2-02.png",
                                "p2-03.png", "p2-04.png", "p2-01.png"},
                               {.fitted = 720});
    expect_apart_and_on_screen(
        {"p3-06.png", "p3-07.png", "p3-08.png", "p2-02.png", "p2-03.png", "p2-04.png"},
        {.fitted = 720});
}

TEST(AssetLayout, StoreAndTopScoreHeadersStayApart) {
    expect_apart_and_on_screen({"p12-01.png", "p12-02.png", "p2-04.png"}, {.fitted = 720});
    expect_apart_and_on_screen({"p18-02.png", "p18-03.png"}, {.fitted = 720});
}

TEST(AssetLayout, OverlayPartsStayApartInsideTheScreen) {
    const std::string result = "p8-01.png";
    // The result and lost overlays belong to the play screen and are fitted with it.
    expect_apart_and_on_screen({"p8-02.png", "p8-03.png", "p8-04.png", "p8-06.png", "p8-07.png",
                                "p8-08.png", "p8-09.png", "p8-10.png", "p8-11.png"},
                               {.panel = result, .fitted = 720});
    expect_apart_and_on_screen({"p8-12.png", "p8-03.png", "p8-04.png", "p8-06.png", "p8-13.png",
                                "p8-08.png", "p8-09.png", "p8-10.png", "p8-11.png"},
                               {.panel = result, .fitted = 720});
    expect_apart_and_on_screen(
        {"p17-01.png", "p17-02.png", "p17-03.png", "p17-04.png", "p17-05.png", "p17-06.png"},
        {.panel = result, .fitted = 720});
    expect_apart_and_on_screen({"p8-01.png"}, {.fitted = 720});
    expect_apart_and_on_screen({"p7-02.png", "p7-03.png", "p7-04.png", "p7-06.png", "p7-07.png"},
                               {.panel = "p7-01.png"});
    expect_apart_and_on_screen({"p7-01.png"});
    expect_apart_and_on_screen(
        {"p12-03.png", "p12-04.png", "p12-05.png", "p12-06.png", "p12-07.png"},
        {.panel = "p12-01.png", .fitted = 720});
}

}  // namespace
