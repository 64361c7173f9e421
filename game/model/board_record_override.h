/*
 * Declares the setter separately, so board_record.h offers its includers just the getters.
 */
#pragma once
namespace board_record {
void set_for_tests(int game_type, int level);
}
