/*
 * Checks the way from picture file to texture: decoding PNG data and refusing bad data, then edge
 * bleeding, quantising to 4 bits a channel and premultiplying, and last the texture cache and
 * sheets marked as prepared. Pictures are built in memory or written through the fixtures and read
 * back by the engine. Refused data must leave the output Image empty and give an error that tells
 * the reason. Texture's default format and soft layout are shared by the whole process, so the
 * tests that change them set them back before any ASSERT that could leave the test early.
 */
#include "platform/engine/io/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "platform/engine/render/texture.h"
#include "tests/platform/engine/picture_fixtures.h"

namespace {

TEST(Image, PngRoundTripKeepsEveryPixel) {
    // The background is partly transparent, so a load that premultiplied the colours would change
    // its bytes and fail the comparison.
    engine::Image img = fixtures::solid(5, 3, 0x10203040);
    fixtures::fill(img, 1, 1, 2, 1, 0xff000080);
    const std::string path = fixtures::out_dir("image") + "/round.png";
    fixtures::write_png(path, img);
    engine::Image back;
    std::string error;
    ASSERT_TRUE(engine::load_image_file(path, back, error)) << error;
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, img.pixels);
}

// A PNG of the given header fields and one image data chunk (stb does not check CRCs).
std::vector<uint8_t> png_with(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour,
                              const std::vector<uint8_t>& image_data) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // A chunk is a big-endian length, four type letters, the body and a 4-byte CRC, written here
    // as zeros. The length counts the body alone.
    auto chunk = [&out](const char* type, const std::vector<uint8_t>& body) {
        const uint32_t n = static_cast<uint32_t>(body.size());
        for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(n >> shift));
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        out.insert(out.end(), 4, 0);
    };
    std::vector<uint8_t> header;
    for (uint32_t v : {w, h})
        for (int shift : {24, 16, 8, 0}) header.push_back(static_cast<uint8_t>(v >> shift));
    // After width and height come depth and colour type, then compression, filter and interlace
    // methods, all 0: 13 bytes in all.
    header.insert(header.end(), {depth, colour, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", image_data);
    chunk("IEND", {});
    return out;
}

TEST(Image, OnlyPngIsReadAndItsHeaderIsCheckedBeforeDecoding) {
    // Two grey pixels at 8 bits: a filter byte and the two values.
    const std::vector<uint8_t> two_grey = fixtures::compress({0, 10, 200}, false);
    // Rows differ in where decoding must stop. RGB, colour type 2, allows only 8 or 16 bits, so
    // depth 4 is refused. Colour type 6 at 8 bits takes 4 bytes a pixel, so the huge picture would
    // need 4112 * 4112 * 4 = 67,634,176 bytes, which the few bytes of image data cannot fill.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expect;  // empty: decodes
    } cases[] = {
        {"grey PNG", png_with(2, 1, 8, 0, two_grey), ""},
        {"JPEG", {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0}, "only PNG"},
        {"BMP", {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0}, "only PNG"},
        {"empty image data chunk", png_with(2, 1, 8, 0, {}), "empty image data chunk"},
        // Under 70 bytes that claim 4112 x 4112 pixels: refused before 64 MB are set aside.
        {"tiny file, huge picture", png_with(4112, 4112, 8, 6, two_grey), "cannot hold"},
        {"bad depth for RGB", png_with(2, 1, 4, 2, two_grey), "unknown pixel format"},
        // The start of a chunk claiming 1.4 GB, after the end chunk was cut off.
        {"chunk cut short",
         [&] {
             std::vector<uint8_t> b = png_with(2, 1, 8, 0, two_grey);
             // The end chunk has no body and so takes 12 bytes: 4 of length, 4 of type and 4 of
             // CRC.
             b.resize(b.size() - 12);
             b.insert(b.end(), {0x54, 0, 0x20, 0x0c, 'I', 'D', 'A', 'T'});
             return b;
         }(),
         "cut short"},
    };
    for (const Case& c : cases) {
        engine::Image out;
        std::string error;
        const bool ok = engine::decode_image(c.bytes.data(), c.bytes.size(), out, error);
        if (!*c.expect) {
            ASSERT_TRUE(ok) << c.what << ": " << error;
            EXPECT_EQ(out.width, 2);
            // The second grey value, 200, must turn up in the first channel of pixel 1, so grey is
            // spread into the Image's colour channels.
            EXPECT_EQ(out.pixel(1, 0)[0], 200);
            continue;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(Image, BadPictureDataGivesClearErrors) {
    // A PNG signature and an IHDR claiming a 100000 x 1 picture.
    const std::vector<uint8_t> huge = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0,    0, 0,
                                       13,   'I', 'H', 'D', 'R',  0,    1,    0x86, 0xa0, 0, 0,
                                       0,    1,   8,   6,   0,    0,    0,    0,    0,    0, 0};
    engine::Image ok = fixtures::solid(8, 8, 0xffffffff);
    const std::string png = fixtures::out_dir("image") + "/cut.png";
    fixtures::write_png(png, ok);
    std::vector<uint8_t> cut = fixtures::read_bytes(png);
    // The first half still holds the PNG signature, so the data must be refused as a corrupt
    // picture and not as something that is no picture at all.
    cut.resize(cut.size() / 2);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expect;
    } cases[] = {
        {"empty", {}, "empty"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a picture"},
        {"huge", huge, "out of range"},
        {"truncated", cut, "corrupt"},
    };
    for (const Case& c : cases) {
        engine::Image out;
        std::string error;
        // data() of an empty vector may be null, so the "empty" row also needs the size to be
        // looked at before the bytes.
        EXPECT_FALSE(engine::decode_image(c.bytes.data(), c.bytes.size(), out, error)) << c.what;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    engine::Image out;
    std::string error;
    EXPECT_FALSE(engine::load_image_file("/nonexistent/missing.png", out, error));
    EXPECT_NE(error.find("/nonexistent/missing.png"), std::string::npos) << error;
}

// A horizontal ramp quantised to 4 bits must not band: averaged over each 4x4 dither cell the
// values follow the ramp closely, and there are far more than 16 distinct averages.
TEST(Image, Rgba4444KeepsASmoothGradient) {
    engine::Image img;
    img.resize(256, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 256; ++x) {
            // Colour rises with x while alpha falls, so both kinds of channel pass through every
            // value from 0 to 255.
            uint8_t* p = img.pixel(x, y);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(x);
            p[3] = static_cast<uint8_t>(255 - x);
        }
    // quantize_rgba4444 works in place, so the untouched ramp is kept to compare with.
    const engine::Image original = img;
    engine::quantize_rgba4444(img);
    std::set<int> averages;
    double worst = 0;
    // Cells are 4 wide and the top 4 rows are used. For x0 = 100 the wanted red mean is (100 + 101
    // + 102 + 103) / 4 = 101.5, which lies between the levels 85 and 102, so the cell must mix the
    // two to come close.
    for (int x0 = 0; x0 < 256; x0 += 4) {
        for (int ch : {0, 3}) {
            double sum = 0, want = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = x0; x < x0 + 4; ++x) {
                    // A 4-bit level n widens to n * 17 in 8 bits: 0, 17, 34 and so on up to 15 *
                    // 17 = 255.
                    EXPECT_EQ(img.pixel(x, y)[ch] % 17, 0) << "not a 4-bit level";
                    sum += img.pixel(x, y)[ch];
                    want += original.pixel(x, y)[ch];
                }
            worst = std::max(worst, std::fabs(sum - want) / 16);
            if (ch == 0) averages.insert(static_cast<int>(std::lround(sum / 16)));
        }
    }
    EXPECT_LT(worst, 4.5);  // plain rounding to 16 levels errs by up to 8.5
    // There are 64 cells along the ramp and so at most 64 averages; at least 51 of them must
    // differ.
    EXPECT_GT(averages.size(), 50u);
    // The ends of the range stay exact.
    EXPECT_EQ(img.pixel(0, 0)[0], 0);
    // Dithering must not pull 255 down or lift 0, or solid areas would get speckles and opaque
    // ones would let the background through.
    EXPECT_EQ(img.pixel(255, 0)[0], 255);
    EXPECT_EQ(img.pixel(0, 0)[3], 255);
}

TEST(Texture, TakesTheDefaultFormatAndTheCacheSharesOneTexture) {
    const std::string dir = fixtures::out_dir("texture");
    engine::Image img;
    img.resize(64, 1);
    for (int x = 0; x < 64; ++x)
        img.pixel(x, 0)[0] = static_cast<uint8_t>(x * 4), img.pixel(x, 0)[3] = 255;
    fixtures::write_png(dir + "/ramp.png", img);

    engine::Texture::set_default_format(engine::PixelFormat::RGBA4444);
    engine::TextureCache& cache = engine::TextureCache::shared();
    // The format is taken when the texture is made: the default is switched back right after, yet
    // the texture must still report RGBA4444.
    engine::Texture* a = cache.add_image(dir + "/ramp.png");
    engine::Texture::set_default_format(engine::PixelFormat::RGBA8888);
    ASSERT_NE(a, nullptr) << cache.last_error();
    EXPECT_EQ(a->format(), engine::PixelFormat::RGBA4444);
    // Pixel 10 was written as 10 * 4 = 40, which is no multiple of 17, so this passes only if the
    // pixels really were quantised.
    EXPECT_EQ(a->image().pixel(10, 0)[0] % 17, 0);
    // The same path gives the same texture, even though the default format has changed since the
    // first call.
    EXPECT_EQ(cache.add_image(dir + "/ramp.png"), a);

    EXPECT_EQ(cache.add_image(dir + "/missing.png"), nullptr);
    EXPECT_NE(cache.last_error().find("missing.png"), std::string::npos);

    a->retain();  // in use: survives remove_unused
    cache.remove_unused();
    EXPECT_EQ(cache.find(dir + "/ramp.png"), a);
    // This gives back the reference taken above, so the next remove_unused() may drop the texture.
    // From then on the pointer must not be followed, and the checks go through the cache and the
    // live count.
    a->release();
    const size_t live = engine::Texture::live_count();
    cache.remove_unused();
    EXPECT_EQ(cache.find(dir + "/ramp.png"), nullptr);
    EXPECT_EQ(engine::Texture::live_count(), live - 1);
}

}  // namespace

namespace {
// One red pixel is followed by three transparent black ones. The colour must reach pixel 1 but not
// pixel 3, and no alpha may change. Without this, smooth scaling would mix the black of invisible
// neighbours into the visible edge.
TEST(Image, TransparentEdgesTakeTheirNeighboursColour) {
    engine::Image img = fixtures::solid(4, 1, 0x00000000);
    fixtures::fill(img, 0, 0, 1, 1, 0xff0000ff);
    engine::bleed_transparent_edges(img);
    EXPECT_EQ(img.pixel(1, 0)[0], 255) << "next to red: red, still invisible";
    EXPECT_EQ(img.pixel(1, 0)[3], 0);
    EXPECT_EQ(img.pixel(3, 0)[0], 0) << "far from any colour: unchanged";
    EXPECT_EQ(img.pixel(0, 0)[3], 255);
}
}  // namespace

namespace {
// Premultiplied words are c * a / 255 rounded in every channel, alpha kept, for every pair of
// channel and alpha, whatever the length (the wide steps and the pixels left after them), also
// in place over the bytes they come from.
TEST(Image, PremultipliedWordsRoundEveryChannelExactly) {
    // 256 * 256 = 65,536 pixels. The three colours are different one-to-one functions of c, so
    // each channel meets every value with every alpha, and swapped channels would show up as wrong
    // words.
    std::vector<uint8_t> bytes;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                                       static_cast<uint8_t>(c ^ 0x5A), static_cast<uint8_t>(a)});
    auto exact = [](const uint8_t* p) {
        const uint32_t a = p[3];
        // Rounds c * a / 255 to the nearest whole number without fractions. For c = 3 and a = 128
        // the quotient is 384 / 255, about 1.51, and (768 + 255) / 510 gives 2. An exact half
        // cannot occur, since 255 is odd.
        auto pre = [a](uint32_t c) { return (c * a * 2 + 255) / 510; };
        // The expected word has alpha in its top byte, then red, green and blue.
        return a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
    };
    for (size_t count : {size_t{65536}, size_t{1}, size_t{3}, size_t{7}, size_t{4097}}) {
        std::vector<uint32_t> words(count);
        engine::premultiply(bytes.data(), count, words.data());
        int wrong = 0;
        // Mismatches are counted instead of checked one by one, so a broken routine gives one
        // message per length and not thousands.
        for (size_t i = 0; i < count; ++i) wrong += words[i] != exact(&bytes[i * 4]);
        EXPECT_EQ(wrong, 0) << count << " pixels";
    }
    std::vector<uint8_t> in_place(bytes.begin(), bytes.begin() + 4 * 1001);
    std::vector<uint32_t> apart(1001);
    // This has to run before the in-place call below, which overwrites the pixels both calls start
    // from.
    engine::premultiply(in_place.data(), 1001, apart.data());
    std::vector<uint32_t> words(1001);
    engine::premultiply(in_place.data(), 1001, reinterpret_cast<uint32_t*>(in_place.data()));
    // The words are copied out as bytes so that they can be compared as a vector of whole words.
    std::memcpy(words.data(), in_place.data(), in_place.size());
    EXPECT_EQ(words, apart);
}

// Where our rasteriser draws, a sheet the asset compiler prepared is decoded straight into
// its words, which are those the general way gives; a damaged one is refused at loading with
// the file named, as before.
TEST(Texture, APreparedSheetDecodesStraightIntoTheRasterisersWords) {
    const std::string dir = fixtures::out_dir("texture-words");
    engine::Image img;
    img.resize(37, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x) {
            // The values fit a byte: 36 * 7 = 252, 4 * 50 = 200 and 36 * 4 = 144, and alpha wraps,
            // so x = 16 gives 272 % 256 = 16. The sheet thus has transparent, partly transparent
            // and opaque pixels.
            uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<uint8_t>(x * 7), p[1] = static_cast<uint8_t>(y * 50);
            p[2] = static_cast<uint8_t>(x * y), p[3] = static_cast<uint8_t>(x * 17 % 256);
        }
    // Bleeding comes first, so that the colours it puts under transparent pixels are brought to
    // 4-bit levels as well. The file then already holds what the mark added below says of it.
    engine::bleed_transparent_edges(img);
    engine::quantize_rgba4444(img);
    fixtures::write_png(dir + "/sheet.png", img);
    std::vector<uint8_t> png = fixtures::read_bytes(dir + "/sheet.png");
    ASSERT_TRUE(engine::mark_png_prepared(png));
    auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
    write(dir + "/sheet.png", png);
    // The image data cut short (its chunk's length mended, so only the decoder can tell).
    std::vector<uint8_t> broken = png;
    // A search that finds nothing returns the end, which makes idat equal to png.size(); the
    // ASSERT then stops before the bytes around it are read.
    const size_t idat = std::search(png.begin(), png.end(), "IDAT", "IDAT" + 4) - png.begin();
    ASSERT_LT(idat, png.size());
    // The chunk's length is the big-endian number in the four bytes before its type letters.
    const uint32_t length = uint32_t{png[idat - 4]} << 24 | uint32_t{png[idat - 3]} << 16 |
                            uint32_t{png[idat - 2]} << 8 | png[idat - 1];
    ASSERT_GT(length, 12u);
    const uint32_t shorter = length / 2;
    // The body starts 4 bytes after the type. With a length of 100 the bytes 50 to 99 of the body
    // go, while the CRC after them stays, so once the length is rewritten the next chunk is still
    // found where it should be.
    broken.erase(broken.begin() + static_cast<std::ptrdiff_t>(idat + 4 + shorter),
                 broken.begin() + static_cast<std::ptrdiff_t>(idat + 4 + length));
    for (int k = 0; k < 4; ++k)
        broken[idat - 4 + k] = static_cast<uint8_t>(shorter >> (24 - 8 * k));
    write(dir + "/broken.png", broken);

    engine::Texture::set_default_format(engine::PixelFormat::RGBA4444);
    std::string error;
    // The plain load runs while the soft layout is off and gives the reference; the next two run
    // with it on. The broken sheet is loaded last, so error holds its message when it is checked.
    engine::RefPtr<engine::Texture> general = engine::Texture::load(dir + "/sheet.png", error);
    engine::Texture::set_soft_layout(true);
    engine::RefPtr<engine::Texture> straight = engine::Texture::load(dir + "/sheet.png", error);
    engine::RefPtr<engine::Texture> bad = engine::Texture::load(dir + "/broken.png", error);
    engine::Texture::set_soft_layout(false);
    engine::Texture::set_default_format(engine::PixelFormat::RGBA8888);
    ASSERT_TRUE(general && straight);
    EXPECT_FALSE(straight->has_pixels()) << "no Image besides the words";
    EXPECT_EQ(straight->width(), 37);
    EXPECT_EQ(straight->height(), 5);
    // Both are read as 37 * 5 = 185 words in a row, one for each pixel, with no padding between
    // rows.
    const std::vector<uint32_t> want(general->soft_pixels(), general->soft_pixels() + 37 * 5);
    const std::vector<uint32_t> got(straight->soft_pixels(), straight->soft_pixels() + 37 * 5);
    EXPECT_EQ(got, want);
    EXPECT_EQ(bad, nullptr);
    EXPECT_NE(error.find("broken.png"), std::string::npos) << error;
}
}  // namespace
