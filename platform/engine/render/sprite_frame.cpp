/*
 * Turns sprite sheets described by property lists into named frames over a texture, and keeps them
 * in one shared cache. A sheet is first parsed into plain values, then checked whole against its
 * texture, and only then made into frames that can be looked up by name. Beside the frames, the
 * cache records which sheet each name came from and which sheets count as loaded; adding and
 * removing must keep these records in step. Replacing or removing a frame moves a generation
 * counter on, and a failed load leaves its reason in `last_error_`.
 */
#include "platform/engine/render/sprite_frame.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::make(Texture* texture, const Rectf& rect, bool rotated,
                                      Vec2f offset, Vec2f original_size) {
    if (!texture) return nullptr;
    auto f = RefPtr<SpriteFrame>::adopt(new SpriteFrame());
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    // A negative width alone selects the fallback: a 32x48 rect with original_size.x of -1 gets an
    // original size of 32x48.
    f->original_size_ = original_size.x < 0 ? Vec2f{rect.w, rect.h} : original_size;
    return f;
}

SpriteFrame::~SpriteFrame() = default;

namespace {
std::string frame_error(const std::string& name, const std::string& frame,
                        const std::string& what) {
    return name + ": frame \"" + frame + "\": " + what;
}

// False both for an absent key and for a value that does not convert, so callers cannot tell the
// two apart.
bool number_of(const PlistValue& dict, const char* key, double& out) {
    const PlistValue* v = dict.find(key);
    return v && v->to_number(out);
}

// `f.name` must be set beforehand, since every error quotes it. On failure `f` may be half filled,
// and the caller has to drop it.
bool read_frame(const PlistValue& entry, int format, const std::string& name, SheetFrame& f,
                std::string& error) {
    if (!entry.is_dict()) {
        error = frame_error(name, f.name, "entry is not a dictionary");
        return false;
    }
    if (format == 0) {
        // The order matters, as values are picked by index below: 0 to 3 the rectangle, 4 and 5
        // the offset, 6 and 7 the original size, where -32.7 ends up as 32.
        static const char* const keys[] = {"x",       "y",       "width",         "height",
                                           "offsetX", "offsetY", "originalWidth", "originalHeight"};
        double v[8];
        for (int i = 0; i < 8; ++i) {
            if (!number_of(entry, keys[i], v[i])) {
                error = frame_error(name, f.name,
                                    std::string("key \"") + keys[i] + "\" missing or not a number");
                return false;
            }
        }
        f.rect = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                  static_cast<float>(v[3])};
        f.offset = {static_cast<float>(v[4]), static_cast<float>(v[5])};
        // The original sizes are integers in this format and may be stored negative.
        f.source_size = {static_cast<float>(std::fabs(std::trunc(v[6]))),
                         static_cast<float>(std::fabs(std::trunc(v[7])))};
        f.rotated = false;
    } else {
        const PlistValue* frame = entry.find("frame");
        const PlistValue* offset = entry.find("offset");
        const PlistValue* size = entry.find("sourceSize");
        if (!frame || !frame->is_string() || !parse_rect(frame->text(), f.rect)) {
            error =
                frame_error(name, f.name, "key \"frame\" missing or not a rectangle {{x,y},{w,h}}");
            return false;
        }
        if (!offset || !offset->is_string() || !parse_point(offset->text(), f.offset)) {
            error = frame_error(name, f.name, "key \"offset\" missing or not a point {x,y}");
            return false;
        }
        if (!size || !size->is_string() || !parse_size(size->text(), f.source_size)) {
            error = frame_error(name, f.name, "key \"sourceSize\" missing or not a size {w,h}");
            return false;
        }
        // Format 1 ignores any "rotated" key; in format 2 the key is optional and its absence
        // means upright.
        f.rotated = false;
        if (format == 2) {
            if (const PlistValue* rotated = entry.find("rotated")) {
                if (!rotated->to_bool(f.rotated)) {
                    error = frame_error(name, f.name, "key \"rotated\" is not a boolean");
                    return false;
                }
            }
        }
    }
    // Checked for every format. The offset is left out, so a negative one is accepted.
    if (f.rect.x < 0 || f.rect.y < 0 || f.rect.w < 0 || f.rect.h < 0) {
        error = frame_error(name, f.name, "negative rectangle");
        return false;
    }
    // Only the string formats can fail here, format 0 having taken absolute values already.
    if (f.source_size.x < 0 || f.source_size.y < 0) {
        error = frame_error(name, f.name, "negative source size");
        return false;
    }
    return true;
}
}  // namespace

// `out` is reset first, so nothing of an earlier sheet survives. After a failure its frames are
// empty, but the format and texture name may already be filled in.
bool read_sheet(const PlistValue& root, const std::string& name, SheetInfo& out,
                std::string& error) {
    out = SheetInfo{};
    if (!root.is_dict()) {
        error = name + ": sheet root is not a dictionary";
        return false;
    }
    if (const PlistValue* meta = root.find("metadata")) {
        if (!meta->is_dict()) {
            error = name + ": \"metadata\" is not a dictionary";
            return false;
        }
        // Stays 0 when the metadata has no "format" key.
        double format = 0;
        if (const PlistValue* f = meta->find("format")) {
            if (!f->to_number(format) || format != std::floor(format)) {
                error = name + ": metadata \"format\" is not an integer";
                return false;
            }
        }
        // Clamped before the cast because converting a double outside int's range is undefined.
        // Both bounds lie outside 0 to 2, so a format of 1e12 becomes 1000 and is still refused
        // below.
        out.format = static_cast<int>(std::clamp(format, -1.0, 1000.0));
        out.texture_file = meta->string_or("textureFileName", "");
    }
    if (out.format < 0 || out.format > 2) {
        error = name + ": sheet format " + std::to_string(out.format) +
                " is not supported (formats 0, 1 and 2 are)";
        return false;
    }
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->is_dict()) {
        error = name + ": no \"frames\" dictionary";
        return false;
    }
    out.frames.reserve(frames->entries().size());
    for (const auto& [key, entry] : frames->entries()) {
        SheetFrame f;
        f.name = key;
        if (!read_frame(entry, out.format, name, f, error)) {
            out.frames.clear();
            return false;
        }
        out.frames.push_back(std::move(f));
    }
    return true;
}

// The rect keeps the upright size, so a rotated frame covers h across and w down: x 100, y 0, w
// 30, h 50 reaches to x 150 and y 30. Half a texel of overshoot is tolerated. Only the far edges
// are tested, `read_frame` having refused negative positions.
bool frame_fits_texture(const SheetFrame& f, int width, int height) {
    const float w = f.rotated ? f.rect.h : f.rect.w;
    const float h = f.rotated ? f.rect.w : f.rect.h;
    return f.rect.x + w <= static_cast<float>(width) + 0.5f &&
           f.rect.y + h <= static_cast<float>(height) + 0.5f;
}

// A texture name in the sheet is taken relative to the sheet's directory: "ui/a.plist" naming
// "b.png" gives "ui/b.png". Without one, the sheet's own extension is swapped, giving "ui/a.png".
std::string sheet_texture_path(const std::string& sheet_path, const SheetInfo& info) {
    const size_t slash = sheet_path.find_last_of('/');
    if (!info.texture_file.empty()) {
        if (info.texture_file.front() == '/' || slash == std::string::npos)
            return info.texture_file;
        return sheet_path.substr(0, slash + 1) + info.texture_file;
    }
    const size_t dot = sheet_path.find_last_of('.');
    // A dot before the last slash belongs to a directory, so "v1.2/menu" becomes "v1.2/menu.png"
    // and is not cut at "v1".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return sheet_path + ".png";
    return sheet_path.substr(0, dot) + ".png";
}

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::read_sheet_file(const std::string& plist_name, SheetInfo& info) {
    PlistValue root;
    std::string error;
    const std::string path = resolve_resource_path(plist_name);
    if (!load_plist_file(path, root, error) || !read_sheet(root, path, info, error)) {
        last_error_ = error;
        return false;
    }
    return true;
}

// Sheets are remembered under the name as given, not the resolved path, so another spelling of the
// same file is read again.
bool SpriteFrameCache::add_sheet(const std::string& plist_name) {
    if (sheets_.count(plist_name)) return true;
    SheetInfo info;
    if (!read_sheet_file(plist_name, info)) return false;
    Texture* texture = TextureCache::shared().add_image(sheet_texture_path(plist_name, info));
    if (!texture) {
        last_error_ = plist_name + ": texture: " + TextureCache::shared().last_error();
        return false;
    }
    return add_frames(plist_name, info, texture);
}

// Unlike the overload above, this does not stop at a sheet already loaded: it reads the file again
// and replaces the frames with ones over the given texture.
bool SpriteFrameCache::add_sheet(const std::string& plist_name, Texture* texture) {
    if (!texture) {
        last_error_ = plist_name + ": no texture";
        return false;
    }
    SheetInfo info;
    return read_sheet_file(plist_name, info) && add_frames(plist_name, info, texture);
}

bool SpriteFrameCache::add_frames(const std::string& plist_name, const SheetInfo& info,
                                  Texture* texture) {
    // Check every frame against the texture before adding any, so a bad sheet adds nothing.
    for (const SheetFrame& f : info.frames) {
        if (!frame_fits_texture(f, texture->width(), texture->height())) {
            last_error_ = plist_name + ": frame \"" + f.name + "\" lies outside its " +
                          std::to_string(texture->width()) + "x" +
                          std::to_string(texture->height()) + " texture";
            return false;
        }
    }
    for (const SheetFrame& f : info.frames) {
        // `add_frame` erases the name's sheet record, so the record has to be written after it.
        add_frame(SpriteFrame::make(texture, f.rect, f.rotated, f.offset, f.source_size), f.name);
        sheet_of_[f.name] = plist_name;
    }
    // Marked last, so a sheet that failed a check can be tried again.
    sheets_.insert(plist_name);
    return true;
}

// The name is cut loose from any sheet, so removing a frame added by hand does not mark a sheet as
// unloaded. The generation moves on even if the same frame is added again.
void SpriteFrameCache::add_frame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    if (frames_.count(name)) ++generation_;  // a name now stands for another frame
    frames_[name] = frame;
    sheet_of_.erase(name);
}

SpriteFrame* SpriteFrameCache::frame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

// The frame's sheet stops counting as loaded, so the next `add_sheet` reads it again instead of
// returning at once. The sheet's other frames stay in place.
void SpriteFrameCache::remove_frame(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    auto sheet = sheet_of_.find(name);
    if (sheet != sheet_of_.end()) {
        sheets_.erase(sheet->second);
        sheet_of_.erase(sheet);
    }
    frames_.erase(it);
    ++generation_;
}

// Lets go of pixels where the only references to a texture are the texture cache's and the frames'
// own. With 1 cache reference and 12 frames, a count of 13 qualifies and 14 does not. References
// to the frames themselves are not looked at.
size_t SpriteFrameCache::release_pixels_of_unused_sheets() {
    // References on each texture that come from the frames here (one a frame, its own).
    std::unordered_map<const Texture*, int32_t> from_frames;
    // One frame may be stored under several names yet holds a single reference to its texture, so
    // it must be counted once.
    std::unordered_set<const SpriteFrame*> counted;
    for (const auto& [name, frame] : frames_)
        if (frame->texture() && counted.insert(frame.get()).second) ++from_frames[frame->texture()];
    size_t released = 0;
    TextureCache::shared().each([&](Texture& texture, int32_t cache_refs) {
        const auto it = from_frames.find(&texture);
        // A texture with no frames here is judged by the cache's references alone, so plain images
        // can be released too.
        const int32_t frames = it == from_frames.end() ? 0 : it->second;
        if (texture.reference_count() == cache_refs + frames && texture.release_pixels())
            ++released;
    });
    return released;
}

void SpriteFrameCache::remove_unused_frames() {
    // Names are copied out first because `remove_frame` erases from `frames_`, which would
    // invalidate the iterator of a loop over it. A count of 1 is the cache's own reference.
    std::vector<std::string> unused;
    for (const auto& [name, frame] : frames_)
        if (frame->reference_count() == 1) unused.push_back(name);
    for (const std::string& name : unused) remove_frame(name);
}

// Clearing `sheets_` along with the frames is what lets `add_sheet` load them again. The texture
// cache is not touched.
void SpriteFrameCache::remove_all() {
    ++generation_;
    frames_.clear();
    sheet_of_.clear();
    sheets_.clear();
}

}  // namespace engine
