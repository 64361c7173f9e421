// Whether the player's progress is saved, and what happens when it cannot be: the game keeps
// its values in memory, tells the player once in plain words, and tries again every few
// seconds until a save goes through (then says so once). Screens ask qv_save_status() before
// they announce something as done; the platform (a browser's storage, a read-only folder)
// reports what only it can know through qv_save_report().
#pragma once

#include <string>

struct QvSaveStatus {
    bool saved = true;     // everything set is on disk (or in the browser's storage)
    bool failing = false;  // the last attempt to save failed
    int failures = 0;      // attempts failed in a row
    std::string reason;    // the last failure, with the system's reason; empty when none
};

// The texts the player reads.
inline constexpr const char* kQvSaveFailingText =
    "Your progress cannot be saved right now. The game keeps trying.";
inline constexpr const char* kQvSaveRecoveredText = "Your progress is saved again.";

QvSaveStatus qv_save_status();

// Writes the saved data to disk now; true when everything is saved.
bool qv_save_now();

// Called once a frame with a steady time in seconds: while a save is failing, tries again
// every kQvSaveRetrySeconds.
inline constexpr double kQvSaveRetrySeconds = 2.0;
void qv_save_tick(double now_seconds);

// A failure (or a success) the platform learns of after the store was written, such as the
// browser refusing its storage.
void qv_save_report(bool ok, const std::string& reason);

// How the player is told: the in-game notice once the game sets it; the log always.
using QvSaveNotice = void (*)(const char* text);
void qv_set_save_notice(QvSaveNotice notice);

// Forgets failures and notices (a new run of the game, tests).
void qv_save_reset();
