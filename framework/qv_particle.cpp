#include "framework/qv_particle.h"

#include <map>
#include <string>

#include "framework/qv_atexit.h"
#include "framework/qv_report.h"
#include "platform/engine/particles/particle_system.h"

namespace {

std::map<std::string, engine::RefPtr<engine::ParticleSystem>>& templates() {
    static std::map<std::string, engine::RefPtr<engine::ParticleSystem>> kept;
    return kept;
}

void release_templates(void*) {
    qv::clear_particle_templates();
}

}  // namespace

namespace qv {
void clear_particle_templates() {
    templates().clear();
}
}  // namespace qv

void qv_particle_add(const char* file) {
    if (!file || templates().count(file)) return;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        qv_atexit(release_templates, nullptr);
    }
    std::string error;
    engine::ParticleSystem* system = engine::ParticleSystem::create_from_file(file, error);
    if (!system) {
        // A particle file the game names but cannot read is a broken install: say which.
        qv_report_gbk_fatal("", "Particle file \"%s\" cannot be used: %s", file, error.c_str());
    }
    templates().emplace(file, system);
}

engine::ParticleSystem* qv_particle_clone(const char* file) {
    qv_particle_add(file);
    auto it = templates().find(file ? file : "");
    if (it == templates().end()) return nullptr;
    const engine::ParticleSystem* source = it->second;
    // The template's count, emitter settings, texture, angles, duration, blending, colours,
    // sizes, place, spins, mode, life and rate; not how its particles follow the node.
    engine::ParticleConfig config = source->config();
    config.position_type = engine::ParticleConfig{}.position_type;
    config.embedded_image = engine::Image{};
    return engine::ParticleSystem::create(config, source->texture());
}
