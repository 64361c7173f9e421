// A software stand-in for the game's screen, enough to lay frames out as the
// screens do: the visible area of one window shape, frames drawn by their
// recorded positions (the same mapping the game's layout helpers use), bitmap
// font labels, anchors, scale, rotation and tint.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/assetc/sheet_reader.h"

namespace preview {

struct Pt {
    double x = 0, y = 0;
    Pt operator+(Pt o) const { return {x + o.x, y + o.y}; }
    Pt operator-(Pt o) const { return {x - o.x, y - o.y}; }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // straight alpha, top row first
};

struct Frame : assetc::SheetEntry {
    const Picture* texture = nullptr;
    Pt point() const { return {point_x(), point_y()}; }
};

struct Glyph {
    int x = 0, y = 0, w = 0, h = 0, xoffset = 0, yoffset = 0, xadvance = 0;
};
struct Font {
    Picture page;
    int line_height = 0, base = 0;
    std::map<int, Glyph> glyphs;
};

struct Tint {
    unsigned char r = 255, g = 255, b = 255, a = 255;
};

// Everything built: sheets, fonts, pictures. Loading fails loudly.
class Library {
public:
    explicit Library(const std::string& asset_dir);
    const Frame& frame(const std::string& name) const;  // plain name or its "1" twin
    const Font& font(const std::string& name) const;
    const Picture& picture(const std::string& path) const;

private:
    std::string dir_;
    std::map<std::string, Picture> textures_;
    std::map<std::string, Frame> frames_;
    mutable std::map<std::string, Font> fonts_;
    mutable std::map<std::string, Picture> pictures_;
};

// One window shape: the visible part of the 768 x 1280 design area.
struct Shape {
    std::string name;
    double view_w, view_h;
};

// Writes a PNG; false on failure.
bool write_png(const std::string& path, const Picture& pic);
// The pictures side by side at half size on a grey ground, for reviewing one
// screen at every shape at a glance.
Picture side_by_side(const std::vector<const Picture*>& pics);

class Canvas {
public:
    Canvas(const Library& lib, const Shape& shape);

    // Layout helpers as the game has them.
    Pt origin() const { return {ox_, oy_}; }
    double view_w() const { return shape_.view_w; }
    double view_h() const { return shape_.view_h; }
    Pt centre() const { return {384, 640}; }
    Pt pos(Pt sheet) const;                 // sheet point -> screen
    Pt pos_at(double fx, double fy) const;  // fraction of the visible area
    Pt point_of(const std::string& frame) const { return lib_.frame(frame).point(); }
    Pt registered(const std::string& frame) const { return pos(point_of(frame)); }
    Pt a_to_b(const std::string& a, Pt node_a, const std::string& b) const {
        return node_a + (point_of(b) - point_of(a));
    }
    double width_of(const std::string& frame) const { return lib_.frame(frame).w; }
    double height_of(const std::string& frame) const { return lib_.frame(frame).h; }

    // A sprite of the trimmed frame "name" anchored at (ax, ay), turned by
    // `rotation` degrees clockwise.
    void sprite(const std::string& name, Pt at, double scale = 1, Tint tint = {}, double ax = 0.5,
                double ay = 0.5, double rotation = 0);
    // A "png1" node at its registered position; returns that position.
    Pt placed(const std::string& name, Tint tint = {});
    // A plain frame centred on the view with its full source size.
    void centred(const std::string& name);
    // The part of a frame a progress bar shows (extent (1 - rate) + rate * pct along each axis).
    void bar(const std::string& name, Pt at, double percent, Pt midpoint, Pt rate, double ax = 0.5,
             double ay = 0.5, double rotation = 0);
    void label(const std::string& font, const std::string& text, Pt at, double scale = 1,
               Tint tint = {}, double ax = 0.5, double ay = 0.5);
    void fill(Tint colour);                            // a colour layer over the whole view
    void square(Pt centre, double size, Tint colour);  // a plain colour square (page indicators)
    void picture(const std::string& path, Pt centre);  // a single picture file, centred
    double text_width(const std::string& font, const std::string& text) const;

    bool write(const std::string& path) const;
    const Picture& result() const { return out_; }

private:
    struct LocalClip {
        double x0, y0, x1, y1;  // in image units, y up
    };
    void blend(int px, int py, const unsigned char* src, Tint t);
    // Draws a region of a picture with its local point (anchor_x, anchor_y) (pixels,
    // y up) at `at`, scaled and turned clockwise by `rotation` degrees.
    void image(const Picture& pic, int rx, int ry, int w, int h, Pt at, double scale, Tint tint,
               double anchor_x, double anchor_y, double rotation);
    const LocalClip* clip_ = nullptr;
    const Library& lib_;
    Shape shape_;
    double ox_, oy_;
    Picture out_;
};

}  // namespace preview
