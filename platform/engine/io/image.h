// Decoded pictures in memory: 8-bit RGBA with straight (not premultiplied) alpha, rows top to
// bottom. Straight alpha is the engine's one convention: SDL's renderers (the software one that
// headless runs use included) blend straight alpha natively, and vertex colour then multiplies
// colour and opacity into the picture directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes: r, g, b, a

    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* pixel(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * width + x) * 4];
    }
    void resize(int w, int h);  // zero-filled (transparent black)
};

// A picture as our rasteriser reads it: premultiplied 0xAARRGGBB words, rows top to bottom,
// in memory of its own (a decoder's, taken over where it decoded into it).
class TexelWords {
public:
    TexelWords() = default;
    // `count` words, uninitialised; empty when the memory is not there.
    explicit TexelWords(size_t count);
    uint32_t* data() { return words_.get(); }
    const uint32_t* data() const { return words_.get(); }
    size_t size() const { return words_ ? count_ : 0; }
    bool empty() const { return !words_; }
    void clear() { words_.reset(), count_ = 0; }

private:
    friend bool decode_png_words(const uint8_t*, size_t, int&, int&, TexelWords&, std::string&);
    struct Free {
        void operator()(uint32_t* p) const;
    };
    std::unique_ptr<uint32_t, Free> words_;
    size_t count_ = 0;
};

// Straight r, g, b, a bytes to premultiplied words, each channel rounded c * a / 255. `to` may
// be `from` itself: every word goes where its four bytes were.
void premultiply(const uint8_t* from, size_t count, uint32_t* to);

// Largest side we accept from a file; anything bigger is refused before decoding.
inline constexpr int kMaxImageSide = 8192;
// Largest picture file we read.
inline constexpr size_t kMaxImageFileBytes = 64u << 20;

// Decodes a PNG from memory (the only format the game ships). Its size is read from its header
// and checked before decoding. On failure returns false and sets `error` to a short reason;
// `out` is left empty.
bool decode_image(const uint8_t* data, size_t size, Image& out, std::string& error);

// Decodes a PNG straight into the rasteriser's words: the decoder's own memory is turned into
// them in place, so the picture is never held twice. As decode_image otherwise.
bool decode_png_words(const uint8_t* data, size_t size, int& width, int& height, TexelWords& out,
                      std::string& error);

// Reads and decodes a picture file; errors name the file. `prepared`, when given, says whether
// the file is a PNG already prepared for RGBA4444 textures (see kPreparedChunk).
bool load_image_file(const std::string& path, Image& out, std::string& error,
                     bool* prepared = nullptr);

// The asset compiler bleeds and quantises the sheets for RGBA4444 textures when it builds them
// (bleed_transparent_edges, then quantize_rgba4444, below) and says so in a PNG chunk of ours,
// so that loading them skips that work.
inline constexpr char kPreparedChunk[] = "rfPr";
inline constexpr char kPreparedText[] = "bled, rgba4444";
bool png_is_prepared(const uint8_t* data, size_t size);
// Puts that chunk into a PNG held in memory, after its header chunk; false if it is no PNG.
bool mark_png_prepared(std::vector<uint8_t>& png);

// Writes `image` as a PNG file; errors name the file.
bool save_png(const std::string& path, const Image& image, std::string& error);

// Gives fully transparent pixels the colour of their visible neighbours (alpha stays 0), so a
// texture sampled with linear filtering has no dark fringe around its shapes.
void bleed_transparent_edges(Image& image);

// Reduce the image to 4 bits per channel in place (values stay expanded to 8 bits, each a multiple
// of 17), with a 4x4 ordered (Bayer) dither so smooth gradients do not band.
void quantize_rgba4444(Image& image);
// The same for 5-6-5 colour with opaque alpha.
void quantize_rgb565(Image& image);

}  // namespace engine
