#include "app/app_main.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_check.h"

namespace app {

int run_app(int argc, char** argv) {
    std::string program = argc > 0 && argv[0] ? argv[0] : "rainfold";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLine cl = parse_command_line(args);
    if (!cl.ok()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), cl.error.c_str(),
                     program.c_str());
        return 2;
    }
    if (cl.options.help) {
        std::fputs(usage_text(program).c_str(), stdout);
        return 0;
    }
    if (cl.options.version) {
        std::printf("Rainfold %s\n", RAINFOLD_VERSION);
        return 0;
    }
    if (!cl.options.headless) {
        if (std::string why = missing_display_reason(); !why.empty()) {
            std::fputs(no_display_message(program, why).c_str(), stderr);
            return 1;
        }
    }
    std::printf("Rainfold %s: the title screen is not wired in yet.\n", RAINFOLD_VERSION);
    return 0;
}

}  // namespace app
