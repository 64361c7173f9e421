// The play screen repaints its board by throwing its nodes away and building them again every
// frame. This stands in for it: 1,000 coloured nodes under one container, rebuilt each frame,
// with the frame's update, visit and draw-list building timed together (rendering is SDL's and
// is not counted). Budget: 0.8 ms a frame. A second line counts the heap allocations of a steady
// frame, which should be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/support/budget.h"
#include "platform/engine/core/ref.h"
#include "platform/engine/render/draw_list.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/scheduler.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Counts every allocation of the program; only the difference across steady frames is reported.
// (GCC sees free() behind a replaced operator delete and takes it for a mismatch.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace engine;

constexpr int kNodes = 1000;

struct Board {
    Scene* scene = nullptr;
    Node* container = nullptr;
    int frame = 0;

    Board() {
        scene = Scene::create();
        scene->retain();
        container = Node::create();
        scene->add_child(container);
        scene->on_enter();
    }
    ~Board() {
        scene->on_exit();
        scene->cleanup();
        scene->release();
        AutoreleasePool::shared().drain();
    }

    void rebuild_and_draw(DrawList& list) {
        container->remove_all_children();
        ++frame;
        for (int i = 0; i < kNodes; ++i) {
            const int col = i % 10, row = (i / 10) % 25;
            LayerColor* cell = LayerColor::create(
                {static_cast<uint8_t>(40 + col * 20), static_cast<uint8_t>(row * 10), 200, 255}, 48,
                48);
            cell->set_ignore_anchor_point_for_position(false);
            cell->set_position(25.0f + col * 50, 25.0f + row * 50);
            cell->set_rotation(static_cast<float>((i + frame) % 4) * 90);
            container->add_child(cell, i % 3);
        }
        Director::shared().scheduler()->update(1.0f / 60);
        list.clear();
        scene->visit(list, Affine{});
        AutoreleasePool::shared().drain();
    }
};

void BM_RebuildThousandNodes(benchmark::State& state) {
    std::string error;
    Director& director = Director::shared();
    if (!director.start_headless(768, 1280, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    DrawList list;
    std::vector<double> samples;
    long allocations = -1;
    {
        Board board;
        for (int i = 0; i < 20; ++i) board.rebuild_and_draw(list);  // warm the pools
        const long before = g_allocations.load();
        for (int i = 0; i < 10; ++i) board.rebuild_and_draw(list);
        allocations = (g_allocations.load() - before) / 10;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            board.rebuild_and_draw(list);
            const auto end = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(end - start).count();
            samples.push_back(ms);
            state.SetIterationTime(ms / 1000.0);
        }
        if (list.triangle_count() != 2 * kNodes) state.SkipWithError("the draw list lost nodes");
    }
    director.shutdown();
    bench::Percentiles p = bench::percentiles(samples);
    state.counters["median_ms"] = p.median;
    state.counters["p99_ms"] = p.p99;
    bench::record_budget("engine_rebuild_1000_nodes_frame", p.median, 0.8, "ms");
    bench::record_budget("engine_steady_frame_allocations", static_cast<double>(allocations), 0,
                         "count");
}
BENCHMARK(BM_RebuildThousandNodes)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace
