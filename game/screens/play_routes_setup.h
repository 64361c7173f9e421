// Tells the play scene where its buttons lead: the screens outside play, by their factories.
#pragma once

void register_play_routes();
