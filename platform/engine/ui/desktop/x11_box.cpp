/*
 * Shows a message box from a forked child and passes the pressed button back through a pipe. The
 * parent gets the child's pid and the read end, and must close that end and reap the child. The
 * child opens its own X connection, lays out text and buttons once from the font's measures, then
 * runs an event loop until a button, key or close settles the answer. It leaves by _exit and never
 * returns into the game's code.
 */
#include "platform/engine/ui/desktop/x11_box.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/engine/ui/message_box.h"

namespace engine {
namespace {

constexpr int kPad = 16, kButtonPad = 12, kButtonGap = 10, kColumns = 72;

struct Button {
    std::string text;
    int x = 0, y = 0, w = 0, h = 0;
};

// Text with n newlines gives n + 1 entries, so empty lines keep their height and an empty text
// still takes one line.
void split_lines(const std::string& text, std::vector<std::string>& lines) {
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

// The box itself, in the child: returns the pressed button, -1 when closed unanswered, -2 when
// it could not be shown.
int run_box(const std::string& title, const std::string& text,
            const std::vector<std::string>& labels, unsigned long parent) {
    // Opened after the fork, so the child does not use the X socket inherited from the game; two
    // processes writing to one connection would mix up its requests.
    Display* d = XOpenDisplay(nullptr);
    if (!d) return -2;
    XFontStruct* font = XLoadQueryFont(d, "-*-helvetica-medium-r-normal--14-*-*-*-*-*-iso8859-1");
    // "fixed" is the usual fallback on servers without the first font. With neither, -2 tells the
    // waiting side to use its own fallback box.
    if (!font) font = XLoadQueryFont(d, "fixed");
    if (!font) {
        XCloseDisplay(d);
        return -2;
    }
    const int screen = DefaultScreen(d);
    const int ascent = font->ascent, line_h = font->ascent + font->descent + 2;
    std::vector<std::string> lines;
    split_lines(wrap_lines(text, kColumns), lines);
    int text_w = 0;
    for (const std::string& l : lines)
        text_w = std::max(text_w, XTextWidth(font, l.c_str(), static_cast<int>(l.size())));
    std::vector<Button> buttons;
    int buttons_w = 0;
    for (const std::string& l : labels) {
        Button b;
        b.text = l;
        b.w =
            std::max(80, XTextWidth(font, l.c_str(), static_cast<int>(l.size())) + 2 * kButtonPad);
        b.h = line_h + kButtonPad;
        buttons_w += b.w + (buttons.empty() ? 0 : kButtonGap);
        buttons.push_back(b);
    }
    const int width = std::max(text_w, buttons_w) + 2 * kPad;
    // Pad, text, pad, button row, pad. With a line height of 16 and three lines this is 16 + 48 +
    // 16 + 28 + 16 = 124; the buttons then start at 80, one pad below the text's end at 64.
    const int height =
        kPad + static_cast<int>(lines.size()) * line_h + kPad + line_h + kButtonPad + kPad;
    // Centres the row of buttons: text 300 wide and one button of 80 give a window of 332 and x =
    // 126, leaving 126 on the right as well.
    int x = kPad + (width - 2 * kPad - buttons_w) / 2;
    for (Button& b : buttons) {
        b.x = x;
        b.y = height - kPad - b.h;
        x += b.w + kButtonGap;
    }
    const unsigned long white = WhitePixel(d, screen), black = BlackPixel(d, screen);
    Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 1, black, white);
    XStoreName(d, w, title.c_str());
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.c_str()),
                    static_cast<int>(title.size()));
    if (parent) XSetTransientForHint(d, w, static_cast<Window>(parent));
    Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Xlib expects format 32 data as an array of longs, whatever their size in memory, so passing
    // the address of an Atom is right.
    XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize | PPosition;
    // Equal minimum and maximum sizes ask the window manager not to let the box be resized, since
    // the layout is computed only once.
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    // Centred on the screen; a window manager may place it over the game instead.
    hints->x = (DisplayWidth(d, screen) - width) / 2;
    hints->y = (DisplayHeight(d, screen) - height) / 2;
    XSetWMNormalHints(d, w, hints);
    XFree(hints);
    XMoveWindow(d, w, (DisplayWidth(d, screen) - width) / 2,
                (DisplayHeight(d, screen) - height) / 2);
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    // Makes the window manager's close arrive as a ClientMessage. Otherwise it may simply cut the
    // connection, and the child would end without writing an answer.
    XSetWMProtocols(d, w, &delete_window, 1);
    // Events are selected before the window is mapped, so that the first Expose, which draws the
    // contents, is not missed.
    XSelectInput(d, w, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSetFont(d, gc, font->fid);
    XMapRaised(d, w);

    int answer = -1, pressed = -1;
    bool done = false;
    while (!done) {
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
            case Expose:
                // A count above zero means more Expose events follow; drawing waits for the last
                // of them, as it repaints everything anyway.
                if (e.xexpose.count != 0) break;
                XSetForeground(d, gc, black);
                for (size_t i = 0; i < lines.size(); ++i)
                    XDrawString(d, w, gc, kPad, kPad + ascent + static_cast<int>(i) * line_h,
                                lines[i].c_str(), static_cast<int>(lines[i].size()));
                for (size_t i = 0; i < buttons.size(); ++i) {
                    const Button& b = buttons[i];
                    XDrawRectangle(d, w, gc, b.x, b.y, static_cast<unsigned>(b.w),
                                   static_cast<unsigned>(b.h));
                    if (i == 0)  // the default, for Return
                        XDrawRectangle(d, w, gc, b.x + 2, b.y + 2, static_cast<unsigned>(b.w - 4),
                                       static_cast<unsigned>(b.h - 4));
                    const int tw =
                        XTextWidth(font, b.text.c_str(), static_cast<int>(b.text.size()));
                    // XDrawString takes the baseline, not the top, hence the added ascent.
                    XDrawString(d, w, gc, b.x + (b.w - tw) / 2, b.y + kButtonPad / 2 + ascent,
                                b.text.c_str(), static_cast<int>(b.text.size()));
                }
                break;
            case KeyPress: {
                const KeySym key = XLookupKeysym(&e.xkey, 0);
                if (key == XK_Return || key == XK_KP_Enter) {
                    answer = 0;
                    done = true;
                } else if (key == XK_Escape) {
                    // Escape picks the last button, which for a single button is 0, the same as
                    // Return.
                    answer = static_cast<int>(buttons.size()) - 1;
                    done = true;
                }
                break;
            }
            case ButtonPress:
            case ButtonRelease:
                for (size_t i = 0; i < buttons.size(); ++i) {
                    const Button& b = buttons[i];
                    const bool inside = e.xbutton.x >= b.x && e.xbutton.x < b.x + b.w &&
                                        e.xbutton.y >= b.y && e.xbutton.y < b.y + b.h;
                    if (!inside) continue;
                    // A press only remembers its button. The answer comes on release, and only
                    // over the button last pressed, so sliding off before letting go gives no
                    // answer.
                    if (e.type == ButtonPress)
                        pressed = static_cast<int>(i);
                    else if (pressed == static_cast<int>(i)) {
                        answer = pressed;
                        done = true;
                    }
                }
                break;
            case ClientMessage:
                if (e.xclient.message_type == protocols &&
                    static_cast<Atom>(e.xclient.data.l[0]) == delete_window) {
                    // With several buttons, closing counts as the last one; with a single button
                    // it gives -1, so the caller can tell it from a press.
                    answer = buttons.size() > 1 ? static_cast<int>(buttons.size()) - 1 : -1;
                    done = true;
                }
                break;
            default:
                break;
        }
    }
    XFreeGC(d, gc);
    XFreeFont(d, font);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return answer;
}

}  // namespace

unsigned long x11_window_of(SDL_Window* window) {
    if (!window) return 0;
    SDL_SysWMinfo info;
    // SDL checks this version before filling the struct, so it must be set first. The subsystem is
    // then checked because `info.info` is a union, whose x11 part is valid only for X11 windows.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

BoxChild start_x11_box(const std::string& title, const std::string& text,
                       const std::vector<std::string>& buttons, unsigned long parent) {
    BoxChild box;
    const char* display = std::getenv("DISPLAY");
    // Without buttons the box could give no valid index. The default pid of -1 tells the caller
    // that nothing was started.
    if (!display || !*display || buttons.empty()) return box;
    int fds[2];
    // Close-on-exec keeps both ends out of any program the game starts; a stray write end would
    // hide the end of file that marks a dead child.
    if (::pipe2(fds, O_CLOEXEC) != 0) return box;
    const pid_t game = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return box;
    }
    if (pid == 0) {
        // The box: it dies with the game, and a plain stop signal ends it too.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The game may have died between the fork and the prctl call, in which case the death
        // signal would never come. A changed parent pid reveals that.
        if (::getppid() != game) ::_exit(1);
        // The game's signal handlers are inherited across the fork and would otherwise run here.
        for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) ::signal(s, SIG_DFL);
        ::close(fds[0]);
        const int answer = run_box(title, text, buttons, parent);
        // The raw int matches the read of the same size in the game. _exit then skips the exit
        // handlers and buffered output copied from the game.
        const ssize_t wrote = ::write(fds[1], &answer, sizeof answer);
        ::_exit(wrote == sizeof answer ? 0 : 1);
    }
    ::close(fds[1]);
    box.pid = pid;
    // The parent's write end is closed by now, so a child that dies unanswered gives end of file
    // here rather than an endless wait.
    box.answer_fd = fds[0];
    return box;
}

}  // namespace engine
