/*
 * Takes no arguments, so callers store their choice in the record first; a reachable Block_play
 * scene is preferred to a new one.
 */
#include "game/screens/play_start.h"

#include "game/play/block_play.h"
#include "game/screens/screen_parts.h"

void start_play_scene() {
    if (__qv_can_pop_to("Block_play")) {
        __qv_pop_to(nullptr, 0, "Block_play", true, nullptr, SLIDE_NORMAL, 0, 0);
        return;
    }
    qv_replace_scene_from_right(Block_play::__scene2(nullptr, 0), screens::kSlide, screens::kGap);
}
