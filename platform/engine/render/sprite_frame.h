// Sprite frames (a rectangle of a texture with its trim facts), the sheet reader and the frame
// cache.
//
// Sheet geometry, in texture pixels with y down for rectangles and points with y up for offsets:
// - `rect` is the trimmed picture's place in the texture, given with its upright size. A rotated
//   frame is stored turned a quarter turn clockwise, so it covers rect.h x rect.w pixels there.
// - `original_size` is the untrimmed picture's size; `offset` is how far the trimmed picture's
//   centre lies from the untrimmed centre (y up). A sprite of the frame has the untrimmed size
//   as its content size and draws the trimmed picture at its place inside it.
#pragma once

#include <cstdint>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/ref.h"
#include "platform/engine/io/plist.h"
#include "platform/engine/render/texture.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // A new frame, owned by the returned pointer; null without a texture.
    static RefPtr<SpriteFrame> make(Texture* texture, const Rectf& rect, bool rotated = false,
                                    Vec2f offset = {}, Vec2f original_size = {-1, -1});
    ~SpriteFrame() override;

    Texture* texture() const { return texture_; }
    const Rectf& rect() const { return rect_; }
    bool rotated() const { return rotated_; }
    Vec2f offset() const { return offset_; }
    Vec2f original_size() const { return original_size_; }

private:
    SpriteFrame() = default;
    RefPtr<Texture> texture_;
    Rectf rect_;
    bool rotated_ = false;
    Vec2f offset_;
    Vec2f original_size_;
};

// One frame record of a sheet, as the file gives it.
struct SheetFrame {
    std::string name;
    Rectf rect;
    bool rotated = false;
    Vec2f offset;
    Vec2f source_size;
};

struct SheetInfo {
    int format = 0;            // "format" of "metadata"; 0 without metadata
    std::string texture_file;  // "textureFileName" of "metadata", empty when absent
    std::vector<SheetFrame> frames;
};

// Reads the "frames" and "metadata" of a sheet's property list (formats 0, 1 and 2). Errors name
// `name`, the frame and the key at fault.
bool read_sheet(const PlistValue& root, const std::string& name, SheetInfo& out,
                std::string& error);

// Whether a frame's pixels (turned ones cover rect.h x rect.w) lie inside a w x h texture.
bool frame_fits_texture(const SheetFrame& frame, int width, int height);

// The texture file a sheet uses: "textureFileName" taken relative to the sheet's folder, or the
// sheet's path with its extension replaced by ".png".
std::string sheet_texture_path(const std::string& sheet_path, const SheetInfo& info);

class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();

    // Loads a sheet by resource name: its property list, then its texture through the texture
    // cache. A sheet already loaded is skipped. False with last_error() naming the file.
    bool add_sheet(const std::string& plist_name);
    // Adds the frames of a sheet on a texture that the caller already has.
    bool add_sheet(const std::string& plist_name, Texture* texture);
    void add_frame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* frame(const std::string& name) const;
    void remove_frame(const std::string& name);
    // Drops the frames that only the cache holds; sheets that lost frames load again when asked.
    void remove_unused_frames();
    // Lets go of the pixels of every picture file that nothing but caches and the frames of
    // this cache hold (no sprite, label or particle shows it): the sheets of screens that are
    // gone. Their frames stay; a picture is read again from its file when next drawn. Returns
    // the number of textures that let their pixels go.
    size_t release_pixels_of_unused_sheets();
    void remove_all();
    size_t size() const { return frames_.size(); }
    // Grows whenever a frame leaves the cache or a name is given another frame: a caller that
    // keeps frame pointers looked up here keeps them while the number stays the same.
    uint64_t generation() const { return generation_; }
    bool sheet_loaded(const std::string& plist_name) const { return sheets_.count(plist_name); }
    const std::string& last_error() const { return last_error_; }

private:
    bool read_sheet_file(const std::string& plist_name, SheetInfo& info);
    bool add_frames(const std::string& plist_name, const SheetInfo& info, Texture* texture);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::string> sheet_of_;  // frame name -> sheet it came from
    std::set<std::string> sheets_;
    std::string last_error_;
    uint64_t generation_ = 0;
};

}  // namespace engine
