/*
 * Composes preview pictures in software from built sheets, bitmap fonts and loose pictures.
 * Library reads all sheets when constructed, but loads a font or picture on first request and then
 * keeps it. Canvas works in design coordinates with y up and flips them only on reaching the
 * output rows. Sprites, bars, labels and pictures all end in Canvas::image, which walks the output
 * pixels, maps each back into the source, samples it and blends it in; fill and square blend
 * directly. There is no depth, so the order of calls decides what covers what.
 */
#include "tools/preview/canvas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "tools/assetc/picture_read.h"

namespace fs = std::filesystem;

namespace preview {
namespace {

Picture load_png(const std::string& path) {
    Picture p;
    if (!assetc::read_picture_rgba(path, p.width, p.height, p.rgba))
        throw std::runtime_error(path + ": cannot decode");
    return p;
}

}  // namespace

Library::Library(const std::string& asset_dir) : dir_(asset_dir) {
    std::vector<fs::path> plists;
    for (const auto& e : fs::directory_iterator(fs::path(asset_dir) / "image")) {
        if (e.path().extension() == ".plist") plists.push_back(e.path());
    }
    // Directory order is unspecified. Sorting makes the result repeatable when two sheets hold the
    // same frame name: the later sheet wins.
    std::sort(plists.begin(), plists.end());
    if (plists.empty())
        throw std::runtime_error(asset_dir + "/image: no sheets (build the assets first)");
    for (const fs::path& p : plists) {
        assetc::SheetFile sheet;
        std::string problem;
        if (!assetc::read_sheet(p.string(), sheet, problem))
            throw std::runtime_error(p.string() + " " + problem);
        fs::path tex = p.parent_path() / sheet.texture_file;
        // Frames keep a pointer to this element, so textures_ must be a container whose elements
        // stay put while more are added.
        Picture& pic = textures_[tex.string()] = load_png(tex.string());
        for (const auto& [name, entry] : sheet.frames) {
            Frame f;
            static_cast<assetc::SheetEntry&>(f) = entry;
            f.texture = &pic;
            frames_[name] = f;
        }
    }
}

// The exact name is tried first; failing that, one trailing '1' is dropped, so "star.png1" finds
// "star.png" if it has no frame of its own.
const Frame& Library::frame(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end() && !name.empty() && name.back() == '1')
        it = frames_.find(name.substr(0, name.size() - 1));
    if (it == frames_.end()) throw std::runtime_error("no frame " + name);
    return it->second;
}

// A failed load throws before anything is stored, so the next request for that path tries again.
const Picture& Library::picture(const std::string& path) const {
    auto it = pictures_.find(path);
    if (it == pictures_.end()) it = pictures_.emplace(path, load_png(dir_ + "/" + path)).first;
    return it->second;
}

// The font enters the cache only after the whole file has been read. A missing number comes back
// from field as empty text, on which std::stoi throws, so a half-read font is not kept.
const Font& Library::font(const std::string& name) const {
    auto it = fonts_.find(name);
    if (it != fonts_.end()) return it->second;
    fs::path path = fs::path(dir_) / name;
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path.string() + ": cannot read");
    Font font;
    std::string line;
    // The space before the key and the equals sign after it make the match whole: "x" does not
    // find "xoffset=". In "char id=65 x=10 y=3" the key "x" yields "10". Quoted values may contain
    // spaces, and the last value on a line runs to its end.
    auto field = [](const std::string& l, const std::string& key) {
        auto p = l.find(" " + key + "=");
        if (p == std::string::npos) return std::string();
        p += key.size() + 2;
        if (l[p] == '"') return l.substr(p + 1, l.find('"', p + 1) - p - 1);
        return l.substr(p, l.find(' ', p) - p);
    };
    while (std::getline(in, line)) {
        if (line.rfind("common", 0) == 0) {
            font.line_height = std::stoi(field(line, "lineHeight"));
            font.base = std::stoi(field(line, "base"));
        } else if (line.rfind("page", 0) == 0) {
            font.page = load_png((path.parent_path() / field(line, "file")).string());
        } else if (line.rfind("char ", 0) == 0) {
            // The space in the "char " test keeps out the "chars count=" line, which describes no
            // glyph.
            Glyph g;
            g.x = std::stoi(field(line, "x"));
            g.y = std::stoi(field(line, "y"));
            g.w = std::stoi(field(line, "width"));
            g.h = std::stoi(field(line, "height"));
            g.xoffset = std::stoi(field(line, "xoffset"));
            g.yoffset = std::stoi(field(line, "yoffset"));
            g.xadvance = std::stoi(field(line, "xadvance"));
            font.glyphs[std::stoi(field(line, "id"))] = g;
        }
    }
    return fonts_.emplace(name, std::move(font)).first->second;
}

// Centres the visible area on the 768 x 1280 design canvas: a 720 x 1280 view gives ox_ = 24 and
// oy_ = 0. A view wider than 768 gives a negative ox_, so it shows more than the design canvas.
Canvas::Canvas(const Library& lib, const Shape& shape) : lib_(lib), shape_(shape) {
    ox_ = (768 - shape.view_w) / 2;
    oy_ = (1280 - shape.view_h) / 2;
    out_.width = static_cast<int>(shape.view_w);
    out_.height = static_cast<int>(shape.view_h);
    out_.rgba.assign(static_cast<size_t>(out_.width) * out_.height * 4, 0);
    // Starts as opaque black. blend writes only the three colour bytes, so this alpha stays 255.
    for (size_t i = 3; i < out_.rgba.size(); i += 4) out_.rgba[i] = 255;
}

// Each axis stretches on its own. For a 720 x 1280 view, (384, 512) becomes (24 + 360, 512 * 1.25)
// = (384, 640).
Pt Canvas::pos(Pt s) const {
    // The sheet's content rectangle (24, 0, 720, 1024) onto the visible area.
    return {ox_ + (s.x - 24) * shape_.view_w / 720, oy_ + s.y * shape_.view_h / 1024};
}

// Takes fractions of the visible area: (0, 0) is its bottom-left corner, (1, 1) its top-right.
Pt Canvas::pos_at(double fx, double fy) const {
    return {ox_ + fx * shape_.view_w, oy_ + fy * shape_.view_h};
}

// The tint multiplies both colour and alpha, so 255 leaves a channel as it is. px and py must lie
// inside the output, since they are not checked here. Source 200 at alpha 128 over 100 gives about
// 150.
void Canvas::blend(int px, int py, const unsigned char* s, Tint t) {
    unsigned char* d = &out_.rgba[(static_cast<size_t>(py) * out_.width + px) * 4];
    double a = s[3] / 255.0 * t.a / 255.0;
    if (a <= 0) return;
    const unsigned char tint[3] = {t.r, t.g, t.b};
    for (int c = 0; c < 3; ++c) {
        double v = s[c] * tint[c] / 255.0;
        d[c] = static_cast<unsigned char>(std::lround(v * a + d[c] * (1 - a)));
    }
}

namespace {

// Bilinear sample of a picture region; out-of-region texels are transparent.
void sample(const Picture& p, int rx, int ry, int rw, int rh, double u, double v,
            unsigned char out[4]) {
    // Texel centres lie at half units, so u = 0.5 hits the first texel exactly and u = 1 mixes the
    // first two equally.
    double fx = u - 0.5, fy = v - 0.5;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    double tx = fx - x0, ty = fy - y0;
    double acc[4] = {0, 0, 0, 0};
    double wsum_colour = 0;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            int x = x0 + i, y = y0 + j;
            double w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
            // Limiting reads to the region keeps neighbouring frames of the sheet from bleeding
            // in. The lost weight lowers the alpha, which softens the edge.
            if (x < 0 || y < 0 || x >= rw || y >= rh) continue;
            const unsigned char* s = &p.rgba[(static_cast<size_t>(ry + y) * p.width + rx + x) * 4];
            // Colour is weighted by alpha so that hidden colours of transparent texels do not tint
            // the edge. Halfway between opaque 255 and transparent 0, the colour stays 255 and
            // only alpha drops to 128.
            double a = s[3] / 255.0 * w;
            for (int c = 0; c < 3; ++c) acc[c] += s[c] * a;
            acc[3] += a;
            wsum_colour += a;
        }
    }
    for (int c = 0; c < 3; ++c)
        out[c] =
            static_cast<unsigned char>(wsum_colour > 0 ? std::lround(acc[c] / wsum_colour) : 0);
    out[3] = static_cast<unsigned char>(std::lround(std::min(1.0, acc[3]) * 255));
}

}  // namespace

// Puts the anchor, given in image pixels from the bottom-left corner, at the point `at`. Positive
// rotation turns clockwise. Going from output pixels back to the source leaves no holes when the
// image is enlarged or turned. The scale must not be zero, as the mapping divides by it.
void Canvas::image(const Picture& pic, int rx, int ry, int w, int h, Pt at, double scale, Tint tint,
                   double anchor_x, double anchor_y, double rotation) {
    const double th = rotation * M_PI / 180.0, c = std::cos(th), s = std::sin(th);
    // Bounding box of the turned, scaled image.
    double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
    for (double cx : {0.0, static_cast<double>(w)}) {
        for (double cy : {0.0, static_cast<double>(h)}) {
            double dx = (cx - anchor_x) * scale, dy = (cy - anchor_y) * scale;
            double wx = at.x + dx * c + dy * s, wy = at.y - dx * s + dy * c;
            minx = std::min(minx, wx), maxx = std::max(maxx, wx), miny = std::min(miny, wy),
            maxy = std::max(maxy, wy);
        }
    }
    // Clamping to the output keeps blend inside its buffer, and an image wholly outside gives an
    // empty loop. Rows count down from the top, so the largest y gives the first row.
    int px0 = std::max(0, static_cast<int>(std::floor(minx - ox_)));
    int px1 = std::min(out_.width - 1, static_cast<int>(std::ceil(maxx - ox_)));
    int py0 = std::max(0, static_cast<int>(std::floor(oy_ + shape_.view_h - maxy)));
    int py1 = std::min(out_.height - 1, static_cast<int>(std::ceil(oy_ + shape_.view_h - miny)));
    for (int py = py0; py <= py1; ++py) {
        for (int px = px0; px <= px1; ++px) {
            double X = ox_ + px + 0.5, Y = oy_ + shape_.view_h - (py + 0.5);
            double dx = X - at.x, dy = Y - at.y;
            // The inverse of the turn used for the corners above, applied to the pixel's centre.
            double u = (dx * c - dy * s) / scale + anchor_x,
                   v = (dx * s + dy * c) / scale + anchor_y;
            // The margin lets the soft edge through, while the empty corners of a turned image's
            // bounding box are skipped.
            if (u < -1 || v < -1 || u > w + 1 || v > h + 1) continue;
            // The clip is compared in the image's own pixels, so it turns and scales with the
            // image.
            if (clip_ && (u < clip_->x0 || u > clip_->x1 || v < clip_->y0 || v > clip_->y1))
                continue;
            unsigned char px4[4];
            // v runs upward but the stored rows run downward, hence h - v.
            sample(pic, rx, ry, w, h, u, h - v, px4);
            blend(px, py, px4, tint);
        }
    }
}

// ax and ay are fractions of the trimmed size: 0.5 and 0.5 anchor at its centre, not at that of
// the untrimmed source.
void Canvas::sprite(const std::string& name, Pt at, double scale, Tint tint, double ax, double ay,
                    double rotation) {
    const Frame& f = lib_.frame(name);
    image(*f.texture, f.x, f.y, f.w, f.h, at, scale, tint, ax * f.w, ay * f.h, rotation);
}

// Returns the point used, so a caller can place other things against it.
Pt Canvas::placed(const std::string& name, Tint tint) {
    Pt at = registered(name);
    sprite(name, at, 1, tint);
    return at;
}

void Canvas::centred(const std::string& name) {
    const Frame& f = lib_.frame(name);
    // The trimmed image sits inside its full source, which is centred on the view.
    sprite(name, centre() + Pt{f.offset_x, f.offset_y});
}

void Canvas::bar(const std::string& name, Pt at, double percent, Pt mid, Pt rate, double ax,
                 double ay, double rotation) {
    const Frame& f = lib_.frame(name);
    const double p = std::clamp(percent / 100.0, 0.0, 1.0);
    // Gives the visible stretch along one axis. With rate 1 it grows from nothing to full size;
    // with rate 0 it is always full. For size 200, rate 1 and 25 percent the length is 50:
    // midpoint 0.5 shows 75 to 125, while midpoint 0 would start at -25 and is shifted to 0 to 50.
    auto extent = [](double size, double m, double r, double pc) {
        double e = ((1 - r) + r * pc) * size;
        double lo = m * size - e / 2;        // centred on the midpoint ...
        lo = std::clamp(lo, 0.0, size - e);  // ... and shifted back inside
        return std::pair<double, double>(lo, lo + e);
    };
    auto [x0, x1] = extent(f.w, mid.x, rate.x, p);
    auto [y0, y1] = extent(f.h, mid.y, rate.y, p);
    LocalClip clip{x0, y0, x1, y1};
    clip_ = &clip;
    sprite(name, at, 1, {}, ax, ay, rotation);
    // clip_ points at a local, so it must be cleared before returning. An unknown name has already
    // thrown at the lookup above, before clip_ was set.
    clip_ = nullptr;
}

// Measures the text first, because the anchor depends on its full width. Characters without a
// glyph are skipped in both passes, so the two agree. Each byte is looked up as one glyph id.
void Canvas::label(const std::string& font_name, const std::string& text, Pt at, double scale,
                   Tint tint, double ax, double ay) {
    const Font& font = lib_.font(font_name);
    double width = 0;
    for (char ch : text) {
        auto it = font.glyphs.find(static_cast<unsigned char>(ch));
        if (it != font.glyphs.end()) width += it->second.xadvance;
    }
    const double height = font.line_height;
    double pen = 0;
    for (char ch : text) {
        auto it = font.glyphs.find(static_cast<unsigned char>(ch));
        if (it == font.glyphs.end()) continue;
        const Glyph& g = it->second;
        // A glyph without pixels, such as a space, draws nothing but still moves the pen.
        if (g.w > 0 && g.h > 0) {
            // The glyph's bottom-left corner in label space (y up), relative to the anchor.
            double gx = pen + g.xoffset - ax * width, gy = height - g.yoffset - g.h - ay * height;
            // The negated corner serves as anchor, so scaling also stretches the distance from
            // `at`. With pen 10, xoffset 2, width 100 and ax 0.5, gx is -38 and the glyph starts
            // 38 * scale left of `at`.
            image(font.page, g.x, g.y, g.w, g.h, at, scale, tint, -gx, -gy, 0);
        }
        pen += g.xadvance;
    }
}

void Canvas::fill(Tint colour) {
    const unsigned char px[4] = {colour.r, colour.g, colour.b, colour.a};
    for (int y = 0; y < out_.height; ++y) {
        for (int x = 0; x < out_.width; ++x) blend(x, y, px, {});
    }
}

// A pixel belongs to the square when its centre does, edges included. Parts outside the view are
// simply not visited.
void Canvas::square(Pt centre, double size, Tint colour) {
    const unsigned char px[4] = {colour.r, colour.g, colour.b, colour.a};
    for (int y = 0; y < out_.height; ++y) {
        for (int x = 0; x < out_.width; ++x) {
            double X = ox_ + x + 0.5, Y = oy_ + shape_.view_h - (y + 0.5);
            if (std::abs(X - centre.x) <= size / 2 && std::abs(Y - centre.y) <= size / 2)
                blend(x, y, px, {});
        }
    }
}

void Canvas::picture(const std::string& path, Pt centre) {
    const Picture& p = lib_.picture(path);
    image(p, 0, 0, p.width, p.height, centre, 1, {}, p.width / 2.0, p.height / 2.0, 0);
}

// Adds up advances just as label does, at scale 1; a caller drawing at another scale must multiply
// the result.
double Canvas::text_width(const std::string& font_name, const std::string& text) const {
    const Font& font = lib_.font(font_name);
    double width = 0;
    for (char ch : text) {
        auto it = font.glyphs.find(static_cast<unsigned char>(ch));
        if (it != font.glyphs.end()) width += it->second.xadvance;
    }
    return width;
}

bool Canvas::write(const std::string& path) const {
    return write_png(path, out_);
}

bool write_png(const std::string& path, const Picture& pic) {
    return stbi_write_png(path.c_str(), pic.width, pic.height, 4, pic.rgba.data(), pic.width * 4) !=
           0;
}

// Shows each picture at half size, left to right, on dark grey. Two of 720 x 1280 give 2 * (360 +
// 16) + 16 = 768 by 640 + 32 = 672. An odd last row or column is dropped.
Picture side_by_side(const std::vector<const Picture*>& pics) {
    const int gap = 16;
    Picture out;
    for (const Picture* p : pics) {
        out.width += p->width / 2 + gap;
        out.height = std::max(out.height, p->height / 2 + 2 * gap);
    }
    out.width += gap;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 60);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    int x0 = gap;
    for (const Picture* p : pics) {
        // Centres shorter pictures vertically: one 960 high beside one 1280 high starts at 16 +
        // (640 - 480) / 2 = 96.
        const int y0 = gap + (out.height - 2 * gap - p->height / 2) / 2;
        for (int y = 0; y < p->height / 2; ++y) {
            for (int x = 0; x < p->width / 2; ++x) {
                for (int c = 0; c < 4; ++c) {
                    // Each output byte is the mean of a 2 x 2 block, rounded down.
                    int sum = 0;
                    for (int j = 0; j < 2; ++j)
                        for (int i = 0; i < 2; ++i)
                            sum += p->rgba[(static_cast<size_t>(2 * y + j) * p->width + 2 * x + i) *
                                               4 +
                                           c];
                    out.rgba[(static_cast<size_t>(y0 + y) * out.width + x0 + x) * 4 + c] =
                        static_cast<unsigned char>(sum / 4);
                }
            }
        }
        x0 += p->width / 2 + gap;
    }
    return out;
}

}  // namespace preview
