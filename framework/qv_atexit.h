// Exit hooks: functions the framework and the game register to run once when the engine
// shuts down (releasing singletons, retiring kept scenes, dropping caches).
#pragma once

using QvAtexitFunc = void (*)(void* argument);

// Registers a hook; hooks run in the order of registration.
void qv_atexit(QvAtexitFunc function, void* argument);

// Runs every registered hook once, in order, and forgets them. Hooks registered while the
// hooks run are run too. The director's shutdown calls it; tests call it by hand.
void qv_atexit_run();

// Drops every cached picture, sprite frame, font and sheet position (the end of a run, and
// tests that start afresh).
void qv_release_caches();

// Runs the exit hooks, shuts the engine down as a closed window does, drops the caches and
// ends the program with a failure status (1 when status is 0).
[[noreturn]] void qv_fatal_exit(int status);

// Where the fatal path leaves instead of ending the program, after everything else it does
// (the fuzz target of this path throws from here to run it again). Null: the program ends.
void qv_set_fatal_leave(void (*leave)(int status));
