// Where the screens outside play lead into it. The app hands the play scene's entry over at
// start-up, so the title and the level screen can start a game without building it themselves.
#pragma once

#include "framework/qv_scene.h"

struct Screen_routes {
    QvCloneFunc play = nullptr;  // a fresh play scene; null while there is none to start
};
Screen_routes& screen_routes();

// Starts a game of the record's type, pack and level: back to a play scene still on the stack
// (built afresh), otherwise a new one replacing this screen from the right.
void start_play_scene();
