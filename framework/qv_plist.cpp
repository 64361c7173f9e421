/*
 * Maps frame names to sheets and loads sheets into the engine's caches with a trimmed twin for
 * each frame. qv_reg_plist reads just the frame names into g_frame_to_sheet; qv_get_plist_for_png
 * answers from there, and a caller can pass the result to qv_add_plist. That goes to the single
 * QvPositionsOfPlist, whose addPlist reads the sheet, adds its texture and frames and then records
 * twins, positions and sizes. A sheet that cannot be read ends the program, while one without a
 * usable texture stays unloaded with its fault kept.
 */
#include "framework/qv_plist.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/qv_report.h"
#include "framework/qv_texts.h"
#include "platform/engine/io/plist.h"
#include "platform/engine/render/texture.h"

namespace {

std::set<std::string> g_registered;
std::map<std::string, std::string> g_frame_to_sheet;
bool g_same_name_check = true;

// The sheet names a call stands for: `name` alone, or `name` formatted with from..to.
std::vector<std::string> sheet_names(const char* name, int from, int to, bool either_unset) {
    std::vector<std::string> names;
    if (!name || !*name) return names;
    // The two callers differ when just one bound is -1. With from 1 and to -1, loading takes the
    // name as it stands, while registering counts from 1 up to -1 and gets no names. With both
    // set, "s%02d.plist" from 1 to 3 gives s01.plist, s02.plist and s03.plist.
    bool single = either_unset ? (from == -1 || to == -1) : (from == -1 && to == -1);
    if (single) {
        names.emplace_back(name);
        return names;
    }
    for (int i = from; i <= to; ++i) {
        char buffer[1024];
        std::snprintf(buffer, sizeof buffer, name, i);
        names.emplace_back(buffer);
    }
    return names;
}

// A sheet the game names but cannot read is a broken install: say which, and stop.
[[noreturn]] void broken_sheet(const std::string& name, const std::string& error) {
    qv_report_gbk_fatal("", "Sprite sheet \"%s\" cannot be used: %s", name.c_str(), error.c_str());
}

void read_plist(const std::string& name, engine::PlistValue& plist) {
    std::string error;
    if (!engine::load_plist_file(engine::resolve_resource_path(name), plist, error)) {
        broken_sheet(name, error);
    }
}

// Registers one frame name; false (after the message) on a clash with another sheet.
bool register_frame(const std::string& sheet, const std::string& frame) {
    // The first registration stays. The sheet is not compared, so a sheet holding both K and K1
    // clashes with itself, as K already registers K1.
    auto it = g_frame_to_sheet.find(frame);
    if (it != g_frame_to_sheet.end()) {
        qv_report_gbk("", "%s%s%s%s%s%s", qv::text::kRegClash, sheet.c_str(),
                      qv::text::kRegClashPng, frame.c_str(), qv::text::kRegClashIn,
                      it->second.c_str());
        return false;
    }
    g_frame_to_sheet.emplace(frame, sheet);
    return true;
}

// The "format" of a sheet's "metadata"; 0 without metadata.
int sheet_format(const engine::PlistValue& plist) {
    const engine::PlistValue* meta = plist.find("metadata");
    if (!meta || !meta->is_dict()) return 0;
    double format = meta->number_or("format", 0);
    // Converting a double outside the range of int is undefined, so such values count as 0.
    // Written as a negation, the test catches NaN as well.
    if (!(format > -1e6 && format < 1e6)) return 0;
    return static_cast<int>(format);
}

}  // namespace

namespace qv {

// For artwork of 100 by 80 with a trim offset of (10, -5) this gives (50 + 10, 40 - 5) = (60, 35).
engine::Vec2f twin_position(const engine::SheetFrame& f) {
    return engine::Vec2f{f.offset.x + f.source_size.x / 2, f.offset.y + f.source_size.y / 2};
}

void reset_sheet_registry() {
    g_registered.clear();
    g_frame_to_sheet.clear();
    g_same_name_check = true;
    QvPositionsOfPlist::shareQvPositionsOfPlist()->reset();
}

}  // namespace qv

void qv_reg_plist(const char* name, int from, int to) {
    for (const std::string& sheet : sheet_names(name, from, to, false)) {
        // The name goes in before the file is read, so each sheet is read once at most until
        // reset_sheet_registry.
        if (!g_registered.insert(sheet).second) continue;
        engine::PlistValue plist;
        read_plist(sheet, plist);
        const engine::PlistValue* frames = plist.find("frames");
        if (!frames || !frames->is_dict()) broken_sheet(sheet, "no \"frames\" dictionary");
        for (const auto& entry : frames->entries()) {
            // A clash abandons the rest of this sheet and the sheets after it in the range; names
            // registered so far stay.
            if (!register_frame(sheet, entry.first)) return;
            if (!register_frame(sheet, entry.first + "1")) return;
        }
    }
}

const char* qv_get_plist_for_png(const char* frame) {
    if (!frame) return nullptr;
    auto it = g_frame_to_sheet.find(frame);
    // The pointer leads into the registry's own string: it survives later registrations, but not
    // reset_sheet_registry.
    return it == g_frame_to_sheet.end() ? nullptr : it->second.c_str();
}

void qv_add_plist(const char* name, int from, int to) {
    for (const std::string& sheet : sheet_names(name, from, to, true)) {
        QvPositionsOfPlist::shareQvPositionsOfPlist()->addPlist(sheet);
    }
}

void qv_plist_add(const char* name, int from, int to) {
    qv_add_plist(name, from, to);
}

void qv_plist_remove_unused_png1() {
    if (!g_frame_to_sheet.empty()) return;
    QvPositionsOfPlist::shareQvPositionsOfPlist()->removeUnusedFrames();
}

void qv_disable_FrameNameToPlist_check() {
    // Affects sheets loaded from now on, and lasts until reset_sheet_registry turns the check on
    // again.
    g_same_name_check = false;
}

QvPositionsOfPlist* QvPositionsOfPlist::shareQvPositionsOfPlist() {
    static QvPositionsOfPlist instance;
    return &instance;
}

void QvPositionsOfPlist::addPlist(const std::string& name) {
    if (loaded_.count(name)) return;
    engine::PlistValue plist;
    read_plist(name, plist);
    int format = sheet_format(plist);
    if (format > 3) {
        // No twin can be made from entries of an unknown format.
        qv_report_assert(__FILE__, "addPlist", __LINE__);
        return;
    }
    if (format == 3) qv_report_gbk_fatal("", qv::text::kFormat3, name.c_str());

    engine::SheetInfo info;
    std::string error;
    if (!engine::read_sheet(plist, name, info, error)) broken_sheet(name, error);
    engine::Texture* texture =
        engine::TextureCache::shared().add_image(engine::sheet_texture_path(name, info));
    if (!texture) {
        // Without its texture the sheet stays unloaded, silently; the fault is kept for the
        // message of the first frame that is then missing.
        pictureFaults_[name] = engine::TextureCache::shared().last_error();
        return;
    }
    pictureFaults_.erase(name);
    // The frames must be in the cache before makeTwins, which looks each one up there. The sheet
    // is marked as loaded only after this succeeds, so a sheet that failed on its texture is tried
    // again at the next call.
    if (!engine::SpriteFrameCache::shared().add_sheet(name, texture)) {
        broken_sheet(name, engine::SpriteFrameCache::shared().last_error());
    }
    loaded_.insert(name);
    makeTwins(name, info);
}

void QvPositionsOfPlist::makeTwins(const std::string& sheet, const engine::SheetInfo& info) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::shared();
    for (const engine::SheetFrame& f : info.frames) {
        engine::SpriteFrame* own = cache.frame(f.name);
        if (!own) continue;
        const std::string twin_name = f.name + "1";
        // The twin is the trimmed image alone, centred on itself.
        engine::RefPtr<engine::SpriteFrame> twin =
            engine::SpriteFrame::make(own->texture(), f.rect, f.rotated, engine::Vec2f{0, 0},
                                      engine::Vec2f{f.rect.w, f.rect.h});
        cache.add_frame(twin, twin_name);
        keep(twin_name, twin);
        keep(f.name, own);
        // An untrimmed name stands at the middle of its artwork, its twin where the visible part
        // lies. With 100 by 80 artwork, a 40 by 30 rect and offset (10, -5), K gets (50, 40) and
        // K1 gets (60, 35) with size 40 by 30.
        positions_[f.name] = engine::Vec2f{f.source_size.x / 2, f.source_size.y / 2};
        positions_[twin_name] = qv::twin_position(f);
        sizes_[f.name] = own->original_size();
        sizes_[twin_name] = engine::Vec2f{f.rect.w, f.rect.h};
        if (g_same_name_check) {
            claim(f.name, sheet);
            claim(twin_name, sheet);
        }
    }
}

void QvPositionsOfPlist::claim(const std::string& frame, const std::string& sheet) {
    auto it = sheetOf_.find(frame);
    // The same sheet may claim a name again, as happens when it is reloaded after
    // removeUnusedFrames. A different sheet ends the program.
    if (it != sheetOf_.end() && it->second != sheet) {
        qv_report_gbk_fatal("", qv::text::kSameName, frame.c_str(), sheet.c_str(),
                            it->second.c_str());
    }
    sheetOf_[frame] = sheet;
}

void QvPositionsOfPlist::keep(const std::string& name, engine::SpriteFrame* frame) {
    frames_[name] = frame;
}

void QvPositionsOfPlist::removeUnusedFrames() {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::shared();
    bool removed = false;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // Held only by this dictionary and by the engine's frame cache.
        bool cached = cache.frame(it->first) == it->second;
        // A cached frame nobody else holds counts 2, one reference here and one in the cache; a
        // sprite showing it makes 3 and it stays. If the cache has another frame or none under the
        // name, the limit is 1.
        if (it->second->reference_count() <= (cached ? 2 : 1)) {
            it = frames_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // Without this, addPlist would skip a sheet whose frames are gone. Every sheet is forgotten,
    // not just those that lost frames; positions and sizes stay and still answer.
    if (removed) loaded_.clear();
    cache.remove_unused_frames();
}

engine::Vec2f QvPositionsOfPlist::point_of(const std::string& frame) const {
    auto it = positions_.find(frame);
    return it == positions_.end() ? engine::Vec2f{0, 0} : it->second;
}

engine::Vec2f QvPositionsOfPlist::size_of(const std::string& frame) const {
    auto it = sizes_.find(frame);
    return it == sizes_.end() ? engine::Vec2f{0, 0} : it->second;
}

engine::SpriteFrame* QvPositionsOfPlist::frame(const std::string& name) const {
    auto it = frames_.find(name);
    // The pointer is borrowed from frames_, so a caller who keeps it past removeUnusedFrames or
    // reset must hold a reference.
    return it == frames_.end() ? nullptr : it->second;
}

std::string QvPositionsOfPlist::pictureFault(const std::string& sheet) const {
    auto it = pictureFaults_.find(sheet);
    return it == pictureFaults_.end() ? std::string() : it->second;
}

void QvPositionsOfPlist::reset() {
    pictureFaults_.clear();
    frames_.clear();
    positions_.clear();
    sizes_.clear();
    sheetOf_.clear();
    loaded_.clear();
}
