// The particle simulation behind a particle system node: emission at the configured rate,
// gravity and radius modes, colour, size and spin over each particle's life. Positions are in
// the system's own space relative to its source; `origin` records where the emitter stood when
// the particle was born (for free and relative position types).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/particles/particle_config.h"

namespace engine {

struct Particle {
    Vec2f pos;
    Vec2f origin;
    Vec2f base;  // radius mode: the centre it circles (source plus its position variance)
    Color4f color, delta_color;
    float size = 0, delta_size = 0;
    float rotation = 0, delta_rotation = 0;
    float life = 0;  // seconds left
    // Gravity mode.
    Vec2f velocity;
    float radial_accel = 0, tangential_accel = 0;
    // Radius mode.
    float angle = 0, degrees_per_second = 0, radius = 0, delta_radius = 0;
};

class ParticleEmitter {
public:
    ParticleEmitter() = default;
    explicit ParticleEmitter(const ParticleConfig& config) { reset(config); }

    // New settings; particles alive are dropped and emission starts again.
    void reset(const ParticleConfig& config);
    ParticleConfig& config() { return config_; }
    const ParticleConfig& config() const { return config_; }

    // Advances by `dt` seconds; new particles get `origin` as their birth place.
    void update(float dt, Vec2f origin);

    void stop();  // no new particles; those alive finish their lives
    void restart();
    bool active() const { return active_; }
    float elapsed() const { return elapsed_; }
    // Emission has stopped and every particle has died.
    bool finished() const { return !active_ && particles_.empty(); }

    const std::vector<Particle>& particles() const { return particles_; }
    void seed(uint32_t seed) { rng_ = seed ? seed : 1; }

private:
    float random_minus1_1();
    void emit(Vec2f origin);

    ParticleConfig config_;
    std::vector<Particle> particles_;
    float emit_counter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    uint32_t rng_ = 0x9e3779b9u;
};

}  // namespace engine
