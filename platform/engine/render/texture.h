// Textures: a decoded picture plus the renderer's copy of it, and the cache that shares one
// texture per file. Pixels are straight-alpha RGBA (see image.h). A texture takes the default
// pixel format when it is made: RGBA4444 and RGB565 quantise the picture with an ordered dither,
// so gradients stay smooth; the renderer's copy is always 8 bits per channel of those values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/ref.h"
#include "platform/engine/io/image.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

enum class PixelFormat { RGBA8888, RGBA4444, RGB565 };

const char* pixel_format_name(PixelFormat format);

// Where a picture is opaque and where it is clear: for every row, the runs of at least
// kMinLength texels that all have alpha 255 or all are fully transparent, left to right. Our
// rasteriser copies opaque runs, skips clear ones unread, and asks which sprites hide the
// clearing of the screen.
struct TexelRuns {
    static constexpr int kMinLength = 16;
    std::vector<uint32_t> first;  // row y's runs are number first[y] .. first[y + 1] - 1
    std::vector<int32_t> starts, ends;
    std::vector<uint8_t> opaque;  // 1: alpha 255 all along, 0: clear all along
    // The opaque run [x0, x1) of row y that holds column x; false where there is none.
    bool opaque_run_at(int x, int y, int& x0, int& x1) const;
    // Finds the runs of width x height premultiplied words.
    void find(const uint32_t* pixels, int width, int height);
    // The number of the first run of row y that ends past column x (row y must exist).
    uint32_t first_past(int x, int y) const {
        const auto begin = ends.begin() + first[static_cast<size_t>(y)];
        const auto end = ends.begin() + first[static_cast<size_t>(y) + 1];
        return static_cast<uint32_t>(std::upper_bound(begin, end, x) - ends.begin());
    }
};

class Texture : public Ref {
public:
    // Takes the picture, quantised to `format`. Returns a new texture owned by the returned
    // pointer, or null for an empty picture.
    static RefPtr<Texture> make(Image image, PixelFormat format);
    static RefPtr<Texture> make(Image image) { return make(std::move(image), default_format()); }
    // Loads a picture file; null and `error` on failure.
    static RefPtr<Texture> load(const std::string& path, std::string& error);

    static void set_default_format(PixelFormat format);
    static PixelFormat default_format();
    // Whether our rasteriser draws the textures (the director says so when it starts): then
    // a picture file the asset compiler prepared is decoded straight into soft_pixels()'
    // words, and never held as an Image besides.
    static void set_soft_layout(bool on);
    static bool soft_layout();

    ~Texture() override;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    const std::string& path() const { return path_; }

    // The picture in memory. Textures loaded from files let it go once the renderer holds a
    // copy (it is read again from the file if another renderer needs it), or never make it
    // where they are decoded straight into our rasteriser's words; made textures keep it.
    const Image& image() const { return image_; }
    bool has_pixels() const { return !image_.empty(); }

    // Replaces the picture (render-to-texture, captures, labels); the renderer copy follows.
    void update(Image image);
    // Lets go of the pixels held in memory (the renderer's copy stays), where the picture
    // comes from a file and is read again from it when next needed; false for a made one.
    bool release_pixels();
    // The bytes of pixels it holds in memory (the picture and our rasteriser's words).
    size_t pixel_bytes() const { return image_.pixels.size() + soft_.size() * sizeof(uint32_t); }

    // The renderer's copy, made on first use. Null when the renderer refuses the texture.
    SDL_Texture* sdl_texture(SDL_Renderer* renderer);

    // The picture as our own rasteriser reads it: premultiplied 0xAARRGGBB words, rows top to
    // bottom, made on first use and after every update. Null for a texture without pixels.
    const uint32_t* soft_pixels();
    // The opaque and clear runs of soft_pixels(), made on first use and after every update;
    // null for a texture without pixels.
    const TexelRuns* soft_runs();
    // Changes with every update of the pixels: with the serial number, tells a redraw whether
    // what a texture shows may have changed. Serial numbers are never reused.
    uint64_t serial() const { return serial_; }
    uint32_t version() const { return version_; }

    // Must be called before a renderer is destroyed: every texture forgets its copies made by it.
    static void forget_renderer(SDL_Renderer* renderer);
    // Number of live textures (for leak checks in tests and the memory report).
    static size_t live_count();

private:
    Texture() = default;
    // The picture made ready for `format`: edges bled, quantised, unless `prepared` says the
    // asset compiler did it already.
    static void prepare(Image& image, PixelFormat format, bool prepared);
    static RefPtr<Texture> make_prepared(Image image, PixelFormat format, bool prepared);
    void drop_gpu_copy();
    // Reads a file-backed picture again when its pixels were let go; false without pixels.
    bool reload_pixels();
    // Decodes the picture file straight into soft_ where it needs no preparing; false where it
    // does (or cannot be read: `error` then says why).
    bool load_words(std::string& error);

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    std::string path_;
    Image image_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* gpu_ = nullptr;
    bool dirty_ = false;
    bool prepared_ = false;  // the file holds the picture already prepared for RGBA4444
    uint64_t serial_ = 0;
    uint32_t version_ = 0;
    TexelWords soft_;
    uint32_t soft_version_ = 0;
    TexelRuns runs_;
    bool runs_made_ = false;
    uint32_t runs_version_ = 0;
};

// Resolves a resource name ("image/play.png") to a file path. The default looks the name up as
// given, then in each search directory in order. The app and the tests add directories.
std::string resolve_resource_path(const std::string& name);
void add_resource_directory(const std::string& dir);
void clear_resource_directories();

// One texture per key (normally the file name). The cache holds one reference on each.
class TextureCache {
public:
    static TextureCache& shared();

    // Loads the picture file `name` (resolved through the resource directories) or returns the
    // cached texture. Null on failure; last_error() then says why, naming the file.
    Texture* add_image(const std::string& name);
    // Keeps `texture` under `key` (replacing an earlier one); returns it.
    Texture* add(const std::string& key, Texture* texture);
    Texture* find(const std::string& key) const;
    void remove(const std::string& key);
    // Drops the textures that only the cache holds.
    void remove_unused();
    void remove_all();
    size_t size() const { return textures_.size(); }
    // Calls fn(texture, references the cache holds on it) for every texture.
    template <class Fn>
    void each(Fn fn) {
        for (auto& [key, texture] : textures_) fn(*texture, 1);
    }
    const std::string& last_error() const { return last_error_; }

private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::string last_error_;
};

}  // namespace engine
