// XML property lists: a reader into a value tree, and the parsers for the geometry strings that
// sheets and particle files store ("{x,y}", "{w,h}", "{{x,y},{w,h}}").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/core/geometry.h"

namespace engine {

class PlistValue {
public:
    enum class Type { Dict, Array, String, Integer, Real, Boolean, Data, Date };
    using Entry = std::pair<std::string, PlistValue>;

    PlistValue() = default;  // an empty dictionary
    static PlistValue make(Type type);

    Type type() const { return type_; }
    bool is_dict() const { return type_ == Type::Dict; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_string() const { return type_ == Type::String; }
    bool is_number() const { return type_ == Type::Integer || type_ == Type::Real; }

    // Dictionaries keep their keys in file order; a repeated key keeps its last value.
    const std::vector<Entry>& entries() const { return dict_; }
    std::vector<Entry>& entries() { return dict_; }
    const PlistValue* find(std::string_view key) const;
    void set(std::string key, PlistValue value);

    const std::vector<PlistValue>& items() const { return array_; }
    std::vector<PlistValue>& items() { return array_; }

    // Text of a string or a date (ISO 8601 as written in the file).
    const std::string& text() const { return text_; }
    int64_t integer() const { return integer_; }
    double real() const { return real_; }
    bool boolean() const { return boolean_; }
    const std::vector<uint8_t>& data() const { return data_; }

    // Lenient readers used by the loaders: numbers from integers, reals, booleans and numeric
    // strings; booleans from booleans, numbers and "true"/"false"/"yes"/"no"/digits.
    bool to_number(double& out) const;
    bool to_bool(bool& out) const;

    // Lookups on a dictionary with a fallback when the key is missing or of another kind.
    double number_or(std::string_view key, double fallback) const;
    std::string string_or(std::string_view key, const std::string& fallback) const;

    static PlistValue string(std::string s);
    static PlistValue number(int64_t v);
    static PlistValue real_number(double v);
    static PlistValue flag(bool v);
    static PlistValue bytes(std::vector<uint8_t> v);

private:
    friend class PlistReader;
    Type type_ = Type::Dict;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0;
    bool boolean_ = false;
    std::vector<uint8_t> data_;
    std::vector<PlistValue> array_;
    std::vector<Entry> dict_;
};

inline constexpr size_t kMaxPlistBytes = 32u << 20;
inline constexpr int kMaxPlistDepth = 64;

// Parses property-list XML text. The root element is <plist> holding one value (a bare value is
// accepted too). On failure returns false with `error` saying what is wrong and where (`name` is
// the file name used in the message).
bool parse_plist(std::string_view xml, const std::string& name, PlistValue& out,
                 std::string& error);
// Reads and parses a property-list file; errors name the file.
bool load_plist_file(const std::string& path, PlistValue& out, std::string& error);

// "{x,y}" and "{w,h}"; spaces allowed; false on anything else.
bool parse_point(std::string_view text, Vec2f& out);
bool parse_size(std::string_view text, Vec2f& out);
// "{{x,y},{w,h}}".
bool parse_rect(std::string_view text, Rectf& out);

// Standard Base64 (RFC 4648) with padding; white space is skipped. False on any other character,
// misplaced padding or a truncated group; `limit` bounds the decoded size.
bool base64_decode(std::string_view text, std::vector<uint8_t>& out, size_t limit = kMaxPlistBytes);

}  // namespace engine
