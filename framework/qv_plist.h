// The sprite-sheet registry. The first registry knows, for every frame name, which sheet holds
// it, so a button or sprite can be made from a frame name alone and its sheet loaded on demand.
// The second, filled when a sheet is loaded, gives every frame K a twin "K1" trimmed to its
// visible pixels and records where that trimmed image stands in the full artwork, so a screen
// element drawn on a full-size canvas can be placed by name.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/engine/render/sprite_frame.h"

// Registers sheets without loading them: `name` itself when from and to are -1, otherwise
// `name` is a printf format filled with each integer from `from` to `to`.
void qv_reg_plist(const char* name, int from, int to);
// The sheet registered for a frame name (with or without the trailing "1"), or null.
const char* qv_get_plist_for_png(const char* frame);
// Loads sheets (same naming rule as qv_reg_plist, with either bound -1 meaning `name` itself).
void qv_add_plist(const char* name, int from, int to);
void qv_plist_add(const char* name, int from, int to);
// Drops frames nothing uses any more, while no sheet is registered.
void qv_plist_remove_unused_png1();
// Turns off the check for one frame name in two loaded sheets.
void qv_disable_FrameNameToPlist_check();

class QvPositionsOfPlist {
public:
    static QvPositionsOfPlist* shareQvPositionsOfPlist();

    // Loads one sheet and makes its twins; a sheet already loaded is skipped.
    void addPlist(const std::string& name);
    void removeUnusedFrames();

    // Position and size recorded for a frame name; (0, 0) when none is.
    engine::Vec2f point_of(const std::string& frame) const;
    engine::Vec2f size_of(const std::string& frame) const;
    engine::SpriteFrame* frame(const std::string& name) const;
    bool isLoaded(const std::string& sheet) const { return loaded_.count(sheet) != 0; }
    // Why a sheet stayed unloaded because its picture could not be used (naming the file and
    // the fault), or empty: the message that a missing frame of that sheet then gives.
    std::string pictureFault(const std::string& sheet) const;

    // Forgets every sheet, frame and position (tests start from a clean registry).
    void reset();

private:
    void makeTwins(const std::string& sheet, const engine::SheetInfo& info);
    void claim(const std::string& frame, const std::string& sheet);
    void keep(const std::string& name, engine::SpriteFrame* frame);

    std::map<std::string, engine::RefPtr<engine::SpriteFrame>> frames_;
    std::map<std::string, engine::Vec2f> positions_;
    std::map<std::string, engine::Vec2f> sizes_;
    std::map<std::string, std::string> sheetOf_;
    std::set<std::string> loaded_;
    std::map<std::string, std::string> pictureFaults_;
};

namespace qv {
// Where a frame's trimmed image stands in its full artwork (its centre, y up): half the
// artwork's size moved by the trim offset.
engine::Vec2f twin_position(const engine::SheetFrame& frame);
// Forgets the frame-to-sheet registry and the loaded sheets.
void reset_sheet_registry();
}  // namespace qv
