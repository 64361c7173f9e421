// Desktop window extras the app needs beyond the director: full screen, and waiting
// for window events while the game is in the background and draws no frames.
#pragma once

#include <string>

namespace engine {

// Switches the director's window to the desktop's full screen and back; false headless.
bool set_window_fullscreen(bool on);
bool is_window_fullscreen();
// F11 and Alt+Enter: full screen when windowed, windowed when full screen.
bool toggle_window_fullscreen();

// Shows the picture at `png_path` as the window's icon (title bar, task switcher). False
// headless, or with `error` set when the picture cannot be read; the window keeps going.
bool set_window_icon(const std::string& png_path, std::string& error);

// Shows the window over the others (restored when it was minimised); nothing headless.
void bring_window_forward();

// Waits up to `timeout_ms` for window events and hands each to the director.
void wait_for_window_events(int timeout_ms);

// Seconds on a steady clock, for pacing frames.
double steady_seconds();
// Puts another clock in place of the steady one (tests make it jump); null restores it.
void set_steady_clock(double (*clock)());

// Sleeps for about `seconds` (at least 1 ms granularity).
void sleep_seconds(double seconds);

// Waits until steady_seconds() reaches `deadline` without spinning, handing window events to
// the director as they come. Returns early when one of them is a press, a release, a key or a
// window change, so that the frame answering it starts at once; motion alone waits on. Never
// waits longer than kLongestWait, and not at all once the clock is seen running back.
inline constexpr double kLongestWait = 0.25;
void wait_until(double deadline);

// Ends the wait_until or wait_for_window_events under way at once (or the next one, when none
// is): for news from another thread that the next frame must see without delay. Any thread may
// call it; a signal handler may not (it hands the news to a thread of its own).
void wake_window_wait();

}  // namespace engine
