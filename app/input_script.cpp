#include "app/input_script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/engine/file_read.h"

namespace app {
namespace {

constexpr size_t kMaxScriptBytes = 4 << 20;  // far beyond any real recording

std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool parse_frame(const std::string& w, int& out) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size() && out >= 0;
}

bool parse_coord(const std::string& w, float& out) {
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    if (end != w.c_str() + w.size() || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
    out = static_cast<float>(v);
    return true;
}

bool known_key(const std::string& name) {
    static const char* const named[] = {"back", "escape", "enter", "space",
                                        "left", "right",  "up",    "down"};
    if (std::find(std::begin(named), std::end(named), name) != std::end(named)) return true;
    return name.size() == 1 &&
           ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'));
}

}  // namespace

InputScript parse_input_script(std::string_view text, const std::string& source_name) {
    InputScript script;
    int line_no = 0;
    int last_frame = 0;
    auto fail = [&](const std::string& what) {
        script.error = source_name + ":" + std::to_string(line_no) + ": " + what;
        script.events.clear();
        return script;
    };
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++line_no;
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        std::vector<std::string> w = words_of(line);
        if (w.empty()) continue;
        ScriptEvent e;
        e.line = line_no;
        if (!parse_frame(w[0], e.frame)) return fail("'" + w[0] + "' is not a frame number");
        if (e.frame < last_frame)
            return fail("frame " + w[0] + " comes after frame " + std::to_string(last_frame) +
                        "; frame numbers must not go down");
        last_frame = e.frame;
        if (w.size() < 2) return fail("an action is missing after the frame number");
        const std::string& verb = w[1];
        if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
            if (w.size() != 4) return fail("'" + verb + "' wants X Y in design points");
            if (!parse_coord(w[2], e.x) || !parse_coord(w[3], e.y))
                return fail("'" + w[2] + " " + w[3] + "' is not a position in design points");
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
        } else if (verb == "key") {
            if (w.size() != 3) return fail("'key' wants one key name");
            if (!known_key(w[2])) return fail("unknown key '" + w[2] + "'");
            e.action = ScriptAction::Key;
            e.text = w[2];
        } else if (verb == "shot") {
            if (w.size() != 3) return fail("'shot' wants one file name (without spaces)");
            e.action = ScriptAction::Shot;
            e.text = w[2];
        } else if (verb == "quit") {
            if (w.size() != 2) return fail("'quit' takes nothing after it");
            e.action = ScriptAction::Quit;
        } else {
            return fail("unknown action '" + verb + "' (tap, down, move, up, key, shot, quit)");
        }
        script.events.push_back(e);
    }
    // A tap's release lands one frame later and may pass events of that frame from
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
        if (number == EFBIG)
            script.error = path + ": the script is larger than 4 MB";
        else if (number == ENOENT || number == EACCES || number == EINVAL)
            script.error = path + ": cannot open the script";
        else
            script.error = path + ": cannot read the script";
        return script;
    }
    return parse_input_script(text, path);
}

std::vector<ScriptEvent> ScriptPlayer::take(int frame) {
    std::vector<ScriptEvent> out;
    while (next_ < events_.size() && events_[next_].frame <= frame) out.push_back(events_[next_++]);
    return out;
}

}  // namespace app
