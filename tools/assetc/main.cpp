// rainfold-assetc: the asset compiler. Each command builds one kind of asset;
// the build runs them (see assets/CMakeLists.txt) and finishes with "check".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/assetc/bitmap_font.h"
#include "tools/assetc/manifest.h"
#include "tools/assetc/sheet.h"
#include "tools/assetc/sheet_reader.h"
#include "tools/assetc/svg_frames.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends the same on every platform. The test after writing also covers a
// file that could not be opened.
void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error(path + ": cannot write");
}

// sheet SOURCE.svg OUT.png OUT.plist
void build_sheet(const std::string& svg, const std::string& png, const std::string& plist) {
    assetc::SvgDocument doc(svg);
    std::vector<assetc::PlacedFrame> frames = assetc::cut_frames(doc, svg);
    if (frames.empty()) throw std::runtime_error(svg + ": no frames (top-level groups with ids)");
    // Packing fills in each frame's position in the texture, so it has to run before the property
    // list is made from the same frames.
    assetc::Image tex = assetc::pack_frames(frames, svg);
    if (!assetc::write_prepared_png(png, tex)) throw std::runtime_error(png + ": cannot write");
    // Only the file name of the texture is recorded, without its directory, and sheet_frames looks
    // for it beside the property list.
    write_text(plist, assetc::sheet_plist(frames, fs::path(png).filename().string(), tex.width,
                                          tex.height));
}

// images SOURCE.svg OUT_DIR: every exact frame as a PNG of its own, named by its id.
void build_images(const std::string& svg, const std::string& out_dir) {
    assetc::SvgDocument doc(svg);
    for (const assetc::FrameSource& f : doc.frames()) {
        // Only an exact frame is accepted, since f.rect is what the crop below cuts out. Images
        // written for earlier frames stay on disk when a later one is refused.
        if (f.place != "exact")
            throw std::runtime_error(svg + ": frame " + f.name + " must be exact");
        assetc::Image img = assetc::crop(doc.render(f), f.rect);
        assetc::bleed_edges(img, 2);
        // The frame's name is used unchanged as the file name, so it must already carry any
        // extension the file is to have.
        std::string path = out_dir + "/" + f.name;
        if (!assetc::write_png(path, img)) throw std::runtime_error(path + ": cannot write");
    }
}

// icon SOURCE.svg SIZE OUT.png: a square drawing with one frame, rendered SIZE pixels wide.
void build_icon(const std::string& svg, int size, const std::string& png) {
    assetc::SvgDocument doc(svg);
    if (doc.width() != doc.height()) throw std::runtime_error(svg + ": an icon must be square");
    if (doc.frames().size() != 1) throw std::runtime_error(svg + ": an icon is one frame");
    // One scale serves both directions because the drawing is square: 128 pixels from a drawing
    // 512 wide is a scale of 0.25.
    assetc::Image img = doc.render(doc.frames().front(), static_cast<double>(size) / doc.width());
    if (!assetc::write_png(png, img)) throw std::runtime_error(png + ": cannot write");
}

// Frame names of one sheet's property list, or a message about what is wrong.
std::vector<std::string> sheet_frames(const fs::path& plist, std::string& problem) {
    std::vector<std::string> names;
    assetc::SheetFile sheet;
    // An unreadable list gives no names.
    if (!assetc::read_sheet(plist.string(), sheet, problem)) return names;
    for (const auto& [name, entry] : sheet.frames) names.push_back(name);
    fs::path tex = plist.parent_path() / sheet.texture_file;
    std::error_code ec;
    // An empty name is tested first, because joining it to the directory would give the directory
    // itself, which exists. The names are still returned when the texture is missing, so check
    // does not report every frame as missing too.
    if (sheet.texture_file.empty() || !fs::exists(tex, ec) || fs::file_size(tex, ec) == 0) {
        problem = "names a missing texture " + tex.string();
    }
    return names;
}

// check MANIFEST ASSET_DIR STAMP: every listed asset is there, not empty, and
// every listed frame is in exactly one sheet.
int check(const std::string& manifest_path, const std::string& dir, const std::string& stamp) {
    // Problems are collected rather than ending the check at the first one, so a single run
    // reports them all.
    assetc::Manifest m;
    if (!assetc::read_manifest(manifest_path, m)) {
        std::fprintf(stderr, "%s: cannot read the asset manifest\n", manifest_path.c_str());
        return 1;
    }
    std::vector<std::string> problems;
    // The frames section is left out here because its entries are names inside sheets, not files.
    // A section absent from the manifest reads as an empty list.
    for (const char* section : {"sheets", "fonts", "sounds", "effects", "pictures"}) {
        for (const std::string& name : m[section]) {
            fs::path p = fs::path(dir) / name;
            // The error code keeps a file system error from throwing, so the loop carries on with
            // the other assets.
            std::error_code ec;
            if (!fs::exists(p, ec)) {
                problems.push_back("missing asset " + name);
            } else if (fs::file_size(p, ec) == 0) {
                problems.push_back("empty asset " + name);
            }
        }
    }
    // Maps each frame name to the sheets that hold it, which answers both questions below: no
    // entry means missing, two or more mean ambiguous.
    std::map<std::string, std::vector<std::string>> where;
    for (const std::string& sheet : m["sheets"]) {
        fs::path p = fs::path(dir) / sheet;
        // Already reported as missing by the loop above.
        if (!fs::exists(p)) continue;
        std::string problem;
        for (const std::string& f : sheet_frames(p, problem)) where[f].push_back(sheet);
        if (!problem.empty()) problems.push_back("sheet " + sheet + " " + problem);
    }
    // Only frames the manifest lists are checked; a sheet may hold others. The message for a
    // duplicate names the first two sheets, in manifest order.
    for (const std::string& frame : m["frames"]) {
        auto it = where.find(frame);
        if (it == where.end()) {
            problems.push_back("missing frame " + frame);
        } else if (it->second.size() > 1) {
            problems.push_back("frame " + frame + " is in more than one sheet (" + it->second[0] +
                               ", " + it->second[1] + ")");
        }
    }
    for (const std::string& p : problems) std::fprintf(stderr, "asset check: %s\n", p.c_str());
    if (!problems.empty()) return 1;
    // The stamp is written only after a clean check, so a failed run does not refresh it.
    write_text(stamp, "ok\n");
    return 0;
}

// Returns 2, which tells a wrong command line from a failed build or check, which gives 1.
int usage() {
    std::fprintf(stderr,
                 "usage: rainfold-assetc sheet SOURCE.svg OUT.png OUT.plist\n"
                 "       rainfold-assetc images SOURCE.svg OUT_DIR\n"
                 "       rainfold-assetc icon SOURCE.svg SIZE OUT.png\n"
                 "       rainfold-assetc font OUT_DIR NAME SIZE FACE.ttf [FALLBACK.ttf...]\n"
                 "       rainfold-assetc check MANIFEST ASSET_DIR STAMP\n");
    return 2;
}

}  // namespace

// Picks the command by its name and argument count together, so a known command with the wrong
// number of arguments also ends in usage. The builders report failure by throwing, and the handler
// below turns that into a message and exit status 1.
int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() == 4 && a[0] == "sheet") {
            build_sheet(a[1], a[2], a[3]);
        } else if (a.size() == 3 && a[0] == "images") {
            build_images(a[1], a[2]);
        } else if (a.size() == 4 && a[0] == "icon") {
            int size = std::atoi(a[2].c_str());
            // atoi gives 0 for text that is not a number, which this range refuses as well.
            if (size < 8 || size > 1024) return usage();
            build_icon(a[1], size, a[3]);
        } else if (a.size() >= 5 && a[0] == "font") {
            assetc::FontRecipe r;
            r.size = std::atoi(a[3].c_str());
            if (r.size < 8 || r.size > 512) return usage();
            // The first four entries are the command, output directory, name and size; the rest
            // are faces in order of preference. Outline and colours keep the recipe's defaults.
            r.faces.assign(a.begin() + 4, a.end());
            assetc::build_font(r, a[1], a[2]);
        } else if (a.size() == 4 && a[0] == "check") {
            return check(a[1], a[2], a[3]);
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rainfold-assetc: %s\n", e.what());
        return 1;
    }
    return 0;
}
