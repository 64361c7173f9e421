/*
 * Holds the one route table, built empty on first use.
 */
#include "game/play/play_routes.h"

Play_routes& play_routes() {
    static Play_routes routes;
    return routes;
}
