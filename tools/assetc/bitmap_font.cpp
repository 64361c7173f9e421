/*
 * Draws the characters 32 to 126 with FreeType and turns them into a packed PNG page plus a text
 * .fnt description. Each character is rendered twice from the same face, once plain and once grown
 * outward by a stroker, and the two coverage maps are blended into one coloured image with
 * straight alpha. The images are then packed together, and their places, offsets and advances go
 * into the .fnt. Line metrics and kerning come from the first face that opened, while a glyph may
 * come from a later one. Failures are thrown as std::runtime_error.
 */
#include "tools/assetc/bitmap_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "tools/assetc/image.h"
#include "tools/assetc/pack.h"

namespace assetc {
namespace {

// One 8-bit coverage map, its rows tightly packed. A glyph without ink, such as the space, leaves
// the size at 0.
struct Coverage {
    int left = 0, top = 0, width = 0, height = 0;  // bitmap placement: left, top above the baseline
    std::vector<std::uint8_t> pixels;
};

// With a stroker, the result is the whole glyph grown outward, inside included, not a hollow ring.
// The plain fill can therefore be laid over it without a gap.
Coverage render_glyph(FT_Face face, FT_UInt index, FT_Stroker stroker) {
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) {
        throw std::runtime_error("cannot load a glyph");
    }
    FT_Glyph glyph;
    if (FT_Get_Glyph(face->glyph, &glyph)) throw std::runtime_error("cannot copy a glyph");
    // The last arguments choose the outer border and free the glyph being replaced, so one
    // FT_Done_Glyph at the end is enough.
    if (stroker) FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
    Coverage c;
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* bmp = reinterpret_cast<FT_BitmapGlyph>(glyph);
        c.left = bmp->left;
        c.top = bmp->top;
        c.width = static_cast<int>(bmp->bitmap.width);
        c.height = static_cast<int>(bmp->bitmap.rows);
        c.pixels.resize(static_cast<std::size_t>(c.width) * c.height);
        // Copied row by row because FreeType's pitch, the byte distance between rows, may differ
        // from the width.
        for (int y = 0; y < c.height; ++y) {
            std::copy_n(bmp->bitmap.buffer + y * bmp->bitmap.pitch, c.width,
                        &c.pixels[y * c.width]);
        }
    }
    FT_Done_Glyph(glyph);
    return c;
}

// Shift 16 gives red, 8 green and 0 blue: 0xdcd6ff with shift 16 gives 0xdc, or 220.
std::uint8_t channel(unsigned rgb, int shift) {
    return static_cast<std::uint8_t>((rgb >> shift) & 0xff);
}

}  // namespace

void build_font(const FontRecipe& recipe, const std::string& out_dir, const std::string& name) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType does not start");
    std::vector<FT_Face> faces;
    // A face that does not open is skipped, so the main face below is the first that opened, not
    // necessarily the first listed.
    for (const std::string& path : recipe.faces) {
        FT_Face f;
        if (FT_New_Face(lib, path.c_str(), 0, &f) == 0) {
            FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(recipe.size));
            faces.push_back(f);
        }
    }
    if (faces.empty()) throw std::runtime_error(name + ": none of the font faces can be opened");
    // At least one pixel, however small the font. Size 32 with outline 0.07 gives 2.24, rounded to
    // 2.
    const int radius = std::max(1, static_cast<int>(std::lround(recipe.size * recipe.outline)));
    FT_Stroker stroker;
    FT_Stroker_New(lib, &stroker);
    // The stroker takes its radius in 1/64 pixel, so 2 pixels are passed as 128.
    FT_Stroker_Set(stroker, radius * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);

    // Line metrics come from the main face; the outline adds to both sides.
    FT_Face main = faces.front();
    // FreeType's metrics are in 1/64 pixel too; the shift by 6 brings them to whole pixels.
    const int ascender = static_cast<int>(main->size->metrics.ascender >> 6) + radius;
    const int line_height = static_cast<int>(main->size->metrics.height >> 6) + 2 * radius;

    struct Glyph {
        int id = 0;
        Image image;
        int xoffset = 0, yoffset = 0, xadvance = 0;
        int x = 0, y = 0;
    };
    std::vector<Glyph> glyphs;
    for (int ch = 32; ch <= 126; ++ch) {
        FT_Face face = nullptr;
        FT_UInt index = 0;
        // Index 0 means that the face lacks the character, so the next face is tried.
        for (FT_Face f : faces) {
            index = FT_Get_Char_Index(f, static_cast<FT_ULong>(ch));
            if (index) {
                face = f;
                break;
            }
        }
        if (!face)
            throw std::runtime_error(name + ": no face has the character " + std::to_string(ch));
        Coverage fill = render_glyph(face, index, nullptr);
        Coverage ring = render_glyph(face, index, stroker);
        // The stroker worked on a copy, so the face's slot still holds this glyph with its plain
        // advance.
        const int advance = static_cast<int>(std::lround(face->glyph->advance.x / 64.0));
        Glyph g;
        g.id = ch;
        g.xadvance = advance + radius / 2;  // room for half the outline; neighbours may just touch
        // Without ink the image stays 0 x 0 and the offsets 0; only the advance counts.
        if (ring.width > 0 && ring.height > 0) {
            Image img(ring.width, ring.height);
            for (int y = 0; y < ring.height; ++y) {
                // Gradient over the glyph's own height, top colour above the baseline.
                double t = ring.height > 1 ? static_cast<double>(y) / (ring.height - 1) : 0;
                for (int x = 0; x < ring.width; ++x) {
                    double o = ring.pixels[y * ring.width + x] / 255.0;
                    // Both bitmaps are placed from the same origin but start at different corners.
                    // With ring.left -2, ring.top 22, fill.left 0 and fill.top 20, ring pixel (2,
                    // 2) is fill pixel (0, 0).
                    int fx = x + ring.left - fill.left, fy = y - ring.top + fill.top;
                    double f = 0;
                    if (fx >= 0 && fy >= 0 && fx < fill.width && fy < fill.height) {
                        f = fill.pixels[fy * fill.width + fx] / 255.0;
                    }
                    double a = std::max(o, f);
                    // Skipping empty pixels also keeps the division by a below from dividing by
                    // zero.
                    if (a <= 0) continue;
                    std::uint8_t* p = img.at(x, y);
                    for (int c = 0; c < 3; ++c) {
                        int shift = 16 - 8 * c;
                        double top = channel(recipe.top_rgb, shift),
                               bottom = channel(recipe.bottom_rgb, shift);
                        double fillc = top + (bottom - top) * t;
                        double ringc = channel(recipe.outline_rgb, shift);
                        // The fill lies over the outline.
                        double v = (fillc * f + ringc * o * (1 - f)) / a;
                        // The weights f and o * (1 - f) can add up to more than a. With f and o
                        // both 0.5, fill 255 and outline 28, v is 134.5 / 0.5 = 269, so the clamp
                        // is needed before the cast.
                        p[c] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
                    }
                    p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
                }
            }
            g.image = std::move(img);
            g.xoffset = ring.left;
            // Distance from the top of the line down to the bitmap: ascender 30 and ring.top 22
            // give 8.
            g.yoffset = ascender - ring.top;
        }
        glyphs.push_back(std::move(g));
    }

    const int pad = 2;
    std::vector<const Image*> images;
    images.reserve(glyphs.size());
    // These pointers reach into glyphs, so that vector must not grow until packing is done.
    for (const Glyph& g : glyphs) images.push_back(&g.image);
    std::vector<std::pair<int, int>> places;
    Image page = pack_images(images, pad, places);
    if (page.width == 0) throw std::runtime_error(name + ": glyphs do not fit one page");
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        glyphs[i].x = places[i].first;
        glyphs[i].y = places[i].second;
    }

    // The .fnt names its page without a directory, so both files are written side by side.
    const std::string png_name = name + ".png";
    if (!write_png(out_dir + "/" + png_name, page)) {
        throw std::runtime_error(out_dir + "/" + png_name + ": cannot write");
    }
    std::ofstream fnt(out_dir + "/" + name + ".fnt", std::ios::binary);
    // A rendering is a modified version of the font, and the licence of Comfortaa (OFL)
    // keeps its name for the original: the face gets the game's own name
    // (assets/fonts/ABOUT-FONTS.txt says where the glyphs come from).
    char line[512];
    std::snprintf(line, sizeof line,
                  "info face=\"%s\" size=%d bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 "
                  "smooth=1 aa=1 padding=0,0,0,0 spacing=%d,%d outline=%d\n",
                  kFaceName, recipe.size, pad, pad, radius);
    fnt << line;
    std::snprintf(line, sizeof line,
                  "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                  line_height, ascender, page.width, page.height);
    fnt << line;
    fnt << "page id=0 file=\"" << png_name << "\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const Glyph& g : glyphs) {
        // An image without pixels has no spot on the page, so its x and y are written as 0.
        std::snprintf(line, sizeof line,
                      "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d "
                      "page=0 chnl=15\n",
                      g.id, g.image.width ? g.x : 0, g.image.width ? g.y : 0, g.image.width,
                      g.image.height, g.xoffset, g.yoffset, g.xadvance);
        fnt << line;
    }
    // Pair kerning where the main face carries a classic kerning table.
    std::vector<std::string> kerns;
    if (FT_HAS_KERNING(main)) {
        for (int a = 33; a <= 126; ++a) {
            for (int b = 33; b <= 126; ++b) {
                FT_Vector k;
                FT_UInt ia = FT_Get_Char_Index(main, a), ib = FT_Get_Char_Index(main, b);
                // Characters the main face lacks were drawn from another face, so its kerning does
                // not apply to them.
                if (!ia || !ib || FT_Get_Kerning(main, ia, ib, FT_KERNING_DEFAULT, &k)) continue;
                int amount = static_cast<int>(std::lround(k.x / 64.0));
                if (amount == 0) continue;
                std::snprintf(line, sizeof line, "kerning first=%d second=%d amount=%d\n", a, b,
                              amount);
                // Collected first because the count has to be written before the pairs.
                kerns.push_back(line);
            }
        }
    }
    if (!kerns.empty()) {
        fnt << "kernings count=" << kerns.size() << "\n";
        for (const std::string& k : kerns) fnt << k;
    }
    if (!fnt) throw std::runtime_error(out_dir + "/" + name + ".fnt: cannot write");
    // The stroker and the faces were created from the library, so they are released before it.
    FT_Stroker_Done(stroker);
    for (FT_Face f : faces) FT_Done_Face(f);
    FT_Done_FreeType(lib);
}

}  // namespace assetc
