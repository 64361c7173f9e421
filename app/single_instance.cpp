#include "app/single_instance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/engine/core/log.h"
#include "platform/engine/io/kv_store.h"

namespace app {
namespace {

volatile std::sig_atomic_t g_come_forward = 0;

#ifndef __EMSCRIPTEN__
constexpr const char* kLockName = "rainfold.lock";
// Another copy knocks with this signal; its default (ending the program) must never apply.
constexpr int kComeForward = SIGUSR1;

void on_come_forward(int) {
    g_come_forward = 1;
}
#endif

}  // namespace

InstanceCheck claim_data_folder(const std::string& data_dir) {
    InstanceCheck check;
#ifndef __EMSCRIPTEN__
    struct sigaction action {};
    action.sa_handler = on_come_forward;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(kComeForward, &action, nullptr);

    const std::string path = data_dir + "/" + kLockName;
    engine::make_directories(data_dir);
    // Kept open (and locked) until the program ends; the system drops the lock with the
    // process, however it ends, so a killed game never locks the player out.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A folder that cannot hold the lock cannot hold a save either: the save status will
        // tell the player; the game still runs.
        engine::log_warning("cannot lock the saved data folder %s (%s)", data_dir.c_str(),
                            std::strerror(errno));
        return check;
    }
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        check.first = false;
        check.other_pid = n > 0 ? std::atoi(text) : 0;
        return check;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
        engine::log_warning("cannot note this game in %s", path.c_str());
#else
    (void)data_dir;
#endif
    return check;
}

void ask_to_come_forward(int pid) {
#ifndef __EMSCRIPTEN__
    if (pid > 1) ::kill(pid, kComeForward);
#else
    (void)pid;
#endif
}

bool take_come_forward_request() {
    if (!g_come_forward) return false;
    g_come_forward = 0;
    return true;
}

}  // namespace app
