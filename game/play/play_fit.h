// The play screen's full-screen pictures on a phone taller than the reference one, where the
// screen is built for a taller view and shown scaled down whole (qv::narrow_fit).
#pragma once

#include "framework/qv_layout.h"

namespace engine {
class Node;
}

// The board's well and frame and the control column's glass, drawn for a 1280-point-tall view,
// reach the top and bottom of the taller `built` one; the well and frame end one row above the
// board's top, where an entering piece shows, when the view leaves more room there.
void fit_play_backdrops(const qv::ViewFacts& built, engine::Node* well, engine::Node* column,
                        engine::Node* frame, float board_top);
