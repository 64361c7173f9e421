/*
 * Drives ParticleEmitter with fixed time steps and inspects its live particles, with no renderer
 * involved. Each test adjusts a copy of one base config, steps the emitter for a known time and
 * compares the count, colour, size or position with values worked out by hand. Tolerances absorb
 * the step size and the moment of birth within a step.
 */
#include "platform/engine/particles/particle_emitter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

engine::ParticleConfig base() {
    engine::ParticleConfig c;
    c.max_particles = 100;
    c.life = 1;
    c.emission_rate = 20;
    c.texture_file = "x.png";
    return c;
}

// The small margin keeps rounding in the summed t from adding an extra step when t ends just short
// of seconds.
void run(engine::ParticleEmitter& e, float seconds, float dt = 1.0f / 60) {
    for (float t = 0; t < seconds - 1e-6f; t += dt) e.update(dt, {});
}

TEST(ParticleEmitter, EmitsAtItsRateAndEndsAfterItsDuration) {
    engine::ParticleConfig c = base();
    c.duration = 0.5f;
    engine::ParticleEmitter e(c);
    run(e, 0.25f);
    // 20 per second for 0.25 s gives 5.
    EXPECT_NEAR(static_cast<double>(e.particles().size()), 5, 1);
    run(e, 0.5f);
    EXPECT_FALSE(e.active());
    const size_t at_stop = e.particles().size();
    // At 0.75 s nothing has outlived its 1 s life, so all 20 * 0.5 = 10 particles are still there.
    EXPECT_NEAR(static_cast<double>(at_stop), 10, 1);
    run(e, 0.2f);
    EXPECT_LE(e.particles().size(), at_stop) << "no new particles after the duration";
    run(e, 1.0f);
    EXPECT_TRUE(e.finished());

    c.duration = -1;  // endless
    engine::ParticleEmitter endless(c);
    run(endless, 5);
    EXPECT_TRUE(endless.active());
    // Births and deaths balance at rate times life: 20 * 1 = 20.
    EXPECT_NEAR(static_cast<double>(endless.particles().size()), 20, 2);

    c.max_particles = 3;
    engine::ParticleEmitter capped(c);
    run(capped, 2);
    EXPECT_EQ(capped.particles().size(), 3u);
}

TEST(ParticleEmitter, GravityModeFallsAndColoursSizesReachTheirEnds) {
    engine::ParticleConfig c = base();
    // At this rate ten particles are due in the first 0.01 s step, so the single permitted one
    // exists straight away and its age is known.
    c.emission_rate = 1000;
    c.max_particles = 1;
    c.gravity = {0, -100};
    c.speed = 0;
    c.start_color = {1, 0, 0, 1};
    c.end_color = {0, 0, 1, 0};
    c.start_size = 10;
    c.end_size = 30;
    engine::ParticleEmitter e(c);
    e.update(0.01f, {});
    ASSERT_EQ(e.particles().size(), 1u);
    // The first update creates the particle; these 49 steps bring it to about 0.49 s, the time
    // used in the fall of 0.5 * 100 * 0.49 * 0.49 = 12.
    for (int i = 0; i < 49; ++i) e.update(0.01f, {});
    const engine::Particle& p = e.particles()[0];
    // Half-way through its life: half-way in colour and size, fallen about g t^2 / 2.
    EXPECT_NEAR(p.color.r, 0.5, 0.03);
    EXPECT_NEAR(p.color.a, 0.5, 0.03);
    EXPECT_NEAR(p.size, 20, 0.5);
    EXPECT_NEAR(p.pos.y, -0.5 * 100 * 0.49 * 0.49, 1.5);
    EXPECT_NEAR(p.pos.x, 0, 1e-4);

    c.end_size = -1;  // the end size equals the start size
    engine::ParticleEmitter same(c);
    run(same, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(same.particles()[0].size, 10);
}

TEST(ParticleEmitter, RadiusModeCirclesTheSource) {
    engine::ParticleConfig c = base();
    c.mode = engine::EmitterMode::Radius;
    c.emission_rate = 1000;
    c.max_particles = 1;
    c.start_radius = 50;
    c.end_radius = -1;
    c.rotate_per_second = 90;
    c.source_position = {10, 20};
    engine::ParticleEmitter e(c);
    run(e, 0.5f, 0.01f);
    ASSERT_EQ(e.particles().size(), 1u);
    const engine::Particle& p = e.particles()[0];
    EXPECT_NEAR(std::hypot(p.pos.x - 10, p.pos.y - 20), 50, 1e-3);
    // The angle is in radians: 90 degrees a second is pi / 2, times 0.49 s gives about 0.77.
    EXPECT_NEAR(p.angle, 0.49 * 3.14159265 / 2, 0.02);

    // With a position variance each particle circles its own centre near the source.
    c.position_var = {30, 30};
    engine::ParticleEmitter spread(c);
    run(spread, 0.5f, 0.01f);
    const engine::Particle& q = spread.particles()[0];
    EXPECT_NEAR(std::hypot(q.pos.x - q.base.x, q.pos.y - q.base.y), 50, 1e-3);
    EXPECT_LE(std::fabs(q.base.x - 10), 30.0f);
    EXPECT_LE(std::fabs(q.base.y - 20), 30.0f);
}

}  // namespace
