#include "game/screens/play_routes_setup.h"

#include "game/play/play_routes.h"
#include "game/screens/block_main.h"

void register_play_routes() {
    Play_routes& routes = play_routes();
    routes.main_menu = &Block_Main::qv_clone;
}
