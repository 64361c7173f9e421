/*
 * Turns XML property lists into a tree of PlistValue nodes, and reads number pairs and rectangles
 * stored as braced text. load_plist_file passes a file's bytes to parse_plist, which has pugixml
 * build a document, unwraps the root and lets PlistReader walk it recursively. Each value element
 * becomes a node owning its text, bytes or children, so the XML document can go once the walk
 * ends. The lenient conversions, the element reader and the geometry parsers share parse_double,
 * so a change there reaches all three.
 */
#include "platform/engine/io/plist.h"

#include <pugixml.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/engine/io/file_read.h"
#include "platform/engine/io/image.h"

namespace engine {

PlistValue PlistValue::make(Type type) {
    PlistValue v;
    v.type_ = type;
    return v;
}
PlistValue PlistValue::string(std::string s) {
    PlistValue v = make(Type::String);
    v.text_ = std::move(s);
    return v;
}
PlistValue PlistValue::number(int64_t i) {
    PlistValue v = make(Type::Integer);
    v.integer_ = i;
    return v;
}
PlistValue PlistValue::real_number(double d) {
    PlistValue v = make(Type::Real);
    v.real_ = d;
    return v;
}
PlistValue PlistValue::flag(bool b) {
    PlistValue v = make(Type::Boolean);
    v.boolean_ = b;
    return v;
}
PlistValue PlistValue::bytes(std::vector<uint8_t> d) {
    PlistValue v = make(Type::Data);
    v.data_ = std::move(d);
    return v;
}

// Null both for a missing key and for a value that is no dictionary, so callers need not check the
// type. A later set() may make the pointer stale.
const PlistValue* PlistValue::find(std::string_view key) const {
    if (type_ != Type::Dict) return nullptr;
    for (const Entry& e : dict_)
        if (e.first == key) return &e.second;
    return nullptr;
}

// Replaces in place, so a repeated key keeps its first position: a=1, b=2, a=3 ends as a=3, b=2.
void PlistValue::set(std::string key, PlistValue value) {
    for (Entry& e : dict_) {
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    }
    dict_.emplace_back(std::move(key), std::move(value));
}

namespace {
bool parse_double(std::string_view s, double& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // strtod needs a terminated string and a view has none, so the text is copied; the limit of 64
    // leaves room for the zero.
    if (s.empty() || s.size() > 64) return false;
    char buf[72];
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = 0;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(buf, &end);
    // The whole text must be used up, so "1.5x" fails; isfinite turns away "inf", "nan" and
    // overflow such as "1e999". out is written only after this.
    if (end != buf + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parse_int64(std::string_view s, int64_t& out) {
    double d = 0;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // from_chars stops at the first character it cannot use: "12.0" gives 12 with ptr at the dot,
    // so the real-number path below decides. A failed call may leave out changed.
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec == std::errc() && ptr == s.data() + s.size() && !s.empty()) return true;
    // Some writers put "12.0" in an <integer>; accept a whole real in range.
    if (parse_double(s, d) && d == std::floor(d) && std::fabs(d) < 9e15) {
        // Below 9e15 a double holds each whole number exactly, and the cast cannot overflow.
        out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}
}  // namespace

// out is written only on success, so a caller's default survives an array, dictionary, date, data
// or non-numeric text.
bool PlistValue::to_number(double& out) const {
    switch (type_) {
        case Type::Integer:
            out = static_cast<double>(integer_);
            return true;
        case Type::Real:
            out = real_;
            return true;
        case Type::Boolean:
            out = boolean_ ? 1 : 0;
            return true;
        case Type::String:
            return parse_double(text_, out);
        default:
            return false;
    }
}

bool PlistValue::to_bool(bool& out) const {
    switch (type_) {
        case Type::Boolean:
            out = boolean_;
            return true;
        case Type::Integer:
            out = integer_ != 0;
            return true;
        case Type::Real:
            out = real_ != 0;
            return true;
        case Type::String: {
            // The comma expression stores the result, then returns success. Matching is exact:
            // "True" falls through to parse_double and fails, while "0" and "2" read as false and
            // true.
            if (text_ == "true" || text_ == "YES" || text_ == "yes") return out = true, true;
            if (text_ == "false" || text_ == "NO" || text_ == "no") return out = false, true;
            double d = 0;
            if (!parse_double(text_, d)) return false;
            out = d != 0;
            return true;
        }
        default:
            return false;
    }
}

double PlistValue::number_or(std::string_view key, double fallback) const {
    const PlistValue* v = find(key);
    double d = 0;
    return v && v->to_number(d) ? d : fallback;
}

// No conversion here, unlike number_or: an integer or a date under the key gives the fallback.
std::string PlistValue::string_or(std::string_view key, const std::string& fallback) const {
    const PlistValue* v = find(key);
    return v && v->is_string() ? v->text() : fallback;
}

// Collects six bits per character in acc and writes three bytes for each full group of four; a
// shorter tail is written after the loop. On failure out may hold the bytes decoded so far.
bool base64_decode(std::string_view text, std::vector<uint8_t>& out, size_t limit) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int have = 0;     // sextets in acc
    int padding = 0;  // '=' seen
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isspace(c)) continue;
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            // Padding only completes a group of two or three sextets.
            if (have < 2 || have + padding >= 4) return false;
            // The count is not reset between groups, so a further Base64 digit fails: padding can
            // only end the text.
            ++padding;
            continue;
        } else {
            return false;
        }
        if (padding) return false;  // data after padding
        acc = (acc << 6) | static_cast<uint32_t>(v);
        if (++have == 4) {
            if (out.size() + 3 > limit) return false;
            out.push_back(static_cast<uint8_t>(acc >> 16));
            out.push_back(static_cast<uint8_t>(acc >> 8));
            out.push_back(static_cast<uint8_t>(acc));
            acc = 0;
            have = 0;
        }
    }
    if (have == 1) return false;
    // Padding may be left out, but once begun it must fill the group: "TQ" and "TQ==" pass, "TQ="
    // does not.
    if (padding && have + padding != 4) return false;
    // Two sextets carry 12 bits: one byte and 4 spare bits, which are dropped. "TQ" is 19 and 16,
    // so acc is 1232, and 1232 >> 4 is 77, 'M'.
    if (have == 2) {
        if (out.size() + 1 > limit) return false;
        out.push_back(static_cast<uint8_t>(acc >> 4));
    } else if (have == 3) {
        if (out.size() + 2 > limit) return false;
        out.push_back(static_cast<uint8_t>(acc >> 10));
        out.push_back(static_cast<uint8_t>(acc >> 2));
    }
    return true;
}

// Recursive walk from XML elements to PlistValue nodes, filling array_ and text_ directly as a
// friend. The first failing element sets the message, and each level above it just returns false.
class PlistReader {
public:
    explicit PlistReader(std::string& error) : error_(error) {}

    // The root is read at depth 0, so values at depth 64 still pass and one level more fails; this
    // bounds the use of the stack. On failure out may be partly filled, and parse_plist discards
    // it.
    bool read(const pugi::xml_node& node, PlistValue& out, int depth) {
        if (depth > kMaxPlistDepth) return fail(node, "nested deeper than the limit");
        const std::string_view tag = node.name();
        if (tag == "dict") {
            out = PlistValue::make(PlistValue::Type::Dict);
            pugi::xml_node child = first_element(node.first_child());
            while (child) {
                if (std::string_view(child.name()) != "key")
                    return fail(child, std::string("expected <key> in <dict>, found <") +
                                           child.name() + ">");
                std::string key = child.child_value();
                // The value is whatever element follows the key. If it is left out between two
                // keys, the second key is read as the value and fails as an unknown element.
                pugi::xml_node value = first_element(child.next_sibling());
                if (!value) return fail(child, "key \"" + key + "\" has no value");
                PlistValue v;
                if (!read(value, v, depth + 1)) return false;
                out.set(std::move(key), std::move(v));
                child = first_element(value.next_sibling());
            }
            return true;
        }
        if (tag == "array") {
            out = PlistValue::make(PlistValue::Type::Array);
            for (pugi::xml_node c = first_element(node.first_child()); c;
                 c = first_element(c.next_sibling())) {
                PlistValue v;
                if (!read(c, v, depth + 1)) return false;
                out.array_.push_back(std::move(v));
            }
            return true;
        }
        if (tag == "string") {
            out = PlistValue::string(node.child_value());
            return true;
        }
        if (tag == "date") {
            out = PlistValue::make(PlistValue::Type::Date);
            // The date text is kept undecoded. Its type is Date, so is_string() is false for it.
            out.text_ = node.child_value();
            return true;
        }
        if (tag == "integer") {
            int64_t v = 0;
            if (!parse_int64(node.child_value(), v))
                return fail(node, std::string("<integer> holds \"") + node.child_value() + "\"");
            out = PlistValue::number(v);
            return true;
        }
        if (tag == "real") {
            double v = 0;
            if (!parse_double(node.child_value(), v))
                return fail(node, std::string("<real> holds \"") + node.child_value() + "\"");
            out = PlistValue::real_number(v);
            return true;
        }
        if (tag == "true" || tag == "false") {
            out = PlistValue::flag(tag == "true");
            return true;
        }
        if (tag == "data") {
            std::vector<uint8_t> bytes;
            if (!base64_decode(node.child_value(), bytes))
                return fail(node, "<data> is not valid Base64");
            out = PlistValue::bytes(std::move(bytes));
            return true;
        }
        return fail(node, "unknown element <" + std::string(tag) + ">");
    }

    void set_source(std::string_view xml) { xml_ = xml; }

private:
    static pugi::xml_node first_element(pugi::xml_node n) {
        while (n && n.type() != pugi::node_element) n = n.next_sibling();
        return n;
    }

    bool fail(const pugi::xml_node& node, const std::string& what) {
        error_ = what + " (line " + std::to_string(line_of(node.offset_debug())) + ")";
        return false;
    }

    int line_of(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        int line = 1;
        const size_t end = std::min(static_cast<size_t>(offset), xml_.size());
        for (size_t i = 0; i < end; ++i)
            if (xml_[i] == '\n') ++line;
        return line;
    }

    std::string& error_;
    std::string_view xml_;
};

bool parse_plist(std::string_view xml, const std::string& name, PlistValue& out,
                 std::string& error) {
    // Reset first, so that every failure below leaves an empty dictionary, not the caller's old
    // value.
    out = PlistValue{};
    if (xml.size() > kMaxPlistBytes) {
        error = name + ": property list larger than " + std::to_string(kMaxPlistBytes) + " bytes";
        return false;
    }
    pugi::xml_document doc;
    // No DOCTYPE processing beyond skipping it: nothing in the file can pull in other files.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        int line = 1;
        for (ptrdiff_t i = 0; i < parsed.offset && static_cast<size_t>(i) < xml.size(); ++i)
            if (xml[i] == '\n') ++line;
        error = name + ": not a property list: " + parsed.description() + " (line " +
                std::to_string(line) + ")";
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        error = name + ": not a property list: no root element";
        return false;
    }
    // Only the first element inside the wrapper is read; any after it are ignored. A root of
    // another name is taken as the value itself.
    if (std::string_view(root.name()) == "plist") {
        pugi::xml_node v = root.first_child();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        if (!v) {
            error = name + ": property list holds no value";
            return false;
        }
        root = v;
    }
    std::string why;
    PlistReader reader(why);
    reader.set_source(xml);
    if (!reader.read(root, out, 0)) {
        error = name + ": " + why;
        out = PlistValue{};
        return false;
    }
    return true;
}

bool load_plist_file(const std::string& path, PlistValue& out, std::string& error) {
    // Backs the view given to parse_plist and may go afterwards, as the tree holds its own copies.
    std::string bytes;
    if (!read_whole_file(path, kMaxPlistBytes, bytes, error)) return false;
    return parse_plist(bytes, path, out, error);
}

namespace {
// Splits "{a,b}" into its two parts; the parts may themselves be braced groups.
bool split_pair(std::string_view text, std::string_view& first, std::string_view& second) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return false;
    // Without the outer braces "{{1,2},{3,4}}" is "{1,2},{3,4}". Only the middle comma is at depth
    // 0, so the parts are "{1,2}" and "{3,4}", each ready for another split. They are views into
    // the caller's text.
    text = text.substr(1, text.size() - 2);
    int depth = 0;
    size_t comma = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{')
            ++depth;
        else if (c == '}') {
            // Catches braces that do not belong together: "{1},{2}" loses its outer pair and
            // becomes "1},{2", where depth falls below zero.
            if (--depth < 0) return false;
        } else if (c == ',' && depth == 0) {
            if (comma != std::string_view::npos) return false;  // three parts
            comma = i;
        }
    }
    if (depth != 0 || comma == std::string_view::npos) return false;
    first = text.substr(0, comma);
    second = text.substr(comma + 1);
    return true;
}

// a and b are written only when both parts are good, so a failed parse leaves the caller's fields
// as they were. An empty part, as in "{1,}", fails in parse_double.
bool parse_two_numbers(std::string_view text, float& a, float& b) {
    std::string_view s1, s2;
    if (!split_pair(text, s1, s2)) return false;
    double d1 = 0, d2 = 0;
    if (!parse_double(s1, d1) || !parse_double(s2, d2)) return false;
    if (std::fabs(d1) > 1e9 || std::fabs(d2) > 1e9) return false;
    a = static_cast<float>(d1);
    b = static_cast<float>(d2);
    return true;
}
}  // namespace

bool parse_point(std::string_view text, Vec2f& out) {
    return parse_two_numbers(text, out.x, out.y);
}
bool parse_size(std::string_view text, Vec2f& out) {
    return parse_two_numbers(text, out.x, out.y);
}

bool parse_rect(std::string_view text, Rectf& out) {
    std::string_view origin, size;
    if (!split_pair(text, origin, size)) return false;
    // Filled as a local first: a good origin with a bad size must not leave out half changed.
    Rectf r;
    if (!parse_two_numbers(origin, r.x, r.y) || !parse_two_numbers(size, r.w, r.h)) return false;
    out = r;
    return true;
}

}  // namespace engine
