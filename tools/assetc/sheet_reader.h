// Reading a built sheet's property list back: its frames and texture name.
// Shared by the compiler's final check, the preview tool and the asset tests.
#pragma once

#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace assetc {

struct SheetEntry {
    int x = 0, y = 0, w = 0, h = 0;     // rectangle in the texture
    double offset_x = 0, offset_y = 0;  // trimmed centre against the source centre, y up
    double source_w = 0, source_h = 0;
    bool rotated = false;
    // The design point the game records for the trimmed twin: offset + sourceSize / 2.
    double point_x() const { return offset_x + source_w / 2; }
    double point_y() const { return offset_y + source_h / 2; }
};

struct SheetFile {
    int format = -1;
    std::string texture_file;  // as written, relative to the property list
    std::map<std::string, SheetEntry> frames;
};

namespace detail {

inline pugi::xml_node value_of(pugi::xml_node dict, const char* key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string(k.text().get()) == key) return k.next_sibling();
    }
    return {};
}

// The numbers of "{a,b}" or "{{a,b},{c,d}}", in order.
inline std::vector<double> numbers(const char* s) {
    std::vector<double> out;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) out.push_back(std::strtod(cur.c_str(), nullptr));
        cur.clear();
    };
    for (const char* p = s; *p; ++p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            cur += *p;
        } else {
            flush();
        }
    }
    flush();
    return out;
}

}  // namespace detail

// False, with `problem` saying what is wrong, when the file is not a sheet.
inline bool read_sheet(const std::string& path, SheetFile& out, std::string& problem) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) {
        problem = "is not readable XML";
        return false;
    }
    pugi::xml_node top = doc.child("plist").child("dict");
    pugi::xml_node frames = detail::value_of(top, "frames"),
                   meta = detail::value_of(top, "metadata");
    if (std::string(frames.name()) != "dict" || std::string(meta.name()) != "dict") {
        problem = "has no frames or no metadata dictionary";
        return false;
    }
    out = SheetFile{};
    out.format = detail::value_of(meta, "format").text().as_int(-1);
    out.texture_file = detail::value_of(meta, "textureFileName").text().get();
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling("dict");
        std::vector<double> r = detail::numbers(detail::value_of(d, "frame").text().get());
        std::vector<double> o = detail::numbers(detail::value_of(d, "offset").text().get());
        std::vector<double> s = detail::numbers(detail::value_of(d, "sourceSize").text().get());
        if (r.size() != 4 || o.size() != 2 || s.size() != 2) {
            problem = std::string("frame ") + k.text().get() + " lacks frame, offset or sourceSize";
            return false;
        }
        SheetEntry e;
        e.x = static_cast<int>(r[0]);
        e.y = static_cast<int>(r[1]);
        e.w = static_cast<int>(r[2]);
        e.h = static_cast<int>(r[3]);
        e.offset_x = o[0];
        e.offset_y = o[1];
        e.source_w = s[0];
        e.source_h = s[1];
        e.rotated = std::string(detail::value_of(d, "rotated").name()) == "true";
        if (!out.frames.emplace(k.text().get(), e).second) {
            problem = std::string("frame ") + k.text().get() + " is listed twice";
            return false;
        }
    }
    return true;
}

}  // namespace assetc
