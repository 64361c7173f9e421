// Budget: the busiest play frame (a full board repainted every frame with its particles
// running) must build its scene and draw list in at most 0.8 ms. This stand-in throws away and
// rebuilds 520 sprites of one sheet in two batches (cells over shadows, as the board painter
// does), runs four particle systems, then visits the tree into the frame's draw list and drains
// the autorelease pool, exactly what the engine does per frame minus presenting.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/support/budget.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/draw_list.h"
#include "platform/engine/sprites/sprite.h"

namespace {

engine::ParticleConfig particles(engine::EmitterMode mode, int max) {
    engine::ParticleConfig c;
    c.max_particles = max;
    c.life = 0.8f;
    c.life_var = 0.2f;
    c.emission_rate = static_cast<float>(max) / c.life;
    c.mode = mode;
    c.speed = 120;
    c.speed_var = 40;
    c.angle = 90;
    c.angle_var = 180;
    c.gravity = {0, -200};
    c.start_radius = 60;
    c.end_radius = 0;
    c.rotate_per_second = 180;
    c.start_size = 24;
    c.start_size_var = 8;
    c.end_size = 4;
    c.end_spin = 360;
    c.start_color = {1, 0.8f, 0.3f, 1};
    c.end_color = {1, 0.2f, 0.1f, 0};
    c.position_var = {250, 0};
    c.texture_file = "spark";
    return c;
}

void BM_BusiestPlayFrame(benchmark::State& state) {
    engine::Image sheet;
    sheet.resize(512, 512);
    engine::RefPtr<engine::Texture> texture = engine::Texture::make(sheet);
    std::vector<engine::RefPtr<engine::SpriteFrame>> frames;
    for (int i = 0; i < 9; ++i)
        frames.push_back(engine::SpriteFrame::make(texture, {static_cast<float>(i * 52), 0, 50, 50},
                                                   false, {0, 0}, {50, 50}));
    engine::Node* root = engine::Node::create();
    root->retain();
    for (int i = 0; i < 4; ++i) {
        engine::ParticleSystem* p = engine::ParticleSystem::create(
            particles(i % 2 ? engine::EmitterMode::Radius : engine::EmitterMode::Gravity, 60),
            texture);
        p->set_position(100.0f + 150.0f * i, 600);
        root->add_child(p, 5, 100);
        for (int k = 0; k < 120; ++k) p->update(1.0f / 60);  // running at full strength
    }
    engine::DrawList list;
    const engine::Affine identity;
    std::vector<double> samples;
    size_t triangles = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Particles and the board's repaint, as one frame's update.
        for (engine::Node* child : root->children()) child->update(1.0f / 60);
        root->remove_child_by_tag(818);
        engine::Node* board = engine::Node::create();
        root->add_child(board, 2, 818);
        engine::SpriteBatchNode* cells = engine::SpriteBatchNode::create(texture, 29);
        engine::SpriteBatchNode* shadows = engine::SpriteBatchNode::create(texture, 29);
        board->add_child(cells, 1);
        board->add_child(shadows, 0);
        for (int i = 0; i < 260; ++i) {
            const float x = 25.0f + 50.0f * static_cast<float>(i % 10);
            const float y = 25.0f + 50.0f * static_cast<float>(i / 10);
            engine::Sprite* cell = engine::Sprite::create_with_frame(frames[1 + i % 8]);
            cell->set_position(x, y);
            cells->add_sprite(cell);
            engine::Sprite* shadow = engine::Sprite::create_with_frame(frames[0]);
            shadow->set_position(x, y);
            shadows->add_sprite(shadow);
        }
        list.clear();
        root->visit(list, identity);
        engine::AutoreleasePool::shared().drain();
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        triangles = list.triangle_count();
        benchmark::DoNotOptimize(list.batches().data());
    }
    const bench::Percentiles p = bench::percentiles(samples);
    state.counters["median_ms"] = p.median;
    state.counters["p99_ms"] = p.p99;
    state.counters["triangles"] = static_cast<double>(triangles);
    bench::record_budget("busiest_play_frame_drawing", p.median, 0.8, "ms");
    root->release();
    engine::AutoreleasePool::shared().drain();
}
BENCHMARK(BM_BusiestPlayFrame)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace
