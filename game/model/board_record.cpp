/*
 * Keeps one game type and one level for the whole process; both read 0 until set_for_tests()
 * replaces them.
 */
#include "game/model/board_record.h"

#include "game/model/board_record_override.h"

namespace board_record {
namespace {
int g_game_type = 0;
int g_level = 0;
}  // namespace

int game_type() {
    return g_game_type;
}
int level() {
    return g_level;
}
void set_for_tests(int type, int lvl) {
    g_game_type = type;
    g_level = lvl;
}
}  // namespace board_record
