/*
 * Keeps a picture's pixels in up to three forms: the decoded image, a renderer's SDL texture, and
 * 32-bit words with their runs for software drawing. The forms are made on demand from one another
 * or from the file, and a texture that has a path lets its decoded image go once a copy is made. A
 * version number, raised by update, tells the words and runs when they are stale, while a dirty
 * flag does so for the SDL texture. The rest finds resource files in the search directories and
 * caches textures by name.
 */
#include "platform/engine/render/texture.h"

#include <SDL.h>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/engine/core/log.h"
#include "platform/engine/io/file_read.h"
#include "platform/engine/io/image_formats.h"

namespace engine {

namespace {
PixelFormat g_default_format = PixelFormat::RGBA8888;
bool g_soft_layout = false;
// Serials only count up, so a new texture at a freed one's address can still be told from it.
uint64_t g_next_serial = 1;
// Never destroyed: a texture held by a cache or a sprite that outlives it (the program's
// static objects go in no order worth relying on) still finds the list when it goes.
std::vector<Texture*>& live_textures() {
    static auto* all = new std::vector<Texture*>;
    return *all;
}
// Searched in the order added, so an earlier directory hides files of the same name in later ones.
std::vector<std::string>& resource_dirs() {
    static std::vector<std::string> dirs;
    return dirs;
}
// Whether the renderer lists `format` among the texture formats it holds natively.
bool takes_format(SDL_Renderer* renderer, Uint32 format) {
    SDL_RendererInfo info;
    // A renderer that gives no information counts as not taking the format, and sdl_texture then
    // uploads 32-bit pixels.
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == format) return true;
    return false;
}
bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

const char* pixel_format_name(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888:
            return "RGBA8888";
        case PixelFormat::RGBA4444:
            return "RGBA4444";
        case PixelFormat::RGB565:
            return "RGB565";
    }
    return "?";
}

// Textures that exist keep the format they were made with, also when their file is read again.
void Texture::set_default_format(PixelFormat format) {
    g_default_format = format;
}
PixelFormat Texture::default_format() {
    return g_default_format;
}
void Texture::set_soft_layout(bool on) {
    g_soft_layout = on;
}
bool Texture::soft_layout() {
    return g_soft_layout;
}

// Used for the first load and for every later one through reload_pixels, so both give the same
// pixels. `prepared` counts for RGBA4444 alone: such a picture loaded for RGB565 still goes
// through both steps.
void Texture::prepare(Image& image, PixelFormat format, bool prepared) {
    // A sheet the asset compiler prepared for RGBA4444 is already bled and quantised.
    if (prepared && format == PixelFormat::RGBA4444) return;
    bleed_transparent_edges(image);
    if (format == PixelFormat::RGBA4444) quantize_rgba4444(image);
    if (format == PixelFormat::RGB565) quantize_rgb565(image);
}

RefPtr<Texture> Texture::make(Image image, PixelFormat format) {
    return make_prepared(std::move(image), format, false);
}

// The texture has no path yet, which marks its pixels as impossible to read again; load adds the
// path afterwards.
RefPtr<Texture> Texture::make_prepared(Image image, PixelFormat format, bool prepared) {
    if (image.empty()) return nullptr;
    prepare(image, format, prepared);
    auto t = RefPtr<Texture>::adopt(new Texture());
    t->prepared_ = prepared;
    t->width_ = image.width;
    t->height_ = image.height;
    t->format_ = format;
    t->image_ = std::move(image);
    t->serial_ = g_next_serial++;
    // The list holds plain pointers that keep nothing alive, and the destructor takes them out.
    live_textures().push_back(t);
    return t;
}

// Decodes straight into soft_ without filling image_. False with `error` untouched means the file
// does not qualify and the general way should be tried; false with a text is a failure. Callers
// therefore pass in an empty `error`.
bool Texture::load_words(std::string& error) {
    // Only a PNG the asset compiler prepared for the format in use needs nothing done to it.
    if (format_ != PixelFormat::RGBA4444) return false;
    std::string bytes;
    if (!read_whole_file(path_, kMaxImageFileBytes, bytes, error)) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (!png_is_prepared(data, bytes.size())) return false;
    int w = 0, h = 0;
    std::string why;
    if (!decode_png_words(data, bytes.size(), w, h, soft_, why)) {
        error = path_ + ": " + why;
        return false;
    }
    // On a first load width_ is 0 and any size is accepted. Later the size must match the one
    // already in use, and the words just decoded are thrown away if it does not.
    if (width_ && (w != width_ || h != height_)) {
        soft_.clear();
        error = path_ + ": the picture changed its size";
        return false;
    }
    width_ = w;
    height_ = h;
    // Lets soft_pixels take this short way again after the words have been released.
    prepared_ = true;
    soft_version_ = version_;
    return true;
}

RefPtr<Texture> Texture::load(const std::string& path, std::string& error) {
    if (g_soft_layout && g_default_format == PixelFormat::RGBA4444) {
        auto t = RefPtr<Texture>::adopt(new Texture());
        t->path_ = path;
        t->format_ = g_default_format;
        error.clear();
        if (t->load_words(error)) {
            t->serial_ = g_next_serial++;
            live_textures().push_back(t);
            return t;
        }
        if (!error.empty()) return nullptr;
        // Not prepared, or not a PNG: the general way below.
    }
    Image image;
    bool prepared = false;
    if (!load_image_file(path, image, error, &prepared)) return nullptr;
    RefPtr<Texture> t = make_prepared(std::move(image), g_default_format, prepared);
    // From here on the pixels may be dropped after use, because reload_pixels can fetch them
    // again.
    if (t) t->path_ = path;
    return t;
}

Texture::~Texture() {
    drop_gpu_copy();
    auto& all = live_textures();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Texture::drop_gpu_copy() {
    if (gpu_) SDL_DestroyTexture(gpu_);
    gpu_ = nullptr;
    renderer_ = nullptr;
}

void Texture::update(Image image) {
    if (image.empty()) return;
    if (format_ == PixelFormat::RGBA4444) quantize_rgba4444(image);
    if (format_ == PixelFormat::RGB565) quantize_rgb565(image);
    // An SDL texture cannot change its size, so sdl_texture has to create another; with the same
    // size the old one is kept and refilled.
    if (image.width != width_ || image.height != height_) drop_gpu_copy();
    width_ = image.width;
    height_ = image.height;
    image_ = std::move(image);
    path_.clear();  // the pixels no longer come from the file
    dirty_ = true;
    // Makes the words and runs built from the old pixels stale.
    ++version_;
}

SDL_Texture* Texture::sdl_texture(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    if (gpu_ && renderer_ == renderer && !dirty_) return gpu_;
    // An SDL texture belongs to the renderer that created it and cannot be drawn by another.
    if (renderer_ != renderer) drop_gpu_copy();
    if (!reload_pixels()) return nullptr;
    // A picture quantised to 4 bits a channel travels as 16-bit texels where the renderer
    // keeps such textures itself; elsewhere SDL would only convert them back.
    const bool sixteen =
        format_ == PixelFormat::RGBA4444 && takes_format(renderer, SDL_PIXELFORMAT_RGBA4444);
    // A copy that is kept has the same renderer and format as before, so `sixteen` still agrees
    // with the layout it was created in.
    if (!gpu_) {
        gpu_ =
            SDL_CreateTexture(renderer, sixteen ? SDL_PIXELFORMAT_RGBA4444 : SDL_PIXELFORMAT_RGBA32,
                              SDL_TEXTUREACCESS_STATIC, width_, height_);
        if (!gpu_) {
            engine::log_warning("texture %s: %s", path_.empty() ? "(made)" : path_.c_str(),
                                SDL_GetError());
            return nullptr;
        }
        renderer_ = renderer;
        SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(gpu_, SDL_ScaleModeLinear);
    }
    if (sixteen) {
        std::vector<uint16_t> texels(static_cast<size_t>(width_) * height_);
        const uint8_t* p = image_.pixels.data();
        for (uint16_t& t : texels) {
            // Keeps the upper four bits of each channel, red highest: (255, 136, 0, 255) becomes
            // 0xF80F.
            t = static_cast<uint16_t>((p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 |
                                      p[3] >> 4);
            p += 4;
        }
        // The last argument is the length of a row in bytes, two per texel here and four in the
        // other branch.
        SDL_UpdateTexture(gpu_, nullptr, texels.data(), width_ * 2);
    } else {
        SDL_UpdateTexture(gpu_, nullptr, image_.pixels.data(), width_ * 4);
    }
    dirty_ = false;
    // A file can be read again; keep memory for what only exists here.
    if (!path_.empty()) image_ = Image{};
    return gpu_;
}

// Leaves the SDL texture alone, so a picture already uploaded is drawn without reading the file.
// Pixels obtained from soft_pixels before this call must be asked for again.
bool Texture::release_pixels() {
    if (path_.empty()) return false;
    if (image_.empty() && soft_.empty()) return false;  // nothing held
    image_ = Image{};
    soft_.clear();
    runs_made_ = false;
    runs_ = TexelRuns{};
    return true;
}

bool Texture::reload_pixels() {
    if (image_.empty() && !path_.empty()) {
        std::string error;
        Image again;
        if (!load_image_file(path_, again, error)) {
            engine::log_warning("texture: %s", error.c_str());
            return false;
        }
        // The remembered prepared_ is used, so the picture goes through the same steps as when it
        // was loaded.
        prepare(again, format_, prepared_);
        image_ = std::move(again);
    }
    return !image_.empty();
}

const uint32_t* Texture::soft_pixels() {
    // Tries the cheapest source first: words still current, then a prepared file decoded directly,
    // then the decoded image converted by premultiply. The pointer holds until the next update or
    // release_pixels.
    if (!soft_.empty() && soft_version_ == version_) return soft_.data();
    soft_.clear();
    if (image_.empty() && !path_.empty() && prepared_ && g_soft_layout) {
        std::string error;
        if (load_words(error)) return soft_.data();
        if (!error.empty()) engine::log_warning("texture: %s", error.c_str());
    }
    if (!reload_pixels()) return nullptr;
    const size_t count = static_cast<size_t>(width_) * height_;
    soft_ = TexelWords(count);
    if (soft_.empty()) return nullptr;
    premultiply(image_.pixels.data(), count, soft_.data());
    soft_version_ = version_;
    // As for the renderer's copy: what a file holds can be read again.
    if (!path_.empty()) image_ = Image{};
    return soft_.data();
}

const TexelRuns* Texture::soft_runs() {
    // The pixels are asked for even when the runs are current, so a caller that gets runs also has
    // words to draw from.
    const uint32_t* pixels = soft_pixels();
    if (!pixels) return nullptr;
    if (runs_made_ && runs_version_ == version_) return &runs_;
    runs_.find(pixels, width_, height_);
    runs_made_ = true;
    runs_version_ = version_;
    return &runs_;
}

void TexelRuns::find(const uint32_t* pixels, int width, int height) {
    // The runs of row y are those from first[y] up to first[y + 1], which makes height + 1
    // entries. Rows with 2, 0 and 3 runs give 0, 2, 2, 5.
    first.assign(1, 0);
    starts.clear();
    ends.clear();
    opaque.clear();
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width;) {
            // Alpha is the top byte. A clear texel must be zero in all four bytes, not in alpha
            // alone.
            const bool is_opaque = row[x] >> 24 == 255, clear = row[x] == 0;
            const int start = x;
            if (is_opaque)
                while (x < width && row[x] >> 24 == 255) ++x;
            else if (clear)
                while (x < width && row[x] == 0) ++x;
            else
                ++x;
            // Shorter runs are left out, so a texel outside every run may still be opaque or
            // clear. The end is one past the last texel.
            if ((is_opaque || clear) && x - start >= kMinLength) {
                starts.push_back(start);
                ends.push_back(x);
                opaque.push_back(is_opaque ? 1 : 0);
            }
        }
        first.push_back(static_cast<uint32_t>(starts.size()));
    }
}

bool TexelRuns::opaque_run_at(int x, int y, int& x0, int& x1) const {
    // Also turns away every row while no runs have been found and `first` is empty.
    if (y < 0 || static_cast<size_t>(y) + 1 >= first.size()) return false;
    const uint32_t k = first_past(x, y);
    // The run found may belong to a later row, start to the right of x, or be a clear one; x0 and
    // x1 stay as they were in each case.
    if (k >= first[static_cast<size_t>(y) + 1] || starts[k] > x || !opaque[k]) return false;
    x0 = starts[k];
    x1 = ends[k];
    return true;
}

// Has to run before the renderer is destroyed. Afterwards gpu_ would point at a texture SDL has
// already freed, and the destructor would free it again.
void Texture::forget_renderer(SDL_Renderer* renderer) {
    for (Texture* t : live_textures()) {
        if (t->renderer_ == renderer) {
            // SDL frees the renderer's textures with it, but letting them go first is cleaner.
            t->drop_gpu_copy();
            t->dirty_ = true;
        }
    }
}

size_t Texture::live_count() {
    return live_textures().size();
}

namespace {
// The file `name` as given or in a search directory; "" when there is none.
std::string find_resource(const std::string& name) {
    if (file_exists(name)) return name;
    // An absolute path is not looked for in the directories. The name must not be empty, which
    // resolve_resource_path sees to.
    if (name.front() == '/') return {};
    for (const std::string& dir : resource_dirs()) {
        std::string candidate = dir + "/" + name;
        if (file_exists(candidate)) return candidate;
    }
    return {};
}
}  // namespace

// The shipped form is looked for everywhere first, so it wins even from the last directory over a
// plain file found directly. A name found nowhere comes back unchanged, leaving the failure to
// whoever opens it.
std::string resolve_resource_path(const std::string& name) {
    if (name.empty()) return name;
    // The build may ship the file in a format of its own, under that format's name.
    if (const std::string shipped = shipped_name(name); !shipped.empty())
        if (std::string found = find_resource(shipped); !found.empty()) return found;
    std::string found = find_resource(name);
    return found.empty() ? name : found;
}

void add_resource_directory(const std::string& dir) {
    auto& dirs = resource_dirs();
    // Adding a directory again keeps its first place in the order.
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
}
void clear_resource_directories() {
    resource_dirs().clear();
}

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

// The key is the name as asked for, not the resolved path, so two names for one file give two
// textures. A failure is not remembered, and the next call tries the file again.
Texture* TextureCache::add_image(const std::string& name) {
    if (Texture* t = find(name)) return t;
    std::string error;
    RefPtr<Texture> t = Texture::load(resolve_resource_path(name), error);
    if (!t) {
        last_error_ = error;
        return nullptr;
    }
    textures_[name] = t;
    return t;
}

Texture* TextureCache::add(const std::string& key, Texture* texture) {
    if (!texture) return nullptr;
    textures_[key] = texture;
    return texture;
}

Texture* TextureCache::find(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::remove(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return;
    textures_.erase(it);
}

// A count of 1 is the cache's own reference. Sprite frames hold their texture too, so unused
// frames have to leave the SpriteFrameCache first for their sheets to go here.
void TextureCache::remove_unused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->reference_count() == 1) {
            // erase returns the next entry; stepping on from the erased one would be invalid.
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Textures held elsewhere live on, but asking for their names again loads a second copy.
void TextureCache::remove_all() {
    textures_.clear();
}

}  // namespace engine
