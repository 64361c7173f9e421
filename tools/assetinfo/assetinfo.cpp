// rainfold-assetinfo FILE...: reads each file with the engine's own readers and prints what it
// holds: the frames of a sheet, the glyphs of a bitmap font, the settings of a particle file, the
// size of a picture. A file that cannot be read gives a message naming it and what is wrong, and
// the command then exits with status 1.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/engine/io/image.h"
#include "platform/engine/io/plist.h"
#include "platform/engine/particles/particle_config.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/text/bmfont.h"

namespace {

// The length test has to come first: the sizes are unsigned, so s.size() - t.size() would wrap
// round for a string shorter than the tail. The match is case-sensitive, so "A.PLIST" does not
// count as ".plist".
bool ends_with(const std::string& s, const char* tail) {
    const std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Keeps the trailing slash so a file name can be appended directly: "a/b.fnt" gives "a/", while
// "b.fnt" gives an empty string and the appended name is then looked up in the working directory.
std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool show_image(const std::string& path, std::string& error) {
    engine::Image image;
    if (!engine::load_image_file(path, image, error)) return false;
    std::printf("%s: picture %dx%d\n", path.c_str(), image.width, image.height);
    return true;
}

// Takes the tree show_plist has already parsed. The texture is loaded only for its width and
// height, which the header line prints and every frame is checked against.
bool show_sheet(const std::string& path, const engine::PlistValue& root, std::string& error) {
    engine::SheetInfo info;
    if (!engine::read_sheet(root, path, info, error)) return false;
    const std::string texture_path = engine::sheet_texture_path(path, info);
    engine::Image texture;
    std::string why;
    // The loader's message goes into a separate string so that the final error can begin with the
    // sheet's path; main prints only that one string.
    if (!engine::load_image_file(texture_path, texture, why)) {
        error = path + ": texture: " + why;
        return false;
    }
    std::printf("%s: sheet, format %d, texture %s (%dx%d), %zu frames\n", path.c_str(), info.format,
                texture_path.c_str(), texture.width, texture.height, info.frames.size());
    // Frames are checked as they are printed, so when one fails, the header and the frames before
    // it are already on standard output.
    for (const engine::SheetFrame& f : info.frames) {
        if (!engine::frame_fits_texture(f, texture.width, texture.height)) {
            error = path + ": frame \"" + f.name + "\" lies outside its texture";
            return false;
        }
        std::printf("  %-28s rect {{%g,%g},{%g,%g}}%s offset {%g,%g} size {%g,%g}\n",
                    f.name.c_str(), f.rect.x, f.rect.y, f.rect.w, f.rect.h,
                    f.rotated ? " rotated" : "", f.offset.x, f.offset.y, f.source_size.x,
                    f.source_size.y);
    }
    return true;
}

bool show_particles(const std::string& path, const engine::PlistValue& root, std::string& error) {
    engine::ParticleConfig c;
    if (!engine::read_particle_config(root, path, c, error)) return false;
    std::string texture;
    // An embedded picture takes precedence: when there is one, texture_file is neither opened nor
    // reported.
    if (!c.embedded_image.empty()) {
        texture = "embedded " + std::to_string(c.embedded_image.width) + "x" +
                  std::to_string(c.embedded_image.height);
    } else {
        engine::Image image;
        std::string why;
        // The texture name is taken relative to the folder of the settings file, not the working
        // directory.
        if (!engine::load_image_file(folder_of(path) + c.texture_file, image, why)) {
            error = path + ": texture: " + why;
            return false;
        }
        texture =
            c.texture_file + " " + std::to_string(image.width) + "x" + std::to_string(image.height);
    }
    // Printing starts only once the texture is known, so a file whose texture cannot be loaded
    // leaves nothing on standard output. Every mode other than Gravity is reported as radius.
    std::printf("%s: particles, %s mode, texture %s\n", path.c_str(),
                c.mode == engine::EmitterMode::Gravity ? "gravity" : "radius", texture.c_str());
    std::printf("  max %d, rate %g/s, duration %g s, life %g +- %g s\n", c.max_particles,
                c.emission_rate, c.duration, c.life, c.life_var);
    std::printf("  angle %g +- %g, position {%g,%g} +- {%g,%g}, blend %d/%d\n", c.angle,
                c.angle_var, c.source_position.x, c.source_position.y, c.position_var.x,
                c.position_var.y, c.blend_src, c.blend_dst);
    std::printf("  size %g +- %g -> %g +- %g, spin %g +- %g -> %g +- %g\n", c.start_size,
                c.start_size_var, c.end_size, c.end_size_var, c.start_spin, c.start_spin_var,
                c.end_spin, c.end_spin_var);
    std::printf("  colour (%g %g %g %g) -> (%g %g %g %g)\n", c.start_color.r, c.start_color.g,
                c.start_color.b, c.start_color.a, c.end_color.r, c.end_color.g, c.end_color.b,
                c.end_color.a);
    // Only the settings of the chosen mode are printed; the values held for the other mode are
    // left out.
    if (c.mode == engine::EmitterMode::Gravity)
        std::printf("  gravity {%g,%g}, speed %g +- %g, radial %g, tangential %g\n", c.gravity.x,
                    c.gravity.y, c.speed, c.speed_var, c.radial_accel, c.tangential_accel);
    else
        std::printf("  radius %g +- %g -> %g +- %g, %g +- %g degrees/s\n", c.start_radius,
                    c.start_radius_var, c.end_radius, c.end_radius_var, c.rotate_per_second,
                    c.rotate_per_second_var);
    return true;
}

// Sheets and particle files share the .plist ending, so the top-level keys decide. "frames" is
// tested first, so a file that also has "maxParticles" is read as a sheet. With neither key the
// file still succeeds, and just its key names are listed.
bool show_plist(const std::string& path, std::string& error) {
    engine::PlistValue root;
    if (!engine::load_plist_file(path, root, error)) return false;
    if (root.find("frames")) return show_sheet(path, root, error);
    if (root.find("maxParticles")) return show_particles(path, root, error);
    std::printf("%s: property list with %zu top-level keys\n", path.c_str(), root.entries().size());
    for (const auto& [key, value] : root.entries()) std::printf("  %s\n", key.c_str());
    return true;
}

bool show_font(const std::string& path, std::string& error) {
    engine::BMFontData font;
    if (!engine::load_bmfont_file(path, font, error)) return false;
    // Sized up front so that pages[i] belongs to font.pages[i]; the glyph loop below picks a
    // picture by the glyph's page number and relies on this order. All pages are loaded before the
    // first line is printed.
    std::vector<engine::Image> pages(font.pages.size());
    for (size_t i = 0; i < font.pages.size(); ++i) {
        std::string why;
        if (!engine::load_image_file(folder_of(path) + font.pages[i], pages[i], why)) {
            error = path + ": page " + std::to_string(i) + ": " + why;
            return false;
        }
    }
    std::printf(
        "%s: bitmap font \"%s\" size %d, line height %d, base %d, %zu pages, %zu glyphs, "
        "%zu kerning pairs\n",
        path.c_str(), font.face.c_str(), font.size, font.line_height, font.base, font.pages.size(),
        font.glyphs.size(), font.kernings.size());
    // The ids are copied out and sorted so that the listing runs in ascending order however the
    // glyph container orders them.
    std::vector<uint32_t> ids;
    for (const auto& [id, g] : font.glyphs) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (uint32_t id : ids) {
        const engine::Glyph& g = *font.glyph(id);
        const engine::Image& page = pages[g.page];
        // The far edges are exclusive: on a page 256 wide, a glyph at x 250 with width 6 ends at
        // 256 and passes, while width 7 gives 257 and fails. Glyph lines printed before a failure
        // stay on standard output.
        if (g.x + g.width > page.width || g.y + g.height > page.height) {
            error = path + ": glyph " + std::to_string(id) + " lies outside its page";
            return false;
        }
        // Only printable ASCII, 32 to 126, is shown as itself, which keeps control characters out
        // of the output. Id 65 shows 'A' and id 233 shows '?'; the number beside it tells it from
        // a real question mark, id 63.
        const char shown = id >= 32 && id < 127 ? static_cast<char>(id) : '?';
        std::printf("  %5u '%c' %3dx%-3d at (%d,%d) offset (%d,%d) advance %d\n", id, shown,
                    g.width, g.height, g.x, g.y, g.xoffset, g.yoffset, g.xadvance);
    }
    return true;
}

}  // namespace

// The file name's ending picks the reader, and any name without a known ending is tried as a
// picture. Files are independent: a failure is reported and counted, then the loop goes on. Status
// 2 is kept for a call without files.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: rainfold-assetinfo FILE...\n"
                     "  prints the frames of sheets (.plist), the glyphs of bitmap fonts "
                     "(.fnt),\n  the settings of particle files (.plist) and the size of "
                     "pictures\n");
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        // Declared inside the loop so each file starts with an empty message and cannot report the
        // previous file's error.
        std::string error;
        bool ok;
        if (ends_with(path, ".plist"))
            ok = show_plist(path, error);
        else if (ends_with(path, ".fnt"))
            ok = show_font(path, error);
        else
            ok = show_image(path, error);
        if (!ok) {
            std::fprintf(stderr, "rainfold-assetinfo: %s\n", error.c_str());
            ++failed;
        }
    }
    // The count is reduced to 0 or 1 because POSIX systems keep only the low eight bits of an exit
    // status, where 256 failures would look like success.
    return failed ? 1 : 0;
}
