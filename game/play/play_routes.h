// Where the play scene's buttons lead outside play. The play scene sits below the screens it
// leads to, so it cannot name them: start-up fills this table with their scene factories. An
// empty entry leads to the main menu.
#pragma once

#include "framework/qv_scene.h"

struct Play_routes {
    QvCloneFunc main_menu = nullptr;   // the title screen
    QvCloneFunc levels = nullptr;      // level selection of the chosen game type and pack
    QvCloneFunc packs = nullptr;       // pack selection with the lives
    QvCloneFunc top_scores = nullptr;  // the classic type's best scores
    QvCloneFunc store = nullptr;       // the coin store

    // The entry, or the main menu when the entry is empty.
    QvCloneFunc or_main_menu(QvCloneFunc entry) const { return entry ? entry : main_menu; }
};

Play_routes& play_routes();
