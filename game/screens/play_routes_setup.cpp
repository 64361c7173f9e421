/*
 * Fills the shared route table with each screen's static qv_clone, so a holder of the table can
 * build these screens; the routes are set only once this has run.
 */
#include "game/screens/play_routes_setup.h"

#include "game/play/play_routes.h"
#include "game/screens/block_level.h"
#include "game/screens/block_main.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/store.h"
#include "game/screens/top_score.h"

void register_play_routes() {
    Play_routes& routes = play_routes();
    routes.main_menu = &Block_Main::qv_clone;
    routes.levels = &Block_level::qv_clone;
    routes.packs = &Block_type_sel::qv_clone;
    routes.top_scores = &Top_Score::qv_clone;
    routes.store = &Store::qv_clone;
}
