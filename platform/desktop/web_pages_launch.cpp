// Opening an address with the desktop's browser launcher.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/desktop/web_pages.h"
#include "platform/engine/core/log.h"

extern char** environ;

namespace desktop {

bool open_web_address(const std::string& address) {
    if (!is_web_address(address)) {
        engine::log_warning("not opening '%s': only http and https addresses are opened",
                            address.c_str());
        return false;
    }
    std::string program = "xdg-open";
    std::string arg = address;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        engine::log_warning("cannot start xdg-open to show %s: %s", address.c_str(),
                            std::strerror(err));
        return false;
    }
    // xdg-open hands the address to the browser and ends; reap it so no zombie stays.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace desktop
