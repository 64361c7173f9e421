// Particle systems: a node that runs a particle emitter and draws each particle as a textured,
// tinted, spun square. Made from a particle file (texture from its "textureFileName" next to the
// file, else from its embedded "textureImageData"), or from settings and a texture (clones).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/particles/particle_emitter.h"
#include "platform/engine/render/draw_list.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/node.h"

namespace engine {

class ParticleSystem : public Node {
public:
    // Autoreleased; null with `error` naming the file when it cannot be read.
    static ParticleSystem* create_from_file(const std::string& name, std::string& error);
    static ParticleSystem* create_from_file(const std::string& name);  // logs the error
    static ParticleSystem* create(const ParticleConfig& config, Texture* texture);
    ~ParticleSystem() override;

    // The settings (the emitter's copy); changing them takes effect for new particles.
    ParticleConfig& config() { return emitter_.config(); }
    const ParticleConfig& config() const { return emitter_.config(); }
    Texture* texture() const { return texture_; }
    void set_texture(Texture* texture) { texture_ = texture; }
    const std::string& file() const { return file_; }

    // -1 runs for ever.
    void set_duration(float seconds) { emitter_.config().duration = seconds; }
    float duration() const { return emitter_.config().duration; }
    // When set, the system removes itself from its parent once it has stopped and every
    // particle has died.
    void set_auto_remove_on_finish(bool remove) { auto_remove_ = remove; }
    bool auto_remove_on_finish() const { return auto_remove_; }
    void set_position_type(PositionType type) { emitter_.config().position_type = type; }
    BlendMode blend_mode() const;

    void stop_system() { emitter_.stop(); }
    void reset_system() { emitter_.restart(); }
    bool is_active() const { return emitter_.active(); }
    size_t particle_count() const { return emitter_.particles().size(); }
    const ParticleEmitter& emitter() const { return emitter_; }
    void seed(uint32_t seed) { emitter_.seed(seed); }

    void on_enter() override;
    void update(float dt) override;
    void draw(DrawList& list, const Affine& world) override;

private:
    ParticleSystem() = default;
    Vec2f emitter_origin() const;

    ParticleEmitter emitter_;
    RefPtr<Texture> texture_;
    std::string file_;
    bool auto_remove_ = false;
    std::vector<Vertex> vertices_;
};

}  // namespace engine
