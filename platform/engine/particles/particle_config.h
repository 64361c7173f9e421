// Particle settings as the usual particle property-list keys give them, and their reader.
// The texture is either a file ("textureFileName", relative to the particle file) or embedded
// ("textureImageData": Base64 of a gzip- or zlib-compressed picture file).
#pragma once

#include <string>

#include "platform/engine/io/image.h"
#include "platform/engine/io/plist.h"

namespace engine {

struct Color4f {
    float r = 1, g = 1, b = 1, a = 1;
};

enum class EmitterMode { Gravity = 0, Radius = 1 };
// Free: particles stay where they were born in the world. Relative: they follow the system's
// parent. Grouped: they move with the system itself.
enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

// Blend factors as the files store them (the OpenGL numbers).
inline constexpr int kBlendZero = 0;
inline constexpr int kBlendOne = 1;
inline constexpr int kBlendSrcAlpha = 0x0302;
inline constexpr int kBlendOneMinusSrcAlpha = 0x0303;

struct ParticleConfig {
    int max_particles = 0;
    float duration = -1;  // seconds; -1 emits for ever
    float life = 1, life_var = 0;
    float angle = 0, angle_var = 0;  // degrees, 0 = right, counter-clockwise
    Color4f start_color, start_color_var{0, 0, 0, 0};
    Color4f end_color, end_color_var{0, 0, 0, 0};
    float start_size = 0, start_size_var = 0;
    float end_size = -1, end_size_var = 0;  // -1: the end size equals the start size
    float start_spin = 0, start_spin_var = 0;
    float end_spin = 0, end_spin_var = 0;
    Vec2f source_position, position_var;
    PositionType position_type = PositionType::Free;
    float emission_rate = 0;  // particles per second
    int blend_src = kBlendSrcAlpha, blend_dst = kBlendOneMinusSrcAlpha;
    EmitterMode mode = EmitterMode::Gravity;
    // Gravity mode.
    Vec2f gravity;
    float speed = 0, speed_var = 0;
    float radial_accel = 0, radial_accel_var = 0;
    float tangential_accel = 0, tangential_accel_var = 0;
    bool rotation_is_dir = false;
    // Radius mode.
    float start_radius = 0, start_radius_var = 0;
    float end_radius = -1, end_radius_var = 0;  // -1: the end radius equals the start radius
    float rotate_per_second = 0, rotate_per_second_var = 0;
    // Texture.
    std::string texture_file;  // as written in the file
    Image embedded_image;      // decoded "textureImageData", empty when none
};

inline constexpr int kMaxParticles = 10000;

// Reads particle settings from a property list's root dictionary. Errors name `name` and the
// key at fault. The embedded texture, when present, is decoded into `embedded_image`.
bool read_particle_config(const PlistValue& root, const std::string& name, ParticleConfig& out,
                          std::string& error);
bool load_particle_file(const std::string& path, ParticleConfig& out, std::string& error);

// Inflates gzip or zlib data, refusing results above `limit` bytes.
bool inflate_bytes(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out,
                   std::string& error);

}  // namespace engine
