// Opening web pages in the player's browser. Addresses reach us from settings and
// from the promotion server, so only plain http(s) addresses are opened, and the
// browser is started without a shell, the address being one argument.
#pragma once

#include <string>
#include <string_view>

namespace desktop {

// True for "http://host..." or "https://host..." (scheme in any case) with a host,
// at most 2048 characters, and no spaces or control characters.
bool is_web_address(std::string_view address);

// Opens the address with xdg-open; false (and a log line) when the address is
// refused or the browser launcher cannot be started. Does not wait for the browser.
bool open_web_address(const std::string& address);

}  // namespace desktop
