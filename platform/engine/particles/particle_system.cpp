#include "platform/engine/particles/particle_system.h"

#include <SDL.h>

#include <cmath>

#include "platform/engine/core/log.h"

namespace engine {

ParticleSystem* ParticleSystem::create(const ParticleConfig& config, Texture* texture) {
    auto* p = new ParticleSystem();
    p->autorelease();
    p->emitter_.reset(config);
    p->set_texture(texture);
    p->set_anchor_point({0.5f, 0.5f});
    return p;
}

ParticleSystem* ParticleSystem::create_from_file(const std::string& name, std::string& error) {
    ParticleConfig config;
    const std::string path = resolve_resource_path(name);
    if (!load_particle_file(path, config, error)) return nullptr;
    Texture* texture = nullptr;
    const size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    if (!config.texture_file.empty()) {
        // The named file comes first; the embedded picture stands in when it is missing.
        texture = TextureCache::shared().add_image(folder + config.texture_file);
        if (!texture && config.embedded_image.empty()) {
            error = path + ": texture: " + TextureCache::shared().last_error();
            return nullptr;
        }
    }
    if (!texture) {
        // The embedded picture, kept under the particle file's name so clones share it.
        const std::string key = name + "#texture";
        texture = TextureCache::shared().find(key);
        if (!texture) {
            RefPtr<Texture> made = Texture::make(std::move(config.embedded_image));
            if (!made) {
                error = path + ": empty embedded texture";
                return nullptr;
            }
            texture = TextureCache::shared().add(key, made);
        }
    }
    ParticleSystem* p = create(config, texture);
    p->file_ = name;
    return p;
}

ParticleSystem* ParticleSystem::create_from_file(const std::string& name) {
    std::string error;
    ParticleSystem* p = create_from_file(name, error);
    if (!p) engine::log_warning("particles: %s", error.c_str());
    return p;
}

ParticleSystem::~ParticleSystem() = default;

BlendMode ParticleSystem::blend_mode() const {
    // Our pictures carry straight alpha, so (one, 1 - src alpha) and (src alpha, 1 - src alpha)
    // both mean normal blending; a destination factor of one adds light.
    return config().blend_dst == kBlendOne ? BlendMode::Additive : BlendMode::Alpha;
}

void ParticleSystem::on_enter() {
    Node::on_enter();
    schedule_update();
}

Vec2f ParticleSystem::emitter_origin() const {
    switch (config().position_type) {
        case PositionType::Free:
            return convert_to_world_space({0, 0});
        case PositionType::Relative:
            return position();
        case PositionType::Grouped:
            break;
    }
    return {0, 0};
}

void ParticleSystem::update(float dt) {
    emitter_.update(dt, emitter_origin());
    if (auto_remove_ && emitter_.finished() && parent()) {
        // Keep this node alive until the frame ends: it is inside its own update.
        retain();
        autorelease();
        remove_from_parent(true);
    }
}

void ParticleSystem::draw(DrawList& list, const Affine& world) {
    const auto& particles = emitter_.particles();
    if (particles.empty() || !texture_) return;
    const Vec2f here = emitter_origin();
    // Free particles stay where they were born in the world; relative ones where they were born
    // in the parent. Both are drawn relative to where the emitter is now.
    const Affine to_node = world_to_node_transform();
    const uint8_t node_opacity = displayed_opacity();
    vertices_.clear();
    vertices_.reserve(particles.size() * 6);
    for (const Particle& p : particles) {
        Vec2f pos = p.pos;
        if (config().position_type == PositionType::Free) {
            const Vec2f born = to_node.apply(p.origin), now = to_node.apply(here);
            pos = pos + (born - now);
        } else if (config().position_type == PositionType::Relative) {
            pos = pos + (p.origin - here);
        }
        const float half = p.size * 0.5f;
        if (half <= 0) continue;
        // Positive rotation turns clockwise, as for nodes.
        const float r = -p.rotation * 0.01745329252f;
        const float cs = std::cos(r) * half, sn = std::sin(r) * half;
        const Vec2f corners[4] = {{pos.x - cs + sn, pos.y - sn - cs},
                                  {pos.x + cs + sn, pos.y + sn - cs},
                                  {pos.x - cs - sn, pos.y - sn + cs},
                                  {pos.x + cs - sn, pos.y + sn + cs}};
        const Color3b color{static_cast<uint8_t>(p.color.r * 255.0f + 0.5f),
                            static_cast<uint8_t>(p.color.g * 255.0f + 0.5f),
                            static_cast<uint8_t>(p.color.b * 255.0f + 0.5f)};
        const uint8_t alpha =
            static_cast<uint8_t>(p.color.a * static_cast<float>(node_opacity) + 0.5f);
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        Vertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = make_vertex(world.apply(corners[i]), color, alpha, uv[i][0], uv[i][1]);
        for (int i : {0, 1, 2, 2, 1, 3}) vertices_.push_back(v[i]);
    }
    if (!vertices_.empty())
        list.add_triangles(texture_, blend_mode(), vertices_.data(), vertices_.size());
}

}  // namespace engine
