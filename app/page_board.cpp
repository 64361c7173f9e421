// The browser page's test asks where the board of the game on show is. The page's other calls
// live with the engine (platform/web); the board is the game's, so this one lives here.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/play/block_play.h"
#include "game/play/play_view.h"
#include "platform/engine/scene/director.h"

extern "C" {

// The board of the game in play as "x,y,w,h" in the canvas's pixels (y down), empty when no
// game is on show.
EMSCRIPTEN_KEEPALIVE const char* rainfold_page_board() {
    static std::string out;
    out.clear();
    const Block_play* play = Block_play::running();
    if (!play) return out.c_str();
    const Play_view view(*play);
    if (!view.has_board()) return out.c_str();
    const int rows = view.board().rows;
    const engine::Vec2f first = view.cell_point(0, 0), step = view.cell_point(1, 1) - first;
    const engine::Vec2f last = view.cell_point(9, rows - 1);
    const engine::Director& d = engine::Director::shared();
    const engine::Vec2f a = d.design_to_pixel(first - step * 0.5f);
    const engine::Vec2f b = d.design_to_pixel(last + step * 0.5f);
    char box[96];
    std::snprintf(box, sizeof box, "%.1f,%.1f,%.1f,%.1f", std::min(a.x, b.x), std::min(a.y, b.y),
                  std::max(a.x, b.x) - std::min(a.x, b.x), std::max(a.y, b.y) - std::min(a.y, b.y));
    out = box;
    return out.c_str();
}

}  // extern "C"
#endif
