/*
 * Reads the input-script text into settings and a list of events ordered by frame, and hands those
 * events out as a run reaches their frames. Parsing goes line by line: a line that starts with a
 * frame number is an event, and otherwise it must be a setting, which may only stand before the
 * first event. The first bad line ends the parse with an error naming the source and line, and no
 * events are returned. ScriptPlayer relies on the final sort, since it walks the list once from
 * front to back.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/engine/io/file_read.h"
#include "services/qv_time.h"

namespace app {
namespace {

constexpr int kMinSize = 16;  // pixels a side for `size` and `window`
constexpr int kMaxSize = 8192;
// The last frame a script may name: over 190 days of play at 60 frames a second, and far
// enough below the frame counter's limit that a tap's release one frame later still counts.
constexpr int kLastScriptFrame = 1'000'000'000;

// Splits at any white space, so the carriage return of a Windows line end vanishes with it.
std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The number must fill the whole word: "12x", "+5" and a value too large for T are refused, and so
// is "-5" when T is unsigned.
template <class T>
bool parse_whole(const std::string& w, T& out) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size() && !w.empty();
}

bool parse_frame(const std::string& w, int& out) {
    return parse_whole(w, out) && out >= 0;
}

bool parse_real(const std::string& w, double& out) {
    char* end = nullptr;
    out = std::strtod(w.c_str(), &end);
    // strtod also reads "inf" and "nan" and turns an overflow into infinity; the finite check
    // keeps these out.
    return !w.empty() && end == w.c_str() + w.size() && std::isfinite(out);
}

// Negative positions are allowed; only the distance from zero is limited, to a million either way.
bool parse_coord(const std::string& w, float& out) {
    double v = 0;
    if (!parse_real(w, v) || std::fabs(v) > 1e6) return false;
    out = static_cast<float>(v);
    return true;
}

// The outputs may be written even when this returns false, so callers use them only after a true.
bool parse_size(const std::string& a, const std::string& b, int& w, int& h) {
    return parse_whole(a, w) && parse_whole(b, h) && w >= kMinSize && h >= kMinSize &&
           w <= kMaxSize && h <= kMaxSize;
}

const std::string kSizeRange =
    "between " + std::to_string(kMinSize) + " and " + std::to_string(kMaxSize) + " pixels";

bool is_setting(const std::string& word) {
    return word == "seed" || word == "clock" || word == "frame-time" || word == "window";
}

// One setting line (before the first event); an error text, or "".
std::string read_setting(const std::vector<std::string>& w, ScriptSetup& setup,
                         std::vector<std::string>& seen) {
    const std::string& name = w[0];
    if (std::find(seen.begin(), seen.end(), name) != seen.end())
        return "'" + name + "' is given twice";
    // Settings are remembered by name because their values cannot show a repeat: the window's
    // fields, for one, are plain numbers.
    seen.push_back(name);
    if (name == "seed") {
        uint32_t seed = 0;
        if (w.size() != 2 || !parse_whole(w[1], seed))
            return "'seed' wants a whole number from 0 to 4294967295";
        // Zero is a seed like any other, which is why the setup tells "not given" apart from 0.
        setup.seed = seed;
    } else if (name == "clock") {
        int64_t us = 0;
        if (w.size() != 2 || !parse_whole(w[1], us) || us < 0 || us > kQvLatestClock)
            return "'clock' wants microseconds since 1970 (a whole number, at most " +
                   std::to_string(kQvLatestClock) + ", the end of the year 9999)";
        setup.clock_us = us;
    } else if (name == "frame-time") {
        double s = 0;
        if (w.size() != 2 || !parse_real(w[1], s) || s <= 0 || s > 10)
            return "'frame-time' wants seconds above 0 and at most 10";
        setup.frame_time = s;
    } else if (name == "window") {
        if (w.size() != 3 || !parse_size(w[1], w[2], setup.window_width, setup.window_height))
            return "'window' wants a width and a height " + kSizeRange;
    }
    return "";
}

}  // namespace

InputScript parse_input_script(std::string_view text, const std::string& source_name) {
    InputScript script;
    int line_no = 0;
    int last_frame = 0;
    std::vector<std::string> settings_seen;
    // Clears the events, so a script with an error never plays in part. The settings read so far
    // stay in the result, so callers must look at the error first.
    auto fail = [&](const std::string& what) {
        script.error = source_name + ":" + std::to_string(line_no) + ": " + what;
        script.events.clear();
        return script;
    };
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then lands beyond it
        // and the loop ends.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++line_no;
        // A '#' starts a comment wherever it stands, even inside a word, so a screenshot's file
        // name cannot hold one. A line left empty by this is skipped but still counted.
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        std::vector<std::string> w = words_of(line);
        if (w.empty()) continue;
        ScriptEvent e;
        e.line = line_no;
        // A negative number or one too large for an int fails here as well, and is reported as not
        // being a frame number.
        if (!parse_frame(w[0], e.frame)) {
            if (!is_setting(w[0])) return fail("'" + w[0] + "' is not a frame number");
            if (!script.events.empty())
                return fail("the setting '" + w[0] + "' must come before the first event");
            if (std::string why = read_setting(w, script.setup, settings_seen); !why.empty())
                return fail(why);
            continue;
        }
        if (e.frame > kLastScriptFrame)
            return fail("frame " + w[0] + " lies beyond the last frame a run reaches (" +
                        std::to_string(kLastScriptFrame) + ")");
        if (e.frame < last_frame)
            return fail("frame " + w[0] + " comes after frame " + std::to_string(last_frame) +
                        "; frame numbers must not go down");
        // This is the frame as written, not that of a release one frame on: after "10 tap 5 5"
        // another line for frame 10 is still accepted.
        last_frame = e.frame;
        if (w.size() < 2) return fail("an action is missing after the frame number");
        const std::string& verb = w[1];
        auto no_more = [&]() -> std::string {
            return w.size() == 2 ? "" : "'" + verb + "' takes nothing after it";
        };
        if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
            if (w.size() != 4) return fail("'" + verb + "' wants X Y in design points");
            if (!parse_coord(w[2], e.x) || !parse_coord(w[3], e.y))
                return fail("'" + w[2] + " " + w[3] + "' is not a position in design points");
            // A tap becomes two events at the same position. "10 tap 5 5" stores the down on frame
            // 10 here, and the same event, changed to an up on frame 11, is stored by the shared
            // push at the end of the loop.
            if (verb == "tap") {
                e.action = ScriptAction::Down;
                script.events.push_back(e);
                e.action = ScriptAction::Up;
                e.frame += 1;
            } else {
                e.action = verb == "down"   ? ScriptAction::Down
                           : verb == "move" ? ScriptAction::Move
                                            : ScriptAction::Up;
            }
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            if (w.size() != 3) return fail("'" + verb + "' wants one key name");
            e.key = engine::key_from_name(w[2]);
            if (e.key == engine::Key::None) return fail("unknown key '" + w[2] + "'");
            e.text = w[2];
            e.action = verb == "keyup" ? ScriptAction::KeyUp : ScriptAction::KeyDown;
            // Split like a tap: the press is stored now, the release goes to the shared push one
            // frame later.
            if (verb == "key") {
                script.events.push_back(e);
                e.action = ScriptAction::KeyUp;
                e.frame += 1;
            }
        } else if (verb == "size") {
            int width = 0, height = 0;
            if (w.size() != 4 || !parse_size(w[2], w[3], width, height))
                return fail("'size' wants a width and a height " + kSizeRange);
            e.action = ScriptAction::Size;
            // The size travels in the position fields. The limit of 8192 is well within what a
            // float holds exactly, so the game loop's cast back to int loses nothing.
            e.x = static_cast<float>(width);
            e.y = static_cast<float>(height);
        } else if (verb == "shot") {
            if (w.size() != 3) return fail("'shot' wants one file name (without spaces)");
            e.action = ScriptAction::Shot;
            e.text = w[2];
        } else if (verb == "quit" || verb == "cancel" || verb == "background" ||
                   verb == "foreground") {
            if (std::string why = no_more(); !why.empty()) return fail(why);
            e.action = verb == "quit"         ? ScriptAction::Quit
                       : verb == "cancel"     ? ScriptAction::Cancel
                       : verb == "background" ? ScriptAction::Background
                                              : ScriptAction::Foreground;
        } else {
            return fail("unknown action '" + verb +
                        "' (tap, down, move, up, cancel, key, keydown, keyup, size, background, "
                        "foreground, shot, quit)");
        }
        script.events.push_back(e);
    }
    // A tap's or a key's release lands one frame later and may pass events of that frame from
    // later lines; keep each frame's events in the order they were written.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

InputScript load_input_script(const std::string& path) {
    InputScript script;
    std::string text, why;
    int number = 0;
    if (!engine::read_whole_file(path, kMaxScriptBytes, text, why, &number,
                                 engine::FileKinds::AndStreams)) {
        // The error number picks the message: too large, cannot be opened, or, for the rest,
        // cannot be read.
        if (number == EFBIG)
            script.error = path + ": the script is larger than " +
                           std::to_string(kMaxScriptBytes >> 20) + " MB";
        else if (number == ENOENT || number == EACCES || number == EINVAL)
            script.error = path + ": cannot open the script";
        else
            script.error = path + ": cannot read the script";
        return script;
    }
    // The path serves as the source name, so a parse error reads "path:line: what is wrong".
    return parse_input_script(text, path);
}

// Takes what is due up to and including this frame, so events on skipped frames arrive late
// instead of being lost. With events on 10 and 11, take(10) gives the first and take(12) the
// second. The position only moves forward: asking again for the same frame gives nothing.
std::vector<ScriptEvent> ScriptPlayer::take(int frame) {
    std::vector<ScriptEvent> out;
    while (next_ < events_.size() && events_[next_].frame <= frame) out.push_back(events_[next_++]);
    return out;
}

}  // namespace app
