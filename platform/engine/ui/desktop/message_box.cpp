/*
 * Wraps a message to the width of the screen and shows it in a blocking system box with one OK
 * button. Text is counted in UTF-8 characters rather than bytes, so a cut does not split a
 * character. When there is no window to show it over, or the box fails, the message goes to the
 * log instead.
 */
#include "platform/engine/ui/message_box.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/engine/core/log.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/ui/system_box.h"

namespace engine {
namespace {

bool continues_character(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t character_count(const std::string& s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !continues_character(c); }));
}

// The byte where the first `n` characters of `s` end.
size_t bytes_of(const std::string& s, size_t n) {
    size_t at = 0;
    for (size_t seen = 0; at < s.size(); ++at) {
        // Stops at the lead byte of the character after the first `n`: for "aéb" and 2 that is
        // byte 3, since é takes two bytes.
        if (!continues_character(s[at]) && seen++ == n) break;
    }
    return at;
}

void wrap_one_line(std::string line, size_t columns, std::string& out) {
    while (character_count(line) > columns) {
        const size_t limit = bytes_of(line, columns);
        // The search includes the character just past the limit, so "hello world" at 5 columns
        // breaks cleanly into "hello" and "world".
        size_t cut = line.rfind(' ', limit);
        size_t next = cut + 1;
        // A space at byte 0 is no use as a cut, as it would give an empty line. The limit is at
        // least one byte because `columns` is at least 1, so the loop always shortens the line.
        if (cut == std::string::npos || cut == 0) {
            cut = limit;  // one word longer than the line: break inside it
            next = limit;
        }
        out += line.substr(0, cut);
        out += '\n';
        line.erase(0, next);
    }
    out += line;
}

// The system box's font is about 8 pixels a character: lines fit the screen with room for its
// frame, within readable bounds.
int columns_for_screen() {
    SDL_DisplayMode mode{};
    SDL_Window* window = Director::shared().sdl_window();
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0 || mode.w <= 0) return 60;
    // A screen 800 wide gives 90 columns; one 1920 wide gives 230, held to 100.
    return std::clamp(mode.w / 8 - 10, 30, 100);
}

}  // namespace

std::string wrap_lines(const std::string& text, int columns) {
    const size_t width = static_cast<size_t>(std::max(columns, 1));
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        wrap_one_line(text.substr(start, end == std::string::npos ? end : end - start), width, out);
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

void show_message_box(const char* title, const char* text) {
    const char* t = title ? title : "";
    const char* m = text ? text : "";
    Director& director = Director::shared();
    if (!director.is_started() || director.is_headless() || !director.sdl_window()) {
        log_warning("message box (not shown, no display): %s: %s", t, m);
        return;
    }
    const std::string wrapped = wrap_lines(m, columns_for_screen());
    // Capturing by reference works because the fallback runs, if at all, before this call returns.
    show_system_box(t, wrapped, {"OK"}, [&] {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t, wrapped.c_str(),
                                     director.sdl_window()) == 0)
            return 0;
        log_warning("message box could not be shown (%s): %s: %s", SDL_GetError(), t, m);
        return -1;
    });
}

}  // namespace engine
