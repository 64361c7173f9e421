#include "platform/engine/render/progress_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ProgressBar, ExtentCentredOnTheMidpointAndKeptInside) {
    struct Case {
        float percent;
        engine::Vec2f mid, rate;
        engine::Rectf want;
    } cases[] = {
        {30, {0, 1}, {0, 1}, {0, 0.7f, 1, 0.3f}},  // fills from the top down
        {30, {0, 0}, {1, 0}, {0, 0, 0.3f, 1}},     // from the left edge
        {30, {1, 0}, {1, 0}, {0.7f, 0, 0.3f, 1}},  // from the right edge
        {30, {0, 0}, {0, 1}, {0, 0, 1, 0.3f}},     // from the bottom
        {50, {0.5f, 0.5f}, {1, 1}, {0.25f, 0.25f, 0.5f, 0.5f}},
        {40, {0.5f, 0.5f}, {0.5f, 0}, {0.15f, 0, 0.7f, 1}},  // a partial rate keeps half
        {0, {0, 0}, {1, 0}, {0, 0, 0, 1}},
        {150, {0, 0}, {1, 0}, {0, 0, 1, 1}},  // clamped to 100 %
    };
    for (const Case& c : cases) {
        const engine::Rectf r = engine::progress_bar_fraction(c.percent, c.mid, c.rate);
        EXPECT_NEAR(r.x, c.want.x, 1e-5) << c.percent << " mid " << c.mid.x << "," << c.mid.y;
        EXPECT_NEAR(r.y, c.want.y, 1e-5) << c.percent << " mid " << c.mid.x << "," << c.mid.y;
        EXPECT_NEAR(r.w, c.want.w, 1e-5) << c.percent << " mid " << c.mid.x << "," << c.mid.y;
        EXPECT_NEAR(r.h, c.want.h, 1e-5) << c.percent << " mid " << c.mid.x << "," << c.mid.y;
    }
}

double fan_area(const std::vector<engine::Vec2f>& fan) {
    double area = 0;
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const auto a = fan[0], b = fan[i], c = fan[i + 1];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

TEST(ProgressRadial, SweepsClockwiseFromTwelve) {
    EXPECT_TRUE(engine::progress_radial_fan(0, {0.5f, 0.5f}, false).empty());
    for (float p : {12.5f, 25.0f, 62.5f, 100.0f})  // multiples of 45 degrees
        EXPECT_NEAR(fan_area(engine::progress_radial_fan(p, {0.5f, 0.5f}, false)), p / 100, 1e-4)
            << p;
    // A quarter from the centre is the top-right quarter, reversed the top-left one.
    for (bool reverse : {false, true}) {
        const auto fan = engine::progress_radial_fan(25, {0.5f, 0.5f}, reverse);
        for (const auto& v : fan) {
            EXPECT_GE(v.y, 0.5f - 1e-5);
            if (reverse)
                EXPECT_LE(v.x, 0.5f + 1e-5);
            else
                EXPECT_GE(v.x, 0.5f - 1e-5);
        }
    }
    // Off-centre midpoints keep the swept share of the angle, not of the area.
    EXPECT_NEAR(fan_area(engine::progress_radial_fan(50, {0.25f, 0.5f}, false)), 0.75, 1e-4);
}

}  // namespace
