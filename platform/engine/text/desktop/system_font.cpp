/*
 * Draws text into an RGBA image with SDL_ttf, which is loaded at first use. font_for starts the
 * library, opens each pair of path and size once and keeps the handle in a shared map.
 * render_system_text draws every line to its own surface, then copies them, centred, into one
 * image. close_system_fonts empties the map and stops the library; a later render starts it again.
 */
#include "platform/engine/text/system_font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <type_traits>
#include <vector>

namespace engine {

namespace {
// The font renderer is opened with the first system-font label, not linked: few screens show
// one, and it brings ten libraries of its own to every start. These are the calls we make.
struct Ttf {
    // True only when every pointer below was found. font_for tests it first, so the calls need no
    // null checks of their own.
    bool loaded = false;
    std::string error;
    int (*init)() = nullptr;
    int (*was_init)() = nullptr;
    void (*quit)() = nullptr;
    TTF_Font* (*open_font)(const char*, int) = nullptr;
    void (*close_font)(TTF_Font*) = nullptr;
    int (*line_skip)(const TTF_Font*) = nullptr;
    SDL_Surface* (*render_blended)(TTF_Font*, const char*, SDL_Color) = nullptr;
};

constexpr const char* kTtfLibrary = "libSDL2_ttf-2.0.so.0";
bool g_ttf_started = false;  // the library was opened and started

const Ttf& ttf() {
    // Runs once, and its result is kept even on failure, so a missing library is not searched for
    // again.
    static const Ttf lib = [] {
        Ttf t;
        void* handle = ::dlopen(kTtfLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            t.error = std::string("the font renderer cannot be loaded (") +
                      (why ? why : kTtfLibrary) + ")";
            return t;
        }
        bool all = true;
        // Casts each symbol to the type of the pointer it fills, so the declarations in Ttf must
        // match the library's functions; nothing checks them at load time.
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
            all = all && fn;
        };
        find(t.init, "TTF_Init");
        find(t.was_init, "TTF_WasInit");
        find(t.quit, "TTF_Quit");
        find(t.open_font, "TTF_OpenFont");
        find(t.close_font, "TTF_CloseFont");
        find(t.line_skip, "TTF_FontLineSkip");
        find(t.render_blended, "TTF_RenderUTF8_Blended");
        t.loaded = all;
        if (!all)
            t.error = std::string("the font renderer ") + kTtfLibrary + " lacks a call we need";
        return t;
    }();
    return lib;
}

std::map<std::pair<std::string, int>, TTF_Font*>& open_fonts() {
    static std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    return fonts;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TTF_Font* font_for(const std::string& path, int size, std::string& error) {
    const Ttf& lib = ttf();
    if (!lib.loaded) {
        error = lib.error;
        return nullptr;
    }
    // Covers the first use and also a use after close_system_fonts has stopped the library.
    if (!lib.was_init()) {
        if (lib.init() != 0) {
            error = std::string("cannot start the font renderer: ") + TTF_GetError();
            return nullptr;
        }
        g_ttf_started = true;
        // A restart after closing must not register the exit handler a second time.
        static bool registered = false;
        open_fonts();  // made before the exit handler, so it is still there when that runs
        if (!registered) std::atexit(close_system_fonts);  // fonts close before the program ends
        registered = true;
    }
    // The size is part of the key because a handle is opened at one size.
    auto key = std::make_pair(path, size);
    auto& fonts = open_fonts();
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = lib.open_font(path.c_str(), size);
    if (!font) {
        // TTF_GetError is a macro for SDL_GetError, so it needs no pointer from the loaded
        // library.
        error = path + ": " + TTF_GetError();
        return nullptr;
    }
    fonts.emplace(key, font);
    return font;
}
}  // namespace

std::string system_font_path(const std::string& font_name) {
    if (font_name.size() > 4 && (font_name.ends_with(".ttf") || font_name.ends_with(".otf")) &&
        exists(font_name))
        return font_name;
    // A name that is not an existing font file is matched by the words in it: "Courier Bold" gives
    // DejaVuSansMono-Bold.ttf, and "Arial" gives DejaVuSans.ttf.
    std::string lower = font_name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool bold = lower.find("bold") != std::string::npos;
    const bool mono =
        lower.find("mono") != std::string::npos || lower.find("courier") != std::string::npos;
    const std::string dir = "/usr/share/fonts/truetype/dejavu/";
    if (mono) return dir + (bold ? "DejaVuSansMono-Bold.ttf" : "DejaVuSansMono.ttf");
    return dir + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

bool render_system_text(const std::string& text, const std::string& font_name, float size,
                        Image& out, std::string& error) {
    out = Image{};
    // Clamped before rounding, so a huge size cannot overflow the conversion: 0.4 becomes 1, 12.5
    // becomes 13 and 9000 becomes 512.
    const int points = static_cast<int>(std::lround(std::clamp(size, 1.0f, 512.0f)));
    TTF_Font* font = font_for(system_font_path(font_name), points, error);
    if (!font) return false;
    const int line_height = std::max(1, ttf().line_skip(font));

    std::vector<std::string> lines;
    size_t start = 0;
    // Keeps empty lines: "a\n\nb" gives three entries. Empty text gives one empty line, so the
    // image is still one line high.
    for (;;) {
        const size_t nl = text.find('\n', start);
        lines.push_back(
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // Holds one entry per line, null for an empty one, so that the index gives the line's vertical
    // place. The surfaces belong to this function, and each return below frees them.
    std::vector<SDL_Surface*> drawn;
    int width = 1;
    for (const std::string& line : lines) {
        SDL_Surface* s = nullptr;
        if (!line.empty()) {
            SDL_Surface* raw =
                ttf().render_blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
            if (!raw) {
                error = std::string("cannot draw text: ") + TTF_GetError();
                for (SDL_Surface* d : drawn) SDL_FreeSurface(d);
                return false;
            }
            // The copy below moves four bytes per pixel in R, G, B, A order, so the surface must
            // be in exactly that format.
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
            if (!s) {
                error = std::string("cannot convert text: ") + SDL_GetError();
                for (SDL_Surface* d : drawn) SDL_FreeSurface(d);
                return false;
            }
            width = std::max(width, s->w);
        }
        drawn.push_back(s);
    }
    // Tested before the image is resized, so an oversized one is never allocated.
    if (width > kMaxImageSide || line_height * static_cast<int>(lines.size()) > kMaxImageSide) {
        for (SDL_Surface* d : drawn) SDL_FreeSurface(d);
        error = "text too large to draw";
        return false;
    }
    out.resize(width, line_height * static_cast<int>(lines.size()));
    for (size_t i = 0; i < drawn.size(); ++i) {
        SDL_Surface* s = drawn[i];
        if (!s) continue;
        // Centres the line: one 60 wide in an image 100 wide starts at 20.
        const int x0 = (width - s->w) / 2;
        const int y0 = static_cast<int>(i) * line_height;
        // A surface can be taller than the line skip, so the second test stops the last line at
        // the image's bottom edge.
        for (int y = 0; y < s->h && y0 + y < out.height; ++y) {
            // Steps by pitch, not by width * 4, because surface rows may be padded.
            const uint8_t* src = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            std::copy(src, src + s->w * 4, out.pixel(x0, y0 + y));
        }
        SDL_FreeSurface(s);
    }
    return true;
}

void close_system_fonts() {
    if (!g_ttf_started) return;  // never opened: nothing to close, nothing to load for it
    const Ttf& lib = ttf();
    // Fonts must be closed while the library still runs, so quit comes last.
    for (auto& [key, font] : open_fonts()) lib.close_font(font);
    open_fonts().clear();
    if (lib.was_init()) lib.quit();
}

}  // namespace engine
