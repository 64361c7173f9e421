#include "platform/engine/ui/system_box.h"

#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/engine/scene/director.h"
#include "platform/engine/ui/desktop/x11_box.h"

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
    if (::getppid() != g_game_pid) ::_exit(1);  // the game already went
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &plain, nullptr);
    g_shared->box_pid.store(::getpid());
    if (g_shared->stop.load()) ::_exit(1);
}

Shared* shared() {
    static std::once_flag once;
    std::call_once(once, [] {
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

namespace {

bool game_window_closed() {
    SDL_PumpEvents();
    SDL_Event events[16];
    const int n = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_QUIT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
        if (events[i].type == SDL_QUIT ||
            (events[i].type == SDL_WINDOWEVENT && events[i].window.event == SDL_WINDOWEVENT_CLOSE))
            return true;  // left in the queue: the director ends the game on it
    return false;
}

// Waits for the box's answer, watching the game's window and the stop signals meanwhile.
// -2: the child could not show a box.
int wait_for_box(const BoxChild& box) {
    int answer = -1;
    while (true) {
        if (g_shared && g_shared->stop.load()) break;
        pollfd p{box.answer_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 20);
        if (ready > 0) {
            int got = -1;
            if (::read(box.answer_fd, &got, sizeof got) == sizeof got) answer = got;
            break;
        }
        if (ready < 0 && errno != EINTR) break;
        if (game_window_closed()) break;
    }
    ::kill(box.pid, SIGKILL);  // gone already when it answered
    while (::waitpid(box.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(box.answer_fd);
    return answer;
}

}  // namespace

int show_system_box(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons, const std::function<int()>& fallback) {
    Shared* s = shared();
    if (s && s->stop.load()) return -1;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        const BoxChild box =
            start_x11_box(title, text, buttons, x11_window_of(Director::shared().sdl_window()));
        if (box.pid > 0) {
            if (s) s->box_pid.store(box.pid);
            const int answer = wait_for_box(box);
            if (s) s->box_pid.store(0);
            // What the player clicked or typed at the game meanwhile was meant for nobody.
            SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
            if (answer != -2) return s && s->stop.load() ? -1 : answer;
        }
    }
    return run_system_box(fallback);
}

void end_system_box() {
    if (!g_shared) return;
    g_shared->stop.store(1);
    const pid_t pid = g_shared->box_pid.load();
    if (pid > 0) ::kill(pid, SIGKILL);
}

void clear_system_box_stop() {
    if (g_shared) g_shared->stop.store(0);
}

}  // namespace engine
