// Exit hooks: functions the framework and the game register to run once when the engine
// shuts down (releasing singletons, retiring kept scenes, dropping caches).
#pragma once

using QvAtexitFunc = void (*)(void* argument);

// Registers a hook; hooks run in the order of registration.
void qv_atexit(QvAtexitFunc function, void* argument);

// Runs every registered hook once, in order, and forgets them. Hooks registered while the
// hooks run are run too. The director's shutdown calls it; tests call it by hand.
void qv_atexit_run();

// Runs the exit hooks and ends the program with a failure status (1 when status is 0).
[[noreturn]] void qv_fatal_exit(int status);
