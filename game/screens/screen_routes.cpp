/*
 * Holds one shared route table, built on first use, and starts play; with neither a Block_play to
 * pop to nor an entry set, nothing happens.
 */
#include "game/screens/screen_routes.h"

#include "game/screens/screen_parts.h"

Screen_routes& screen_routes() {
    static Screen_routes routes;
    return routes;
}

void start_play_scene() {
    if (__qv_can_pop_to("Block_play")) {
        __qv_pop_to(nullptr, 0, "Block_play", true, nullptr, SLIDE_NORMAL, 0, 0);
        return;
    }
    if (!screen_routes().play) return;
    qv_replace_scene_from_right(screen_routes().play(), screens::kSlide, screens::kGap);
}
