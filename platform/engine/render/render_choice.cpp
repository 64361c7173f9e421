#include "platform/engine/render/render_choice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace engine {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// Whether the machine has a GPU device at all; without one any OpenGL is a software one and
// trying it only costs start-up time. Elsewhere than Linux we cannot tell and ask OpenGL.
bool has_gpu_device() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec);
#else
    return true;
#endif
}

// The GL_RENDERER string of the context an SDL GL renderer made current, or "".
std::string gl_renderer_string(SDL_Renderer* sdl) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl, &info) != 0 || !info.name) return "";
    const std::string name = info.name;
    if (name.rfind("opengl", 0) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = get ? get(kGlRenderer) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

RendererChoice software(SDL_Window* window, const std::string& why) {
    RendererChoice c;
    // Present straight from the window's own framebuffer, not through a GL texture, where the
    // video driver has one. SDL 2's Wayland driver has none: there SDL shows ours through a
    // texture of its own, at a pixel a point (SDL decides once, at the first window surface).
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool plain = !driver || std::string(driver) != "wayland";
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, plain ? "0" : "1");
    c.sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    c.why = plain ? why : why + "; shown through a texture, Wayland windows have no framebuffer";
    if (!c.sdl) {
        c.error = std::string("cannot create the software renderer: ") + SDL_GetError();
        return c;
    }
    c.soft = true;
    c.name = "software";
    return c;
}

std::string driver_names() {
    std::string out = "software";
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name &&
            std::string(info.name) != "software")
            out += std::string(", ") + info.name;
    }
    return out;
}

}  // namespace

bool is_software_gl(const std::string& gl_renderer) {
    std::string lower = gl_renderer;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

RendererChoice choose_renderer(SDL_Window* window, const std::string& forced) {
    if (forced == "software") return software(window, "asked for on the command line");
    if (!forced.empty() && forced != "auto") {
        RendererChoice c;
        const int count = SDL_GetNumRenderDrivers();
        int index = -1;
        for (int i = 0; i < count; ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && forced == info.name)
                index = i;
        }
        if (index < 0) {
            c.error = "no renderer named '" + forced + "' (there are: " + driver_names() + ")";
            return c;
        }
        c.sdl = SDL_CreateRenderer(window, index, SDL_RENDERER_PRESENTVSYNC);
        if (!c.sdl) {
            c.error = "cannot create the " + forced + " renderer: " + SDL_GetError();
            return c;
        }
        c.name = forced;
        c.why = "asked for on the command line";
        const std::string gl = gl_renderer_string(c.sdl);
        if (!gl.empty()) c.why += " (OpenGL: " + gl + ")";
        return c;
    }
    if (!has_gpu_device()) return software(window, "no GPU device on this machine");
    SDL_Renderer* sdl =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) return software(window, std::string("no accelerated renderer: ") + SDL_GetError());
    const std::string gl = gl_renderer_string(sdl);
    if (is_software_gl(gl)) {
        SDL_DestroyRenderer(sdl);
        return software(window, "OpenGL here is " + gl + ", a software rasteriser");
    }
    RendererChoice c;
    c.sdl = sdl;
    SDL_RendererInfo info;
    c.name = SDL_GetRendererInfo(sdl, &info) == 0 && info.name ? info.name : "accelerated";
    c.why = gl.empty() ? "a GPU drives it" : "OpenGL: " + gl;
    return c;
}

}  // namespace engine
