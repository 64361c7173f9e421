// How the title and the level screen start a game.
#pragma once

// A game of the record's type, pack and level: back to a play scene still on the stack (built
// afresh), otherwise a new one replacing this screen from the right.
void start_play_scene();
