// How the play screen fits the phone it is shown on. Its board and control column are drawn
// side by side for a view at least as wide as the reference phone's (720 points, 9:16). A taller
// phone shows less width than that: there the screen is built for a view 720 points wide and as
// tall as the phone's shape makes it, and the whole layer is shown scaled down, so the board
// stays whole beside the column, every control keeps its size against the board, and the safe
// area (notch, home indicator) stays clear.
#pragma once

#include "framework/qv_layout.h"

namespace engine {
class Node;
}

struct Play_fit {
    float scale = 1;       // layer points to screen points
    engine::Vec2f offset;  // where the layer's origin lands on the screen
    qv::ViewFacts view;    // the view the layer is built for, in layer points
    bool scaled() const { return scale != 1; }
    // Centre of the view the layer is built for.
    engine::Vec2f centre() const { return view.origin + view.view * 0.5f; }
};

// The narrowest visible width, in design points, the side-by-side screen is drawn for.
constexpr float kPlayWidth = 720;

// For the view on show (its safe part); the plain view, unscaled, where it is wide enough.
Play_fit play_fit(const qv::ViewFacts& screen);

// The full-screen pictures behind the board and the column, drawn for a 1280-point-tall view,
// made to reach the top and bottom of a taller one; the board's well and frame end one row
// above the board's top, where an entering piece shows, when the view leaves more room there.
// Does nothing for an unscaled fit.
void fit_play_backdrops(const Play_fit& fit, engine::Node* sky, engine::Node* well,
                        engine::Node* column, engine::Node* frame, float board_top);
