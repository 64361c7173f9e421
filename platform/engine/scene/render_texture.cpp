/*
 * Draws nodes into an off-screen GPU target and reads the result back into an ordinary texture,
 * and takes pictures of the screen. begin() redirects the SDL renderer to the target, drawing
 * follows, and end() reads the pixels, restores the former target and stores the picture with
 * straight alpha. The picture lives in main memory apart from the target, so it survives the loss
 * of a renderer. A list of live objects lets all their targets be dropped before a renderer goes
 * away.
 */
#include "platform/engine/scene/render_texture.h"

#include <SDL.h>

#include "platform/engine/core/log.h"
#include "platform/engine/render/draw_list.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/node.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
// Plain pointers that own nothing: make() adds an object and its destructor takes it out.
std::vector<RenderTexture*>& live_targets() {
    static std::vector<RenderTexture*> all;
    return all;
}
}  // namespace

// Must run while the renderer still exists, because a drawing in progress is ended here, which
// reads its pixels back.
void release_gpu_resources(SDL_Renderer* renderer) {
    for (RenderTexture* rt : live_targets()) rt->forget_renderer(renderer);
    Texture::forget_renderer(renderer);
}

// Drops only the GPU side. The finished picture stays, and the next begin() makes a new target.
void RenderTexture::forget_renderer(SDL_Renderer* renderer) {
    if (renderer_ != renderer) return;
    if (drawing_) end();
    if (target_) SDL_DestroyTexture(target_);
    target_ = nullptr;
    renderer_ = nullptr;
}

// Reads the current render target, or the window's output if none is set. `out` is emptied first,
// so a failure leaves no stale picture in it.
bool read_renderer_pixels(SDL_Renderer* renderer, Image& out, std::string& error) {
    out = Image{};
    if (!renderer) {
        error = "no renderer";
        return false;
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        error = std::string("cannot read the drawing size: ") + SDL_GetError();
        return false;
    }
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer))
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    Image img;
    img.resize(w, h);
    // Read the whole target whatever viewport or clip is set.
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer, &viewport);
    const SDL_bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    SDL_RenderSetViewport(renderer, nullptr);
    const SDL_Rect all{0, 0, w, h};
    const int rc =
        SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_RGBA32, img.pixels.data(), w * 4);
    SDL_RenderSetViewport(renderer, &viewport);
    // Set again only if clipping was on, since setting a rectangle would switch it on.
    if (clipped) SDL_RenderSetClipRect(renderer, &clip);
    if (rc != 0) {
        error = std::string("cannot read pixels: ") + SDL_GetError();
        return false;
    }
    out = std::move(img);
    return true;
}

namespace {
// Normal blending over a target that starts transparent black leaves every pixel's colour
// multiplied by its alpha: src * a + dst * (1 - a) is the premultiplied "over" once dst holds
// premultiplied colour, while the alpha channel (a + dst_a * (1 - a)) comes out right. Pictures
// are straight everywhere else, so dividing the alpha back out makes the target's picture draw
// exactly as its contents did on screen (instead of darker where it is partly transparent).
void unpremultiply(Image& img) {
    for (size_t i = 0; i + 3 < img.pixels.size(); i += 4) {
        const unsigned a = img.pixels[i + 3];
        if (a == 255) continue;
        for (size_t c = 0; c < 3; ++c) {
            const unsigned v = a == 0 ? 0 : (img.pixels[i + c] * 255u + a / 2) / a;
            img.pixels[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

RefPtr<Texture> texture_from_screen(Image img) {
    // What is on screen is opaque, whatever alpha the target kept.
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return Texture::make(std::move(img), PixelFormat::RGBA8888);
}
}  // namespace

RefPtr<Texture> capture_renderer(SDL_Renderer* renderer, std::string& error) {
    Image img;
    if (!read_renderer_pixels(renderer, img, error)) return nullptr;
    return texture_from_screen(std::move(img));
}

// Asks the Director for the frame instead of reading a given renderer. On failure it returns null,
// as capture_renderer does.
RefPtr<Texture> capture_screen(std::string& error) {
    Image img;
    if (!Director::shared().capture_frame(img, error)) return nullptr;
    return texture_from_screen(std::move(img));
}

// Returns null for a size outside 1 to kMaxImageSide. The texture exists from the start as a blank
// picture; the GPU target waits for the first begin().
RefPtr<RenderTexture> RenderTexture::make(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    Image blank;
    blank.resize(width, height);
    auto rt = RefPtr<RenderTexture>::adopt(new RenderTexture());
    rt->width_ = width;
    rt->height_ = height;
    rt->texture_ = Texture::make(std::move(blank), PixelFormat::RGBA8888);
    live_targets().push_back(rt);
    return rt;
}

RenderTexture::~RenderTexture() {
    auto& all = live_targets();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Ending first gives the renderer its former target back before this one is destroyed.
    if (drawing_) end();
    if (target_) SDL_DestroyTexture(target_);
}

// Returns false, with nothing left to end, if a drawing is already open or SDL refuses the target.
// The clear colour is 0xRRGGBBAA.
bool RenderTexture::begin(SDL_Renderer* renderer, uint32_t clear_rgba) {
    if (!renderer || drawing_) return false;
    // A texture belongs to the renderer that made it and cannot be used with another.
    if (target_ && renderer_ != renderer) {
        SDL_DestroyTexture(target_);
        target_ = nullptr;
    }
    if (!target_) {
        target_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                    width_, height_);
        if (!target_) {
            engine::log_warning("render texture: %s", SDL_GetError());
            return false;
        }
        renderer_ = renderer;
    }
    // Remembered so that drawings into different render textures can nest. They must end in
    // reverse order, and the former target must live until then.
    previous_ = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, target_) != 0) {
        engine::log_warning("render texture: %s", SDL_GetError());
        return false;
    }
    // The target keeps its colours multiplied by their alpha while drawing goes on (see end()),
    // so the clear colour goes in that way too.
    const unsigned a = clear_rgba & 0xff;
    // Example: 0xFF000080 has alpha 128, so red becomes (255 * 128 + 127) / 255 = 128; end() turns
    // it back into 255.
    auto premultiplied = [a](unsigned c) { return static_cast<Uint8>((c * a + 127) / 255); };
    // Without blending, the clear colour replaces the old contents, alpha included.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, premultiplied((clear_rgba >> 24) & 0xff),
                           premultiplied((clear_rgba >> 16) & 0xff),
                           premultiplied((clear_rgba >> 8) & 0xff), static_cast<Uint8>(a));
    SDL_RenderClear(renderer);
    drawing_ = true;
    return true;
}

bool RenderTexture::end() {
    if (!drawing_) return false;
    // Cleared before the read, so that a failure still closes the drawing.
    drawing_ = false;
    Image img;
    std::string error;
    // Has to come before the target is switched back, because the read takes whatever target is
    // current.
    const bool ok = read_renderer_pixels(renderer_, img, error);
    SDL_SetRenderTarget(renderer_, previous_);
    previous_ = nullptr;
    if (!ok) {
        engine::log_warning("render texture: %s", error.c_str());
        return false;
    }
    unpremultiply(img);
    // Reached only after a good read; on failure the texture keeps its earlier picture.
    texture_->update(std::move(img));
    return true;
}

bool RenderTexture::render(Node* node, uint32_t clear_rgba) {
    SDL_Renderer* sdl = Director::shared().sdl_renderer();
    if (!node || !sdl || !begin(sdl, clear_rgba)) return false;
    DrawList list;
    // Starting from a default transform leaves the ancestors' positions out, so the node is placed
    // by its own position within the texture. Colour and opacity cascading from its parent still
    // apply.
    node->visit(list, Affine{});
    Renderer renderer(sdl);
    renderer.render(list, ViewTransform{1, {0, 0}, static_cast<float>(height_)});
    return end();
}

// Writes the picture held in main memory, so no renderer is needed; drawing still open is not in
// it until end().
bool RenderTexture::save_png(const std::string& path, std::string& error) const {
    if (!texture_->has_pixels()) {
        error = path + ": nothing drawn yet";
        return false;
    }
    return engine::save_png(path, texture_->image(), error);
}

}  // namespace engine
