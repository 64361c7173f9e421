// Draws a draw list through SDL's 2-D renderer (SDL_RenderGeometry): one call per batch, with
// the batch's texture, blend mode and clip rectangle. Design points map to pixels through the
// director's no-border view.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/render/draw_list.h"

struct SDL_Rect;
struct SDL_Renderer;

namespace engine {

// Design point -> drawable pixel: px = (x - origin.x) * scale, py = height - (y - origin.y) *
// scale.
struct ViewTransform {
    float scale = 1;
    Vec2f origin;  // visible origin in design points
    float pixel_height = 0;
};

// A clip rectangle in design points (y up) as pixels (y down), rounded to the nearest pixel
// edge; x1 and y1 are just past it. Both renderers cut to the same pixels.
struct ClipPixels {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
ClipPixels clip_to_pixels(const Rectf& clip, const ViewTransform& view);

class Renderer {
public:
    explicit Renderer(SDL_Renderer* sdl) : sdl_(sdl) {}
    SDL_Renderer* sdl() const { return sdl_; }

    void clear(Color4b color);
    // `within` (pixels, or null for all): everything is cut to it as well, for a picture drawn
    // again only where it changed.
    void render(const DrawList& list, const ViewTransform& view, const SDL_Rect* within = nullptr);
    int last_draw_calls() const { return draw_calls_; }

private:
    SDL_Renderer* sdl_;
    std::vector<float> xy_;
    std::vector<uint8_t> colors_;  // r, g, b, a per vertex
    std::vector<float> uv_;
    int draw_calls_ = 0;
};

}  // namespace engine
