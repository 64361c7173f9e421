// Framework start-up: qv_init prepares the framework once and qv_show_version checks that the
// screens were built against this framework.
#pragma once

// The framework version the game's screens are written against.
inline constexpr int kQvVersionMajor = 2;
inline constexpr int kQvVersionMinor = 168;

// Does its work on the first call only.
void qv_init();
bool qv_is_initialised();
// Acts on the first call only: logs the version and ends the program when it is not ours.
void qv_show_version(int major, int minor);
