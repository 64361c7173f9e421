/*
 * Runs a blocking system box whose process can be ended from elsewhere. While show() runs, a fork
 * handler in the new child writes its pid to a page shared by both processes, and end_system_box
 * kills that pid. The stop flag then refuses further boxes until clear_system_box_stop.
 */
#include "platform/engine/system_box.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <new>

namespace engine {
namespace {

// Shared between the game and the box's child, which writes its own pid here.
struct Shared {
    std::atomic<pid_t> box_pid{0};
    std::atomic<int> stop{0};
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

Shared* g_shared = nullptr;
volatile sig_atomic_t g_showing = 0;
pid_t g_game_pid = 0;

// In the child of a fork made while a box shows (the box's own process).
void box_child() {
    if (!g_showing || !g_shared) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Checked after prctl, because a parent that died before that call triggers no signal.
    if (::getppid() != g_game_pid) ::_exit(1);  // the game already went
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &plain, nullptr);
    // The pid is stored before stop is read, while end_system_box sets stop before reading the
    // pid, so at least one side sees the other.
    g_shared->box_pid.store(::getpid());
    if (g_shared->stop.load()) ::_exit(1);
}

Shared* shared() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A shared mapping stays common after fork; ordinary globals become separate copies.
        void* page = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return;
        g_shared = new (page) Shared;
        ::pthread_atfork(nullptr, nullptr, box_child);
    });
    return g_shared;
}

}  // namespace

int run_system_box(const std::function<int()>& show) {
    Shared* s = shared();
    if (s && s->stop.load()) return -1;
    g_game_pid = ::getpid();
    if (s) s->box_pid.store(0);
    g_showing = 1;
    const int answer = show();
    g_showing = 0;
    if (s) s->box_pid.store(0);
    return s && s->stop.load() ? -1 : answer;
}

void end_system_box() {
    if (!g_shared) return;
    g_shared->stop.store(1);
    const pid_t pid = g_shared->box_pid.load();
    // Zero means no recorded box, and kill(0) would signal the game's own process group.
    if (pid > 0) ::kill(pid, SIGKILL);
}

void clear_system_box_stop() {
    if (g_shared) g_shared->stop.store(0);
}

}  // namespace engine
