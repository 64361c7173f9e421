// Drawing into a texture instead of the screen, and reading back what a renderer has drawn
// (screen captures: the pause screen's greyed picture, the share picture, test probes).
#pragma once

#include <string>

#include "platform/engine/core/ref.h"
#include "platform/engine/io/image.h"
#include "platform/engine/render/texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Node;

// Lets go of everything textures and render targets hold on `renderer`; the director calls it
// before it destroys a renderer. Textures make new copies on the next renderer they meet.
void release_gpu_resources(SDL_Renderer* renderer);

// Reads the pixels of the renderer's current target (the screen or a render target) as RGBA.
bool read_renderer_pixels(SDL_Renderer* renderer, Image& out, std::string& error);

// The screen's pixels as a new texture, owned by the returned pointer; null on failure.
RefPtr<Texture> capture_renderer(SDL_Renderer* renderer, std::string& error);

// The last frame the director presented, as a new texture owned by the returned pointer.
RefPtr<Texture> capture_screen(std::string& error);

// A texture that drawing can be sent to. Between begin() and end() everything the renderer
// draws lands in the target; end() copies the result into texture(), which sprites can show.
class RenderTexture : public Ref {
public:
    // A new target owned by the returned pointer; null for a size no texture can have.
    static RefPtr<RenderTexture> make(int width, int height);
    ~RenderTexture() override;

    int width() const { return width_; }
    int height() const { return height_; }
    Texture* texture() const { return texture_; }

    // Sends drawing to the target, cleared to `clear` (straight RGBA). False when the renderer
    // cannot draw into textures; drawing then stays on the screen.
    bool begin(SDL_Renderer* renderer, uint32_t clear_rgba = 0);
    // Puts the previous target back and copies the picture into texture(), straight like every
    // picture: what was drawn with blending comes out as it would have looked on screen, partly
    // transparent parts included. (The target holds premultiplied colour meanwhile, so drawing
    // into it with BlendMode::Opaque suits opaque pictures only.)
    bool end();
    // Draws `node` (and its children) into the texture on the director's renderer: one design
    // point per pixel, the texture's lower-left corner at design point (0, 0). The target is
    // cleared to `clear_rgba` first.
    bool render(Node* node, uint32_t clear_rgba = 0);
    bool save_png(const std::string& path, std::string& error) const;
    // Drops the target made on `renderer` (see release_gpu_resources).
    void forget_renderer(SDL_Renderer* renderer);

private:
    RenderTexture() = default;
    int width_ = 0, height_ = 0;
    RefPtr<Texture> texture_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    SDL_Texture* previous_ = nullptr;
    bool drawing_ = false;
};

}  // namespace engine
