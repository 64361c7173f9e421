/*
 * Turns a draw list into SDL geometry calls. The vertices are converted to pixels up front into
 * flat arrays, and the batches then draw in list order, picking their vertices by index. SDL keeps
 * the clip rectangle from one call to the next, so clear drops it, and render tracks it and leaves
 * it at `within`. The conversion of clips is a free function because the software renderer cuts
 * with it too.
 */
#include "platform/engine/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/render/texture.h"

namespace engine {

// render hands SDL the byte array as SDL_Color with a stride of 4, which fits only at this size.
static_assert(sizeof(SDL_Color) == 4, "four bytes of colour per vertex");

static SDL_BlendMode sdl_blend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Alpha:
            return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Modulate:
            return SDL_BLENDMODE_MOD;
        case BlendMode::Opaque:
            return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

ClipPixels clip_to_pixels(const Rectf& clip, const ViewTransform& view) {
    const float x0 = (clip.x - view.origin.x) * view.scale;
    const float x1 = (clip.right() - view.origin.x) * view.scale;
    // The y axis turns over here, so the clip's top gives the smaller y: with height 600, scale 2
    // and origin 0, a clip from y 100 to 200 becomes rows 200 to 400.
    const float y0 = view.pixel_height - (clip.top() - view.origin.y) * view.scale;
    const float y1 = view.pixel_height - (clip.y - view.origin.y) * view.scale;
    ClipPixels r;
    r.x0 = static_cast<int>(std::lround(x0));
    r.y0 = static_cast<int>(std::lround(y0));
    // A clip of negative size becomes an empty one, never a negative width.
    r.x1 = std::max(r.x0, static_cast<int>(std::lround(x1)));
    r.y1 = std::max(r.y0, static_cast<int>(std::lround(y1)));
    return r;
}

void Renderer::clear(Color4b color) {
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_RenderClear(sdl_);
}

void Renderer::render(const DrawList& list, const ViewTransform& view, const SDL_Rect* within) {
    draw_calls_ = 0;
    const std::vector<Vertex>& vertices = list.vertices();
    if (vertices.empty()) return;
    // Design points to pixels once for the whole list; the scratch arrays keep their storage.
    xy_.resize(vertices.size() * 2);
    colors_.resize(vertices.size() * 4);
    uv_.resize(vertices.size() * 2);
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        xy_[2 * i] = (v.x - view.origin.x) * view.scale;
        xy_[2 * i + 1] = view.pixel_height - (v.y - view.origin.y) * view.scale;
        colors_[4 * i] = v.r;
        colors_[4 * i + 1] = v.g;
        colors_[4 * i + 2] = v.b;
        colors_[4 * i + 3] = v.a;
        uv_[2 * i] = v.u;
        uv_[2 * i + 1] = v.v;
    }
    // True while SDL holds a batch's own clip, so an unclipped batch resets it only when needed.
    // Batches skipped below leave the flag matching what SDL holds.
    bool clip_on = false;
    if (within) SDL_RenderSetClipRect(sdl_, within);
    for (const DrawBatch& batch : list.batches()) {
        if (batch.index_count == 0) continue;
        if (batch.clipped) {
            const ClipPixels c = clip_to_pixels(batch.clip, view);
            SDL_Rect r{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
            if (within && !SDL_IntersectRect(&r, within, &r)) continue;
            if (r.w == 0 || r.h == 0) continue;  // an empty clip shows nothing
            SDL_RenderSetClipRect(sdl_, &r);
            clip_on = true;
        } else if (clip_on) {
            SDL_RenderSetClipRect(sdl_, within);
            clip_on = false;
        }
        SDL_Texture* texture = nullptr;
        if (batch.texture) {
            texture = batch.texture->sdl_texture(sdl_);
            if (!texture) continue;
            // SDL takes the blend mode of textured geometry from the texture, and that of plain
            // geometry from the renderer.
            SDL_SetTextureBlendMode(texture, sdl_blend(batch.blend));
        } else {
            SDL_SetRenderDrawBlendMode(sdl_, sdl_blend(batch.blend));
        }
        // Indices count from the start of the whole vertex array, so only the index pointer moves
        // from batch to batch.
        SDL_RenderGeometryRaw(sdl_, texture, xy_.data(), 2 * sizeof(float),
                              reinterpret_cast<const SDL_Color*>(colors_.data()), 4, uv_.data(),
                              2 * sizeof(float), static_cast<int>(vertices.size()),
                              list.indices().data() + batch.first_index,
                              static_cast<int>(batch.index_count), sizeof(uint32_t));
        ++draw_calls_;
    }
    if (clip_on) SDL_RenderSetClipRect(sdl_, within);
}

}  // namespace engine
