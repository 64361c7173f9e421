#include "game/play/play_fit.h"

#include <algorithm>

#include "platform/engine/node.h"

namespace {
constexpr float kDesignHeight = 1280;
constexpr float kDesignCentreY = 640;
constexpr float kColumnLeft = 24;  // the reference phone's view starts here in the design area
// Screen points kept clear beside the built area, so that the board's frame and the control
// column keep off the edges of the narrowest phones as they do on the reference one.
constexpr float kSideClear = 4;

// Stretches a full-screen picture, drawn for the design area's full height and centred on its
// position, so that it runs from `foot` to `top`.
void stretch_up(engine::Node* node, float foot, float top) {
    if (!node) return;
    const float h = node->content_size().y;
    if (h <= 0) return;
    const float k = (top - foot) / h;
    node->set_scale(node->scale_x(), k);
    node->set_position(node->position().x, foot + k * h / 2);
}
}  // namespace

Play_fit play_fit(const qv::ViewFacts& screen) {
    Play_fit fit;
    fit.view = screen;
    engine::Vec2f safe = screen.safe_size, safe_origin = screen.safe_origin;
    if (safe.x <= 0 || safe.y <= 0) {
        safe = screen.view;
        safe_origin = screen.origin;
    }
    if (safe.x >= kPlayWidth || safe.x <= 2 * kSideClear) return fit;
    const float s = (safe.x - 2 * kSideClear) / kPlayWidth;
    // The safe part, less its sides, becomes 720 points wide where the reference phone's view
    // is, and as tall as its shape makes it, centred on the design area's middle like every view.
    const float tall = safe.y / s;
    const engine::Vec2f built_origin{kColumnLeft, kDesignCentreY - tall / 2};
    fit.scale = s;
    fit.offset = safe_origin + engine::Vec2f{kSideClear, 0} - built_origin * s;
    fit.view.safe_size = engine::Vec2f{kPlayWidth, tall};
    fit.view.safe_origin = built_origin;
    fit.view.view = screen.view * (1 / s);
    fit.view.origin = (screen.origin - fit.offset) * (1 / s);
    return fit;
}

void fit_play_backdrops(const Play_fit& fit, engine::Node* sky, engine::Node* well,
                        engine::Node* column, engine::Node* frame, float board_top) {
    if (!fit.scaled()) return;
    const float bottom = fit.view.origin.y, top = fit.view.origin.y + fit.view.view.y;
    if (sky) {
        // The sky covers the view, keeping its shape.
        sky->set_scale(std::max(fit.view.view.x / 768, fit.view.view.y / kDesignHeight));
        sky->set_position(fit.centre());
    }
    stretch_up(column, bottom, top);
    // The entering piece shows one row above the board; a little more and the frame's top
    // closes the well there, with the sky above it.
    const float well_top = std::min(top, board_top + 50 + 20);
    stretch_up(well, bottom, well_top);
    stretch_up(frame, bottom, well_top);
}
