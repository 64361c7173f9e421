#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "platform/engine/scene/director.h"

namespace app {
namespace {

// The whole text must be one decimal number: from_chars skips no spaces and p == end refuses a
// tail, so " 12" and "12px" fail. "-1" passes and is left to the caller's range check. A number
// too large for an int fails through ec instead of wrapping.
bool parse_int(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

bool parse_seconds(const std::string& text, double& out) {
    // For an empty text strtod stops where it began, which is also the text's end, so without this
    // line "" would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod reads "inf" and "nan" and turns "1e999" into infinity; isfinite refuses all three.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// "450x800" (an 'X' works too).
bool parse_size(const std::string& text, int& w, int& h) {
    // The split is at the first x, so "450x800x2" leaves "800x2" for the height and fails there. A
    // missing side is an empty text, which parse_int refuses.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parse_int(text.substr(0, x), w) && parse_int(text.substr(x + 1), h);
}

// Pixels a side. usage_text spells this limit out as 64, so the two have to change together.
constexpr int kMinWindow = 64;
// Windows and headless frames share one limit.
constexpr int kMaxWindow = engine::Director::kMaxFrameSide;

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine cl;
    AppOptions& o = cl.options;
    using Setter = std::function<std::string(const std::string&)>;  // returns an error or ""
    const std::map<std::string, Setter> with_value = {
        {"--window",
         [&](const std::string& v) -> std::string {
             int w = 0, h = 0;
             if (!parse_size(v, w, h))
                 return "--window wants WIDTHxHEIGHT in pixels, not '" + v + "'";
             if (w < kMinWindow || h < kMinWindow || w > kMaxWindow || h > kMaxWindow)
                 return "--window " + v + ": each side must lie between " +
                        std::to_string(kMinWindow) + " and " + std::to_string(kMaxWindow) +
                        " pixels";
             o.window_width = w;
             o.window_height = h;
             return "";
         }},
        {"--assets",
         [&](const std::string& v) -> std::string {
             if (v.empty()) return "--assets wants a folder";
             o.asset_dir = v;
             return "";
         }},
        {"--data",
         [&](const std::string& v) -> std::string {
             if (v.empty()) return "--data wants a folder";
             o.data_dir = v;
             return "";
         }},
        {"--frames",
         [&](const std::string& v) -> std::string {
             int n = 0;
             if (!parse_int(v, n) || n < 1)
                 return "--frames wants a whole number of at least 1, not '" + v + "'";
             o.frames = n;
             return "";
         }},
        {"--frame-time",
         [&](const std::string& v) -> std::string {
             double s = 0;
             if (!parse_seconds(v, s) || s <= 0 || s > 10)
                 return "--frame-time wants seconds above 0 and at most 10, not '" + v + "'";
             o.frame_time = s;
             return "";
         }},
        {"--seed",
         [&](const std::string& v) -> std::string {
             uint32_t n = 0;
             const char* end = v.data() + v.size();
             auto [p, ec] = std::from_chars(v.data(), end, n);
             if (v.empty() || ec != std::errc() || p != end)
                 return "--seed wants a whole number from 0 to 4294967295, not '" + v + "'";
             o.has_seed = true;
             o.seed = n;
             return "";
         }},
        {"--screenshot",
         [&](const std::string& v) -> std::string {
             if (v.empty()) return "--screenshot wants a file name";
             o.screenshot = v;
             return "";
         }},
        {"--script",
         [&](const std::string& v) -> std::string {
             if (v.empty()) return "--script wants a file name";
             o.script = v;
             return "";
         }},
        {"--renderer",
         [&](const std::string& v) -> std::string {
             if (v.empty()) return "--renderer wants a name: software, opengl, opengles2, ...";
             o.renderer = v;
             return "";
         }},
        {"--games",
         [&](const std::string& v) -> std::string {
             int n = 0;
             if (!parse_int(v, n) || n < 1)
                 return "--games wants a whole number of at least 1, not '" + v + "'";
             o.games = n;
             return "";
         }},
        {"--autoplay-type",
         [&](const std::string& v) -> std::string {
             int n = 0;
             if (!parse_int(v, n) || n < 0 || n > 3)
                 return "--autoplay-type wants a game type from 0 to 3, not '" + v + "'";
             o.autoplay_type = n;
             return "";
         }},
        {"--autoplay-level",
         [&](const std::string& v) -> std::string {
             int n = 0;
             if (!parse_int(v, n) || n < 1 || n > 126)
                 return "--autoplay-level wants a level number from 1 to 126, not '" + v + "'";
             o.autoplay_level = n;
             return "";
         }},
        {"--autoplay-pace",
         [&](const std::string& v) -> std::string {
             double s = 0;
             if (!parse_seconds(v, s) || s < 0 || s > 60)
                 return "--autoplay-pace wants seconds from 0 to 60, not '" + v + "'";
             o.autoplay_pace = s;
             return "";
         }},
        {"--record",
         [&](const std::string& v) -> std::string {
             if (v.empty()) return "--record wants a file name";
             o.record = v;
             return "";
         }},
    };
    const std::map<std::string, bool*> flags = {
        {"--help", &o.help},         {"-h", &o.help},
        {"--version", &o.version},   {"--fullscreen", &o.fullscreen},
        {"--headless", &o.headless}, {"--autoplay", &o.autoplay},
        {"--verbose", &o.verbose},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool has_value = false;
        if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        if (auto f = flags.find(name); f != flags.end()) {
            if (has_value) {
                cl.error = name + " takes no value";
                return cl;
            }
            *f->second = true;
            continue;
        }
        auto s = with_value.find(name);
        if (s == with_value.end()) {
            cl.error = "unknown option '" + args[i] + "'";
            return cl;
        }
        if (!has_value) {
            if (i + 1 >= args.size()) {
                cl.error = name + " is missing its value";
                return cl;
            }
            value = args[++i];
        }
        if (std::string e = s->second(value); !e.empty()) {
            cl.error = e;
            return cl;
        }
    }
    if (o.headless && o.fullscreen)
        cl.error = "--fullscreen needs a window; it cannot go with --headless";
    else if ((o.games > 0 || o.autoplay_type >= 0 || o.autoplay_level > 0 || o.autoplay_pace > 0) &&
             !o.autoplay)
        cl.error = "--games and the other --autoplay- options go with --autoplay";
    else if (o.autoplay_level > 0 && (o.autoplay_type < 1 || o.autoplay_type > 3))
        cl.error = "--autoplay-level wants --autoplay-type 1, 2 or 3";
    else if (!o.record.empty() && o.record == o.script)
        cl.error = "--record " + o.record + " would write over the script being played";
    return cl;
}

std::string usage_text(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "Rainfold, a falling-block puzzle game.\n"
           "\n"
           "Window:\n"
           "  --window WxH        window size in pixels, each side 64 to " +
           std::to_string(kMaxWindow) +
           " (default 450x800,\n"
           "                      a 9:16 phone)\n"
           "  --fullscreen        fill the screen\n"
           "  --renderer NAME     draw with this renderer: software (our own rasteriser),\n"
           "                      opengl, opengles2, ... (default: a GPU's where there is\n"
           "                      one, else software)\n"
           "Files:\n"
           "  --assets DIR        where the built game assets are\n"
           "  --data DIR          where saved progress is kept (default: $RAINFOLD_DATA_DIR,\n"
           "                      else $XDG_DATA_HOME/rainfold, else ~/.local/share/rainfold)\n"
           "Automation:\n"
           "  --headless          run without a display or audio device\n"
           "  --frames N          stop after N frames\n"
           "  --frame-time S      advance every frame by S seconds (headless default 1/60)\n"
           "  --seed N            start every game's random sequence from N instead of the clock\n"
           "  --screenshot FILE   write the last frame as a PNG\n"
           "  --script FILE       play an input script (its format: man 6 rainfold)\n"
           "  --record FILE       write the run's input as a script that replays it\n"
           "  --autoplay          the game plays itself, as a player would\n"
           "  --games N           with --autoplay: end the run after N games\n"
           "  --autoplay-type T   with --autoplay: choose game type T (0 to 3) on the title\n"
           "  --autoplay-level N  with --autoplay-type 1 to 3: open level N (1 to 126, as the\n"
           "                      play screen numbers them) in the record and play it\n"
           "  --autoplay-pace S   with --autoplay: take S seconds over each piece, as a person\n"
           "                      does (default: as fast as the game allows)\n"
           "Other:\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "  --verbose           say what a normal start keeps quiet: which renderer draws,\n"
           "                      when the first frame showed, the log's info lines\n";
}

std::string headless_hint(const std::string& program) {
    // The line ends without a newline; no_display_message adds it.
    return "  " + program + " --headless --frames 120 --screenshot title.png";
}

}  // namespace app
