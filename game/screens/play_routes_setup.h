// Tells the play scene where its buttons lead (the screens outside play, by their factories),
// and the screens how to start a game.
#pragma once

void register_play_routes();
