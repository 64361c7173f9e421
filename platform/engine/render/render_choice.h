// Which renderer draws the window. SDL's GL and GLES renderers are the right choice where a
// real GPU drives them; where the only OpenGL is a software rasteriser (llvmpipe, softpipe,
// swrast), our own rasteriser costs a fraction of the CPU, drawing into the window's plain
// framebuffer (SDL's framebuffer acceleration off) where the video driver has one, and through
// SDL's texture where it has not (SDL 2's Wayland).
#pragma once

#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

struct RendererChoice {
    SDL_Renderer* sdl = nullptr;  // null when nothing could be made (see error)
    bool soft = false;            // our rasteriser draws the frames; `sdl` is SDL's software one
    std::string name;             // "software", or SDL's name of the renderer: "opengl", ...
    std::string why;              // one line for --verbose
    std::string error;
};

// `forced`: "" or "auto" chooses by what the machine has; "software" is our rasteriser; any
// other name is one of SDL's render drivers ("opengl", "opengles2", ...), used or failed as is.
RendererChoice choose_renderer(SDL_Window* window, const std::string& forced);

// Whether an OpenGL renderer string names a software rasteriser.
bool is_software_gl(const std::string& gl_renderer);

}  // namespace engine
