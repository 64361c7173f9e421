/*
 * Simulates particles as a plain array that is spawned into, aged and compacted on every update.
 * An update first spawns new particles from the time saved up in the emission counter, then
 * advances the run time and stops emission once a non-negative duration has passed, and last moves
 * every particle and drops the dead ones. Spawning fixes each particle's start values and
 * per-second rates, so later steps mostly add rate times dt. The settings are read afresh on each
 * update, and all randomness comes from one generator state, so the order of the draws is part of
 * the result.
 */
#include "platform/engine/particles/particle_emitter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kRadians = 0.01745329251994329577f;

Color4f clamp_color(Color4f c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}
}  // namespace

void ParticleEmitter::reset(const ParticleConfig& config) {
    config_ = config;
    config_.embedded_image = Image{};  // the node keeps the texture; the simulation needs no pixels
    particles_.clear();
    // A negative limit would become a huge size_t, hence the floor at zero. Reserving the limit up
    // front lets emission run without reallocating.
    particles_.reserve(static_cast<size_t>(std::max(0, config_.max_particles)));
    restart();
}

// Living particles are left alone and still count towards the limit; only reset() clears them.
void ParticleEmitter::restart() {
    active_ = true;
    elapsed_ = 0;
    emit_counter_ = 0;
}

void ParticleEmitter::stop() {
    active_ = false;
    elapsed_ = config_.duration;
    emit_counter_ = 0;
}

float ParticleEmitter::random_minus1_1() {
    // xorshift32: cheap, and reproducible for a given seed.
    rng_ ^= rng_ << 13;
    // The state must never be zero, because xorshift would then stay at zero; seed() turns 0 into
    // 1 for this reason.
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly. Dividing by 2^23 gives 0 up to just under 2, so the
    // result lies in [-1, 1).
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1 << 23) - 1.0f;
}

void ParticleEmitter::emit(Vec2f origin) {
    const ParticleConfig& c = config_;
    Particle p;
    // The floor keeps life above zero, as the rates below divide by it.
    p.life = std::max(1e-4f, c.life + c.life_var * random_minus1_1());
    p.pos = {c.source_position.x + c.position_var.x * random_minus1_1(),
             c.source_position.y + c.position_var.y * random_minus1_1()};
    p.origin = origin;
    const Color4f start = clamp_color({c.start_color.r + c.start_color_var.r * random_minus1_1(),
                                       c.start_color.g + c.start_color_var.g * random_minus1_1(),
                                       c.start_color.b + c.start_color_var.b * random_minus1_1(),
                                       c.start_color.a + c.start_color_var.a * random_minus1_1()});
    const Color4f end = clamp_color({c.end_color.r + c.end_color_var.r * random_minus1_1(),
                                     c.end_color.g + c.end_color_var.g * random_minus1_1(),
                                     c.end_color.b + c.end_color_var.b * random_minus1_1(),
                                     c.end_color.a + c.end_color_var.a * random_minus1_1()});
    p.color = start;
    // Change per second: red going from 1 to 0 over a life of 2 seconds gives -0.5.
    p.delta_color = {(end.r - start.r) / p.life, (end.g - start.g) / p.life,
                     (end.b - start.b) / p.life, (end.a - start.a) / p.life};
    p.size = std::max(0.0f, c.start_size + c.start_size_var * random_minus1_1());
    // A negative end size means the particle keeps its start size, since delta_size stays 0.
    if (c.end_size >= 0) {
        const float end_size = std::max(0.0f, c.end_size + c.end_size_var * random_minus1_1());
        p.delta_size = (end_size - p.size) / p.life;
    }
    p.rotation = c.start_spin + c.start_spin_var * random_minus1_1();
    const float end_spin = c.end_spin + c.end_spin_var * random_minus1_1();
    p.delta_rotation = (end_spin - p.rotation) / p.life;
    const float angle = (c.angle + c.angle_var * random_minus1_1()) * kRadians;
    if (c.mode == EmitterMode::Gravity) {
        const float speed = c.speed + c.speed_var * random_minus1_1();
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radial_accel = c.radial_accel + c.radial_accel_var * random_minus1_1();
        p.tangential_accel = c.tangential_accel + c.tangential_accel_var * random_minus1_1();
        // Our rotation turns clockwise, so a direction angle (counter-clockwise) is negated.
        if (c.rotation_is_dir) p.rotation = -std::atan2(p.velocity.y, p.velocity.x) / kRadians;
    } else {
        p.radius = c.start_radius + c.start_radius_var * random_minus1_1();
        if (c.end_radius >= 0) {
            const float end_radius = c.end_radius + c.end_radius_var * random_minus1_1();
            p.delta_radius = (end_radius - p.radius) / p.life;
        }
        p.angle = angle;
        // Holds radians per second despite its name, because update() adds it directly to the
        // radian angle.
        p.degrees_per_second =
            (c.rotate_per_second + c.rotate_per_second_var * random_minus1_1()) * kRadians;
        // The centre must be saved before pos is overwritten with the point on the circle.
        p.base = p.pos;
        p.pos = {p.base.x - std::cos(p.angle) * p.radius, p.base.y - std::sin(p.angle) * p.radius};
    }
    particles_.push_back(p);
}

void ParticleEmitter::update(float dt, Vec2f origin) {
    if (dt < 0) dt = 0;
    const ParticleConfig& c = config_;
    if (active_ && c.emission_rate > 0) {
        const float interval = 1.0f / c.emission_rate;
        // No time is saved up while the system is full, so a freed slot does not release a
        // backlog.
        if (static_cast<int>(particles_.size()) < c.max_particles) emit_counter_ += dt;
        // At a rate of 10 the interval is 0.1, so a counter of 0.35 emits three particles and
        // carries about 0.05 over.
        while (static_cast<int>(particles_.size()) < c.max_particles && emit_counter_ > interval) {
            emit(origin);
            emit_counter_ -= interval;
        }
        // A long frame does not store up a burst for later.
        emit_counter_ = std::min(emit_counter_, interval);
    }
    if (active_) {
        elapsed_ += dt;
        // A negative duration never ends. Stopping only blocks new particles; the loop below still
        // ages the living ones.
        if (c.duration >= 0 && elapsed_ > c.duration) stop();
    }
    // Survivors slide down over the dead in their original order. Since alive never exceeds i, a
    // write only hits slots already handled.
    size_t alive = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) continue;
        if (c.mode == EmitterMode::Gravity) {
            const Vec2f rel{p.pos.x - c.source_position.x, p.pos.y - c.source_position.y};
            Vec2f radial{0, 0};
            const float len = std::sqrt(rel.x * rel.x + rel.y * rel.y);
            // A particle right on the source has no outward direction, so only gravity acts on it
            // and the division by zero is avoided.
            if (len > 1e-6f) radial = {rel.x / len, rel.y / len};
            // The outward direction turned a quarter counter-clockwise: (x, y) becomes (-y, x).
            const Vec2f tangential{-radial.y * p.tangential_accel, radial.x * p.tangential_accel};
            const Vec2f accel{radial.x * p.radial_accel + tangential.x + c.gravity.x,
                              radial.y * p.radial_accel + tangential.y + c.gravity.y};
            // Velocity changes first, so the move below already uses the new speed.
            p.velocity.x += accel.x * dt;
            p.velocity.y += accel.y * dt;
            p.pos.x += p.velocity.x * dt;
            p.pos.y += p.velocity.y * dt;
            if (c.rotation_is_dir) p.rotation = -std::atan2(p.velocity.y, p.velocity.x) / kRadians;
        } else {
            p.angle += p.degrees_per_second * dt;
            p.radius += p.delta_radius * dt;
            p.pos = {p.base.x - std::cos(p.angle) * p.radius,
                     p.base.y - std::sin(p.angle) * p.radius};
        }
        p.color.r += p.delta_color.r * dt;
        p.color.g += p.delta_color.g * dt;
        p.color.b += p.delta_color.b * dt;
        p.color.a += p.delta_color.a * dt;
        p.color = clamp_color(p.color);
        p.size = std::max(0.0f, p.size + p.delta_size * dt);
        if (!(c.mode == EmitterMode::Gravity && c.rotation_is_dir))
            p.rotation += p.delta_rotation * dt;
        if (alive != i) particles_[alive] = p;
        ++alive;
    }
    particles_.resize(alive);
}

}  // namespace engine
