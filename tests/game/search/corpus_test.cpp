// The planner and the route search over a fixed corpus of play situations: their properties,
// and exact agreement with the plain step-by-step versions in reference_search.h.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "bench/search/search_corpus.h"
#include "game/search/a_star.h"
#include "game/search/one_touch_block.h"
#include "tests/game/search/reference_search.h"

namespace {

// All four fields must match exactly, the two scores included, so a right place with a wrong score
// still counts as a difference.
bool same(const Result_node& a, const Result_node& b) {
    return a.position == b.position && a.rotation == b.rotation && a.variance == b.variance &&
           a.holes == b.holes;
}

std::string describe(const Result_node& r) {
    return "(" + std::to_string(r.position.x) + "," + std::to_string(r.position.y) + " r" +
           std::to_string(r.rotation) + " v" + std::to_string(r.variance) + " h" +
           std::to_string(r.holes) + ")";
}

// The corpus is built once and shared by all tests of the suite, so a test must leave the
// situations as it found them.
class CorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        corpus_ = new std::vector<search_corpus::Situation>(search_corpus::build());
    }
    static void TearDownTestSuite() {
        delete corpus_;
        corpus_ = nullptr;
    }
    static std::vector<search_corpus::Situation>* corpus_;
};
std::vector<search_corpus::Situation>* CorpusTest::corpus_ = nullptr;

TEST_F(CorpusTest, CorpusCoversTheSituations) {
    // At least 6 * 4 * 7 = 168 situations, so that the loops in the other tests cannot pass on a
    // nearly empty corpus.
    ASSERT_GE(corpus_->size(), 6u * 4 * 7);
    int obstacle_boards = 0, high = 0;
    for (const auto& s : *corpus_) {
        obstacle_boards += s.board.get_unblock_num() > 0;
        int top = -1;
        for (int r = 0; r < 30; ++r) {
            for (int c = 0; c < 10; ++c) {
                // Rows are visited from 0 upwards, so the last write leaves the highest occupied
                // row: cells in rows 2 and 15 give 15, which counts as high. An empty board stays
                // at -1.
                if (s.board.cell(c, r)) top = r;
            }
        }
        high += top >= 14;
        EXPECT_FALSE(s.board.is_lost()) << s.name;
    }
    EXPECT_GT(obstacle_boards, 0);
    EXPECT_GT(high, 0);
}

TEST_F(CorpusTest, PlannerProperties) {
    one_touch_block planner;
    for (auto& s : *corpus_) {
        SCOPED_TRACE(s.name);
        planner.plan(&s.board, &s.piece);
        ASSERT_FALSE(planner.results.empty());
        for (const Result_node& r : planner.results) {
            // Fitting is not enough here: the board must also be able to hold the piece at that
            // place.
            ASSERT_TRUE(s.board.blk_can_hold(s.piece, r.position, r.rotation)) << describe(r);
        }
        ASSERT_GE(planner.page_count, 1);
        ASSERT_LE(planner.page_count, one_touch_block::kMaxPages);
        std::set<std::pair<int, int>> placed;  // (identity, page)
        // Declared outside the page loop so that it covers all pages: insert() returns false in
        // .second when an earlier suggestion had the same key.
        std::set<int> identities;
        for (int page = 0; page < planner.page_count; ++page) {
            // A new copy for each page: suggestions may not overlap within a page, but those of
            // different pages may share cells.
            Board_entity scratch(s.board);
            int in_page = 0;
            for (int k = 0; k < planner.per_page; ++k) {
                const Result_node& r = planner.pages[page][k];
                if (r.empty()) continue;
                ++in_page;
                // No overlap with the page's earlier suggestions.
                ASSERT_TRUE(scratch.can_add_block(s.piece, r.position, r.rotation))
                    << "page " << page << " slot " << k;
                scratch.add_block(s.piece, r.position, r.rotation);
                ASSERT_TRUE(identities.insert(set_close_re_CMP::key(r)).second)
                    << "on two pages: " << describe(r);
            }
            ASSERT_GT(in_page, 0) << "page " << page;
        }
        // The planner is reused for the whole corpus, so this also catches suggestions left over
        // from an earlier situation that filled more pages.
        for (int page = planner.page_count; page < one_touch_block::kPageRoom; ++page) {
            for (const Result_node& r : planner.pages[page]) ASSERT_TRUE(r.empty());
        }
    }
}

TEST_F(CorpusTest, PlannerAgreesWithThePlainVersion) {
    one_touch_block planner;
    for (auto& s : *corpus_) {
        SCOPED_TRACE(s.name);
        planner.plan(&s.board, &s.piece);
        const reference::Plan ref = reference::plan(s.board, s.piece);
        // Checked first because the loop below indexes both lists up to the reference's size. The
        // comparison goes by position, so the order of equal scores must agree too.
        ASSERT_EQ(planner.results.size(), ref.results.size());
        for (size_t i = 0; i < ref.results.size(); ++i) {
            ASSERT_TRUE(same(planner.results[i], ref.results[i]))
                << i << ": " << describe(planner.results[i]) << " vs " << describe(ref.results[i]);
        }
        ASSERT_EQ(planner.page_count, static_cast<int>(ref.pages.size()));
        for (size_t page = 0; page < ref.pages.size(); ++page) {
            for (int k = 0; k < 4; ++k) {
                const Result_node& r = planner.pages[page][k];
                // A reference page may hold fewer than four entries; with one entry, slot 0 is
                // compared and slots 1 to 3 must be empty.
                if (k < static_cast<int>(ref.pages[page].size())) {
                    ASSERT_TRUE(same(r, ref.pages[page][k])) << "page " << page << " slot " << k;
                } else {
                    ASSERT_TRUE(r.empty()) << "page " << page << " slot " << k;
                }
            }
        }
    }
}

// From the spawn place to every suggestion of page 0: each route starts next to the spawn
// place, moves one cell left, right or down per step, fits in its recorded orientation at every
// step and ends on the chosen cell; and it is exactly the plain version's route.
TEST_F(CorpusTest, RoutesToEverySuggestionOfTheFirstPage) {
    one_touch_block planner;
    // One shared instance serves all searches, so init() has to come before each a_star() call,
    // and the route must be read before the next init().
    A_star* a = A_star::getInstance();
    int routes = 0;
    for (auto& s : *corpus_) {
        SCOPED_TRACE(s.name);
        planner.plan(&s.board, &s.piece);
        for (int k = 0; k < planner.per_page; ++k) {
            const Result_node& goal = planner.pages[0][k];
            // A goal on the piece's own cell needs no walk, so there would be no steps to check.
            if (goal.empty() || goal.position == s.piece.position) continue;
            a->init(&s.board, &s.piece, goal.position, goal.rotation);
            const int found = a->a_star();
            const reference::Route ref = reference::route(s.board, s.piece, goal.position);
            ASSERT_EQ(found, ref.found) << describe(goal);
            // Both versions finding no route counts as agreement; such goals are not added to the
            // number of routes.
            if (!found) continue;
            // get_route() appends to the lists it is given, so each goal starts with empty ones.
            std::vector<polar_coor> cells;
            std::vector<Rotation> turns;
            a->get_route(cells, turns);
            ASSERT_EQ(cells, ref.cells) << describe(goal);
            ASSERT_EQ(turns, ref.turns) << describe(goal);
            ASSERT_EQ(cells.size(), turns.size());
            ASSERT_FALSE(cells.empty());
            EXPECT_EQ(cells.front(), goal.position);
            // Walked from the back: the start, then each step.
            polar_coor at = s.piece.position;
            // The route is stored goal first, so the index runs down. Testing before decrementing
            // visits 2, 1, 0 for three cells and stops without letting the unsigned index wrap.
            for (size_t i = cells.size(); i-- > 0;) {
                const polar_coor d = cells[i] - at;
                // From (4, 10), a step to (4, 9) gives (0, -1) and passes; (4, 11) is upwards and
                // (5, 9) is diagonal, so both are refused.
                const bool step = (d.y == 0 && (d.x == 1 || d.x == -1)) || (d.x == 0 && d.y == -1);
                ASSERT_TRUE(step) << "step to " << cells[i].x << "," << cells[i].y;
                ASSERT_TRUE(s.board.can_add_block(s.piece, cells[i], turns[i]));
                at = cells[i];
            }
            ++routes;
        }
    }
    // Without this floor the test would pass even if both versions found almost no routes, since
    // those goals are skipped above.
    EXPECT_GT(routes, 300);
}

}  // namespace
