// Rainfold's entry point. The title screen is not wired in yet: for now the
// program checks that its pieces link and tells the player what this build holds.
#include <cstdio>

int main() {
    std::printf(
        "Rainfold %s\n"
        "This build holds the game's foundations (pieces, board, saved progress);\n"
        "the title screen and the playable game are not wired in yet.\n"
        "Run 'make test' to see every part exercised.\n",
        RAINFOLD_VERSION);
    return 0;
}
