// The two fields of the game record the board's random boards depend on.
#pragma once

namespace board_record {
int game_type();  // rising rows bring obstacles in type 3
int level();      // early levels get fewer obstacles
}  // namespace board_record
