#include "game/play/play_fit.h"

#include <algorithm>

#include "platform/engine/scene/node.h"

namespace {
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

void fit_play_backdrops(const qv::ViewFacts& built, engine::Node* well, engine::Node* column,
                        engine::Node* frame, float board_top) {
    const float bottom = built.origin.y, top = built.origin.y + built.view.y;
    stretch_up(column, bottom, top);
    // The entering piece shows one row above the board; a little more and the well ends there,
    // with the sky above it.
    const float well_top = std::min(top, board_top + 50 + 20);
    stretch_up(well, bottom, well_top);
    stretch_up(frame, bottom, well_top);
}
