// Every reader of outside data meets mangled copies of good files (bytes flipped, cut short,
// spliced) and must answer with a result or an error message, never a crash (ASan watches).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/io/plist.h"
#include "platform/engine/particles/particle_config.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/text/bmfont.h"
#include "tests/platform/engine/picture_fixtures.h"

namespace {

// A xorshift generator with a fixed seed, so a failing iteration comes back on the next run of the
// same build. The state must not be zero, since shifts and xors would then yield zero for good. An
// extra call to next() changes all later damage.
struct Mangler {
    uint32_t state = 12345;
    uint32_t next() {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return state;
    }
    std::string mangle(const std::string& good) {
        std::string s = good;
        switch (next() % 4) {
            case 0:
                // The + 1 lets the cut fall anywhere from an empty string to the full length, and
                // keeps the modulo from dividing by zero.
                s.resize(next() % (s.size() + 1));
                break;  // cut short
            case 1:
                for (int i = 0, n = 1 + next() % 8; i < n && !s.empty(); ++i)
                    s[next() % s.size()] = static_cast<char>(next());
                break;
            case 2: {  // a piece repeated elsewhere
                // The start may equal the length, where substr gives an empty piece; near the end
                // the piece is shorter than len. A mangled copy can therefore equal the original.
                const size_t a = next() % (s.size() + 1), len = next() % 64;
                s.insert(next() % (s.size() + 1), good.substr(a, len));
                break;
            }
            default:
                s.erase(next() % (s.size() + 1), next() % 32);
                break;
        }
        return s;
    }
};

TEST(ReaderGarbage, MangledFilesGiveResultsOrErrorsNeverCrashes) {
    const std::string sheet = fixtures::plist(
        "<dict><key>frames</key><dict><key>a.png</key><dict>"
        "<key>frame</key><string>{{1,2},{3,4}}</string><key>offset</key><string>{0,1}</string>"
        "<key>rotated</key><true/><key>sourceSize</key><string>{5,6}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict>");
    const std::string png_path = fixtures::out_dir("garbage") + "/dot.png";
    fixtures::write_png(png_path, fixtures::solid(4, 4, 0x80ff40ff));
    const std::vector<uint8_t> png = fixtures::read_bytes(png_path);
    // The texture sits in layers: a PNG, compressed, in Base64, inside XML. Damage within that
    // string can leave the XML well formed, so it gets past parse_plist and reaches
    // read_particle_config.
    const std::string particles = fixtures::plist(
        "<dict><key>maxParticles</key><integer>5</integer><key>emitterType</key><integer>1</"
        "integer>"
        "<key>textureImageData</key><string>" +
        fixtures::base64(fixtures::compress(png, true)) + "</string></dict>");
    const std::string font =
        "info face=\"F\" size=10\ncommon lineHeight=12 base=9\npage id=0 file=\"f.png\"\n"
        "char id=65 x=0 y=0 width=5 height=6 xoffset=0 yoffset=1 xadvance=6 page=0\n"
        "kerning first=65 second=65 amount=-1\n";
    // One generator serves all four inputs, so each round continues the sequence instead of
    // repeating the same damage.
    Mangler m;
    int accepted = 0, refused = 0;
    for (int i = 0; i < 1500; ++i) {
        std::string error;
        // Declared outside the inner loop, so the second parse writes into a root that may still
        // hold the first file's values.
        engine::PlistValue root;
        for (const std::string* good : {&sheet, &particles}) {
            error.clear();
            if (engine::parse_plist(m.mangle(*good), "g.plist", root, error)) {
                // Both readers get every tree that parses, so each also meets the other's kind of
                // file. Either may refuse, but only with a message.
                engine::SheetInfo info;
                engine::ParticleConfig config;
                std::string e1, e2;
                if (!engine::read_sheet(root, "g.plist", info, e1)) {
                    EXPECT_FALSE(e1.empty());
                }
                if (!engine::read_particle_config(root, "g.plist", config, e2)) {
                    EXPECT_FALSE(e2.empty());
                }
                ++accepted;
            } else {
                ASSERT_FALSE(error.empty());
                ++refused;
            }
        }
        engine::BMFontData data;
        error.clear();
        if (!engine::parse_bmfont(m.mangle(font), "g.fnt", data, error)) {
            ASSERT_FALSE(error.empty());
        }
        std::string bytes = m.mangle(std::string(png.begin(), png.end()));
        engine::Image image;
        error.clear();
        if (!engine::decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                  image, error)) {
            ASSERT_FALSE(error.empty());
        } else {
            // Four bytes per pixel: an intact 4 x 4 picture gives 64. The cast makes the product
            // size_t before it can overflow an int.
            EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * 4);
        }
    }
    // These two keep the test meaningful: without accepted files the readers behind parse_plist
    // would never run, and without refused ones its error path would go untried.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
