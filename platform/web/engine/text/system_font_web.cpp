// Text with a system font in a browser: the page's canvas draws it with the browser's own
// sans-serif (or monospace) face, so no font file travels with the game.
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine/text/system_font.h"

namespace engine {
namespace {

// clang-format off
// Sizes the text's picture: the widest line by the line height times the lines.
EM_JS(void, measure_page_text, (const char* text, const char* font, int* width, int* height), {
    var c = Module.rainfoldTextCanvas || (Module.rainfoldTextCanvas = document.createElement("canvas"));
    var g = c.getContext("2d");
    g.font = UTF8ToString(font);
    var lines = UTF8ToString(text).split("\n");
    var w = 1;
    for (var i = 0; i < lines.length; i++) w = Math.max(w, Math.ceil(g.measureText(lines[i]).width));
    var px = parseFloat(g.font.match(/([0-9.]+)px/)[1]);
    var line = Math.max(1, Math.round(px * 1.17));
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = line * lines.length;
});

// Draws the lines in white, centred on each other, into `out` (width x height RGBA, straight).
EM_JS(void, draw_page_text, (const char* text, const char* font, int width, int height, int lines_n,
                             unsigned char* out), {
    var c = Module.rainfoldTextCanvas;
    c.width = width;
    c.height = height;
    var g = c.getContext("2d", {willReadFrequently: true});
    g.clearRect(0, 0, width, height);
    g.font = UTF8ToString(font);
    g.fillStyle = "#ffffff";
    g.textAlign = "center";
    g.textBaseline = "middle";
    var lines = UTF8ToString(text).split("\n");
    var line = height / lines_n;
    for (var i = 0; i < lines.length; i++) g.fillText(lines[i], width / 2, line * (i + 0.5));
    HEAPU8.set(g.getImageData(0, 0, width, height).data, out);
});
// clang-format on

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// The font as the canvas names it, without its size: "bold monospace", "sans-serif".
std::string system_font_path(const std::string& font_name) {
    const std::string name = lower(font_name);
    const bool bold = name.find("bold") != std::string::npos;
    const bool mono =
        name.find("mono") != std::string::npos || name.find("courier") != std::string::npos;
    return std::string(bold ? "bold " : "") + (mono ? "monospace" : "sans-serif");
}

bool render_system_text(const std::string& text, const std::string& font_name, float size,
                        Image& out, std::string& error) {
    out = Image{};
    const int points = static_cast<int>(std::lround(std::clamp(size, 1.0f, 512.0f)));
    // CSS order: weight, size, family.
    std::string face = system_font_path(font_name);
    std::string weight;
    if (face.starts_with("bold ")) {
        weight = "bold ";
        face = face.substr(5);
    }
    const std::string font = weight + std::to_string(points) + "px " + face;
    int width = 1, height = 1;
    measure_page_text(text.c_str(), font.c_str(), &width, &height);
    if (width > kMaxImageSide || height > kMaxImageSide) {
        error = "text too large to draw";
        return false;
    }
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    out.resize(width, height);
    draw_page_text(text.c_str(), font.c_str(), width, height, lines, out.pixels.data());
    return true;
}

void close_system_fonts() {}

}  // namespace engine
