#include "platform/desktop/web_pages.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/engine/log.h"

extern char** environ;

namespace desktop {
namespace {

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
