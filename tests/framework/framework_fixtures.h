// Helpers the framework tests share: a record of every message the framework reports, the GBK
// form of a text written here in UTF-8 (so the stored texts are checked against an independent
// conversion), and small sprite sheets written into the test's own folder.
#pragma once

#include "tests/support/test_files.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/qv_plist.h"
#include "framework/qv_report.h"
#include "platform/engine/io/image.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"

namespace fw {

// Death tests start the test program afresh instead of forking it: the engine runs an audio
// thread, and a forked child that ends the program would wait on it for ever.
class ThreadsafeDeathTests : public ::testing::Environment {
public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
inline ::testing::Environment* const kThreadsafeDeathTests =
    ::testing::AddGlobalTestEnvironment(new ThreadsafeDeathTests);

struct Report {
    std::string title;
    std::string text;
    bool gbk;
};

inline std::vector<Report>& reports() {
    static std::vector<Report> list;
    return list;
}

// Collects the framework's messages while alive.
class ReportCapture {
public:
    ReportCapture() {
        reports().clear();
        qv::set_report_observer([](const char* title, const char* text, bool gbk) {
            reports().push_back(Report{title, text, gbk});
        });
    }
    ~ReportCapture() { qv::set_report_observer(nullptr); }
    const std::vector<Report>& all() const { return reports(); }
    std::string last_text() const { return reports().empty() ? "" : reports().back().text; }
};

// UTF-8 to GBK, as the framework stores its texts.
inline std::string gbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = utf8, out(utf8.size() * 2 + 8, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t src_left = in.size(), dst_left = out.size();
    size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    EXPECT_NE(rc, static_cast<size_t>(-1)) << "not convertible: " << utf8;
    iconv_close(cd);
    out.resize(out.size() - dst_left);
    return out;
}

// The game's built sheets, fonts and particle files as resources, and the clean slate after.
inline void use_game_assets() {
    engine::add_resource_directory(RAINFOLD_ASSET_DIR);
}
inline void forget_pictures() {
    qv::reset_sheet_registry();
    engine::AutoreleasePool::shared().drain();
    engine::SpriteFrameCache::shared().remove_all();
    engine::TextureCache::shared().remove_all();
    engine::clear_resource_directories();
}

// A fresh folder of the test's own, added to the resource search path.
inline std::string resource_dir(const std::string& name) {
    const std::string dir = std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/framework/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/image");
    engine::add_resource_directory(dir);
    return dir;
}

using test_files::write_file;

inline void write_png(const std::string& path, int w, int h, uint32_t rgba = 0xffffffff) {
    engine::Image img;
    img.resize(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = rgba >> 24, p[1] = rgba >> 16, p[2] = rgba >> 8, p[3] = rgba;
        }
    }
    std::string error;
    ASSERT_TRUE(engine::save_png(path, img, error)) << error;
}

// One frame of a format-2 sheet: its place in the texture, the artwork size and the offset.
struct SheetEntry {
    std::string name;
    int x, y, w, h;
    int source_w, source_h;
    int offset_x, offset_y;
};

inline std::string plist_doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
           "</plist>\n";
}

// Writes `dir`/`sheet` (a format-2 property list) and its texture next to it.
inline void write_sheet(const std::string& dir, const std::string& sheet,
                        const std::vector<SheetEntry>& entries, int tex_w = 256, int tex_h = 256) {
    std::string png = sheet.substr(0, sheet.rfind('.')) + ".png";
    std::string frames;
    for (const SheetEntry& e : entries) {
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "<key>%s</key><dict><key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
                      "<key>offset</key><string>{%d,%d}</string><key>rotated</key><false/>"
                      "<key>sourceSize</key><string>{%d,%d}</string></dict>",
                      e.name.c_str(), e.x, e.y, e.w, e.h, e.offset_x, e.offset_y, e.source_w,
                      e.source_h);
        frames += buf;
    }
    std::string texture_name = png.substr(png.rfind('/') + 1);
    write_file(dir + "/" + sheet,
               plist_doc("<dict><key>frames</key><dict>" + frames +
                         "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                         "<key>textureFileName</key><string>" +
                         texture_name + "</string></dict></dict>"));
    write_png(dir + "/" + png, tex_w, tex_h);
}

}  // namespace fw
