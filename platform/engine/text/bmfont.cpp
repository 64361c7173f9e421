/*
 * Parses a text font description line by line into BMFontData, checking each number's range before
 * it is stored. split_line cuts a line into a tag and fields, int_field converts and bounds one
 * number, and parse_bmfont picks fields by tag. Links between lines, such as a glyph's page, are
 * checked only after the last line, so the lines may come in any order. A failed parse leaves the
 * output empty and the reason in the error text.
 */
#include "platform/engine/text/bmfont.h"

#include <charconv>
#include <climits>

#include "platform/engine/io/file_read.h"
#include "platform/engine/io/image.h"

namespace engine {

namespace {
// Both views point into the text being parsed, so a Field is valid only as long as that text;
// values that are kept are copied into strings.
struct Field {
    std::string_view key;
    std::string_view value;
};

// Splits one line into its tag and key=value fields. False on an unterminated quote or a field
// without "=".
bool split_line(std::string_view line, std::string_view& tag, std::vector<Field>& fields,
                std::string& why) {
    fields.clear();
    size_t i = 0;
    // A carriage return counts as space, so files with CRLF line ends parse like those with LF.
    auto skip_space = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skip_space();
    const size_t tag_start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tag = line.substr(tag_start, i - tag_start);
    for (;;) {
        skip_space();
        // A blank line also ends here, with an empty tag that the caller skips.
        if (i >= line.size()) return true;
        const size_t key_start = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        // The key stops at a space as well as at "=", so "size 32" and "size =32" both fail,
        // naming "size".
        if (i >= line.size() || line[i] != '=') {
            why =
                "field \"" + std::string(line.substr(key_start, i - key_start)) + "\" has no value";
            return false;
        }
        Field f;
        f.key = line.substr(key_start, i - key_start);
        ++i;
        // Quotes let a value hold spaces: face="My Font" gives My Font, without the quotes. There
        // is no escape, so the next quote ends the value.
        if (i < line.size() && line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                why = "unterminated quote in field \"" + std::string(f.key) + "\"";
                return false;
            }
            f.value = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            f.value = line.substr(start, i - start);
        }
        fields.push_back(f);
    }
}

// When a key is repeated on a line, the first one wins.
const Field* find_field(const std::vector<Field>& fields, std::string_view key) {
    for (const Field& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

bool to_int(std::string_view s, long long& out) {
    // from_chars accepts a leading minus but not a plus, so "+3" needs its sign removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole value must be consumed: "12px" stops at the p and is refused, not read as 12.
    return ec == std::errc() && ptr == s.data() + s.size() && !s.empty();
}

// Reads an integer field; a missing optional field keeps `out`.
bool int_field(const std::vector<Field>& fields, std::string_view key, int& out, bool required,
               long long lo, long long hi, std::string& why) {
    const Field* f = find_field(fields, key);
    if (!f) {
        if (!required) return true;
        why = "missing \"" + std::string(key) + "\"";
        return false;
    }
    long long v = 0;
    if (!to_int(f->value, v)) {
        why = "\"" + std::string(key) + "\" is not a number (\"" + std::string(f->value) + "\")";
        return false;
    }
    // The range is tested while the value is still a long long, so 3000000000 is refused before
    // the cast could change it.
    if (v < lo || v > hi) {
        why = "\"" + std::string(key) + "\" out of range (" + std::to_string(v) + ")";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}
}  // namespace

bool parse_bmfont(std::string_view text, const std::string& name, BMFontData& out,
                  std::string& error) {
    out = BMFontData{};
    if (text.size() > kMaxFntBytes) {
        error = name + ": font file larger than " + std::to_string(kMaxFntBytes) + " bytes";
        return false;
    }
    // Bounds coordinates and sizes to 65536, so adding two of them later cannot overflow an int.
    constexpr long long kCoord = 1 << 16;
    bool have_common = false;
    int line_no = 0;
    std::vector<Field> fields;
    std::string why;
    size_t pos = 0;
    // Returns false so that callers can return its result directly, and clears whatever earlier
    // lines had filled in.
    auto fail = [&](const std::string& what) {
        error = name + ": line " + std::to_string(line_no) + ": " + what;
        out = BMFontData{};
        return false;
    };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline runs to the end of the text; pos then lands one past the
        // size and the loop ends.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        std::string_view tag;
        if (!split_line(line, tag, fields, why)) return fail(why);
        if (tag.empty()) continue;
        if (tag == "info") {
            if (const Field* f = find_field(fields, "face")) out.face = std::string(f->value);
            if (!int_field(fields, "size", out.size, false, -kCoord, kCoord, why)) return fail(why);
            if (out.size < 0) out.size = -out.size;  // some writers store a negative size
        } else if (tag == "common") {
            if (!int_field(fields, "lineHeight", out.line_height, true, 0, kCoord, why) ||
                !int_field(fields, "base", out.base, false, -kCoord, kCoord, why) ||
                !int_field(fields, "scaleW", out.scale_w, false, 0, kCoord, why) ||
                !int_field(fields, "scaleH", out.scale_h, false, 0, kCoord, why))
                return fail(why);
            // The count is checked for range and then dropped; the page lines decide how many
            // pages there are.
            int pages = 0;
            if (!int_field(fields, "pages", pages, false, 0, kMaxFntPages, why)) return fail(why);
            have_common = true;
        } else if (tag == "page") {
            int id = 0;
            if (!int_field(fields, "id", id, true, 0, kMaxFntPages - 1, why)) return fail(why);
            const Field* file = find_field(fields, "file");
            if (!file || file->value.empty()) return fail("page without \"file\"");
            // Pages may come in any order. If page 2 is first, the list grows to three entries
            // with 0 and 1 empty, and those still empty at the end are reported below. The id
            // limit keeps this growth small.
            if (out.pages.size() <= static_cast<size_t>(id)) out.pages.resize(id + 1);
            out.pages[id] = std::string(file->value);
        } else if (tag == "chars" || tag == "kernings") {
            // Counts are hints only; the lines that follow are what counts.
        } else if (tag == "char") {
            Glyph g;
            int id = 0;
            if (!int_field(fields, "id", id, true, 0, 0x10FFFF, why) ||
                !int_field(fields, "x", g.x, true, 0, kCoord, why) ||
                !int_field(fields, "y", g.y, true, 0, kCoord, why) ||
                !int_field(fields, "width", g.width, true, 0, kCoord, why) ||
                !int_field(fields, "height", g.height, true, 0, kCoord, why) ||
                !int_field(fields, "xoffset", g.xoffset, false, -kCoord, kCoord, why) ||
                !int_field(fields, "yoffset", g.yoffset, false, -kCoord, kCoord, why) ||
                !int_field(fields, "xadvance", g.xadvance, true, -kCoord, kCoord, why) ||
                !int_field(fields, "page", g.page, false, 0, kMaxFntPages - 1, why))
                return fail(why);
            g.id = static_cast<uint32_t>(id);
            if (out.glyphs.size() >= kMaxFntGlyphs) return fail("too many glyphs");
            // A repeated id replaces the earlier glyph.
            out.glyphs[g.id] = g;
        } else if (tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!int_field(fields, "first", first, true, 0, 0x10FFFF, why) ||
                !int_field(fields, "second", second, true, 0, 0x10FFFF, why) ||
                !int_field(fields, "amount", amount, true, -kCoord, kCoord, why))
                return fail(why);
            if (out.kernings.size() >= kMaxFntGlyphs) return fail("too many kerning pairs");
            // Packs the pair into one key, first in the high 32 bits: 65 and 86 give 65 * 2^32 +
            // 86. BMFontData::kerning builds the same key, so both must change together. The
            // widening must come before the shift, as an int cannot be shifted by 32.
            out.kernings[(static_cast<uint64_t>(first) << 32) | static_cast<uint32_t>(second)] =
                amount;
        } else {
            // The tag is cut to 32 characters so that a file of another kind cannot fill the
            // message.
            return fail("unknown line \"" + std::string(tag.substr(0, 32)) + "\"");
        }
    }
    line_no = 0;
    if (!have_common) {
        error = name + ": no \"common\" line";
        out = BMFontData{};
        return false;
    }
    if (out.pages.empty()) {
        error = name + ": no \"page\" line";
        out = BMFontData{};
        return false;
    }
    for (size_t i = 0; i < out.pages.size(); ++i) {
        if (out.pages[i].empty()) {
            error = name + ": page " + std::to_string(i) + " has no file";
            out = BMFontData{};
            return false;
        }
    }
    // BMFontCache indexes its page list with g.page and no test of its own, so this check is what
    // keeps that lookup in range.
    for (const auto& [id, g] : out.glyphs) {
        if (static_cast<size_t>(g.page) >= out.pages.size()) {
            error = name + ": glyph " + std::to_string(id) + " is on page " +
                    std::to_string(g.page) + ", which the font does not have";
            out = BMFontData{};
            return false;
        }
    }
    return true;
}

bool load_bmfont_file(const std::string& path, BMFontData& out, std::string& error) {
    std::string bytes;
    if (!read_whole_file(path, kMaxFntBytes, bytes, error)) return false;
    return parse_bmfont(bytes, path, out, error);
}

}  // namespace engine
