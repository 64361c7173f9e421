/*
 * Judges an address by its text alone, without looking anything up; open_web_address starts no
 * browser for an address that fails here.
 */
#include "platform/desktop/web_pages.h"

namespace desktop {
namespace {

// The prefix must be given in lower case: only s is folded, and only its ASCII letters.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool is_web_address(std::string_view address) {
    if (address.size() > 2048) return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return false;
    size_t rest;
    if (starts_with_nocase(address, "http://"))
        rest = 7;
    else if (starts_with_nocase(address, "https://"))
        rest = 8;
    else
        return false;
    size_t host_end = address.find_first_of("/?#", rest);
    if (host_end == std::string_view::npos) host_end = address.size();
    return host_end > rest;
}

}  // namespace desktop
