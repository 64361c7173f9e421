/*
 * Builds a sprite sheet from an SVG document in three steps that depend on each other. cut_frames
 * renders and trims each frame and works out its offset, pack_frames places the trimmed images in
 * one texture and records their positions, and sheet_plist writes all of this as a property list.
 * The positions are 0 until packing has run, so the list must be written last. SVG and pixel rows
 * count y downward, while offsets count it upward.
 */
#include "tools/assetc/sheet.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "tools/assetc/pack.h"

namespace assetc {
namespace {

constexpr int kPadding = 2;  // transparent pixels between frames (edge bleed lives there)

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

}  // namespace

// For a trimmed frame, the offset is the recorded point minus the centre of the source size. The
// branches on place decide both of these.
std::vector<PlacedFrame> cut_frames(const SvgDocument& doc, const std::string& source_name) {
    std::vector<PlacedFrame> out;
    // Screen centre (x, y up) of every trimmed frame, for the panel rule.
    std::map<std::string, std::pair<double, double>> screen_centre;
    std::map<std::string, std::pair<double, double>> sheet_point;
    const double cw = doc.width(), ch = doc.height();
    // The document's order matters: a panel frame can refer only to frames already handled.
    for (const FrameSource& src : doc.frames()) {
        Image full = doc.render(src);
        PlacedFrame f;
        f.name = src.name;
        if (src.place == "exact") {
            const Rect& r = src.rect;
            // crop would fill the part off the canvas with transparent pixels without complaint,
            // so the rectangle is checked first.
            if (r.x < 0 || r.y < 0 || r.x + r.w > doc.width() || r.y + r.h > doc.height()) {
                throw std::runtime_error(source_name + ": frame " + src.name +
                                         " has data-rect off the canvas");
            }
            // An exact frame keeps its transparent margins and has offset 0. It is not entered in
            // the maps, so no panel frame can be placed against it.
            f.image = crop(full, r);
            f.source_w = r.w;
            f.source_h = r.h;
            out.push_back(std::move(f));
            continue;
        }
        Rect r = opaque_bounds(full);
        if (r.empty())
            throw std::runtime_error(source_name + ": frame " + src.name + " draws nothing");
        f.image = crop(full, r);
        const double cx = r.x + r.w / 2.0;
        // On a canvas 1280 high, a box with y 100 and height 200 has its centre at 1280 - 200 =
        // 1080.
        const double cy = ch - (r.y + r.h / 2.0);  // y up
        screen_centre[src.name] = {cx, cy};
        double px = cx, py = cy;  // the point the sheet records for the trimmed twin
        if (src.place == "canvas" || src.place == "board") {
            // The board frame is moved to its recorded point without conversion,
            // so that point must be its screen point; the full canvas holds it.
            f.source_w = cw;
            f.source_h = ch;
        } else {
            f.source_w = kCanvasW;
            f.source_h = kSheetH;
            // Only y is scaled: a centre at 1080 becomes 864, and less half of 1024 that is an
            // offset of 352.
            py = cy * kSheetFromScreenY;
            if (src.place == "panel") {
                auto sp = sheet_point.find(src.panel);
                // Needs no check of its own, because both maps receive the same names.
                auto sc = screen_centre.find(src.panel);
                if (sp == sheet_point.end()) {
                    throw std::runtime_error(source_name + ": frame " + src.name +
                                             " is placed against " + src.panel +
                                             ", which must come earlier in the same sheet");
                }
                // The distance to the panel is kept in screen units, without the 0.8 scale. If the
                // panel's centre is at 640 on screen and 512 in the sheet, a frame at 740 gets 512
                // + 100 = 612, not 592.
                px = sp->second.first + (cx - sc->second.first);
                py = sp->second.second + (cy - sc->second.second);
            }
        }
        // Stored after the panel rule, so a panel frame can itself be the reference for a later
        // one.
        sheet_point[src.name] = {px, py};
        f.offset_x = px - f.source_w / 2;
        f.offset_y = py - f.source_h / 2;
        out.push_back(std::move(f));
    }
    return out;
}

// Only x and y of the frames change. The images are passed by pointer, and places comes back in
// the same order, so index i means the same frame in both.
Image pack_frames(std::vector<PlacedFrame>& frames, const std::string& sheet_name) {
    std::vector<const Image*> images;
    images.reserve(frames.size());
    for (const PlacedFrame& f : frames) images.push_back(&f.image);
    std::vector<std::pair<int, int>> places;
    Image tex = pack_images(images, kPadding, places);
    // pack_images reports failure through an empty image, not an exception.
    if (tex.width == 0)
        throw std::runtime_error(sheet_name + ": the frames do not fit one 4096 x 4096 texture");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].x = places[i].first;
        frames[i].y = places[i].second;
    }
    return tex;
}

std::string sheet_plist(const std::vector<PlacedFrame>& frames, const std::string& texture_file,
                        int texture_w, int texture_h) {
    // Sorting by name makes the output independent of the drawing order. If a name occurs twice,
    // the last frame is the one written.
    std::map<std::string, const PlacedFrame*> sorted;
    for (const PlacedFrame& f : frames) sorted[f.name] = &f;
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const auto& [name, f] : sorted) {
        const int w = f->image.width, h = f->image.height;
        // Where the trimmed image lies in its source, top-left, y down.
        const double sx = f->source_w / 2 + f->offset_x - w / 2.0;
        // With source height 1024, offset 352 and image height 200, the top edge lies at 512 - 352
        // - 100 = 60.
        const double sy = f->source_h / 2 - f->offset_y - h / 2.0;
        s += "    <key>" + name + "</key>\n    <dict>\n";
        s += "      <key>frame</key>\n      <string>{{" + num(f->x) + "," + num(f->y) + "},{" +
             num(w) + "," + num(h) + "}}</string>\n";
        s += "      <key>offset</key>\n      <string>{" + num(f->offset_x) + "," +
             num(f->offset_y) + "}</string>\n";
        // Frames are packed upright, so the width and height above apply to the texture as they
        // stand.
        s += "      <key>rotated</key>\n      <false/>\n";
        s += "      <key>sourceColorRect</key>\n      <string>{{" + num(sx) + "," + num(sy) +
             "},{" + num(w) + "," + num(h) + "}}</string>\n";
        s += "      <key>sourceSize</key>\n      <string>{" + num(f->source_w) + "," +
             num(f->source_h) + "}</string>\n";
        s += "    </dict>\n";
    }
    s += "  </dict>\n  <key>metadata</key>\n  <dict>\n";
    s += "    <key>format</key>\n    <integer>2</integer>\n";
    s += "    <key>realTextureFileName</key>\n    <string>" + texture_file + "</string>\n";
    s += "    <key>size</key>\n    <string>{" + num(texture_w) + "," + num(texture_h) +
         "}</string>\n";
    // read_sheet takes the texture name from this key.
    s += "    <key>textureFileName</key>\n    <string>" + texture_file + "</string>\n";
    s += "  </dict>\n</dict>\n</plist>\n";
    return s;
}

}  // namespace assetc
