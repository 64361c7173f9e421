// The built asset tree against the manifest: every sheet loads, every frame is
// in exactly one sheet, fonts cover printable ASCII, sounds decode cleanly and
// every particle file finds its texture.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "tests/assets/built_assets.h"
#include "tools/assetc/manifest.h"

namespace {

// The tests take their lists of names from the manifest, which is read once per process, and check
// the files built from them: what they decode to, and whether their sizes, positions and
// references agree. A failed read is reported inside whichever test asks for the manifest first.
// Sound decoding alone needs a set-up step, an open audio device, and its fixture provides that
// for the suite. The other tests share nothing but the manifest and can run in any order.
const assetc::Manifest& manifest() {
    static const assetc::Manifest m = [] {
        assetc::Manifest out;
        EXPECT_TRUE(
            assetc::read_manifest(std::string(RAINFOLD_SOURCE_DIR) + "/assets/manifest.txt", out));
        return out;
    }();
    return m;
}

// Stops at the first pixel with any alpha at all, so a single pixel of alpha 1 counts as drawing;
// an image with no rows or no columns gives false.
bool draws_something(const built::Image& img) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (img.alpha(x, y) > 0) return true;
        }
    }
    return false;
}

TEST(AssetManifest, EverySheetLoadsWithItsTextureAndFramesInsideIt) {
    const assetc::Manifest& m = manifest();
    // The count is written out, so a sheet added to the manifest or dropped from it fails here
    // until the number is changed too.
    ASSERT_EQ(m["sheets"].size(), 17u);
    for (const std::string& name : m["sheets"]) {
        SCOPED_TRACE(name);
        std::string problem;
        auto sheet = built::load_sheet(built::asset_dir() + "/" + name, problem);
        // The sheet is dereferenced below, so a failed load ends the whole test and the sheets
        // after it are not looked at.
        ASSERT_TRUE(sheet) << problem;
        EXPECT_EQ(sheet->format, 2);
        EXPECT_FALSE(sheet->frames.empty());
        auto tex = built::load_image(sheet->texture);
        ASSERT_TRUE(tex) << "texture " << sheet->texture << " does not decode";
        for (const auto& [frame, f] : sheet->frames) {
            SCOPED_TRACE(frame);
            EXPECT_FALSE(f.rotated);
            EXPECT_GT(f.w, 0);
            EXPECT_GT(f.h, 0);
            EXPECT_GE(f.x, 0);
            EXPECT_GE(f.y, 0);
            // x + w is one past the last column, so touching the edge is allowed: a frame 10 wide
            // at x 246 just fits a texture 256 wide.
            EXPECT_LE(f.x + f.w, tex->width);
            EXPECT_LE(f.y + f.h, tex->height);
            built::Image px = built::frame_pixels(*tex, f);
            // Same size as the source and no offset means nothing was cut away. A 100 x 50 source
            // stored as 100 x 50 is exact; stored as 96 x 50 it counts as trimmed and gets the
            // stricter edge check.
            const bool exact =
                f.source_w == f.w && f.source_h == f.h && f.offset_x == 0 && f.offset_y == 0;
            if (exact) {
                // Frames the code places itself keep their margin; they must still draw.
                EXPECT_TRUE(draws_something(px)) << "frame draws nothing";
            } else {
                // A trimmed image reaches all four of its edges. The sheets are quantised to 4 bits
                // of alpha with a 4 x 4 dither after trimming, which can clear the faintest edge
                // row of a soft shape, so a visible pixel within one dither cell of each edge will
                // do.
                constexpr int kCell = 4;
                bool top = false, bottom = false, left = false, right = false;
                // d counts inward from both edges at once. Capping it at the image's height keeps
                // a frame 3 pixels high from being read outside its rows.
                for (int d = 0; d < std::min(kCell, px.height); ++d)
                    for (int x = 0; x < px.width; ++x) {
                        top |= px.alpha(x, d) > 0;
                        bottom |= px.alpha(x, px.height - 1 - d) > 0;
                    }
                for (int d = 0; d < std::min(kCell, px.width); ++d)
                    for (int y = 0; y < px.height; ++y) {
                        left |= px.alpha(d, y) > 0;
                        right |= px.alpha(px.width - 1 - d, y) > 0;
                    }
                EXPECT_TRUE(top && bottom && left && right) << "not trimmed to its visible pixels";
            }
        }
    }
}

TEST(AssetManifest, EveryFrameIsInExactlyOneSheetAndNoTwinNameClashes) {
    const assetc::Manifest& m = manifest();
    std::map<std::string, int> count;
    std::set<std::string> names;
    for (const auto& [sheet, s] : built::all_sheets()) {
        for (const auto& [frame, f] : s.frames) {
            ++count[frame];
            names.insert(frame);
        }
    }
    // Stops when the number of sheets differs, as the counts below would then only repeat that,
    // frame by frame.
    ASSERT_EQ(built::all_sheets().size(), m["sheets"].size());
    for (const std::string& frame : m["frames"]) {
        // Looking up a name that no sheet holds enters it with 0, so a missing frame fails just as
        // one found twice does.
        EXPECT_EQ(count[frame], 1) << frame;
    }
    // The registry also enters every frame K as "K1"; no real frame may carry such a name.
    for (const std::string& n : names) {
        // A frame "a.png" gets the twin "a.png1", so a real frame of that name would clash with
        // it.
        EXPECT_EQ(names.count(n + "1"), 0u) << n;
    }
}

// Parses "key=value" pairs of one .fnt line.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string tok;
    in >> tok;
    // The line's leading word is already consumed, so "char id=65 x=2" yields id and x only.
    while (in >> tok) {
        auto eq = tok.find('=');
        // Words without "=" are passed over, for instance the tail of a quoted value that contains
        // a space.
        if (eq == std::string::npos) continue;
        std::string v = tok.substr(eq + 1);
        if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() - 2);
        out[tok.substr(0, eq)] = v;
    }
    return out;
}

TEST(AssetManifest, FontsCoverPrintableAsciiWithGlyphsOnTheirPage) {
    for (const std::string& name : manifest()["fonts"]) {
        SCOPED_TRACE(name);
        std::ifstream in(built::asset_dir() + "/" + name);
        ASSERT_TRUE(in);
        std::string line, page;
        int line_height = 0;
        std::map<int, std::map<std::string, std::string>> chars;
        while (std::getline(in, line)) {
            // rfind with position 0 tests for a prefix. The space after each word matters: without
            // it a "chars count=" line would be taken for a glyph, and its missing id would make
            // stoi throw.
            if (line.rfind("common ", 0) == 0) line_height = std::stoi(fields(line)["lineHeight"]);
            if (line.rfind("page ", 0) == 0) page = fields(line)["file"];
            if (line.rfind("char ", 0) == 0) {
                auto f = fields(line);
                chars[std::stoi(f["id"])] = f;
            }
        }
        EXPECT_GT(line_height, 0);
        // The page is named relative to the font file's own folder, not to the asset folder.
        auto img = built::load_image(
            (std::filesystem::path(built::asset_dir()) / name).parent_path() / page);
        ASSERT_TRUE(img) << "page " << page << " does not decode";
        for (int c = 32; c <= 126; ++c) {
            ASSERT_TRUE(chars.count(c)) << "no glyph for " << c;
            auto& f = chars[c];
            EXPECT_GT(std::stoi(f["xadvance"]), 0) << c;
            int x = std::stoi(f["x"]), y = std::stoi(f["y"]), w = std::stoi(f["width"]),
                h = std::stoi(f["height"]);
            EXPECT_LE(x + w, img->width) << c;
            EXPECT_LE(y + h, img->height) << c;
            // A space has nothing to draw, so its box may be empty; its advance was already
            // checked above.
            if (c != ' ') {
                EXPECT_GT(w, 0) << c;
                EXPECT_GT(h, 0) << c;
                EXPECT_LE(h, line_height) << c;
            }
        }
    }
}

// The mixer converts sounds to the format of the open device while loading them, so the device has
// to be open before the first load. Opening it once for the suite spares each test the cost.
class SoundFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        // Taken down in the reverse order of the set-up, as the mixer runs on SDL's audio.
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

TEST_F(SoundFiles, EverySoundDecodesNormalisedWithoutClicks) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The result is how often the device has been opened, so 1 means open exactly once. Rate and
    // channels are taken from here for the arithmetic below, and the cast to Sint16 relies on the
    // format.
    ASSERT_EQ(Mix_QuerySpec(&freq, &format, &channels), 1);
    ASSERT_EQ(format, AUDIO_S16SYS);
    for (const std::string& name : manifest()["sounds"]) {
        SCOPED_TRACE(name);
        Mix_Chunk* chunk = Mix_LoadWAV((built::asset_dir() + "/" + name).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        // alen is in bytes and n counts the samples of all channels together: half a second of
        // mono at 44100 Hz is 44100 bytes, 22050 samples and 22050 frames.
        const size_t n = chunk->alen / sizeof(Sint16);
        const size_t frames = n / static_cast<size_t>(channels);
        EXPECT_GT(frames, static_cast<size_t>(freq) / 20) << "shorter than 50 ms";
        EXPECT_LT(frames, static_cast<size_t>(freq) * 3) << "longer than 3 s";
        int peak = 0;
        // Widened to int because the lowest sample, -32768, has a magnitude that does not fit in
        // 16 bits.
        for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        // The first and last quarter millisecond stay quiet: effects fade in and out
        // instead of jumping straight to (or from) a loud sample.
        const size_t edge = static_cast<size_t>(freq) / 4000 * static_cast<size_t>(channels);
        int edge_peak = 0;
        for (size_t i = 0; i < edge && i < n; ++i) {
            edge_peak = std::max({edge_peak, std::abs(static_cast<int>(s[i])),
                                  std::abs(static_cast<int>(s[n - 1 - i]))});
        }
        // This sound is meant to be almost inaudible, so it is held to an upper limit and skips
        // the loudness and edge checks.
        if (name == "nothing2play.wav") {
            EXPECT_LT(peak, 200) << "should be near-silence";
        } else {
            EXPECT_GT(peak, 32767 / 3) << "not normalised";
            // The limit follows the sound's own peak: with a peak of 16000 the edges must stay
            // below 2000.
            EXPECT_LT(edge_peak, peak / 8) << "starts or ends with a click";
        }
        Mix_FreeChunk(chunk);
    }
}

TEST(AssetManifest, TheMp3EffectsAreMp3Files) {
    for (const std::string& name : manifest()["sounds"]) {
        // The length is tested first, as size() - 4 would wrap around for a shorter name and make
        // substr throw.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".mp3") continue;
        std::ifstream in(built::asset_dir() + "/" + name, std::ios::binary);
        // Starts as zeros, so a missing or empty file matches neither signature and fails.
        unsigned char head[3] = {};
        in.read(reinterpret_cast<char*>(head), 3);
        bool id3 = head[0] == 'I' && head[1] == 'D' && head[2] == '3';
        // An MPEG audio frame opens with eleven set bits, the whole first byte and the top three
        // of the second: 0xff 0xfb passes. The bytes are unsigned so that the comparison with 0xff
        // can hold.
        bool sync = head[0] == 0xff && (head[1] & 0xe0) == 0xe0;
        EXPECT_TRUE(id3 || sync) << name;
    }
}

TEST(AssetManifest, EveryParticleFileHasItsTextureAndALife) {
    for (const std::string& name : manifest()["effects"]) {
        SCOPED_TRACE(name);
        pugi::xml_document doc;
        std::filesystem::path path = std::filesystem::path(built::asset_dir()) / name;
        ASSERT_TRUE(doc.load_file(path.c_str()));
        std::map<std::string, pugi::xml_node> v;
        pugi::xml_node dict = doc.child("plist").child("dict");
        // A property list stores keys and values as alternating siblings, so the value is the node
        // right after its key.
        for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
            v[k.text().get()] = k.next_sibling();
        ASSERT_TRUE(v.count("textureFileName"));
        auto tex =
            built::load_image((path.parent_path() / v["textureFileName"].text().get()).string());
        ASSERT_TRUE(tex) << "texture " << v["textureFileName"].text().get() << " does not decode";
        // A key that is absent gives an empty node, which reads as 0 and so fails these checks as
        // well.
        EXPECT_GT(v["maxParticles"].text().as_int(), 0);
        EXPECT_GT(v["particleLifespan"].text().as_double(), 0.0);
        // Every effect is a burst that ends, so the nodes that show it can go away.
        EXPECT_GT(v["duration"].text().as_double(), 0.0);
    }
}

TEST(AssetManifest, PicturesDecode) {
    for (const std::string& name : manifest()["pictures"]) {
        // Does not stop at a failure, so one run names every picture that fails to decode.
        EXPECT_TRUE(built::load_image(built::asset_dir() + "/" + name)) << name;
    }
}

}  // namespace
