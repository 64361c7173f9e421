#include "game/search/fit_mask.h"

#include <gtest/gtest.h>

#include <string>

#include "bench/search/search_corpus.h"

namespace {

// Every kind, orientation and position around and beyond the field, on boards of the corpus and
// on fields of extreme heights: the masks answer exactly as the board does, also after pieces
// are written onto both.
TEST(FitMask, AnswersAsTheBoardDoes) {
    std::vector<Board_entity> boards;
    const auto corpus = search_corpus::build(1);
    for (size_t i = 0; i < corpus.size(); i += 7) boards.push_back(corpus[i].board);
    for (int rows : {0, 3, 30}) {
        Board_entity b;
        b.rows = rows;
        b.cells[0] = 'N';
        b.cells[29 * 10 + 9] = 'N';
        boards.push_back(b);
    }
    for (Board_entity& board : boards) {
        for (const char* k = "ITSZJLO"; *k; ++k) {
            SCOPED_TRACE(std::string("kind ") + *k + ", rows " + std::to_string(board.rows));
            Block_entity p;
            p.kind = *k;
            p.getBlock_array();
            Fit_mask mask;
            mask.build(board, *k, 4);
            Board_entity written(board);
            for (int pass = 0; pass < 2; ++pass) {
                for (Rotation r = 0; r < 4; ++r) {
                    for (int y = -3; y <= 45; ++y) {
                        for (int x = -7; x <= 26; ++x) {
                            const bool expected = written.can_add_block(p, polar_coor(x, y), r);
                            ASSERT_EQ(mask.fits(x, y, r), expected) << x << "," << y << " r" << r;
                            ASSERT_EQ(mask.fits_now(x, y, r), expected) << x << "," << y;
                        }
                    }
                }
                // Write a piece low and one at the top of the grid, then compare again.
                for (const polar_coor at : {polar_coor(2, 1), polar_coor(5, 28)}) {
                    mask.add(at.x, at.y, 1);
                    written.add_block(p, at, 1);
                }
            }
        }
    }
}

}  // namespace
