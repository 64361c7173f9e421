// The searches run inside a spawn or a touch: once their buffers have grown, a planning run and
// a route search allocate nothing. Counted by replacing the global allocation functions of this
// test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/search/search_corpus.h"
#include "game/search/a_star.h"
#include "game/search/one_touch_block.h"

namespace {
// Raised by every replaced form of operator new below; the delete forms leave it alone, so it only
// ever grows and a matching free cannot hide an allocation.
std::atomic<long> g_allocations{0};
}

namespace {
void* counted_allocation(std::size_t size) {
    ++g_allocations;
    // malloc(0) may return null without having failed, so a request for 0 bytes asks for 1 and
    // null always means out of memory.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return counted_allocation(size);
}
void* operator new[](std::size_t size) {
    return counted_allocation(size);
}
// The nothrow forms count as well, so library code that asks for scratch memory this way is seen
// too; failure is reported as null instead of an exception.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(SearchAllocations, NoneOnceWarm) {
    auto corpus = search_corpus::build(2);
    one_touch_block planner;
    A_star* a = A_star::getInstance();
    std::vector<polar_coor> cells;
    std::vector<Rotation> turns;
    // clear() keeps the capacity, so these lists, which belong to the caller, do not allocate
    // again in the second run.
    cells.reserve(128);
    turns.reserve(128);
    auto run_all = [&] {
        for (auto& s : corpus) {
            planner.plan(&s.board, &s.piece);
            for (int k = 0; k < planner.per_page; ++k) {
                const Result_node& r = planner.pages[0][k];
                if (r.empty() || r.position == s.piece.position) continue;
                a->init(&s.board, &s.piece, r.position, r.rotation);
                cells.clear();
                turns.clear();
                if (a->a_star()) a->get_route(cells, turns);
            }
        }
    };
    run_all();  // buffers grow to their working size
    // Read only after building the corpus and the first run, so just the second pass over the same
    // situations is measured.
    const long before = g_allocations.load();
    run_all();
    EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
