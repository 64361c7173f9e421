/*
 * Turns an SVG file into a list of named frames and draws any one of them into straight RGBA
 * pixels. The constructor reads the path twice: pugixml gives the groups and their placement
 * attributes, then librsvg loads the handle that render draws from. A problem throws before the
 * object exists, so a finished one has both sides within 1 to 8192 and unique frame names. render
 * changes no member, so frames can be drawn in any order and at several scales.
 */
#include "tools/assetc/svg_frames.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace assetc {
namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw std::runtime_error(path + ": " + what);
}

// A missing attribute arrives as empty text and ends in the same error as a malformed one. Text
// after the fourth number is not looked at.
Rect parse_rect(const std::string& path, const std::string& id, const char* text) {
    std::istringstream in(text ? text : "");
    Rect r;
    if (!(in >> r.x >> r.y >> r.w >> r.h) || r.empty()) {
        fail(path, "frame " + id + " needs data-rect=\"x y w h\" with a positive size");
    }
    return r;
}

}  // namespace

SvgDocument::SvgDocument(const std::string& path) : path_(path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) fail(path, "not readable as XML");
    pugi::xml_node root = doc.child("svg");
    if (!root) fail(path, "has no <svg> root");
    width_ = root.attribute("width").as_int();
    height_ = root.attribute("height").as_int();
    // A missing attribute reads as 0, so it is refused here too.
    if (width_ <= 0 || height_ <= 0 || width_ > 8192 || height_ > 8192) {
        fail(path, "needs whole-pixel width and height on <svg>");
    }
    std::set<std::string> seen;
    for (pugi::xml_node g : root.children("g")) {
        std::string id = g.attribute("id").value();
        if (id.empty()) continue;
        // render finds a group by its id alone, so two frames of one name could not be told apart.
        if (!seen.insert(id).second) fail(path, "frame " + id + " appears twice");
        FrameSource f;
        f.name = id;
        std::string place = g.attribute("data-place").value();
        if (place.empty()) place = "screen";
        // "panel:p6-05.png" becomes place "panel" and panel "p6-05.png"; 6 is the length of the
        // prefix.
        if (place.rfind("panel:", 0) == 0) {
            f.panel = place.substr(6);
            place = "panel";
        }
        if (place != "screen" && place != "panel" && place != "board" && place != "canvas" &&
            place != "exact") {
            fail(path, "frame " + id + " has an unknown data-place \"" + place + "\"");
        }
        f.place = place;
        if (place == "exact") f.rect = parse_rect(path, id, g.attribute("data-rect").value());
        frames_.push_back(f);
    }
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!h) {
        std::string msg = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        fail(path, "librsvg cannot load it: " + msg);
    }
    // Stored last: when the constructor throws, the destructor does not run, so nothing may be
    // owned before this point.
    handle_ = h;
}

SvgDocument::~SvgDocument() {
    if (handle_) g_object_unref(static_cast<RsvgHandle*>(handle_));
}

Image SvgDocument::render(const FrameSource& frame, double scale) const {
    const int width = static_cast<int>(std::lround(width_ * scale));
    const int height = static_cast<int>(std::lround(height_ * scale));
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        fail(path_, "cannot render frame " + frame.name + " at that scale");
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // librsvg fits the whole document to this viewport, so the group keeps its place on the canvas
    // and is scaled as vectors, not as pixels.
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* err = nullptr;
    std::string id = "#" + frame.name;
    gboolean ok = rsvg_handle_render_layer(static_cast<RsvgHandle*>(handle_), cr, id.c_str(),
                                           &viewport, &err);
    cairo_destroy(cr);
    if (!ok) {
        std::string msg = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        cairo_surface_destroy(surface);
        fail(path_, "cannot render frame " + frame.name + ": " + msg);
    }
    cairo_surface_flush(surface);
    // Cairo keeps premultiplied native-endian ARGB; the sheets hold straight RGBA.
    Image img(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows lie stride bytes apart, which may be more than width * 4.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t px = row[x];
            unsigned a = px >> 24;
            std::uint8_t* out = img.at(x, y);
            // Also keeps the division below from dividing by zero.
            if (a == 0) continue;
            auto unpremul = [a](unsigned c) {
                // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 =
                // 128.
                return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
            };
            out[0] = unpremul((px >> 16) & 0xff);
            out[1] = unpremul((px >> 8) & 0xff);
            out[2] = unpremul(px & 0xff);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return img;
}

}  // namespace assetc
